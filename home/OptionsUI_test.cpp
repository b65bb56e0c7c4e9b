// The side menu and the opening: machine label and spin, device tiles by machine (the rower's
// own slots), the buttons' slide, and the opening's 4.3 s.
#include <gtest/gtest.h>

#include "devices/bridge/DeviceStatus.h"
#include "home/HomeTestSupport.h"
#include "engine/ui/Text.h"
#include "home/OptionsUI.h"

namespace quorin::home_test {
namespace {

class OptionsUITest : public HomeTest {
 protected:
  OptionsUI* Menu() {
    SaveMachine(0);
    if (!LoadHome()) return nullptr;
    auto* ui = HomepageUI::instance;
    if (!ui->menuBtn->Click()) return nullptr;
    loop().RunFrames(1);
    return ui->optionsUI;
  }
  void Connect(BLEType slot, const std::string& name) {
    auto d = std::make_shared<DeviceStatus>();
    d->Name = name;
    d->connectStatus = 1;
    hub->bleDevs[ToInt(slot)] = d;
  }
};

TEST_F(OptionsUITest, MachineChangeSpinsThePictureAndTheTilesFollow) {
  auto* menu = Menu();
  ASSERT_NE(menu, nullptr);
  auto* anim = menu->gameObject()->GetComponent<OptionsAnim>();
  EXPECT_EQ(menu->typeOfSportText->text, "BIKE");
  loop().RunFor(3.1);
  EXPECT_EQ(menu->connectedDevicesParent->ChildCount(), 0);
  EXPECT_FALSE(menu->deviceBtnBg->gameObject()->activeSelf());
  int spins = anim->spins;
  hub->SetMode(ConnectMode::SpinningBike);
  Connect(BLEType::SpinningBike, "SPIN");
  Connect(BLEType::Fec, "TRAINER");  // not a slot of the spinning bike
  loop().RunFrames(1);
  EXPECT_EQ(menu->typeOfSportText->text, "SPIN BIKE");
  EXPECT_EQ(anim->spins, spins + 1);
  loop().RunFor(4.1);
  EXPECT_NEAR(anim->spinAngle, 720, 0.5);  // two whole turns
  EXPECT_EQ(menu->connectedDevicesParent->ChildCount(), 1);
  EXPECT_TRUE(menu->deviceBtnBg->gameObject()->activeSelf());
  // The accent lies under the button's label, which stays readable on it.
  auto* label = menu->deviceBtn->gameObject()->GetComponentInChildren<engine::ui::Text>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, "DEVICE");
  EXPECT_GT(label->gameObject()->SiblingIndex(), menu->deviceBtnBg->gameObject()->SiblingIndex());
  // On the rower the rower and heart-rate slots have tiles.
  hub->SetMode(ConnectMode::Rower);
  Connect(BLEType::Rower, "ROWER");
  Connect(BLEType::Heart, "STRAP");
  loop().RunFor(3.1);
  EXPECT_EQ(menu->typeOfSportText->text, "Rower");
  EXPECT_EQ(menu->connectedDevicesParent->ChildCount(), 2);
  hub->bleDevs = {};
}

TEST_F(OptionsUITest, ButtonsSlideInWhenShownAndGoBackWhenHidden) {
  auto* menu = Menu();
  ASSERT_NE(menu, nullptr);
  auto* anim = menu->gameObject()->GetComponent<OptionsAnim>();
  float endX = anim->endPos[1].x;
  // Shown at t0: the device button starts at once, the others 0.06 s later, 0.2 s each.
  loop().RunFor(0.1);
  float deviceX = menu->deviceBtn->gameObject()->transform().localPosition().x;
  float settingsX = menu->settingsBtn->gameObject()->transform().localPosition().x;
  EXPECT_LT(deviceX - anim->endPos[0].x, 660 * 0.6f);
  EXPECT_GT(settingsX - anim->endPos[2].x, deviceX - anim->endPos[0].x);
  menu->gameObject()->SetActive(false);
  EXPECT_FLOAT_EQ(menu->sportTpyeBtn->gameObject()->transform().localPosition().x, endX + 660);
  menu->gameObject()->SetActive(true);
  loop().RunFor(0.3);
  EXPECT_FLOAT_EQ(menu->sportTpyeBtn->gameObject()->transform().localPosition().x, endX);
  ASSERT_TRUE(menu->quitBtn->Click());
  EXPECT_FALSE(menu->gameObject()->activeSelf());
}

TEST_F(OptionsUITest, OpeningEndsAfterItsSequenceEvenWhenHiddenEarly) {
  auto canvas = engine::GameObject::Create("Canvas");
  auto* opening = OpeningAnim::Create(canvas.get());
  loop().RunFrames(1);
  opening->Hide();
  loop().RunFor(4.2);
  EXPECT_FALSE(opening->isFinish);
  EXPECT_TRUE(opening->OpeningGO->activeSelf());
  EXPECT_FALSE(opening->loadingImage->gameObject()->activeSelf());
  loop().RunFor(0.2);
  EXPECT_TRUE(opening->isFinish);
  EXPECT_FALSE(opening->OpeningGO->activeSelf());
  EXPECT_FLOAT_EQ(opening->logoImage->fillAmount(), 1);
}

}  // namespace
}  // namespace quorin::home_test
