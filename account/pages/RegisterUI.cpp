#include "account/pages/RegisterUI.h"

#include "account/api/AccountApi.h"
#include "account/login/AccountUtil.h"
#include "account/login/LoginData.h"
#include "account/pages/LoginWidgets.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/text/Texts.h"
#include "foundation/DialogKit.h"
#include "foundation/InfoConfirmAlert.h"
#include "net/http/DataReportLogger.h"
#include "shell/GameController.h"
#include "shell/I18N.h"

namespace quorin {

namespace {

bool Consents() { return LoginData::status().agreeProtocal && LoginData::status().agreeAdult; }
bool ChinaServer() { return !GameController::manager || GameController::manager->gameServerType == GameServerType::China; }
void SetActive(engine::GameObject* go, bool on) {
  if (go && go->activeSelf() != on) go->SetActive(on);
}
// The consents, in the page's order; false (with its toast) when one is missing.
bool CheckConsents() {
  if (!LoginData::status().agreeProtocal) {
    LoginWidgets::Toast("agreePolicy");
    return false;
  }
  if (!LoginData::status().agreeAdult) {
    LoginWidgets::Toast("Please confirm below that you are over 14 years old");
    return false;
  }
  return true;
}
std::string SelectedTac() { return Util::selectPhoneInfo ? Util::selectPhoneInfo->tac : ""; }
void SendRegistrationDataPoint(bool visitor) {
  DataReportLogger::NewEventLogger("register", "").SetValue("is_wx_bind", false).SetValue("is_visitor", visitor).Send();
}

}  // namespace

RegisterUI* RegisterUI::Create(engine::GameObject* parent) {
  return LoginWidgets::MakePage(parent, "RegisterUI")->AddComponent<RegisterUI>();
}

void RegisterUI::Awake() {
  page0 = LoginWidgets::MakePage(gameObject(), "page0");
  page1 = LoginWidgets::MakePage(gameObject(), "page1");
  page2 = LoginWidgets::MakePage(gameObject(), "page2");
  emailInput = LoginWidgets::MakeInput(page0, "emailInput", {}, "E-mail");
  firstNameInput = LoginWidgets::MakeInput(page0, "firstNameInput", {}, "First name");
  lastNameInput = LoginWidgets::MakeInput(page0, "lastNameInput", {}, "Last name");
  nextBtn = LoginWidgets::MakeButton(page0, "nextBtn", "NEXT");
  passwordInput = LoginWidgets::MakeInput(page1, "passwordInput", {}, "Password");
  passwordInput->contentType = engine::ui::ContentType::Password;
  registerBtn = LoginWidgets::MakeButton(page1, "registerBtn", "SIGN UP");
  selectPhoneHeadBtn = LoginWidgets::MakeButton(page2, "selectPhoneHeadBtn");
  phoneHeadText = LoginWidgets::MakeText(selectPhoneHeadBtn->gameObject(), "phoneHeadText");
  phoneInput = LoginWidgets::MakeInput(page2, "phoneInput", {}, "Phone number");
  codeInput = LoginWidgets::MakeInput(page2, "codeInput", {}, "Verification code");
  sendCodeBtn = LoginWidgets::MakeButton(page2, "sendCodeBtn");
  sendCodeBtnBg = DialogKit::MakeImage(sendCodeBtn->gameObject(), "sendCodeBtnBg", {0, 0}, {160, 40});
  codeTimeText = LoginWidgets::MakeText(sendCodeBtn->gameObject(), "codeTimeText");
  nextBtn3 = LoginWidgets::MakeButton(page2, "nextBtn3", "NEXT");
  // Each step a column from the dialog's top, the consents under it: e-mail, first and last
  // name, next; the password and sign-up; the phone row, the code row, next.
  using LoginWidgets::At;
  using LoginWidgets::RowY;
  LoginWidgets::FieldAt(emailInput, {0, RowY(0)});
  LoginWidgets::FieldAt(firstNameInput, {0, RowY(1)});
  LoginWidgets::FieldAt(lastNameInput, {0, RowY(2)});
  LoginWidgets::Primary(nextBtn, RowY(3));
  LoginWidgets::FieldAt(passwordInput, {0, RowY(1)});
  LoginWidgets::Primary(registerBtn, RowY(2));
  engine::Vector2 listFoot = LoginWidgets::PlacePhoneRow(selectPhoneHeadBtn, phoneHeadText, phoneInput, RowY(0));
  LoginWidgets::PlaceCodeRow(codeInput, sendCodeBtn, sendCodeBtnBg, codeTimeText, RowY(1));
  LoginWidgets::Primary(nextBtn3, RowY(2));
  LoginWidgets::MakeTitle(gameObject(), "SIGN UP");
  chooser.Build(page2, listFoot);
  selectPhoneHeadPanel = chooser.selectPhoneHeadPanel;
  closeSelectPhoneBtn = chooser.closeSelectPhoneBtn;

  // Every edit clears that input's warning.
  auto clearOnEdit = [](engine::ui::InputField* in, bool& flag) {
    in->onValueChanged.AddListener([&flag](const std::string&) { flag = false; });
  };
  clearOnEdit(emailInput, emailWarned);
  clearOnEdit(firstNameInput, firstNameWarned);
  clearOnEdit(lastNameInput, lastNameWarned);
  clearOnEdit(passwordInput, passwordWarned);
  clearOnEdit(phoneInput, phoneWarned);
  clearOnEdit(codeInput, codeWarned);
  nextBtn->onClick.AddListener([this] { OnNextClick(); });
  nextBtn3->onClick.AddListener([this] { OnNextPhoneClick(); });
  sendCodeBtn->onClick.AddListener([this] { OnSendCodeClick(); });
  registerBtn->onClick.AddListener([this] { OnRegisterClick(); });
  selectPhoneHeadBtn->onClick.AddListener([this] { ShowSelectPhoneUI(); });
  closeSelectPhoneBtn->onClick.AddListener([this] {
    HideWarningState();
    chooser.Hide();
  });
  if (GameController::manager)
    token_ = GameController::manager->tinyMsgHub.Subscribe<LoginEventMsg>(
        [this](const LoginEventMsg& m) { HandleBtEvent(m.event); });
  if (ChinaServer()) ShowPhoneHead();
}

void RegisterUI::OnEnable() {
  if (!nextBtn) return;
  nextBtn->SetInteractable(Consents());
  nextBtn3->SetInteractable(Consents());
  SetActive(selectPhoneHeadPanel, false);
  SetActive(closeSelectPhoneBtn->gameObject(), false);
  for (auto* in : {emailInput, firstNameInput, lastNameInput, passwordInput}) in->SetTextWithoutNotify("");
  HideWarningState();
  bool china = ChinaServer();
  SetActive(page0, !china);
  SetActive(page2, china);
  SetActive(page1, false);
  SetActive(protocol, true);
  SetActive(adugtGO, true);
  SetCodeButtonReady();
  if (china) ShowPhoneHead();
}

void RegisterUI::OnDisable() { StopCountDown(); }

void RegisterUI::OnDestroy() {
  StopCountDown();
  if (GameController::manager && token_) GameController::manager->tinyMsgHub.Unsubscribe(token_);
}

void RegisterUI::HideWarningState() {
  emailWarned = firstNameWarned = lastNameWarned = passwordWarned = phoneWarned = codeWarned = false;
}

void RegisterUI::HandleBtEvent(LoginViewEvent e) {
  switch (e) {
    case LoginViewEvent::UpdateSelectPhoneHead:
      chooser.Hide();  // with its close button, which would cover the page
      ShowPhoneHead();
      break;
    case LoginViewEvent::NetError:
      StopCountDown();
      SetCodeButtonReady();
      break;
    case LoginViewEvent::AgreeProtoState:
    case LoginViewEvent::AgreeAdultState:
      nextBtn->SetInteractable(Consents());
      nextBtn3->SetInteractable(Consents());
      break;
    case LoginViewEvent::HideSelectPhone:
      SetActive(selectPhoneHeadPanel, false);
      SetActive(closeSelectPhoneBtn->gameObject(), false);
      break;
  }
}

void RegisterUI::ShowPhoneHead() {
  if (Util::selectPhoneInfo) phoneHeadText->SetText(PhoneHeadChooser::Label(*Util::selectPhoneInfo));
}

void RegisterUI::ShowSelectPhoneUI() { chooser.Toggle(); }

bool RegisterUI::CheckPhone() {
  std::string phone = LoginWidgets::Trim(phoneInput->text());
  if (phone.empty()) {
    LoginWidgets::Toast("EnterPhone");
    phoneWarned = true;
    return false;
  }
  if (Util::IsTelephone(phone, false)) return true;
  phoneWarned = true;
  LoginWidgets::Toast("PhoneNumberStyleErr");
  return false;
}

void RegisterUI::SetCodeButtonReady() {
  sendCodeBtn->SetInteractable(true);
  codeTimeText->SetText(Tr("SendCode"));
  codeTimeText->color = LoginWidgets::HexColor(kReadyLabel);
  sendCodeBtnBg->color = LoginWidgets::HexColor(kReadyBackground);
}

void RegisterUI::StopCountDown() {
  countDown_.Stop();
  countDown_ = {};
}

engine::Task<void> RegisterUI::SendCodeCountDown() {
  for (int n = 60; n > 0; --n) {
    codeTimeText->SetText(std::to_string(n) + "s");
    codeTimeText->color = LoginWidgets::HexColor(kCountingLabel);
    co_await engine::WaitSecondsRealtime(1);
  }
  SetCodeButtonReady();
}

void RegisterUI::OnSendCodeClick() {
  HideWarningState();
  chooser.Hide();
  if (!CheckConsents() || !CheckPhone()) return;
  sendCodeBtn->SetInteractable(false);
  sendCodeBtnBg->color = LoginWidgets::HexColor("#000000", 0.05f);
  StopCountDown();
  countDown_ = engine::StartRoutine(SendCodeCountDown(), gameObject()->Handle());
  std::weak_ptr<engine::GameObject> self = gameObject()->Handle();
  AccountApi::GetPhoneCode(
      LoginAlertType::Register, SelectedTac(), LoginWidgets::Trim(phoneInput->text()),
      [this, self](int code) {
        if (!self.lock()) return;
        switch (code) {
          case 409: LoginWidgets::Toast("PhoneRegistered"); break;
          case 422: LoginWidgets::Toast("wrong input"); break;
          case 425: LoginWidgets::Toast("request rate limit"); break;
          case 500: LoginWidgets::Toast("Internal Service call error"); break;
          case 200: break;
          default: LoginWidgets::Toast("Send Code Error"); break;
        }
        StopCountDown();
        SetCodeButtonReady();
      },
      [this, self] {
        if (!self.lock()) return;
        LoginWidgets::Toast("CodeSended");
        codeWarned = false;
      });
}

void RegisterUI::ToPasswordStep() {
  SetActive(page0, false);
  SetActive(page2, false);
  SetActive(protocol, false);
  SetActive(adugtGO, false);
  SetActive(page1, true);
}

void RegisterUI::OnNextPhoneClick() {
  HideWarningState();
  chooser.Hide();
  if (!CheckConsents() || !CheckPhone()) return;
  std::string code = LoginWidgets::Trim(codeInput->text());
  if (code.empty()) {
    codeWarned = true;
    return LoginWidgets::Toast("CodeInput");
  }
  if (codeInput->text().size() != 6) return LoginWidgets::Toast("CodeErrOrOutDate");
  std::weak_ptr<engine::GameObject> self = gameObject()->Handle();
  AccountApi::CheckPhoneCode(
      2, SelectedTac(), LoginWidgets::Trim(phoneInput->text()), code,
      [this, self] {
        if (!self.lock()) return;
        ToPasswordStep();
        LoginData::ChangeAlertPage(LoginAlertType::Register1);
      },
      [self](int c) {
        if (!self.lock()) return;
        if (c == 403) LoginWidgets::Toast("unauth request");
        if (c == 422) LoginWidgets::Toast("wrong input");
        if (c == 500) LoginWidgets::Toast("Internal Service call error");
      });
}

void RegisterUI::OnNextClick() {
  HideWarningState();
  chooser.Hide();
  std::string email = LoginWidgets::Trim(emailInput->text());
  if (email.empty()) {
    emailWarned = true;
    return LoginWidgets::Toast("Please enter a valid email address.");
  }
  if (!Util::IsEmailAvailalbe(email)) {
    emailWarned = true;
    return LoginWidgets::Toast("emailFormatError");
  }
  if (!CheckConsents()) return;
  std::string first = LoginWidgets::Trim(firstNameInput->text()), last = LoginWidgets::Trim(lastNameInput->text());
  if (first.empty() || !Util::IsNameAvailable(first)) {
    firstNameWarned = true;
    return LoginWidgets::Toast("Please enter a valid First name");
  }
  if (last.empty() || !Util::IsNameAvailable(last)) {
    lastNameWarned = true;
    return LoginWidgets::Toast("Please enter a valid Last name");
  }
  std::weak_ptr<engine::GameObject> self = gameObject()->Handle();
  AccountApi::CheckEmail(
      email,
      [this, self] {
        if (self.lock()) ToPasswordStep();
      },
      [this, self](int code) {
        if (!self.lock()) return;
        if (code == 403) LoginWidgets::Toast("CodeErrOrOutDate");
        if (code == 404) {
          emailWarned = true;
          LoginWidgets::Toast("emailFormatError");
        }
        if (code == 409) {
          emailWarned = true;
          LoginWidgets::Toast("emailRegistered");
        }
      });
}

void RegisterUI::AfterRegistration(const std::string& account, const std::string& password, bool phone) {
  engine::KeyValueStore::Get().DeleteKey("QRNnickname");
  LoginWidgets::Toast("registerSuccessfully");
  LoginData::UpdateUserNameAndPassword(account, password);
  LoginData::ChangeAlertPage(LoginAlertType::None);
  bool guest = GameController::manager && GameController::manager->bGuestLogined;
  if (!phone) {
    SendRegistrationDataPoint(guest);
    AccountApi::Login(false, {}, {});
    return;
  }
  AccountApi::Login(
      false, [](int code) { engine::Log::Info("[Account] sign-in after registration refused: ", code); },
      [guest] {
        if (guest && AccountApi::hooks.afterGuestToAccount) AccountApi::hooks.afterGuestToAccount(true);
        SendRegistrationDataPoint(guest);
      });
}

void RegisterUI::OnRegisterClick() {
  HideWarningState();
  SetActive(selectPhoneHeadPanel, false);
  auto* gc = GameController::manager;
  if (gc && engine::SceneManager::ActiveScene().name() == "Login") gc->bGuestLogined = false;
  if (!CheckConsents()) return;
  std::string password = passwordInput->text();
  if (password.empty()) {
    passwordWarned = true;
    return LoginWidgets::Toast("Please Enter Password");
  }
  if (!Util::RegistAndResetPasswordAvailable(password)) {
    passwordWarned = true;
    return LoginWidgets::Toast("PasswordStyleErr");
  }
  std::weak_ptr<engine::GameObject> self = gameObject()->Handle();
  if (ChinaServer()) {
    if (!CheckPhone()) return;
    std::string code = LoginWidgets::Trim(codeInput->text());
    if (code.empty()) {
      codeWarned = true;
      return LoginWidgets::Toast("CodeInput");
    }
    if (codeInput->text().size() != 6) return LoginWidgets::Toast("CodeErrOrOutDate");
    std::string phone = LoginWidgets::Trim(phoneInput->text());
    AccountApi::PhoneRegister(
        SelectedTac(), phone, password, code, [phone, password] { AfterRegistration(phone, password, true); },
        [](int c) {
          switch (c) {
            case 403: LoginWidgets::Toast("IDCode is error or out of date"); break;
            case 404: LoginWidgets::Toast("Please enter a valid phone"); break;
            case 409: LoginWidgets::Toast("PhoneRegistered"); break;
            case 500: LoginWidgets::Toast("Internal Service call error"); break;
            default: LoginWidgets::ToastText("Incorrect account or password"); break;
          }
        });
    return;
  }
  std::string email = LoginWidgets::Trim(emailInput->text());
  if (email.empty()) {
    emailWarned = true;
    return LoginWidgets::Toast("EnterEmail");
  }
  if (!Util::IsEmailAvailalbe(email)) {
    emailWarned = true;
    return LoginWidgets::Toast("EmailStyleErr");
  }
  std::string first = LoginWidgets::Trim(firstNameInput->text()), last = LoginWidgets::Trim(lastNameInput->text());
  if (first.empty() || !Util::IsNameAvailable(first)) {
    firstNameWarned = true;
    return LoginWidgets::Toast("Please enter a valid First name");
  }
  if (last.empty() || !Util::IsNameAvailable(last)) {
    lastNameWarned = true;
    return LoginWidgets::Toast("Please enter a valid Last name");
  }
  AccountApi::EmailRegister(
      email, first, last, password,
      [email, password] { AfterRegistration(email, password, false); },
      [this, self](int code, const std::string& reason) {
        if (!self.lock()) return;
        if (code == 404) {
          emailWarned = true;
          return LoginWidgets::Toast("EmailStyleErr");
        }
        if (code == 409) {
          emailWarned = true;
          return LoginWidgets::Toast("emailRegistered");
        }
        if (code == 403) {
          codeWarned = true;
          return LoginWidgets::Toast("CodeErrOrOutDate");
        }
        // A refusal this page does not know: the server's own reason when it gave one.
        std::string content = reason.empty() ? Tr("IncorrectAccountOrPassword") : reason;
        if (auto* g = GameController::manager; g && g->infoConfirmAlert)
          g->infoConfirmAlert->ShowWithText(Tr("registerFailed"), content);
        emailWarned = passwordWarned = true;
      });
}

}  // namespace quorin
