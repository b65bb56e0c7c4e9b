// The account security dialog: binds or changes the mobile number or the e-mail address, or
// sets or changes the password, one mode at a time. One frame (title, tip, close button, the
// two consent rows of a sign-up binding) over three bodies (phone, e-mail, password). The
// caller hands in what sending a code and confirming do; the dialog checks the input and packs
// it into an AccountSecurityInfo.
//
//   AccountSecurityAlert::Get()->OpenView(AccountSecurityAlertType::BindPhone,
//       [](const AccountSecurityInfo& i) { AccountApi::BindPhoneNumber(i); },
//       [](const AccountSecurityInfo& i) { AccountApi::GetPhoneNumberCode(i); }, false, false);
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "account/api/AccountApi.h"
#include "account/pages/PhoneHeadChooser.h"
#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "net/session/SessionRide.h"
#include "shell/MessageHub.h"

namespace quorin {

enum class AccountSecurityAlertType : int {
  ChangePhone = 0,
  BindPhone = 1,
  ChangeEmail = 2,
  BindEmail = 3,
  SetPassword = 4,
  ChangePassword = 5
};

using AccountSecurityAction = std::function<void(const AccountSecurityInfo&)>;

// The send-code button of a body with its 60-second count-down.
struct SendCodeButton {
  engine::ui::Button* sendCodeBtn = nullptr;
  engine::ui::Image* sendCodeBtnBg = nullptr;
  engine::ui::Text* codeTimeText = nullptr;
  engine::RoutineHandle countDown;
  // Interactable, "SendCode" in white; the background too unless `keepBackground`.
  void SetIdle(bool keepBackground = false);
  // Starts the count-down on `host` (stops a running one first).
  void Start(const std::shared_ptr<engine::GameObject>& host);
  void Stop();
  bool Counting() const;
};

class AccountSecurityPhoneAlert : public engine::Component {
 public:
  engine::ui::InputField* phoneInput = nullptr;
  engine::ui::InputField* codeInput = nullptr;
  SendCodeButton send;
  engine::ui::Button* selectPhoneHeadBtn = nullptr;
  engine::ui::Text* phoneHeadText = nullptr;
  PhoneHeadChooser chooser;
  engine::ui::Text* confirmText = nullptr;
  engine::ui::Button* confirmBtn = nullptr;
  AccountSecurityAction sendCodeAction, confirmAction;
  SubscriptionToken tokens;
  bool isBind = false;
  bool phoneWarned = false, codeWarned = false;

  // `type` 1 in bind mode, else 0.
  void SetPageInfo(int type, AccountSecurityAction confirm, AccountSecurityAction sendCode,
                   bool bind);
  bool CheckPhone();
  void ShowSelectPhoneUI();
  void HandleBtEvent(LoginViewEvent e);
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void OnSendCode();
  void OnConfirm();
  bool first_ = true;
};

class AccountSecurityEmailAlert : public engine::Component {
 public:
  engine::ui::InputField* emailInput = nullptr;
  engine::ui::InputField* codeInput = nullptr;
  SendCodeButton send;
  engine::ui::Button* confirmBtn = nullptr;
  engine::ui::Text* confirmText = nullptr;
  AccountSecurityAction sendCodeAction, confimAction;
  SubscriptionToken tokens;
  bool emailWarned = false, codeWarned = false;

  void SetPageInfo(AccountSecurityAlertType type, AccountSecurityAction confirm,
                   AccountSecurityAction sendCode);
  void HandleBtEvent(LoginViewEvent e);
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  bool CheckEmailInput();
  bool first_ = true;
};

class AccountSecurityPasswordAlert : public engine::Component {
 public:
  engine::ui::InputField* oldPasswordInput = nullptr;
  engine::GameObject* setPasswordBlank = nullptr;
  engine::ui::InputField* newPasswordInput = nullptr;
  engine::ui::Toggle* visiblePasswordToggle = nullptr;
  engine::ui::Button* confirmBtn = nullptr;
  engine::ui::Text* confirmText = nullptr;
  AccountSecurityAction confirmAction;
  AccountSecurityAlertType curType = AccountSecurityAlertType::SetPassword;
  bool oldWarned = false, newWarned = false;

  void SetPageInfo(AccountSecurityAlertType type, AccountSecurityAction confirm);
  void OnEnable() override;

 private:
  void OnConfirm();
  bool first_ = true;
};

class AccountSecurityAlert : public engine::Component {
 public:
  // The one dialog of the app, made under the root on first use (null without a root).
  static AccountSecurityAlert* Get();
  static AccountSecurityAlert* Create(engine::GameObject* parent);
  static inline AccountSecurityAlert* instance = nullptr;
  static inline std::weak_ptr<engine::GameObject> instanceObject;

  engine::ui::Text* titleText = nullptr;
  engine::ui::Button* closeBtn = nullptr;
  engine::ui::Text* tipText = nullptr;
  engine::ui::Toggle* agreementToggle = nullptr;
  engine::ui::Button *privacyPolicyBtn = nullptr, *userAgreementBtn = nullptr;
  engine::ui::Toggle* adultToggle = nullptr;
  engine::GameObject *agreementGo = nullptr, *adultGo = nullptr;
  bool isCheckProtocal = false;
  AccountSecurityPhoneAlert* phoneAlert = nullptr;
  AccountSecurityEmailAlert* emailAlert = nullptr;
  AccountSecurityPasswordAlert* passwordAlert = nullptr;
  AccountSecurityAlertType type = AccountSecurityAlertType::ChangePhone;

  // Opens the dialog in `mode` with one body shown.
  void OpenView(AccountSecurityAlertType mode, AccountSecurityAction confirmAction,
                AccountSecurityAction sendCodeAction, bool checkProtocal, bool bind);
  void CloseView();
  bool IsShown() const;
  // In consent mode: the toast of the first missing consent (age first), or "" when both given.
  std::string MissingConsent() const;
  void OnDestroy() override;
};

}  // namespace quorin
