// The explore medal in an explore ride on the local services: once the explore map's coverage
// reaches the whole map, the rule's release check is posted once with the rule's count.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "local/LocalRewards.h"
#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "engine/MainLoop.h"
#include "explore/MapAdventureStatus.h"
#include "net/http/RequestUrl.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

using json = nlohmann::json;

class ExploreMedalAppTest : public testing::DataDirTest {
 protected:
  void TearDown() override {
    LocalRewardsFixture::Reset();
    engine::MainLoop::Reset();
    DataDirTest::TearDown();
  }
};

TEST_F(ExploreMedalAppTest, AFullyExploredMapPostsTheExploreCheckOnce) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  LocalRewardsFixture::rulesOn = true;
  RideScriptOptions opt = rider.Script("signin; connect; explore; start; ride 0.5; finish", kAlone);
  std::vector<float> rates;
  opt.eachSecond = [&](int s) {
    auto* cov = MapAdventureStatus::Instance();
    if (!cov) return;
    rates.push_back(cov->AdventuredRate());
    // The rider has covered every road of the map by the tenth second.
    if (s == 10 && cov->totalDistance > 0) cov->adventuredDistance = cov->totalDistance;
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  ASSERT_FALSE(rates.empty());
  EXPECT_LT(rates.front(), 1);
  std::vector<json> explore;
  for (const auto& p : services.Http().RequestsTo(std::string(RequestUrl::confimShowMedalUrl))) {
    json body = json::parse(p.body, nullptr, false);
    if (body.is_object() && body.value("type", "") == "explore") explore.push_back(body);
  }
  ASSERT_EQ(explore.size(), 1u);
  EXPECT_EQ(explore[0]["value"], 1);
}

}  // namespace
}  // namespace quorin::app
