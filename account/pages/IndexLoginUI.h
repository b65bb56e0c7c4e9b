// The login choice page: account login, registration, WeChat and Apple sign-in and (when the
// platform offers it) guest sign-in.
//
//   auto* index = IndexLoginUI::Create(content);
//   index->guestLoginBtn->Click();          // the guest reaches the quick-login page
//
// Main thread only.
#pragma once

#include "engine/GameObject.h"
#include "engine/ui/Button.h"

namespace quorin {

class IndexLoginUI : public engine::Component {
 public:
  // Builds the page object "IndexLoginUI" under `parent`.
  static IndexLoginUI* Create(engine::GameObject* parent);

  engine::ui::Button* loginBtn = nullptr;
  engine::ui::Button* signInBtn = nullptr;
  engine::ui::Button* guestLoginBtn = nullptr;
  // Sign-in with WeChat / Apple; the phone dialog asks the consents of a new account.
  engine::ui::Button* weixinLoginButton = nullptr;
  engine::ui::Button* appleBtn = nullptr;

  void Awake() override;
  // The guest button shows exactly while the platform offers guest mode.
  void Update() override;
};

}  // namespace quorin
