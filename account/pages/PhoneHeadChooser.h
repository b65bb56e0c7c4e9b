// The dialling-code chooser of the phone pages: a drop-down of the platform configuration's
// dialling codes (every code but the chosen one, in list order, one row under the other) over a
// close button that covers the rest of the page.
// Choosing a row selects its code and publishes LoginEventMsg(UpdateSelectPhoneHead). Rows are
// made on the first opening and reused after.
//
//   PhoneHeadChooser chooser;  chooser.Build(page2);
//   selectBtn->onClick.AddListener([&] { chooser.Toggle(); });
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace quorin {

struct PhoneInfo;

class PhoneHeadChooser {
 public:
  // Builds the (hidden) drop-down under `parent`, its list hanging from `under` (the foot of
  // the button that opens it), and the close button over the parent's area beneath it.
  void Build(engine::GameObject* parent, engine::Vector2 under = {});
  static constexpr float kRowWidth = 260, kRowHeight = 44;
  static constexpr float kListHeight = kRowHeight * 5;  // five rows (more run on below)
  // Opens the drop-down with its rows, or closes it when open.
  void Toggle();
  // Closes the drop-down and hides the close button.
  void Hide();
  bool IsOpen() const;
  // The text a dialling code shows: its code followed by the country in parentheses.
  static std::string Label(const PhoneInfo& info);

  engine::GameObject* selectPhoneHeadPanel = nullptr;
  engine::GameObject* phoneHeadParent = nullptr;
  engine::ui::Button* closeSelectPhoneBtn = nullptr;
  std::vector<engine::ui::Button*> items;

 private:
  std::vector<engine::ui::Text*> texts_;
};

}  // namespace quorin
