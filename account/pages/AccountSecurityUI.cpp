/*
 * Builds the account page in code, keeps its row texts in step with the user record and wires its
 * buttons to dialogs, account calls and platform hooks. Build makes the widgets; the first
 * OnEnable adds the listeners and the hub subscription, and each OnEnable asks for a refresh.
 * UpdateUI requests the record, and its callback runs ShowRows, which reads GameController's
 * userInfo. The click handlers read that same record when clicked, so bind or change is chosen
 * from the current state and not from the row text.
 */
#include "account/pages/AccountSecurityUI.h"

#include "account/api/AccountApi.h"
#include "account/login/LoginData.h"
#include "account/pages/AccountSecurityAlert.h"
#include "account/pages/AppleLoginManager.h"
#include "account/pages/LoginWidgets.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/text/Texts.h"
#include "foundation/DialogKit.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/MaxConfirmAlert.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/LoadingUI.h"
#include "shell/UIManager.h"
#include "settings/SettingsDialogs.h"
#include "settings/SettingsHooks.h"

namespace quorin {
namespace {

std::string Text(const std::string& key) {
  return Tr(key);
}

// Makes one line of the page and returns its button and value text; the name "phone" gives
// "phoneRow" holding "phoneText" and "phoneBtn". The button must stay a direct child of the row,
// because Build takes the Apple button's parent as the object to show or hide.
std::pair<engine::ui::Button*, engine::ui::Text*> Row(engine::GameObject* parent,
                                                      const std::string& name,
                                                      const std::string& title, float y) {
  auto* row = DialogKit::MakeRect(parent, name + "Row", {0, y}, {1200, 70});
  DialogKit::MakeText(row, "Title", {-400, 0}, {300, 40}, title);
  auto* text = DialogKit::MakeText(row, name + "Text", {100, 0}, {500, 40});
  auto* btn = DialogKit::MakeButton(row, name + "Btn", {450, 0}, {160, 50}, ">").first;
  return {btn, text};
}

// Only hands `unbind` to the alert and never calls it here, so without a controller or alert
// nothing is unbound. `textKey` is the whole English sentence and serves as the lookup key, so
// rewording it at a call site also changes the key.
void ConfirmUnbind(const std::string& textKey, std::function<void()> unbind) {
  auto* gc = GameController::manager;
  if (!gc || !gc->infoConfirmAlert) return;
  gc->infoConfirmAlert->ShowWithText(Text("Tips"), Text(textKey), std::move(unbind), {},
                                     Text("Confirm the unbundling"), Text("Think again"));
}

// Hooks may be unset on a platform; `what` serves only to name the absent one in the log.
void Run(const std::function<void()>& f, const char* what) {
  if (f)
    f();
  else
    engine::Log::Warning("[Account] no ", what, " on this platform");
}

}  // namespace

AccountSecurityUI* AccountSecurityUI::Build(engine::GameObject* parent) {
  auto* page = DialogKit::MakeRect(parent, "AccountTab", {0, 0}, {1800, 900});
  // Switched off before the component is added: OnEnable uses the buttons and texts, which stay
  // null until the lines below have filled them.
  page->SetActive(false);
  auto* ui = page->AddComponent<AccountSecurityUI>();
  std::tie(ui->phoneBtn, ui->phoneText) = Row(page, "phone", "Mobile phone", 360);
  std::tie(ui->emailBtn, ui->emailText) = Row(page, "email", "Email", 280);
  std::tie(ui->wechatBtn, ui->wechatText) = Row(page, "wechat", "WeChat", 200);
  std::tie(ui->appleBtn, ui->appleText) = Row(page, "apple", "Apple", 120);
  // The whole row and not just the button, so hiding it takes the title and the name along.
  ui->appleGO = ui->appleBtn->gameObject()->parent();
  std::tie(ui->realNameVerificationBtn, ui->realNameVerificationText) =
      Row(page, "realName", "Real name", 40);
  ui->changePasswordBtn =
      DialogKit::MakeButton(page, "changePasswordBtn", {0, -60}, {300, 56}, Tr("Password")).first;
  ui->deleteAccountBtn = DialogKit::MakeButton(page, "deleteAccountBtn", {-450, -300}, {260, 56},
                                               Tr("DELETE YOUR ACCOUNT"))
                             .first;
  ui->backLoginBtn =
      DialogKit::MakeButton(page, "backLoginBtn", {-150, -300}, {260, 56}, Tr("Switch account")).first;
  ui->quitLoginBtn =
      DialogKit::MakeButton(page, "quitLoginBtn", {150, -300}, {260, 56}, Tr("Quit Login")).first;
  ui->quitBtn = DialogKit::MakeButton(page, "quitBtn", {450, -300}, {260, 56}, Tr("QUIT")).first;
  ui->checkEmail = CheckEmail::Create(page);
  return ui;
}

std::string AccountSecurityUI::MaskPhone(const std::string& mobile) {
  // Integer division keeps short numbers from showing in full: "12345" keeps 5 / 2 = 2 characters
  // and becomes "12****", and a single character keeps none.
  size_t keep = std::min<size_t>(3, mobile.size() / 2);
  std::string out = mobile.substr(0, keep) + "****";
  // The length test also guards substr, which throws when the start lies past the end. Eight
  // characters are the first length with a tail: "12345678" gives "123****8".
  if (mobile.size() > 7) out += mobile.substr(7);
  return out;
}

std::string AccountSecurityUI::MaskEmail(const std::string& email) {
  auto at = email.find('@');
  if (at == std::string::npos) return email.substr(0, 1) + "****";
  if (at == 0) return "****" + email;
  return email.substr(0, 1) + "****" + email.substr(at - 1);
}

void AccountSecurityUI::OnEnable() {
  // The page can be shown many times, but listeners and the subscription must be added once;
  // repeating this block would make one click act several times.
  if (first_) {
    first_ = false;
    RegisterButtons();
    if (appleGO) appleGO->SetActive(false);
    if (auto* gc = GameController::manager)
      updataUI = gc->tinyMsgHub.Subscribe<UpdataAccountSecurityUI>(
          [this](const UpdataAccountSecurityUI&) { UpdateUI(); });
  }
  UpdateUI();
}

// The subscribed callback holds a raw `this`, so it has to leave the hub before the component goes
// away.
void AccountSecurityUI::OnDestroy() {
  if (auto* gc = GameController::manager) gc->tinyMsgHub.Unsubscribe(updataUI);
}

void AccountSecurityUI::UpdateUI() {
  // The answer may arrive after the page is gone. The callback touches `this` only once the handle
  // locks and the object is not marked destroyed; the second test is needed because a destroyed
  // object can still be held by another owner.
  std::weak_ptr<engine::GameObject> self = gameObject()->Handle();
  AccountApi::GetUserInfo([this, self] {
    if (auto s = self.lock(); s && !s->destroyed()) ShowRows();
  });
}

void AccountSecurityUI::ShowRows() {
  auto* gc = GameController::manager;
  if (!gc) return;
  const auto& u = gc->userInfo;
  std::string unbound = Text("To bind");
  // Phone and e-mail count as bound when their text is not empty, while the rows below go by
  // flags. Only these two are masked; the linked names and the real name appear as stored.
  phoneText->SetText(u.mobile.empty() ? unbound : MaskPhone(u.mobile));
  emailText->SetText(u.emailAddr.empty() ? unbound : MaskEmail(u.emailAddr));
  wechatText->SetText(u.is_bound_wechat ? u.wechatName : unbound);
  appleText->SetText(u.is_bound_apple ? u.appleName : unbound);
  // Hidden when the page first shows; offered only where the platform has Sign in with Apple.
  if (appleGO) appleGO->SetActive(AppleLoginManager::Available());
  realNameVerificationText->SetText(u.isNameAuthenticationCompleted ? u.realName : unbound);
}

void AccountSecurityUI::RegisterButtons() {
  // Looks the record up again at each click and gives null without a controller. The handlers use
  // the pointer only while they run and do not store it.
  auto user = [] { return GameController::manager ? &GameController::manager->userInfo : nullptr; };
  phoneBtn->onClick.AddListener([user] {
    auto* u = user();
    auto* alert = AccountSecurityAlert::Get();
    if (!u || !alert) return;
    // The two `false` values mean that no consent is demanded and that this is not the binding
    // step of a sign-up. The actions capture nothing, so they do not depend on this page while the
    // dialog is open.
    alert->OpenView(
        u->mobile.empty() ? AccountSecurityAlertType::BindPhone
                          : AccountSecurityAlertType::ChangePhone,
        [](const AccountSecurityInfo& i) { AccountApi::BindPhoneNumber(i); },
        [](const AccountSecurityInfo& i) { AccountApi::GetPhoneNumberCode(i); }, false, false);
  });
  emailBtn->onClick.AddListener([user] {
    auto* u = user();
    auto* alert = AccountSecurityAlert::Get();
    if (!u || !alert) return;
    alert->OpenView(
        u->emailAddr.empty() ? AccountSecurityAlertType::BindEmail
                             : AccountSecurityAlertType::ChangeEmail,
        [](const AccountSecurityInfo& i) { AccountApi::BindEmail(i); },
        [](const AccountSecurityInfo& i) { AccountApi::GetEmailCode(i); }, false, false);
  });
  changePasswordBtn->onClick.AddListener([user] {
    auto* u = user();
    auto* alert = AccountSecurityAlert::Get();
    if (!u || !alert) return;
    // Both modes end in ChangePassword: an account that has a password sends the old one along,
    // one without sends "" in its place. There is no send-code action, as the password body has no
    // code field.
    if (u->has_password) {
      alert->OpenView(
          AccountSecurityAlertType::ChangePassword,
          [](const AccountSecurityInfo& i) {
            AccountApi::ChangePassword(
                i.oldPassword, i.newPassword,
                [] { LoginWidgets::Toast("Login password is changed2"); }, nullptr);
          },
          nullptr, false, false);
    } else {
      alert->OpenView(
          AccountSecurityAlertType::SetPassword,
          [](const AccountSecurityInfo& i) {
            AccountApi::ChangePassword(
                "", i.newPassword, [] { LoginWidgets::Toast("Login password"); }, nullptr);
          },
          nullptr, false, false);
    }
  });
  wechatBtn->onClick.AddListener([user] {
    auto* u = user();
    if (!u) return;
    // Binding starts at once, whereas unbinding goes through the confirmation first.
    if (!u->is_bound_wechat) return Run(hooks.bindWeChat, "WeChat binding");
    ConfirmUnbind(
        "Quorin account unbundling WeChat, Halvik Sport and Quorin website and tied the "
        "synchronization solution, "
        "confirm unbundling?",
        [] { Run(hooks.unbindWeChat, "WeChat unbinding"); });
  });
  appleBtn->onClick.AddListener([user] {
    auto* u = user();
    if (!u) return;
    if (!u->is_bound_apple) return Run(hooks.bindApple, "Apple binding");
    ConfirmUnbind(
        "Quorin account unbundling Apple, Halvik Sport and Quorin website and tied the "
        "synchronization solution, "
        "confirm unbundling?",
        [] { Run(hooks.unbindApple, "Apple unbinding"); });
  });
  realNameVerificationBtn->onClick.AddListener([] {
    if (UIManager::instance) UIManager::instance->ShowPage(UIPageType::RealNameVerificationUI);
  });
  deleteAccountBtn->onClick.AddListener([this] { DeleteAccount(); });
  quitLoginBtn->onClick.AddListener([] { SignOut(); });
  backLoginBtn->onClick.AddListener([this] { SwitchAccount(); });
  quitBtn->onClick.AddListener([this] { Quit(); });
}

// Deletes nothing itself: confirming the notice opens the CheckEmail dialog that Build made with
// the page. The pointer is copied so that the callback does not need `this`.
void AccountSecurityUI::DeleteAccount() {
  auto* gc = GameController::manager;
  if (!gc || !gc->maxConfirmAlert) return;
  CheckEmail* dialog = checkEmail;
  gc->maxConfirmAlert->ShowAlert(
      Text("DELETE YOUR ACCOUNT"),
      Text("When you decide to delete your account, the following info will be cleared and your "
           "authority will be "
           "withdrawn:"),
      {},
      [dialog] {
        if (dialog) dialog->ShowAlert(nullptr);
      },
      "YES", Text("NEXT"), ConfirmAlertType::Single, 20, 210, false);
}

// Each hook is optional and skipped when unset. The scene load stays last, so the keys and
// consents are forgotten and `logined` is false before the launcher scene starts to load.
void AccountSecurityUI::SignOut() {
  auto& h = SettingsHooks::Get();
  if (h.clearImageCache) h.clearImageCache();
  if (h.clearActivities) h.clearActivities();
  AccountApi::ForgetAccountKeys();
  LoginData::ChangeProtocalStatus(false);
  LoginData::ChangeAdultStatus(false);
  if (auto* gc = GameController::manager) gc->logined = false;
  if (h.disconnect) h.disconnect();
  engine::SceneManager::LoadSceneAsync(0);
}

// Differs from SignOut in what it keeps: the remembered account keys and both consents are left
// alone, while caches, activities and the connection are dropped in the same way.
void AccountSecurityUI::SwitchAccount() {
  auto& h = SettingsHooks::Get();
  if (h.clearImageCache) h.clearImageCache();
  if (h.clearActivities) h.clearActivities();
  if (auto* gc = GameController::manager) gc->logined = false;
  if (h.disconnect) h.disconnect();
  engine::SceneManager::LoadSceneAsync(0);
}

// Shows the loading screen with an empty text, then leaves through the hook. Caches, account keys
// and consents are not cleared here.
void AccountSecurityUI::Quit() {
  if (auto* gc = GameController::manager) {
    gc->logined = false;
    if (gc->loadingUI) gc->loadingUI->ShowWithText("", 0);
  }
  if (SettingsHooks::Get().quitApp) SettingsHooks::Get().quitApp();
}

}  // namespace quorin
