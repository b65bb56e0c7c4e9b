// Buttons with behaviour the bare engine button lacks: repeating while held, hold-to-confirm
// with a progress fill, colour and sprite states with short colour animations, and a label that
// follows its button's enabled state.
//
//   auto* up = plusGo->AddComponent<ContinuePressBtn>();
//   up->SetContent([&] { Step(+5); }, [&] { Step(+5); });    // tap, and every 0.2 s while held
//   auto* stop = stopGo->AddComponent<ProgressButton>();
//   stop->SetFinishCallback([&] { Quit(); });                 // after 2 s of holding
//
// Main thread only. Times are the main loop's.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Tween.h"
#include "foundation/UtilCallbacks.h"

namespace quorin {

// Repeats its press callback every 0.2 s once held for 500 ms; a tap is one click.
class ContinuePressBtn : public engine::Component,
                         public engine::ui::IPointerClickHandler,
                         public engine::ui::IPointerDownHandler,
                         public engine::ui::IPointerUpHandler,
                         public engine::ui::IPointerExitHandler {
 public:
  bool isPress = false;
  double pressTime = 0;  // loop time of the last press
  float timer = 0.2f;    // carried over between presses
  Util::NoneParamFunction clickCallback;
  Util::NoneParamFunction pressCallback;

  void SetContent(Util::NoneParamFunction click, Util::NoneParamFunction press);
  // Calls the click callback as a tap would (the smart-shifting device's buttons use it).
  void clickForZolo();
  void OnPointerClick(engine::ui::PointerEventData& e) override;
  void OnPointerDown(engine::ui::PointerEventData& e) override;
  void OnPointerUp(engine::ui::PointerEventData& e) override;
  void OnPointerExit(engine::ui::PointerEventData& e) override;
  void Update() override;
};

// Hold-to-confirm: while held the image's "_Progress" fills over `totalTimer`; at the end the
// finish callback runs once and the fill restarts.
class ProgressButton : public engine::Component,
                       public engine::ui::IPointerDownHandler,
                       public engine::ui::IPointerUpHandler {
 public:
  engine::ui::Image* selfImage = nullptr;
  bool isFingerOn = false;
  float countTimer = 0;
  float totalTimer = 2;
  Util::NoneParamFunction finishCallback;

  void SetFinishCallback(Util::NoneParamFunction callback) { finishCallback = std::move(callback); }
  // The fill shown now, 0..1.
  float Progress() const;
  void Start() override;
  void OnPointerDown(engine::ui::PointerEventData& e) override;
  void OnPointerUp(engine::ui::PointerEventData& e) override;
  void Update() override;
};

// Colours (and sprites) of a button's images and texts per state, animated over 0.2 s.
class CustomButtonState : public engine::Component,
                          public engine::ui::IPointerEnterHandler,
                          public engine::ui::IPointerExitHandler,
                          public engine::ui::IPointerDownHandler,
                          public engine::ui::IPointerUpHandler,
                          public engine::ui::IPointerClickHandler {
 public:
  std::vector<engine::ui::Image*> targetImages;
  std::vector<engine::Color> disabledImagesColor, normalImagesColor, highlightImagesColor, pressedImagesColor;
  // Sprite names; shorter than the images or empty entries mean "keep".
  std::vector<std::string> normalSprites, disabledSprites;
  std::vector<engine::ui::Text*> targetTexts;
  std::vector<engine::Color> disabledTextsColor, normalTextsColor, highlightTextsColor, pressedTextsColor;
  engine::ui::Button* selfBtn = nullptr;
  float animTime = 0.2f;
  bool isCanCheck = false;
  Util::NoneParamFunction clickCallback;

  bool Interactable();
  void SetInteractable(bool v);
  void InitUI();
  // Applies the enabled or disabled colours and sprites at once.
  void UpdataUI();
  void SetClickCallback(Util::NoneParamFunction callback) { clickCallback = std::move(callback); }
  void Start() override;
  void Update() override;
  void OnPointerEnter(engine::ui::PointerEventData& e) override;
  void OnPointerExit(engine::ui::PointerEventData& e) override;
  void OnPointerDown(engine::ui::PointerEventData& e) override;
  void OnPointerUp(engine::ui::PointerEventData& e) override;
  void OnPointerClick(engine::ui::PointerEventData& e) override;

 private:
  void Animate(const std::vector<engine::Color>& images, const std::vector<engine::Color>& texts);
  std::vector<engine::ui::TweenPtr> tweens_;
};

// The first text under a button shows "#FFFFFF" while the button is enabled, "#989DA3" if not.
class BtnState : public engine::Component {
 public:
  engine::ui::Button* selfBtn = nullptr;
  engine::ui::Text* targetText = nullptr;
  engine::Color btnDisabledColor;
  engine::Color btnAbledColor;
  BtnState();
  void Start() override;
  void Update() override;
};

}  // namespace quorin
