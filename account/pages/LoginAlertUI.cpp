#include "account/pages/LoginAlertUI.h"

#include "account/login/LoginData.h"
#include "account/pages/AccountLoginUI.h"
#include "account/pages/FindAccountUI.h"
#include "account/pages/LoginWidgets.h"
#include "foundation/PageGround.h"
#include "account/pages/RegisterUI.h"
#include "account/pages/SwitchAccountUI.h"
#include "engine/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "foundation/DialogKit.h"
#include "foundation/UtilTables.h"
#include "shell/update/UpdateProtoUI.h"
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

using LoginWidgets::At;
using LoginWidgets::kAdultRowY;
using LoginWidgets::kPolicyRowY;

LoginAlertUI* LoginAlertUI::Create(engine::GameObject* parent) {
  return LoginWidgets::MakePage(parent, "LoginAlertUI")->AddComponent<LoginAlertUI>();
}

void LoginAlertUI::WireConsentControls(engine::ui::Toggle* agreement, engine::ui::Toggle* adult,
                                      engine::ui::Button* privacyPolicy, engine::ui::Button* userAgreement,
                                      engine::ui::Button* closeSelectPhone) {
  agreement->onValueChanged.AddListener([](bool v) {
    Publish(LoginViewEvent::HideSelectPhone);
    LoginData::ChangeProtocalStatus(v);
    Publish(LoginViewEvent::AgreeProtoState);
  });
  adult->onValueChanged.AddListener([](bool v) {
    Publish(LoginViewEvent::HideSelectPhone);
    LoginData::ChangeAdultStatus(v);
    Publish(LoginViewEvent::AgreeAdultState);
  });
  auto open = [](const std::string& url) {
    if (UpdateProtoUI::openUrl)
      UpdateProtoUI::openUrl(url);
    else
      engine::Log::Warning("[Account] no browser to open ", url);
  };
  privacyPolicy->onClick.AddListener([open] {
    Publish(LoginViewEvent::HideSelectPhone);
    open(Util::protocolInfo.privacyUrl);
  });
  userAgreement->onClick.AddListener([open] {
    Publish(LoginViewEvent::HideSelectPhone);
    open(Util::protocolInfo.serverUrl);
  });
  closeSelectPhone->onClick.AddListener([] { Publish(LoginViewEvent::HideSelectPhone); });
}

void LoginAlertUI::Awake() {
  // A tap on the dialog outside its controls closes an open dialling-code list: the closing
  // button lies under everything else, over the whole dialog (and what is behind it).
  // The dialog dims the login page around it and takes the taps meant for it.
  auto* dim = PageGround::MakeShade(gameObject(), 0.6f);
  engine::ui::RectTransform::Of(dim->gameObject())->sizeDelta = {1920 * 3, 1080 * 3};
  engine::ui::RectTransform::Of(dim->gameObject())->overlay = true;
  // The dialog's plate, as tall as the view it shows; the closing button over the dialog's
  // whole area is clear.
  plate_ = DialogKit::MakeImage(gameObject(), "plate", {0, 0}, {800, 600}, {0.1f, 0.12f, 0.16f, 1});
  closeSelectPhoneBtn = LoginWidgets::MakeButton(gameObject(), "closeSelectPhoneBtn");
  engine::ui::RectTransform::Of(closeSelectPhoneBtn->gameObject())->sizeDelta = {800, 600};
  if (auto* back = closeSelectPhoneBtn->gameObject()->GetComponent<engine::ui::Image>()) back->color = {0, 0, 0, 0};
  switchAccountUI = SwitchAccountUI::Create(gameObject());
  accountLoginUI = AccountLoginUI::Create(gameObject());
  registerUI = RegisterUI::Create(gameObject());
  findAccountUI = FindAccountUI::Create(gameObject());
  consents = LoginWidgets::MakePage(gameObject(), "consents");
  agreementGo = LoginWidgets::MakePage(consents, "agreementGo");
  adultGO = LoginWidgets::MakePage(consents, "adultGO");
  agreementToggle = LoginWidgets::MakeToggle(agreementGo, "agreementToggle");
  privacyPolicyBtn = LoginWidgets::MakeButton(agreementGo, "privacyPolicyBtn", "PRIVACY POLICY");
  userAgreementBtn = LoginWidgets::MakeButton(agreementGo, "userAgreementBtn", "USER AGREEMENT");
  adultToggle = LoginWidgets::MakeToggle(adultGO, "adultToggle");
  adultText = LoginWidgets::MakeText(adultGO, "adultText");
  adultText->SetText(LoginWidgets::Label("I am over 14 years old"));
  closeBtn = LoginWidgets::MakeButton(gameObject(), "closeBtn", "X");
  // Under the views' columns: the policy row (the box, then its two documents), the age row
  // under it; the close button in the top right corner.
  At(agreementToggle, {-270, kPolicyRowY}, 40);
  At(userAgreementBtn, {-120, kPolicyRowY}, 220);
  At(privacyPolicyBtn, {120, kPolicyRowY}, 220);
  At(adultToggle, {-270, kAdultRowY}, 40);
  At(adultText, {0, kAdultRowY}, 460);
  adultText->alignment = engine::ui::TextAnchor::MiddleLeft;
  At(closeBtn, {350, 260}, 60);
  registerUI->protocol = agreementGo;
  registerUI->adugtGO = adultGO;
  WireConsentControls(agreementToggle, adultToggle, privacyPolicyBtn, userAgreementBtn, closeSelectPhoneBtn);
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

void LoginAlertUI::LateUpdate() {
  // A short view leaves no bare plate under it.
  DialogKit::FitPlateHeight(plate_->gameObject(), gameObject(), 60, 260, 600, {closeBtn->gameObject()});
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
  bool asked = t == LoginAlertType::AccountLogin || t == LoginAlertType::Register;
  SetActive(consents, asked);
  // The registration's password step asks nothing more.
  bool rows = asked && !(t == LoginAlertType::Register && registerUI->OnPasswordStep());
  SetActive(agreementGo, rows);
  SetActive(adultGO, rows);
  // Under the registration's three rows the consents follow at once; the login form's column
  // is longer (its recovery button and note), and they stand lower.
  const float up = t == LoginAlertType::Register ? 80.0f : 0.0f;
  for (engine::Component* c : {static_cast<engine::Component*>(agreementToggle), static_cast<engine::Component*>(userAgreementBtn),
                               static_cast<engine::Component*>(privacyPolicyBtn)})
    At(c, {engine::ui::RectTransform::Of(c->gameObject())->anchoredPosition().x, kPolicyRowY + up});
  for (engine::Component* c : {static_cast<engine::Component*>(adultToggle), static_cast<engine::Component*>(adultText)})
    At(c, {engine::ui::RectTransform::Of(c->gameObject())->anchoredPosition().x, kAdultRowY + up});
  agreementToggle->SetIsOnWithoutNotify(st.agreeProtocal);
  adultToggle->SetIsOnWithoutNotify(st.agreeAdult);
  SetActive(switchAccountUI->gameObject(), t == LoginAlertType::SwitchAccount);
  SetActive(accountLoginUI->gameObject(), t == LoginAlertType::AccountLogin);
  SetActive(registerUI->gameObject(), t == LoginAlertType::Register || t == LoginAlertType::Register1);
  SetActive(findAccountUI->gameObject(), t == LoginAlertType::Find);
}

}  // namespace quorin
