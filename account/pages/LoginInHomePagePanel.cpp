/*
 * Builds the panel's controls once in Awake and then lets LoginData's alert type decide what is
 * seen. The tabs and the close button set that type, and FreshView, registered as a refresh
 * listener, turns it into active and inactive objects. The consents live in LoginData's status
 * too, so the toggles here only mirror them. Before a tab or the close button changes the type, a
 * message on the manager's hub asks the dialling-code list to close. The listener holds a bare
 * pointer to the panel, so it has to go when the panel does.
 */
#include "account/pages/LoginInHomePagePanel.h"

#include "account/login/LoginData.h"
#include "account/pages/AccountLoginUI.h"
#include "account/pages/LoginAlertUI.h"
#include "account/pages/LinkedSignInButtons.h"
#include "account/pages/LoginWidgets.h"
#include "account/pages/RegisterUI.h"
#include "engine/ui/RectTransform.h"
#include "foundation/DialogKit.h"
#include "shell/GameController.h"
#include "shell/Resources.h"

namespace quorin {

namespace {
// Without a manager the message is dropped silently, so the buttons still change the alert type
// when no hub exists.
void Publish(LoginViewEvent e) {
  if (!GameController::manager) return;
  LoginEventMsg m;
  m.event = e;
  GameController::manager->tinyMsgHub.Publish(m);
}
// Compares the object's own flag, not whether its parents are active, and leaves a null or
// unchanged object alone, so FreshView can run as often as it likes.
void SetActive(engine::GameObject* go, bool on) {
  if (go && go->activeSelf() != on) go->SetActive(on);
}
}  // namespace

// Nothing is built here: the resources keep the function and run it for each instance. The
// component's handle is locked so that the caller receives an owning reference, not a bare
// pointer.
void LoginInHomePagePanel::RegisterTemplate() {
  Resources::RegisterTemplate(kTemplate, [](engine::GameObject* parent) {
    auto* panel = Create(parent);
    return panel->gameObject()->Handle().lock();
  });
}

LoginInHomePagePanel* LoginInHomePagePanel::Create(engine::GameObject* parent) {
  return LoginWidgets::MakePage(parent, "LoginInHomaPage")->AddComponent<LoginInHomePagePanel>();
}

void LoginInHomePagePanel::Awake() {
  auto* go = gameObject();
  // A tap on the panel outside its controls closes an open dialling-code list: the closing
  // button lies under everything else, over the whole panel.
  closeSelectPhoneBtn = LoginWidgets::MakeButton(go, "closeSelectPhoneBtn");
  engine::ui::RectTransform::Of(closeSelectPhoneBtn->gameObject())->sizeDelta = {800, 600};
  // The tap-catching button doubles as the panel's dark ground, nearly opaque at 0.96.
  if (auto* back = closeSelectPhoneBtn->gameObject()->GetComponent<engine::ui::Image>()) back->color = {0.1f, 0.12f, 0.16f, 0.96f};
  changeLoginBtn = LoginWidgets::MakeButton(go, "changeLoginBtn", "LOG IN");
  loginTabLit = DialogKit::MakeImage(changeLoginBtn->gameObject(), "lit", {0, 0}, {160, 4});
  changeRegisterBtn = LoginWidgets::MakeButton(go, "changeRegisterBtn", "SIGN UP");
  registerTabLit = DialogKit::MakeImage(changeRegisterBtn->gameObject(), "lit", {0, 0}, {160, 4});
  accountLoginView = AccountLoginUI::Create(go);
  registerView = RegisterUI::Create(go);
  wechatBtn = LoginWidgets::MakeButton(go, "wechatBtn");
  appleBtn = LoginWidgets::MakeButton(go, "appleBtn");
  // Each consent row is a full 800 by 600 page centred on the panel, so positions inside it equal
  // panel positions, and switching the one object hides the box with its words or buttons.
  agreementGo = LoginWidgets::MakePage(go, "agreementGo");
  adultGO = LoginWidgets::MakePage(go, "adultGO");
  agreementToggle = LoginWidgets::MakeToggle(agreementGo, "agreementToggle");
  privacyPolicyBtn = LoginWidgets::MakeButton(agreementGo, "privacyPolicyBtn", "PRIVACY POLICY");
  userAgreementBtn = LoginWidgets::MakeButton(agreementGo, "userAgreementBtn", "USER AGREEMENT");
  adultToggle = LoginWidgets::MakeToggle(adultGO, "adultToggle");
  closeBtn = LoginWidgets::MakeButton(go, "closeBtn", "X");
  // The two tabs over the views' columns (each lit along its foot), the consent rows under the
  // columns, the panel's linked sign-ins at the foot (the login view's own stay hidden: these
  // stand in their place), the close button in the top right corner.
  using LoginWidgets::At;
  At(changeLoginBtn, {-90, 250});
  At(changeRegisterBtn, {90, 250});
  // A tab button is 40 high, so its foot is at -20; a strip 4 high centred at -18 covers -20 to
  // -16.
  At(loginTabLit, {0, -18});
  At(registerTabLit, {0, -18});
  At(agreementToggle, {-270, LoginWidgets::kPolicyRowY}, 40);
  // With the box ending at -250, the two buttons span -230 to -10 and 10 to 230, which leaves gaps
  // of 20.
  At(userAgreementBtn, {-120, LoginWidgets::kPolicyRowY}, 220);
  At(privacyPolicyBtn, {120, LoginWidgets::kPolicyRowY}, 220);
  At(adultToggle, {-270, LoginWidgets::kAdultRowY}, 40);
  adultText = LoginWidgets::MakeText(adultGO, "adultText");
  adultText->SetText(LoginWidgets::Label("I am over 14 years old"));
  adultText->alignment = engine::ui::TextAnchor::MiddleLeft;
  At(adultText, {0, LoginWidgets::kAdultRowY}, 460);
  At(wechatBtn, {-90, LoginWidgets::kLinkedRowY});
  At(appleBtn, {90, LoginWidgets::kLinkedRowY});
  At(closeBtn, {350, 260}, 60);
  accountLoginView->wechatBtn->gameObject()->SetActive(false);
  accountLoginView->appleBtn->gameObject()->SetActive(false);
  // The registration view is handed the panel's own rows, which remain children of the panel;
  // FreshView switches the same two objects.
  registerView->protocol = agreementGo;
  registerView->adugtGO = adultGO;
  // The panel's own sign-in buttons leave the panel before the sign-in starts.
  LinkedSignInButtons::Wire(wechatBtn, appleBtn, {.location = 3, .askConsents = true, .checkProtocal = false, .wechatBind = false, .before = [this] {
                              gameObject()->SetActive(false);
                            }});
  LoginAlertUI::WireConsentControls(agreementToggle, adultToggle, privacyPolicyBtn, userAgreementBtn, closeSelectPhoneBtn);
  // The list is asked to close first, while the view it was opened from is still the current one.
  changeRegisterBtn->onClick.AddListener([] {
    Publish(LoginViewEvent::HideSelectPhone);
    LoginData::ChangeAlertPage(LoginAlertType::Register);
  });
  changeLoginBtn->onClick.AddListener([] {
    Publish(LoginViewEvent::HideSelectPhone);
    LoginData::ChangeAlertPage(LoginAlertType::AccountLogin);
  });
  // Type None makes FreshView hide both views, the tabs and the consent rows; the panel itself is
  // switched off last.
  closeBtn->onClick.AddListener([this] {
    Publish(LoginViewEvent::HideSelectPhone);
    LoginData::ChangeAlertPage(LoginAlertType::None);
    gameObject()->SetActive(false);
  });
  // The id is kept for OnDestroy. The direct call gives the new controls a state without waiting
  // for the next refresh.
  freshId_ = LoginData::AddUIFreshEvent([this] { FreshView(); });
  FreshView();
}

// closeBtn is null until Awake has built the controls, and an enable before that is ignored. Later
// ones reset the type, so a panel closed on the registration tab reopens on the login form.
void LoginInHomePagePanel::OnEnable() {
  if (!closeBtn) return;
  LoginData::ChangeAlertPage(LoginAlertType::AccountLogin);
}

// The listener captured this panel; left registered, it would call FreshView on a destroyed
// object.
void LoginInHomePagePanel::OnDestroy() { LoginData::RemoveFreshEvent(freshId_); }

void LoginInHomePagePanel::FreshView() {
  auto& st = LoginData::status();
  auto t = st.alertType;
  bool asked = t == LoginAlertType::AccountLogin || t == LoginAlertType::Register;
  // The rows go away on the registration's password step although the type is still Register.
  // Register1 is not in `asked`, so it shows the registration view with neither rows nor tabs.
  bool rows = asked && !(t == LoginAlertType::Register && registerView->OnPasswordStep());
  SetActive(agreementGo, rows);
  SetActive(adultGO, rows);
  // Set without notifying, or a mere refresh would fire the consent listeners wired in Awake as if
  // the rider had tapped.
  agreementToggle->SetIsOnWithoutNotify(st.agreeProtocal);
  adultToggle->SetIsOnWithoutNotify(st.agreeAdult);
  SetActive(accountLoginView->gameObject(), t == LoginAlertType::AccountLogin);
  SetActive(registerView->gameObject(), t == LoginAlertType::Register || t == LoginAlertType::Register1);
  SetActive(changeLoginBtn->gameObject(), asked);
  SetActive(changeRegisterBtn->gameObject(), asked);
  SetActive(loginTabLit->gameObject(), t == LoginAlertType::AccountLogin);
  SetActive(registerTabLit->gameObject(), t == LoginAlertType::Register);
}

}  // namespace quorin
