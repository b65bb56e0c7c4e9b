// The ride driver under the frame-rate governor: scripted riders join at 60 frames a second,
// up to 21 others at 15, none at 10; the bots stand while the device struggles.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "ride/bike/BikeTestSupport.h"
#include "ride/bots/AIManager.h"
#include "ride/driver/BikeManager.h"
#include "ride/driver/RideTestSupport.h"
#include "ride/routes/FixtureWorld.h"
#include "shell/CalculateFPS.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

class RideGovernorTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    RideClock::Set([] { return ridetest::kLocalEpoch + static_cast<int64_t>(engine::MainLoop::Get().Time() * 1000); });
  }
  void TearDown() override {
    ride.reset();
    governor.reset();
    RideClock::Set(nullptr);
    engine::Log::SetEcho(true);
    EngineTest::TearDown();
  }
  BikeManager* Start(RouteNet* net, double frameInterval, bool bots) {
    governor = engine::GameObject::Create("CalculateFPS");
    governor->AddComponent<CalculateFPS>();
    loop().SetFrameInterval(frameInterval);
    ride = engine::GameObject::Create("Ride");
    BikeManager* bm = ride->AddComponent<BikeManager>();
    bm->routeNet = net;
    bm->session = &session;
    bm->record = &record;
    bm->devices = &devices;
    bm->matchType = MatchType::FreeRide;
    bm->spawnBots = bots;
    // Wired as the app wires its ride.
    bm->frameRateStatus = [] { return CalculateFPS::RideStatus(); };
    bm->peerCountAtMost = CalculateFPS::Instance->PeerCountAtMost;
    bm->user.id = 1001;
    bm->user.weight = 75;
    bm->user.FTP = 250;
    bm->predefinedLines = {1, 2, 1, 2, 1, 2};
    bm->routeDirs = std::vector<bool>(6, true);
    devices.power = 200;
    return bm;
  }
  ridetest::FakeSession session;
  ridetest::FakeRecord record;
  ridetest::FakeDevices devices;
  std::shared_ptr<engine::GameObject> governor, ride;
};

TEST_F(RideGovernorTest, ScriptedRidersJoinAsTheFrameRateAllows) {
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  struct Case {
    double fps;
    size_t riders;
  } cases[] = {{10, 0}, {15, 21}, {60, 25}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fps);
    engine::MainLoop::Reset();
    BikeManager* bm = Start(world.net, 1 / c.fps, false);
    loop().RunFor(2.0);  // set-up; the governor has measured a few windows
    for (int second = 0; second < 3; ++second) {
      int64_t t = bm->ServerNow();
      for (uint32_t id = 2001; id <= 2025; ++id) {
        proto::MsgRidingState s = biketest::State(t, 7, 0, 100 + static_cast<float>(id - 2000) * 3, 1, true, 2, true, 180);
        s.set_id(id);
        bm->OnRidingState(s);
      }
      loop().RunFor(1.0);
    }
    EXPECT_EQ(bm->peers.size(), c.riders);
    ride.reset();
    governor.reset();
  }
}

TEST_F(RideGovernorTest, NoNewBotsWhileTheDeviceStruggles) {
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  BikeManager* bm = Start(world.net, 0.1, true);
  loop().RunFor(2.0);  // three bad windows: TooLow
  ASSERT_EQ(CalculateFPS::Instance->curStatus, CalculateFPS::eFPSStatus::TooLow);
  ASSERT_NE(bm->aiManager, nullptr);
  // Room for more bots, and their next batch due at once.
  bm->aiManager->maxBikeCount = 40;
  bm->aiManager->curUpdateTime = bm->aiManager->updateMaxTime;
  const size_t bots = bm->aiManager->AIBikeList.size();
  loop().RunFor(5.0);
  EXPECT_EQ(bm->aiManager->AIBikeList.size(), bots);
  // Switched off by the configuration: the bots are advanced again at any frame rate.
  CalculateFPS::Instance->ApplyConfig({{"PerformanceCfg", {{"enable", false}}}});
  loop().RunFor(1.0);
  EXPECT_GT(bm->aiManager->AIBikeList.size(), bots);
}

}  // namespace
}  // namespace quorin
