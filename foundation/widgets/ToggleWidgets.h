// Toggles with labelled colour states, a sliding highlight behind a row of toggles, the toggles
// of the profile-creation pages and an animated toggle background.
//
//   auto* tab = tabGo->AddComponent<CustomToggle>();
//   tab->SetContent("Rides", group, [&] { ShowRides(); });
//   tab->ClickSelf();                                   // selects the tab from code
//   auto* bar = barGo->AddComponent<ToggleSwitchAnim>(); // highlight follows the tab that is on
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Ease.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteAnimation.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/Tween.h"
#include "foundation/UtilCallbacks.h"

namespace quorin {

class CustomToggle : public engine::Component {
 public:
  engine::ui::Toggle* selfToggle = nullptr;
  engine::ui::Text* showText = nullptr;
  bool testColorSelf = false;
  engine::Color selectTestColor, normalTestColor;
  engine::Color selectColor, normalColor;
  engine::ui::Image* showImage = nullptr;

  bool Interactable();
  void SetInteractable(bool v);
  void SetContent(const std::string& str, engine::ui::ToggleGroup* group, Util::NoneParamFunction callback,
                  bool isImageShow = false);
  void SetContent(Util::NoneParamFunction callback) { AddToggleFunction(std::move(callback)); }
  // Adds one more listener: `callback` runs whenever the toggle turns on; colours follow.
  void AddToggleFunction(Util::NoneParamFunction callback);
  // Turns the toggle on as a tap would.
  void ClickSelf();
  void Awake() override;

 private:
  engine::ui::Toggle* ToggleOf();
};

class ToggleSwitchAnim : public engine::Component {
 public:
  enum class ToggleSwitchAnimPlayMode : int32_t { Auto = 0, Manual = 1 };
  ToggleSwitchAnimPlayMode animPlayMode = ToggleSwitchAnimPlayMode::Auto;
  std::vector<engine::ui::Toggle*> targetToggles;
  engine::ui::ToggleGroup* toggleGroup = nullptr;
  bool isDraging = false;
  engine::ui::Image* toggleBg = nullptr;
  std::vector<engine::ui::Text*> targetTexts;
  std::vector<engine::ui::Image*> targetImages;
  engine::Color targetTextStartColor = engine::Color::White();
  engine::Color targetTextEndColor = engine::Color::White();
  engine::Color targetImageStartColor = engine::Color::White();
  engine::Color targetImageEndColor = engine::Color::White();
  float animTime = 0.2f;
  engine::ui::EaseCurve animCurve;
  int activeToggleIndex = 0;
  int preActiveToggleIndex = 0;
  engine::Vector3 activeTogglePos;

  void InitUI();
  // Manual mode: starts the transition to the toggle that is on now.
  void PlayAnim();
  void Start() override;
  void Update() override;
  void OnDisable() override;

 private:
  void ScanAndTransition();
  void TransitionTo(int i);
  std::vector<engine::ui::TweenPtr> tweens_;
};

// The profile-creation pages' toggles. The rider's profile step comes from `profileStep`,
// which the app points at the signed-in rider's record.
class ToggleEffect : public engine::Component {
 public:
  enum class CreatePlayerState : int32_t { NotRigestered = 0, HaveRigestered = 1, CompleteInfo = 2 };
  static std::function<int()> profileStep;

  engine::ui::Image* targetFrame = nullptr;
  engine::ui::Image* targetIcon = nullptr;
  engine::ui::Image* targetCheckBg = nullptr;
  std::vector<std::string> checkBgSprites;  // [0] normal, [1] registered rider
  engine::ui::Text* targetText = nullptr;
  engine::ui::Toggle* toggle = nullptr;
  engine::Color normalColor, selectColor, disableColor, frameNormalColor, frameSelectColor;
  CreatePlayerState state = CreatePlayerState::NotRigestered;

  ToggleEffect();
  void Start() override;
};

// An animated toggle background: the image shows the sprite source's frame while playing.
class ToggleBgGifAnim : public engine::Component {
 public:
  engine::ui::SpriteAnimation* spriteRenderer = nullptr;
  engine::ui::Image* image = nullptr;
  std::string defineSprite;
  bool isPlayAnim = false;
  void Update() override;
};

}  // namespace quorin
