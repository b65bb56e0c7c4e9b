#include "account/pages/LoginAlertUI.h"

#include "account/login/LoginData.h"
#include "account/pages/AccountLoginUI.h"
#include "account/pages/LoginWidgets.h"
#include "account/pages/RegisterUI.h"
#include "account/pages/SwitchAccountUI.h"
#include "shell/GameController.h"

namespace quorin {

namespace {
void Publish(LoginViewEvent e) {
  if (!GameController::manager) return;
  LoginEventMsg m;
  m.event = e;
  GameController::manager->tinyMsgHub.Publish(m);
}

void SetActive(engine::GameObject* go, bool on) {
  if (go && go->activeSelf() != on) go->SetActive(on);
}
}  // namespace

LoginAlertUI* LoginAlertUI::Create(engine::GameObject* parent) {
  return LoginWidgets::MakePage(parent, "LoginAlertUI")->AddComponent<LoginAlertUI>();
}

void LoginAlertUI::Awake() {
  switchAccountUI = SwitchAccountUI::Create(gameObject());
  accountLoginUI = AccountLoginUI::Create(gameObject());
  registerUI = RegisterUI::Create(gameObject());
  consents = LoginWidgets::MakePage(gameObject(), "consents");
  agreementToggle = LoginWidgets::MakeToggle(consents, "agreementToggle");
  adultToggle = LoginWidgets::MakeToggle(consents, "adultToggle");
  closeBtn = LoginWidgets::MakeButton(gameObject(), "closeBtn", "X");
  agreementToggle->onValueChanged.AddListener([](bool v) {
    Publish(LoginViewEvent::HideSelectPhone);
    LoginData::ChangeProtocalStatus(v);
    Publish(LoginViewEvent::AgreeProtoState);
  });
  adultToggle->onValueChanged.AddListener([](bool v) {
    Publish(LoginViewEvent::HideSelectPhone);
    LoginData::ChangeAdultStatus(v);
    Publish(LoginViewEvent::AgreeAdultState);
  });
  closeBtn->onClick.AddListener([] {
    if (LoginData::status().alertType == LoginAlertType::Find) {
      LoginData::ChangeAlertPage(LoginAlertType::AccountLogin);
      return;
    }
    Publish(LoginViewEvent::HideSelectPhone);
    LoginData::ChangeAlertPage(LoginAlertType::None);
  });
  freshId_ = LoginData::AddUIFreshEvent([this] { FreshView(); });
  FreshView();
}

void LoginAlertUI::OnDisable() {
  auto& st = LoginData::status();
  if (st.agreeProtocal) LoginData::ChangeProtocalStatus(false);
  if (st.agreeAdult) LoginData::ChangeAdultStatus(false);
}

void LoginAlertUI::OnDestroy() { LoginData::RemoveFreshEvent(freshId_); }

void LoginAlertUI::FreshView() {
  auto t = LoginData::status().alertType;
  auto& st = LoginData::status();
  SetActive(consents, t == LoginAlertType::AccountLogin || t == LoginAlertType::Register);
  agreementToggle->SetIsOnWithoutNotify(st.agreeProtocal);
  adultToggle->SetIsOnWithoutNotify(st.agreeAdult);
  SetActive(switchAccountUI->gameObject(), t == LoginAlertType::SwitchAccount);
  SetActive(accountLoginUI->gameObject(), t == LoginAlertType::AccountLogin);
  SetActive(registerUI->gameObject(), t == LoginAlertType::Register || t == LoginAlertType::Register1);
}

}  // namespace quorin
