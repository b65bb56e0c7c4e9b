// The login dialog: hosts the switch-account view, the account login form, the registration
// page and the account recovery view, with the two consent toggles (agreement, over 14) under the form and the registration,
// and the buttons that open the privacy policy and the user agreement of the platform
// configuration. Which view shows follows LoginData's alert type; hiding the dialog clears both
// consents.
//
//   LoginData::ChangeAlertPage(LoginAlertType::AccountLogin);
//   alert->agreementToggle->SetIsOn(true);
//
// Main thread only.
#pragma once

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace quorin {

class AccountLoginUI;
class FindAccountUI;
class RegisterUI;
class SwitchAccountUI;

class LoginAlertUI : public engine::Component {
 public:
  static LoginAlertUI* Create(engine::GameObject* parent);

  engine::GameObject* consents = nullptr;
  engine::GameObject* agreementGo = nullptr;  // the row of the agreement toggle
  engine::GameObject* adultGO = nullptr;      // the row of the over-14 toggle
  engine::ui::Toggle* agreementToggle = nullptr;
  engine::ui::Toggle* adultToggle = nullptr;
  engine::ui::Text* adultText = nullptr;  // the over-14 toggle's words
  engine::ui::Button* privacyPolicyBtn = nullptr;
  engine::ui::Button* userAgreementBtn = nullptr;
  engine::ui::Button* closeSelectPhoneBtn = nullptr;
  engine::ui::Button* closeBtn = nullptr;
  SwitchAccountUI* switchAccountUI = nullptr;
  AccountLoginUI* accountLoginUI = nullptr;
  RegisterUI* registerUI = nullptr;
  FindAccountUI* findAccountUI = nullptr;

  void Awake() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;
  // Shows the view of the alert type and the consents where they are asked.
  void FreshView();
  // Wires the consent toggles and the two address buttons of a host (this dialog or the
  // home-page login panel): each first asks an open dialling-code list to close.
  static void WireConsentControls(engine::ui::Toggle* agreement, engine::ui::Toggle* adult,
                                  engine::ui::Button* privacyPolicy, engine::ui::Button* userAgreement,
                                  engine::ui::Button* closeSelectPhone);

 private:
  engine::ui::Image* plate_ = nullptr;
  int freshId_ = 0;
};

}  // namespace quorin
