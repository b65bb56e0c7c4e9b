// The login scene end to end against the local servers: the gate, password login, registration,
// guest login, switch account, the remembered login on the next start, and the move to home.
#include <gtest/gtest.h>

#include <atomic>

#include "account/api/AccountApi.h"
#include "account/login/AccountUtil.h"
#include "account/login/LoginData.h"
#include "account/login/LoginPageCtrl.h"
#include "account/login/NodePing.h"
#include "account/pages/AccountLoginUI.h"
#include "account/pages/FindAccountUI.h"
#include "account/pages/IndexLoginUI.h"
#include "account/pages/LoginAlertUI.h"
#include "account/pages/LoginInHomePagePanel.h"
#include "account/pages/QuickLoginUI.h"
#include "account/pages/RegisterUI.h"
#include "account/pages/ServerItem.h"
#include "account/pages/ServerListUI.h"
#include "account/pages/SwitchAccountUI.h"
#include "engine/AppConfig.h"
#include "engine/Scene.h"
#include "engine/WebRequest.h"
#include "engine/assets/Assets.h"
#include "engine/image/Image.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/StringExtension.h"
#include "foundation/UtilTables.h"
#include "foundation/WarningAlert.h"
#include "net/gate/LoginGate.h"
#include "net/http/ServerConfig.h"
#include "net/session/NetworkController.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/ManagerSlots.h"
#include "shell/Resources.h"
#include "shell/ShellScenes.h"
#include "shell/assets/AddressableManager.h"
#include "local/servers/AccountServer.h"
#include "devices/bridge/BLEBridge.h"
#include "engine/plugins/sim/SimBluetooth.h"
#include "engine/text/Texts.h"
#include "foundation/UtilText.h"
#include "shell/update/UpdateProtoUI.h"
#include "local/servers/AssetServer.h"
#include "testing/KeyringDaemon.h"
#include "testing/PrivateBus.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

constexpr const char* kEmail = "rider@example.test";
constexpr const char* kPassword = "pa55word!";

class LoginSceneTest : public quorin::testing::DataDirTest {
 protected:
  void SetUp() override {
    engine::ui::Input::Reset();  // no key or press of an earlier test reaches these pages
    DataDirTest::SetUp();
    engine::Assets::Reset();
    engine::AppConfig::Set("api_base_url", srv.BaseUrl());
    engine::AppConfig::Set("asset_catalog_url", srv.CatalogUrl());
    Util::protocolInfo = {};
    Util::selectPhoneInfo.reset();  // a dialling code chosen in an earlier test
    AddressableInfo::isCheckAssetsUpdata = false;
    LoginData::Reset();
    Resources::Clear();
    RegisterShellScenes();
    LoginPageCtrl::RegisterLoginScene();
    engine::SceneManager::Register(2, "Home", [] {});
    AddressableManager::Install();
    LoginGate::postEvent = [](const std::string&, const std::string&, const std::string&) {};
    // Consent given earlier, so the consent page stays closed.
    auto& store = engine::KeyValueStore::Get();
    store.SetString("firstLaunch", "1");
    store.SetInt("lastProtoVersion", 1);
    srv.SetProtocolVersion(1);
    accounts.AddAccount(kEmail, StringExtension::ConvertToMD5(kPassword), "Rider");
    accounts.SetNodes({{"near", "near.test", 3, 7000}, {"far", "far.test", 4, 7001}});
    NodePing::resolver = [](const std::string& host) { return std::vector<std::string>{host == "near.test" ? "10.0.0.1" : "10.0.0.2"}; };
    NodePing::echo = [](const std::string& ip, double) -> std::optional<int> {
      if (ip == "10.0.0.1") return 35;
      return std::nullopt;
    };
  }
  void TearDown() override {
    engine::WebRequest::CancelAll();
    loop().RunUntil([] { return engine::WebRequest::PendingCount() == 0; }, 5);
    NodePing::resolver = nullptr;
    NodePing::echo = nullptr;
    LoginGate::postEvent = nullptr;
    ManagerSlots::Uninstall(AddressableManager::kSlot);
    engine::Assets::Reset();
    engine::AppConfig::Unset("api_base_url");
    engine::AppConfig::Unset("asset_catalog_url");
    engine::AppConfig::Unset("log_base_url");
    ServerConfig::ResetServerType();
    SetLoginSceneContent({});
    Resources::Clear();
    LoginData::Reset();
    keyring_.reset();
    bus_.reset();
    DataDirTest::TearDown();
  }

  // A desktop keyring for the test: what the rider signs in with is remembered for the next start.
  void StartKeyring() {
    std::string why;
    bus_ = std::make_unique<quorin::testing::PrivateBus>();
    keyring_ = std::make_unique<quorin::testing::KeyringDaemon>();
    ASSERT_TRUE(bus_->Start(&why)) << why;
    ASSERT_TRUE(keyring_->Start(bus_->Address(), &why)) << why;
  }
  std::unique_ptr<quorin::testing::PrivateBus> bus_;
  std::unique_ptr<quorin::testing::KeyringDaemon> keyring_;
  bool RunUntil(const std::function<bool()>& pred, double wall = 20) { return loop().RunUntil(pred, wall); }
  // Starts the app and waits for the login page's content and the language tables (on a busy
  // machine they can come after a message the case reads, which would then keep its key).
  LoginPageCtrl* StartApp() {
    engine::SceneManager::LoadSceneAsync(0);
    EXPECT_TRUE(RunUntil([] { return LoginPageCtrl::manager && LoginPageCtrl::manager->contentShown; }));
    EXPECT_TRUE(RunUntil([] { return I18N::manager && I18N::manager->current_dict.has_value(); }));
    return LoginPageCtrl::manager;
  }
  // The next start of the app: the login scene again with a fresh login state.
  LoginPageCtrl* Restart() {
    if (LoginPageCtrl::manager) LoginPageCtrl::manager->contentShown = false;
    LoginData::Reset();
    if (auto* gc = GameController::manager) {
      gc->logined = false;
      gc->serverToken.clear();
    }
    engine::SceneManager::LoadSceneAsync(1);
    EXPECT_TRUE(RunUntil([] { return engine::SceneManager::ActiveScene().name() == "Login" && LoginPageCtrl::manager && LoginPageCtrl::manager->contentShown; }));
    return LoginPageCtrl::manager;
  }
  bool InHome() {
    return RunUntil([] { return engine::SceneManager::ActiveScene().name() == "Home"; });
  }
  void Consent(LoginPageCtrl* page) {
    page->loginAlertUI->agreementToggle->SetIsOn(true);
    page->loginAlertUI->adultToggle->SetIsOn(true);
  }
  void SignInWithPassword(LoginPageCtrl* page, const std::string& account, const std::string& password) {
    ASSERT_TRUE(page->indexLoginUI->loginBtn->Press());
    Consent(page);
    auto* form = page->loginAlertUI->accountLoginUI;
    form->accountInput->SetText(account);
    form->passwordInput->SetText(password);
    ASSERT_TRUE(form->loginBtn->Press());
  }
  // A rider's tap where `c` is drawn: fails, naming what caught it, when something else would.
  ::testing::AssertionResult Tap(const engine::Component* c) {
    auto* go = const_cast<engine::GameObject*>(c->gameObject());
    std::string why = engine::ui::EventSystem::WhyNotClickable(go);
    if (!why.empty() || !engine::ui::EventSystem::Click(go)) return ::testing::AssertionFailure() << go->name() << ": " << why;
    return ::testing::AssertionSuccess();
  }
  // A tap on an input field gives it the focus.
  ::testing::AssertionResult TapToType(engine::ui::InputField* field) {
    auto tapped = Tap(field);
    if (!tapped) return tapped;
    if (!field->isFocused()) return ::testing::AssertionFailure() << field->gameObject()->name() << " took no focus";
    return ::testing::AssertionSuccess();
  }
  // Waits for the full-screen toast to show the language text of `key`; says what it shows if not.
  ::testing::AssertionResult ToastShows(const std::string& key) {
    auto* t = GameController::manager->fullScreenWarningAlert;
    // The tables may arrive after the toast went up: it then turns into their text, so the
    // wanted text is read again each frame.
    std::string want;
    auto shown = [&] {
      want = I18N::GetText(key).empty() ? key : I18N::GetText(key);
      return t->warningText && t->warningText->text == want;
    };
    if (RunUntil(shown, 10)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the toast shows \"" << (t->warningText ? t->warningText->text : "") << "\", not \"" << want << "\"";
  }

  quorin::testing::AssetServer srv;
  quorin::testing::AccountServer accounts{srv.http()};
};

// A rider on the keyboard: the account input has focus, Tab moves to the password, Return signs in.
TEST_F(LoginSceneTest, KeyboardSignInTabsToThePasswordAndReturnPresses) {
  auto* page = StartApp();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->indexLoginUI->loginBtn->Press());
  Consent(page);
  auto* form = page->loginAlertUI->accountLoginUI;
  loop().RunFrames(2);
  auto focused = [] {
    auto* go = engine::ui::EventSystem::currentSelectedGameObject();
    return go ? go->GetComponent<engine::ui::InputField>() : nullptr;
  };
  ASSERT_EQ(focused(), form->accountInput);
  focused()->Type(kEmail);
  engine::ui::Input::PressKey(engine::ui::KeyCode::Tab);
  loop().RunFrames(2);
  ASSERT_EQ(focused(), form->passwordInput);
  focused()->Type(kPassword);
  EXPECT_EQ(form->accountInput->text(), kEmail);
  EXPECT_EQ(form->passwordInput->text(), kPassword);
  engine::ui::Input::PressKey(engine::ui::KeyCode::Return);
  ASSERT_TRUE(RunUntil([] { return LoginData::status().pageType == LoginPageType::QuickLogin && GameController::manager->logined; }));
  auto sent = nlohmann::json::parse(srv.http().LastRequest("/api/account/v1/login")->body);
  EXPECT_EQ(sent["account"], kEmail);
  EXPECT_EQ(srv.http().RequestsTo("/api/account/v1/login").size(), 1u);
  // The key is let go before the next test's pages run.
  engine::ui::Input::Reset();
}

// A refused account shows the warning mark on its input; typing clears it.
TEST_F(LoginSceneTest, RefusedAccountShowsItsWarningMarkUntilTheRiderTypes) {
  auto* page = StartApp();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->indexLoginUI->loginBtn->Press());
  Consent(page);
  auto* form = page->loginAlertUI->accountLoginUI;
  form->accountInput->SetText("not an account");
  form->passwordInput->SetText(kPassword);
  ASSERT_TRUE(form->loginBtn->Press());
  EXPECT_TRUE(form->accountCustomInput->warnImage->gameObject()->activeSelf());
  EXPECT_FALSE(form->passwordCustomInput->warnImage->gameObject()->activeSelf());
  form->accountInput->SetText(kEmail);
  EXPECT_FALSE(form->accountCustomInput->warnImage->gameObject()->activeSelf());
}

// With a keyring the token of the sign-in is kept there, never in the store, and signs the
// next start in.
TEST_F(LoginSceneTest, PasswordLoginSendsTheDigestLandsInHomeAndIsRememberedOnTheNextStart) {
  StartKeyring();
  auto* page = StartApp();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(LoginData::status().pageType, LoginPageType::IndexLogin);
  EXPECT_TRUE(page->indexLoginUI->gameObject()->activeInHierarchy());
  EXPECT_FLOAT_EQ(page->canvasGroup->alpha, 1.0f);
  // The gate asked in its order: boot configuration before the node list.
  auto reqs = srv.http().Requests();
  auto at = [&](const std::string& path) {
    for (size_t i = 0; i < reqs.size(); ++i)
      if (reqs[i].path == path) return static_cast<int>(i);
    return -1;
  };
  EXPECT_LT(at("/api/v2/match/maintenance"), at("/api/v2/match/config/boot"));
  EXPECT_LT(at("/api/v2/match/config/boot"), at("/api/v2/match/endpoints"));
  // The ping pass: the answering node gets its delay, the silent one is disabled.
  ASSERT_TRUE(RunUntil([] {
    auto& l = LoginData::status().serverList;
    return l.size() == 2 && l[0].delay == 35 && !l[1].enable;
  }));
  EXPECT_EQ(LoginData::SelectedServer()->name, "near");

  SignInWithPassword(page, kEmail, kPassword);
  ASSERT_TRUE(RunUntil([] { return LoginData::status().pageType == LoginPageType::QuickLogin && GameController::manager->logined; }));
  auto sent = nlohmann::json::parse(srv.http().LastRequest("/api/account/v1/login")->body);
  EXPECT_EQ(sent["account"], kEmail);
  EXPECT_EQ(sent["password"], StringExtension::ConvertToMD5(kPassword));
  EXPECT_EQ(LoginData::status().alertType, LoginAlertType::None);
  EXPECT_EQ(page->quickLoginUI->welcomeText->text, "Rider");
  auto& store = engine::KeyValueStore::Get();
  EXPECT_EQ(store.GetString("QRNlogin"), "QRNlogin");
  EXPECT_EQ(store.GetString("Token"), "Token");
  EXPECT_EQ(Util::GetTokenFromSettings(), accounts.TokenOf(kEmail));
  EXPECT_EQ(store.GetString("lastLogServerName"), "near");
  EXPECT_EQ(store.GetInt("lastLogNid"), 3);
  for (auto& key : store.Keys()) {
    EXPECT_EQ(store.GetString(key).find(kPassword), std::string::npos) << key;
    EXPECT_NE(store.GetString(key), StringExtension::ConvertToMD5(kPassword)) << key;
    EXPECT_EQ(store.GetString(key).find(accounts.TokenOf(kEmail)), std::string::npos) << key;
  }
  ASSERT_TRUE(RunUntil([&] { return page->quickLoginUI->startBtn->Press(); }));  // once the page takes it
  ASSERT_TRUE(InHome());

  // Next start: the quick-login page with both consents; the saved token signs in.
  std::string token = accounts.TokenOf(kEmail);
  page = Restart();
  EXPECT_EQ(LoginData::status().pageType, LoginPageType::QuickLogin);
  EXPECT_TRUE(LoginData::status().agreeProtocal && LoginData::status().agreeAdult);
  EXPECT_EQ(LoginData::status().username(), kEmail);
  ASSERT_TRUE(RunUntil([&] { return page->quickLoginUI->startBtn->Press(); }));  // once the page takes it
  ASSERT_TRUE(InHome());
  EXPECT_EQ(srv.http().LastRequest("/api/account/v1/profile")->Header("Authorization"), token);
  EXPECT_EQ(srv.http().RequestsTo("/api/account/v1/login").size(), 1u);
}

// Without a desktop keyring the account form says the password will not be remembered, and the
// next start does not show the rider signed in: the form asks for the password, the account
// filled in. With a keyring it says nothing, and without a token the next start signs in with
// the remembered password.
TEST_F(LoginSceneTest, TheAccountFormSaysWhetherThePasswordIsRemembered) {
  auto* page = StartApp();
  ASSERT_NE(page, nullptr);
  SignInWithPassword(page, kEmail, kPassword);
  auto* form = page->loginAlertUI->accountLoginUI;
  auto* note = form->keyringNote;
  ASSERT_TRUE(note->gameObject()->activeInHierarchy());
  EXPECT_EQ(note->text, Tr("No keyring answers: your password will not be remembered"));
  ASSERT_TRUE(RunUntil([] { return GameController::manager->logined; }));
  page = Restart();
  EXPECT_EQ(LoginData::status().pageType, LoginPageType::IndexLogin);
  EXPECT_EQ(LoginData::status().alertType, LoginAlertType::AccountLogin);
  EXPECT_FALSE(page->quickLoginUI->gameObject()->activeInHierarchy());
  form = page->loginAlertUI->accountLoginUI;
  ASSERT_TRUE(form->gameObject()->activeInHierarchy());
  EXPECT_EQ(form->accountInput->text(), kEmail);
  EXPECT_EQ(form->passwordInput->text(), "");
  EXPECT_TRUE(form->passwordInput->isFocused());
  form->passwordInput->SetText(kPassword);
  ASSERT_TRUE(form->loginBtn->Press());  // the consents stand: the rider gave them before
  ASSERT_TRUE(RunUntil([] { return GameController::manager->logined; }));
  EXPECT_EQ(srv.http().RequestsTo("/api/account/v1/login").size(), 2u);
  EXPECT_TRUE(srv.http().RequestsTo("/api/account/v1/profile").empty());

  quorin::testing::PrivateBus bus;
  quorin::testing::KeyringDaemon keyring;
  std::string why;
  ASSERT_TRUE(bus.Start(&why)) << why;
  ASSERT_TRUE(keyring.Start(bus.Address(), &why)) << why;
  page = Restart();
  LoginData::ChangeLoginPage(LoginPageType::IndexLogin);
  SignInWithPassword(page, kEmail, kPassword);
  EXPECT_FALSE(page->loginAlertUI->accountLoginUI->keyringNote->gameObject()->activeInHierarchy());
  ASSERT_TRUE(RunUntil([] { return GameController::manager->logined; }));
  Util::SaveTokenSettings("");  // no saved token: the password path
  page = Restart();
  EXPECT_EQ(LoginData::status().md5pass(), StringExtension::ConvertToMD5(kPassword));
  ASSERT_TRUE(RunUntil([&] { return page->quickLoginUI->startBtn->Press(); }));  // once the page takes it
  ASSERT_TRUE(InHome());
  auto sent = nlohmann::json::parse(srv.http().LastRequest("/api/account/v1/login")->body);
  EXPECT_EQ(sent["password"], StringExtension::ConvertToMD5(kPassword));
}

TEST_F(LoginSceneTest, ARefusedTokenIsForgottenAndTheRiderTypesThePasswordAgain) {
  StartKeyring();
  auto* page = StartApp();
  SignInWithPassword(page, kEmail, kPassword);
  ASSERT_TRUE(RunUntil([] { return GameController::manager->logined; }));
  accounts.RevokeTokens();
  page = Restart();
  ASSERT_EQ(LoginData::status().pageType, LoginPageType::QuickLogin);
  ASSERT_TRUE(RunUntil([&] { return page->quickLoginUI->startBtn->Press(); }));  // once the page takes it
  ASSERT_TRUE(RunUntil([] { return LoginData::status().pageType == LoginPageType::IndexLogin; }));
  EXPECT_TRUE(ToastShows("accountorpwerror"));
  EXPECT_EQ(Util::GetTokenFromSettings(), "");
  // The rider types the password: a wrong one is refused, the right one signs in.
  SignInWithPassword(page, kEmail, "wrongpass1");
  ASSERT_TRUE(RunUntil([&] { return srv.http().RequestsTo("/api/account/v1/login").size() == 2; }));
  loop().RunFrames(3);
  EXPECT_FALSE(GameController::manager->logined);
  EXPECT_EQ(LoginData::status().pageType, LoginPageType::IndexLogin);
  LoginData::ChangeAlertPage(LoginAlertType::None);
  SignInWithPassword(page, kEmail, kPassword);
  ASSERT_TRUE(RunUntil([] { return GameController::manager->logined; }));
  ASSERT_TRUE(RunUntil([&] { return page->quickLoginUI->startBtn->Press(); }));  // once the page takes it
  ASSERT_TRUE(InHome());
}

TEST_F(LoginSceneTest, RegistrationSignsTheNewRiderInAndAnUnknownRefusalShowsTheServersReason) {
  engine::AppConfig::Set("log_base_url", srv.BaseUrl());
  auto* page = StartApp();
  GameController::manager->gameServerType = GameServerType::Global;
  ASSERT_TRUE(page->indexLoginUI->signInBtn->Press());
  Consent(page);
  auto* reg = page->loginAlertUI->registerUI;
  ASSERT_TRUE(reg->gameObject()->activeInHierarchy());
  EXPECT_TRUE(reg->page0->activeSelf());
  EXPECT_FALSE(reg->page2->activeSelf());
  // An empty first name is marked; the mark goes with the next tap, whatever that finds.
  reg->emailInput->SetText("taken@example.test");
  accounts.AddAccount("taken@example.test", StringExtension::ConvertToMD5("x1!aaaaa"), "T");
  reg->lastNameInput->SetText("Lee");
  ASSERT_TRUE(reg->nextBtn->Press());
  EXPECT_TRUE(reg->firstNameWarned);
  EXPECT_TRUE(ToastShows("Please enter a valid First name"));
  reg->firstNameInput->SetTextWithoutNotify("Ann");
  ASSERT_TRUE(reg->nextBtn->Press());
  EXPECT_FALSE(reg->firstNameWarned);
  ASSERT_TRUE(RunUntil([&] { return reg->emailWarned; }));
  EXPECT_TRUE(ToastShows("emailRegistered"));

  reg->emailInput->SetText("new@example.test");
  ASSERT_TRUE(reg->nextBtn->Press());
  ASSERT_TRUE(RunUntil([&] { return reg->page1->activeSelf(); }));
  EXPECT_FALSE(reg->emailWarned);
  // The password step asks no consent: the rows stay hidden through later redraws.
  LoginData::Fresh();
  EXPECT_FALSE(page->loginAlertUI->agreementGo->activeInHierarchy());
  EXPECT_FALSE(page->loginAlertUI->adultGO->activeInHierarchy());
  reg->passwordInput->SetText("short");
  reg->registerBtn->Press();
  EXPECT_TRUE(reg->passwordWarned);
  EXPECT_TRUE(ToastShows("PasswordStyleErr"));

  accounts.RefuseNextRegistration(451, "Registration is closed in your region");
  reg->passwordInput->SetText("n3w-pass");
  reg->registerBtn->Press();
  auto* alert = GameController::manager->infoConfirmAlert;
  ASSERT_TRUE(RunUntil([&] { return alert->IsShown(); }));
  EXPECT_EQ(alert->contentText->text, "Registration is closed in your region");
  alert->cancelBtn->Press();
  EXPECT_FALSE(accounts.HasAccount("new@example.test"));

  reg->registerBtn->Press();
  ASSERT_TRUE(RunUntil([] { return GameController::manager->logined; }));
  EXPECT_TRUE(accounts.HasAccount("new@example.test"));
  auto body = nlohmann::json::parse(srv.http().LastRequest("/api/account/v2/register/mail")->body);
  EXPECT_EQ(body["password"], StringExtension::ConvertToMD5("n3w-pass"));
  EXPECT_EQ(body["sign"].get<std::string>().size(), 32u);
  EXPECT_EQ(LoginData::status().pageType, LoginPageType::QuickLogin);
  EXPECT_EQ(LoginData::status().username(), "new@example.test");
  ASSERT_TRUE(RunUntil([&] { return srv.http().LastRequest("/quorin/event/register/").has_value(); }));
  EXPECT_EQ(srv.http().LastRequest("/quorin/event/register/")->body, R"({"is_wx_bind":false,"is_visitor":false})");
  ASSERT_TRUE(RunUntil([&] { return page->quickLoginUI->startBtn->Press(); }));  // once the page takes it
  ASSERT_TRUE(InHome());
}

TEST_F(LoginSceneTest, PhoneRegistrationWithTheCodeTheServerLogsAndTheCountDown) {
  engine::AppConfig::Set("log_base_url", srv.BaseUrl());
  accounts.SetPhoneCountriesJson(R"([{"length":11,"country":"China","tac":"+86"},{"length":10,"country":"US","tac":"+1"}])");
  auto* page = StartApp();
  ASSERT_TRUE(RunUntil([] { return Util::phoneInfos.size() == 2; }));
  ASSERT_TRUE(page->indexLoginUI->signInBtn->Press());
  auto* reg = page->loginAlertUI->registerUI;
  ASSERT_TRUE(reg->page2->activeSelf());
  EXPECT_FALSE(reg->page0->activeSelf());
  EXPECT_EQ(reg->phoneHeadText->text, "+86 (China)");
  // The dialling list offers the other code; choosing it closes the list, and the next opening
  // offers the previous one.
  reg->selectPhoneHeadBtn->Press();
  ASSERT_TRUE(reg->selectPhoneHeadPanel->activeSelf());
  ASSERT_EQ(reg->PhoneHeadItems().size(), 1u);
  reg->PhoneHeadItems()[0]->Press();
  EXPECT_FALSE(reg->selectPhoneHeadPanel->activeSelf());
  EXPECT_EQ(reg->phoneHeadText->text, "+1 (US)");
  reg->selectPhoneHeadBtn->Press();
  ASSERT_EQ(reg->PhoneHeadItems().size(), 1u);
  reg->PhoneHeadItems()[0]->Press();
  EXPECT_EQ(reg->phoneHeadText->text, "+86 (China)");

  // Showing the page again keeps the phone and code but empties the other inputs.
  reg->phoneInput->SetText("13800138000");
  reg->codeInput->SetText("12");
  reg->passwordInput->SetText("typed");
  LoginData::ChangeAlertPage(LoginAlertType::None);
  LoginData::ChangeAlertPage(LoginAlertType::Register);
  ASSERT_TRUE(reg->page2->activeSelf());
  EXPECT_EQ(reg->phoneInput->text(), "13800138000");
  EXPECT_EQ(reg->codeInput->text(), "12");
  EXPECT_EQ(reg->passwordInput->text(), "");
  // No consent: nothing is sent. A number of the wrong length for +86 is refused.
  reg->phoneInput->SetText("13800138000");
  reg->sendCodeBtn->Press();
  EXPECT_TRUE(ToastShows("agreePolicy"));
  Consent(page);
  reg->phoneInput->SetText("1380013800");
  reg->sendCodeBtn->Press();
  EXPECT_TRUE(reg->phoneWarned);
  EXPECT_TRUE(srv.http().RequestsTo("/api/account/v1/register/mobile/code").empty());

  // A refusal unlocks the button at once.
  reg->phoneInput->SetText("13800138000");
  srv.http().FailNext("/api/account/v1/register/mobile/code", quorin::testing::LocalHttpServer::Reply::Json(R"({"code":425})"));
  reg->sendCodeBtn->Press();
  EXPECT_FALSE(reg->sendCodeBtn->interactable());
  EXPECT_TRUE(ToastShows("request rate limit"));
  EXPECT_TRUE(reg->sendCodeBtn->interactable());

  reg->sendCodeBtn->Press();
  EXPECT_EQ(reg->codeTimeText->text, "60s");
  loop().RunFor(30.5);
  EXPECT_EQ(reg->codeTimeText->text, "30s");
  EXPECT_FALSE(reg->sendCodeBtn->interactable());
  loop().RunFor(30);
  EXPECT_TRUE(reg->sendCodeBtn->interactable());
  EXPECT_EQ(reg->codeTimeText->text, I18N::GetText("SendCode").empty() ? "SendCode" : I18N::GetText("SendCode"));
  // The request reaches the server over a real socket, however fast virtual time ran meanwhile.
  ASSERT_TRUE(loop().RunUntilFrozen([&] { return accounts.LastCode("13800138000").size() == 6; }, 10));
  std::string code = accounts.LastCode("13800138000");

  // A code of the wrong length never reaches the server; the right one opens the password step.
  reg->codeInput->SetText(" 1234");
  reg->nextBtn3->Press();
  EXPECT_TRUE(ToastShows("CodeErrOrOutDate"));
  EXPECT_TRUE(srv.http().RequestsTo("/api/account/v1/register/mobile/code").size() == 2u);
  reg->codeInput->SetText(code);
  reg->nextBtn3->Press();
  ASSERT_TRUE(RunUntil([&] { return reg->page1->activeSelf(); }));
  EXPECT_EQ(LoginData::status().alertType, LoginAlertType::Register1);
  EXPECT_FALSE(page->loginAlertUI->agreementGo->activeInHierarchy());
  reg->passwordInput->SetText("ph0ne-pw!");
  reg->registerBtn->Press();
  ASSERT_TRUE(RunUntil([] { return GameController::manager->logined; }));
  EXPECT_EQ(LoginData::status().username(), "13800138000");
  EXPECT_EQ(srv.http().LastRequest("/api/account/v1/login")->body,
            R"({"account":"13800138000","password":")" + StringExtension::ConvertToMD5("ph0ne-pw!") + R"("})");
  ASSERT_TRUE(RunUntil([&] { return srv.http().LastRequest("/quorin/event/register/").has_value(); }));
  EXPECT_EQ(srv.http().LastRequest("/quorin/event/register/")->body, R"({"is_wx_bind":false,"is_visitor":false})");
}

TEST_F(LoginSceneTest, GuestLoginUsesTheGuestTokenWithoutASignInRequest) {
  accounts.SetGuest(true, 77, "guest-token");
  auto* page = StartApp();
  ASSERT_TRUE(RunUntil([&] { return page->indexLoginUI->guestLoginBtn->gameObject()->activeSelf(); }));
  ASSERT_TRUE(page->indexLoginUI->guestLoginBtn->Press());
  auto* gc = GameController::manager;
  EXPECT_TRUE(gc->bGuestLogined);
  EXPECT_EQ(gc->serverToken, "guest-token");
  EXPECT_EQ(gc->guestUid, 77u);
  EXPECT_EQ(LoginData::status().pageType, LoginPageType::QuickLogin);
  EXPECT_EQ(page->quickLoginUI->welcomeText->text.rfind(Tr("游客"), 0), 0u);
  EXPECT_EQ(engine::KeyValueStore::Get().GetString("Token"), "Token");
  ASSERT_TRUE(RunUntil([&] { return page->quickLoginUI->startBtn->Press(); }));  // once the page takes it
  ASSERT_TRUE(InHome());
  EXPECT_TRUE(srv.http().RequestsTo("/api/account/v1/login").empty());
  EXPECT_FALSE(AccountApi::Remembered());
}

TEST_F(LoginSceneTest, SwitchAccountForgetsTheRememberedLoginAndItsDevicesAndTheNextAccountIsRemembered) {
  StartKeyring();  // the next start offers the quick login
  accounts.AddAccount("second@example.test", StringExtension::ConvertToMD5("s3cond!pw"), "Second");
  auto* page = StartApp();
  SignInWithPassword(page, kEmail, kPassword);
  ASSERT_TRUE(RunUntil([] { return GameController::manager->logined; }));
  // The rider's heart-rate strap is linked.
  engine::sim::SimBluetooth::Install(engine::sim::SimBluetooth::DefaultScript());
  auto hubObject = engine::GameObject::Create("BLEBridge");
  hubObject->DontDestroyOnLoad();
  auto* hub = hubObject->AddComponent<BLEBridge>();
  loop().RunFrames(2);
  hub->StartScan(ToInt(BLEType::Heart));
  loop().RunFor(1.5);
  for (auto& info : hub->ListSearchable(ToInt(BLEType::Heart))) hub->Connect(BLEType::Heart, info);
  hub->StopScan();
  loop().RunFor(1.0);
  ASSERT_NE(hub->GetDeviceInfoByType(ToInt(BLEType::Heart)), nullptr);

  page = Restart();
  ASSERT_TRUE(page->switchAccountBtn->Press());
  auto* view = page->loginAlertUI->switchAccountUI;
  ASSERT_TRUE(view->gameObject()->activeInHierarchy());
  EXPECT_TRUE(view->rememberedPage->activeSelf());
  EXPECT_EQ(view->emailText->text, kEmail);
  EXPECT_EQ(view->nickNameText->text, "Rider");
  ASSERT_TRUE(view->switchAccountBtn->Press());
  EXPECT_EQ(hub->GetDeviceInfoByType(ToInt(BLEType::Heart)), nullptr);
  engine::GameObject::DestroyImmediate(hubObject.get());
  engine::sim::SimBluetooth::Uninstall();
  auto& store = engine::KeyValueStore::Get();
  EXPECT_FALSE(store.HasKey("QRNlogin"));
  EXPECT_EQ(store.GetString("Token"), "Token");
  EXPECT_EQ(LoginData::status().alertType, LoginAlertType::AccountLogin);
  EXPECT_FALSE(LoginData::status().agreeProtocal);
  Consent(page);
  auto* form = page->loginAlertUI->accountLoginUI;
  form->accountInput->SetText("second@example.test");
  form->passwordInput->SetText("s3cond!pw");
  ASSERT_TRUE(form->loginBtn->Press());
  ASSERT_TRUE(RunUntil([] { return GameController::manager->logined && GameController::manager->userInfo.nickname == "Second"; }));
  page = Restart();
  EXPECT_EQ(LoginData::status().pageType, LoginPageType::QuickLogin);
  EXPECT_EQ(page->quickLoginUI->welcomeText->text, "Second");
  std::string token = accounts.TokenOf("second@example.test");
  ASSERT_TRUE(RunUntil([&] { return page->quickLoginUI->startBtn->Press(); }));  // once the page takes it
  ASSERT_TRUE(InHome());
  EXPECT_EQ(srv.http().LastRequest("/api/account/v1/profile")->Header("Authorization"), token);
}

TEST_F(LoginSceneTest, TheSwitchViewCutsALongNicknameAndThePolicyButtonsOpenTheConfiguredAddresses) {
  StartKeyring();  // the next start offers the quick login
  const std::string longName = "Rider_with_a_nickname_far_too_long_for_the_view";
  accounts.AddAccount("long@example.test", StringExtension::ConvertToMD5("l0ng!pass"), longName);
  std::vector<std::string> opened;
  UpdateProtoUI::openUrl = [&](const std::string& url) { opened.push_back(url); };
  auto* page = StartApp();
  int hides = 0;
  auto token = GameController::manager->tinyMsgHub.Subscribe<LoginEventMsg>([&](const LoginEventMsg& m) {
    if (m.event == LoginViewEvent::HideSelectPhone) ++hides;
  });
  ASSERT_TRUE(page->indexLoginUI->loginBtn->Press());
  auto* alert = page->loginAlertUI;
  ASSERT_TRUE(alert->privacyPolicyBtn->gameObject()->activeInHierarchy());
  ASSERT_TRUE(alert->privacyPolicyBtn->Press());
  ASSERT_TRUE(alert->userAgreementBtn->Press());
  // The addresses the account configuration handed out (the local services' own pages).
  ASSERT_FALSE(Util::protocolInfo.privacyUrl.empty());
  EXPECT_EQ(opened, (std::vector<std::string>{Util::protocolInfo.privacyUrl, Util::protocolInfo.serverUrl}));
  EXPECT_TRUE(Util::protocolInfo.privacyUrl.ends_with("/web/privacy")) << Util::protocolInfo.privacyUrl;
  EXPECT_EQ(hides, 2);
  GameController::manager->tinyMsgHub.Unsubscribe(token);
  UpdateProtoUI::openUrl = nullptr;

  Consent(page);
  alert->accountLoginUI->accountInput->SetText("long@example.test");
  alert->accountLoginUI->passwordInput->SetText("l0ng!pass");
  ASSERT_TRUE(alert->accountLoginUI->loginBtn->Press());
  ASSERT_TRUE(RunUntil([] { return GameController::manager->logined; }));
  page = Restart();
  ASSERT_TRUE(page->switchAccountBtn->Press());
  auto* text = page->loginAlertUI->switchAccountUI->nickNameText;
  ASSERT_GT(Util::GetNumString(text, longName), 307.0f);
  EXPECT_LT(text->text.size(), longName.size());
  EXPECT_EQ(text->text.substr(text->text.size() - 3), "...");
  EXPECT_EQ(longName.rfind(text->text.substr(0, text->text.size() - 3), 0), 0u);
  EXPECT_LT(Util::GetNumString(text, text->text.substr(0, text->text.size() - 3)), 307.0f);
}

TEST_F(LoginSceneTest, TheBackgroundComesFromTheBootConfigurationAndIsShownFromTheCacheOnTheNextStart) {
  const std::string png = engine::Image(4, 4, {10, 20, 30, 255}).EncodeToPNG();
  srv.http().Route("GET", "/pictures/login.png", [png](const auto&) {
    auto r = quorin::testing::LocalHttpServer::Reply::Text(png);
    r.contentType = "image/png";
    return r;
  });
  nlohmann::json boot = {{"code", 200},
                         {"data", {{"loadingImg", {{{"name", "login"}, {"url", srv.BaseUrl() + "/pictures/login.png"},
                                                    {"md5", StringExtension::ConvertToMD5(png)}}}},
                                   {"matching_mode_conf", {{"start_distance", 450}, {"delay_interval", 9}}}}}};
  srv.http().Route("GET", "/api/v2/match/config/boot", [boot](const auto&) {
    return quorin::testing::LocalHttpServer::Reply::Json(boot.dump());
  });
  std::vector<std::string> opened;
  UpdateProtoUI::openUrl = [&](const std::string& url) { opened.push_back(url); };
  auto* page = StartApp();
  ASSERT_TRUE(RunUntil([&] { return page->loadingImage->sprite == "login"; }));
  EXPECT_EQ(srv.http().RequestsTo("/pictures/login.png").size(), 1u);
  // The configuration is the session's, where the rest of the app reads it.
  EXPECT_EQ(NetworkController::manager->bootConfig.musicStartDistance, 450);
  ASSERT_TRUE(page->filingBtn->Press());
  EXPECT_EQ(opened, std::vector<std::string>{LoginPageCtrl::FilingUrl()});
  // The settings panel opens and has a way back.
  ASSERT_TRUE(page->settingsBtn->Press());
  ASSERT_TRUE(page->settingsHelp->activeInHierarchy());
  ASSERT_TRUE(page->settingsBackBtn->Press());
  EXPECT_FALSE(page->settingsHelp->activeInHierarchy());
  UpdateProtoUI::openUrl = nullptr;

  // Next start, with the boot configuration failing: the cached picture shows all the same.
  srv.http().FailNext("/api/v2/match/config/boot", quorin::testing::LocalHttpServer::Reply::Status(502));
  LoginData::Reset();
  engine::SceneManager::LoadSceneAsync(1);
  ASSERT_TRUE(RunUntil([] { return GameController::manager->infoConfirmAlert->IsShown() && LoginPageCtrl::manager; }));
  ASSERT_TRUE(RunUntil([] { return LoginPageCtrl::manager->loadingImage->sprite == "login"; }));
  EXPECT_FALSE(LoginPageCtrl::manager->contentShown);
  EXPECT_EQ(srv.http().RequestsTo("/pictures/login.png").size(), 1u);
}

TEST_F(LoginSceneTest, AGuestSignsInOnTheHomePagePanelAndBecomesTheAccount) {
  engine::AppConfig::Set("log_base_url", srv.BaseUrl());
  accounts.SetGuest(true, 77, "guest-token");
  auto* page = StartApp();
  ASSERT_TRUE(RunUntil([&] { return page->indexLoginUI->guestLoginBtn->gameObject()->activeSelf(); }));
  ASSERT_TRUE(page->indexLoginUI->guestLoginBtn->Press());
  ASSERT_TRUE(RunUntil([&] { return page->quickLoginUI->startBtn->Press(); }));  // once the page takes it
  ASSERT_TRUE(InHome());
  std::vector<bool> converted;
  AccountApi::hooks.afterGuestToAccount = [&](bool registered) { converted.push_back(registered); };

  auto host = engine::GameObject::Create("HomeCanvas");
  auto panelObject = Resources::Instantiate(LoginInHomePagePanel::kTemplate, host.get());
  ASSERT_NE(panelObject, nullptr);
  auto* panel = panelObject->GetComponent<LoginInHomePagePanel>();
  ASSERT_NE(panel, nullptr);
  // It opens on the login form, the login tab lit.
  EXPECT_EQ(LoginData::status().alertType, LoginAlertType::AccountLogin);
  EXPECT_TRUE(panel->accountLoginView->gameObject()->activeSelf());
  EXPECT_TRUE(panel->loginTabLit->gameObject()->activeSelf());
  EXPECT_FALSE(panel->registerTabLit->gameObject()->activeSelf());
  ASSERT_TRUE(panel->changeRegisterBtn->Press());
  EXPECT_TRUE(panel->registerView->gameObject()->activeSelf());
  EXPECT_FALSE(panel->accountLoginView->gameObject()->activeSelf());
  EXPECT_TRUE(panel->registerTabLit->gameObject()->activeSelf());
  EXPECT_TRUE(panel->agreementGo->activeSelf());
  ASSERT_TRUE(panel->changeLoginBtn->Press());

  panel->agreementToggle->SetIsOn(true);
  panel->adultToggle->SetIsOn(true);
  panel->accountLoginView->accountInput->SetText(kEmail);
  panel->accountLoginView->passwordInput->SetText(kPassword);
  ASSERT_TRUE(panel->accountLoginView->loginBtn->Press());
  ASSERT_TRUE(RunUntil([] { return GameController::manager->logined; }));
  EXPECT_EQ(GameController::manager->serverToken, accounts.TokenOf(kEmail));
  EXPECT_EQ(converted, std::vector<bool>{false});
  ASSERT_TRUE(RunUntil([&] { return srv.http().LastRequest("/quorin/event/login/").has_value(); }));
  EXPECT_EQ(srv.http().LastRequest("/quorin/event/login/")->body, R"({"location":2,"type":1})");
  ASSERT_TRUE(panel->closeBtn->Press());
  EXPECT_FALSE(panelObject->activeSelf());
  EXPECT_EQ(LoginData::status().alertType, LoginAlertType::None);
  AccountApi::hooks = {};
}

TEST_F(LoginSceneTest, TheAccountFormChecksByRegionInOrderBeforeAnyRequest) {
  auto* page = StartApp();
  ASSERT_TRUE(page->indexLoginUI->loginBtn->Press());
  Consent(page);
  auto* form = page->loginAlertUI->accountLoginUI;
  struct Case {
    GameServerType region;
    std::string account, password, toast;
    bool accountMark, passwordMark;
  };
  const auto G = GameServerType::Global, C = GameServerType::China;
  for (const Case& c : std::vector<Case>{
           {G, "", "", "EnterEmail", true, false},
           {G, "abc", "x", "EmailStyleErr", true, false},
           {G, "a@b.test", "", "EnterPassword", false, true},
           {C, "  ", "x", "Please input account", true, false},
           {C, "12ab", "x", "Account format error", true, false},
           {C, "12345", "", "Please Enter Password", false, true},
           {C, "12345", "abcde", "accountorpwerror", false, false},
           {C, "12345", "abc def", "accountorpwerror", false, false},
           {C, "12345", "abcdéf", "accountorpwerror", false, false},
       }) {
    SCOPED_TRACE(c.account + " / " + c.password);
    GameController::manager->gameServerType = c.region;
    GameController::manager->fullScreenWarningAlert->Hide();
    form->accountInput->SetText(c.account);
    form->passwordInput->SetText(c.password);
    ASSERT_TRUE(form->loginBtn->Press());
    EXPECT_EQ(GameController::manager->fullScreenWarningAlert->warningText->text,
              I18N::GetText(c.toast).empty() ? c.toast : I18N::GetText(c.toast));
    EXPECT_EQ(form->accountWarned, c.accountMark);
    EXPECT_EQ(form->passwordWarned, c.passwordMark);
  }
  loop().RunFrames(3);
  EXPECT_TRUE(srv.http().RequestsTo("/api/account/v1/login").empty());
  // Global: a short password is not checked before the request; China: any digits pass the format.
  GameController::manager->gameServerType = GameServerType::Global;
  form->accountInput->SetText(kEmail);
  form->passwordInput->SetText("abc");
  ASSERT_TRUE(form->loginBtn->Press());
  ASSERT_TRUE(RunUntil([&] { return srv.http().RequestsTo("/api/account/v1/login").size() == 1; }));
}

TEST_F(LoginSceneTest, PasswordRecoveryByPhoneSignsInWithTheNewPasswordAndByEMailResetsIt) {
  accounts.SetPhoneCountriesJson(R"([{"length":11,"country":"China","tac":"+86"}])");
  accounts.AddAccount("13900139000", StringExtension::ConvertToMD5("old-pa55!"), "Phone Rider");
  auto* page = StartApp();
  ASSERT_TRUE(RunUntil([] { return Util::phoneInfos.size() == 1; }));
  ASSERT_TRUE(page->indexLoginUI->loginBtn->Press());
  ASSERT_TRUE(page->loginAlertUI->accountLoginUI->forgetPasswordBtn->Press());
  auto* find = page->loginAlertUI->findAccountUI;
  ASSERT_TRUE(find->gameObject()->activeInHierarchy());
  EXPECT_EQ(find->currentPage, 2);
  EXPECT_EQ(find->phoneHeadText->text, "+86 (China)");
  // Closing the recovery view goes back to the login form.
  ASSERT_TRUE(page->loginAlertUI->closeBtn->Press());
  EXPECT_EQ(LoginData::status().alertType, LoginAlertType::AccountLogin);
  ASSERT_TRUE(page->loginAlertUI->accountLoginUI->forgetPasswordBtn->Press());

  find->phoneInput->SetText("13900139000");
  ASSERT_TRUE(find->sendCodeBtn3->Press());
  EXPECT_EQ(find->codeTimeText3->text, "60s");
  EXPECT_FALSE(find->sendCodeBtn3->interactable());
  EXPECT_TRUE(ToastShows("CodeSended"));
  std::string code = accounts.LastCode("13900139000");
  ASSERT_EQ(code.size(), 6u);
  find->codeInput3->SetText("12345");
  ASSERT_TRUE(find->nextBtn3->Press());
  EXPECT_TRUE(find->code3Warned);
  EXPECT_TRUE(ToastShows("CodeErrOrOutDate"));
  find->codeInput3->SetText(code);
  ASSERT_TRUE(find->nextBtn3->Press());
  ASSERT_TRUE(RunUntil([&] { return find->currentPage == 1; }));
  find->confirmPasswordInput->SetText("weak");
  ASSERT_TRUE(find->confirmBtn->Press());
  EXPECT_TRUE(ToastShows("PasswordStyleErr"));
  find->confirmPasswordInput->SetText("n3w-pa55!");
  ASSERT_TRUE(find->confirmBtn->Press());
  ASSERT_TRUE(RunUntil([] { return GameController::manager->logined; }));
  EXPECT_TRUE(accounts.PasswordIs("13900139000", StringExtension::ConvertToMD5("n3w-pa55!")));
  EXPECT_EQ(LoginData::status().username(), "13900139000");
  EXPECT_EQ(srv.http().LastRequest("/api/account/v1/login")->body,
            R"({"account":"13900139000","password":")" + StringExtension::ConvertToMD5("n3w-pa55!") + R"("})");
  // The nickname is the account's, not the typed number.
  EXPECT_EQ(engine::KeyValueStore::Get().GetString("QRNnickname", ""), "Phone Rider");

  // Global: the e-mail page; the reset takes the code the server logged.
  GameController::manager->gameServerType = GameServerType::Global;
  GameController::manager->logined = false;
  LoginData::ChangeAlertPage(LoginAlertType::None);
  LoginData::ChangeAlertPage(LoginAlertType::Find);
  ASSERT_TRUE(find->gameObject()->activeInHierarchy());
  EXPECT_EQ(find->currentPage, 0);
  find->emailInput->SetText(kEmail);
  ASSERT_TRUE(find->sendCodeBtn->Press());
  ASSERT_TRUE(RunUntil([&] { return !accounts.LastCode(kEmail).empty(); }));
  find->codeInput->SetText(accounts.LastCode(kEmail));
  ASSERT_TRUE(find->nextBtn->Press());
  ASSERT_TRUE(RunUntil([&] { return find->currentPage == 1; }));
  find->confirmPasswordInput->SetText("m41l-pa55!");
  ASSERT_TRUE(find->confirmBtn->Press());
  ASSERT_TRUE(RunUntil([&] { return accounts.PasswordIs(kEmail, StringExtension::ConvertToMD5("m41l-pa55!")); }));
  EXPECT_TRUE(RunUntil([] { return LoginData::status().alertType == LoginAlertType::None; }));
  // Signed in as the account that was reset, not the one remembered before.
  ASSERT_TRUE(RunUntil([] { return GameController::manager->logined; }));
  EXPECT_EQ(LoginData::status().username(), kEmail);
  EXPECT_EQ(srv.http().LastRequest("/api/account/v1/login")->body,
            std::string(R"({"account":")") + kEmail + R"(","password":")" + StringExtension::ConvertToMD5("m41l-pa55!") +
                R"("})");
}

TEST_F(LoginSceneTest, FormalServerVersionTextEmptyNodeListAndASecondEntryInTheSameRun) {
  ServerConfig::SetServerType(ServerType::CN_FORMAL);
  engine::AppConfig::Set("api_base_url", srv.BaseUrl());
  accounts.SetNodes({});
  auto* page = StartApp();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->versionText->text, Tr("Quorin Version {0}", GameController::appVersion));
  // No node: nothing to ping, and the page shows all the same.
  EXPECT_TRUE(page->contentShown);
  EXPECT_FLOAT_EQ(page->canvasGroup->alpha, 1.0f);
  EXPECT_TRUE(LoginData::status().serverList.empty());
  EXPECT_EQ(page->serverListUI->RowCount(), 0u);
  // Back in the login scene in the same run: the platform configuration is not asked again.
  ASSERT_TRUE(RunUntil([] { return Util::protocolInfo.lastVersion == 1; }));
  size_t asked = srv.http().RequestsTo("/api/account/v1/config").size();
  page = Restart();
  EXPECT_EQ(srv.http().RequestsTo("/api/account/v1/config").size(), asked);
}

TEST_F(LoginSceneTest, FailedBootConfigurationAndNodeListOfferARetry) {
  for (std::string path : {"/api/v2/match/config/boot", "/api/v2/match/endpoints"}) {
    SCOPED_TRACE(path);
    LoginData::Reset();
    srv.http().FailNext(path, quorin::testing::LocalHttpServer::Reply::Status(502));
    engine::SceneManager::LoadSceneAsync(engine::SceneManager::ActiveScene().name() == "Login" ? 0 : 1);
    ASSERT_TRUE(RunUntil([] {
      return GameController::manager && GameController::manager->infoConfirmAlert->IsShown() && LoginPageCtrl::manager;
    }));
    EXPECT_FALSE(LoginPageCtrl::manager->contentShown);
    EXPECT_NE(GameController::manager->infoConfirmAlert->contentText->text.find("network"), std::string::npos);
    GameController::manager->infoConfirmAlert->confirmBtn->Press();
    ASSERT_TRUE(RunUntil([] { return LoginPageCtrl::manager->contentShown; }));
    EXPECT_EQ(LoginData::status().serverList.size(), 2u);
  }
}

TEST_F(LoginSceneTest, OneNameThatDoesNotResolveSkipsOnlyThatNode) {
  accounts.SetNodes({{"a", "a.test", 1, 1}, {"b", "b.test", 2, 1}, {"c", "c.test", 3, 1}, {"a", "a2.test", 4, 1}});
  std::atomic<int> resolved{0};
  NodePing::resolver = [&resolved](const std::string& host) -> std::vector<std::string> {
    ++resolved;
    if (host == "b.test") throw std::runtime_error("no such host");
    return {host == "a.test" ? "10.0.0.1" : host == "a2.test" ? "10.0.0.4" : "10.0.0.3"};
  };
  std::atomic<int> echoes{0};
  NodePing::echo = [&echoes](const std::string& ip, double) -> std::optional<int> {
    ++echoes;
    if (ip == "10.0.0.1" || ip == "10.0.0.4") return 35;
    return std::nullopt;
  };
  StartApp();
  ASSERT_TRUE(RunUntil([&] {
    auto& l = LoginData::status().serverList;
    return echoes == 3 && l.size() == 4 && !l[2].enable && l[0].delay == 35;
  }));
  loop().RunFrames(3);
  auto& l = LoginData::status().serverList;
  EXPECT_EQ(resolved.load(), 4);
  EXPECT_TRUE(l[1].enable);
  EXPECT_EQ(l[1].delay, 0);
  EXPECT_EQ(l[3].delay, 0);  // both results of name "a" went to the first "a"
}

TEST_F(LoginSceneTest, NodePanelColoursTheDelaysShowsTheChoiceAndTheLastNode) {
  auto* page = StartApp();
  ASSERT_TRUE(RunUntil([] {
    auto& l = LoginData::status().serverList;
    return l.size() == 2 && l[0].delay == 35 && !l[1].enable;
  }));
  auto* panel = page->serverListUI;
  EXPECT_FALSE(panel->gameObject()->activeInHierarchy());
  LoginData::ChangeServerPanelStatus(true);
  ASSERT_TRUE(panel->gameObject()->activeInHierarchy());
  ASSERT_EQ(panel->RowCount(), 2u);
  EXPECT_EQ(panel->Row(0)->nameText->text, "near");
  EXPECT_EQ(panel->lastServerNameText->text, "");
  auto dot = [&](size_t i) { return panel->Row(i)->dotImage->color; };
  EXPECT_EQ(dot(0), panel->Row(0)->dotColors[0]);  // 35 ms, below the first threshold (80)
  EXPECT_EQ(dot(1), panel->Row(1)->dotColors[3]);  // silent: disabled
  // Thresholds 80 and 150: a delay equal to one takes the band above it; a negative delay keeps
  // the colour the dot had.
  struct Case {
    float delay;
    int colour;
  };
  for (Case c : {Case{80, 1}, Case{149, 1}, Case{150, 2}, Case{-1, 2}, Case{0, 0}}) {
    SCOPED_TRACE(c.delay);
    LoginData::status().serverList[0].delay = c.delay;
    LoginData::Fresh();
    EXPECT_EQ(dot(0), panel->Row(0)->dotColors[static_cast<size_t>(c.colour)]);
  }
  // The recommended node shows the selected look; choosing the disabled one closes the panel and
  // moves the look within a frame.
  loop().RunFrames(1);
  EXPECT_TRUE(panel->Row(0)->selectedImage->gameObject()->activeSelf());
  ASSERT_TRUE(panel->Row(1)->button->Press());
  EXPECT_FALSE(LoginData::status().showServer);
  EXPECT_EQ(LoginData::SelectedServer()->name, "far");
  LoginData::ChangeServerPanelStatus(true);
  loop().RunFrames(1);
  EXPECT_TRUE(panel->Row(1)->selectedImage->gameObject()->activeSelf());
  EXPECT_FALSE(panel->Row(1)->normalImage->gameObject()->activeSelf());
  EXPECT_FALSE(panel->Row(0)->selectedImage->gameObject()->activeSelf());
  ASSERT_TRUE(panel->closeBtn->Press());
  EXPECT_FALSE(panel->gameObject()->activeInHierarchy());

  // A shorter list deletes the surplus row; the node of the last sign-in is named on the next start.
  LoginData::SelectServer(LoginData::status().serverList[0]);
  SignInWithPassword(page, kEmail, kPassword);
  ASSERT_TRUE(RunUntil([] { return GameController::manager->logined; }));
  // The quick-login page shows the chosen node in the same row look.
  auto* current = page->quickLoginUI->serverItem;
  loop().RunFrames(1);
  EXPECT_EQ(current->nameText->text, "near");
  EXPECT_TRUE(current->selectedImage->gameObject()->activeSelf());
  accounts.SetNodes({{"near", "near.test", 3, 7000}});
  page = Restart();
  EXPECT_EQ(LoginData::status().lastLogServerName, "near");
  LoginData::ChangeServerPanelStatus(true);
  EXPECT_EQ(page->serverListUI->RowCount(), 1u);
  EXPECT_EQ(page->serverListUI->lastServerNameText->text, "Last sign-in: near");
}

TEST_F(LoginSceneTest, PlatformConfigurationWithAnEmptyDiallingListOrNoGuestMode) {
  Util::phoneInfos = {{11, "China", "+86"}};
  Util::selectPhoneInfo = Util::phoneInfos[0];
  StartApp();
  auto* gc = GameController::manager;
  ASSERT_TRUE(RunUntil([] { return Util::protocolInfo.lastVersion == 1; }));
  EXPECT_TRUE(Util::phoneInfos.empty());
  EXPECT_FALSE(Util::selectPhoneInfo.has_value());
  EXPECT_FALSE(Util::IsTelephone("13800138000", false));
  AccountApi::ApplyPlatformConfig(nlohmann::json::parse(R"({"protocol":{"last_version":3},"visitor_mode":{"is_show":true,"uid":5}})"));
  EXPECT_FALSE(gc->haveGuest);
  EXPECT_EQ(Util::protocolInfo.lastVersion, 3);
  // A null dialling list keeps the list of the earlier reply.
  AccountApi::ApplyPlatformConfig(nlohmann::json::parse(
      R"({"protocol":{"last_version":3},"mobile_message_support_countries":[{"length":11,"country":"China","tac":"+86"}]})"));
  AccountApi::ApplyPlatformConfig(
      nlohmann::json::parse(R"({"protocol":{"last_version":3},"mobile_message_support_countries":null})"));
  ASSERT_EQ(Util::phoneInfos.size(), 1u);
  EXPECT_EQ(Util::phoneInfos[0].tac, "+86");
  // A reply without the agreement member ends in the failure handler, not in silence.
  srv.http().Route("GET", "/api/account/v1/config", [](const auto&) {
    return quorin::testing::LocalHttpServer::Reply::Json(R"({"code":200,"data":{"visitor_mode":{}}})");
  });
  int ok = 0, failed = 0;
  AccountApi::RequestPlatformConfig([&] { ++ok; }, [&] { ++failed; });
  ASSERT_TRUE(RunUntil([&] { return ok + failed > 0; }));
  EXPECT_EQ(failed, 1);
  Util::protocolInfo = {};
}

TEST_F(LoginSceneTest, ASignInReplyWithoutTheRiderIsANetworkFailureAndSignsNobodyIn) {
  auto* page = StartApp();
  srv.http().Route("POST", "/api/account/v1/login", [](const auto&) {
    return quorin::testing::LocalHttpServer::Reply::Json(R"({"code":200,"data":{"token":"t"}})");
  });
  int events = 0;
  auto token = GameController::manager->tinyMsgHub.Subscribe<LoginEventMsg>([&](const LoginEventMsg& m) {
    if (m.event == LoginViewEvent::NetError) ++events;
  });
  SignInWithPassword(page, kEmail, kPassword);
  ASSERT_TRUE(RunUntil([&] { return events == 1; }));
  GameController::manager->tinyMsgHub.Unsubscribe(token);
  EXPECT_FALSE(GameController::manager->logined);
  EXPECT_NE(LoginData::status().pageType, LoginPageType::QuickLogin);
  EXPECT_FALSE(engine::KeyValueStore::Get().HasKey("QRNlogin"));
}

// The consent page over the login page is modal: a tap where a login control lies under it does
// nothing until the rider agrees, and reaches that control after.
TEST_F(LoginSceneTest, TheConsentPageTakesTheTapsMeantForTheLoginPageUntilTheRiderAgrees) {
  engine::KeyValueStore::Get().SetString("firstLaunch", "0");
  auto* page = StartApp();
  UpdateProtoUI* consent = page->gate->updateProtoUI;
  ASSERT_TRUE(RunUntil([&] { return consent->IsShown(); }));
  engine::GameObject* login = page->indexLoginUI->loginBtn->gameObject();
  ASSERT_TRUE(login->activeInHierarchy());
  const engine::Vector2 at = engine::ui::EventSystem::CenterOf(login);
  EXPECT_EQ(engine::ui::EventSystem::ClickAt(at), nullptr);
  loop().RunFrames(2);
  EXPECT_EQ(LoginData::status().alertType, LoginAlertType::None);
  EXPECT_NE(engine::ui::EventSystem::WhyNotClickable(login).find("covered"), std::string::npos);
  ASSERT_TRUE(Tap(consent->agreeBtn));
  EXPECT_FALSE(consent->IsShown());
  EXPECT_EQ(engine::ui::EventSystem::ClickAt(at), login);
  EXPECT_EQ(LoginData::status().alertType, LoginAlertType::AccountLogin);
}

// Registration by phone (China) and by e-mail (Global), every control tapped where it is drawn:
// the consents, the dialling-code list and its close, the inputs, send code, next and sign up.
TEST_F(LoginSceneTest, EveryControlOfTheRegistrationStepsTakesATapWhereItIsDrawn) {
  accounts.SetPhoneCountriesJson(R"([{"length":11,"country":"China","tac":"+86"},{"length":10,"country":"US","tac":"+1"}])");
  auto* page = StartApp();
  ASSERT_TRUE(RunUntil([] { return Util::phoneInfos.size() == 2; }));
  auto* alert = page->loginAlertUI;
  auto* reg = alert->registerUI;
  ASSERT_TRUE(Tap(page->indexLoginUI->signInBtn));
  ASSERT_TRUE(reg->page2->activeInHierarchy());
  ASSERT_TRUE(Tap(alert->agreementToggle));
  EXPECT_TRUE(LoginData::status().agreeProtocal);
  ASSERT_TRUE(Tap(alert->adultToggle));
  EXPECT_TRUE(LoginData::status().agreeAdult);
  // The list opens under its button, a row chooses, a tap beside the list closes it.
  ASSERT_TRUE(Tap(reg->selectPhoneHeadBtn));
  ASSERT_TRUE(reg->selectPhoneHeadPanel->activeSelf());
  ASSERT_EQ(reg->PhoneHeadItems().size(), 1u);
  ASSERT_TRUE(Tap(reg->PhoneHeadItems()[0]));
  EXPECT_EQ(reg->phoneHeadText->text, "+1 (US)");
  EXPECT_FALSE(reg->selectPhoneHeadPanel->activeSelf());
  ASSERT_TRUE(Tap(reg->selectPhoneHeadBtn));
  ASSERT_TRUE(Tap(reg->closeSelectPhoneBtn));
  EXPECT_FALSE(reg->selectPhoneHeadPanel->activeSelf());
  EXPECT_FALSE(reg->closeSelectPhoneBtn->gameObject()->activeSelf());
  ASSERT_TRUE(Tap(reg->selectPhoneHeadBtn));
  ASSERT_TRUE(Tap(reg->PhoneHeadItems()[0]));
  EXPECT_EQ(reg->phoneHeadText->text, "+86 (China)");
  ASSERT_TRUE(TapToType(reg->phoneInput));
  reg->phoneInput->SetText("13800138000");
  ASSERT_TRUE(Tap(reg->sendCodeBtn));
  EXPECT_EQ(reg->codeTimeText->text, "60s");
  ASSERT_TRUE(loop().RunUntilFrozen([&] { return accounts.LastCode("13800138000").size() == 6; }, 10));
  ASSERT_TRUE(TapToType(reg->codeInput));
  reg->codeInput->SetText(accounts.LastCode("13800138000"));
  ASSERT_TRUE(Tap(reg->nextBtn3));
  ASSERT_TRUE(RunUntil([&] { return reg->page1->activeSelf(); }));
  ASSERT_TRUE(TapToType(reg->passwordInput));
  reg->passwordInput->SetText("ph0ne-pw!");
  ASSERT_TRUE(Tap(reg->registerBtn));
  ASSERT_TRUE(RunUntil([] { return GameController::manager->logined; }));
  EXPECT_EQ(LoginData::status().username(), "13800138000");

  // Global: the e-mail step's inputs and next.
  GameController::manager->gameServerType = GameServerType::Global;
  LoginData::ChangeAlertPage(LoginAlertType::Register);
  ASSERT_TRUE(reg->page0->activeInHierarchy());
  ASSERT_TRUE(Tap(alert->agreementToggle));
  ASSERT_TRUE(Tap(alert->adultToggle));
  ASSERT_TRUE(TapToType(reg->emailInput));
  reg->emailInput->SetText("new@example.test");
  ASSERT_TRUE(TapToType(reg->firstNameInput));
  reg->firstNameInput->SetText("Ann");
  ASSERT_TRUE(TapToType(reg->lastNameInput));
  reg->lastNameInput->SetText("Lee");
  ASSERT_TRUE(Tap(reg->nextBtn));
  ASSERT_TRUE(RunUntil([&] { return reg->page1->activeSelf(); }));
  ASSERT_TRUE(Tap(alert->closeBtn));
  EXPECT_EQ(LoginData::status().alertType, LoginAlertType::None);
}

// Recovery by phone, by the China e-mail page and by the Global e-mail page, every control
// tapped where it is drawn, to a sign-in with the new password.
TEST_F(LoginSceneTest, EveryControlOfTheRecoveryPagesTakesATapWhereItIsDrawn) {
  accounts.SetPhoneCountriesJson(R"([{"length":11,"country":"China","tac":"+86"}])");
  accounts.AddAccount("13900139000", StringExtension::ConvertToMD5("old-pa55!"), "Phone Rider");
  auto* page = StartApp();
  ASSERT_TRUE(RunUntil([] { return Util::phoneInfos.size() == 1; }));
  auto* find = page->loginAlertUI->findAccountUI;
  ASSERT_TRUE(Tap(page->indexLoginUI->loginBtn));
  ASSERT_TRUE(Tap(page->loginAlertUI->accountLoginUI->forgetPasswordBtn));
  ASSERT_EQ(find->currentPage, 2);
  ASSERT_TRUE(Tap(find->emailFindBtn));
  EXPECT_EQ(find->currentPage, 3);
  ASSERT_TRUE(TapToType(find->emailInput4));
  ASSERT_TRUE(TapToType(find->codeInput4));
  ASSERT_TRUE(Tap(find->phoneFindBtn));
  EXPECT_EQ(find->currentPage, 2);
  ASSERT_TRUE(Tap(find->selectPhoneHeadBtn));
  EXPECT_TRUE(find->chooser.IsOpen());
  ASSERT_TRUE(Tap(find->chooser.closeSelectPhoneBtn));
  EXPECT_FALSE(find->chooser.IsOpen());
  ASSERT_TRUE(TapToType(find->phoneInput));
  find->phoneInput->SetText("13900139000");
  ASSERT_TRUE(Tap(find->sendCodeBtn3));
  EXPECT_EQ(find->codeTimeText3->text, "60s");
  ASSERT_TRUE(loop().RunUntilFrozen([&] { return accounts.LastCode("13900139000").size() == 6; }, 10));
  ASSERT_TRUE(TapToType(find->codeInput3));
  find->codeInput3->SetText(accounts.LastCode("13900139000"));
  ASSERT_TRUE(Tap(find->nextBtn3));
  ASSERT_TRUE(RunUntil([&] { return find->currentPage == 1; }));
  ASSERT_TRUE(TapToType(find->confirmPasswordInput));
  find->confirmPasswordInput->SetText("n3w-pa55!");
  ASSERT_TRUE(Tap(find->confirmBtn));
  ASSERT_TRUE(RunUntil([] { return GameController::manager->logined; }));
  EXPECT_TRUE(accounts.PasswordIs("13900139000", StringExtension::ConvertToMD5("n3w-pa55!")));

  // Global: the e-mail page, then closing goes back to the login form.
  GameController::manager->gameServerType = GameServerType::Global;
  LoginData::ChangeAlertPage(LoginAlertType::Find);
  ASSERT_EQ(find->currentPage, 0);
  ASSERT_TRUE(TapToType(find->emailInput));
  find->emailInput->SetText(kEmail);
  ASSERT_TRUE(Tap(find->sendCodeBtn));
  ASSERT_TRUE(loop().RunUntilFrozen([&] { return !accounts.LastCode(kEmail).empty(); }, 10));
  ASSERT_TRUE(TapToType(find->codeInput));
  find->codeInput->SetText(accounts.LastCode(kEmail));
  ASSERT_TRUE(Tap(find->nextBtn));
  ASSERT_TRUE(RunUntil([&] { return find->currentPage == 1; }));
  ASSERT_TRUE(Tap(page->loginAlertUI->closeBtn));
  EXPECT_EQ(LoginData::status().alertType, LoginAlertType::AccountLogin);
}

// The remembered account's view and the node list, every control tapped where it is drawn.
TEST_F(LoginSceneTest, TheSwitchAccountViewAndTheNodeListTakeATapWhereTheyAreDrawn) {
  StartKeyring();  // the next start offers the quick login
  auto* page = StartApp();
  SignInWithPassword(page, kEmail, kPassword);
  ASSERT_TRUE(RunUntil([] { return GameController::manager->logined; }));
  page = Restart();
  ASSERT_TRUE(RunUntil([] { return LoginData::status().serverList.size() == 2; }));
  // The node list covers the quick-login page; a row chooses its node and closes the list.
  ASSERT_TRUE(Tap(page->quickLoginUI->serverBtn));
  auto* nodes = page->serverListUI;
  ASSERT_TRUE(nodes->gameObject()->activeInHierarchy());
  ASSERT_EQ(nodes->RowCount(), 2u);
  EXPECT_FALSE(engine::ui::EventSystem::WhyNotClickable(page->quickLoginUI->startBtn->gameObject()).empty());
  ASSERT_TRUE(Tap(nodes->Row(1)->button));
  EXPECT_EQ(LoginData::SelectedServer()->name, "far");
  EXPECT_FALSE(nodes->gameObject()->activeInHierarchy());
  ASSERT_TRUE(Tap(page->quickLoginUI->serverBtn));
  ASSERT_TRUE(Tap(nodes->Row(0)->button));
  EXPECT_EQ(LoginData::SelectedServer()->name, "near");
  ASSERT_TRUE(Tap(page->quickLoginUI->serverBtn));
  ASSERT_TRUE(Tap(nodes->closeBtn));
  EXPECT_FALSE(nodes->gameObject()->activeInHierarchy());

  // The remembered account: its login, the dialog's close, then the switch that forgets it.
  auto* view = page->loginAlertUI->switchAccountUI;
  ASSERT_TRUE(Tap(page->switchAccountBtn));
  ASSERT_TRUE(view->rememberedPage->activeInHierarchy());
  ASSERT_TRUE(Tap(view->loginBtn));
  EXPECT_EQ(LoginData::status().alertType, LoginAlertType::AccountLogin);
  ASSERT_TRUE(Tap(page->loginAlertUI->closeBtn));
  EXPECT_EQ(LoginData::status().alertType, LoginAlertType::None);
  ASSERT_TRUE(Tap(page->switchAccountBtn));
  ASSERT_TRUE(Tap(view->switchAccountBtn));
  EXPECT_FALSE(engine::KeyValueStore::Get().HasKey("QRNlogin"));
  EXPECT_EQ(LoginData::status().alertType, LoginAlertType::AccountLogin);
  // With nobody remembered the view holds its own login button.
  ASSERT_TRUE(Tap(page->loginAlertUI->closeBtn));
  ASSERT_TRUE(Tap(page->switchAccountBtn));
  ASSERT_TRUE(view->emptyPage->activeInHierarchy());
  ASSERT_TRUE(Tap(view->emptyLoginBtn));
  EXPECT_EQ(LoginData::status().alertType, LoginAlertType::AccountLogin);
}


// The form's login button is disabled until both consents are given; a person's tap on it, or
// Return in the form, says which one is missing, and the check boxes are taps on what the form draws.
TEST_F(LoginSceneTest, ATapOnTheDisabledLoginButtonSaysWhichConsentIsMissing) {
  auto* page = StartApp();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->indexLoginUI->loginBtn->Press());
  auto* form = page->loginAlertUI->accountLoginUI;
  ASSERT_TRUE(RunUntil([&] { return form->gameObject()->activeInHierarchy(); }));
  EXPECT_FALSE(form->loginBtn->IsInteractable());
  auto tapLogin = [&] { engine::ui::EventSystem::ClickAt(engine::ui::EventSystem::CenterOf(form->loginBtn->gameObject())); };
  tapLogin();
  EXPECT_TRUE(ToastShows("agreePolicy"));
  // Return in the form says the same as the tap.
  auto returnKey = [&] {
    GameController::manager->fullScreenWarningAlert->Hide();
    engine::ui::Input::PressKey(engine::ui::KeyCode::Return);
    loop().RunFrames(2);
    engine::ui::Input::Reset();
  };
  returnKey();
  EXPECT_TRUE(ToastShows("agreePolicy"));
  ASSERT_TRUE(Tap(page->loginAlertUI->agreementToggle));
  EXPECT_TRUE(page->loginAlertUI->agreementToggle->isOn());
  tapLogin();
  EXPECT_TRUE(ToastShows("Please confirm below that you are over 14 years old"));
  returnKey();
  EXPECT_TRUE(ToastShows("Please confirm below that you are over 14 years old"));
  ASSERT_TRUE(Tap(page->loginAlertUI->adultToggle));
  EXPECT_TRUE(form->loginBtn->IsInteractable());
  // The form's fields say what goes in them while they are empty.
  auto* hint = dynamic_cast<engine::ui::Text*>(form->passwordInput->placeholder);
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->text, "Password");
  EXPECT_TRUE(hint->enabled());
  form->passwordInput->SetText("typed");
  EXPECT_FALSE(hint->enabled());
}

}  // namespace
}  // namespace quorin
