// The account recovery view: a rider who forgot the password proves the account's e-mail
// address (page 0 on the Global server, page 3 on the China server) or phone number (page 2,
// China) with a code, then sets a new password on page 1; after the reset the app signs in with
// it at once. Each send-code button counts down 60 s.
//
//   find->phoneInput->SetText("13800138000"); find->sendCodeBtn3->Click();
//   find->codeInput3->SetText(code); find->nextBtn3->Click();
//   find->confirmPasswordInput->SetText("n3w-pa55!"); find->confirmBtn->Click();
//
// Main thread only.
#pragma once

#include <array>
#include <string>

#include "account/pages/PhoneHeadChooser.h"
#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "net/session/SessionRide.h"  // LoginViewEvent
#include "shell/MessageHub.h"

namespace quorin {

class FindAccountUI : public engine::Component {
 public:
  static FindAccountUI* Create(engine::GameObject* parent);

  // Page 0: Global e-mail recovery.
  engine::ui::InputField* emailInput = nullptr;
  engine::ui::InputField* codeInput = nullptr;
  engine::ui::Button* sendCodeBtn = nullptr;
  engine::ui::Text* codeTimeText = nullptr;
  engine::ui::Image* sendCodeBtnBg1 = nullptr;
  engine::ui::Button* nextBtn = nullptr;
  // Page 1: the new password.
  engine::ui::InputField* confirmPasswordInput = nullptr;
  engine::ui::Button* confirmBtn = nullptr;
  // Page 2: China phone recovery.
  engine::ui::InputField* phoneInput = nullptr;
  engine::ui::InputField* codeInput3 = nullptr;
  engine::ui::Button* sendCodeBtn3 = nullptr;
  engine::ui::Text* codeTimeText3 = nullptr;
  engine::ui::Image* sendCodeBtnBg3 = nullptr;
  engine::ui::Button* nextBtn3 = nullptr;
  engine::ui::Button* selectPhoneHeadBtn = nullptr;
  engine::ui::Text* phoneHeadText = nullptr;
  engine::ui::Button* emailFindBtn = nullptr;
  PhoneHeadChooser chooser;
  // Page 3: China e-mail recovery.
  engine::ui::InputField* emailInput4 = nullptr;
  engine::ui::InputField* codeInput4 = nullptr;
  engine::ui::Button* sendCodeBtn4 = nullptr;
  engine::ui::Text* codeTimeText4 = nullptr;
  engine::ui::Image* sendCodeBtnBg4 = nullptr;
  engine::ui::Button* nextBtn4 = nullptr;
  engine::ui::Button* phoneFindBtn = nullptr;

  std::array<engine::GameObject*, 4> pages{};
  bool isSendingCode = false;
  int currentPage = 0;
  int curFindType = 0;  // 0 Global e-mail, 1 China phone, 2 China e-mail
  // Warning marks of the seven inputs.
  bool emailWarned = false, codeWarned = false, passwordWarned = false, phoneWarned = false, code3Warned = false,
       email4Warned = false, code4Warned = false;

  void Awake() override;
  // Back to the first page of the server's flow with every send-code button ready.
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void ShowPage(int index);
  // Sets page `pageIndex`'s send-code button (the shown page's for -1) sending or ready.
  void OnChangeSendBtnStatus(bool sending, int pageIndex);
  bool CheckPhone();
  void HideWarningState();
  void HandleBtEvent(LoginViewEvent e);

 private:
  struct SendButton {
    engine::ui::Button* button = nullptr;
    engine::ui::Text* text = nullptr;
    engine::ui::Image* background = nullptr;
    engine::RoutineHandle countDown;
  };
  SendButton& ButtonOf(int page);
  void StopCountDown(int page);
  void StartCountDown(int page);
  engine::Task<void> CountDown(int page);
  void SendEmailCode(int page, const std::string& email);
  void CheckEmailCode(int page, const std::string& email, const std::string& code, bool exactLength);
  void OnConfirm();
  static void AfterReset(const std::string& account, const std::string& password, bool phone);
  std::array<SendButton, 4> send_{};  // by page; page 1 has none
  SubscriptionToken token_;
};

}  // namespace quorin
