// The account login form: user name (e-mail, or phone on the China server) and password,
// checked by region before the sign-in request; a refusal shows why.
//
//   form->accountInput->SetText("rider@example.test");
//   form->passwordInput->SetText("pa55word!");
//   form->loginBtn->Click();
//
// Tab moves from the account to the password and back; Return presses the login button.
//
// Main thread only.
#pragma once

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "foundation/widgets/InputWidgets.h"
#include "shell/MessageHub.h"

namespace quorin {

class AccountLoginUI : public engine::Component {
 public:
  static AccountLoginUI* Create(engine::GameObject* parent);

  engine::ui::InputField* accountInput = nullptr;
  engine::ui::InputField* passwordInput = nullptr;
  engine::ui::Button* loginBtn = nullptr;
  engine::ui::Button* forgetPasswordBtn = nullptr;
  // Sign-in with WeChat / Apple once both consents are given; the form goes to the quick-login
  // page first.
  engine::ui::Button* wechatBtn = nullptr;
  engine::ui::Button* appleBtn = nullptr;
  // Under the form while no desktop keyring answers: the password will not be remembered.
  engine::ui::Text* keyringNote = nullptr;
  bool accountWarned = false, passwordWarned = false;
  // The inputs' warning marks and the keyboard navigation between them.
  CustomInput* accountCustomInput = nullptr;
  CustomInput* passwordCustomInput = nullptr;
  InputNavigator* navigator = nullptr;

  void Awake() override;
  // Empties the inputs; the button is usable exactly with both consents; the keyring note shows
  // when no keyring answers.
  void OnEnable() override;
  void OnDestroy() override;
  // The login button's handler.
  void OnLoginClick();

 private:
  void ShowWarnings();
  SubscriptionToken token_;
};

}  // namespace quorin
