/*
 * Builds the account sign-in form in code, keeps its login button in step with the two consent
 * flags in LoginData, and turns a click into a checked sign-in request. Awake creates the widgets
 * and wires the listeners, OnEnable resets fields and marks each time the form is shown, and
 * OnLoginClick validates by region, stores the credentials in LoginData and then calls
 * AccountApi::Login. Consent changes arrive as LoginEventMsg through the GameController's hub, and
 * OnDestroy gives that subscription back.
 */
#include "account/pages/AccountLoginUI.h"

#include "account/api/AccountApi.h"
#include "account/login/AccountUtil.h"
#include "account/login/LoginData.h"
#include "account/pages/LinkedSignInButtons.h"
#include "account/pages/LoginWidgets.h"
#include "foundation/DialogKit.h"
#include "foundation/widgets/DisabledTapReason.h"
#include "engine/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "net/http/DataReportLogger.h"
#include "shell/GameController.h"

namespace quorin {

namespace {
bool Consents() { return LoginData::status().agreeProtocal && LoginData::status().agreeAdult; }
constexpr const char* kKeyringNoteKey = "No keyring answers: your password will not be remembered";
}  // namespace

AccountLoginUI* AccountLoginUI::Create(engine::GameObject* parent) {
  return LoginWidgets::MakePage(parent, "AccountLoginUI")->AddComponent<AccountLoginUI>();
}

using LoginWidgets::At;
using LoginWidgets::kLinkedRowY;
using LoginWidgets::kPolicyRowY;
using LoginWidgets::RowY;

void AccountLoginUI::Awake() {
  // The form in the dialog's upper half; the consents sit under it, the linked sign-ins at the foot.
  accountInput = LoginWidgets::MakeInput(gameObject(), "accountInput", {}, "E-mail or phone");
  passwordInput = LoginWidgets::MakeInput(gameObject(), "passwordInput", {}, "Password");
  passwordInput->contentType = engine::ui::ContentType::Password;
  loginBtn = LoginWidgets::MakeButton(gameObject(), "loginBtn", "LOG IN");
  forgetPasswordBtn = LoginWidgets::MakeButton(gameObject(), "forgetPasswordBtn", "FORGOT PASSWORD");
  // The form's column: account, password, login, the forgotten password's link.
  LoginWidgets::FieldAt(accountInput, {0, RowY(0)});
  LoginWidgets::FieldAt(passwordInput, {0, RowY(1)});
  LoginWidgets::Primary(loginBtn, RowY(2));
  At(forgetPasswordBtn, {0, RowY(3)}, 240);
  LoginWidgets::MakeTitle(gameObject(), "LOG IN");
  // Between the forgotten password's link and the consents.
  keyringNote = DialogKit::MakeText(gameObject(), "keyringNote", {0, (RowY(3) + kPolicyRowY) / 2}, {520, 28},
                                    LoginWidgets::Label(kKeyringNoteKey), 15);
  keyringNote->color = {1, 0.8f, 0.45f, 1};
  keyringNote->gameObject()->SetActive(false);
  // Adds a warning icon to a field and ties it to one of the form's flags. `mark` is captured by
  // reference in the listener, so it has to be a member that lives as long as the field, not a
  // local.
  auto custom = [](engine::ui::InputField* field, bool& mark) {
    auto* ci = field->gameObject()->AddComponent<CustomInput>();
    ci->input = field;
    auto warn = engine::GameObject::Create("warnImage", field->gameObject());
    auto* rt = engine::ui::RectTransform::Of(warn.get());
    // Both anchors at {1, 0.5} pin the icon to the middle of the field's right edge, and the -24
    // moves it inwards, so it keeps its place whatever the field's width.
    rt->anchorMin = rt->anchorMax = {1, 0.5f};
    rt->sizeDelta = {32, 32};
    rt->SetAnchoredPosition({-24, 0});
    auto* img = warn->AddComponent<engine::ui::Image>();
    img->color = {1, 0.33f, 0.2f, 1};
    img->raycastTarget = false;
    ci->warnImage = img;
    ci->SetWarnStatus(false);
    ci->AddValueChangedListener([ci, &mark](const std::string&) {
      mark = false;
      ci->SetWarnStatus(false);
    });
    return ci;
  };
  accountCustomInput = custom(accountInput, accountWarned);
  passwordCustomInput = custom(passwordInput, passwordWarned);
  navigator = gameObject()->AddComponent<InputNavigator>();
  // The order matters: OnEnable sets index 1 to mean the password field.
  navigator->inputFields = {accountInput, passwordInput};
  navigator->targetBtn = loginBtn;
  forgetPasswordBtn->onClick.AddListener([] { LoginData::ChangeAlertPage(LoginAlertType::Find); });
  loginBtn->onClick.AddListener([this] { OnLoginClick(); });
  // Until both consents are given the button is disabled; a tap on it says which one is missing.
  auto* reason = loginBtn->gameObject()->AddComponent<DisabledTapReason>();
  reason->button = loginBtn;
  // Same order as in OnLoginClick: with both consents missing the tap names the policy, and the
  // age toast follows once the policy is agreed.
  reason->why = [] {
    if (!LoginData::status().agreeProtocal) return LoginWidgets::Toast("agreePolicy");
    if (!LoginData::status().agreeAdult) LoginWidgets::Toast("Please confirm below that you are over 14 years old");
  };
  wechatBtn = LoginWidgets::MakeButton(gameObject(), "wechatBtn", "WeChat");
  appleBtn = LoginWidgets::MakeButton(gameObject(), "appleBtn", "Apple");
  At(wechatBtn, {-90, kLinkedRowY});
  At(appleBtn, {90, kLinkedRowY});
  LinkedSignInButtons::Wire(wechatBtn, appleBtn, {.location = 2, .askConsents = true, .checkProtocal = false, .wechatBind = false, .before = [] {
                              LoginData::ChangeLoginPage(LoginPageType::QuickLogin);
                              LoginData::ChangeAlertPage(LoginAlertType::None);
                            }});
  // Without a GameController nothing is subscribed, and the button then follows the consents only
  // when OnEnable runs.
  if (GameController::manager)
    token_ = GameController::manager->tinyMsgHub.Subscribe<LoginEventMsg>([this](const LoginEventMsg& m) {
      // Either event tests both flags again, so agreeing to the policy alone leaves the button
      // disabled.
      if (m.event == LoginViewEvent::AgreeProtoState || m.event == LoginViewEvent::AgreeAdultState)
        loginBtn->SetInteractable(Consents());
    });
}

void AccountLoginUI::OnEnable() {
  if (!loginBtn) return;
  loginBtn->SetInteractable(Consents());
  // A remembered account is filled in: only its password is asked for.
  const std::string remembered = AccountApi::Remembered() ? LoginData::status().username() : "";
  // Set without notifying, so the listeners that clear the warnings do not run; the flags are
  // reset below instead.
  accountInput->SetTextWithoutNotify(remembered);
  passwordInput->SetTextWithoutNotify("");
  if (!remembered.empty()) {
    // Tells the navigator where the focus now is, so that Tab goes on from the password.
    navigator->index = 1;
    passwordInput->ActivateInputField();
  }
  accountWarned = passwordWarned = false;
  ShowWarnings();
  keyringNote->text = LoginWidgets::Label(kKeyringNoteKey);
  // A forecast before any sign-in; OnLoginClick sets the note again from what happened to the
  // password just entered.
  keyringNote->gameObject()->SetActive(!Util::CanRememberPassword());
}

void AccountLoginUI::ShowWarnings() {
  if (accountCustomInput) accountCustomInput->SetWarnStatus(accountWarned);
  if (passwordCustomInput) passwordCustomInput->SetWarnStatus(passwordWarned);
}

void AccountLoginUI::OnDestroy() {
  // The listener captures `this`, so it must not stay in the hub after the form is gone.
  if (GameController::manager && token_) GameController::manager->tinyMsgHub.Unsubscribe(token_);
}

// Stops at the first failed check, so one click gives one toast. The consents are tested here too,
// although the button is disabled without them.
void AccountLoginUI::OnLoginClick() {
  auto* gc = GameController::manager;
  // On the Login scene the guest flag is dropped before the request, so the success handler finds
  // no guest to convert unless the flag is set again meanwhile. On other scenes it is kept for
  // that handler.
  if (gc && engine::SceneManager::ActiveScene().name() == "Login") gc->bGuestLogined = false;
  accountWarned = passwordWarned = false;
  ShowWarnings();
  auto& st = LoginData::status();
  if (!st.agreeProtocal) return LoginWidgets::Toast("agreePolicy");
  if (!st.agreeAdult) return LoginWidgets::Toast("Please confirm below that you are over 14 years old");
  std::string account = LoginWidgets::Trim(accountInput->text());
  // Taken as typed, unlike the trimmed account: a space may be part of a password.
  std::string password = passwordInput->text();
  // Without a GameController the China rules apply.
  bool china = !gc || gc->gameServerType == GameServerType::China;
  auto refuse = [this](const char* key, bool& mark) {
    mark = true;
    ShowWarnings();
    LoginWidgets::Toast(key);
  };
  if (!china) {
    if (account.empty()) return refuse("EnterEmail", accountWarned);
    if (!Util::IsEmailAvailalbe(account)) return refuse("EmailStyleErr", accountWarned);
    if (password.empty()) return refuse("EnterPassword", passwordWarned);
  } else {
    if (account.empty()) return refuse("Please input account", accountWarned);
    // A phone number must be digits alone: "13800000000" goes to IsTelephone, while
    // "+8613800000000" holds a plus sign and can pass only as an e-mail. An empty account would
    // count as digits here, but was refused above.
    bool digits = account.find_first_not_of("0123456789") == std::string::npos;
    if (!(digits && Util::IsTelephone(account, true)) && !Util::IsEmailAvailalbe(account))
      return refuse("Account format error", accountWarned);
    if (password.empty()) return refuse("Please Enter Password", passwordWarned);
    // Shows the same toast as a refused sign-in and marks no field.
    if (!Util::IsPasswordAvailable(password)) return LoginWidgets::Toast("accountorpwerror");
  }
  // Must come before Login, which gets no credentials as arguments, and before passwordRemembered
  // is read for the note.
  LoginData::UpdateUserNameAndPassword(account, password);
  keyringNote->gameObject()->SetActive(!st.passwordRemembered());
  // The reply can come after the form is destroyed, so the failure handler locks this handle
  // before it writes a member. The toasts and page changes need no form.
  std::weak_ptr<engine::GameObject> self = gameObject()->Handle();
  AccountApi::Login(
      false,
      [this, self, china](int code) {
        if (!china) {
          if (code == 404) {
            if (self.lock()) accountWarned = true;
            LoginWidgets::Toast("EmailNotRegisted");
          } else {
            LoginWidgets::Toast("accountorpwerror");
          }
          return;
        }
        LoginWidgets::Toast(code == 404 ? "Account not registered" : "accountorpwerror");
        LoginData::ChangeLoginPage(LoginPageType::IndexLogin);
      },
      [china] {
        // Read again rather than captured, because the controller may have changed by the time the
        // reply arrives.
        auto* g = GameController::manager;
        // On the home page a guest becomes the account just signed in.
        if (china && g && g->bGuestLogined && AccountApi::hooks.afterGuestToAccount)
          AccountApi::hooks.afterGuestToAccount(false);
        DataReportLogger::NewEventLogger("login", "").SetValue("location", 2).SetValue("type", 1).Send();
        LoginWidgets::Toast("loginSuccessfully");
      });
}

}  // namespace quorin
