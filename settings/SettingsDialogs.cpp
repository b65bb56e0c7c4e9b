/*
 * Builds the two account dialogs in code and handles their buttons. Both trim and check the input
 * through functions plugged into SettingsHooks, and show a toast when it is refused. ConfirmEmail
 * finishes on the spot by storing the address and running its callback. CheckEmail goes on through
 * a chain of callbacks: password check, confirmation alert, erase request, and DeletionSignOut at
 * the end. A hook missing along that chain stops it there.
 */
#include "settings/SettingsDialogs.h"

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/text/Texts.h"
#include "foundation/DialogKit.h"
#include "foundation/MaxConfirmAlert.h"
#include "foundation/WarningAlert.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "settings/SettingsHooks.h"

namespace quorin {
namespace {

void ToastKey(const std::string& key) {
  if (auto* gc = GameController::manager; gc && gc->fullScreenWarningAlert)
    gc->fullScreenWarningAlert->Show(Tr(key));
}

std::string Trim(const std::string& s) {
  // For "  a b " b is 2 and e is 4, so substr(2, 3) gives "a b". A blank string finds nothing, and
  // substr would throw on npos without the test below.
  size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

engine::ui::InputField* MakeInput(engine::GameObject* parent, const std::string& name) {
  auto* go = DialogKit::MakeRect(parent, name, {0, 20}, {400, 50});
  DialogKit::MakeImage(go, "Background", {0, 0}, {400, 50});
  return go->AddComponent<engine::ui::InputField>();
}

}  // namespace

// --- ConfirmEmail ---------------------------------------------------------------------------

ConfirmEmail* ConfirmEmail::Create(engine::GameObject* parent) {
  auto* panel = DialogKit::MakePanel(parent, "ConfirmEmail");
  auto* d = panel->AddComponent<ConfirmEmail>();
  // The dialog starts hidden: its parts are made now, not when it first wakes.
  auto* go = panel;
  DialogKit::MakeText(go, "titleText", {0, 100}, {400, 40}, "E-MAIL");
  d->emailInput = MakeInput(go, "emailInput");
  d->closeBtn = DialogKit::MakeButton(go, "closeBtn", {220, 100}, {40, 40}, "X").first;
  d->verifyBtn = DialogKit::MakeButton(go, "verifyBtn", {0, -60}, {160, 50}, Tr("VERIFY")).first;
  // The listeners keep a plain pointer to the dialog. The buttons are made under the dialog's own
  // panel.
  d->closeBtn->onClick.AddListener([d] { d->CloseButtonOnClick(); });
  d->verifyBtn->onClick.AddListener([d] { d->VerifyButtonOnClick(); });
  return d;
}

void ConfirmEmail::Awake() {}

void ConfirmEmail::ShowAlert(Util::NoneParamFunction onSuccess) {
  success = std::move(onSuccess);
  emailInput->SetTextWithoutNotify("");
  gameObject()->SetActive(true);
}

void ConfirmEmail::VerifyButtonOnClick() {
  std::string email = Trim(emailInput->text());
  if (email.empty()) {
    ToastKey("enterEmail");
    return;
  }
  auto& valid = SettingsHooks::Get().isEmailValid;
  // A missing check counts as a refusal, so no address gets through without one.
  if (!valid || !valid(email)) {
    ToastKey("emailFormatError");
    return;
  }
  // Stored before the callback runs, so the callback can read the address from userInfo.
  if (auto* gc = GameController::manager) gc->userInfo.emailAddr = email;
  emailInput->SetTextWithoutNotify("");
  // Taken out of the member first, so one opening runs it at most once. The dialog must still
  // exist when run returns, because it is hidden right after.
  auto run = std::move(success);
  success = nullptr;
  if (run) run();
  gameObject()->SetActive(false);
}

void ConfirmEmail::CloseButtonOnClick() {
  emailInput->SetTextWithoutNotify("");
  // Dropped, so a cancelled dialog cannot run it later. The fail callback is kept for further
  // openings and runs last, with the dialog already hidden.
  success = nullptr;
  gameObject()->SetActive(false);
  if (fail) fail();
}

// --- CheckEmail -----------------------------------------------------------------------------

CheckEmail* CheckEmail::Create(engine::GameObject* parent) {
  auto* panel = DialogKit::MakePanel(parent, "CheckEmail");
  auto* d = panel->AddComponent<CheckEmail>();
  auto* go = panel;
  DialogKit::MakeText(go, "titleText", {0, 100}, {400, 40}, Tr("DELETE YOUR ACCOUNT"));
  d->contentText = DialogKit::MakeText(go, "contentText", {0, 60}, {400, 40});
  d->passwordInput = MakeInput(go, "passwordInput");
  d->passwordInput->contentType = engine::ui::ContentType::Password;
  d->closeBtn = DialogKit::MakeButton(go, "closeBtn", {220, 100}, {40, 40}, "X").first;
  d->verifyBtn = DialogKit::MakeButton(go, "verifyBtn", {0, -60}, {160, 50}, Tr("VERIFY")).first;
  d->closeBtn->onClick.AddListener([d] { d->CloseButtonOnClick(); });
  d->verifyBtn->onClick.AddListener([d] { d->VerifyButtonOnClick(); });
  return d;
}

void CheckEmail::Awake() {}

void CheckEmail::ShowAlert(Util::NoneParamFunction) {
  passwordInput->SetTextWithoutNotify("");
  gameObject()->SetActive(true);
}

void CheckEmail::CloseButtonOnClick() {
  passwordInput->SetTextWithoutNotify("");
  gameObject()->SetActive(false);
  if (fail) fail();
}

void CheckEmail::VerifyButtonOnClick() {
  std::string password = Trim(passwordInput->text());
  if (password.empty()) {
    ToastKey("Enter your password");
    return;
  }
  auto& hooks = SettingsHooks::Get();
  if (!hooks.isPasswordValid || !hooks.isPasswordValid(password)) {
    ToastKey("Password error please reenter");
    return;
  }
  // This returns before the input is cleared, so the dialog stays open with the password still
  // typed in.
  if (!hooks.passwordCheck) {
    engine::Log::Warning("[Settings] no account service for the password check");
    return;
  }
  // The answer may come after the page is gone. Both callbacks lock this handle first, and the
  // plain input pointer is used only after that test has passed.
  std::weak_ptr<engine::GameObject> self = gameObject()->Handle();
  auto* input = passwordInput;
  hooks.passwordCheck(
      password,
      [self] {
        auto s = self.lock();
        if (!s || s->destroyed()) return;
        // Hidden directly and not through CloseButtonOnClick, which would run fail.
        s->SetActive(false);
        auto* gc = GameController::manager;
        if (!gc || !gc->maxConfirmAlert) return;
        gc->maxConfirmAlert->ShowAlert(
            Tr("DELETE YOUR ACCOUNT"),
            Tr("Attention, your account and data will be permanently deleted and our team will not be able to recover the account.Please confirm that you‘ve already downloaded your data or you do not wish to download your data.We will delete your account if you don't log in the account in 7 days."),
            [] {
              // The hooks are fetched again when YES is pressed. Nothing from the dialog is
              // captured, so this step works even if the dialog has been destroyed by then.
              auto& h = SettingsHooks::Get();
              if (!h.deleteAccount) return;
              h.deleteAccount([] { DeletionSignOut(); },
                              [] {
                                // The alert is closed only if it is still up; this branch leaves
                                // the login and the caches alone.
                                if (auto* g = GameController::manager;
                                    g && g->maxConfirmAlert && g->maxConfirmAlert->IsShown())
                                  g->maxConfirmAlert->CloseButtonOnClick();
                              });
            },
            {}, Tr("YES"), Tr("NO"), ConfirmAlertType::Double);
      },
      [self, input](int code) {
        auto s = self.lock();
        if (!s || s->destroyed()) return;
        input->SetTextWithoutNotify("");
        // Only 401 is reported as a wrong password; any other code empties the input without a
        // toast.
        if (code == 401) ToastKey("Password error please reenter");
      });
  passwordInput->SetTextWithoutNotify("");
}

void CheckEmail::DeletionSignOut() {
  // Each cleanup hook is optional, and a missing one is skipped without stopping the sign-out.
  auto& hooks = SettingsHooks::Get();
  if (hooks.clearImageCache) hooks.clearImageCache();
  if (hooks.clearActivities) hooks.clearActivities();
  if (hooks.disconnect) hooks.disconnect();
  auto& store = engine::KeyValueStore::Get();
  store.DeleteKey("QRNlogin");
  // The key is kept but its old value is overwritten with a fixed word. Save follows both edits.
  store.SetString("Token", "Token");
  store.Save();
  if (hooks.forgetAccount) hooks.forgetAccount();
  engine::SceneManager::LoadSceneAsync(0);
  if (auto* gc = GameController::manager) gc->logined = false;
}

}  // namespace quorin
