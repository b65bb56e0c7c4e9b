/*
 * Recovers an account by a code sent to its phone or e-mail address, then sets a new password and
 * signs in with it. Page 0 takes the e-mail address outside China, pages 2 and 3 the phone and the
 * e-mail address on the China server, and all three lead to page 1 for the password. Each request
 * page sends a code, counts down on its send button, and has the code checked before moving on.
 * OnConfirm reads the address and code again from the inputs of the earlier page, so these must
 * keep their text while page 1 shows. After the reset, AfterReset stores the new credentials and
 * starts the sign-in.
 */
#include "account/pages/FindAccountUI.h"

#include "account/api/AccountApi.h"
#include "account/login/AccountUtil.h"
#include "account/login/LoginData.h"
#include "account/pages/LoginWidgets.h"
#include "account/pages/RegisterUI.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/text/Texts.h"
#include "foundation/DialogKit.h"
#include "shell/GameController.h"
#include "shell/I18N.h"

namespace quorin {

namespace {

// Without a GameController the China flow applies.
bool ChinaServer() { return !GameController::manager || GameController::manager->gameServerType == GameServerType::China; }
// Skips null objects and those already in the wanted state, so SetActive is called only for a real
// change.
void SetActive(engine::GameObject* go, bool on) {
  if (go && go->activeSelf() != on) go->SetActive(on);
}
std::string Text(const std::string& key) {
  return Tr(key);
}
// Shows the toast of `key` and sets the mark; returns false (a check failed).
bool Refuse(const char* key, bool* mark = nullptr) {
  if (mark) *mark = true;
  LoginWidgets::Toast(key);
  return false;
}
// Tests for empty before the format, so that a blank field asks for an address instead of calling
// it malformed.
bool CheckEmail(const std::string& email, bool& mark) {
  if (email.empty()) return Refuse("EnterEmail", &mark);
  if (!Util::IsEmailAvailalbe(email)) return Refuse("EmailStyleErr", &mark);
  return true;
}
// Read at the moment of each request, so a change in the chooser counts from the next one. With
// nothing selected the request carries an empty tac.
std::string SelectedTac() { return Util::selectPhoneInfo ? Util::selectPhoneInfo->tac : ""; }

}  // namespace

FindAccountUI* FindAccountUI::Create(engine::GameObject* parent) {
  return LoginWidgets::MakePage(parent, "FindAccountUI")->AddComponent<FindAccountUI>();
}

// Slots are indexed by page number. Awake fills only 0, 2 and 3, since the password page has no
// send button; a caller that passes 1 would reach null widgets.
FindAccountUI::SendButton& FindAccountUI::ButtonOf(int page) { return send_[static_cast<size_t>(page)]; }

// Makes the widgets of all four pages, lays them out and then wires them. The order matters: the
// layout and the listeners dereference the widgets made above them, and OnEnable takes a non-null
// confirmBtn as the sign that they exist.
void FindAccountUI::Awake() {
  auto* go = gameObject();
  for (size_t i = 0; i < pages.size(); ++i) pages[i] = LoginWidgets::MakePage(go, "pages" + std::to_string(i));
  // Fills the page's slot in send_ and returns the button, so the named members and the slot point
  // at the same widgets. The countdown code works through the slot alone.
  auto sendButton = [](engine::GameObject* page, const std::string& name, SendButton& out) {
    out.button = LoginWidgets::MakeButton(page, name);
    out.background = DialogKit::MakeImage(out.button->gameObject(), "bg", {0, 0}, {160, 40});
    out.text = LoginWidgets::MakeText(out.button->gameObject(), "codeTimeText");
    return out.button;
  };
  emailInput = LoginWidgets::MakeInput(pages[0], "emailInput", {}, "E-mail");
  codeInput = LoginWidgets::MakeInput(pages[0], "codeInput", {}, "Verification code");
  sendCodeBtn = sendButton(pages[0], "sendCodeBtn", send_[0]);
  codeTimeText = send_[0].text;
  sendCodeBtnBg1 = send_[0].background;
  nextBtn = LoginWidgets::MakeButton(pages[0], "nextBtn", "NEXT");
  confirmPasswordInput = LoginWidgets::MakeInput(pages[1], "confirmPasswordInput", {}, "Confirm password");
  confirmPasswordInput->contentType = engine::ui::ContentType::Password;
  confirmBtn = LoginWidgets::MakeButton(pages[1], "confirmBtn", "CONFIRM");
  selectPhoneHeadBtn = LoginWidgets::MakeButton(pages[2], "selectPhoneHeadBtn");
  phoneHeadText = LoginWidgets::MakeText(selectPhoneHeadBtn->gameObject(), "phoneHeadText");
  phoneInput = LoginWidgets::MakeInput(pages[2], "phoneInput", {}, "Phone number");
  codeInput3 = LoginWidgets::MakeInput(pages[2], "codeInput3", {}, "Verification code");
  sendCodeBtn3 = sendButton(pages[2], "sendCodeBtn3", send_[2]);
  codeTimeText3 = send_[2].text;
  sendCodeBtnBg3 = send_[2].background;
  nextBtn3 = LoginWidgets::MakeButton(pages[2], "nextBtn3", "NEXT");
  emailFindBtn = LoginWidgets::MakeButton(pages[2], "emailFindBtn", "E-MAIL");
  emailInput4 = LoginWidgets::MakeInput(pages[3], "emailInput4", {}, "E-mail");
  codeInput4 = LoginWidgets::MakeInput(pages[3], "codeInput4", {}, "Verification code");
  sendCodeBtn4 = sendButton(pages[3], "sendCodeBtn4", send_[3]);
  codeTimeText4 = send_[3].text;
  sendCodeBtnBg4 = send_[3].background;
  nextBtn4 = LoginWidgets::MakeButton(pages[3], "nextBtn4", "NEXT");
  phoneFindBtn = LoginWidgets::MakeButton(pages[3], "phoneFindBtn", "PHONE");
  // Each page a column from the dialog's top: the address (or the phone row), the code row,
  // next, and the way to the other kind of recovery; the new password and its confirm.
  using LoginWidgets::At;
  using LoginWidgets::RowY;
  LoginWidgets::FieldAt(emailInput, {0, RowY(0)});
  LoginWidgets::PlaceCodeRow(codeInput, sendCodeBtn, sendCodeBtnBg1, codeTimeText, RowY(1));
  LoginWidgets::Primary(nextBtn, RowY(2));
  LoginWidgets::FieldAt(confirmPasswordInput, {0, RowY(1)});
  LoginWidgets::Primary(confirmBtn, RowY(2));
  // The returned point is where the chooser's list is attached when it is built below.
  engine::Vector2 listFoot = LoginWidgets::PlacePhoneRow(selectPhoneHeadBtn, phoneHeadText, phoneInput, RowY(0));
  LoginWidgets::PlaceCodeRow(codeInput3, sendCodeBtn3, sendCodeBtnBg3, codeTimeText3, RowY(1));
  LoginWidgets::Primary(nextBtn3, RowY(2));
  At(emailFindBtn, {0, RowY(3)}, LoginWidgets::kColumnWidth);
  LoginWidgets::FieldAt(emailInput4, {0, RowY(0)});
  LoginWidgets::PlaceCodeRow(codeInput4, sendCodeBtn4, sendCodeBtnBg4, codeTimeText4, RowY(1));
  LoginWidgets::Primary(nextBtn4, RowY(2));
  At(phoneFindBtn, {0, RowY(3)}, LoginWidgets::kColumnWidth);
  LoginWidgets::MakeTitle(gameObject(), "FORGOT PASSWORD");
  // Has to precede the wiring below, which dereferences chooser.closeSelectPhoneBtn.
  chooser.Build(pages[2], listFoot);

  // Editing a field drops its own mark and leaves the others. The flag is a reference to a member
  // of this component, so it stays valid after Awake returns.
  auto clearOnEdit = [](engine::ui::InputField* in, bool& flag) {
    in->onValueChanged.AddListener([&flag](const std::string&) { flag = false; });
  };
  clearOnEdit(emailInput, emailWarned);
  clearOnEdit(codeInput, codeWarned);
  clearOnEdit(confirmPasswordInput, passwordWarned);
  clearOnEdit(phoneInput, phoneWarned);
  clearOnEdit(codeInput3, code3Warned);
  clearOnEdit(emailInput4, email4Warned);
  clearOnEdit(codeInput4, code4Warned);
  // Every button first closes the chooser and clears the marks.
  auto on = [this](engine::ui::Button* b, std::function<void()> act) {
    // The action runs last, so a mark it sets on a failed check is not wiped by the clearing.
    b->onClick.AddListener([this, act] {
      chooser.Hide();
      HideWarningState();
      act();
    });
  };
  // curFindType must change together with the page: OnConfirm runs from page 1 and has only this
  // value to tell the phone way (1) from the e-mail way (2).
  on(emailFindBtn, [this] {
    curFindType = 2;
    ShowPage(3);
  });
  on(phoneFindBtn, [this] {
    curFindType = 1;
    ShowPage(2);
  });
  // Wired without the helper above, which hides the chooser first: Toggle would then find an open
  // list already closed and open it again, so the button could never close it.
  selectPhoneHeadBtn->onClick.AddListener([this] {
    HideWarningState();
    chooser.Toggle();
  });
  chooser.closeSelectPhoneBtn->onClick.AddListener([this] {
    HideWarningState();
    chooser.Hide();
  });
  on(sendCodeBtn, [this] {
    std::string email = LoginWidgets::Trim(emailInput->text());
    if (CheckEmail(email, emailWarned)) SendEmailCode(0, email);
  });
  on(sendCodeBtn4, [this] {
    curFindType = 2;
    std::string email = LoginWidgets::Trim(emailInput4->text());
    if (CheckEmail(email, email4Warned)) SendEmailCode(3, email);
  });
  on(nextBtn, [this] {
    std::string email = LoginWidgets::Trim(emailInput->text()), code = LoginWidgets::Trim(codeInput->text());
    if (!CheckEmail(email, emailWarned)) return;
    if (code.empty()) return (void)Refuse("CodeInput", &codeWarned);
    // On this page any non-empty code goes to the server; page 3 passes true and also requires six
    // characters.
    CheckEmailCode(0, email, code, false);
  });
  on(nextBtn4, [this] {
    std::string email = LoginWidgets::Trim(emailInput4->text()), code = LoginWidgets::Trim(codeInput4->text());
    if (!CheckEmail(email, email4Warned)) return;
    if (code.empty()) return (void)Refuse("CodeInput", &code4Warned);
    CheckEmailCode(3, email, code, true);
  });
  on(sendCodeBtn3, [this] {
    curFindType = 1;
    if (!CheckPhone()) return;
    // The button is disabled and the countdown started before the request, so a second tap cannot
    // send another code while the first is on its way.
    OnChangeSendBtnStatus(true, 2);
    StartCountDown(2);
    std::weak_ptr<engine::GameObject> self = gameObject()->Handle();
    AccountApi::GetPhoneCode(
        LoginAlertType::Find, SelectedTac(), LoginWidgets::Trim(phoneInput->text()),
        [this, self](int c) {
          // Any code reported here gives the button back early. 404 and 422 also mark the phone
          // field, while the rate limit and server errors only show a toast.
          if (!self.lock()) return;
          switch (c) {
            case 200: break;
            case 404: Refuse("PhoneNotRegisted", &phoneWarned); break;
            case 422: Refuse("wrong input", &phoneWarned); break;
            case 425: Refuse("request rate limit"); break;
            case 500: Refuse("Internal Service call error"); break;
            default: Refuse("Send Code Error"); break;
          }
          // Stopping comes first: a countdown still running would write its seconds over the
          // restored label.
          StopCountDown(2);
          OnChangeSendBtnStatus(false, 2);
        },
        [] { LoginWidgets::Toast("CodeSended"); });
  });
  on(nextBtn3, [this] {
    if (!CheckPhone()) return;
    std::string code = LoginWidgets::Trim(codeInput3->text());
    if (code.empty()) return (void)Refuse("CodeInput", &code3Warned);
    // A code of the wrong length, such as 12345, is refused here without a request.
    if (code.size() != 6) return (void)Refuse("CodeErrOrOutDate", &code3Warned);
    code3Warned = false;
    std::weak_ptr<engine::GameObject> self = gameObject()->Handle();
    AccountApi::CheckPhoneCode(
        1, SelectedTac(), LoginWidgets::Trim(phoneInput->text()), code,
        [this, self] {
          if (self.lock()) ShowPage(1);
        },
        [](int c) {
          // Only shows toasts and captures nothing of the page, so unlike the success callback it
          // needs no check of the handle.
          switch (c) {
            case 200: break;
            case 403: LoginWidgets::Toast("unauth request"); break;
            case 422: LoginWidgets::Toast("wrong input"); break;
            case 500: LoginWidgets::Toast("Internal Service call error"); break;
            default: LoginWidgets::Toast("CodeErrOrOutDate"); break;
          }
        });
  });
  // Wired directly, as OnConfirm closes the chooser and clears the marks itself.
  confirmBtn->onClick.AddListener([this] { OnConfirm(); });
  if (GameController::manager)
    token_ = GameController::manager->tinyMsgHub.Subscribe<LoginEventMsg>(
        [this](const LoginEventMsg& m) { HandleBtEvent(m.event); });
  if (ChinaServer() && Util::selectPhoneInfo) phoneHeadText->SetText(PhoneHeadChooser::Label(*Util::selectPhoneInfo));
}

// Starts the recovery afresh at each showing: countdowns stopped, send buttons ready, marks
// cleared, first page chosen by server. The typed addresses and codes are left as they were; only
// the password is emptied, when page 1 opens.
void FindAccountUI::OnEnable() {
  if (!confirmBtn) return;
  chooser.Hide();
  isSendingCode = false;
  HideWarningState();
  for (int p : {0, 2, 3}) {
    StopCountDown(p);
    OnChangeSendBtnStatus(false, p);
  }
  bool china = ChinaServer();
  // Type 0 stands for the single e-mail way outside China, where OnConfirm decides by server and
  // does not read the type.
  curFindType = china ? 1 : 0;
  ShowPage(china ? 2 : 0);
  if (china && Util::selectPhoneInfo) phoneHeadText->SetText(PhoneHeadChooser::Label(*Util::selectPhoneInfo));
}

// Only stops the routines. The labels and buttons they leave behind are restored by the next
// OnEnable.
void FindAccountUI::OnDisable() {
  for (int p : {0, 2, 3}) StopCountDown(p);
}

// The hub's handler captures this and must not outlive the page. The token is tested because Awake
// subscribes only when a GameController exists.
void FindAccountUI::OnDestroy() {
  OnDisable();
  if (GameController::manager && token_) GameController::manager->tinyMsgHub.Unsubscribe(token_);
}

// An index outside the pages is ignored and the current page stays. All pages are hidden before
// one is shown, so a single page is active afterwards.
void FindAccountUI::ShowPage(int index) {
  if (index < 0 || index >= static_cast<int>(pages.size())) return;
  currentPage = index;
  for (auto* p : pages) SetActive(p, false);
  SetActive(pages[static_cast<size_t>(index)], true);
  // Emptied without notifying, so the edit listener does not run. The inputs of the other pages
  // must not be cleared here, as OnConfirm still needs them.
  if (index == 1) confirmPasswordInput->SetTextWithoutNotify("");
}

// Switches a send button between ready and counting; -1 means the current page. Page 1 has no such
// button and returns early, though isSendingCode has already been set by then.
void FindAccountUI::OnChangeSendBtnStatus(bool sending, int pageIndex) {
  isSendingCode = sending;
  int page = pageIndex == -1 ? currentPage : pageIndex;
  if (page != 0 && page != 2 && page != 3) return;
  auto& b = ButtonOf(page);
  // The label is written only when going back to ready: while sending, the countdown owns it.
  if (!sending) b.text->SetText(Text(page == 0 ? "Send" : "SendCode"));
  b.background->color = sending ? LoginWidgets::HexColor("#000000", 0.05f) : LoginWidgets::HexColor(RegisterUI::kReadyBackground);
  b.text->color = LoginWidgets::HexColor(sending ? RegisterUI::kCountingLabel : RegisterUI::kReadyLabel);
  b.button->SetInteractable(!sending);
}

// Used for sending, for checking the code and again on confirm, since each of them reads the phone
// number afresh from the input.
bool FindAccountUI::CheckPhone() {
  std::string phone = LoginWidgets::Trim(phoneInput->text());
  if (phone.empty()) return Refuse("EnterPhone", &phoneWarned);
  if (!Util::IsTelephone(phone, false)) return Refuse("PhoneNumberStyleErr", &phoneWarned);
  return true;
}

void FindAccountUI::HideWarningState() {
  emailWarned = codeWarned = passwordWarned = phoneWarned = code3Warned = email4Warned = code4Warned = false;
}

void FindAccountUI::HandleBtEvent(LoginViewEvent e) {
  switch (e) {
    case LoginViewEvent::UpdateSelectPhoneHead:
      chooser.Hide();
      if (Util::selectPhoneInfo) phoneHeadText->SetText(PhoneHeadChooser::Label(*Util::selectPhoneInfo));
      break;
    case LoginViewEvent::NetError:
      // A network error may leave any of the requests without a reply, so all three countdowns end
      // and their buttons take taps again.
      for (int p : {0, 2, 3}) {
        StopCountDown(p);
        ButtonOf(p).button->SetInteractable(true);
        ButtonOf(p).text->SetText(Text("SendCode"));
      }
      break;
    case LoginViewEvent::HideSelectPhone: chooser.Hide(); break;
    default: break;
  }
}

// The handle is also reset after the stop, so the slot no longer refers to an ended routine.
// Callers use this whether or not a countdown is running.
void FindAccountUI::StopCountDown(int page) {
  auto& b = ButtonOf(page);
  b.countDown.Stop();
  b.countDown = {};
}

// Ends the earlier countdown first; two routines on one page would write to the same label in
// turn.
void FindAccountUI::StartCountDown(int page) {
  StopCountDown(page);
  ButtonOf(page).countDown = engine::StartRoutine(CountDown(page), gameObject()->Handle());
}

// Shows 60s down to 1s, one second each, and then makes the button ready again. When stopped early
// it never reaches that last step, so whoever stops it has to restore the button.
engine::Task<void> FindAccountUI::CountDown(int page) {
  for (int n = 60; n > 0; --n) {
    ButtonOf(page).text->SetText(std::to_string(n) + "s");
    co_await engine::WaitSecondsRealtime(1);
  }
  OnChangeSendBtnStatus(false, page);
}

// Serves pages 0 and 3; the caller has already checked the address. As with the phone code, the
// button is locked before the request and given back on any code reported. Page 0 answers failures
// with toasts alone, while page 3 also marks the field for 404 and 422.
void FindAccountUI::SendEmailCode(int page, const std::string& email) {
  OnChangeSendBtnStatus(true, page);
  StartCountDown(page);
  std::weak_ptr<engine::GameObject> self = gameObject()->Handle();
  AccountApi::FindGetEmailCode(
      email,
      [this, self, page](int c) {
        if (!self.lock()) return;
        bool* mark = page == 0 ? &emailWarned : &email4Warned;
        if (page == 0) {
          if (c == 422) Refuse("EnterEmail");
          else if (c == 404) Refuse("EmailNotRegisted");
          else if (c != 200) Refuse("Send Code Error");
        } else {
          switch (c) {
            case 200: break;
            case 404: Refuse("EmailNotRegisted", mark); break;
            case 422: Refuse("wrong input", mark); break;
            case 425: Refuse("request rate limit"); break;
            case 500: Refuse("Internal Service call error"); break;
            default: Refuse("Send Code Error"); break;
          }
        }
        StopCountDown(page);
        OnChangeSendBtnStatus(false, page);
      },
      [] { LoginWidgets::Toast("CodeSended"); });
}

// Has the server check the code and opens the password page on success. With exactLength a code
// that is not six characters long is refused locally, so 12345 makes no request from page 3 but
// does from page 0.
void FindAccountUI::CheckEmailCode(int page, const std::string& email, const std::string& code, bool exactLength) {
  bool& mark = page == 0 ? codeWarned : code4Warned;
  if (exactLength && code.size() != 6) return (void)Refuse("CodeErrOrOutDate", &mark);
  mark = false;
  std::weak_ptr<engine::GameObject> self = gameObject()->Handle();
  AccountApi::EmailFindCheckCode(
      email, code,
      [this, self] {
        if (self.lock()) ShowPage(1);
      },
      [this, self, page] {
        // A rejected code sets only the mark here, with no toast. The member is picked again by
        // page, after the handle shows that the component still exists.
        if (self.lock()) (page == 0 ? codeWarned : code4Warned) = true;
      });
}

// Called from lambdas that do not capture the page, so it must stay free of member state: the
// reset may succeed after the page has been destroyed.
void FindAccountUI::AfterReset(const std::string& account, const std::string& password, bool phone) {
  // Signs in as the account just reset; its nickname comes with the sign-in reply.
  LoginWidgets::Toast("ResetPasswordSuccess");
  // A saved token belongs to the account remembered before: the sign-in goes by the new password.
  Util::SaveTokenSettings("");
  // The new credentials have to be stored before Login, which receives neither of them as an
  // argument.
  LoginData::UpdateUserNameAndPassword(account, password);
  LoginData::ChangeAlertPage(LoginAlertType::None);
  if (!phone) {
    AccountApi::Login(false, {}, {});
    return;
  }
  AccountApi::Login(
      false, [](int code) { engine::Log::Info("code=FIND ACCOUNT===", code); },
      [] {
        // Runs after a phone sign-in only, and calls the hook just when a guest session is still
        // flagged at that moment.
        auto* gc = GameController::manager;
        if (gc && gc->bGuestLogined && AccountApi::hooks.afterGuestToAccount) AccountApi::hooks.afterGuestToAccount(false);
      });
}

// Checks the inputs again before the reset request, because the server receives the code a second
// time together with the new password. Any failed check stops here with a toast and a mark, and
// nothing is sent.
void FindAccountUI::OnConfirm() {
  auto* gc = GameController::manager;
  // On the Login scene the guest flag is dropped before the reset; the phone sign-in in AfterReset
  // reads it later to decide on the guest hook.
  if (gc && engine::SceneManager::ActiveScene().name() == "Login") gc->bGuestLogined = false;
  chooser.Hide();
  HideWarningState();
  // Not trimmed, unlike the address and code, so leading and trailing spaces are part of the
  // password.
  std::string password = confirmPasswordInput->text();
  // The caller passes the text key for an empty password, as the two server kinds use different
  // ones.
  auto checkPassword = [&](const char* emptyKey) {
    if (password.empty()) return Refuse(emptyKey, &passwordWarned);
    if (!Util::RegistAndResetPasswordAvailable(password)) return Refuse("PasswordStyleErr", &passwordWarned);
    return true;
  };
  std::weak_ptr<engine::GameObject> self = gameObject()->Handle();
  // Builds the failure handler for both e-mail ways; the flag selects whether the mark of page 3
  // or page 0 is set. Codes other than 403, 404 and 409 pass without a toast.
  auto emailFailed = [this, self](bool china) {
    return [this, self, china](int c) {
      if (!self.lock()) return;
      bool& emailMark = china ? email4Warned : emailWarned;
      switch (c) {
        case 403:
          if (china)
            Refuse("unauth request");
          else
            Refuse("CodeErrOrOutDate", &codeWarned);
          break;
        case 404: Refuse("EmailNotRegisted", &emailMark); break;
        case 409: Refuse(china ? "Email has been registered" : "emailRegistered", &emailMark); break;
        default: break;
      }
    };
  };
  // The server kind is tested before curFindType, which separates only the two China ways. Here
  // the address and code are checked before the password; in the China ways the password comes
  // first.
  if (!ChinaServer()) {
    std::string email = LoginWidgets::Trim(emailInput->text()), code = LoginWidgets::Trim(codeInput->text());
    if (!CheckEmail(email, emailWarned)) return;
    if (code.empty()) return (void)Refuse("CodeInput", &codeWarned);
    if (!checkPassword("EnterPassword")) return;
    AccountApi::EmailReset(
        email, password, code, [email, password] { AfterReset(email, password, false); },
        emailFailed(false));
    return;
  }
  if (curFindType == 1) {
    if (!checkPassword("Please Enter Password") || !CheckPhone()) return;
    std::string code = LoginWidgets::Trim(codeInput3->text()), phone = LoginWidgets::Trim(phoneInput->text());
    if (code.empty()) return (void)Refuse("CodeInput", &code3Warned);
    // The success callback copies the phone number and password, because the inputs may be gone
    // when the reply comes.
    AccountApi::PhoneReset(
        SelectedTac(), phone, password, code, [phone, password] { AfterReset(phone, password, true); },
        [](int c) {
          switch (c) {
            case 403: LoginWidgets::Toast("unauth request"); break;
            case 404: LoginWidgets::Toast("Phone not registered"); break;
            case 500: LoginWidgets::Toast("Internal Service call error"); break;
            default: LoginWidgets::Toast("ResetFail"); break;
          }
        });
    return;
  }
  if (curFindType == 2) {
    if (!checkPassword("Please Enter Password")) return;
    std::string email = LoginWidgets::Trim(emailInput4->text()), code = LoginWidgets::Trim(codeInput4->text());
    if (!CheckEmail(email, email4Warned)) return;
    if (code.empty()) return (void)Refuse("CodeInput", &code4Warned);
    AccountApi::EmailReset(
        email, password, code, [email, password] { AfterReset(email, password, false); },
        emailFailed(true));
  }
}

}  // namespace quorin
