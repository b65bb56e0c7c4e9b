/*
 * Pointer events and a button's enabled flag become callbacks and colours here. In the two hold
 * widgets the pointer handlers just set or clear a flag, while Update does the timing and runs the
 * callback, so nothing fires between frames. The two state widgets poll the button in Update: one
 * repaints when the flag differs from what it last painted, the other writes its label colour
 * every frame.
 */
#include "foundation/widgets/ButtonWidgets.h"

#include <memory>

#include "engine/MainLoop.h"
#include "engine/ui/Tweens.h"
#include "foundation/UtilColor.h"

namespace quorin {

using engine::ui::PointerEventData;

void ContinuePressBtn::SetContent(Util::NoneParamFunction click, Util::NoneParamFunction press) {
  clickCallback = std::move(click);
  pressCallback = std::move(press);
}

void ContinuePressBtn::clickForZolo() {
  if (clickCallback) clickCallback();
}

void ContinuePressBtn::OnPointerClick(PointerEventData&) {
  if (clickCallback) clickCallback();
}

void ContinuePressBtn::OnPointerDown(PointerEventData&) {
  isPress = true;
  pressTime = engine::Time::time();
}

void ContinuePressBtn::OnPointerUp(PointerEventData&) { isPress = false; }
void ContinuePressBtn::OnPointerExit(PointerEventData&) { isPress = false; }

// The wait of 0.5 s is measured from pressTime, the repeats by `timer`. Since `timer` starts at
// 0.2, the first hold of a new button repeats on the first frame past the wait.
void ContinuePressBtn::Update() {
  if (!isPress) return;
  if (engine::Time::time() - pressTime < 0.5) return;
  timer += static_cast<float>(engine::Time::deltaTime());
  if (timer >= 0.2f) {
    // Subtracting keeps the remainder, so uneven frames don't slow the rate: 0.19 + 0.03 gives
    // 0.22, which fires and leaves 0.02. At most one callback runs per frame.
    timer -= 0.2f;
    if (pressCallback) pressCallback();
  }
}

void ProgressButton::Start() {
  if (!selfImage) selfImage = gameObject()->GetComponent<engine::ui::Image>();
  // A private material, so that each button shows its own fill.
  if (selfImage) {
    auto own = std::make_shared<engine::ui::Material>(selfImage->GetMaterial());
    selfImage->SetMaterial(own);
    own->SetFloat("_Progress", 0);
  }
}

float ProgressButton::Progress() const {
  return selfImage ? selfImage->GetMaterial().GetFloat("_Progress") : (totalTimer > 0 ? countTimer / totalTimer : 0);
}

void ProgressButton::OnPointerDown(PointerEventData&) { isFingerOn = true; }
void ProgressButton::OnPointerUp(PointerEventData&) { isFingerOn = false; }

void ProgressButton::Update() {
  // Letting go discards the whole hold, so short presses don't add up.
  if (!isFingerOn) {
    countTimer = 0;
    if (selfImage) selfImage->GetMaterial().SetFloat("_Progress", 0);
    return;
  }
  // Unscaled: the pause panel holds while the game stands still.
  countTimer += static_cast<float>(engine::Time::unscaledDeltaTime());
  // A total of zero shows a full fill instead of dividing by zero, and the test below then
  // finishes on the first held frame. Otherwise 0.5 s of 2 s gives 0.25.
  if (selfImage) selfImage->GetMaterial().SetFloat("_Progress", totalTimer > 0 ? countTimer / totalTimer : 1);
  if (countTimer >= totalTimer) {
    // Cleared before the callback so that one press finishes once. The next Update then empties
    // the fill, even with the finger still down.
    isFingerOn = false;
    if (finishCallback) finishCallback();
  }
}

void CustomButtonState::InitUI() {
  if (!selfBtn) selfBtn = gameObject()->GetComponent<engine::ui::Button>();
}

// Looks the button up itself, so it also works before Start. Having no button counts as not
// interactable.
bool CustomButtonState::Interactable() {
  InitUI();
  return selfBtn && selfBtn->interactable();
}

void CustomButtonState::SetInteractable(bool v) {
  InitUI();
  if (selfBtn) selfBtn->SetInteractable(v);
}

// Lists are matched by index; an image or text without an entry keeps its present look.
void CustomButtonState::UpdataUI() {
  bool on = Interactable();
  const auto& imageColors = on ? normalImagesColor : disabledImagesColor;
  const auto& sprites = on ? normalSprites : disabledSprites;
  const auto& textColors = on ? normalTextsColor : disabledTextsColor;
  for (size_t i = 0; i < targetImages.size(); ++i) {
    if (!targetImages[i]) continue;
    if (i < imageColors.size()) targetImages[i]->color = imageColors[i];
    if (i < sprites.size() && !sprites[i].empty()) targetImages[i]->sprite = sprites[i];
  }
  for (size_t i = 0; i < targetTexts.size(); ++i)
    if (targetTexts[i] && i < textColors.size()) targetTexts[i]->color = textColors[i];
  // Remembers the painted state. Update compares against it, and Animate and OnPointerClick do
  // nothing while it is false.
  isCanCheck = on;
}

void CustomButtonState::Start() {
  InitUI();
  UpdataUI();
}

void CustomButtonState::Update() {
  if (Interactable() != isCanCheck) UpdataUI();
}

void CustomButtonState::Animate(const std::vector<engine::Color>& images, const std::vector<engine::Color>& texts) {
  if (!isCanCheck) return;
  // Running tweens go first, or two of them would write the same colour.
  for (auto& t : tweens_)
    if (t) t->Kill();
  tweens_.clear();
  for (size_t i = 0; i < targetImages.size() && i < images.size(); ++i)
    if (targetImages[i])
      tweens_.push_back(engine::ui::ColorTo(targetImages[i], images[i], animTime)->SetEase(engine::ui::Ease::InOutCubic));
  for (size_t i = 0; i < targetTexts.size() && i < texts.size(); ++i)
    if (targetTexts[i])
      tweens_.push_back(engine::ui::ColorTo(targetTexts[i], texts[i], animTime)->SetEase(engine::ui::Ease::InOutCubic));
}

void CustomButtonState::OnPointerEnter(PointerEventData&) { Animate(highlightImagesColor, highlightTextsColor); }
void CustomButtonState::OnPointerExit(PointerEventData&) { Animate(normalImagesColor, normalTextsColor); }
void CustomButtonState::OnPointerDown(PointerEventData&) { Animate(pressedImagesColor, pressedTextsColor); }
void CustomButtonState::OnPointerUp(PointerEventData&) { Animate(normalImagesColor, normalTextsColor); }

void CustomButtonState::OnPointerClick(PointerEventData&) {
  if (isCanCheck && clickCallback) clickCallback();
}

BtnState::BtnState()
    : btnDisabledColor(Util::GetColorFromString("#989DA3")), btnAbledColor(Util::GetColorFromString("#FFFFFF")) {}

void BtnState::Start() {
  if (!selfBtn) selfBtn = gameObject()->GetComponent<engine::ui::Button>();
  if (!targetText) targetText = gameObject()->GetComponentInChildren<engine::ui::Text>(true);
}

void BtnState::Update() {
  if (!selfBtn || !targetText) return;
  targetText->color = selfBtn->interactable() ? btnAbledColor : btnDisabledColor;
}

}  // namespace quorin
