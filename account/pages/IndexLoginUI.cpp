/*
 * Builds the login choice page and sends each button down its own route. Log in and sign up switch
 * the alert page through LoginData, guest sign-in goes straight to AccountApi, and the WeChat and
 * Apple buttons are handed to LinkedSignInButtons, which also decides when they show. Update looks
 * after the guest button alone.
 */
#include "account/pages/IndexLoginUI.h"

#include "engine/ui/RectTransform.h"

#include "account/api/AccountApi.h"
#include "account/login/LoginData.h"
#include "account/pages/LinkedSignInButtons.h"
#include "account/pages/LoginWidgets.h"
#include "shell/GameController.h"

namespace quorin {

using LoginWidgets::At;

IndexLoginUI* IndexLoginUI::Create(engine::GameObject* parent) {
  auto* page = LoginWidgets::MakePage(parent, "IndexLoginUI");
  auto* ui = page->AddComponent<IndexLoginUI>();
  return ui;
}

void IndexLoginUI::Awake() {
  // One column: log in, sign up, guest; the linked sign-ins side by side below.
  loginBtn = LoginWidgets::MakeButton(gameObject(), "loginBtn", "LOG IN", {0, 90});
  signInBtn = LoginWidgets::MakeButton(gameObject(), "signInBtn", "SIGN UP", {0, 30});
  guestLoginBtn = LoginWidgets::MakeButton(gameObject(), "guestLoginBtn", "GUEST", {0, -30});
  // Both login flags are cleared before the alert page changes. Without a GameController the page
  // still changes.
  auto choose = [](LoginAlertType type) {
    if (auto* gc = GameController::manager) {
      gc->bGuestLogined = false;
      gc->logined = false;
    }
    LoginData::ChangeAlertPage(type);
  };
  loginBtn->onClick.AddListener([choose] { choose(LoginAlertType::AccountLogin); });
  signInBtn->onClick.AddListener([choose] { choose(LoginAlertType::Register); });
  guestLoginBtn->onClick.AddListener([] { AccountApi::GuestLogin(); });
  weixinLoginButton = LoginWidgets::MakeButton(gameObject(), "weixinLoginButton", "WeChat");
  appleBtn = LoginWidgets::MakeButton(gameObject(), "appleBtn", "Apple");
  // One column of choices, the linked sign-ins side by side under it.
  At(loginBtn, {0, 120});
  At(signInBtn, {0, 60});
  At(guestLoginBtn, {0, 0});
  At(weixinLoginButton, {-90, -80});
  At(appleBtn, {90, -80});
  LinkedSignInButtons::Wire(weixinLoginButton, appleBtn,
                            {.location = 1, .askConsents = false, .checkProtocal = true, .wechatBind = true, .before = nullptr});
  Update();
}

// No GameController counts as no guest mode. SetActive is called only when the state differs, and
// Awake runs this once so that the button starts out right.
void IndexLoginUI::Update() {
  bool guest = GameController::manager && GameController::manager->haveGuest;
  if (guestLoginBtn->gameObject()->activeSelf() != guest) guestLoginBtn->gameObject()->SetActive(guest);
}

}  // namespace quorin
