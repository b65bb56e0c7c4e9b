#include "account/pages/RegisterUI.h"

#include "account/api/AccountApi.h"
#include "account/login/AccountUtil.h"
#include "account/login/LoginData.h"
#include "account/pages/LoginWidgets.h"
#include "engine/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "foundation/InfoConfirmAlert.h"
#include "shell/GameController.h"
#include "shell/I18N.h"

namespace quorin {

namespace {
bool Consents() { return LoginData::status().agreeProtocal && LoginData::status().agreeAdult; }
}  // namespace

RegisterUI* RegisterUI::Create(engine::GameObject* parent) {
  return LoginWidgets::MakePage(parent, "RegisterUI")->AddComponent<RegisterUI>();
}

void RegisterUI::Awake() {
  page0 = LoginWidgets::MakePage(gameObject(), "page0");
  page1 = LoginWidgets::MakePage(gameObject(), "page1");
  emailInput = LoginWidgets::MakeInput(page0, "emailInput");
  firstNameInput = LoginWidgets::MakeInput(page0, "firstNameInput");
  lastNameInput = LoginWidgets::MakeInput(page0, "lastNameInput");
  nextBtn = LoginWidgets::MakeButton(page0, "nextBtn", "NEXT");
  passwordInput = LoginWidgets::MakeInput(page1, "passwordInput");
  passwordInput->contentType = engine::ui::ContentType::Password;
  registerBtn = LoginWidgets::MakeButton(page1, "registerBtn", "SIGN UP");
  emailInput->onValueChanged.AddListener([this](const std::string&) { emailWarned = false; });
  passwordInput->onValueChanged.AddListener([this](const std::string&) { passwordWarned = false; });
  nextBtn->onClick.AddListener([this] { OnNextClick(); });
  registerBtn->onClick.AddListener([this] { OnRegisterClick(); });
  if (GameController::manager)
    token_ = GameController::manager->tinyMsgHub.Subscribe<LoginEventMsg>([this](const LoginEventMsg& m) {
      if (m.event == LoginViewEvent::AgreeProtoState || m.event == LoginViewEvent::AgreeAdultState)
        nextBtn->SetInteractable(Consents());
    });
}

void RegisterUI::OnEnable() {
  if (!nextBtn) return;
  nextBtn->SetInteractable(Consents());
  for (auto* in : {emailInput, firstNameInput, lastNameInput, passwordInput}) in->SetTextWithoutNotify("");
  emailWarned = passwordWarned = false;
  page0->SetActive(true);
  page1->SetActive(false);
}

void RegisterUI::OnDestroy() {
  if (GameController::manager && token_) GameController::manager->tinyMsgHub.Unsubscribe(token_);
}

void RegisterUI::OnNextClick() {
  std::string email = LoginWidgets::Trim(emailInput->text());
  if (email.empty()) {
    emailWarned = true;
    return LoginWidgets::Toast("Please enter a valid email address.");
  }
  if (!Util::IsEmailAvailalbe(email)) {
    emailWarned = true;
    return LoginWidgets::Toast("emailFormatError");
  }
  if (!LoginData::status().agreeProtocal) return LoginWidgets::Toast("agreePolicy");
  if (!LoginData::status().agreeAdult) return LoginWidgets::Toast("Please confirm below that you are over 14 years old");
  std::string first = LoginWidgets::Trim(firstNameInput->text()), last = LoginWidgets::Trim(lastNameInput->text());
  if (first.empty() || !Util::IsNameAvailable(first)) return LoginWidgets::Toast("Please enter a valid First name");
  if (last.empty() || !Util::IsNameAvailable(last)) return LoginWidgets::Toast("Please enter a valid Last name");
  std::weak_ptr<engine::GameObject> self = gameObject()->Handle();
  AccountApi::CheckEmail(
      email,
      [this, self] {
        if (!self.lock()) return;
        page0->SetActive(false);
        page1->SetActive(true);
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

void RegisterUI::OnRegisterClick() {
  auto* gc = GameController::manager;
  if (gc && engine::SceneManager::ActiveScene().name() == "Login") gc->bGuestLogined = false;
  if (!LoginData::status().agreeProtocal) return LoginWidgets::Toast("agreePolicy");
  if (!LoginData::status().agreeAdult) return LoginWidgets::Toast("Please confirm below that you are over 14 years old");
  std::string password = passwordInput->text();
  if (password.empty()) {
    passwordWarned = true;
    return LoginWidgets::Toast("Please Enter Password");
  }
  if (!Util::RegistAndResetPasswordAvailable(password)) {
    passwordWarned = true;
    return LoginWidgets::Toast("PasswordStyleErr");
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
  if (first.empty() || !Util::IsNameAvailable(first)) return LoginWidgets::Toast("Please enter a valid First name");
  if (last.empty() || !Util::IsNameAvailable(last)) return LoginWidgets::Toast("Please enter a valid Last name");
  std::weak_ptr<engine::GameObject> self = gameObject()->Handle();
  AccountApi::EmailRegister(
      email, first, last, password,
      [email, password] {
        engine::KeyValueStore::Get().DeleteKey("QRNnickname");
        LoginWidgets::Toast("registerSuccessfully");
        LoginData::UpdateUserNameAndPassword(email, password);
        LoginData::ChangeAlertPage(LoginAlertType::None);
        AccountApi::Login(false, {}, {});
      },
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
        if (code == 403) return LoginWidgets::Toast("CodeErrOrOutDate");
        // A refusal this page does not know: the server's own reason when it gave one.
        std::string content = reason.empty() ? I18N::GetText("IncorrectAccountOrPassword") : reason;
        if (auto* g = GameController::manager; g && g->infoConfirmAlert)
          g->infoConfirmAlert->ShowWithText(I18N::GetText("registerFailed"), content);
        emailWarned = passwordWarned = true;
      });
}

}  // namespace quorin
