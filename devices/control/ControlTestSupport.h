// Test support for trainer control: a fresh data folder, the simulated Bluetooth plug-in, a
// running device hub, and a ride double that tests steer (grade, cadence, targets).
//
//   class MyTest : public ControlTest {};
//   TEST_F(MyTest, Erg) { auto t = ConnectTrainer(); ride.targetPower = 200; ... }
//
// Main thread only; tests only.
#pragma once

#include <memory>
#include <string>

#include "devices/bridge/BLEBridge.h"
#include "devices/bridge/DeviceLog.h"
#include "devices/control/TrainerCommands.h"
#include "devices/control/TrainerRide.h"
#include "engine/GameObject.h"
#include "engine/plugins/sim/SimBluetooth.h"
#include "testing/TempDataDir.h"

namespace quorin {

// The ride as trainer control sees it; every value is a field the test sets.
class FakeRide : public TrainerRide {
 public:
  bool setUpDone = true, hasBike = true;
  float slopeForCal = 0, roadSlope = 0, cadence = 90, drafting = 1, speed = 8, power = 0;
  float targetPower = 0, targetCadence = 0;
  bool musicFreeRide = false;
  int roadId = -1;
  int limitCalls = 0;
  std::function<int(int)> limit;  // the ride's power limit; absent = unchanged
  LimitChecker* limits = nullptr;
  std::vector<float> powersSet;

  bool SetUpDone() const override { return setUpDone; }
  bool HasBike() const override { return hasBike; }
  float SlopeForCal() const override { return slopeForCal; }
  float RoadSlope() const override { return roadSlope; }
  float Cadence() const override { return cadence; }
  float Drafting() const override { return drafting; }
  float Speed() const override { return speed; }
  float Power() const override { return power; }
  void SetPower(float w) override {
    power = w;
    powersSet.push_back(w);
  }
  float TargetPower() const override { return targetPower; }
  float TargetCadence() const override { return targetCadence; }
  bool DuringMusicFreeRide() const override { return musicFreeRide; }
  int RoadId() const override { return roadId; }
  int CheckPowerLimit(int p) override {
    ++limitCalls;
    return limit ? limit(p) : p;
  }
  LimitChecker* Limits() override { return limits; }
};

class ControlTest : public testing::DataDirTest {
 protected:
  static constexpr const char* kTrainer = "5A:00:00:00:00:01";

  void SetUp() override {
    testing::DataDirTest::SetUp();
    BLEBridge::hooks = BLEBridgeHooks{};
    TrainerCommands::InstallHubHooks();
    TrainerCommands::SrHelper() = SameResistanceHelper{};
    auto script = engine::sim::SimBluetooth::DefaultScript();
    script.rider.steps = {{1e9, 200, 90, 36, 140, 24}};
    Customize(script);
    engine::sim::SimBluetooth::Install(script);
    DeviceLog::Install({.privacyAgreed = [] { return true; },
                        .sendEvent = [this](const std::string& c, const std::string& n, const std::string& b) {
                          events.push_back(c + "/" + n + " " + b);
                        },
                        .postLog = {}});
    hubObject = engine::GameObject::Create("BLEBridge");
    hub = hubObject->AddComponent<BLEBridge>();
    loop().RunFrames(2);
    TrainerRide::SetCurrent(&ride);
  }
  void TearDown() override {
    TrainerRide::SetCurrent(nullptr);
    if (hubObject) engine::GameObject::DestroyImmediate(hubObject.get());
    hubObject.reset();
    engine::MainLoop::Reset();
    engine::sim::SimBluetooth::Uninstall();
    DeviceLog::Install({});
    BLEBridge::hooks = BLEBridgeHooks{};
    testing::DataDirTest::TearDown();
  }
  virtual void Customize(engine::sim::SimBluetoothScript&) {}

  engine::sim::SimBluetooth& sim() { return *engine::sim::SimBluetooth::Instance(); }

  // Scans for `type`, connects the simulated device `uuid` into that slot and lets it settle.
  std::shared_ptr<DeviceStatus> Connect(BLEType type, const std::string& uuid) {
    hub->StartScan(ToInt(type));
    loop().RunFor(1.5);
    for (auto& info : hub->ListSearchable(ToInt(type)))
      if (info.uuid == uuid) hub->Connect(type, info);
    hub->StopScan();
    loop().RunFor(4.0);  // connect, service reports and the FTMS request-control 3 s later
    return hub->GetDeviceInfoByUUID(uuid);
  }
  // A record placed straight into a slot (commands need no live link).
  std::shared_ptr<DeviceStatus> Place(BLEType type, const std::string& uuid) {
    auto d = std::make_shared<DeviceStatus>();
    d->UUID = uuid;
    d->Name = "PLACED " + uuid;
    d->DeviceType = ToInt(type);
    d->connectStatus = 1;
    hub->bleDevs[ToInt(type)] = d;
    return d;
  }
  // The hex texts written with `method` to `uuid` since `from` (an index into the write log).
  std::vector<std::string> Written(const std::string& method, const std::string& uuid, size_t from = 0) {
    std::vector<std::string> out;
    const auto& w = sim().Writes();
    for (size_t i = from; i < w.size(); ++i)
      if (w[i].method == method && w[i].uuid == uuid) out.push_back(w[i].hex);
    return out;
  }
  size_t WriteMark() { return sim().Writes().size(); }

  std::shared_ptr<engine::GameObject> hubObject;
  BLEBridge* hub = nullptr;
  FakeRide ride;
  std::vector<std::string> events;
};

}  // namespace quorin
