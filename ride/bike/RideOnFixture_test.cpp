// A ride on the fixture world: the own bike pedals with the physics of its power, a weaker bot
// rides ahead of it; the own bike drafts, changes lanes to pass, and follows its route through
// the junction onto the spur, while the bot follows the network round the loop.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/Log.h"
#include "net/realtime/MsgRidingStateOps.h"
#include "ride/bike/BikeCollisionStatus.h"
#include "ride/bike/FixRouteControl.h"
#include "ride/bike/MBike.h"
#include "ride/bike/MBikeRouteGuider.h"
#include "ride/routes/FixtureWorld.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

class RideOnFixture : public quorin::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
  }
  void TearDown() override {
    engine::Log::SetEcho(true);
    EngineTest::TearDown();
  }
};

// The speed at which the power just balances rolling, grade and air resistance.
float SteadySpeed(const MBike& b, float power, float slope) {
  float m = b.Muser + b.Mbicyle;
  float lo = 0.1f, hi = 30;
  for (int i = 0; i < 60; ++i) {
    float v = (lo + hi) / 2;
    float f = power / v - b.AdditionResist * (m * 0.004f * 9.81f + m * slope * 9.81f / 100 +
                                              b.fdrafting * v * b.Dair * b.Sfrontal() * 0.5f * b.CAir * 0.88f * v);
    (f > 0 ? lo : hi) = v;
  }
  return lo;
}

TEST_F(RideOnFixture, PowerDraftingLanesAndJunctions) {
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  auto sharedCtx = std::make_shared<RideContext>();
  RideContext& ctx = *sharedCtx;
  ctx.matchType = MatchType::FreeRide;
  ctx.ownUserId = 1001;
  auto root = engine::GameObject::Create("Bikes");
  auto make = [&](uint32_t id, float start) {
    MBike* b = MBike::Create(root.get(), world.net, sharedCtx, id);
    b->hasUserInfo = true;
    b->userInfo.id = id;
    b->userInfo.height = 180;
    b->userInfo.weight = 75;
    b->Muser = 75;
    b->bikeController->startDistance = start;
    b->bikeController->SetStartOffset(1.7f);
    b->bikeController->ResetPosition(true, 1, true);
    b->AdjustBikePosition();
    return b;
  };
  const float roadOne = world.road(1)->totalDistance();
  MBike* own = make(1001, roadOne - 700);
  MBike* bot = make(5001, roadOne - 692);
  std::string error;
  ASSERT_TRUE(own->routeGuider->Init(own, std::vector<int>{1, 4, 3}, std::vector<bool>{true, true, true}, &error))
      << error;

  int64_t server = 1000000;
  ctx.bikeServerTimeStamp = server;
  std::set<int> ownRoads, botRoads;
  float minDraft = 1;
  bool changedLane = false, passed = false;
  for (int second = 0; second < 200; ++second) {
    // Once a second, as the ride driver does: power, physics, publish, re-sort.
    own->SetPower(260);
    own->UpdateAccAndSpeed();
    own->PushBikeStatus(own->MakeState(server));
    bot->SetPower(150);
    bot->UpdateAccAndSpeed();
    bot->OnReceiveStatus(bot->MakeState(server - 1));
    minDraft = std::min(minDraft, own->fdrafting);
    for (int f = 0; f < 60; ++f) {
      server += 1000 / 60;
      ctx.bikeServerTimeStamp = server;
      loop().RunFrame(1 / 60.0);
      if (own->routeGuider->NeedSetToNextRoute()) own->routeGuider->ConfigNextRoute();
    }
    own->AdjustBikePosition();
    bot->AdjustBikePosition();
    ownRoads.insert(own->Tracker()->route->id);
    botRoads.insert(bot->Tracker()->route->id);
    if (std::fabs(own->Offset() - bot->Offset()) > 0.5f && own->AccumulateDistance() < bot->AccumulateDistance() + 8)
      changedLane = true;
    if (own->AccumulateDistance() > bot->AccumulateDistance() + 20) passed = true;
  }
  EXPECT_LT(minDraft, 0.9f);  // it drafted behind the bot
  EXPECT_TRUE(changedLane);
  EXPECT_TRUE(passed);
  EXPECT_EQ(ownRoads, (std::set<int>{1, 4, 3}));
  EXPECT_TRUE(botRoads.count(2));  // the loop link: the network's way
  EXPECT_FALSE(botRoads.count(3));
  // On the 5 % spur the own bike rides at the speed its power sustains there.
  ASSERT_EQ(own->Tracker()->route->id, 3);
  EXPECT_NEAR(own->CurrentSlopeForSimulation(), 5, 0.3);
  own->fdrafting = 1;
  float steady = SteadySpeed(*own, 260, own->CurrentSlopeForSimulation());
  EXPECT_NEAR(own->Speed(), steady, 0.05f * steady);
}

}  // namespace
}  // namespace quorin
