/*
 * Connects a view's WeChat and Apple buttons to their login managers and keeps their visibility up
 * to date. A click passes the consent check if the view asks for it, then runs the view's own
 * step, then starts the sign-in and sends the data point. A refused consent stops all of that.
 */
#include "account/pages/LinkedSignInButtons.h"

#include "account/login/LoginData.h"
#include "account/pages/AppleLoginManager.h"
#include "account/pages/LinkedSignIn.h"
#include "account/pages/LoginWidgets.h"
#include "account/pages/WeChatLoginManager.h"

namespace quorin {
namespace {

void SetShown(engine::ui::Button* b, bool shown) {
  if (b && b->gameObject()->activeSelf() != shown) b->gameObject()->SetActive(shown);
}

// Only the first missing consent is announced, the policy before the age.
bool ConsentsGiven() {
  auto& st = LoginData::status();
  if (!st.agreeProtocal) {
    LoginWidgets::Toast("agreePolicy");
    return false;
  }
  if (!st.agreeAdult) {
    LoginWidgets::Toast("Please confirm below that you are over 14 years old");
    return false;
  }
  return true;
}

}  // namespace

LinkedSignInButtons* LinkedSignInButtons::Wire(engine::ui::Button* wechat,
                                               engine::ui::Button* apple, Options o) {
  // The component sits on the buttons' parent, so hiding a button does not deactivate the object
  // whose Update must show it again. With both buttons null there is no host and the result is
  // null.
  engine::GameObject* host = wechat  ? wechat->gameObject()->parent()
                             : apple ? apple->gameObject()->parent()
                                     : nullptr;
  if (!host) return nullptr;
  auto* self = host->AddComponent<LinkedSignInButtons>();
  self->wechatBtn = wechat;
  self->appleBtn = apple;
  if (wechat)
    wechat->onClick.AddListener([o] {
      if (o.askConsents && !ConsentsGiven()) return;
      if (o.before) o.before();
      if (auto* m = WeChatLoginManager::Get()) m->LoginWeChat(o.checkProtocal, o.wechatBind);
      WeChatLoginManager::LoginDataPoints(o.location, 2);
    });
  if (apple)
    apple->onClick.AddListener([o] {
      if (o.askConsents && !ConsentsGiven()) return;
      if (o.before) o.before();
      if (auto* m = AppleLoginManager::Get()) m->AttemptQuickLogin(o.checkProtocal);
      AppleLoginManager::LoginDataPoints(o.location, 2);
    });
  SetShown(apple, false);
  return self;
}

void LinkedSignInButtons::Start() { SetShown(appleBtn, false); }

// A missing WeChat manager counts as installed.
void LinkedSignInButtons::Update() {
  auto* wechat = WeChatLoginManager::manager;
  SetShown(wechatBtn, !wechat || wechat->installedWeChat);
  SetShown(appleBtn, AppleLoginManager::Available());
}

}  // namespace quorin
