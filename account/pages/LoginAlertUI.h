// The login dialog: hosts the switch-account view, the account login form and the registration
// page, with the two consent toggles (agreement, over 14) under the form and the registration.
// Which view shows follows LoginData's alert type; hiding the dialog clears both consents.
//
//   LoginData::ChangeAlertPage(LoginAlertType::AccountLogin);
//   alert->agreementToggle->SetIsOn(true);
//
// Main thread only.
#pragma once

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"

namespace quorin {

class AccountLoginUI;
class RegisterUI;
class SwitchAccountUI;

class LoginAlertUI : public engine::Component {
 public:
  static LoginAlertUI* Create(engine::GameObject* parent);

  engine::GameObject* consents = nullptr;
  engine::ui::Toggle* agreementToggle = nullptr;
  engine::ui::Toggle* adultToggle = nullptr;
  engine::ui::Button* closeBtn = nullptr;
  SwitchAccountUI* switchAccountUI = nullptr;
  AccountLoginUI* accountLoginUI = nullptr;
  RegisterUI* registerUI = nullptr;

  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;
  // Shows the view of the alert type and the consents where they are asked.
  void FreshView();

 private:
  int freshId_ = 0;
};

}  // namespace quorin
