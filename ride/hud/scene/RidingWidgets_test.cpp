// The small in-ride widgets: the dual-power panel's figures, the ERG switch both ways and the
// menu panel's slide.
#include <gtest/gtest.h>

#include "engine/MainLoop.h"
#include "ride/hud/scene/RidingWidgets.h"
#include "shell/GameController.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

// Drives the widgets through the engine's loop, as a ride would, and reads back texts, active
// flags and positions. Each test builds its own object tree and destroys it at the end. The waits
// are chosen just longer than the timer or tween they cover, so shortening them or lengthening
// those durations breaks the expectations.
class RidingWidgetsTest : public testing::EngineTest {};

TEST_F(RidingWidgetsTest, TheDualPowerPanelShowsTheOtherDeviceAndTheEfficiency) {
  auto root = engine::GameObject::Create("Root");
  auto* panel = DoublingPieceRatio::Build(root.get());
  DoublingPieceRatio::Inputs in;
  in.dualPowerOn = true;
  in.defaultSlot = 1;  // the power meter is the source: the trainer's figure is shown
  in.trainer = {true, true, 180};
  in.meter = {true, true, 200};
  // Captured by reference, so the later edits of `in` reach the panel at its next refresh.
  panel->inputs = [&] { return in; };
  loop().RunFrames(1);  // the first refresh comes at once
  EXPECT_TRUE(panel->bg->activeSelf());
  EXPECT_EQ(panel->powerText->text, "180  W");
  EXPECT_EQ(panel->ratioText->text, "传动效率(η) 0.90");
  EXPECT_TRUE(panel->FecIcon->activeSelf());
  EXPECT_FALSE(panel->powerIcon->activeSelf());
  in.meter.power = 0;  // no division by zero: "--"
  // 0.6 s passes the panel's 0.5 s refresh interval; checked earlier, the old text would still
  // stand.
  loop().RunFor(0.6);
  EXPECT_EQ(panel->ratioText->text, "--");
  in.dualPowerOn = false;
  loop().RunFor(0.6);
  EXPECT_FALSE(panel->bg->activeSelf());
  EXPECT_FLOAT_EQ(DoublingPieceRatio::CalculateSafeRatio(1, 0), 0);
  engine::GameObject::DestroyImmediate(root.get());
}

TEST_F(RidingWidgetsTest, TheErgSwitchFollowsTheRootWithoutASecondToast) {
  auto gcRoot = engine::GameObject::Create("GameController");
  auto* gc = gcRoot->AddComponent<GameController>();
  // Set before the switch is built, so that Build has to pick up a state it got no message for.
  gc->ErgOn(true);
  auto root = engine::GameObject::Create("Root");
  auto* erg = ToggleSwitchErg::Build(root.get());
  loop().RunFrames(1);
  EXPECT_TRUE(erg->ergToggle->isOn());
  erg->ergToggle->SetIsOn(false);  // the rider switches ERG off
  EXPECT_FALSE(gc->ErgOn());
  EXPECT_EQ(erg->toasts, 1);
  EXPECT_EQ(erg->lastKey, "ERG is turn off");
  // The knob's tween takes 0.1 s, so it has come to rest by now.
  loop().RunFor(0.15);
  EXPECT_FLOAT_EQ(erg->dot->transform().localPosition().x, -7);
  gc->ErgOn(true);  // another page switches it on
  EXPECT_TRUE(erg->ergToggle->isOn());
  // Still 1: the change came from the controller, so the switch followed it without a toast.
  EXPECT_EQ(erg->toasts, 1);
  loop().RunFor(0.15);
  EXPECT_FLOAT_EQ(erg->dot->transform().localPosition().x, 7);
  engine::GameObject::DestroyImmediate(root.get());
  engine::GameObject::DestroyImmediate(gcRoot.get());
}

TEST_F(RidingWidgetsTest, TheMenuPanelSlidesItsOwnWidthAndBack) {
  auto root = engine::GameObject::Create("Root");
  auto panel = engine::GameObject::Create("Panel", root.get());
  panel->transform().SetLocalPosition({900, 0, 0});
  auto* anim = root->AddComponent<RidingSettingAnim>();
  anim->ridingSettingUI = panel.get();
  anim->panelWidth = 300;
  // Start must run before the first slide, as it works out the two end points: 900 and 900 - 300 =
  // 600.
  loop().RunFrames(1);
  anim->PlaySlipIntoAnim();
  loop().RunFor(0.25);
  EXPECT_FLOAT_EQ(panel->transform().localPosition().x, 600);
  anim->PlaySlipOffAnim();
  loop().RunFor(0.25);
  EXPECT_FLOAT_EQ(panel->transform().localPosition().x, 900);
  engine::GameObject::DestroyImmediate(root.get());
}

}  // namespace
}  // namespace quorin
