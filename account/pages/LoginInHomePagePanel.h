// The home page's login panel, offered to a rider who uses the app as a guest: the account
// login form and the registration page of the login scene under two tab buttons, with the two
// consent toggles and the privacy-policy and user-agreement buttons. It always opens on the
// login form; which view shows follows LoginData's alert type. Template "Pages/LoginInHomaPage".
//
//   auto go = Resources::Instantiate(LoginInHomePagePanel::kTemplate, homeCanvas);
//   go->GetComponent<LoginInHomePagePanel>()->changeRegisterBtn->Click();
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
class RegisterUI;

class LoginInHomePagePanel : public engine::Component {
 public:
  static constexpr const char* kTemplate = "Pages/LoginInHomaPage";
  // Registers the panel's template with the resources.
  static void RegisterTemplate();
  static LoginInHomePagePanel* Create(engine::GameObject* parent);

  engine::ui::Button* wechatBtn = nullptr;
  engine::ui::Button* appleBtn = nullptr;
  AccountLoginUI* accountLoginView = nullptr;
  RegisterUI* registerView = nullptr;
  engine::ui::Button* closeSelectPhoneBtn = nullptr;
  engine::ui::Button* closeBtn = nullptr;
  engine::ui::Button* changeLoginBtn = nullptr;
  engine::ui::Button* changeRegisterBtn = nullptr;
  // The lit images of the two tab buttons.
  engine::ui::Image* loginTabLit = nullptr;
  engine::ui::Image* registerTabLit = nullptr;
  engine::ui::Toggle* agreementToggle = nullptr;
  engine::ui::Toggle* adultToggle = nullptr;
  engine::ui::Text* adultText = nullptr;  // the over-14 toggle's words
  engine::ui::Button* privacyPolicyBtn = nullptr;
  engine::ui::Button* userAgreementBtn = nullptr;
  engine::GameObject* agreementGo = nullptr;
  engine::GameObject* adultGO = nullptr;

  void Awake() override;
  // Opens on the account login form.
  void OnEnable() override;
  void OnDestroy() override;
  // Shows the view, the tabs and the consent rows of the alert type.
  void FreshView();

 private:
  int freshId_ = 0;
};

}  // namespace quorin
