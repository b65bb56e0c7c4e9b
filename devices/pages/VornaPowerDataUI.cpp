/*
 * Shows pedal balance, pedal smoothness and electric energy during a ride and turns two ring
 * pictures in opposite directions. Build makes both blocks hidden; Update runs each frame and
 * calls Refresh about every half second. Refresh alone decides which blocks are visible, fills the
 * texts and switches the effect on the rider's dress, and Update then turns the rings while the
 * energy block is shown. The data comes from the bridge's manager and from hooks, each of which
 * may be unset.
 */
#include "devices/pages/VornaPowerDataUI.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/MainLoop.h"
#include "foundation/DialogKit.h"
#include "foundation/TextUtil.h"

namespace quorin {

namespace {

std::string Percent(int v) { return FormatValue(v, "0") + "%"; }

}  // namespace

// Quaternion::Euler(0, 0, degrees) with the same bits: its x and y turns are exactly the
// identity, which leaves the z turn's sine (a zero one as +0) and cosine.
engine::Quaternion VornaPowerDataUI::TurnAboutZ(float degrees) {
  const float c = std::cos(degrees * engine::kDeg2Rad / 2), s = std::sin(degrees * engine::kDeg2Rad / 2);
  // The comparison is also true for -0, which is how it becomes +0. Such a value does occur:
  // std::fmod(-360, 360) is -0. A turn of 90 degrees gives about 0.7071 for both sine and cosine.
  return {0, 0, s == 0 ? 0.0f : s, c};
}

namespace {

}  // namespace

VornaPowerDataUI* VornaPowerDataUI::Build(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("VornaPowerDataUI", parent);
  auto* ui = go->AddComponent<VornaPowerDataUI>();
  auto* root = go.get();
  ui->dataObj = DialogKit::MakeRect(root, "dataObj", {0, 0}, {300, 120});
  ui->leftBalanceText = DialogKit::MakeText(ui->dataObj, "leftBalanceText", {-80, 20}, {80, 30}, "--", 18);
  ui->rightBalanceText = DialogKit::MakeText(ui->dataObj, "rightBalanceText", {80, 20}, {80, 30}, "--", 18);
  ui->leftCadenceSmoothText = DialogKit::MakeText(ui->dataObj, "leftCadenceSmoothText", {-80, -20}, {80, 30}, "--", 18);
  ui->rightCadenceSmoothText = DialogKit::MakeText(ui->dataObj, "rightCadenceSmoothText", {80, -20}, {80, 30}, "--", 18);
  ui->electricObj = DialogKit::MakeRect(root, "electricObj", {0, -90}, {300, 60});
  ui->bg = DialogKit::MakeImage(ui->electricObj, "bg", {0, 0}, {300, 60});
  ui->electricEnergyObj = DialogKit::MakeRect(ui->electricObj, "electricEnergyObj", {0, 0}, {300, 60});
  ui->electricEnergyText = DialogKit::MakeText(ui->electricEnergyObj, "electricEnergyText", {40, 0}, {120, 30}, "0.00", 18);
  ui->UnusedelectricEnergyObj = DialogKit::MakeRect(ui->electricObj, "UnusedelectricEnergyObj", {0, 0}, {300, 60});
  ui->unusedElectricEnergyText =
      DialogKit::MakeText(ui->UnusedelectricEnergyObj, "unusedElectricEnergyText", {40, 0}, {120, 30}, "0.00", 18);
  ui->animImage1 = DialogKit::MakeImage(ui->electricObj, "animImage1", {-110, 0}, {40, 40});
  ui->animImage2 = DialogKit::MakeImage(ui->electricObj, "animImage2", {-110, 0}, {30, 30});
  // A display only: taps pass through to the ride's controls.
  for (auto* img : {ui->bg, ui->animImage1, ui->animImage2}) img->raycastTarget = false;
  ui->dataObj->SetActive(false);
  ui->electricObj->SetActive(false);
  return ui;
}

std::pair<std::string, std::string> VornaPowerDataUI::BalanceTexts(uint32_t balance) {
  // Drops the 128 bit and reads the rest as the right side's percentage: 173 becomes 45, so right
  // is 45% and left 55%.
  uint32_t b = balance > 127 ? balance - 128 : balance;
  std::string right;
  if (b < 101) {
    right = b == 0 ? "--" : std::to_string(b) + "%";
  } else {
    // Above 100 there is no valid share. Zeroing b makes the left text "--" too and keeps 100 - b
    // from going negative.
    b = 0;
    right = "--";
  }
  // At b = 100 the right side shows 100% and the left "--" rather than 0%.
  std::string left = b == 0 || b == 100 ? "--" : Percent(100 - static_cast<int>(b));
  return {left, right};
}

std::string VornaPowerDataUI::SmoothText(uint32_t smoothness) {
  // The value counts half percents, so 1 to 200 is the valid range. The division drops the odd
  // half: 45 gives 22%, 200 gives 100%.
  if (smoothness < 1 || smoothness > 200) return "--";
  return Percent(static_cast<int>(smoothness / 2));
}

void VornaPowerDataUI::Update() {
  if (hooks.inObserverMode && hooks.inObserverMode()) {
    // Nothing in this class switches the object on again after observer mode has hidden it.
    gameObject()->SetActive(false);
    return;
  }
  float dt = static_cast<float>(engine::Time::deltaTime());
  timer += dt;
  if (timer > 0.5f) {
    // Subtracting instead of zeroing keeps the remainder, so the average rate holds: 0.52 leaves
    // 0.02. After one long frame of 1.2 s, 0.7 is left and the next frame refreshes again.
    timer -= 0.5f;
    if (!Refresh()) return;
  }
  // rotationDuration is the seconds for a full turn and must not be zero; at 2 s, a 0.1 s frame
  // turns the rings by 18 degrees.
  float step = 360.0f / rotationDuration * dt;
  // fmod keeps the sign and holds the angle between -360 and 360, so it does not grow over a long
  // ride and lose float precision.
  angle1_ = std::fmod(angle1_ - step, 360.0f);
  angle2_ = std::fmod(angle2_ + step, 360.0f);
  // The rings are seen only under the energy block, which only Refresh shows, and then in this
  // frame before they are turned here: while the block is hidden their angles run on and the
  // turn they show is worked out when it shows (a turn is its angle's alone).
  if (electricObj && !electricObj->activeSelf()) return;
  if (animImage1) animImage1->gameObject()->transform().SetLocalRotation(TurnAboutZ(angle1_));
  if (animImage2) animImage2->gameObject()->transform().SetLocalRotation(TurnAboutZ(angle2_));
}

bool VornaPowerDataUI::Refresh() {
  auto* hub = BLEBridge::manager;
  bool available = hub && hub->IsShowCyclingAnalysis();
  engine::SetActiveFast(dataObj, available);
  if (!available) {
    // The effect has to be switched off here, since the return skips the status check below that
    // would do it.
    SetEquipEffect(false);
    return false;
  }
  // Without a hook or a reading, the four texts keep what they last showed.
  if (const BLEBridge::PowerData* p = hooks.lastPowerData ? hooks.lastPowerData() : nullptr) {
    auto [left, right] = BalanceTexts(p->LeftRightBalance);
    leftBalanceText->SetText(left);
    rightBalanceText->SetText(right);
    leftCadenceSmoothText->SetText(SmoothText(p->LeftPedalSmoothness));
    rightCadenceSmoothText->SetText(SmoothText(p->RightPedalSmoothness));
  }
  int s = hub->GetElectricEnergyStatus();
  // An unknown status counts as 0, which hides the energy block and keeps the sps index within 0
  // to 2. Status 1 shows the unused energy, status 2 the total and the dress effect.
  if (s < 0 || s > 2) s = 0;
  engine::SetActiveFast(electricObj, s != 0);
  SetEquipEffect(s == 2);
  bg->SetSprite(sps[s]);
  engine::SetActiveFast(electricEnergyObj, s == 2);
  engine::SetActiveFast(UnusedelectricEnergyObj, s == 1);
  double total = hooks.totalElectricEnergy ? hooks.totalElectricEnergy() : 0;
  double unused = hooks.totalUnusedElectricEnergy ? hooks.totalUnusedElectricEnergy() : 0;
  electricEnergyText->SetText(FormatValue(total / 60, "0.00"));
  // Divided by 60 twice, the total above only once: 5400 here and 90 there both read 1.50.
  unusedElectricEnergyText->SetText(FormatValue(unused / 60 / 60, "0.00"));
  return true;
}

void VornaPowerDataUI::SetEquipEffect(bool show) {
  auto* dress = hooks.primaryDress ? hooks.primaryDress() : nullptr;
  // A missing or hidden dress keeps its effectPlay value. As Refresh calls this each time, a dress
  // put on later gets the current state at the next refresh.
  if (!dress || !dress->visible) return;
  std::string rid = dress->rid;
  std::transform(rid.begin(), rid.end(), rid.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // The id was lower-cased for this search, so its case does not matter; a dress without this part
  // in its id is left untouched.
  if (rid.find("f_vornae") != std::string::npos) dress->effectPlay = show;
}

}  // namespace quorin
