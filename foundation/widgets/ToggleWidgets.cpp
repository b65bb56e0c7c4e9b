/*
 * Ties colours, callbacks and a sliding highlight to the state of engine toggles. CustomToggle and
 * ToggleEffect react to onValueChanged, so what they paint changes at the moment a toggle flips.
 * ToggleSwitchAnim instead compares the toggles with its remembered active index, each frame or on
 * request, and tweens the highlight and colours to the new one. Its Start must run with the lists
 * filled in, since InitUI snaps everything into place without animation.
 */
#include "foundation/widgets/ToggleWidgets.h"

#include "engine/Log.h"
#include "engine/ui/Tweens.h"
#include "foundation/UtilColor.h"

namespace quorin {

using engine::Color;

// Looks the toggle up at first use and keeps it, so the other methods work even when they are
// called before Awake. Returns null while the object has no toggle, which each caller checks.
engine::ui::Toggle* CustomToggle::ToggleOf() {
  if (!selfToggle) selfToggle = gameObject()->GetComponent<engine::ui::Toggle>();
  return selfToggle;
}

void CustomToggle::Awake() { ToggleOf(); }

bool CustomToggle::Interactable() { return ToggleOf() && selfToggle->interactable(); }

void CustomToggle::SetInteractable(bool v) {
  if (ToggleOf()) selfToggle->SetInteractable(v);
}

// Adds a listener on every call and removes none: calling it twice with the same callback runs
// that callback twice per switch-on.
void CustomToggle::SetContent(const std::string& str, engine::ui::ToggleGroup* group,
                              Util::NoneParamFunction callback, bool isImageShow) {
  if (showText) showText->text = str;
  if (ToggleOf()) selfToggle->SetGroup(group);
  AddToggleFunction(std::move(callback));
  if (showImage) showImage->gameObject()->SetActive(isImageShow);
}

void CustomToggle::AddToggleFunction(Util::NoneParamFunction callback) {
  if (!ToggleOf()) return;
  // The callback runs before the colours are set, so a text colour it sets on showText is
  // overwritten straight after. Nothing is painted until the first change event arrives.
  selfToggle->onValueChanged.AddListener([this, callback](bool isOn) {
    engine::Log::Debug("onValueChanged", gameObject()->name(), " ", isOn ? "True" : "False");
    if (isOn && callback) callback();
    if (showText) {
      if (testColorSelf)
        showText->color = isOn ? selectTestColor : normalTestColor;
      else
        showText->color = isOn ? selectColor : normalColor;
    }
    // The picture takes selectColor or normalColor even when testColorSelf gives the text its own
    // pair.
    if (showImage) showImage->color = isOn ? selectColor : normalColor;
  });
}

void CustomToggle::ClickSelf() {
  if (ToggleOf()) selfToggle->SetIsOn(true);
}

void ToggleSwitchAnim::Start() { InitUI(); }

// Places the highlight and colours at once. With several toggles on, the last one in the list
// becomes the active one; with none on, the index stays as it was. The text and image lists may be
// shorter than the toggle list.
void ToggleSwitchAnim::InitUI() {
  for (size_t i = 0; i < targetToggles.size(); ++i) {
    auto* t = targetToggles[i];
    if (!t) continue;
    bool on = t->isOn();
    if (on) {
      activeToggleIndex = preActiveToggleIndex = static_cast<int>(i);
      activeTogglePos = t->transform().Position();
      if (toggleBg) toggleBg->transform().SetPosition(activeTogglePos);
    }
    if (i < targetTexts.size() && targetTexts[i]) targetTexts[i]->color = on ? targetTextEndColor : targetTextStartColor;
    if (!targetImages.empty() && i < targetImages.size() && targetImages[i])
      targetImages[i]->color = on ? targetImageEndColor : targetImageStartColor;
  }
}

void ToggleSwitchAnim::Update() {
  if (animPlayMode != ToggleSwitchAnimPlayMode::Auto) return;
  // While isDraging is set the highlight is pinned to the active toggle every frame, so it keeps
  // up with a row that is itself moving.
  if (isDraging && toggleBg && activeToggleIndex < static_cast<int>(targetToggles.size()) &&
      targetToggles[static_cast<size_t>(activeToggleIndex)])
    toggleBg->transform().SetPosition(targetToggles[static_cast<size_t>(activeToggleIndex)]->transform().Position());
  ScanAndTransition();
}

void ToggleSwitchAnim::PlayAnim() {
  if (animPlayMode == ToggleSwitchAnimPlayMode::Manual) ScanAndTransition();
}

// Expects one toggle on at a time. If none is on, the highlight stays where it is.
void ToggleSwitchAnim::ScanAndTransition() {
  for (size_t i = 0; i < targetToggles.size(); ++i) {
    auto* t = targetToggles[i];
    if (t && t->isOn() && static_cast<int>(i) != activeToggleIndex) {
      TransitionTo(static_cast<int>(i));
      return;  // one transition a frame or call
    }
  }
}

void ToggleSwitchAnim::TransitionTo(int i) {
  preActiveToggleIndex = activeToggleIndex;
  activeToggleIndex = i;
  activeTogglePos = targetToggles[static_cast<size_t>(i)]->transform().Position();
  // The old tweens have to stop first: they write the same highlight position, and two of them
  // would pull it towards different toggles.
  for (auto& t : tweens_)
    if (t) t->Kill();
  tweens_.clear();
  auto ease = [this](engine::ui::TweenPtr t) {
    if (animCurve) t->SetEase(animCurve);
    tweens_.push_back(t);
  };
  if (toggleBg) {
    auto* bg = &toggleBg->transform();
    // The lambdas hold the highlight's transform by raw pointer, so the tween is linked to the
    // object that owns it.
    auto tw = engine::ui::Tween::To([bg] { return bg->Position(); }, [bg](engine::Vector3 p) { bg->SetPosition(p); },
                                    activeTogglePos, animTime);
    tw->SetLink(toggleBg->gameObject());
    ease(tw);
  }
  auto idx = static_cast<size_t>(i), pre = static_cast<size_t>(preActiveToggleIndex);
  if (!targetTexts.empty()) {
    if (idx < targetTexts.size() && targetTexts[idx]) ease(engine::ui::ColorTo(targetTexts[idx], targetTextEndColor, animTime));
    if (pre != idx && pre < targetTexts.size() && targetTexts[pre])
      ease(engine::ui::ColorTo(targetTexts[pre], targetTextStartColor, animTime));
  }
  if (!targetImages.empty()) {
    if (idx < targetImages.size() && targetImages[idx])
      ease(engine::ui::ColorTo(targetImages[idx], targetImageEndColor, animTime));
    if (pre != idx && pre < targetImages.size() && targetImages[pre])
      ease(engine::ui::ColorTo(targetImages[pre], targetImageStartColor, animTime));
  }
}

// Leaves the highlight on the toggle that is on rather than halfway along its slide. The active
// index is not touched, so a switch not yet scanned is still found by the next scan.
void ToggleSwitchAnim::OnDisable() {
  for (auto& t : tweens_)
    if (t) t->Kill();
  tweens_.clear();
  if (!toggleBg) return;
  for (auto* t : targetToggles)
    if (t && t->isOn()) {
      toggleBg->transform().SetPosition(t->transform().Position());
      return;
    }
}

std::function<int()> ToggleEffect::profileStep;

ToggleEffect::ToggleEffect()
    : normalColor(Util::GetColorFromString("#6B6F75")),
      selectColor(Util::GetColorFromString("#C1C4C9")),
      disableColor(Util::GetColorFromString("#989DA3")),
      frameNormalColor(Util::GetColorFromString("#FFFFFF", 0.1f)),
      frameSelectColor(Util::GetColorFromString("#FFFFFF", 0.7f)) {}

// Reads the profile step once; a later change of it does not repaint. Without a profileStep the
// state counts as NotRigestered, and CompleteInfo takes the same branch as that.
void ToggleEffect::Start() {
  state = static_cast<CreatePlayerState>(profileStep ? profileStep() : 0);
  // An index past the end of the list gives an empty sprite name instead of reading out of range.
  auto sprite = [this](size_t i) { return i < checkBgSprites.size() ? checkBgSprites[i] : std::string(); };
  if (state == CreatePlayerState::HaveRigestered) {
    auto* first = gameObject()->GetComponentInChildren<engine::ui::Toggle>(true);
    if (first && first->isOn()) {
      if (targetIcon) targetIcon->color = disableColor;
      if (targetText) targetText->color = disableColor;
    }
    if (targetCheckBg) targetCheckBg->sprite = sprite(1);
  } else {
    if (targetCheckBg) targetCheckBg->sprite = sprite(0);
    if (targetIcon) targetIcon->color = normalColor;
    if (targetText) targetText->color = normalColor;
  }
  if (!toggle) return;
  // From the first change on, the icon and text use the select and normal colours, also where
  // disableColor was set above.
  toggle->onValueChanged.AddListener([this](bool on) {
    if (targetFrame) targetFrame->color = on ? frameSelectColor : frameNormalColor;
    if (targetIcon) targetIcon->color = on ? selectColor : normalColor;
    if (targetText) targetText->color = on ? selectColor : normalColor;
  });
}

// Writes the sprite every frame, so a sprite set on the image from elsewhere lasts until the next
// update. With no sprite source it shows defineSprite even while isPlayAnim is set.
void ToggleBgGifAnim::Update() {
  if (!image) return;
  image->sprite = isPlayAnim && spriteRenderer ? spriteRenderer->CurrentSprite() : defineSprite;
}

}  // namespace quorin
