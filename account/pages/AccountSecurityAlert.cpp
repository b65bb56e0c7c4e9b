/*
 * Runs the account security dialog: one shared frame holding a phone, an e-mail and a password
 * body, of which OpenView shows the one that fits the mode. The caller passes its requests in as
 * actions; the bodies check the input, fill an AccountSecurityInfo and call them. Create builds
 * the whole tree once with the bodies inactive, and each body wires its listeners at its first
 * OnEnable. SendCodeButton is shared by the phone and e-mail bodies and locks itself for a
 * countdown after each send. The bodies reach the frame through AccountSecurityAlert::Get, mainly
 * to close it.
 */
#include "account/pages/AccountSecurityAlert.h"

#include "engine/text/Texts.h"
#include "account/login/AccountUtil.h"
#include "account/pages/LoginWidgets.h"
#include "engine/ui/RectTransform.h"
#include "foundation/DialogKit.h"
#include "foundation/UtilTables.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "settings/SettingsHooks.h"

namespace quorin {
namespace {

using LoginWidgets::Toast;
using LoginWidgets::Trim;

std::string Text(const std::string& key) {
  return Tr(key);
}

void SetActive(engine::GameObject* go, bool on) {
  // Skips null and a state that already holds, so callers can set visibility without asking first.
  if (go && go->activeSelf() != on) go->SetActive(on);
}

// The dialling code chosen in the shared selection, or empty while nothing is selected.
std::string SelectedTac() { return Util::selectPhoneInfo ? Util::selectPhoneInfo->tac : ""; }

engine::ui::InputField* Input(engine::GameObject* parent, const std::string& name,
                              engine::Vector2 pos) {
  auto* input = LoginWidgets::MakeInput(parent, name);
  engine::ui::RectTransform::Of(input->gameObject())->SetAnchoredPosition(pos);
  return input;
}

// Returned by value and copied into a body. CountDown keeps the address of the button it was
// started on, so Start belongs on the body's member, not on a temporary.
SendCodeButton MakeSendButton(engine::GameObject* parent) {
  SendCodeButton b;
  auto [btn, label] =
      DialogKit::MakeButton(parent, "sendCodeBtn", {220, -40}, {140, 40}, Tr("SendCode"));
  b.sendCodeBtn = btn;
  b.codeTimeText = label;
  b.sendCodeBtnBg = btn->gameObject()->GetComponent<engine::ui::Image>();
  return b;
}

// Shows "60s" down to "1s", one step a second, then frees the button. It works through a raw
// pointer, so the owning body has to stop it before it goes away; OnDisable and OnDestroy do that.
engine::Task<void> CountDown(SendCodeButton* b) {
  b->sendCodeBtn->SetInteractable(false);
  for (int n = 60; n > 0; --n) {
    b->codeTimeText->SetText(std::to_string(n) + "s");
    b->codeTimeText->color = LoginWidgets::HexColor("#C1C4C9");
    // Real time, so a paused or slowed game clock does not stretch the wait.
    co_await engine::WaitSecondsRealtime(1);
  }
  b->SetIdle();
}

}  // namespace

// --- send-code button -----------------------------------------------------------------------

void SendCodeButton::SetIdle(bool keepBackground) {
  // keepBackground leaves the background colour as it was built, which is what the bodies'
  // OnEnable asks for. After a countdown or a network error the background is painted as well.
  if (!sendCodeBtn) return;
  sendCodeBtn->SetInteractable(true);
  codeTimeText->SetText(Text("SendCode"));
  codeTimeText->color = LoginWidgets::HexColor("#FFFFFF");
  if (sendCodeBtnBg && !keepBackground) sendCodeBtnBg->color = LoginWidgets::HexColor("#343D5A");
}

void SendCodeButton::Start(const std::shared_ptr<engine::GameObject>& host) {
  // Ends a running countdown first; otherwise two routines would write to the same label and the
  // older one would free the button too early.
  Stop();
  countDown = engine::StartRoutine(CountDown(this), host);
}

void SendCodeButton::Stop() {
  // Ends the routine but leaves the button disabled with its last number. Whoever wants it usable
  // again calls SetIdle afterwards.
  countDown.Stop();
  countDown = {};
}

// Read from the button's disabled state, which CountDown sets and SetIdle clears, not from the
// routine handle.
bool SendCodeButton::Counting() const { return sendCodeBtn && !sendCodeBtn->interactable(); }

// --- phone body -----------------------------------------------------------------------------

void AccountSecurityPhoneAlert::SetPageInfo(int type, AccountSecurityAction confirm,
                                            AccountSecurityAction sendCode, bool bind) {
  isBind = bind;
  // Replaced at each opening. The click listeners are wired once and read these members when
  // clicked, so they use the latest actions.
  confirmAction = std::move(confirm);
  sendCodeAction = std::move(sendCode);
  confirmText->SetText(Text(type == 1 ? "To determine the binding" : "Sure to modify"));
}

void AccountSecurityPhoneAlert::OnEnable() {
  // Listeners are added once; adding them at each opening would send a code several times for one
  // click.
  if (first_) {
    first_ = false;
    selectPhoneHeadBtn->onClick.AddListener([this] { ShowSelectPhoneUI(); });
    send.sendCodeBtn->onClick.AddListener([this] { OnSendCode(); });
    confirmBtn->onClick.AddListener([this] { OnConfirm(); });
    phoneInput->onValueChanged.AddListener([this](const std::string&) { phoneWarned = false; });
    codeInput->onValueChanged.AddListener([this](const std::string&) { codeWarned = false; });
    if (auto* gc = GameController::manager)
      tokens = gc->tinyMsgHub.Subscribe<LoginEventMsg>(
          [this](const LoginEventMsg& m) { HandleBtEvent(m.event); });
  }
  phoneInput->SetTextWithoutNotify("");
  codeInput->SetTextWithoutNotify("");
  if (Util::selectPhoneInfo)
    phoneHeadText->SetText(PhoneHeadChooser::Label(*Util::selectPhoneInfo));
  // Closing stopped the countdown without freeing the button, so each opening has to do it here.
  send.SetIdle(true);
  phoneWarned = codeWarned = false;
}

void AccountSecurityPhoneAlert::OnDisable() {
  // A hidden body must not keep counting, and an open list of dialling codes must not reappear
  // with it.
  send.Stop();
  chooser.Hide();
}

void AccountSecurityPhoneAlert::OnDestroy() {
  send.Stop();
  if (auto* gc = GameController::manager) gc->tinyMsgHub.Unsubscribe(tokens);
}

void AccountSecurityPhoneAlert::ShowSelectPhoneUI() { chooser.Toggle(); }

// Checks a trimmed copy and leaves the field as typed. On failure it shows the toast and sets
// phoneWarned itself, so callers just return.
bool AccountSecurityPhoneAlert::CheckPhone() {
  std::string phone = Trim(phoneInput->text());
  if (phone.empty()) {
    Toast("EnterPhone");
    phoneWarned = true;
    return false;
  }
  if (!Util::IsTelephone(phone, false)) {
    phoneWarned = true;
    Toast("PhoneNumberStyleErr");
    return false;
  }
  return true;
}

void AccountSecurityPhoneAlert::OnSendCode() {
  phoneWarned = codeWarned = false;
  if (!CheckPhone()) return;
  AccountSecurityInfo info;
  info.tac = SelectedTac();
  info.accout = phoneInput->text();
  if (sendCodeAction) sendCodeAction(info);
  // The countdown starts without waiting for the reply; a NetError event ends it early so that the
  // user can try again.
  send.Start(gameObject()->Handle().lock());
}

void AccountSecurityPhoneAlert::OnConfirm() {
  auto* alert = AccountSecurityAlert::Get();
  bool consent = alert && alert->isCheckProtocal;
  // A binding asks for the consents before the phone number, other modes after it. With an empty
  // phone and unticked boxes, a binding toasts the missing consent, while a change toasts
  // "EnterPhone".
  if (consent && isBind) {
    if (auto missing = alert->MissingConsent(); !missing.empty()) return Toast(missing);
  }
  phoneWarned = codeWarned = false;
  if (!CheckPhone()) return;
  if (consent) {
    if (auto missing = alert->MissingConsent(); !missing.empty()) return Toast(missing);
  }
  std::string code = Trim(codeInput->text());
  if (code.empty()) {
    Toast("CodeInput");
    codeWarned = true;
    return;
  }
  // Counted after trimming: "12345" is refused here without a request.
  if (code.size() != 6) return Toast("CodeErrOrOutDate");
  AccountSecurityInfo info;
  info.tac = SelectedTac();
  info.code = codeInput->text();
  info.accout = phoneInput->text();
  // The input and the action are copied before the dialog closes. The action may open the dialog
  // again, which replaces confirmAction and empties the fields.
  auto action = confirmAction;
  if (alert) alert->CloseView();
  if (action) action(info);
}

// The subscription lasts from the first OnEnable to OnDestroy, so this also runs while the body is
// hidden and keeps the dialling-code label current.
void AccountSecurityPhoneAlert::HandleBtEvent(LoginViewEvent e) {
  switch (e) {
    case LoginViewEvent::UpdateSelectPhoneHead:
      chooser.Hide();
      if (Util::selectPhoneInfo)
        phoneHeadText->SetText(PhoneHeadChooser::Label(*Util::selectPhoneInfo));
      break;
    case LoginViewEvent::NetError:
      // Stop goes first, or the countdown would write its next number over the idle label.
      send.Stop();
      send.SetIdle();
      break;
    case LoginViewEvent::HideSelectPhone:
      chooser.Hide();
      break;
    default:
      break;
  }
}

// --- e-mail body ----------------------------------------------------------------------------

void AccountSecurityEmailAlert::SetPageInfo(AccountSecurityAlertType type,
                                            AccountSecurityAction confirm,
                                            AccountSecurityAction sendCode) {
  confimAction = std::move(confirm);
  sendCodeAction = std::move(sendCode);
  confirmText->SetText(Text(type == AccountSecurityAlertType::BindEmail ? "To determine the binding"
                                                                        : "Sure to modify"));
}

void AccountSecurityEmailAlert::OnEnable() {
  if (first_) {
    first_ = false;
    send.sendCodeBtn->onClick.AddListener([this] {
      emailWarned = codeWarned = false;
      if (!CheckEmailInput()) return;
      AccountSecurityInfo info;
      // The selected dialling code goes along with an e-mail address too.
      info.tac = SelectedTac();
      info.accout = emailInput->text();
      if (sendCodeAction) sendCodeAction(info);
      send.Start(gameObject()->Handle().lock());
    });
    confirmBtn->onClick.AddListener([this] {
      emailWarned = codeWarned = false;
      if (!CheckEmailInput()) return;
      std::string code = Trim(codeInput->text());
      if (code.empty()) {
        Toast("CodeInput");
        codeWarned = true;
        return;
      }
      // Same length rule as in the phone body, again on the trimmed code.
      if (code.size() != 6) return Toast("CodeErrOrOutDate");
      AccountSecurityInfo info;
      info.tac = SelectedTac();
      info.code = codeInput->text();
      info.accout = emailInput->text();
      // Copied before closing for the same reason as in the phone body.
      auto action = confimAction;
      if (auto* alert = AccountSecurityAlert::Get()) alert->CloseView();
      if (action) action(info);
    });
    emailInput->onValueChanged.AddListener([this](const std::string&) { emailWarned = false; });
    codeInput->onValueChanged.AddListener([this](const std::string&) { codeWarned = false; });
    if (auto* gc = GameController::manager)
      tokens = gc->tinyMsgHub.Subscribe<LoginEventMsg>(
          [this](const LoginEventMsg& m) { HandleBtEvent(m.event); });
  }
  emailInput->SetTextWithoutNotify("");
  codeInput->SetTextWithoutNotify("");
  send.SetIdle(true);
  emailWarned = codeWarned = false;
}

void AccountSecurityEmailAlert::OnDisable() { send.Stop(); }

void AccountSecurityEmailAlert::OnDestroy() {
  send.Stop();
  if (auto* gc = GameController::manager) gc->tinyMsgHub.Unsubscribe(tokens);
}

// Works like CheckPhone: it tests a trimmed copy, and on failure sets the mark and shows the toast
// itself.
bool AccountSecurityEmailAlert::CheckEmailInput() {
  std::string email = Trim(emailInput->text());
  if (email.empty()) {
    Toast("EnterEmail");
    emailWarned = true;
    return false;
  }
  if (!Util::IsEmailAvailalbe(email)) {
    emailWarned = true;
    Toast("EmailStyleErr");
    return false;
  }
  return true;
}

void AccountSecurityEmailAlert::HandleBtEvent(LoginViewEvent e) {
  // The other login events concern the dialling-code list, which this body does not have.
  if (e != LoginViewEvent::NetError) return;
  send.Stop();
  send.SetIdle();
}

// --- password body --------------------------------------------------------------------------

void AccountSecurityPasswordAlert::SetPageInfo(AccountSecurityAlertType type,
                                               AccountSecurityAction confirm) {
  confirmAction = std::move(confirm);
  curType = type;
  bool change = type == AccountSecurityAlertType::ChangePassword;
  // The blank and the old-password field share one place, and exactly one of them is shown.
  // OnConfirm later reads the field's active state to know whether an old password is required.
  SetActive(setPasswordBlank, !change);
  SetActive(oldPasswordInput->gameObject(), change);
  // The hint is changed only if the placeholder is a text; a null or another kind of graphic is
  // passed over.
  if (auto* hint = dynamic_cast<engine::ui::Text*>(newPasswordInput->placeholder))
    hint->SetText(Text(change ? "Please enter your new password" : "enterPassword"));
  if (auto* hint = dynamic_cast<engine::ui::Text*>(oldPasswordInput->placeholder))
    hint->SetText(Text("Please enter your old password"));
  confirmText->SetText(Text("Sure to modify"));
}

void AccountSecurityPasswordAlert::OnEnable() {
  if (first_) {
    first_ = false;
    confirmBtn->onClick.AddListener([this] { OnConfirm(); });
    oldPasswordInput->onValueChanged.AddListener([this](const std::string&) { oldWarned = false; });
    newPasswordInput->onValueChanged.AddListener([this](const std::string&) { newWarned = false; });
    // Switches the new password between plain and masked; the old one stays masked. The same text
    // is set again so that the field shows it under the new type, without notifying, so newWarned
    // is kept.
    visiblePasswordToggle->onValueChanged.AddListener([this](bool on) {
      newPasswordInput->contentType =
          on ? engine::ui::ContentType::Standard : engine::ui::ContentType::Password;
      newPasswordInput->SetTextWithoutNotify(newPasswordInput->text());
    });
    // Matches the masked type Create gave the field. It runs at the first opening only, so the
    // user's choice lasts while the dialog object lives.
    visiblePasswordToggle->SetIsOnWithoutNotify(false);
  }
  oldPasswordInput->SetTextWithoutNotify("");
  newPasswordInput->SetTextWithoutNotify("");
}

void AccountSecurityPasswordAlert::OnConfirm() {
  oldWarned = newWarned = false;
  if (oldPasswordInput->gameObject()->activeSelf() && oldPasswordInput->text().empty()) {
    oldWarned = true;
    return Toast("Please enter your old password");
  }
  const std::string& fresh = newPasswordInput->text();
  if (fresh.empty()) {
    newWarned = true;
    return Toast("Please enter your new password");
  }
  if (!Util::RegistAndResetPasswordAvailable(fresh)) {
    newWarned = true;
    return Toast("PasswordStyleErr");
  }
  AccountSecurityInfo info;
  info.oldPassword = oldPasswordInput->gameObject()->activeSelf() ? oldPasswordInput->text() : "";
  // Copied before the fields are emptied below, because `fresh` is a reference and may be the
  // field's own text.
  info.newPassword = fresh;
  oldPasswordInput->SetTextWithoutNotify("");
  newPasswordInput->SetTextWithoutNotify("");
  // The dialog stays open here, unlike in the phone and e-mail bodies. It can be closed from
  // outside through CloseView, for instance by the closeAccountSecurityDialog hook.
  if (confirmAction) confirmAction(info);
}

// --- frame ----------------------------------------------------------------------------------

AccountSecurityAlert* AccountSecurityAlert::Get() {
  // The weak handle tells whether the raw pointer still has its object. If it does not, a new
  // dialog is built under the GameController, and without a controller the result is null, which
  // callers have to test.
  if (auto go = instanceObject.lock(); instance && go && !go->destroyed()) return instance;
  instance = nullptr;
  auto* gc = GameController::manager;
  if (!gc) return nullptr;
  return Create(gc->gameObject());
}

AccountSecurityAlert* AccountSecurityAlert::Create(engine::GameObject* parent) {
  auto* root = DialogKit::MakePanel(parent, "AccountSecurityAlert");
  auto* a = root->AddComponent<AccountSecurityAlert>();
  // Set as a pair, since Get trusts the pointer only while the handle is alive. A second Create
  // makes the newer dialog the shared one.
  instance = a;
  instanceObject = root->Handle();
  a->titleText = DialogKit::MakeText(root, "titleText", {0, 260}, {600, 40});
  a->closeBtn = DialogKit::MakeButton(root, "closeBtn", {380, 260}, {50, 50}, "X").first;
  a->tipText = DialogKit::MakeText(root, "tipText", {0, 200}, {700, 60}, "", 16);
  a->agreementGo = DialogKit::MakeRect(root, "agreementGo", {0, -220}, {700, 40});
  a->agreementToggle = LoginWidgets::MakeToggle(a->agreementGo, "agreementToggle");
  a->privacyPolicyBtn =
      LoginWidgets::MakeButton(a->agreementGo, "privacyPolicyBtn", "Privacy Policy");
  a->userAgreementBtn =
      LoginWidgets::MakeButton(a->agreementGo, "userAgreementBtn", "User Agreement");
  a->adultGo = DialogKit::MakeRect(root, "adultGo", {0, -260}, {700, 40});
  a->adultToggle = LoginWidgets::MakeToggle(a->adultGo, "adultToggle");

  auto* phoneGo = DialogKit::MakeRect(root, "phoneAlert", {0, 0}, {700, 300});
  // Switched off before the component is added, so that its OnEnable, which uses the widgets
  // assigned below, first runs when OpenView shows the body. The other two bodies follow the same
  // order.
  phoneGo->SetActive(false);
  auto* p = phoneGo->AddComponent<AccountSecurityPhoneAlert>();
  p->phoneInput = Input(phoneGo, "phoneInput", {60, 40});
  p->codeInput = Input(phoneGo, "codeInput", {-60, -40});
  // Goes with the check for exactly six characters in OnConfirm; change both together.
  p->codeInput->characterLimit = 6;
  p->send = MakeSendButton(phoneGo);
  auto [head, headText] =
      DialogKit::MakeButton(phoneGo, "selectPhoneHeadBtn", {-220, 40}, {140, 40}, "");
  p->selectPhoneHeadBtn = head;
  p->phoneHeadText = headText;
  p->chooser.Build(phoneGo);
  auto [pc, pcText] = DialogKit::MakeButton(phoneGo, "confirmBtn", {0, -120}, {260, 50}, "");
  p->confirmBtn = pc;
  p->confirmText = pcText;
  a->phoneAlert = p;

  auto* emailGo = DialogKit::MakeRect(root, "emailAlert", {0, 0}, {700, 300});
  emailGo->SetActive(false);
  auto* e = emailGo->AddComponent<AccountSecurityEmailAlert>();
  e->emailInput = Input(emailGo, "emailInput", {0, 40});
  e->codeInput = Input(emailGo, "codeInput", {-60, -40});
  e->codeInput->characterLimit = 6;
  e->send = MakeSendButton(emailGo);
  auto [ec, ecText] = DialogKit::MakeButton(emailGo, "confirmBtn", {0, -120}, {260, 50}, "");
  e->confirmBtn = ec;
  e->confirmText = ecText;
  a->emailAlert = e;

  auto* pwGo = DialogKit::MakeRect(root, "passwordAlert", {0, 0}, {700, 300});
  pwGo->SetActive(false);
  auto* w = pwGo->AddComponent<AccountSecurityPasswordAlert>();
  w->oldPasswordInput = Input(pwGo, "oldPasswordInput", {0, 60});
  w->oldPasswordInput->contentType = engine::ui::ContentType::Password;
  w->oldPasswordInput->placeholder =
      DialogKit::MakeText(w->oldPasswordInput->gameObject(), "Placeholder", {0, 0}, {300, 40});
  // Put where the old-password field is, to fill the gap when a password is set for the first
  // time.
  w->setPasswordBlank = DialogKit::MakeRect(pwGo, "setPasswordBlank", {0, 60}, {300, 40});
  w->newPasswordInput = Input(pwGo, "newPasswordInput", {0, 0});
  w->newPasswordInput->contentType = engine::ui::ContentType::Password;
  w->newPasswordInput->placeholder =
      DialogKit::MakeText(w->newPasswordInput->gameObject(), "Placeholder", {0, 0}, {300, 40});
  w->visiblePasswordToggle = LoginWidgets::MakeToggle(pwGo, "visiblePasswordToggle");
  auto [wc, wcText] = DialogKit::MakeButton(pwGo, "confirmBtn", {0, -120}, {260, 50}, "");
  w->confirmBtn = wc;
  w->confirmText = wcText;
  a->passwordAlert = w;

  a->closeBtn->onClick.AddListener([a] { a->CloseView(); });
  a->privacyPolicyBtn->onClick.AddListener([] {
    // The address is read at the click, so a protocolInfo filled in after the dialog was built is
    // used. Without an openUrl hook the click does nothing.
    if (auto& open = SettingsHooks::Get().openUrl) open(Util::protocolInfo.privacyUrl);
  });
  a->userAgreementBtn->onClick.AddListener([] {
    if (auto& open = SettingsHooks::Get().openUrl) open(Util::protocolInfo.serverUrl);
  });
  return a;
}

void AccountSecurityAlert::OnDestroy() {
  // An older dialog destroyed after a newer one was created must not clear the newer one's
  // pointer.
  if (instance == this) instance = nullptr;
}

// Returns the text key to toast, or an empty string when both boxes are ticked. Age comes first
// here, while the login form asks for the policy first.
std::string AccountSecurityAlert::MissingConsent() const {
  if (!adultToggle->isOn()) return "Please confirm below that you are over 14 years old";
  if (!agreementToggle->isOn()) return "agreePolicy";
  return "";
}

// Also false when the dialog itself is on but a parent is hidden.
bool AccountSecurityAlert::IsShown() const { return gameObject()->activeInHierarchy(); }

// Hides the dialog and keeps the object for the next Get. The visible body is disabled with it,
// which stops its countdown.
void AccountSecurityAlert::CloseView() { SetActive(gameObject(), false); }

void AccountSecurityAlert::OpenView(AccountSecurityAlertType mode,
                                    AccountSecurityAction confirmAction,
                                    AccountSecurityAction sendCodeAction, bool checkProtocal,
                                    bool bind) {
  // All three bodies are switched off before one is switched on. This way the chosen body passes
  // through OnEnable and starts with empty fields even if the dialog was already open on it.
  type = mode;
  SetActive(gameObject(), true);
  SetActive(phoneAlert->gameObject(), false);
  SetActive(emailAlert->gameObject(), false);
  SetActive(passwordAlert->gameObject(), false);
  // The tip and the two consent rows are alternatives: checkProtocal shows the rows and hides the
  // tip.
  SetActive(tipText->gameObject(), !checkProtocal);
  isCheckProtocal = checkProtocal;
  // Consent given in an earlier opening does not count; both boxes start unticked.
  agreementToggle->SetIsOnWithoutNotify(false);
  adultToggle->SetIsOnWithoutNotify(false);
  SetActive(agreementGo, checkProtocal);
  SetActive(adultGo, checkProtocal);
  struct Texts {
    const char *title, *tip;
  };
  // Indexed by the integer value of the mode, so the rows must keep the enum's order. A new mode
  // needs a row here and a wider range test below.
  static const Texts kTexts[] = {
      {"Modify the cell phone number",
       "Quorin account after binding mobile phone number, Halvik Sport, website and Halvik Helper "
       "to amend the "
       "synchronization"},
      {"Binding mobile phone number",
       "Quorin account after binding mobile phone number, Halvik Sport, website and Halvik Helper "
       "to amend the "
       "synchronization"},
      {"Modify email",
       "Quorin account after modify email, Halvik Sport, website and Halvik Helper to amend the "
       "synchronization"},
      {"Binding email",
       "Quorin account after binding mailbox, Halvik Sport, website and Halvik Helper will "
       "synchronize the binding"},
      {"Set the password",
       "Quorin after the account password, Halvik Sport, website and Halvik Helper set "
       "synchronization"},
      {"Modify the login password",
       "Quorin account after change the password, the official website of Halvik Sport and Quorin "
       "website amend "
       "the synchronization"},
  };
  int index = static_cast<int>(mode);
  // There are six rows, so 6 would read past the end. Such a mode returns with all bodies hidden.
  if (index < 0 || index > 5) return;
  titleText->SetText(Text(kTexts[index].title));
  tipText->SetText(Text(kTexts[index].tip));
  switch (mode) {
    case AccountSecurityAlertType::ChangePhone:
    case AccountSecurityAlertType::BindPhone:
      // Filled in before the body is shown, so its labels and actions are in place when it
      // appears. A phone change passes false whatever `bind` says, so OnConfirm then checks the
      // phone before the consents.
      phoneAlert->SetPageInfo(mode == AccountSecurityAlertType::BindPhone ? 1 : 0,
                              std::move(confirmAction), std::move(sendCodeAction),
                              mode == AccountSecurityAlertType::ChangePhone ? false : bind);
      SetActive(phoneAlert->gameObject(), true);
      break;
    case AccountSecurityAlertType::ChangeEmail:
    case AccountSecurityAlertType::BindEmail:
      emailAlert->SetPageInfo(mode, std::move(confirmAction), std::move(sendCodeAction));
      SetActive(emailAlert->gameObject(), true);
      break;
    default:
      // Serves both password modes. No code is sent for them, so sendCodeAction is not used.
      passwordAlert->SetPageInfo(mode, std::move(confirmAction));
      SetActive(passwordAlert->gameObject(), true);
      break;
  }
}

}  // namespace quorin
