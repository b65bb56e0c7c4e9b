// The birthday dialog of the body data page: day, month and year taken from the page's birthday
// text when it opens, checked at the end of each field's editing (year from 1910 to this year,
// month and day within the calendar and not after today), and written back as day-month-year on
// OK. OK is pressable while the field being typed differs from what it showed at opening.
//
//   dialog->Show();                         // fills the fields from "5-3-1990"
//   dialog->yearInput->SetText("1991");  dialog->okBtn->Click();   // the page shows "5-3-1991"
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "shell/UserInfo.h"

namespace quorin {

// The birthday as the pages write it, in the app's one day style ("1990.03.05"), from the day,
// month and year as typed; a part that is no number stands as typed ("1990.3.x").
std::string BirthdayShown(const std::string& day, const std::string& month, const std::string& year);
struct BirthdayFields {
  std::string day, month, year;  // as numbers without leading zeros ("5", "3", "1990")
  bool ok = false;               // false: the text is not three parts
};
// The day, month and year of a birthday the pages wrote (BirthdayShown).
BirthdayFields BirthdayRead(const std::string& shown);

class InputBrithDialogUI : public engine::Component {
 public:
  // The dialog under `parent`, hidden, editing `birthText`.
  static InputBrithDialogUI* Build(engine::GameObject* parent, engine::ui::Text* birthText);

  engine::ui::Text* brithBtnText = nullptr;
  engine::ui::Button* closeBtn = nullptr;
  engine::ui::Button* okBtn = nullptr;
  engine::ui::InputField *yearInput = nullptr, *monthInput = nullptr, *dayInput = nullptr;
  std::string originYear, originMonth, originDay;
  static constexpr int minYear = 1910;
  // Today's date (year, month, day); unset: the local date of the app's clock.
  static inline std::function<sync_messages::Birthday()> today;

  void Show();
  void Hide();
  // The end-of-editing rules of the three fields.
  void OnYearEnd();
  void OnMonthEnd();
  void OnDayEnd();

  void Awake() override;
  void OnEnable() override;

 private:
  void Open();
};

}  // namespace quorin
