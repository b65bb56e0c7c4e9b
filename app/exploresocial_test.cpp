// The explore result page's riders met beside the rider pages, on the local services: a like on
// a rider-met row locks the like on that rider's own page as well (one lock per rider), and a
// follow from the rider's page makes the result page ask for its riders again.
#include <gtest/gtest.h>

#include <sstream>

#include "local/LocalServices.h"
#include "local/LocalSocial.h"
#include "app/RideScript.h"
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
  LocalServices services;
  std::string error;
  ASSERT_TRUE(services.Start(&error)) << error;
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

}  // namespace
}  // namespace quorin::app
