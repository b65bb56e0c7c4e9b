// A ride on the simulated Bluetooth trainer and heart-rate strap through the device hub: the
// driver reads the hub once a second, so the bike's power, heart rate and speed follow the
// scripted rider.
#include <gtest/gtest.h>

#include "devices/bridge/BLEBridge.h"
#include "devices/control/TrainerControl.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/plugins/sim/SimBluetooth.h"
#include "ride/bike/FixRouteControl.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/driver/RideTestSupport.h"
#include "ride/routes/FixtureWorld.h"
#include "shell/GameController.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

using engine::sim::SimBluetooth;
// The tests pick a device out of the hub's scan list by these addresses, and the trainer's also
// filters the recorded writes.
constexpr const char* kTrainer = "5A:00:00:00:00:01";
constexpr const char* kHr = "5A:00:00:00:00:03";
constexpr const char* kRower = "5A:00:00:00:00:04";

// Runs the hub on simulated Bluetooth with a ride clock tied to the main loop, so running the loop
// advances ride time by the same amount. Each test creates its own hub and ride; the fixture keeps
// the handles for the teardown.
class SimTrainerRide : public quorin::testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    engine::Log::SetEcho(false);
    // The hooks are static and outlive a test, so they are emptied both here and in TearDown;
    // otherwise one test's ride could be called from the next.
    BLEBridge::hooks = BLEBridgeHooks{};
    auto script = SimBluetooth::DefaultScript();
    // 60 s at 150 W, then 320 W (power, cadence, speed, heart rate, ...).
    script.rider.steps = {{60, 150, 80, 30, 120, 24}, {1e9, 320, 95, 40, 160, 24}};
    SimBluetooth::Install(script);
    // Loop time is in seconds and the ride clock in milliseconds: at loop time 50 the clock reads
    // kLocalEpoch + 50,000.
    RideClock::Set([] { return ridetest::kLocalEpoch + static_cast<int64_t>(engine::MainLoop::Get().Time() * 1000); });
  }
  // The order matters: the ride's handle goes first, then the hub, while the loop and the
  // simulated Bluetooth it was using are still in place. The hub check covers a test that stopped
  // before making one.
  void TearDown() override {
    ride.reset();
    if (hubObject) engine::GameObject::DestroyImmediate(hubObject.get());
    hubObject.reset();
    engine::MainLoop::Reset();
    SimBluetooth::Uninstall();
    BLEBridge::hooks = BLEBridgeHooks{};
    RideClock::Set(nullptr);
    engine::Log::SetEcho(true);
    DataDirTest::TearDown();
  }
  // Scans for 1.5 s of loop time, connects the device with this address and allows 1 s for the
  // connection to settle. A device that was not found is passed over silently, so callers assert
  // on the hub afterwards. The hub must already exist.
  void Connect(BLEType type, const std::string& uuid) {
    hub->StartScan(ToInt(type));
    loop().RunFor(1.5);
    for (auto& info : hub->ListSearchable(ToInt(type)))
      if (info.uuid == uuid) hub->Connect(type, info);
    hub->StopScan();
    loop().RunFor(1.0);
  }
  std::shared_ptr<engine::GameObject> hubObject, ride;
  BLEBridge* hub = nullptr;
};

TEST_F(SimTrainerRide, BikeFollowsTheScriptedRider) {
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  hubObject = engine::GameObject::Create("BLEBridge");
  hub = hubObject->AddComponent<BLEBridge>();
  loop().RunFrames(2);
  Connect(BLEType::Fec, kTrainer);
  Connect(BLEType::Heart, kHr);
  ASSERT_TRUE(hub->SetDefaultPowerDevice(ToInt(BLEType::Fec)));

  ridetest::FakeSession session;
  ride = engine::GameObject::Create("Ride");
  BikeManager* bm = ride->AddComponent<BikeManager>();
  bm->routeNet = world.net;
  bm->session = &session;  // devices: the hub
  bm->matchType = MatchType::FreeRide;
  bm->spawnBots = false;
  bm->user.id = 1001;
  bm->user.weight = 75;
  bm->predefinedLines = {1, 2, 1, 2};
  bm->routeDirs = {true, true, true, true};
  // The two Connect calls took 5 s of loop time, so these readings fall at about 55 s, still
  // inside the 60 s step at 150 W. The 40 s run below ends near 95 s, well into the 320 W step.
  loop().RunFor(50);
  MBike* own = bm->primaryBike;
  ASSERT_NE(own, nullptr);
  EXPECT_NEAR(own->Power(), 150, 3);
  EXPECT_NEAR(own->HeartRate(), 120, 2);
  EXPECT_NEAR(own->Cadence(), 80, 2);
  float slow = own->Speed();
  EXPECT_GT(slow, 2);
  loop().RunFor(40);
  EXPECT_NEAR(own->Power(), 320, 3);
  EXPECT_NEAR(own->HeartRate(), 160, 2);
  // Speed is compared with the earlier reading, not with a fixed value, since it also depends on
  // the bike's resistance and the road.
  EXPECT_GT(own->Speed(), slow + 1);
  EXPECT_NEAR(session.published.back().power(), 320, 3);
  EXPECT_NEAR(bm->statsData.maxPower, 320, 3);
}

TEST_F(SimTrainerRide, RowerNotificationsMoveTheOwnBoat) {
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  hubObject = engine::GameObject::Create("BLEBridge");
  hub = hubObject->AddComponent<BLEBridge>();
  loop().RunFrames(2);
  // The mode is set before the scan, and the driver below gets the same one through connectMode.
  hub->SetMode(ConnectMode::Rower);
  Connect(BLEType::Rower, kRower);
  ASSERT_TRUE(hub->GetDeviceInfoByUUID(kRower));

  ridetest::FakeSession session;
  ride = engine::GameObject::Create("Ride");
  BikeManager* bm = ride->AddComponent<BikeManager>();
  bm->routeNet = world.net;
  bm->session = &session;
  bm->matchType = MatchType::FreeRide;
  bm->connectMode = ConnectMode::Rower;
  bm->spawnBots = false;
  bm->user.id = 1001;
  bm->predefinedLines = {1, 2, 1, 2};
  bm->routeDirs = {true, true, true, true};
  loop().RunFor(10);
  MBike* own = bm->primaryBike;
  ASSERT_NE(own, nullptr);
  EXPECT_FLOAT_EQ(own->strokeRate(), 24.0f);  // the scripted rower's 24 strokes a minute
  // Compared with the hub's own count, because the number of strokes depends on how long the loop
  // has run.
  EXPECT_EQ(own->strokeCount, hub->GetDeviceInfoByUUID(kRower)->strokeCount);
  // Each stroke report animates the boat at the rower's pace (24 / 25.75 of the base speed).
  EXPECT_GT(own->bikeController->anim.strokeMultiply, 0.3f);
  // Once the ride is gone, notifications no longer reach it.
  engine::GameObject::DestroyImmediate(ride.get());
  // DestroyImmediate has already taken the ride down; this drops the fixture's handle so that
  // TearDown finds nothing left of it.
  ride.reset();
  loop().RunFor(2);
  // Either an empty hook or one that answers false will do. The hook is tested before the call
  // because calling an empty std::function throws.
  EXPECT_FALSE(BLEBridge::hooks.rider.hasBike && BLEBridge::hooks.rider.hasBike());
}

TEST_F(SimTrainerRide, ASmartShifterLeavesLaneChangesToTheRider) {
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  hubObject = engine::GameObject::Create("BLEBridge");
  hub = hubObject->AddComponent<BLEBridge>();
  loop().RunFrames(2);
  ridetest::FakeSession session;
  ride = engine::GameObject::Create("Ride");
  BikeManager* bm = ride->AddComponent<BikeManager>();
  bm->routeNet = world.net;
  bm->session = &session;
  bm->matchType = MatchType::FreeRide;
  bm->spawnBots = false;
  bm->user.id = 1001;
  bm->predefinedLines = {1, 2, 1, 2};
  bm->routeDirs = {true, true, true, true};
  loop().RunFor(2);
  ASSERT_TRUE(bm->finishInit && bm->primaryBike);
  EXPECT_FALSE(bm->context.steeringByHand);
  auto shifter = std::make_shared<DeviceStatus>();
  shifter->UUID = "Z1";
  shifter->Name = "zolo1 shifter";
  shifter->connectStatus = 1;
  // The shifter is put straight into its slot without a scan. Two frames are then enough for the
  // driver to notice it, and two more after the slot is emptied, so the flag follows the slot
  // during the ride and is not fixed at the start.
  hub->bleDevs[ToInt(BLEType::ZOLO)] = shifter;
  loop().RunFrames(2);
  EXPECT_TRUE(bm->context.steeringByHand);  // lanes now change only on the rider's request
  hub->bleDevs[ToInt(BLEType::ZOLO)].reset();
  loop().RunFrames(2);
  EXPECT_FALSE(bm->context.steeringByHand);
}

TEST_F(SimTrainerRide, TheRideSteersTheTrainerOnceASecond) {
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  // Paired with UnregisterTrainerControl at the end of the test, so the registration does not
  // carry over into other tests.
  RegisterTrainerControl();
  auto rootObject = engine::GameObject::Create("GameController");
  rootObject->AddComponent<GameController>();
  hubObject = engine::GameObject::Create("BLEBridge");
  hub = hubObject->AddComponent<BLEBridge>();
  loop().RunFrames(2);
  Connect(BLEType::Fec, kTrainer);
  ASSERT_TRUE(hub->SetDefaultPowerDevice(ToInt(BLEType::Fec)));
  // Counts the writes to the trainer whose hex text begins with 11; rfind with position 0 matches
  // only at the start of the string.
  auto simulationWrites = [] {
    int n = 0;
    for (auto& w : SimBluetooth::Instance()->Writes()) n += w.uuid == kTrainer && w.hex.rfind("11", 0) == 0;
    return n;
  };
  // Connecting and choosing the trainer sends no grade by itself, so the writes counted later come
  // from the ride.
  EXPECT_EQ(simulationWrites(), 0);

  ridetest::FakeSession session;
  ride = engine::GameObject::Create("Ride");
  BikeManager* bm = ride->AddComponent<BikeManager>();
  bm->routeNet = world.net;
  bm->session = &session;
  bm->matchType = MatchType::FreeRide;
  bm->spawnBots = false;
  bm->user.id = 1001;
  bm->predefinedLines = {1, 2, 1, 2};
  bm->routeDirs = {true, true, true, true};
  // The extra half second keeps the end of the run away from a whole second; the bounds of 9 and
  // 11 still allow one write either way.
  loop().RunFor(10.5);
  // A free ride on a Fitness Machine trainer: one simulated grade (op code 0x11) a second.
  EXPECT_GE(simulationWrites(), 9);
  EXPECT_LE(simulationWrites(), 11);

  // A workout step with a target and ERG on: the trainer holds the step's power instead.
  bm->matchType = MatchType::Workout;
  // The driver and the root controller each hold a match type, so both are switched.
  GameController::manager->CurMatchType(MatchType::Workout);
  GameController::manager->ErgOn(true);
  bm->context.targetPower = 200;
  loop().RunFor(3);
  // 200 is 0x00C8, sent low byte first as c8 00 after the op code 05.
  EXPECT_EQ(SimBluetooth::Instance()->Writes().back().hex, "05c800");  // 200 W, little-endian
  // The ride goes before the root object and the trainer control, so neither disappears under a
  // running ride.
  engine::GameObject::DestroyImmediate(ride.get());
  ride.reset();
  engine::GameObject::DestroyImmediate(rootObject.get());
  UnregisterTrainerControl();
}

}  // namespace
}  // namespace quorin
