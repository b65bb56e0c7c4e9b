#include "devices/pages/LimitCheckerUI.h"

#include <algorithm>

#include "devices/control/LimitChecker.h"
#include "engine/text/Texts.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "foundation/DialogKit.h"
#include "foundation/TextUtil.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "foundation/UtilColor.h"

namespace quorin {

namespace {


// The tip's plate and its arrow.
constexpr engine::Color kPlate{0.106f, 0.118f, 0.153f, 0.95f};
// Where the indicator stands on the ride display (from its centre) and where its icon stands
// in it: the icon right over the bottom bar's power figure.
constexpr engine::Vector2 kIndicatorAt{-90, -300};
constexpr float kIconX = -75;

engine::Color Hex(uint32_t rgb) {
  return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, 1};
}

}  // namespace

float LimitCheckerUI::ArrowOffset() {
  const int width = static_cast<int>(engine::ui::Canvas::ScreenRect().width);
  return static_cast<float>(width * 150 / 812) / 2;
}

LimitCheckerUI* LimitCheckerUI::Build(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("LimitCheckerUI", parent);
  auto* ui = go->AddComponent<LimitCheckerUI>();
  auto* root = go.get();
  // The indicator stands just over the display's power figure (left of the rider, over the
  // bottom bar), so the icon reads as being about the power. The tip stands on a dark plate of
  // its own above the icon, with its arrow on its bottom edge pointing down at the icon. The
  // arrow is placed at the icon's x plus the arrow offset in the plate's frame, so the plate
  // stands that offset left of the indicator's own frame and the arrow meets the icon.
  auto* frame = engine::ui::RectTransform::Of(root);
  frame->sizeDelta = {520, 180};
  frame->SetAnchoredPosition(kIndicatorAt);
  const engine::Vector2 iconAt{kIconX, -60}, plateSize{300, 110};
  const engine::Vector2 plateAt{-ArrowOffset(), iconAt.y + 20 + 16 + plateSize.y / 2};
  ui->limitCheckImage = DialogKit::MakeImage(root, "limitCheckImage", iconAt, {40, 40});
  auto* plate = DialogKit::MakeImage(root, "limitCheck", plateAt, plateSize, kPlate);
  plate->raycastTarget = false;
  ui->limitCheck = plate->gameObject();
  ui->iconTip = DialogKit::MakeImage(ui->limitCheck, "iconTip", {-125, 22}, {30, 30});
  ui->powerTip = DialogKit::MakeText(ui->limitCheck, "powerTip", {15, 22}, {240, 56}, "", 15);
  ui->improveLevel = DialogKit::MakeButton(ui->limitCheck, "improveLevel", {0, -30}, {160, 30}, Tr("IMPROVE LEVEL")).first;
  auto* arrow = DialogKit::MakeImage(ui->limitCheck, "tipArrow", {iconAt.x + ArrowOffset(), -plateSize.y / 2 - 7}, {22, 16}, kPlate);
  arrow->SetSprite("limit_tip_arrow");
  arrow->raycastTarget = false;
  ui->tipArrow = arrow->gameObject();
  ui->tipArrowVector = ui->tipArrow->transform().localPosition();
  ui->improveLevel->onClick.AddListener([] {
    if (hooks.openRiderLevels) hooks.openRiderLevels();
  });
  ui->limitCheckImage->raycastTarget = false;
  ui->iconTip->raycastTarget = false;
  ui->limitCheckImage->gameObject()->SetActive(false);
  ui->limitCheck->SetActive(false);
  return ui;
}

int LimitCheckerUI::GetRiderLevel(const std::string& level) {
  if (level == "normal") return 1;
  if (level == "pro2") return 2;
  if (level == "pro1") return 3;
  if (level == "pro") return 4;
  return 0;
}

int LimitCheckerUI::CalculateRemainLockTime(int lockPowerTime) { return std::min(10, lockPowerTime / 60 + 1); }

void LimitCheckerUI::Update() {
  if (!isShowLimitCheck) {
    engine::SetActiveFast(limitCheck, false);
    return;
  }
  LimitChecker* limits = hooks.limitChecker ? hooks.limitChecker() : nullptr;
  if (!limits) return;
  // The signed-in rider's level name is read where it is kept (asked every frame).
  static const std::string kNoLevel;
  std::string asked;
  const std::string* ability = &kNoLevel;
  if (hooks.riderAbility) ability = &(asked = hooks.riderAbility());
  else if (auto* gc = GameController::manager) ability = &gc->userInfo.ability;
  // A rider without a level rides at the first one, as the rider-level page marks them. Only
  // the lock and the warning show it: the name is read into a level for them alone.
  auto level = [ability] { return std::max(1, GetRiderLevel(*ability)); };
  auto* icon = limitCheckImage->gameObject();
  if (limits->isLockStatus) {
    ShowLock(level(), limits->lockPowerTime);
    return;
  }
  if (limits->limitPowerTime < 1) {
    engine::SetActiveFast(icon, false);
    engine::SetActiveFast(limitCheck, false);
    return;
  }
  int c = limits->continuedLimitPowerTime;
  limitCheckImage->SetSprite(limitCheckImageSprite[0]);
  if (c <= 10) {
    engine::SetActiveFast(icon, c % 2 == 0);
  } else if (c <= 20) {
    ShowWarning(level());
  } else {
    engine::SetActiveFast(icon, true);
    engine::SetActiveFast(limitCheck, false);
  }
}

void LimitCheckerUI::ShowWarning(int level) {
  limitCheckImage->SetSprite(limitCheckImageSprite[0]);
  iconTip->SetSprite(iconTipSprite[0]);
  powerTip->SetText(TextUtil::Format(Tr("limitCheckerWarnInfo"), level));
  powerTip->color = Hex(0xFFFFFF);
  engine::SetActiveFast(limitCheckImage->gameObject(), true);
  engine::SetActiveFast(limitCheck, true);
  PlaceArrow();
}

void LimitCheckerUI::ShowLock(int level, int lockPowerTime) {
  limitCheckImage->SetSprite(limitCheckImageSprite[1]);
  iconTip->SetSprite(iconTipSprite[1]);
  powerTip->SetText(TextUtil::Format(Tr("limitCheckerLockInfo"), level, CalculateRemainLockTime(lockPowerTime)));
  powerTip->color = Hex(Util::kAccentRgb);
  engine::SetActiveFast(limitCheckImage->gameObject(), true);
  engine::SetActiveFast(limitCheck, true);
  PlaceArrow();
}

void LimitCheckerUI::PlaceArrow() {
  float x = limitCheckImage->gameObject()->transform().localPosition().x + ArrowOffset();
  tipArrow->transform().SetLocalPosition({x, tipArrowVector.y, tipArrowVector.z});
}

}  // namespace quorin
