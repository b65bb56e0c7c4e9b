// The registration page. Global server: page 0 takes the e-mail address and the names and checks
// that the address may register; page 1 takes the new password and registers. China server:
// page 2 takes the mobile number (with the dialling code chosen from the platform's list) and
// the verification code sent to it (the send-code button counts down 60 s), then page 1 takes
// the password. After a registration the new rider is signed in at once. A refusal the page
// does not know shows the server's own reason.
//
//   reg->emailInput->SetText("new@example.test"); ... reg->nextBtn->Click();
//   reg->phoneInput->SetText("13800138000"); reg->sendCodeBtn->Click(); reg->codeInput->SetText(code);
//   reg->nextBtn3->Click(); reg->passwordInput->SetText("pa55word!"); reg->registerBtn->Click();
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "account/pages/PhoneHeadChooser.h"
#include "net/session/SessionRide.h"  // LoginViewEvent
#include "shell/MessageHub.h"

namespace quorin {

class RegisterUI : public engine::Component {
 public:
  static RegisterUI* Create(engine::GameObject* parent);

  // Send-code button colours (background, label) when ready and while counting down.
  static constexpr const char* kReadyBackground = "#343D5A";
  static constexpr const char* kReadyLabel = "#FFFFFF";
  static constexpr const char* kCountingLabel = "#C1C4C9";

  engine::GameObject* page0 = nullptr;  // e-mail step
  engine::GameObject* page1 = nullptr;  // password step
  engine::GameObject* page2 = nullptr;  // phone step
  engine::ui::InputField* emailInput = nullptr;
  engine::ui::InputField* firstNameInput = nullptr;
  engine::ui::InputField* lastNameInput = nullptr;
  engine::ui::Button* nextBtn = nullptr;
  engine::ui::InputField* passwordInput = nullptr;
  engine::ui::Button* registerBtn = nullptr;
  // The consent rows of the hosting dialog (hidden on the password step).
  engine::GameObject* protocol = nullptr;
  engine::GameObject* adugtGO = nullptr;
  engine::ui::InputField* phoneInput = nullptr;
  engine::ui::InputField* codeInput = nullptr;
  engine::ui::Button* sendCodeBtn = nullptr;
  engine::ui::Image* sendCodeBtnBg = nullptr;
  engine::ui::Text* codeTimeText = nullptr;
  engine::ui::Button* nextBtn3 = nullptr;
  engine::ui::Button* selectPhoneHeadBtn = nullptr;
  engine::ui::Text* phoneHeadText = nullptr;
  PhoneHeadChooser chooser;
  engine::GameObject* selectPhoneHeadPanel = nullptr;
  engine::ui::Button* closeSelectPhoneBtn = nullptr;
  // Warning frames of the six inputs.
  bool emailWarned = false, firstNameWarned = false, lastNameWarned = false, passwordWarned = false,
       phoneWarned = false, codeWarned = false;

  void Awake() override;
  // Back to the first step of the server's flow with empty e-mail, name and password inputs;
  // "next" usable exactly with both consents; the send-code button ready.
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnNextClick();
  void OnNextPhoneClick();
  void OnSendCodeClick();
  void OnRegisterClick();
  // Reactions to the login events (code button reset, dialling code chosen, list closed).
  void HandleBtEvent(LoginViewEvent e);
  // Opens the dialling-code list (every code but the chosen one), or closes it when open.
  void ShowSelectPhoneUI();
  // The phone-number check of the page (toast and warning when it fails).
  bool CheckPhone();
  // Clears the warning frames of all six inputs.
  void HideWarningState();
  // The entries of the dialling-code list (reused between openings).
  const std::vector<engine::ui::Button*>& PhoneHeadItems() const { return chooser.items; }
  // True while the password step shows.
  bool OnPasswordStep() const { return page1 && page1->activeSelf(); }

 private:
  engine::Task<void> SendCodeCountDown();
  void SetCodeButtonReady();
  void StopCountDown();
  void ShowPhoneHead();
  void ToPasswordStep();
  // Sends the registration data point and signs the new rider in.
  static void AfterRegistration(const std::string& account, const std::string& password, bool phone);
  SubscriptionToken token_;
  engine::RoutineHandle countDown_;
};

}  // namespace quorin
