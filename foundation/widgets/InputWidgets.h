// Inputs, sliders and selectors: an input with a warning mark and text-change callbacks, focus
// colours and focus texts, Tab and Return navigation between inputs, a slider that reports drag
// start, drag end and clicks, and a left/right option picker with one marker per option.
//
//   auto* account = accountGo->AddComponent<CustomInput>();
//   account->AddValueChangedListener([&](const std::string& t) { Check(t); });
//   auto* nav = formGo->AddComponent<InputNavigator>();
//   nav->inputFields = {accountField, passwordField}; nav->targetBtn = loginBtn;
//   picker->AddOptions({"Off", "Low", "High"}, [&] { Save(picker->Index()); });
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "foundation/UtilCallbacks.h"

namespace quorin {

class CustomInput : public engine::Component {
 public:
  engine::ui::InputField* input = nullptr;
  engine::ui::Image* warnImage = nullptr;

  std::string Text();
  void SetText(const std::string& t);
  void SetWarnStatus(bool showWarn);
  // Adds one more listener that receives every new text.
  void AddValueChangedListener(Util::StringParamFunction callback);
  void Awake() override;
  void Start() override { SetWarnStatus(false); }
};

// Focus colours of an input's text, frame and icon.
class InputEffect : public engine::Component, public engine::ui::ISelectHandler, public engine::ui::IDeselectHandler {
 public:
  engine::ui::Text* targetText = nullptr;
  engine::ui::Image* inputFrame = nullptr;
  engine::ui::Image* targetIcon = nullptr;
  engine::Color normalColor, selectColor, frameNormalColor, frameSelectColor;
  InputEffect();
  void Start() override { Apply(false); }
  void OnSelect(engine::ui::BaseEventData& e) override { Apply(true); }
  void OnDeselect(engine::ui::BaseEventData& e) override { Apply(false); }

 private:
  void Apply(bool selected);
};

// A text that changes colour and wording while its input has focus.
class InputFiledSelectEffect : public engine::Component,
                               public engine::ui::ISelectHandler,
                               public engine::ui::IDeselectHandler {
 public:
  engine::ui::Text* targetText = nullptr;
  engine::Color normalColor, selectColor;
  std::string normalText, selectText;
  InputFiledSelectEffect();
  void Start() override { Apply(false); }
  void OnSelect(engine::ui::BaseEventData& e) override { Apply(true); }
  void OnDeselect(engine::ui::BaseEventData& e) override { Apply(false); }

 private:
  void Apply(bool selected);
};

// Tab moves focus to the next input (round to the first); Return or keypad Enter presses the
// target button.
class InputNavigator : public engine::Component {
 public:
  std::vector<engine::ui::InputField*> inputFields;
  engine::ui::Button* targetBtn = nullptr;
  int index = 0;
  void Start() override;
  void Update() override;
};

// A slider that also reports drag start, drag end and clicks.
class MySlider : public engine::ui::Slider,
                 public engine::ui::IBeginDragHandler,
                 public engine::ui::IEndDragHandler,
                 public engine::ui::IPointerClickHandler {
 public:
  Util::NoneParamFunction beiginDrag;
  Util::NoneParamFunction endDrag;
  Util::NoneParamFunction pointerClick;
  void OnBeginDrag(engine::ui::PointerEventData& e) override;
  void OnEndDrag(engine::ui::PointerEventData& e) override;
  void OnPointerClick(engine::ui::PointerEventData& e) override;
};

class HorizontalSelect : public engine::Component {
 public:
  engine::ui::Button* leftBtn = nullptr;
  engine::ui::Button* rightBtn = nullptr;
  engine::ui::Image* iconImage = nullptr;
  engine::ui::Text* showText = nullptr;
  std::vector<engine::ui::Image*> bottomBlocks;
  int defaultIndex = 0;
  std::vector<std::string> optionsList;
  std::vector<std::string> optionsIconList;
  Util::NoneParamFunction disableCallback;
  std::vector<int> disableIndexList;
  Util::NoneParamFunction defaultValueCallback;
  int index = -1;
  engine::Color bottomBlockNormalColor, bottomBlockSelectColor;

  HorizontalSelect();
  int Index() const { return index; }
  // Shows a valid option; an index outside the options is refused ("error index").
  void SetIndex(int value);
  void ShowOption(int idx);
  void AddOptions(const std::vector<std::string>& options, Util::NoneParamFunction callback = nullptr,
                  const std::vector<std::string>* iconsUrl = nullptr);
  void DisableIndex(const std::vector<int>& indexList, Util::NoneParamFunction callback);
  void Start() override;
  // What the left and right buttons do.
  void MoveLeft();
  void MoveRight();

 private:
  void MoveTo(int target);
  bool bound_ = false;
};

}  // namespace quorin
