// The two account dialogs of the settings page: the e-mail dialog of the account export
// (`ConfirmEmail`) and the password dialog of the account deletion (`CheckEmail`), which leads
// to the final confirmation and the erase request.
//
//   auto* email = ConfirmEmail::Create(page);
//   email->ShowAlert([] { SendExport(); });
//   CheckEmail::Create(page)->ShowAlert(nullptr);
//
// Main thread only.
#pragma once

#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "foundation/UtilCallbacks.h"

namespace quorin {

class ConfirmEmail : public engine::Component {
 public:
  static ConfirmEmail* Create(engine::GameObject* parent);
  engine::ui::InputField* emailInput = nullptr;
  engine::ui::Button* closeBtn = nullptr;
  engine::ui::Button* verifyBtn = nullptr;
  Util::NoneParamFunction success, fail;

  // Shows the dialog with an empty input and keeps `success`.
  void ShowAlert(Util::NoneParamFunction success);
  // A valid address goes into the rider's record, `success` runs and the dialog closes (the
  // input forgets the address).
  void VerifyButtonOnClick();
  void CloseButtonOnClick();
  void Awake() override;
};

class CheckEmail : public engine::Component {
 public:
  static CheckEmail* Create(engine::GameObject* parent);
  engine::ui::InputField* passwordInput = nullptr;
  engine::ui::Text* contentText = nullptr;
  engine::ui::Button* closeBtn = nullptr;
  engine::ui::Button* verifyBtn = nullptr;
  Util::NoneParamFunction success, fail;

  // Shows the password dialog with an empty input (the argument is not kept).
  void ShowAlert(Util::NoneParamFunction ignored);
  void VerifyButtonOnClick();
  void CloseButtonOnClick();
  void Awake() override;
  // After a successful erase: caches and the remembered login forgotten, the real-time link
  // closed, back to the launcher signed out (the consents stay).
  static void DeletionSignOut();
};

}  // namespace quorin
