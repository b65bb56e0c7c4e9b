// The switch-account view: shows the remembered account (avatar, user name and nickname cut to
// 307 pixels) with a button to sign in again and one to forget it (which also unlinks the
// Bluetooth devices); without a remembered login, its second page.
//
//   switchView->switchAccountBtn->Click();   // forgets the remembered login
//
// Main thread only.
#pragma once

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace quorin {

class SwitchAccountUI : public engine::Component {
 public:
  static SwitchAccountUI* Create(engine::GameObject* parent);

  engine::GameObject* rememberedPage = nullptr;
  engine::GameObject* emptyPage = nullptr;
  static constexpr int kNicknameWidth = 307;

  engine::ui::Image* avatarImage = nullptr;
  engine::ui::Text* emailText = nullptr;
  engine::ui::Text* nickNameText = nullptr;
  engine::ui::Button* loginBtn = nullptr;
  engine::ui::Button* switchAccountBtn = nullptr;
  engine::ui::Button* emptyLoginBtn = nullptr;

  void Awake() override;
  // Fills the view from the remembered login.
  void OnEnable() override;
};

}  // namespace quorin
