// What the ride panels read of the device hub: the health ecosystem's heart rate stands in for a
// strap, and its machine without one hides the heart rate.
#include "ride/hud/panels/PanelDevices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "devices/bridge/BLEBridge.h"
#include "devices/bridge/DeviceStatus.h"
#include "engine/MainLoop.h"
#include "engine/plugins/sim/SimBluetooth.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

class PanelDevicesTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    BLEBridge::hooks = BLEBridgeHooks{};
    engine::sim::SimBluetooth::Install(engine::sim::SimBluetooth::DefaultScript());
    hubObject = engine::GameObject::Create("BLEBridge");
    hubObject->AddComponent<BLEBridge>();
    engine::MainLoop::Get().RunFrames(2);
  }
  void TearDown() override {
    hubObject.reset();
    engine::MainLoop::Reset();
    engine::sim::SimBluetooth::Uninstall();
    BLEBridge::hooks = BLEBridgeHooks{};
    DataDirTest::TearDown();
  }
  std::shared_ptr<engine::GameObject> hubObject;
};

TEST_F(PanelDevicesTest, TheEcosystemsHeartRateCountsAsAStrap) {
  struct Case {
    bool connected, hasHeart;
    bool present, hidden;
  } cases[] = {{false, false, false, false}, {true, true, true, false}, {true, false, false, true}};
  for (auto c : cases) {
    BLEBridge::hooks.ecology.isConnectEcology = [c] { return c.connected; };
    BLEBridge::hooks.ecology.isHasHeart = [c] { return c.connected && c.hasHeart; };
    auto v = panels::ReadDevices();
    EXPECT_EQ(v.heartPresent, c.present) << c.connected << c.hasHeart;
    EXPECT_EQ(v.heartSignal, c.present) << c.connected << c.hasHeart;
    EXPECT_EQ(v.ecosystemWithoutHeart, c.hidden) << c.connected << c.hasHeart;
  }
}

// The reading of the device slots, over random hubs: each slot empty or holding a device that is
// connected, connecting or gone, of the maker's own model or not, in each machine mode and with
// each default power source, gives what asking the hub for each slot one by one gives.
TEST_F(PanelDevicesTest, TheSlotsReadAsTheHubAnswersForEach) {
  auto* hub = BLEBridge::manager;
  ASSERT_NE(hub, nullptr);
  std::mt19937 random(5);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto delivers = [](const std::shared_ptr<DeviceStatus>& d) { return d && (d->connectStatus == 1 || d->isVorna()); };
  int differ = 0, powered = 0, cadenced = 0;
  for (int round = 0; round < 200; ++round) {
    hub->SetMode(static_cast<ConnectMode>(pick(3)));
    for (auto& slot : hub->bleDevs) {
      slot.reset();
      if (pick(3) == 0) continue;
      slot = std::make_shared<DeviceStatus>();
      slot->connectStatus = pick(3);
      if (pick(3) == 0) slot->SetModelId(DeviceStatus::kVornaModelId);
    }
    hub->defaultPowerDevice = pick(3) - 1;
    auto slot = [&](BLEType t) { return hub->GetDeviceInfoByType(ToInt(t)); };
    panels::DeviceView want;
    for (BLEType t : {BLEType::Power, BLEType::Fec, BLEType::SpinningBike, BLEType::Speed}) {
      const auto d = slot(t);
      want.powerPresent = want.powerPresent || d != nullptr;
      want.powerSignal = want.powerSignal || delivers(d);
      if (t == BLEType::Speed) continue;
      want.powerNoSpeed = want.powerNoSpeed || d != nullptr;
      want.powerNoSpeedSignal = want.powerNoSpeedSignal || delivers(d);
    }
    want.heartPresent = slot(BLEType::Heart) != nullptr;
    want.heartSignal = delivers(slot(BLEType::Heart));
    const ConnectMode mode = hub->connectMode();
    const auto cad = mode == ConnectMode::SpinningBike ? slot(BLEType::SpinningBike)
                     : mode == ConnectMode::Bicycle    ? slot(BLEType::Cadence)
                                                       : nullptr;
    auto vorna = [&](BLEType t) { return slot(t) && slot(t)->isVorna(); };
    want.cadencePresent = cad != nullptr;
    want.cadenceSignal = cad && (cad->connectStatus == 1 || vorna(BLEType::SpinningBike) || vorna(BLEType::Cadence));
    want.otherMakersMachine = hub->IsConnectingIrakeDevice_S01();
    want.trainerIsDefaultPower = hub->defaultPowerDevice == ToInt(BLEType::Fec);
    const panels::DeviceView got = panels::ReadDevices();
    differ += std::memcmp(&got, &want, sizeof got) != 0;
    powered += got.powerSignal && !got.powerNoSpeedSignal;
    cadenced += got.cadenceSignal;
  }
  EXPECT_EQ(differ, 0);
  // The draws reach the cases that tell the slots apart.
  EXPECT_GT(powered, 0);
  EXPECT_GT(cadenced, 0);
  for (auto& slot : hub->bleDevs) slot.reset();
}

}  // namespace
}  // namespace quorin
