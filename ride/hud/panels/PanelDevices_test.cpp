// What the ride panels read of the device hub: the health ecosystem's heart rate stands in for a
// strap, and its machine without one hides the heart rate.
#include "ride/hud/panels/PanelDevices.h"

#include <gtest/gtest.h>

#include "devices/bridge/BLEBridge.h"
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

}  // namespace
}  // namespace quorin
