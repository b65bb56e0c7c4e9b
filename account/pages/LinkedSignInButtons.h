// The WeChat and Apple buttons of the login views: the login choice page signs in at once (the
// phone dialog then asks the consents), the account login form and the home-page login panel
// first ask for both consents. Each view keeps its WeChat button shown exactly while WeChat is
// installed and its Apple button exactly while the platform offers Sign in with Apple (hidden
// when the view starts).
//
//   LinkedSignInButtons::Wire(wechatBtn, appleBtn, {.location = 2, .askConsents = true, .before =
//   leave});
//
// Main thread only.
#pragma once

#include <functional>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"

namespace quorin {

class LinkedSignInButtons : public engine::Component {
 public:
  struct Options {
    int location = 1;          // data point: 1 login page, 2 account login form, 3 home-page panel
    bool askConsents = false;  // refuse with a toast until both consents are given
    bool checkProtocal = false;
    bool wechatBind = false;
    std::function<void()> before;  // runs after the consents, before the sign-in starts
  };
  // Wires both buttons (either may be null) and keeps their visibility on the buttons' parent.
  static LinkedSignInButtons* Wire(engine::ui::Button* wechat, engine::ui::Button* apple,
                                   Options options);

  engine::ui::Button* wechatBtn = nullptr;
  engine::ui::Button* appleBtn = nullptr;

  void Start() override;
  void Update() override;
};

}  // namespace quorin
