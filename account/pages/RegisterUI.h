// The registration page (e-mail flow): page 0 takes the address and the names and checks that
// the address may register; page 1 takes the new password and registers, then signs the new
// rider in. A refusal the page does not know shows the server's own reason.
//
//   reg->emailInput->SetText("new@example.test"); ... reg->nextBtn->Click();
//   reg->passwordInput->SetText("pa55word!");      reg->registerBtn->Click();
//
// Main thread only.
#pragma once

#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "shell/MessageHub.h"

namespace quorin {

class RegisterUI : public engine::Component {
 public:
  static RegisterUI* Create(engine::GameObject* parent);

  engine::GameObject* page0 = nullptr;
  engine::GameObject* page1 = nullptr;
  engine::ui::InputField* emailInput = nullptr;
  engine::ui::InputField* firstNameInput = nullptr;
  engine::ui::InputField* lastNameInput = nullptr;
  engine::ui::Button* nextBtn = nullptr;
  engine::ui::InputField* passwordInput = nullptr;
  engine::ui::Button* registerBtn = nullptr;
  bool emailWarned = false, passwordWarned = false;

  void Awake() override;
  // Back to page 0 with empty inputs; "next" usable exactly with both consents.
  void OnEnable() override;
  void OnDestroy() override;
  void OnNextClick();
  void OnRegisterClick();

 private:
  SubscriptionToken token_;
};

}  // namespace quorin
