// The real-name verification page (UIPageType::RealNameVerificationUI): the legal name and the
// 18-character resident ID number, checked while typed, then sent for verification as masked
// copies for display, encrypted copies for the check (the credential cipher the server shares)
// and the birth date read from the ID number. Nothing typed is stored or logged here. While the
// rider is unverified the page has no close button.
//
//   page->nameInput->SetText("张三"); page->IDInput->SetText("11010519491231002X");
//   page->IDInput->EndEdit(); page->confirmBtn->Click();
//
// Main thread only.
#pragma once

#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace quorin {

class RealNameVerificationUI : public engine::Component {
 public:
  static RealNameVerificationUI* Build(engine::GameObject* parent);

  engine::GameObject* bg = nullptr;
  engine::ui::Button* closeBtn = nullptr;
  engine::ui::Text* contentText = nullptr;
  engine::ui::InputField *nameInput = nullptr, *IDInput = nullptr;
  engine::ui::Button* confirmBtn = nullptr;
  engine::ui::Text* confimText = nullptr;
  engine::ui::Text* rightText = nullptr;
  engine::GameObject* warningTF = nullptr;
  engine::ui::Text* warningText = nullptr;

  // 2 to 36 characters, each a middle dot or a common CJK ideograph.
  static bool IsNameValid(const std::string& name);
  // 17 decimal digits, then a digit or a capital X.
  static bool IsIDValid(const std::string& id);
  // Every character but the last as "*".
  static std::string FormatName(const std::string& name);
  // Characters 2 to 15 as "*".
  static std::string FormatID(const std::string& id);
  // Characters 6 to 13 as year-month-day.
  static std::string GetBirthDate(const std::string& id);

  void UpdateUI();
  void CheckForm();
  void Awake() override;
  void OnEnable() override;

 private:
  void Submit();
};

}  // namespace quorin
