// The account pages as the running app has them: a rider signed in through the login page on
// the local servers opens the settings' account tab and the body data page where a rider opens
// them, binds a phone and an e-mail address with the codes the account server logs, changes the
// password, saves body data and signs out.
#include <gtest/gtest.h>

#include <optional>

#include <nlohmann/json.hpp>
#include <sstream>

#include "account/api/AccountApi.h"
#include "account/login/AccountUtil.h"
#include "account/login/LoginData.h"
#include "account/pages/AccountSecurityAlert.h"
#include "account/pages/AccountSecurityUI.h"
#include "account/pages/AppleLoginManager.h"
#include "account/login/LoginPageCtrl.h"
#include "account/pages/AccountLoginUI.h"
#include "account/pages/IndexLoginUI.h"
#include "account/pages/LoginAlertUI.h"
#include "account/pages/LoginInHomePagePanel.h"
#include "account/pages/BodyDataUI.h"
#include "account/pages/CountryMan.h"
#include "account/pages/CreatePlayerUI.h"
#include "engine/image/Image.h"
#include "engine/render/LayoutCheck.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "rewards/appearance/AppearanceUI.h"
#include "account/pages/DetailInfoUI.h"
#include "account/pages/InputBrithDialogUI.h"
#include "account/pages/LoginWidgets.h"
#include "account/pages/MyInfoUI.h"
#include "account/pages/ProfileMessages.h"
#include "account/pages/PersonalInfoUI.h"
#include "account/pages/RealNameVerificationUI.h"
#include "account/pages/WeChatLoginManager.h"
#include "app/AppRide.h"
#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/WebRequest.h"
#include "engine/plugins/activity/SimMainActivity.h"
#include "engine/plugins/apple/SimAppleSignIn.h"
#include "engine/plugins/NativePlugin.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/text/Texts.h"
#include "foundation/UtilColor.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/MaxConfirmAlert.h"
#include "foundation/StringExtension.h"
#include "foundation/WarningAlert.h"
#include "home/HomepageUI.h"
#include "net/api/ContentApi.h"
#include "ride/hud/scene/Showroom.h"
#include "net/http/RequestUrl.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "shell/GameController.h"
#include "shell/HubMessages.h"
#include "shell/I18N.h"
#include "shell/SceneFlow.h"
#include "shell/UIManager.h"
#include "settings/SettingsDialogs.h"
#include "settings/SettingsEntry.h"
#include "settings/SettingsUI.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

// Falls back to the key itself when the lookup gives an empty text, so an expectation still has
// something to compare with when the dictionary has no entry for the key.
std::string Lang(const std::string& key) {
  std::string t = I18N::GetText(key);
  return t.empty() ? key : t;
}

// Each test gets its own data folder and freshly started local services, but no signed-in rider: a
// test may edit accounts or set routes first and then call SignIn. Until then gc is null, and with
// it Toast and Toasted, which read through gc, are out of reach.
class AccountPagesAppTest : public testing::DataDirTest {
 protected:
  // The base set-up runs before the services start, so the test's data folder is in place first.
  // ASSERT_NO_FATAL_FAILURE is needed because a fatal failure inside Start returns from Start
  // alone.
  void SetUp() override {
    DataDirTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(rider.Start());
  }
  // Runs even when an ASSERT ended the test early, so a log capture that a test began is ended
  // here and not in the tests. The main loop is reset while `rider` still exists: the fixture's
  // members, the local services among them, are destroyed after TearDown.
  void TearDown() override {
    engine::Log::StopCapture();
    engine::MainLoop::Reset();
    DataDirTest::TearDown();
  }
  // Rides the "signin" action alone, without "connect", so no simulated device is connected by the
  // script. The scene check pins the starting point the tests rely on, the home scene, and gc is
  // taken once the sign-in has gone through.
  void SignIn() {
    ASSERT_NO_FATAL_FAILURE(rider.Ride("signin"));
    ASSERT_EQ(engine::SceneManager::ActiveScene().buildIndex(), SceneFlow::kHomeScene);
    gc = GameController::manager;
  }
  // The settings container on its account tab, the rows filled from the server.
  AccountSecurityUI* OpenAccountTab() {
    // Gives null when the settings do not open or the account page is not showing, so callers
    // check the pointer before use. `settings` is set on success alone.
    auto* ui = OpenSettings();
    if (!ui) return nullptr;
    loop().RunFrames(2);
    // A toggle and its page share an index: togglesList[1] brings up pagesList[1], the account
    // tab. The frames before and after let the opened container and then the switched page run
    // their updates.
    ui->togglesList[1]->SetIsOn(true);
    loop().RunFrames(2);
    auto* tab = ui->pagesList[1]->GetComponent<AccountSecurityUI>();
    if (!tab || !ui->pagesList[1]->activeInHierarchy()) return nullptr;
    // The rows come from requests that the tab sends. A timeout here is recorded as a failure, but
    // the tab is still returned.
    EXPECT_TRUE(Settle());
    settings = ui;
    return tab;
  }
  // Waits up to 10 s of loop time until no web request is pending, then runs three frames so pages
  // can take in the answers. With nothing pending it goes straight to the frames, so the request
  // must have been started before the call. The frames run after a timeout too; the result then is
  // false.
  bool Settle() {
    bool ok = loop().RunUntil([] { return engine::WebRequest::PendingCount() == 0; }, 10);
    loop().RunFrames(3);
    return ok;
  }
  // Gives an empty text while the toast is hidden, so the words of an earlier toast do not match
  // an expectation.
  std::string Toast() const {
    return gc->fullScreenWarningAlert->IsShown() ? gc->fullScreenWarningAlert->warningText->text
                                                 : "";
  }
  // Whether `text` comes up on the toast (toasts queue behind the one shown).
  // The toast of `key` in the chosen language (English here).
  bool Toasted(const std::string& key) {
    // Waits up to 10 s for an exact match because the wanted toast may stand behind others in the
    // queue. Checks that read Toast() directly do not wait, which is why they hide the current
    // toast before the press.
    const std::string text = Tr(key);
    return loop().RunUntil([&] { return Toast() == text; }, 10);
  }
  // Goes through the whole edit as a rider's typing does. EndEdit matters: the date, height and
  // weight fields correct their values when editing ends, so SetText alone would leave the typed
  // value standing.
  static void Type(engine::ui::InputField* in, const std::string& text) {
    in->SetText("");
    in->Type(text);
    in->EndEdit();
  }

  // Must be declared before `services`, which is a reference into it: members are initialised in
  // the order of declaration.
  SignedInRider rider;
  LocalServices& services = rider.services;
  GameController* gc = nullptr;
  SettingsUI* settings = nullptr;
};

// One session runs through phone, e-mail and password in turn, and each part builds on the account
// as the part before left it. The dialog is a single AccountSecurityAlert, reopened with another
// type for each row.
TEST_F(AccountPagesAppTest, TheAccountTabBindsPhoneAndEmailChangesThePasswordAndNeverAsksToSave) {
  SignIn();
  // Fills the country list by hand and picks its first row, so the phone dialog works with
  // eleven-digit numbers and the code +86. The bad numbers below are bad against this row.
  Util::phoneInfos = {{11, "China", "+86"}, {8, "Hong Kong", "+852"}};
  Util::selectPhoneInfo = Util::phoneInfos[0];
  auto* tab = OpenAccountTab();
  ASSERT_NE(tab, nullptr);
  // The rider signed up by e-mail: only the e-mail row is bound; the Apple row is offered (the
  // app's platform has Sign in with Apple).
  EXPECT_EQ(tab->phoneText->text, Lang("To bind"));
  EXPECT_EQ(tab->emailText->text, "r****r@quorin.test");
  EXPECT_EQ(tab->wechatText->text, Lang("To bind"));
  EXPECT_EQ(tab->realNameVerificationText->text, "Local Rider");  // the local rider is verified
  EXPECT_TRUE(tab->appleGO->activeSelf());
  EXPECT_EQ(tab->appleText->text, Lang("To bind"));
  EXPECT_FALSE(settings->saveBtn->interactable());

  // Bind a phone: wrong inputs never reach the server, the logged code does.
  ASSERT_TRUE(tab->phoneBtn->Press());
  auto* alert = AccountSecurityAlert::instance;
  ASSERT_TRUE(alert && alert->IsShown());
  EXPECT_EQ(alert->type, AccountSecurityAlertType::BindPhone);
  EXPECT_EQ(alert->titleText->text, Lang("Binding mobile phone number"));
  auto* phone = alert->phoneAlert;
  ASSERT_TRUE(phone->gameObject()->activeInHierarchy());
  EXPECT_FALSE(alert->emailAlert->gameObject()->activeInHierarchy());
  struct Bad {
    std::string number, code, toast;
  };
  // The rows are, in order: ten digits in place of eleven, a letter l among the digits, no code, a
  // code one digit short and a code one digit long. The last three use a good number, so it is the
  // code that is refused.
  for (const Bad& b : std::vector<Bad>{{"1380013800", "123456", "PhoneNumberStyleErr"},
                                       {"13800l38000", "123456", "PhoneNumberStyleErr"},
                                       {"13800138000", "", "CodeInput"},
                                       {"13800138000", "12345", "CodeErrOrOutDate"},
                                       {"13800138000", "1234567", "CodeErrOrOutDate"}}) {
    SCOPED_TRACE(b.number + "/" + b.code);
    // Toast() is read right after the press, without waiting. A toast left from the row before
    // would hold the new one back in the queue, or pass for it where two rows expect the same
    // text.
    gc->fullScreenWarningAlert->Hide();
    phone->phoneInput->SetText(b.number);
    // Lifts the field's own length limit so that the seven-digit code of the last row arrives
    // whole and the dialog's check has to refuse it.
    phone->codeInput->characterLimit = 0;
    phone->codeInput->SetText(b.code);
    phone->confirmBtn->Press();
    EXPECT_EQ(Toast(), Lang(b.toast));
    EXPECT_TRUE(alert->IsShown());
  }
  // Checked after all five rows: the refusals came from the dialog itself, and no bind request
  // went out.
  EXPECT_TRUE(services.Http().RequestsTo("/api/account/profile/mobile/bind").empty());
  phone->phoneInput->SetText("13800138000");
  ASSERT_TRUE(phone->send.sendCodeBtn->Press());
  // The countdown begins in the press itself: the button is off and reads 60s before another frame
  // has run.
  EXPECT_FALSE(phone->send.sendCodeBtn->interactable());
  EXPECT_EQ(phone->send.codeTimeText->text, "60s");
  // The request has to be answered before the code is looked up, since the server logs it while
  // handling the send. The look-up key is the country code, a space and the number.
  ASSERT_TRUE(Settle());
  std::string code = services.Accounts().LastCode("+86 13800138000");
  ASSERT_EQ(code.size(), 6u);
  phone->codeInput->SetText(code);
  phone->confirmBtn->Press();
  // The dialog closes on the press, before the server has answered. The row behind it changes with
  // the answer, hence the wait on the next line. Its mask keeps three digits in front and four at
  // the end: 13800138000 becomes 138****8000.
  EXPECT_FALSE(alert->IsShown());
  ASSERT_TRUE(loop().RunUntil([&] { return tab->phoneText->text == "138****8000"; }, 10));
  EXPECT_EQ(services.Accounts().ProfileOf(LocalServices::kRiderAccount)->mobile, "13800138000");
  // The bound number also becomes the user name in the login state, in place of the e-mail address
  // the rider signed in with.
  EXPECT_EQ(LoginData::status().username(), "13800138000");

  // The e-mail row changes the address.
  ASSERT_TRUE(tab->emailBtn->Press());
  EXPECT_EQ(alert->type, AccountSecurityAlertType::ChangeEmail);
  auto* email = alert->emailAlert;
  email->emailInput->SetText("not-an-address");
  email->send.sendCodeBtn->Press();
  EXPECT_TRUE(Toasted(Lang("EmailStyleErr")));
  email->emailInput->SetText("new.rider@quorin.test");
  // That this press is taken shows the refused address above did not start the countdown: a button
  // that is counting down refuses the press.
  ASSERT_TRUE(email->send.sendCodeBtn->Press());
  ASSERT_TRUE(Settle());
  email->codeInput->SetText(services.Accounts().LastCode("new.rider@quorin.test"));
  email->confirmBtn->Press();
  ASSERT_TRUE(loop().RunUntil([&] { return tab->emailText->text == "n****r@quorin.test"; }, 10));

  // The password changes (the old one is checked by the server).
  ASSERT_TRUE(tab->changePasswordBtn->Press());
  EXPECT_EQ(alert->type, AccountSecurityAlertType::ChangePassword);
  auto* pw = alert->passwordAlert;
  EXPECT_TRUE(pw->oldPasswordInput->gameObject()->activeSelf());
  // The three attempts differ in one thing at a time: an empty old password, then a right old one
  // with a new one that is too short, then both good. The first two are answered by toasts, and
  // the dialog stays usable for the next try.
  pw->oldPasswordInput->SetText("");
  pw->newPasswordInput->SetText("n3w-pa55word");
  pw->confirmBtn->Press();
  EXPECT_TRUE(Toasted(Lang("Please enter your old password")));
  pw->oldPasswordInput->SetText(LocalServices::kRiderPassword);
  pw->newPasswordInput->SetText("short");
  pw->confirmBtn->Press();
  EXPECT_TRUE(Toasted(Lang("PasswordStyleErr")));
  pw->newPasswordInput->SetText("n3w-pa55word!");
  pw->confirmBtn->Press();
  ASSERT_TRUE(loop().RunUntil([&] { return !alert->IsShown(); }, 10));
  EXPECT_TRUE(Toasted(Lang("Login password is changed2")));
  // The account server holds the password as its MD5 digest, so the new text is digested for the
  // comparison. The account is still found under its first name although its phone and e-mail have
  // changed.
  EXPECT_TRUE(services.Accounts().PasswordIs(LocalServices::kRiderAccount, StringExtension::ConvertToMD5("n3w-pa55word!")));

  // Leaving the tab never asks to save.
  settings->togglesList[0]->SetIsOn(true);
  // The account tab saves each change through its own dialog. The question about unsaved settings
  // would come up on infoConfirmAlert, so it must stay hidden while the container moves on to page
  // 0.
  loop().RunFrames(2);
  EXPECT_FALSE(gc->infoConfirmAlert->IsShown());
  EXPECT_EQ(settings->pageType, 0);
}

TEST_F(AccountPagesAppTest, RealNameVerificationSendsEncryptedCopiesAndShowsOnlyMaskedOnes) {
  // The local rider counts as verified by default. The name and the ID number are cleared before
  // the sign-in, so that the app reads an unverified profile from the start.
  services.Accounts().EditProfile(LocalServices::kRiderAccount,
                                  [](auto& p) { p.realName = p.idCard = ""; });
  SignIn();
  auto* tab = OpenAccountTab();
  ASSERT_NE(tab, nullptr);
  ASSERT_TRUE(tab->realNameVerificationBtn->Press());
  loop().RunFrames(3);
  auto* go = UIManager::instance->GetPage(UIPageType::RealNameVerificationUI);
  ASSERT_TRUE(go && go->activeInHierarchy());
  auto* page = go->GetComponent<RealNameVerificationUI>();
  // Unverified: no way to close, nothing to submit yet.
  EXPECT_FALSE(page->closeBtn->gameObject()->activeSelf());
  EXPECT_FALSE(page->confirmBtn->interactable());
  EXPECT_TRUE(page->bg->activeSelf());
  // The ID number ends in the check character X and carries the birth date in digits 7 to 14:
  // 19491231 gives the 1949-12-31 expected in the request. Typed with a small x, the same number
  // is refused with the warning and the confirm button stays off.
  const std::string name = "张小三", id = "11010519491231002X";
  Type(page->nameInput, name);
  Type(page->IDInput, "11010519491231002x");
  EXPECT_TRUE(page->warningTF->activeSelf());
  EXPECT_FALSE(page->confirmBtn->interactable());
  Type(page->IDInput, id);
  EXPECT_FALSE(page->warningTF->activeSelf());
  ASSERT_TRUE(page->confirmBtn->interactable());
  // The capture starts before the submit, so the log check further down covers the whole exchange
  // with the server.
  engine::Log::StartCapture();
  ASSERT_TRUE(page->confirmBtn->Press());
  ASSERT_TRUE(loop().RunUntil([&] { return !go->activeSelf(); }, 10));
  auto sent = services.Http().RequestsTo("/api/account/v1/verify/name");
  ASSERT_EQ(sent.size(), 1u);
  auto body = nlohmann::json::parse(sent[0].body);
  // The name's mask leaves the last character alone: three characters give two stars and the
  // third. The ID number keeps two characters at each end, with fourteen stars between them.
  EXPECT_EQ(body["show_name"], "**三");
  EXPECT_EQ(body["show_idcard"], "11**************2X");
  EXPECT_EQ(body["birth"], "1949-12-31");
  // The check copies are the credential cipher's, not the plain values.
  EXPECT_EQ(Util::DecryptCredential(body["name"]).value_or(""), name);
  // value_or turns a failed decryption into an empty text, which then fails the comparison and
  // does not throw. The two searches that follow make sure the plain values stand nowhere else in
  // the body either.
  EXPECT_EQ(Util::DecryptCredential(body["idcard"]).value_or(""), id);
  EXPECT_EQ(sent[0].body.find(name), std::string::npos);
  EXPECT_EQ(sent[0].body.find(id), std::string::npos);
  // The tab behind the page takes over the masked name, and so does the app's own user info: after
  // a verification the app keeps the masked ID number.
  ASSERT_TRUE(loop().RunUntil([&] { return tab->realNameVerificationText->text == "**三"; }, 10));
  EXPECT_TRUE(gc->userInfo.isNameAuthenticationCompleted);
  EXPECT_EQ(gc->userInfo.idCard, "11**************2X");
  for (const auto& line : engine::Log::Captured()) {
    EXPECT_EQ(line.find(name), std::string::npos) << line;
    EXPECT_EQ(line.find(id), std::string::npos) << line;
  }
  // Verified: the page opens with the masked values and a close button.
  ASSERT_TRUE(tab->realNameVerificationBtn->Press());
  // The page object is hidden and shown again, not rebuilt, so the `page` pointer from the first
  // visit is still good here.
  loop().RunFrames(3);
  EXPECT_TRUE(page->closeBtn->gameObject()->activeSelf());
  EXPECT_EQ(page->nameInput->text(), "**三");
  page->closeBtn->Press();
  EXPECT_FALSE(go->activeSelf());
}

TEST_F(AccountPagesAppTest, WeChatBindsSignsInLinkedAndTiesAnUnknownAccountToAPhone) {
  using engine::SimMainActivity;
  // The country list comes from the server in this test, where others fill Util::phoneInfos
  // directly. The +86 checked on the last request of the test is this row's.
  services.Accounts().SetPhoneCountriesJson(R"([{"length":11,"country":"China","tac":"+86"}])");
  SimMainActivity::Install();
  std::vector<std::string> minted;
  // The inner function is stored and runs long after this call, so it holds `openId` by value.
  // Each authorisation mints a new code, answers with status 0 and the code after the semicolon,
  // and notes the code in `minted` for the log check at the end.
  auto mint = [&](const std::string& openId) {
    SimMainActivity::authorize = [&, openId] {
      minted.push_back(services.Accounts().MintWeChatCode(openId));
      return "0;" + minted.back();
    };
  };
  // Capturing from before the sign-in means that each code minted in the test is looked for in the
  // lines of the whole run.
  engine::Log::StartCapture();
  SignIn();
  auto* tab = OpenAccountTab();
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->wechatText->text, Lang("To bind"));

  // Bound from the account tab.
  mint("wx-ann");
  ASSERT_TRUE(tab->wechatBtn->Press());
  ASSERT_TRUE(loop().RunUntil([&] { return tab->wechatText->text == "WeChat wx-ann"; }, 10));
  EXPECT_EQ(services.Accounts().ProfileOf(LocalServices::kRiderAccount)->wechatId, "wx-ann");

  // Cancelled and unreadable answers send nothing.
  size_t connects = services.Http().RequestsTo("/api/account/v1/wechat/connect").size();
  // "-2;" is the rider's cancel, and "oops;x" has no readable status. Both must end in the app:
  // the number of connect requests is compared with the count taken before the loop, as earlier
  // steps may have added to it.
  for (const char* answer : {"-2;", "oops;x"}) {
    SimMainActivity::authorize = [answer] { return std::string(answer); };
    WeChatLoginManager::Get()->LoginWeChat(false, false);
    loop().RunFrames(3);
  }
  EXPECT_EQ(services.Http().RequestsTo("/api/account/v1/wechat/connect").size(), connects);
  // The two toasts queue up, so they are awaited in the order they were raised: first that the
  // authorisation was cancelled, then that opening WeChat went wrong.
  EXPECT_TRUE(Toasted("取消授权"));
  EXPECT_TRUE(Toasted("打开微信异常"));

  // Signed out, the linked WeChat signs in as the rider.
  uint32_t rider = gc->userInfo.id;
  tab->quitLoginBtn->Press();
  ASSERT_TRUE(loop().RunUntil(
      [] { return engine::SceneManager::ActiveScene().buildIndex() == SceneFlow::kLoginScene; },
      20));
  // The page controller belongs to the login scene, so it is fetched after that scene has come up.
  // Its content shows later still, which is why contentShown is awaited before any button is used.
  auto* page = LoginPageCtrl::manager;
  ASSERT_TRUE(page && loop().RunUntil([&] { return page->contentShown; }, 30));
  loop().RunFrames(2);
  ASSERT_FALSE(GameController::manager->logined);
  ASSERT_TRUE(page->indexLoginUI->gameObject()->activeInHierarchy());
  // Without WeChat on the device the buttons go within a frame, and come back with it.
  engine::DeliverMessage("WeChatLoginManager", "OnCheckWeChatInstalled", "404");
  loop().RunFrames(1);
  EXPECT_FALSE(page->indexLoginUI->weixinLoginButton->gameObject()->activeSelf());
  engine::DeliverMessage("WeChatLoginManager", "OnCheckWeChatInstalled", "0");
  loop().RunFrames(1);
  ASSERT_TRUE(page->indexLoginUI->weixinLoginButton->gameObject()->activeSelf());
  mint("wx-ann");
  ASSERT_TRUE(page->indexLoginUI->weixinLoginButton->Press());
  ASSERT_TRUE(loop().RunUntil([] { return GameController::manager->logined; }, 10));
  // The account id is the proof of the link: WeChat leads back to the rider who bound it, not to a
  // new account.
  EXPECT_EQ(GameController::manager->userInfo.id, rider);
  auto logins = services.Logs().RequestsTo("/quorin/event/login/");
  ASSERT_FALSE(logins.empty());
  EXPECT_EQ(nlohmann::json::parse(logins.back().body), nlohmann::json({{"location", 1}, {"type", 2}}));

  // An unknown WeChat account is tied to a new phone number: the phone dialog, the SMS code,
  // then the registration signs in as the new account.
  GameController::manager->logined = false;
  // Together with the cleared `logined` this puts the app in a signed-out state without leaving
  // the scene: "Token" is the value that a real sign-out leaves under this key.
  engine::KeyValueStore::Get().SetString("Token", "Token");
  mint("wx-bob");
  WeChatLoginManager::Get()->LoginWeChat(false, true);
  AccountSecurityAlert* alert = nullptr;
  // The dialog may not exist before the server has said that the account is unknown, so the
  // pointer is fetched again on each poll, and the short-circuit keeps a null one from being
  // asked.
  ASSERT_TRUE(loop().RunUntil(
      [&] { return (alert = AccountSecurityAlert::instance) != nullptr && alert->IsShown(); }, 10));
  EXPECT_EQ(alert->type, AccountSecurityAlertType::BindPhone);
  alert->phoneAlert->phoneInput->SetText("13900139000");
  ASSERT_TRUE(alert->phoneAlert->send.sendCodeBtn->Press());
  ASSERT_TRUE(Settle());
  std::string sms = services.Accounts().LastCode("+86 13900139000");
  ASSERT_EQ(sms.size(), 6u);
  alert->phoneAlert->codeInput->SetText(sms);
  alert->phoneAlert->confirmBtn->Press();
  ASSERT_TRUE(loop().RunUntil([] { return GameController::manager->logined; }, 10));
  EXPECT_TRUE(Toasted(Lang("SIGN UP SUCCESSFUL")));
  // The new account is filed under the phone number. Its WeChat id and its rider id together show
  // that the registration tied the two and that the app is signed in as this account.
  auto bob = services.Accounts().ProfileOf("13900139000");
  ASSERT_TRUE(bob.has_value());
  EXPECT_EQ(bob->wechatId, "wx-bob");
  EXPECT_EQ(GameController::manager->userInfo.id, bob->id);
  auto check = services.Http().RequestsTo("/api/account/v1/wechat/mobile/code");
  ASSERT_FALSE(check.empty());
  EXPECT_EQ(check.back().Param("tac"), "+86");

  // No authorisation code reaches the log.
  for (const auto& line : engine::Log::Captured())
    for (const auto& code : minted) EXPECT_EQ(line.find(code), std::string::npos) << line;
  // The hook outlives the test, while the function in it refers to this test's locals, so it has
  // to be emptied before they go.
  SimMainActivity::authorize = nullptr;
}

// The bodies of the data points posted to the log server under `path`, once at least `atLeast`
// have arrived (they are posted from the request workers, after the page has moved on).
std::vector<nlohmann::json> DataPoints(LocalServices& services, const std::string& path, size_t atLeast = 1) {
  // Waits with the virtual clock frozen, so countdowns and toasts stand still while the log server
  // catches up. A timeout is not reported here: the caller sees it in the number of entries it
  // gets back.
  engine::MainLoop::Get().RunUntilFrozen([&] { return services.Logs().RequestsTo(path).size() >= atLeast; }, 10);
  std::vector<nlohmann::json> out;
  // With exceptions off, a body that is not JSON becomes a discarded value, which fails the
  // caller's comparison and does not end the test with a throw.
  for (const auto& r : services.Logs().RequestsTo(path)) out.push_back(nlohmann::json::parse(r.body, nullptr, false));
  return out;
}

// Walks one device through the life of its Apple credential: bound by sheet, used quietly,
// revoked, answered wrongly, cancelled, and at last used by a second Apple ID. The counts of
// sheets and of connect requests carry over from step to step, so the order of the steps matters.
TEST_F(AccountPagesAppTest, AppleBindsSignsInLinkedAndTiesAnUnknownIdentityToAPhone) {
  using engine::SimAppleSignIn;
  services.Accounts().SetPhoneCountriesJson(R"([{"length":11,"country":"China","tac":"+86"}])");
  std::vector<std::string> tokens;
  auto minter = services.Accounts().AppleTokenMinter();
  engine::Log::StartCapture();
  SignIn();
  SimAppleSignIn::Install();  // no earlier authorisation on this device
  SimAppleSignIn::deviceAppleId = "001.ann";
  SimAppleSignIn::sheet = SimAppleSignIn::SheetAnswer::Approve;
  // Passes each request on to the account server's own minter, so the token is one that the server
  // accepts, and keeps a copy for comparing with the requests and for the log check at the end.
  SimAppleSignIn::mint = [&](const std::string& user, const std::string& nonceHash) {
    tokens.push_back(minter(user, nonceHash));
    return tokens.back();
  };
  auto* tab = OpenAccountTab();
  ASSERT_NE(tab, nullptr);
  ASSERT_TRUE(tab->appleGO->activeSelf());

  // Bound from the account tab: no stored credential, so the quick attempt fails quietly and the
  // sheet asks the rider.
  ASSERT_TRUE(tab->appleBtn->Press());
  ASSERT_TRUE(loop().RunUntil([&] { return tab->appleText->text == "Apple 001.ann"; }, 10));
  // One attempt of each kind: the quick one finds no stored credential and the sheet takes over
  // within the same press.
  EXPECT_EQ(SimAppleSignIn::QuickLogins(), 1);
  EXPECT_EQ(SimAppleSignIn::SheetsShown(), 1);
  EXPECT_EQ(services.Accounts().ProfileOf(LocalServices::kRiderAccount)->appleId, "001.ann");
  EXPECT_TRUE(Toasted(Lang("Apple bound to succeed")));
  auto binds = DataPoints(services, "/quorin/event/apple/bind");
  ASSERT_EQ(binds.size(), 1u);
  EXPECT_EQ(binds[0], nlohmann::json({{"location", 2}}));
  // Every request carried its own nonce: the token names the hash the app sent.
  auto bind = services.Http().RequestsTo("/api/account/profile/bind/apple");
  ASSERT_EQ(bind.size(), 1u);
  // The bind request carries the newest token. The server accepts it because it was minted for the
  // nonce hash which the app passed along with this request.
  EXPECT_EQ(nlohmann::json::parse(bind[0].body).value("identityToken", ""), tokens.back());

  // Signed out, the login page's Apple button signs in as the rider with the stored credential.
  uint32_t rider = gc->userInfo.id;
  tab->quitLoginBtn->Press();
  ASSERT_TRUE(loop().RunUntil(
      [] { return engine::SceneManager::ActiveScene().buildIndex() == SceneFlow::kLoginScene && LoginPageCtrl::manager; },
      20));
  auto* page = LoginPageCtrl::manager;
  ASSERT_TRUE(loop().RunUntil([&] { return page->contentShown; }, 30));
  loop().RunFrames(2);
  ASSERT_FALSE(GameController::manager->logined);
  // Nothing is remembered: the choice page shows.
  ASSERT_TRUE(page->indexLoginUI->gameObject()->activeInHierarchy());
  ASSERT_TRUE(page->indexLoginUI->appleBtn->gameObject()->activeSelf());
  // Login events may still be arriving from the request workers. Waiting below for one more than
  // this count makes sure that the last entry is the one from the Apple button.
  const size_t loginsBefore = services.Logs().RequestsTo("/quorin/event/login/").size();
  ASSERT_TRUE(page->indexLoginUI->appleBtn->Press());
  ASSERT_TRUE(loop().RunUntil([] { return GameController::manager->logined; }, 10));
  EXPECT_EQ(GameController::manager->userInfo.id, rider);
  EXPECT_EQ(SimAppleSignIn::SheetsShown(), 1);  // quietly, no sheet
  auto logins = DataPoints(services, "/quorin/event/login/", loginsBefore + 1);
  ASSERT_FALSE(logins.empty());
  EXPECT_EQ(logins.back(), nlohmann::json({{"location", 1}, {"type", 2}}));

  // A revoked credential is noticed; the next quiet attempt fails over to the sheet.
  SimAppleSignIn::Revoke();
  loop().RunFrames(2);
  EXPECT_FALSE(SimAppleSignIn::Authorized());
  bool noticed = false;
  // The capture has run since the start of the test, so the line may stand anywhere in it. The
  // loop notes whether any line contains it.
  for (const auto& line : engine::Log::Captured()) noticed = noticed || line.find("[Apple] the Apple credential was revoked") != std::string::npos;
  EXPECT_TRUE(noticed);

  // Answers that are not this request's sign nothing in: a credential for another state, and a
  // replayed token minted for another nonce.
  GameController::manager->logined = false;
  engine::KeyValueStore::Get().SetString("Token", "Token");
  // The baseline for three attempts in a row: forged state, foreign nonce, cancelled sheet. None
  // of them may add a connect request, so the same number is compared after each group.
  size_t connects = services.Http().RequestsTo("/api/account/v1/apple/connect").size();
  // Starts a request and leaves it open: no frame runs before the forged answer is delivered, so
  // that answer arrives ahead of the simulated service's own. Its state is not the one the request
  // was made with, and it must fail for that reason.
  AppleLoginManager::Get()->AttemptQuickLogin(false);
  std::string forged = nlohmann::json{{"user", "001.ann"}, {"identityToken", "eA=="}, {"state", "forged"}}.dump();
  EXPECT_TRUE(engine::DeliverMessage("AppleLoginManager", "OnAppleCredential", forged));
  loop().RunFrames(3);  // the service's own answer now finds no request under way
  EXPECT_TRUE(Toasted("苹果登录失败"));
  // Ignores the app's nonce hash and mints for 64 letters a, which has the length of a SHA-256
  // digest in hex. The token is well formed, and it is the nonce alone that does not belong to
  // this request.
  SimAppleSignIn::mint = [&](const std::string& user, const std::string&) {
    tokens.push_back(minter(user, std::string(64, 'a')));
    return tokens.back();
  };
  AppleLoginManager::Get()->AttemptQuickLogin(false);
  loop().RunFrames(3);
  EXPECT_EQ(services.Http().RequestsTo("/api/account/v1/apple/connect").size(), connects);
  EXPECT_FALSE(GameController::manager->logined);

  EXPECT_EQ(SimAppleSignIn::SheetsShown(), 2);  // the revoked credential sent the second one to the sheet

  // A cancelled sheet says where to look; nothing is sent.
  SimAppleSignIn::deviceAppleId = "002.bob";
  // The device now has another Apple ID and the rider dismisses the sheet. The toast, which asks
  // the rider to check the Apple account in the settings, takes the place of the general failure
  // text seen above.
  SimAppleSignIn::sheet = SimAppleSignIn::SheetAnswer::Cancel;
  AppleLoginManager::Get()->AttemptQuickLogin(false);
  loop().RunFrames(4);
  EXPECT_TRUE(Toasted("请在设置中检查苹果账号登录状态"));
  EXPECT_EQ(services.Http().RequestsTo("/api/account/v1/apple/connect").size(), connects);

  // An unknown identity from the account login form (after both consents) is tied to a new
  // phone number, and the registration signs in as the new account.
  SimAppleSignIn::sheet = SimAppleSignIn::SheetAnswer::Approve;
  // Puts the honest minter back. With the fixed nonce still in place the sign-in below would be
  // refused as the one above was.
  SimAppleSignIn::mint = [&](const std::string& user, const std::string& nonceHash) {
    tokens.push_back(minter(user, nonceHash));
    return tokens.back();
  };
  LoginData::ChangeAlertPage(LoginAlertType::AccountLogin);
  loop().RunFrames(2);
  auto* form = page->loginAlertUI->accountLoginUI;
  ASSERT_TRUE(form->gameObject()->activeInHierarchy());
  ASSERT_TRUE(form->appleBtn->gameObject()->activeSelf());
  int sheets = SimAppleSignIn::SheetsShown();
  // Only the adult consent is missing, so the toast has to name that one. The sheet count stays as
  // it was: the consents are checked before Apple is asked.
  page->loginAlertUI->agreementToggle->SetIsOn(true);
  page->loginAlertUI->adultToggle->SetIsOn(false);
  form->appleBtn->Press();
  EXPECT_TRUE(Toasted(Lang("Please confirm below that you are over 14 years old")));
  loop().RunFrames(2);
  EXPECT_EQ(SimAppleSignIn::SheetsShown(), sheets);
  page->loginAlertUI->adultToggle->SetIsOn(true);
  ASSERT_TRUE(form->appleBtn->Press());
  // The press takes the login state to the quick-login page before any answer has come. The phone
  // dialog then follows once the server reports the identity as unknown.
  EXPECT_EQ(LoginData::status().pageType, LoginPageType::QuickLogin);
  AccountSecurityAlert* alert = nullptr;
  ASSERT_TRUE(loop().RunUntil(
      [&] { return (alert = AccountSecurityAlert::instance) != nullptr && alert->IsShown(); }, 10));
  EXPECT_EQ(alert->type, AccountSecurityAlertType::BindPhone);
  alert->phoneAlert->phoneInput->SetText("13700137000");
  ASSERT_TRUE(alert->phoneAlert->send.sendCodeBtn->Press());
  ASSERT_TRUE(Settle());
  std::string sms = services.Accounts().LastCode("+86 13700137000");
  ASSERT_EQ(sms.size(), 6u);
  alert->phoneAlert->codeInput->SetText(sms);
  alert->phoneAlert->confirmBtn->Press();
  ASSERT_TRUE(loop().RunUntil([] { return GameController::manager->logined; }, 10));
  EXPECT_TRUE(Toasted(Lang("SIGN UP SUCCESSFUL")));
  auto bob = services.Accounts().ProfileOf("13700137000");
  ASSERT_TRUE(bob.has_value());
  EXPECT_EQ(bob->appleId, "002.bob");
  EXPECT_EQ(GameController::manager->userInfo.id, bob->id);
  auto check = services.Http().RequestsTo("/api/account/v1/apple/mobile/code");
  // The request for the phone code already names the Apple ID and the token it came with, which is
  // how the server can tie the number to the identity when the registration follows.
  ASSERT_FALSE(check.empty());
  EXPECT_EQ(check.back().Param("appleCode"), "002.bob");
  EXPECT_EQ(check.back().Param("identityToken"), tokens.back());
  auto registered = DataPoints(services, "/quorin/event/register/");
  // Exactly one registration event for the whole test: the earlier sign-ins reached an account
  // that was already there and must not count as registrations.
  ASSERT_EQ(registered.size(), 1u);
  EXPECT_EQ(registered[0], nlohmann::json({{"is_apple_bind", true}, {"is_visitor", false}}));

  // Neither the tokens nor the Apple user ids reach the log.
  for (const auto& line : engine::Log::Captured()) {
    for (const auto& t : tokens) EXPECT_EQ(line.find(t), std::string::npos) << line;
    EXPECT_EQ(line.find("001.ann"), std::string::npos) << line;
    EXPECT_EQ(line.find("002.bob"), std::string::npos) << line;
  }
}

TEST_F(AccountPagesAppTest, TheHomeAvatarOpensMyInfoWithItsDetailsCardTabsAndBodyData) {
  using json = nlohmann::json;
  // The catalogue names the two expired helmets; the third is still good.
  auto item = [](const std::string& eid, const std::string& name, int64_t end) {
    // An end of 0 stands for an item without a time limit, and its start is then 0 as well. An end
    // of 2 lies just after the start of 1970, so h1 and h2 are long expired whatever the current
    // date is.
    return json{{"eid", eid},   {"rid", "r-" + eid}, {"name", name}, {"season", 1},           {"addition", 0},
                {"state", 1},   {"level", 1},        {"validity_start_at", end ? 1 : 0}, {"validity_end_at", end}};
  };
  json catalogue = json::array(
      {{{"type", "helmet"}, {"items", {item("h1", "Red Helmet", 2), item("h2", "Blue Helmet", 2), item("h3", "Green Helmet", 0)}}}});
  // Routed before the sign-in, so the app meets this catalogue from its first read on. The handler
  // holds the catalogue by value because the server belongs to the fixture and outlives the test's
  // body.
  services.Http().Route("GET", "/api/v2/match/equipment/catalog", [catalogue](const auto&) {
    return testing::LocalHttpServer::Reply::Json(json{{"code", 200}, {"data", catalogue}}.dump());
  });
  services.Http().Route("POST", "/api/v2/match/equipment/apply",
                        [](const auto&) { return testing::LocalHttpServer::Reply::Json(R"({"code":200,"data":{}})"); });
  SignIn();
  // Changed on the server after the app has signed in. The name "Ann" on the card can therefore
  // come only from a profile read made later, not from what the sign-in brought.
  services.Accounts().EditProfile(LocalServices::kRiderAccount, [](auto& p) {
    p.nickname = "Ann";
    p.sex = 0;
  });
  ASSERT_TRUE(HomepageUI::instance);
  // The rider's last touch began on the home page's free area, where it orbits the showroom (a
  // touch that began on the page, its buttons or its showroom picture, holds the orbit).
  std::optional<engine::Vector2> free;
  // Scans the screen in steps of 40 from the upper right and stops at the first point where the
  // raycast meets nothing. `!free` in both loop conditions ends both loops at once.
  for (float y = 980; y > 100 && !free; y -= 40)
    for (float x = 1800; x > 120 && !free; x -= 40)
      if (!engine::ui::EventSystem::Raycast({x, y})) free = engine::Vector2{x, y};
  ASSERT_TRUE(free);
  // Began and ended are given a frame each, so the input handling sees them as two separate phases
  // of one touch.
  engine::ui::Input::TouchBegan(0, *free);
  loop().RunFrames(1);
  engine::ui::Input::TouchEnded(0, *free);
  loop().RunFrames(1);
  ASSERT_TRUE(HomepageUI::instance->avatarAlertBtn->Press());
  loop().RunFrames(2);
  auto* pageGo = UIManager::instance->GetPage(UIPageType::MyInfoUI);
  ASSERT_NE(pageGo, nullptr);
  auto* page = pageGo->GetComponent<MyInfoUI>();
  ASSERT_TRUE(page && pageGo->activeInHierarchy());
  auto* card = page->detailInfo;
  // Placeholders until the profile answers, then the rider's own values.
  EXPECT_TRUE(card->gameObject()->activeInHierarchy());
  // The check above ran while the profile was still on its way. From here on the card must show
  // the answered values: sex 0 picks the first gender sprite, and sex 1 later picks the second.
  ASSERT_TRUE(Settle());
  EXPECT_EQ(card->nameText->text, "Ann");
  EXPECT_EQ(card->genderImg->sprite, card->genderSprites[0]);
  EXPECT_EQ(card->followNumText->text, "1");  // the one rider of the following list
  EXPECT_EQ(card->fansNUMText->text, "2");     // and the two of the fans list
  // The medals count a new one.
  ContentApi::contentData.homepageMsgInfo.isHaveNewMedal = true;
  // The flag alone changes nothing on an open page. The message is what makes the page look at it
  // again.
  gc->tinyMsgHub.Publish(MedalRefreshMsg{});
  EXPECT_TRUE(CmeraOrbit::IsFreeze);  // tab 0 turns the showroom

  // Both tabs are seen as tabs: the one that is off keeps a plate of its own, darker than the
  // chosen one's.
  {
    engine::render::Renderer renderer(1920, 1080);
    renderer.DrawFrame();
    const engine::Image frame = renderer.FrameImage();
    auto plate = [&](int i) {
      const engine::Rect r = engine::ui::RectTransform::WorldRectOf(page->toggles[static_cast<size_t>(i)]->gameObject());
      // Samples the tab's plate 6 pixels in from its left edge at half height, clear of the
      // caption in the middle. UI rectangles count y from the bottom and image rows from the top,
      // hence the 1080 minus.
      return frame.GetPixel(static_cast<int>(r.x + 6), static_cast<int>(1080 - (r.y + r.height / 2)));
    };
    for (auto* t : page->toggles) EXPECT_TRUE(engine::render::LayoutCheck::ShowsItself(frame, t->gameObject()));
    // Adds up the three colour channels as a simple brightness. The chosen tab must lead by more
    // than 60, so a difference that nobody could see does not pass.
    EXPECT_GT(plate(0).r + plate(0).g + plate(0).b, plate(1).r + plate(1).g + plate(1).b + 60);
  }
  // Tabs: the medal dot shows until the medals tab is on; choosing the shown tab does nothing.
  EXPECT_EQ(page->pageType, 0);
  EXPECT_TRUE(page->medalRemindImg->gameObject()->activeSelf());
  page->toggles[1]->SetIsOn(true);
  EXPECT_EQ(page->pageType, 1);
  EXPECT_FALSE(page->pages[0]->activeSelf());
  EXPECT_TRUE(page->pages[1]->activeSelf());
  // Being on the medals tab hides the dot but does not use it up: the flag for a new medal is
  // still set, and the dot is back once tab 0 is chosen again.
  EXPECT_FALSE(page->medalRemindImg->gameObject()->activeSelf());
  EXPECT_FALSE(CmeraOrbit::IsFreeze);
  // The chosen tab in white on the accent, the other in grey (the tabs' one look).
  EXPECT_EQ(page->togglesText[1]->color, engine::Color::White());
  EXPECT_EQ(page->togglesBg[1]->color, Util::AccentColor());
  EXPECT_NE(page->togglesText[0]->color, engine::Color::White());
  page->toggles[0]->SetIsOn(true);
  EXPECT_EQ(page->pageType, 0);
  EXPECT_TRUE(page->medalRemindImg->gameObject()->activeSelf());
  EXPECT_TRUE(card->gameObject()->activeInHierarchy());

  // A rower sees the first tab only, until the machine changes and the home page says so.
  ConnectMode mode = ConnectMode::Rower;
  auto kept = SceneFlow::connectMode;
  // Replaces the app's source of the connected machine with a local variable. It is held by
  // reference, so the test can switch machines by assignment, and the saved hook has to go back
  // before the variable is gone.
  SceneFlow::connectMode = [&mode] { return mode; };
  gc->tinyMsgHub.Publish(FreshMyInfoUIStatus{});
  EXPECT_FALSE(page->toggles[1]->gameObject()->activeSelf());
  mode = ConnectMode::Bicycle;
  gc->tinyMsgHub.Publish(FreshMyInfoUIStatus{});
  EXPECT_TRUE(page->toggles[1]->gameObject()->activeSelf());
  SceneFlow::connectMode = kept;

  // A changed avatar reads the profile again; its expired items are named and replaced.
  ASSERT_TRUE(Settle());
  services.Accounts().EditProfile(LocalServices::kRiderAccount, [](auto& p) {
    p.sex = 1;
    p.expiredEquipment = {"h1", "h2"};
  });
  // Counts from before the change, so that what follows is measured as a difference: two expired
  // items must lead to two apply requests and to a single further profile read.
  size_t applied = services.Http().RequestsTo("/api/v2/match/equipment/apply").size();
  size_t infos = services.Http().RequestsTo("/api/v2/match/profile/info").size();
  gc->tinyMsgHub.Publish(AvatarRefresh{});
  ASSERT_TRUE(loop().RunUntil([&] { return gc->infoConfirmAlert->IsShown(); }, 10));
  EXPECT_EQ(gc->infoConfirmAlert->contentText->text, "Your gear \"Red Helmet\",\"Blue Helmet\" has expired and can no longer be used");
  ASSERT_TRUE(loop().RunUntil(
      [&] { return services.Http().RequestsTo("/api/v2/match/equipment/apply").size() >= applied + 2; }, 10));
  ASSERT_TRUE(Settle());
  auto applies = services.Http().RequestsTo("/api/v2/match/equipment/apply");
  // The wait above proves at least two requests. After Settle the exact count shows that no third
  // one followed.
  EXPECT_EQ(applies.size(), applied + 2);
  EXPECT_EQ(services.Http().RequestsTo("/api/v2/match/profile/info").size(), infos + 1);
  // Both requests put on h3: the two expired items are helmets, and h3 is the one helmet in the
  // catalogue that is still good.
  for (size_t i = applied; i < applies.size(); ++i)
    EXPECT_EQ(applies[i].body, R"({"type":"helmet","eid":"h3","visible":false})") << i;
  EXPECT_EQ(card->genderImg->sprite, card->genderSprites[1]);
  gc->infoConfirmAlert->confirmBtn->Press();
  ASSERT_TRUE(Settle());

  // The edit panel closes on its buttons; the body data page opens from the card.
  card->editInfoBtn->Press();
  EXPECT_TRUE(card->editInfoPanel->activeSelf());
  card->editInfoBtnList[1]->Press();
  EXPECT_FALSE(card->editInfoPanel->activeSelf());
  ASSERT_TRUE(card->modifyBtn->Press());
  loop().RunFrames(2);
  auto* body = UIManager::instance->GetPage(UIPageType::BodyData);
  ASSERT_TRUE(body && body->activeInHierarchy());
  UIManager::instance->HidePage(UIPageType::BodyData);

  // Back: tab 0 again, the home page alone, the showroom's angles reset once.
  page->toggles[1]->SetIsOn(true);
  // Cleared by hand so that the reset seen below can only have been asked for by the Back button.
  // The orbit takes the flag down again when it applies the reset, which the later check relies
  // on.
  CmeraOrbit::IsMyInfo = false;
  // The home showroom's orbit, turned by a drag beforehand, takes the reset on its next frame.
  CmeraOrbit* orbit = CmeraOrbit::manager;
  ASSERT_NE(orbit, nullptr);
  // Sets both the current and the target angles, as a finished drag would. Had they been 0
  // already, the checks for 0 after Back would hold without any reset.
  orbit->targetEulerAngle = orbit->eulerAngle = {20, 45, 0};
  ASSERT_TRUE(page->backBtn->Press());
  loop().RunFrames(2);
  EXPECT_EQ(page->pageType, 0);
  EXPECT_FALSE(pageGo->activeInHierarchy());
  EXPECT_FALSE(CmeraOrbit::IsMyInfo) << "the reset is taken once";
  EXPECT_FLOAT_EQ(orbit->targetEulerAngle.y, 0);
  EXPECT_FLOAT_EQ(orbit->eulerAngle.x, 0);
  ASSERT_TRUE(UIManager::instance->GetPage(UIPageType::HomePage)->activeInHierarchy());
}

TEST_F(AccountPagesAppTest, TheGuestPanelOnTheHomePageAsksTheConsentsBeforeWeChat) {
  using engine::SimMainActivity;
  SignIn();
  SimMainActivity::Install();
  // The answer is a cancel, so the test can count the attempts to open WeChat while the rider
  // stays signed in as before.
  SimMainActivity::authorize = [] { return std::string("-2;"); };
  // The rider is a guest of this run: the home page's gated entries open the login panel.
  gc->haveGuest = true;
  // CheckShowGuestLogin is called with the guest flags set and the guest's id equal to the
  // signed-in rider's. Its true result means the panel was opened.
  gc->bGuestLogined = true;
  gc->guestUid = gc->userInfo.id;
  ASSERT_TRUE(gc->CheckShowGuestLogin());
  loop().RunFrames(2);
  auto* panelGo = gc->loginInHomePagePanel;
  ASSERT_TRUE(panelGo && panelGo->activeInHierarchy());
  auto* panel = panelGo->GetComponent<LoginInHomePagePanel>();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->wechatBtn->gameObject()->activeSelf());
  EXPECT_TRUE(panel->appleBtn->gameObject()->activeSelf());
  panel->agreementToggle->SetIsOn(false);
  panel->wechatBtn->Press();
  EXPECT_TRUE(Toasted(Lang("agreePolicy")));
  // With the agreement off, the press has to stop at the toast. The counter shows that WeChat was
  // not asked at all.
  EXPECT_EQ(SimMainActivity::WechatLogins(), 0);
  panel->agreementToggle->SetIsOn(true);
  panel->adultToggle->SetIsOn(true);
  ASSERT_TRUE(panel->wechatBtn->Press());
  EXPECT_FALSE(panelGo->activeSelf());  // the panel leaves before the sign-in starts
  loop().RunFrames(3);
  EXPECT_EQ(SimMainActivity::WechatLogins(), 1);
  EXPECT_TRUE(Toasted("取消授权"));
  auto logins = services.Logs().RequestsTo("/quorin/event/login/");
  ASSERT_FALSE(logins.empty());
  // The panel reports itself as location 3, where the same sign-in from the login page reports 1
  // in the WeChat test.
  EXPECT_EQ(nlohmann::json::parse(logins.back().body), nlohmann::json({{"location", 3}, {"type", 2}}));
  SimMainActivity::authorize = nullptr;
}

TEST_F(AccountPagesAppTest, ThePhoneDialogAsksTheConsentsInOrderAndCountsDownSixtySeconds) {
  SignIn();
  Util::phoneInfos = {{11, "China", "+86"}};
  Util::selectPhoneInfo = Util::phoneInfos[0];
  // The dialog does no sending of its own here: both callbacks merely note what they are given, so
  // the test can see when each one is called and with what.
  std::vector<std::string> sent, confirmed;
  auto* alert = AccountSecurityAlert::Get();
  ASSERT_NE(alert, nullptr);
  alert->OpenView(
      AccountSecurityAlertType::BindPhone,
      [&](const AccountSecurityInfo& i) { confirmed.push_back(i.code); },
      [&](const AccountSecurityInfo& i) { sent.push_back(i.tac + " " + i.accout); }, true, true);
  auto* phone = alert->phoneAlert;
  EXPECT_TRUE(alert->adultGo->activeSelf());
  EXPECT_FALSE(alert->tipText->gameObject()->activeSelf());
  phone->phoneInput->SetText("13800138000");
  phone->codeInput->SetText("123456");
  // Both consents are off, yet one press brings up one toast, the age question. The agreement is
  // asked for on the next press, after the first consent is given. The toast is hidden before each
  // press because it is read without waiting.
  gc->fullScreenWarningAlert->Hide();
  phone->confirmBtn->Press();
  EXPECT_EQ(Toast(), Lang("Please confirm below that you are over 14 years old"));
  alert->adultToggle->SetIsOn(true);
  gc->fullScreenWarningAlert->Hide();
  phone->confirmBtn->Press();
  EXPECT_EQ(Toast(), Lang("agreePolicy"));
  EXPECT_TRUE(confirmed.empty());

  // The send-code button counts 60 s and is idle again after them; a second tap while it
  // counts does nothing.
  ASSERT_TRUE(phone->send.sendCodeBtn->Press());
  // The press is refused while the button counts, so the callback has been called once and `sent`
  // has a single entry of country code and number.
  EXPECT_FALSE(phone->send.sendCodeBtn->Press());
  EXPECT_EQ(sent, std::vector<std::string>{"+86 13800138000"});
  // After 30.5 s thirty whole seconds are gone and 30s is shown. Another 30.5 s makes 61 in all,
  // past the 60. The half seconds keep both checks away from the moment the text changes.
  loop().RunFor(30.5);
  EXPECT_EQ(phone->send.codeTimeText->text, "30s");
  loop().RunFor(30.5);
  EXPECT_TRUE(phone->send.sendCodeBtn->interactable());
  EXPECT_EQ(phone->send.codeTimeText->text, Lang("SendCode"));
  // A failed send makes it idle at once.
  ASSERT_TRUE(phone->send.sendCodeBtn->Press());
  LoginEventMsg failed;
  // The countdown has only just begun again when this message reports the failure. The button must
  // come free in the handling of the message, without waiting for the 60 s or for a frame.
  failed.event = LoginViewEvent::NetError;
  gc->tinyMsgHub.Publish(failed);
  EXPECT_TRUE(phone->send.sendCodeBtn->interactable());

  // The age consent is still on from above, so this was the last thing missing. The code typed at
  // the beginning is still in its field and is what the confirm callback receives.
  alert->agreementToggle->SetIsOn(true);
  phone->confirmBtn->Press();
  EXPECT_EQ(confirmed, std::vector<std::string>{"123456"});
  EXPECT_FALSE(alert->IsShown());
}

TEST_F(AccountPagesAppTest, SignOutForgetsTheAccountAndTheConsents) {
  SignIn();
  auto& store = engine::KeyValueStore::Get();
  // The stored value repeats the key's own name. The default "--" is a text that is not stored
  // there, so reading it back after the sign-out means the key is gone.
  ASSERT_EQ(store.GetString("QRNlogin", "--"), "QRNlogin");
  auto* tab = OpenAccountTab();
  ASSERT_NE(tab, nullptr);
  // Both consents are switched on first; otherwise finding them off after the sign-out would show
  // nothing.
  LoginData::ChangeProtocalStatus(true);
  LoginData::ChangeAdultStatus(true);
  engine::Log::StartCapture();
  std::string token = gc->serverToken;
  // An empty text is found at the start of every string, so with an empty token the log check at
  // the end would fail on each line. The token is read before the sign-out for the same check.
  ASSERT_FALSE(token.empty());
  tab->quitLoginBtn->Press();
  ASSERT_TRUE(loop().RunUntil(
      [] { return engine::SceneManager::ActiveScene().buildIndex() != SceneFlow::kHomeScene; },
      10));
  loop().RunFrames(5);
  EXPECT_FALSE(GameController::manager->logined);
  EXPECT_EQ(store.GetString("QRNlogin", "--"), "--");
  // The key is not deleted but set back to the word "Token", which stands for having no remembered
  // sign-in.
  EXPECT_EQ(store.GetString("Token", ""), "Token");
  for (const char* key : {"NEWusername", "QRNusername", "NEWpassword", "QRNnickname", "UserID"})
    EXPECT_FALSE(store.HasKey(key)) << key;
  EXPECT_FALSE(LoginData::status().agreeProtocal);
  EXPECT_FALSE(LoginData::status().agreeAdult);
  for (const auto& line : engine::Log::Captured())
    EXPECT_EQ(line.find(token), std::string::npos) << line;
}

TEST_F(AccountPagesAppTest, DeletionFromTheAccountTabLeavesOnlyTheConsents) {
  SignIn();
  auto& store = engine::KeyValueStore::Get();
  auto* tab = OpenAccountTab();
  ASSERT_NE(tab, nullptr);
  LoginData::ChangeProtocalStatus(true);
  LoginData::ChangeAdultStatus(true);
  tab->deleteAccountBtn->Press();
  ASSERT_TRUE(gc->maxConfirmAlert->IsShown());
  // In this first dialog the way forward is on the button named cancleBtn; in the second dialog it
  // is on confirmBtn. Pressing the same one twice would not get through.
  gc->maxConfirmAlert->cancleBtn->Press();  // "NEXT"
  ASSERT_TRUE(tab->checkEmail->gameObject()->activeSelf());
  // The password is checked by the server before the last question appears, hence the wait for the
  // dialog to come up a second time.
  tab->checkEmail->passwordInput->SetText(LocalServices::kRiderPassword);
  tab->checkEmail->verifyBtn->Press();
  ASSERT_TRUE(loop().RunUntil([&] { return gc->maxConfirmAlert->IsShown(); }, 10));
  gc->maxConfirmAlert->confirmBtn->Press();  // "YES"
  ASSERT_TRUE(
      loop().RunUntil([] { return engine::SceneManager::ActiveScene().buildIndex() == 0; }, 10));
  // The account is gone on the server as well as on the device. The consents checked at the end
  // stay on, unlike after a plain sign-out, which clears them.
  EXPECT_FALSE(services.Accounts().HasAccount(LocalServices::kRiderAccount));
  EXPECT_FALSE(store.HasKey("QRNlogin"));
  EXPECT_EQ(store.GetString("Token", ""), "Token");
  for (const char* key :
       {"NEWusername", "QRNusername", "NEWpassword", "QRNnickname", "UserID", "QRNavatar"})
    EXPECT_FALSE(store.HasKey(key)) << key;
  EXPECT_TRUE(LoginData::status().agreeProtocal);
  EXPECT_TRUE(LoginData::status().agreeAdult);
}

TEST_F(AccountPagesAppTest, ANewAccountCreatesItsPlayerAndLandsHome) {
  SignIn();
  // Makes the signed-in rider look like an account that has just registered: not verified, the
  // profile at step 1 and a nickname given by the server.
  services.Accounts().EditProfile(LocalServices::kRiderAccount, [](auto& p) {
    p.realName = p.idCard = "";
    p.completeStep = 1;
    p.nickname = "qx13800138000";
  });
  bool refreshed = false;
  // The edit above happened on the server alone. Reading the user info again brings it into the
  // app before the page opens, since the page fills its form from there.
  AccountApi::GetUserInfo([&] { refreshed = true; });
  ASSERT_TRUE(loop().RunUntil([&] { return refreshed; }, 10));
  // Fixes the date that the birthday fields measure against, so a date in the future is corrected
  // to the same day on each run.
  PersonalInfoUI::today = [] { return sync_messages::Birthday{2026, 12, 27}; };
  UIManager::instance->ShowPage(UIPageType::CreatePlayer);
  loop().RunFrames(3);
  auto* go = UIManager::instance->GetPage(UIPageType::CreatePlayer);
  ASSERT_TRUE(go && go->activeInHierarchy());
  auto* page = go->GetComponent<CreatePlayerUI>();
  auto* info = go->GetComponentInChildren<PersonalInfoUI>();
  ASSERT_TRUE(page && info);
  // Unverified: the real-name page comes on top.
  auto* realName = UIManager::instance->GetPage(UIPageType::RealNameVerificationUI);
  EXPECT_TRUE(realName && realName->activeInHierarchy());
  // The server's default nickname is offered for editing; the stored values fill the form.
  EXPECT_EQ(info->nickNameInput->text(), "");
  EXPECT_FALSE(info->nickNameInput->readOnly);
  EXPECT_EQ(info->yearInput->text(), "1990");
  EXPECT_EQ(info->heightInput->text(), "175");
  EXPECT_TRUE(info->targetToggles[1]->isOn());
  loop().RunFrames(1);
  // All other fields are filled, but the nickname is empty, and that is enough to keep the button
  // off.
  EXPECT_FALSE(page->nextBtn->interactable());

  struct Edit {
    engine::ui::InputField* input;
    std::string typed, shown;
  };
  // Each row edits the form as the rows before left it. In February the 31st becomes 29 in 2020
  // and 28 in 2019. Against a today of 2026-12-27, the year 2027 becomes 2026, month 13 becomes 12
  // and day 31 becomes 27. Height stops at 230, weight starts at 30.0 and is rounded to one
  // decimal, and years start at 1910. The last values, 1910-1-5, 230 and 64.3, are the ones sent
  // further down.
  for (const Edit& e : std::vector<Edit>{{info->monthInput, "2", "2"},
                                         {info->yearInput, "2020", "2020"},
                                         {info->dayInput, "31", "29"},
                                         {info->yearInput, "2019", "2019"},
                                         {info->dayInput, "29", "28"},
                                         {info->yearInput, "2027", "2026"},
                                         {info->monthInput, "13", "12"},
                                         {info->dayInput, "31", "27"},
                                         {info->heightInput, "250", "230"},
                                         {info->weightInput, "20", "30.0"},
                                         {info->weightInput, "heavy", ""},
                                         {info->weightInput, "64.26", "64.3"},
                                         {info->yearInput, "1890", "1910"},
                                         {info->monthInput, "0", "1"},
                                         {info->dayInput, "5", "5"}}) {
    SCOPED_TRACE(e.typed);
    Type(e.input, e.typed);
    EXPECT_EQ(e.input->text(), e.shown);
  }
  // A nickname with a space never reaches the server.
  Type(info->nickNameInput, "New Rider");
  // The button follows the form in the page's update, so a frame has to pass before it can be
  // read.
  loop().RunFrames(1);
  ASSERT_TRUE(page->nextBtn->interactable());
  page->nextBtn->Press();
  EXPECT_TRUE(gc->infoConfirmAlert->IsShown());
  EXPECT_TRUE(services.Http().RequestsTo("/api/v2/match/profile/complete").empty());
  gc->infoConfirmAlert->confirmBtn->Press();

  int homeMessages = 0;
  auto homeToken = gc->tinyMsgHub.Subscribe<HomepageUIMessage>(
      [&](const HomepageUIMessage&) { ++homeMessages; });
  Type(info->nickNameInput, "New_Rider");
  // Under the form the rider picks the showroom rider's skin colour and starter bike: taps on
  // the second colour and the third bike are sent with the profile.
  UIManager::instance->HidePage(UIPageType::RealNameVerificationUI);
  loop().RunFrames(1);
  // The introduction stands over the form and takes its taps until GO.
  ASSERT_TRUE(page->createPlayerTips->activeSelf());
  // An empty answer means that the object can be clicked; any other text is the reason why not.
  // Here a reason is wanted, as the introduction covers the field.
  ASSERT_NE(engine::ui::EventSystem::WhyNotClickable(info->nickNameInput->gameObject()), "");
  ASSERT_TRUE(engine::ui::EventSystem::Click(page->tipsGoBtn->gameObject()));
  EXPECT_FALSE(page->createPlayerTips->activeSelf());
  auto* looks = go->GetComponentInChildren<AppearanceBikeUI>();
  ASSERT_NE(looks, nullptr);
  ASSERT_EQ(looks->colorSelectItems.size(), 6u);
  ASSERT_EQ(looks->bikeSelectItems.size(), 3u);
  // The items count from 0: colour item 1 is sent as skin 1, and bike item 2 is the third bike,
  // E10003. Real clicks are used, so an item covered by something else would fail here.
  for (engine::GameObject* item : {looks->colorSelectItems[1]->gameObject(), looks->bikeSelectItems[2]->gameObject()}) {
    ASSERT_EQ(engine::ui::EventSystem::WhyNotClickable(item), "");
    ASSERT_TRUE(engine::ui::EventSystem::Click(item));
  }
  loop().RunFrames(1);
  // Lets pass all layout findings but one kind: an overlap with the colour and bike picker on
  // either side. Joining the two paths makes one search cover both.
  for (const auto& f : engine::render::LayoutCheck::RunOn(go))
    EXPECT_EQ(f.kind == engine::render::LayoutFinding::Kind::Overlap && (f.path + f.other).find("AppearanceBikeUI") != std::string::npos,
              false)
        << f.Describe();
  ASSERT_TRUE(page->nextBtn->Press());
  ASSERT_TRUE(loop().RunUntil([&] { return !go->activeSelf(); }, 10));
  auto sent = services.Http().RequestsTo("/api/v2/match/profile/complete");
  ASSERT_EQ(sent.size(), 1u);
  // Compared as text, so the order of the fields and the form of the numbers count too: 230.0 and
  // 64.3 with one decimal, and the date without leading zeros.
  EXPECT_EQ(sent[0].body,
            R"({"nickname":"New_Rider","birthday":"1910-1-5","height":230.0,"weight":64.3,)"
            R"("country":"CN","sex":1,"skin":1,"eid":"E10003"})");
  EXPECT_EQ(services.Accounts().ProfileOf(LocalServices::kRiderAccount)->completeStep, 2);
  EXPECT_EQ(gc->userInfo.nickname, "New_Rider");
  EXPECT_EQ(gc->userInfo.completeStep, sync_messages::CreatePlayerState::CompleteInfo);
  // The bike picked is the new rider's own from then on: worn in the refreshed profile, as the
  // account keeps it.
  ASSERT_EQ(gc->userInfo.equipmentDict.count("bicycle"), 1u);
  EXPECT_EQ(gc->userInfo.equipmentDict.at("bicycle").eid, "E10003");
  EXPECT_EQ(gc->userInfo.equipmentDict.at("bicycle").rid, "RM_B_BASIC03");
  EXPECT_EQ(services.Accounts().ProfileOf(LocalServices::kRiderAccount)->equipment["normal"]["bicycle"].value("eid", ""),
            "E10003");
  // The completed profile tells the home page once. A second message would mean that the page had
  // finished twice.
  EXPECT_EQ(homeMessages, 1);
  // The subscriber refers to a local counter, so it is taken off the hub before the test's body
  // ends.
  gc->tinyMsgHub.Unsubscribe(homeToken);
  PersonalInfoUI::today = nullptr;
}

TEST_F(AccountPagesAppTest, OnTheGlobalServerThePlayerPicksACountryFromTheListStartingAtTheRegion) {
  SignIn();
  // Switched after the sign-in, which has thus run with the usual server type. The player page
  // reads the type when it opens.
  gc->gameServerType = GameServerType::Global;
  CountryMan::regionName = [] { return std::string("Norway"); };
  // Parsing is what looks up the region's place in the list, so the hook above must be set first.
  // At the end the hook is cleared and the list parsed once more, so the shared instance does not
  // keep Norway for later tests.
  CountryMan::Get().ParseCountries();
  services.Accounts().EditProfile(LocalServices::kRiderAccount, [](auto& p) {
    p.completeStep = 1;
    p.nickname = "qx13800138000";
  });
  bool refreshed = false;
  AccountApi::GetUserInfo([&] { refreshed = true; });
  ASSERT_TRUE(loop().RunUntil([&] { return refreshed; }, 10));
  UIManager::instance->ShowPage(UIPageType::CreatePlayer);
  loop().RunFrames(3);
  auto* go = UIManager::instance->GetPage(UIPageType::CreatePlayer);
  ASSERT_TRUE(go && go->activeInHierarchy());
  auto* page = go->GetComponent<CreatePlayerUI>();
  auto* info = go->GetComponentInChildren<PersonalInfoUI>();
  ASSERT_TRUE(page && info);
  const auto& list = CountryMan::Get().countryList;
  // The drop-down has one option per country in the same order, which is why an index found in the
  // list can be given to the drop-down below.
  ASSERT_EQ(info->countryDropDown->options().size(), list.size());
  int norway = CountryMan::Get().curCountryIndex;
  ASSERT_GE(norway, 0);
  EXPECT_EQ(info->countryDropDown->value(), norway);
  // Looked up by name, as the place in the list may change with the data. A missing country leaves
  // -1 and stops the test at the check that follows.
  int belgium = -1;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].fullName == "Belgium") belgium = static_cast<int>(i);
  ASSERT_GE(belgium, 0);
  info->countryDropDown->SetValue(belgium);
  Type(info->nickNameInput, "Nora");
  loop().RunFrames(1);
  ASSERT_TRUE(page->nextBtn->Press());
  ASSERT_TRUE(loop().RunUntil([&] { return !services.Http().RequestsTo("/api/v2/match/profile/complete").empty(); }, 10));
  auto body = nlohmann::json::parse(services.Http().RequestsTo("/api/v2/match/profile/complete")[0].body);
  EXPECT_EQ(body.value("country", ""), "BE");
  CountryMan::regionName = nullptr;
  CountryMan::Get().ParseCountries();
}

TEST_F(AccountPagesAppTest, BodyDataClampsSavesThroughTheProfileAndCountsHeightChanges) {
  SignIn();
  // Leaves one height change for the year. The dialog names this number, and a save that the
  // server accepts uses it up.
  gc->heightCount = 1;
  UIManager::instance->ShowPage(UIPageType::BodyData);
  loop().RunFrames(2);
  auto* go = UIManager::instance->GetPage(UIPageType::BodyData);
  ASSERT_NE(go, nullptr);
  auto* page = go->GetComponent<BodyDataUI>();
  ASSERT_NE(page, nullptr);
  // The stored profile of the local server: 175 cm, 70 kg, 200 W, born 1990-1-1.
  EXPECT_EQ(page->heightInput->text(), "175");
  EXPECT_EQ(page->weightInput->text(), "70.0");
  EXPECT_EQ(page->ftpInput->text(), "200");
  EXPECT_EQ(page->inputBrithBtnText->text, "1990.01.01");
  EXPECT_FALSE(page->inputBrithBtn->interactable());
  loop().RunFrames(1);
  EXPECT_FALSE(page->applayBtn->interactable());

  struct Clamp {
    engine::ui::InputField* input;
    std::string typed, shown;
  };
  // The limits as the rows show them: weight 30.0 to 200.9 with one decimal, FTP 30 to 800, heart
  // rate 65 to 220. The last row for each field is a value within the limits, and the save further
  // down carries it.
  for (const Clamp& c : std::vector<Clamp>{{page->weightInput, "25", "30.0"},
                                           {page->weightInput, "250.5", "200.9"},
                                           {page->weightInput, "71.26", "71.3"},
                                           {page->ftpInput, "12", "30"},
                                           {page->ftpInput, "900", "800"},
                                           {page->ftpInput, "250", "250"},
                                           {page->heartRateInput, "40", "65"},
                                           {page->heartRateInput, "230", "220"},
                                           {page->heartRateInput, "185", "185"}}) {
    SCOPED_TRACE(c.typed);
    Type(c.input, c.typed);
    EXPECT_EQ(c.input->text(), c.shown);
  }
  // LTHR allows at most 200.
  page->heartRateTypeSelect->MoveRight();
  Type(page->heartRateInput, "210");
  EXPECT_EQ(page->heartRateInput->text(), "200");
  page->heartRateTypeSelect->MoveLeft();
  // The field still holds the 200 that the other heart-rate type allowed. Typing 185 again gives
  // the save a known value together with mode 0.
  Type(page->heartRateInput, "185");

  // The height asks about the yearly limit; confirming clamps.
  Type(page->heightInput, "260");
  ASSERT_TRUE(gc->infoConfirmAlert->IsShown());
  EXPECT_NE(gc->infoConfirmAlert->contentText->text.find("change your height 1 time(s) a year"), std::string::npos);
  // The typed 260 stays open until the question is answered, and confirming brings it down to the
  // limit of 230.
  gc->infoConfirmAlert->confirmBtn->Press();
  EXPECT_EQ(page->heightInput->text(), "230");
  loop().RunFrames(1);
  ASSERT_TRUE(page->applayBtn->interactable());
  ASSERT_TRUE(page->applayBtn->Press());
  ASSERT_TRUE(Settle());
  auto sent = services.Http().RequestsTo("/api/v2/match/profile/update");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(
      sent[0].body,
      R"({"first_name":"Local","last_name":"Rider","height":230,"weight":71.3,"birth":"1990-1-1",)"
      R"("MHR":185,"mhr_mode":0,"FTP":250.0})");
  auto profile = services.Accounts().ProfileOf(LocalServices::kRiderAccount);
  EXPECT_EQ(profile->height, 230);
  EXPECT_NEAR(profile->weight, 71.3f, 1e-4);
  // The accepted save has used up the one change, so the next edit of the height is turned down by
  // the page itself, without a dialog or a request.
  EXPECT_EQ(gc->heightCount, 0);
  EXPECT_EQ(gc->userInfo.height, 230);
  loop().RunFrames(1);
  EXPECT_FALSE(page->applayBtn->interactable());

  // No height change is left this year: the stored height comes back at once.
  Type(page->heightInput, "180");
  EXPECT_EQ(page->heightInput->text(), "230");
  EXPECT_TRUE(Toasted("您今年已经修改过身高,无法再次修改"));

  // A refused save puts the stored values back.
  services.Accounts().RefuseNextProfileUpdate(423, "Profile locked while it is checked");
  // The server will refuse this save, so 80 must give way to 71.3, the weight of the last accepted
  // save, and not to the 70.0 the page opened with.
  Type(page->weightInput, "80");
  loop().RunFrames(1);
  ASSERT_TRUE(page->applayBtn->Press());
  ASSERT_TRUE(Settle());
  EXPECT_EQ(page->weightInput->text(), "71.3");
  // So does the server's own yearly height limit, when the app still counted a change left.
  gc->heightCount = 1;
  Type(page->heightInput, "190");
  ASSERT_TRUE(gc->infoConfirmAlert->IsShown());
  gc->infoConfirmAlert->confirmBtn->Press();
  loop().RunFrames(1);
  ASSERT_TRUE(page->applayBtn->Press());
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(Toasted("您今年已经修改过身高,无法再次修改"));
  EXPECT_EQ(page->heightInput->text(), "230");
  // The refused save does not cost a change: the count is lowered by an accepted save and stays at
  // 1 here.
  EXPECT_EQ(gc->heightCount, 1);

  // The birthday dialog (its button is off on this page): fields from the page's text, OK only
  // while the typed field differs from its opening text, clamps at the end of editing.
  InputBrithDialogUI::today = [] { return sync_messages::Birthday{2026, 6, 15}; };
  auto* birth = page->inputBrithDialog;
  ASSERT_NE(birth, nullptr);
  birth->Show();
  ASSERT_TRUE(birth->gameObject()->activeInHierarchy());
  EXPECT_EQ(birth->dayInput->text(), "1");
  EXPECT_EQ(birth->monthInput->text(), "1");
  EXPECT_EQ(birth->yearInput->text(), "1990");
  EXPECT_FALSE(birth->okBtn->interactable());
  birth->monthInput->SetText("3");
  EXPECT_TRUE(birth->okBtn->interactable());
  birth->yearInput->SetText("1991");
  EXPECT_TRUE(birth->okBtn->interactable());
  // The month still reads 3 at this point. OK goes by the field typed last, and the year is back
  // at its opening text.
  birth->yearInput->SetText("1990");
  EXPECT_FALSE(birth->okBtn->interactable());  // the field typed is back as it was
  struct DateCase {
    engine::ui::InputField* input;
    std::string typed, year, month, day;
  };
  // Each row lists all three fields after the edit, since one edit can move the others. February
  // cuts day 31 to 28. With today at 2026-06-15, month 9 of 2026 becomes 6 and the day then drops
  // from 28 to 15. Text that is not a number gives the opening value: "x" brings the year back to
  // 1990, not to the lower limit of 1910.
  for (const DateCase& c : std::vector<DateCase>{{birth->monthInput, "0", "1990", "1", "1"},
                                                 {birth->monthInput, "13", "1990", "12", "1"},
                                                 {birth->monthInput, "ab", "1990", "1", "1"},
                                                 {birth->yearInput, "1800", "1910", "1", "1"},
                                                 {birth->yearInput, "x", "1990", "1", "1"},
                                                 {birth->dayInput, "31", "1990", "1", "31"},
                                                 {birth->monthInput, "2", "1990", "2", "28"},
                                                 {birth->yearInput, "2026", "2026", "2", "28"},
                                                 {birth->monthInput, "9", "2026", "6", "15"},
                                                 {birth->dayInput, "?", "2026", "6", "1"}}) {
    SCOPED_TRACE(c.typed);
    Type(c.input, c.typed);
    EXPECT_EQ(birth->yearInput->text(), c.year);
    EXPECT_EQ(birth->monthInput->text(), c.month);
    EXPECT_EQ(birth->dayInput->text(), c.day);
  }
  // Closing drops the edits: the page keeps its date, and Show fills the fields from the page's
  // text again, so the next part starts at 1990-1-1.
  birth->closeBtn->Press();
  EXPECT_FALSE(birth->gameObject()->activeSelf());
  EXPECT_EQ(page->inputBrithBtnText->text, "1990.01.01");
  birth->Show();
  Type(birth->dayInput, "5");
  Type(birth->monthInput, "3");
  ASSERT_TRUE(birth->okBtn->Press());
  EXPECT_EQ(page->inputBrithBtnText->text, "1990.03.05");
  loop().RunFrames(1);
  ASSERT_TRUE(page->applayBtn->Press());
  ASSERT_TRUE(Settle());
  // The page shows the date with leading zeros and dots, while the request has neither: 1990.03.05
  // goes out as 1990-3-5. The last request is taken because earlier saves are in the same log.
  EXPECT_NE(services.Http().RequestsTo("/api/v2/match/profile/update").back().body.find(R"("birth":"1990-3-5")"),
            std::string::npos);
  InputBrithDialogUI::today = nullptr;

  // Back with a change asks first; Cancel restores and leaves.
  Type(page->ftpInput, "300");
  page->backBtn->Press();
  ASSERT_TRUE(gc->infoConfirmAlert->IsShown());
  EXPECT_EQ(gc->infoConfirmAlert->contentText->text, Lang("Save Settings?"));
  // Cancel means not saving: FTP falls back from 300 to the saved 250, and the page closes all the
  // same.
  gc->infoConfirmAlert->cancelBtn->Press();
  EXPECT_EQ(page->ftpInput->text(), "250");
  EXPECT_FALSE(go->activeSelf());
}

TEST_F(AccountPagesAppTest, AGuestWhoSignsInOrRegistersBecomesThatAccount) {
  SignIn();
  const std::string profile(RequestUrl::getUserProfileUrl), avatars(RequestUrl::getAvatarUrl),
      info(RequestUrl::getUserInfoUrl), home(RequestUrl::getHomeInfoUrl);
  // The rider is a guest of this run and signs in with the account on the home page's panel.
  gc->haveGuest = true;
  gc->bGuestLogined = true;
  gc->guestUid = gc->userInfo.id;
  ASSERT_TRUE(gc->CheckShowGuestLogin());
  loop().RunFrames(2);
  auto* panel = gc->loginInHomePagePanel->GetComponent<LoginInHomePagePanel>();
  ASSERT_NE(panel, nullptr);
  // Requests still on their way would land in the log after it is cleared and pass for reads made
  // by the sign-in. Settling first keeps the two apart.
  ASSERT_TRUE(Settle());
  services.Http().ClearLog();
  int homeMessages = 0;
  auto homeToken = gc->tinyMsgHub.Subscribe<HomepageUIMessage>([&](const HomepageUIMessage&) { ++homeMessages; });
  panel->agreementToggle->SetIsOn(true);
  panel->adultToggle->SetIsOn(true);
  auto* form = panel->accountLoginView;
  ASSERT_TRUE(form->gameObject()->activeInHierarchy());
  form->accountInput->SetText(LocalServices::kRiderAccount);
  form->passwordInput->SetText(LocalServices::kRiderPassword);
  ASSERT_TRUE(form->loginBtn->Press());
  // The guest flag going down is the sign that the change of account is through. The reads it sets
  // off may still be running, so Settle follows before the log is looked at.
  ASSERT_TRUE(loop().RunUntil([&] { return !gc->bGuestLogined; }, 10));
  ASSERT_TRUE(Settle());
  EXPECT_FALSE(gc->loginInHomePagePanel->activeSelf());
  // Each of the three must have been asked for again, or the app would go on showing the guest's
  // data under the new account.
  for (const std::string& path : {profile, avatars, info}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(services.Http().RequestsTo(path).empty());
  }
  EXPECT_GE(homeMessages, 1);
  EXPECT_FALSE(gc->CheckShowGuestLogin());

  // A guest who registers: the new account's profile is not complete, so the player-creation
  // page opens after the home-page message.
  services.Accounts().EditProfile(LocalServices::kRiderAccount, [](auto& p) { p.completeStep = 1; });
  gc->bGuestLogined = true;
  services.Http().ClearLog();
  // The app sets this hook itself. Calling it with true stands for the end of a registration, so
  // the test needs no second account.
  ASSERT_TRUE(AccountApi::hooks.afterGuestToAccount);
  AccountApi::hooks.afterGuestToAccount(true);
  ASSERT_TRUE(loop().RunUntil([&] {
    auto* page = UIManager::instance->GetPage(UIPageType::CreatePlayer);
    return page && page->activeInHierarchy();
  }, 10));
  ASSERT_TRUE(Settle());
  // The home data is in the list this time: after a registration it is read again along with the
  // other three.
  for (const std::string& path : {profile, avatars, info, home}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(services.Http().RequestsTo(path).empty());
  }
  EXPECT_FALSE(gc->bGuestLogined);
  // The subscriber holds a reference to the local counter and has to be off the hub before the
  // counter goes.
  gc->tinyMsgHub.Unsubscribe(homeToken);
}

TEST_F(AccountPagesAppTest, AnAppleAnswerWhoseStateIsNotTextFailsAndTheNextRequestWorks) {
  using engine::SimAppleSignIn;
  SignIn();
  auto minter = services.Accounts().AppleTokenMinter();
  SimAppleSignIn::Install();
  SimAppleSignIn::deviceAppleId = "001.ann";
  SimAppleSignIn::sheet = SimAppleSignIn::SheetAnswer::Approve;
  // The minter is handed over as it is, since this test does not look at the tokens.
  SimAppleSignIn::mint = minter;
  auto* apple = AppleLoginManager::Get();
  ASSERT_NE(apple, nullptr);
  const std::string bindPath = "/api/account/profile/bind/apple";
  // An answer to the request under way whose state is a number (and the service's own answer
  // after it) binds nothing and says the sign-in failed.
  apple->BindByAppleId();
  // Delivered before a frame has run, so it meets the request that is still open. A number where
  // text is expected makes nlohmann's typed read throw, and the answer has to end as a failed
  // sign-in all the same.
  ASSERT_TRUE(engine::DeliverMessage("AppleLoginManager", "OnAppleCredential",
                                     R"({"user":"001.ann","identityToken":"eA==","state":12345})"));
  EXPECT_TRUE(Toasted("苹果登录失败"));
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(services.Http().RequestsTo(bindPath).empty());
  EXPECT_EQ(services.Accounts().ProfileOf(LocalServices::kRiderAccount)->appleId, "");
  // Nothing is left pending: the next request binds.
  apple->BindByAppleId();
  // The second try goes through to the server without any reset in between. The id on the account,
  // empty a moment ago, then shows that the bind was accepted.
  ASSERT_TRUE(loop().RunUntil([&] { return !services.Http().RequestsTo(bindPath).empty(); }, 10));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(services.Accounts().ProfileOf(LocalServices::kRiderAccount)->appleId, "001.ann");
  SimAppleSignIn::mint = nullptr;
}

TEST_F(AccountPagesAppTest, AProfileChangeDuringARideChangesTheBikesMass) {
  // The script stops before "finish", so the ride scene with its bike is still there when the
  // profile changes. The fixture's SignIn is not used here, which is why gc is set by hand.
  ASSERT_NO_FATAL_FAILURE(rider.Ride("signin; connect; freeride; start; ride 1"));
  gc = GameController::manager;
  auto* ride = RideComposition::current;
  ASSERT_TRUE(ride && ride->driver && ride->driver->primaryBike);
  // The bike must start with another mass, or finding 81.5 on it afterwards would prove nothing.
  ASSERT_NE(ride->driver->primaryBike->Muser, 81.5f);
  bool saved = false;
  AccountApi::SendAttrInfo(R"({"weight":81.5})", [&] { saved = true; }, {});
  ASSERT_TRUE(loop().RunUntil([&] { return saved; }, 10));
  EXPECT_FLOAT_EQ(gc->userInfo.weight, 81.5f);
  // The new weight has to arrive in two places on the bike: in the mass the physics uses and in
  // the bike's own copy of the user info.
  EXPECT_FLOAT_EQ(ride->driver->primaryBike->Muser, 81.5f);
  EXPECT_FLOAT_EQ(ride->driver->primaryBike->userInfo.weight, 81.5f);
  // The notice is on the alert at the top, not on the full-screen one that Toast and Toasted read,
  // so it is checked directly.
  EXPECT_TRUE(gc->topWarningAlert->IsShown());
  EXPECT_EQ(gc->topWarningAlert->warningText->text, "FTP updated");
}

}  // namespace
}  // namespace quorin::app
