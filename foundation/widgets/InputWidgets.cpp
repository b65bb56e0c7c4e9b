/*
 * Wrappers around text fields, a slider and an option picker that pass input on to callbacks and
 * paint the matching look. The picker has the most state: its arrow buttons go through MoveTo,
 * which honours the disabled options, while SetIndex and AddOptions go straight to ShowOption.
 * ShowOption is the one place that changes the index, reports the change and redraws. AddOptions
 * has to succeed before there is anything to show, since an index is checked against the option
 * list.
 */
#include "foundation/widgets/InputWidgets.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/ui/Input.h"
#include "foundation/widgets/DisabledTapReason.h"
#include "foundation/UtilUi.h"
#include "foundation/UtilColor.h"

namespace quorin {

void CustomInput::Awake() {
  if (!input) input = gameObject()->GetComponent<engine::ui::InputField>();
}

std::string CustomInput::Text() { return input ? input->text() : std::string(); }

void CustomInput::SetText(const std::string& t) {
  if (input) input->SetText(t);
}

void CustomInput::SetWarnStatus(bool showWarn) {
  if (warnImage) warnImage->gameObject()->SetActive(showWarn);
}

// The field must be known by now, through Awake or by assignment; without it the callback is
// dropped. Each call adds another listener and replaces none.
void CustomInput::AddValueChangedListener(Util::StringParamFunction callback) {
  if (!input) return;
  input->onValueChanged.AddListener([callback](const std::string& text) {
    if (callback) callback(text);
  });
}

InputEffect::InputEffect()
    : normalColor(Util::GetColorFromString("#6B6F75")),
      selectColor(Util::GetColorFromString("#C1C4C9")),
      frameNormalColor(Util::GetColorFromString("#FFFFFF", 0.1f)),
      frameSelectColor(Util::GetColorFromString("#FFFFFF", 0.7f)) {}

void InputEffect::Apply(bool selected) {
  if (targetText) targetText->color = selected ? selectColor : normalColor;
  if (targetIcon) targetIcon->color = selected ? selectColor : normalColor;
  if (inputFrame) inputFrame->color = selected ? frameSelectColor : frameNormalColor;
}

InputFiledSelectEffect::InputFiledSelectEffect()
    : normalColor(Util::GetColorFromString("#6B6F75")), selectColor(Util::GetColorFromString("#C1C4C9")) {}

void InputFiledSelectEffect::Apply(bool selected) {
  if (!targetText) return;
  targetText->color = selected ? selectColor : normalColor;
  targetText->text = selected ? selectText : normalText;
}

void InputNavigator::Start() {
  // Besides having nothing to focus, an empty list would give std::clamp an upper bound of -1,
  // below its lower bound, which is undefined.
  if (inputFields.empty()) return;
  // A start index outside the list is pulled to the nearest end: 5 with three fields becomes 2.
  index = std::clamp(index, 0, static_cast<int>(inputFields.size()) - 1);
  if (auto* f = inputFields[static_cast<size_t>(index)]) f->ActivateInputField();
}

void InputNavigator::Update() {
  using engine::ui::Input;
  using engine::ui::KeyCode;
  if (Input::GetKeyDown(KeyCode::Tab) && !inputFields.empty()) {
    // On from the field that has focus (the rider may have tapped another one).
    for (size_t i = 0; i < inputFields.size(); ++i)
      if (inputFields[i] && inputFields[i]->isFocused()) index = static_cast<int>(i);
    // Wraps at the end: with three fields, Tab on field 2 goes to field 0. When no field has
    // focus, the count goes on from the last index.
    index = index + 1 >= static_cast<int>(inputFields.size()) ? 0 : index + 1;
    if (auto* f = inputFields[static_cast<size_t>(index)]) f->ActivateInputField();
  }
  // As a tap would: a disabled button that tells why says so, any other does nothing.
  if (targetBtn && (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::KeypadEnter)) &&
      !targetBtn->Press())
    DisabledTapReason::Explain(targetBtn);
}

void MySlider::OnBeginDrag(engine::ui::PointerEventData&) {
  if (beiginDrag) beiginDrag();
}
void MySlider::OnEndDrag(engine::ui::PointerEventData&) {
  if (endDrag) endDrag();
}
void MySlider::OnPointerClick(engine::ui::PointerEventData&) {
  if (pointerClick) pointerClick();
}

HorizontalSelect::HorizontalSelect()
    : bottomBlockNormalColor(Util::GetColorFromString("#4C5462")),
      bottomBlockSelectColor(Util::AccentColor()) {}

void HorizontalSelect::Start() {
  // Guards against a second Start, after which one tap would move two options.
  if (bound_) return;
  bound_ = true;
  if (leftBtn) leftBtn->onClick.AddListener([this] { MoveLeft(); });
  if (rightBtn) rightBtn->onClick.AddListener([this] { MoveRight(); });
}

void HorizontalSelect::MoveTo(int target) {
  // A disabled option blocks the step and is not jumped over: at 1 with 2 disabled, moving right
  // stays at 1 and runs disableCallback.
  if (std::find(disableIndexList.begin(), disableIndexList.end(), target) != disableIndexList.end()) {
    if (disableCallback) disableCallback();
    return;
  }
  ShowOption(target);
}

void HorizontalSelect::MoveLeft() {
  if (optionsList.empty()) return;
  // At the left end the target is the present index, so ShowOption redraws without reporting a
  // change.
  MoveTo(std::max(0, index - 1));
}

void HorizontalSelect::MoveRight() {
  if (optionsList.empty()) return;
  MoveTo(std::min(static_cast<int>(optionsList.size()) - 1, index + 1));
}

void HorizontalSelect::ShowOption(int idx) {
  if (idx < 0 || idx >= static_cast<int>(optionsList.size())) return;
  if (idx != index) {
    // Stored before the callback so that it reads the new index. The text, icon and blocks are
    // redrawn after it returns.
    index = idx;
    if (defaultValueCallback) defaultValueCallback();
  }
  // Runs even when the index is unchanged, because AddOptions may have put new texts behind the
  // same index.
  if (showText) showText->text = optionsList[static_cast<size_t>(idx)];
  if (iconImage && idx < static_cast<int>(optionsIconList.size())) iconImage->sprite = optionsIconList[static_cast<size_t>(idx)];
  for (size_t i = 0; i < bottomBlocks.size() && i < optionsList.size(); ++i)
    if (bottomBlocks[i]) bottomBlocks[i]->color = static_cast<int>(i) == idx ? bottomBlockSelectColor : bottomBlockNormalColor;
  // The arrows go dead at the ends: with four options, index 0 disables the left one and index 3
  // the right one.
  SelectableExtension::SetInteractable(leftBtn, index > 0);
  SelectableExtension::SetInteractable(rightBtn, index < static_cast<int>(optionsList.size()) - 1);
}

void HorizontalSelect::SetIndex(int value) {
  if (value < 0 || value >= static_cast<int>(optionsList.size())) {
    engine::Log::Debug("error index");
    return;
  }
  ShowOption(value);
}

void HorizontalSelect::AddOptions(const std::vector<std::string>& options, Util::NoneParamFunction callback,
                                  const std::vector<std::string>* iconsUrl) {
  if (options.empty()) {
    engine::Log::Debug("Count is less than or equal to 0");
    return;
  }
  // Each option needs its own block, and the loop below indexes the blocks by option. Both
  // refusals come before anything is changed, so the former options stay in place.
  if (options.size() > bottomBlocks.size()) {
    engine::Log::Debug("Count is more than to bottomBlocks");
    return;
  }
  for (auto* b : bottomBlocks)
    if (b) {
      b->color = bottomBlockNormalColor;
      b->gameObject()->SetActive(false);
    }
  optionsList = options;
  for (size_t i = 0; i < options.size(); ++i)
    if (bottomBlocks[i]) bottomBlocks[i]->gameObject()->SetActive(true);
  if (iconImage && iconsUrl) {
    // Surplus icons are cut off: five icons for three options keep the first three. With fewer
    // icons, the later options leave the icon as it is.
    optionsIconList.assign(iconsUrl->begin(), iconsUrl->begin() + static_cast<long>(std::min(iconsUrl->size(), options.size())));
  }
  // Set before ShowOption, so the new callback already runs here if the default index differs from
  // the present one.
  defaultValueCallback = std::move(callback);
  ShowOption(defaultIndex);
}

// Replaces the former list and callback as a whole. An option that is showing now stays, even if
// its index is in the new list.
void HorizontalSelect::DisableIndex(const std::vector<int>& indexList, Util::NoneParamFunction callback) {
  disableIndexList = indexList;
  disableCallback = std::move(callback);
}

}  // namespace quorin
