// The explore result page's riders met beside the rider pages, on the local services: a like on
// a rider-met row locks the like on that rider's own page as well (one lock per rider), and a
// follow from the rider's page makes the result page ask for its riders again.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>
#include <sstream>

#include "local/LocalServices.h"
#include "local/LocalSocial.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "results/finish/GameResultUI.h"
#include "ride/hud/GameUIControl.h"
#include "engine/MainLoop.h"
#include "explore/ExploreResultUI.h"
#include "explore/LegUpdateStatus.h"
#include "foundation/UiUtils.h"
#include "social/SocialStore.h"
#include "social/UserPageUI.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

class ExploreSocialTest : public testing::DataDirTest {
 protected:
  void TearDown() override {
    LegUpdateStatus::recordFileName = saved_;
    LocalSocialFixture::Reset();
    engine::MainLoop::Reset();
    DataDirTest::TearDown();
  }
  engine::MainLoop& loop() { return engine::MainLoop::Get(); }
  size_t Count(LocalServices& services, const std::string& path) { return services.Http().RequestsTo(path).size(); }
  std::function<std::string()> saved_ = LegUpdateStatus::recordFileName;
};

TEST_F(ExploreSocialTest, ALikeOnARiderMetLocksTheRidersPageAndAFollowThereRefreshesTheRiders) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  std::string error;
  RideScriptOptions opt;
  ASSERT_TRUE(RideScript::Parse("signin", &opt.actions, &error)) << error;
  opt.printSeconds = false;
  opt.peers = false;
  opt.bots = false;
  std::ostringstream out;
  ASSERT_TRUE(RideScript::Run(services, opt, out).ok) << out.str();

  // The explore ride met rider 3001; its record is the one the result page names.
  const uint32_t other = 3001;
  LegUpdateStatus::Instance()->nearDic[other] = other;
  LegUpdateStatus::recordFileName = [] { return std::string("MATCH 1&explore.st"); };
  auto host = engine::GameObject::Create("ExploreResultUI");
  auto* panel = host->AddComponent<ExploreResultUI>();
  panel->Build(nullptr);
  panel->Begin();
  ASSERT_TRUE(loop().RunUntil([&] { return panel->NearRows().size() == 1; }, 10));
  LegNearInfoItem* row = panel->NearRows()[0];
  EXPECT_EQ(row->info.uid, other);

  // The like on the row: sent once, the row and the rider's page locked alike.
  ASSERT_TRUE(row->likeButton->Press());
  ASSERT_TRUE(loop().RunUntil([&] { return UserPageStore::leavePageDateDic.count(static_cast<int>(other)) == 1; }, 10));
  loop().RunFrames(2);
  EXPECT_FALSE(row->isCanLike);
  EXPECT_EQ(Count(services, "/api/v1/blue/uSocial"), 1u);
  loop().RunFor(20);
  UiUtils::jumpToUserMainPage(static_cast<int>(other));
  UserPageUI* page = UserPageUI::instance;
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(loop().RunUntil([&] { return page->profilesShown == 1; }, 10));
  EXPECT_FALSE(page->isCanSupport);
  EXPECT_GE(page->timer, 20.0f);
  EXPECT_LT(page->timer, 22.0f);
  ASSERT_TRUE(page->supportBtn->Click());
  loop().RunFor(0.5);
  EXPECT_EQ(Count(services, "/api/v1/blue/uSocial"), 1u);

  // A follow on the rider's page: leaving it, the result page asks for its riders again.
  const size_t asked = Count(services, "/api/v3/explore/9/riding/data");
  ASSERT_TRUE(page->followBtn->Click());
  ASSERT_TRUE(loop().RunUntil([&] { return page->isFollow; }, 10));
  ASSERT_TRUE(page->backBtn->Click());
  ASSERT_TRUE(loop().RunUntil([&] { return Count(services, "/api/v3/explore/9/riding/data") == asked + 1; }, 10));
  ASSERT_TRUE(loop().RunUntil([&] { return panel->NearRows().size() == 1; }, 10));
  host.reset();
}

// The riders met on an explore ride are those of the real-time nearby lists the ride received: the
// two scripted riders on the fixture world, never the rider itself; the result page asks the
// server for exactly those riders.
TEST_F(ExploreSocialTest, TheRidersMetOnAnExploreRideAreThoseOfTheRealTimeNearbyLists) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  RideScriptOptions opt = rider.Script("signin; connect; explore; start; ride 1.5; finish");
  opt.bots = false;  // the two scripted riders only
  // On the result page: the riders met, asked for by their ids.
  std::vector<uint32_t> rows;
  opt.atResultPage = [&] {
    auto* ui = GameUIControl::instance;
    auto* page = ui && ui->gameResultUI ? dynamic_cast<GameResultUI*>(ui->gameResultUI) : nullptr;
    auto* panel = page ? page->exploreResultUI->GetComponent<ExploreResultUI>() : nullptr;
    if (!panel || !engine::MainLoop::Get().RunUntil([&] { return panel->answered; }, 10)) return;
    for (LegNearInfoItem* row : panel->NearRows()) rows.push_back(row->info.uid);
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));

  EXPECT_GT(services.Board().ListsSent(), 0u);
  std::set<uint32_t> met;
  for (const auto& [id, v] : LegUpdateStatus::Instance()->nearDic) met.insert(id);
  EXPECT_EQ(met, (std::set<uint32_t>{2001, 2002})) << "own id " << services.RiderId();
  // The result page asks for the data of those riders.
  auto asked = services.Http().RequestsTo("/api/v3/explore/9/riding/data");
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back().Param("rider_ids"), "2001,2002");
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<uint32_t>{2001, 2002}));
}

}  // namespace
}  // namespace quorin::app
