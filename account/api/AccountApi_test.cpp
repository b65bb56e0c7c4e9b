// The account requests against the local account server: phone registration and recovery with
// the codes the server writes to its log, the account-security and account-data requests, the
// profile requests and the real-name verification, each with the texts the rider sees.
#include "account/api/AccountApi.h"

#include <gtest/gtest.h>

#include "account/login/AccountUtil.h"
#include "account/login/LoginData.h"
#include "engine/AppConfig.h"
#include "engine/Scene.h"
#include "engine/WebRequest.h"
#include "engine/storage/KeyValueStore.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/StringExtension.h"
#include "foundation/WarningAlert.h"
#include "net/api/SocialApi.h"
#include "net/session/NetworkController.h"
#include "shell/GameController.h"
#include "shell/Resources.h"
#include "shell/ShellScenes.h"
#include "local/servers/AccountServer.h"
#include "local/servers/LocalHttpServer.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

using json = nlohmann::json;
using quorin::testing::LocalHttpServer;

constexpr const char* kEmail = "rider@example.test";
constexpr const char* kPassword = "pa55word!";

std::string Md5(const std::string& s) { return StringExtension::ConvertToMD5(s); }

class AccountApiTest : public quorin::testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    ASSERT_TRUE(http.Start());
    engine::AppConfig::Set("api_base_url", http.BaseUrl());
    engine::AppConfig::Set("log_base_url", http.BaseUrl());
    http.RoutePrefix("POST", "/api/v2/stuffs/", [](const auto&) { return LocalHttpServer::Reply::Json(R"({"code":200,"data":{}})"); });
    http.RoutePrefix("POST", "/quorin/", [](const auto&) { return LocalHttpServer::Reply::Json(R"({"code":200,"data":{}})"); });
    LoginData::Reset();
    Resources::Clear();
    RegisterShellScenes();
    engine::SceneManager::LoadSceneAsync(0);
    loop().RunFrames(6);
    gc = GameController::manager;
    ASSERT_NE(gc, nullptr);
    if (!NetworkController::manager) NetworkController::Create();
    loop().RunFrames(2);
    NetworkController::manager->disconnectCallback = [this](int64_t code) { transportFailures.push_back(code); };
    securityRedraws = gc->tinyMsgHub.Subscribe<UpdataAccountSecurityUI>([this](const UpdataAccountSecurityUI&) { ++redraws; });
    netErrors = gc->tinyMsgHub.Subscribe<LoginEventMsg>([this](const LoginEventMsg& m) {
      if (m.event == LoginViewEvent::NetError) ++netErrorEvents;
    });
    accounts.AddAccount(kEmail, Md5(kPassword), "Rider");
  }
  void TearDown() override {
    if (gc) {
      gc->tinyMsgHub.Unsubscribe(securityRedraws);
      gc->tinyMsgHub.Unsubscribe(netErrors);
    }
    AccountApi::hooks = {};
    engine::WebRequest::CancelAll();
    loop().RunUntil([] { return engine::WebRequest::PendingCount() == 0; }, 5);
    engine::AppConfig::ResetOverrides();
    LoginData::Reset();
    Resources::Clear();
    http.Stop();
    DataDirTest::TearDown();
  }

  bool Wait(const std::function<bool()>& done) { return loop().RunUntil(done, 10); }
  // Steps until every request was answered and called back.
  bool Drain() { return Wait([] { return engine::WebRequest::PendingCount() == 0; }); }
  // The full-screen toast's text while it shows, else "".
  std::string Toast() const {
    return gc->fullScreenWarningAlert->IsShown() ? gc->fullScreenWarningAlert->warningText->text : std::string();
  }
  void HideToast() { gc->fullScreenWarningAlert->Hide(); }
  InfoConfirmAlert* Dialog() const { return gc->infoConfirmAlert; }
  // Signs `account` in with the password path.
  void SignIn(const std::string& account, const std::string& password) {
    LoginData::UpdateUserNameAndPassword(account, password);
    bool done = false;
    AccountApi::Login(false, [&](int code) { ADD_FAILURE() << "sign-in refused " << code; done = true; }, [&] { done = true; });
    ASSERT_TRUE(Wait([&] { return done; }));
    ASSERT_TRUE(gc->logined);
  }
  // Signs in by the password path and reports whether the server accepted it.
  bool PasswordWorks(const std::string& account, const std::string& password) {
    gc->logined = false;
    engine::KeyValueStore::Get().SetString("Token", "Token");
    LoginData::UpdateUserNameAndPassword(account, password);
    std::optional<bool> ok;
    AccountApi::Login(false, [&](int) { ok = false; }, [&] { ok = true; });
    Wait([&] { return ok.has_value(); });
    return ok.value_or(false);
  }
  std::string Body(const std::string& path) {
    auto r = http.LastRequest(path);
    return r ? r->body : "<none>";
  }

  LocalHttpServer http;
  quorin::testing::AccountServer accounts{http};
  GameController* gc = nullptr;
  std::vector<int64_t> transportFailures;
  int redraws = 0, netErrorEvents = 0;
  SubscriptionToken securityRedraws, netErrors;
};

// --- sign-in ---------------------------------------------------------------------------------------

TEST_F(AccountApiTest, ASignInAttemptReachesTheLogServerOnlyAfterConsent) {
  auto attempts = [&] {
    std::vector<LocalHttpServer::Request> out;
    for (auto& r : http.Requests())
      if (r.path.rfind("/quorin/event/login/", 0) == 0) out.push_back(r);
    return out;
  };
  gc->privacyAgreed = false;
  SignIn(kEmail, kPassword);
  ASSERT_TRUE(Drain());
  EXPECT_TRUE(attempts().empty());
  gc->privacyAgreed = true;
  EXPECT_TRUE(PasswordWorks(kEmail, kPassword));
  ASSERT_TRUE(Drain());
  auto gets = attempts();
  ASSERT_EQ(gets.size(), 1u);
  EXPECT_EQ(gets[0].method, "GET");
  EXPECT_EQ(gets[0].path, "/quorin/event/login/rider@example.test");  // sent escaped, read back decoded
  EXPECT_EQ(http.RequestsTo("/quorin/btn-click/Login//api/account/v1/login").size(), 1u);
}

TEST_F(AccountApiTest, TwoSignInsInOneRunKeepOneHeartBeat) {
  SignIn(kEmail, kPassword);
  EXPECT_TRUE(PasswordWorks(kEmail, kPassword));  // the second sign-in of the run
  ASSERT_TRUE(Drain());
  auto beats = [&] { return http.RequestsTo("/api/v2/match/user/heart_beat").size(); };
  size_t atStart = beats();
  EXPECT_EQ(atStart, 2u);  // each sign-in beats at once
  loop().RunFor(181);
  ASSERT_TRUE(Drain());
  EXPECT_EQ(beats(), atStart + 1);
  loop().RunFor(180);
  ASSERT_TRUE(Drain());
  EXPECT_EQ(beats(), atStart + 2);
}

// --- registration by phone and recovery ------------------------------------------------------------

TEST_F(AccountApiTest, PhoneRegistrationWithTheCodeFromTheServersLogThenSignIn) {
  const std::string tac = "+86", mobile = "13800138000";
  int ok = 0;
  std::vector<int> refused;
  auto fail = [&](int code) { refused.push_back(code); };
  AccountApi::GetPhoneCode(LoginAlertType::Register, tac, mobile, fail, [&] { ++ok; });
  ASSERT_TRUE(Wait([&] { return ok == 1; }));
  EXPECT_EQ(Body("/api/account/v1/register/mobile/code"), R"({"tac":"+86","mobile":"13800138000"})");
  std::string code = accounts.LastCode(mobile);
  ASSERT_EQ(code.size(), 6u);
  EXPECT_EQ(accounts.Log().back(), "code " + code + " for +86 13800138000 (register)");

  // A wrong code is refused; the dialling code travels escaped, the parameters in their order.
  AccountApi::CheckPhoneCode(2, tac, mobile, "000000", [&] { ++ok; }, fail);
  ASSERT_TRUE(Wait([&] { return refused.size() == 1; }));
  EXPECT_EQ(refused[0], 403);
  EXPECT_EQ(http.LastRequest("/api/account/v1/register/mobile/code")->query, "mobile=13800138000&code=000000&tac=%2B86");
  AccountApi::CheckPhoneCode(2, tac, mobile, code, [&] { ++ok; }, fail);
  ASSERT_TRUE(Wait([&] { return ok == 2; }));

  AccountApi::PhoneRegister(tac, mobile, "n3w-pass", code, [&] { ++ok; }, fail);
  ASSERT_TRUE(Wait([&] { return ok == 3; }));
  EXPECT_EQ(Body("/api/account/v1/register/mobile"),
            R"({"tac":"+86","mobile":"13800138000","password":")" + Md5("n3w-pass") + R"(","code":")" + code + R"("})");
  EXPECT_TRUE(PasswordWorks(mobile, "n3w-pass"));
  // The number is taken now: a second registration code is refused.
  AccountApi::GetPhoneCode(LoginAlertType::Register, tac, mobile, fail, [&] { ++ok; });
  ASSERT_TRUE(Wait([&] { return refused.size() == 2; }));
  EXPECT_EQ(refused[1], 409);
  EXPECT_TRUE(transportFailures.empty());
}

TEST_F(AccountApiTest, PasswordRecoveryByPhoneAndByEMail) {
  const std::string tac = "+86", mobile = "13900139000";
  accounts.AddAccount(mobile, Md5("old-pa55!"), "Phone");
  int ok = 0;
  std::vector<int> refused;
  auto fail = [&](int code) { refused.push_back(code); };

  AccountApi::GetPhoneCode(LoginAlertType::Find, tac, mobile, fail, [&] { ++ok; });
  ASSERT_TRUE(Wait([&] { return ok == 1; }));
  EXPECT_TRUE(http.LastRequest("/api/account/v1/reset/mobile/code").has_value());
  std::string code = accounts.LastCode(mobile);
  AccountApi::CheckPhoneCode(1, tac, mobile, code, [&] { ++ok; }, fail);
  ASSERT_TRUE(Wait([&] { return ok == 2; }));
  AccountApi::PhoneReset(tac, mobile, "n3w-pa55!", code, [&] { ++ok; }, fail);
  ASSERT_TRUE(Wait([&] { return ok == 3; }));
  EXPECT_FALSE(PasswordWorks(mobile, "old-pa55!"));
  EXPECT_TRUE(PasswordWorks(mobile, "n3w-pa55!"));

  // E-mail: the code request carries the recovery proof the server checks.
  accounts.SetRecoveryProof([](const std::string& email) { return Md5("qrn#" + email + "#rcv"); });
  AccountApi::FindGetEmailCode(kEmail, fail, [&] { ++ok; });
  ASSERT_TRUE(Wait([&] { return ok == 4; }));
  EXPECT_EQ(Body("/api/account/v1/reset/mail/code"),
            std::string(R"({"email":"rider@example.test","hash":")") + Md5("qrn#rider@example.test#rcv") + R"("})");
  std::string mailCode = accounts.LastCode(kEmail);
  int wrong = 0;
  AccountApi::EmailFindCheckCode(kEmail, "123", [&] { ++ok; }, [&] { ++wrong; });
  ASSERT_TRUE(Wait([&] { return wrong == 1; }));
  EXPECT_EQ(Toast(), "CodeErrOrOutDate");
  AccountApi::EmailFindCheckCode(kEmail, mailCode, [&] { ++ok; }, [&] { ++wrong; });
  ASSERT_TRUE(Wait([&] { return ok == 5; }));
  AccountApi::EmailReset(kEmail, "m41l-pa55!", mailCode, [&] { ++ok; }, fail);
  ASSERT_TRUE(Wait([&] { return ok == 6; }));
  EXPECT_TRUE(PasswordWorks(kEmail, "m41l-pa55!"));

  // A proof made with other settings than the server's is refused.
  engine::AppConfig::Set("recovery_hash_prefix", "zzzz");
  AccountApi::FindGetEmailCode(kEmail, fail, [&] { ++ok; });
  ASSERT_TRUE(Wait([&] { return refused.size() == 1; }));
  EXPECT_EQ(refused[0], 403);
  EXPECT_TRUE(transportFailures.empty());

  // A transport failure of the e-mail code runs the common handler and then fail(code).
  http.FailNext("/api/account/v1/reset/mail/code", LocalHttpServer::Reply::Status(502));
  AccountApi::FindGetEmailCode(kEmail, fail, [&] { ++ok; });
  ASSERT_TRUE(Wait([&] { return refused.size() == 2; }));
  EXPECT_EQ(refused[1], 502);
  EXPECT_EQ(transportFailures, std::vector<int64_t>{502});
}

// --- account security -------------------------------------------------------------------------------

TEST_F(AccountApiTest, PasswordChangeSendsOnlyWhatItMustAndNamesTheRefusal) {
  SignIn(kEmail, kPassword);
  int ok = 0, failed = 0;
  // The same old and new password: nothing is sent.
  AccountApi::ChangePassword("same-pa55!", "same-pa55!", [&] { ++ok; }, [&] { ++failed; });
  EXPECT_EQ(Toast(), "Enter a new password in accordance with the original password");
  loop().RunFrames(3);
  EXPECT_FALSE(http.LastRequest("/api/account/profile/password").has_value());

  HideToast();
  AccountApi::ChangePassword("wrong-pa55!", "n3w-pa55!", [&] { ++ok; }, [&] { ++failed; });
  ASSERT_TRUE(Wait([&] { return failed == 1; }));
  EXPECT_EQ(Toast(), "You enter the original password mistake");
  AccountApi::ChangePassword(kPassword, "n3w-pa55!", [&] { ++ok; }, [&] { ++failed; });
  ASSERT_TRUE(Wait([&] { return ok == 1; }));
  EXPECT_EQ(Body("/api/account/profile/password"),
            R"({"old":")" + Md5(kPassword) + R"(","new":")" + Md5("n3w-pa55!") + R"("})");
  EXPECT_EQ(http.LastRequest("/api/account/profile/password")->Header("Authorization"), accounts.TokenOf(kEmail));
  EXPECT_TRUE(gc->userInfo.has_password);
  EXPECT_EQ(redraws, 1);

  // A rider without a password sets a first one: only "new" is sent.
  accounts.EditProfile(kEmail, [](auto& p) { p.hasPassword = false; });
  gc->userInfo.has_password = false;
  AccountApi::ChangePassword("", "f1rst-pa55!", [&] { ++ok; }, [&] { ++failed; });
  ASSERT_TRUE(Wait([&] { return ok == 2; }));
  EXPECT_EQ(Body("/api/account/profile/password"), R"({"new":")" + Md5("f1rst-pa55!") + R"("})");
  EXPECT_TRUE(gc->userInfo.has_password);
  EXPECT_TRUE(PasswordWorks(kEmail, "f1rst-pa55!"));
}

TEST_F(AccountApiTest, BindingAPhoneOrAnAddressWithItsCode) {
  accounts.AddAccount("13700137000", Md5("x"), "Other");
  accounts.AddAccount("other@example.test", Md5("x"), "Other2");
  SignIn(kEmail, kPassword);
  struct Case {
    bool phone;
    std::string taken, free, conflictText, successText, codePath, invalidText;
  };
  for (const Case& c : {Case{true, "13700137000", "13600136000", "The mobile phone number has been other account binding",
                             "Mobile phone number binding success", "/api/account/v1/bind/mobile/code",
                             "Please enter a valid phone"},
                        Case{false, "other@example.test", "new@example.test", "This email has been other account binding",
                             "Email address is successful", "/api/account/v1/bind/mail/code", "emailFormatError"}}) {
    SCOPED_TRACE(c.phone ? "phone" : "e-mail");
    auto getCode = [&](const std::string& target) {
      AccountSecurityInfo info{"+86", target, "", "", ""};
      c.phone ? AccountApi::GetPhoneNumberCode(info) : AccountApi::GetEmailCode(info);
    };
    auto bind = [&](const std::string& target, const std::string& code) {
      AccountSecurityInfo info{"+86", target, code, "", ""};
      c.phone ? AccountApi::BindPhoneNumber(info) : AccountApi::BindEmail(info);
    };
    // Someone else's: the conflict text, and the page's send-code button is reset.
    int events = netErrorEvents;
    HideToast();
    getCode(c.taken);
    ASSERT_TRUE(Wait([&] { return netErrorEvents == events + 1; }));
    EXPECT_EQ(Toast(), c.conflictText);
    HideToast();
    getCode(c.free);
    ASSERT_TRUE(Drain());
    std::string code = accounts.LastCode(c.free);
    ASSERT_EQ(code.size(), 6u);
    EXPECT_EQ(Body(c.codePath), c.phone ? R"({"tac":"+86","mobile":"13600136000"})" : R"({"email":"new@example.test"})");
    HideToast();
    bind(c.free, "999999");
    ASSERT_TRUE(Drain());
    EXPECT_EQ(Toast(), "IDCode is error or out of date");
    // A target the server refuses is named in the words of its kind.
    HideToast();
    bind("", code);
    ASSERT_TRUE(Drain());
    EXPECT_EQ(Toast(), c.invalidText);
    int before = redraws;
    HideToast();
    bind(c.free, code);
    ASSERT_TRUE(Wait([&] { return redraws == before + 1; }));
    EXPECT_EQ(Toast(), c.successText);
    EXPECT_EQ(LoginData::status().username(), c.free);
    auto profile = accounts.ProfileOf(kEmail);
    EXPECT_EQ(c.phone ? profile->mobile : profile->email, c.free);
  }
  EXPECT_TRUE(transportFailures.empty());
}

// --- account data ------------------------------------------------------------------------------------

TEST_F(AccountApiTest, PasswordCheckExportAddressCheckAndErasure) {
  SignIn(kEmail, kPassword);
  std::vector<int> refused;
  int ok = 0, failed = 0;
  AccountApi::PasswordCheck("wrong-pw", [&] { ++ok; }, [&](int code) { refused.push_back(code); });
  ASSERT_TRUE(Wait([&] { return refused.size() == 1; }));
  EXPECT_EQ(refused[0], 403);
  AccountApi::PasswordCheck(kPassword, [&] { ++ok; }, [&](int code) { refused.push_back(code); });
  ASSERT_TRUE(Wait([&] { return ok == 1; }));
  EXPECT_EQ(Body("/api/v2/match/account/passwdCheck"), R"({"password":")" + Md5(kPassword) + R"("})");

  // Export: to the rider's address on the China server; a second request within the period is
  // refused with its text.
  gc->gameServerType = GameServerType::China;
  gc->userInfo.emailAddr = "rider+x@example.test";
  AccountApi::ExportAccountInfo([&] { ++failed; }, [&] { ++ok; });
  ASSERT_TRUE(Wait([&] { return ok == 2; }));
  EXPECT_EQ(http.LastRequest("/api/v2/match/account/export_info_cn")->query, "email=rider%2Bx%40example.test");
  gc->gameServerType = GameServerType::Global;
  HideToast();
  AccountApi::ExportAccountInfo([&] { ++failed; }, [&] { ++ok; });
  ASSERT_TRUE(Wait([&] { return failed == 1; }));
  EXPECT_EQ(http.LastRequest("/api/v2/match/account/export_info_cn")->query, "");
  EXPECT_EQ(Toast(), "300's no repeat application");
  // Accepted without data: fail() and no text.
  HideToast();
  http.FailNext("/api/v2/match/account/export_info_cn", LocalHttpServer::Reply::Json(R"({"code":200})"));
  AccountApi::ExportAccountInfo([&] { ++failed; }, [&] { ++ok; });
  ASSERT_TRUE(Wait([&] { return failed == 2; }));
  loop().RunFrames(2);
  EXPECT_EQ(Toast(), "");

  // The address check: a rider with an address gets it; without one (421) it is emptied and
  // the callback does not run.
  gc->userInfo.emailAddr.clear();
  AccountApi::CheckAccountHaveEmail([&] { ++ok; });
  ASSERT_TRUE(Wait([&] { return ok == 3; }));
  EXPECT_EQ(gc->userInfo.emailAddr, kEmail);
  accounts.EditProfile(kEmail, [](auto& p) { p.email.clear(); });
  AccountApi::CheckAccountHaveEmail([&] { ++ok; });
  ASSERT_TRUE(Drain());
  EXPECT_EQ(gc->userInfo.emailAddr, "");
  EXPECT_EQ(ok, 3);

  // Erasure sends no body and the account is gone.
  AccountApi::DeleteAccount([&] { ++ok; }, [&] { ++failed; });
  ASSERT_TRUE(Wait([&] { return ok == 4; }));
  EXPECT_EQ(Body("/api/v2/match/account/erase"), "");
  EXPECT_FALSE(accounts.HasAccount(kEmail));
  // Now the token means nothing: 403 calls fail() and names it.
  HideToast();
  AccountApi::DeleteAccount([&] { ++ok; }, [&] { ++failed; });
  ASSERT_TRUE(Wait([&] { return failed == 3; }));
  EXPECT_EQ(Toast(), "Please check your code");
  EXPECT_TRUE(transportFailures.empty());
}

// --- profile -------------------------------------------------------------------------------------------

TEST_F(AccountApiTest, ProfileReadNamesExpiredEquipmentAndTakesItOff) {
  SignIn(kEmail, kPassword);
  auto item = [](const std::string& eid, const std::string& name, int64_t start, int64_t end) {
    return json{{"eid", eid},   {"rid", "r-" + eid}, {"name", name},  {"season", 1},
                {"addition", 0}, {"state", 1},       {"level", 1},    {"validity_start_at", start},
                {"validity_end_at", end}};
  };
  // Two helmets whose time is over and one that is still good.
  json catalogue = json::array({{{"type", "helmet"},
                                 {"items", {item("h1", "Red Helmet", 1, 2), item("h2", "Blue Helmet", 1, 2),
                                            item("h3", "Green Helmet", 0, 0)}}}});
  http.Route("GET", "/api/v2/match/equipment/catalog", [catalogue](const auto&) {
    return LocalHttpServer::Reply::Json(json{{"code", 200}, {"data", catalogue}}.dump());
  });
  http.Route("POST", "/api/v2/match/equipment/apply", [](const auto&) { return LocalHttpServer::Reply::Json(R"({"code":200,"data":{}})"); });

  // No expired items: no dialog.
  accounts.EditProfile(kEmail, [](auto& p) { p.avatar = "P50004"; });
  int ok = 0;
  AccountApi::GetUserInfo([&] { ++ok; });
  ASSERT_TRUE(Wait([&] { return ok == 1; }));
  EXPECT_EQ(engine::KeyValueStore::Get().GetString("QRNavatar"), "P50004");
  EXPECT_EQ(gc->serverToken, accounts.TokenOf(kEmail));
  loop().RunFrames(3);
  EXPECT_FALSE(Dialog()->IsShown());
  EXPECT_FALSE(http.LastRequest("/api/v2/match/equipment/catalog").has_value());

  accounts.EditProfile(kEmail, [](auto& p) { p.expiredEquipment = {"h1", "h2"}; });
  AccountApi::GetUserInfo([&] { ++ok; });
  ASSERT_TRUE(Wait([&] { return ok == 2 && Dialog()->IsShown(); }));
  EXPECT_EQ(Dialog()->contentText->text, "您的装备 \"Red Helmet\",\"Blue Helmet\" 已过有效期，无法使用");
  // Each expired helmet is replaced by the good one.
  ASSERT_TRUE(Wait([&] { return http.RequestsTo("/api/v2/match/equipment/apply").size() == 2; }));
  ASSERT_TRUE(Drain());
  for (auto& r : http.RequestsTo("/api/v2/match/equipment/apply"))
    EXPECT_EQ(r.body, R"({"type":"helmet","eid":"h3","visible":false})");
}

TEST_F(AccountApiTest, ProfileCompletionAndNicknameCheck) {
  accounts.AddAccount("taken@example.test", Md5("x"), "Taken");
  SignIn(kEmail, kPassword);
  int ok = 0;
  AccountApi::CompleteUserInfo(R"({"nickname":"Taken","weight":71})", [&] { ++ok; });
  ASSERT_TRUE(Wait([&] { return Dialog()->IsShown(); }));
  EXPECT_EQ(Dialog()->contentText->text, "Nickname already exists");
  EXPECT_EQ(ok, 0);
  Dialog()->confirmBtn->Press();

  AccountApi::CompleteUserInfo(R"({"nickname":"Newbie","weight":71.5,"height":180,"birthday":"1991-2-3"})", [&] { ++ok; });
  ASSERT_TRUE(Wait([&] { return ok == 1; }));
  EXPECT_EQ(Body("/api/v2/match/profile/complete"), R"({"nickname":"Newbie","weight":71.5,"height":180,"birthday":"1991-2-3"})");
  auto& u = gc->userInfo;
  EXPECT_EQ(u.nickname, "Newbie");
  EXPECT_FLOAT_EQ(u.weight, 71.5f);
  EXPECT_EQ(u.height, 180);
  EXPECT_EQ(u.birthday.ToString(), "1991-2-3");
  ASSERT_EQ(u.equipmentDict.count("bicycle"), 1u);
  const auto& bike = u.equipmentDict.at("bicycle");
  EXPECT_EQ(bike.rid, "R1");
  EXPECT_EQ(bike.eid, "E1");
  EXPECT_FLOAT_EQ(bike.weight, 8.5f);
  EXPECT_FLOAT_EQ(bike.aerodynamic, 0.3f);
  EXPECT_FLOAT_EQ(bike.addition, 0.5f);
  EXPECT_EQ(engine::KeyValueStore::Get().GetString("QRNnickname"), "Newbie");

  struct Case {
    std::string nickname;
    int code;            // 0: accepted
    std::string toast;   // "" when none
    bool dialog;
  };
  for (const Case& c : {Case{"Fresh", 0, "", false}, Case{"T", 422, "Nickname is too short", false},
                        Case{"Taken", 409, "", true}}) {
    SCOPED_TRACE(c.nickname);
    HideToast();
    Dialog()->gameObject()->SetActive(false);
    std::optional<int> result;
    AccountApi::CheckNickname(c.nickname, [&] { result = 0; }, [&](int code) { result = code; });
    ASSERT_TRUE(Wait([&] { return result.has_value(); }));
    EXPECT_EQ(*result, c.code);
    EXPECT_EQ(Toast(), c.toast);
    EXPECT_EQ(Dialog()->IsShown(), c.dialog);
  }
  EXPECT_EQ(http.LastRequest("/api/account/v1/register/nickname")->query, "nickname=Taken&uid=" + std::to_string(u.id));
}

TEST_F(AccountApiTest, ProfileUpdateMergesKeyByKeyAndNamesEachRefusal) {
  SignIn(kEmail, kPassword);
  gc->userInfo.FTP = 212.6f;
  gc->userInfo.firstName = "Ann";
  int ok = 0;
  std::vector<int> refused;
  auto fail = [&](int code) { refused.push_back(code); };
  // The reply carries only the weight: every other attribute keeps its value, FTP as a whole number.
  AccountApi::SendAttrInfo(R"({"weight":72.5})", [&] { ++ok; }, fail);
  ASSERT_TRUE(Wait([&] { return ok == 1; }));
  EXPECT_FLOAT_EQ(gc->userInfo.weight, 72.5f);
  EXPECT_FLOAT_EQ(gc->userInfo.FTP, 212.0f);
  EXPECT_EQ(gc->userInfo.firstName, "Ann");
  EXPECT_EQ(Toast(), "SAVE SUCCESSFUL");

  // During a ride the ride takes the change and the top toast says so.
  std::optional<sync_messages::UserAttrChange> toRide;
  AccountApi::hooks.applyAttrToRide = [&](const sync_messages::UserAttrChange& c) {
    toRide = c;
    return true;
  };
  HideToast();
  AccountApi::SendAttrInfo(R"({"FTP":250})", [&] { ++ok; }, fail);
  ASSERT_TRUE(Wait([&] { return ok == 2; }));
  ASSERT_TRUE(toRide.has_value());
  EXPECT_EQ(toRide->FTP, 250);
  EXPECT_FLOAT_EQ(toRide->weight, 72.5f);
  EXPECT_TRUE(gc->topWarningAlert->IsShown());
  EXPECT_EQ(gc->topWarningAlert->warningText->text, "FTP UPDATED");
  EXPECT_EQ(Toast(), "");
  AccountApi::hooks.applyAttrToRide = nullptr;

  struct Case {
    std::function<void()> arrange;
    std::string body;
    std::vector<int> fails;  // what the caller is told
    std::string toast;
  };
  std::vector<Case> cases = {
      {[&] { accounts.EditProfile(kEmail, [](auto& p) { p.heightCount = 0; }); }, R"({"height":181})", {426},
       "您今年已经修改过身高,无法再次修改"},
      {[] {}, R"({"FTP":0})", {425}, "FTPError"},
      {[&] { accounts.RefuseNextProfileUpdate(423, "Profile locked while it is checked"); }, R"({"skin":2})", {423},
       "Profile locked while it is checked"},
      {[] {}, R"({"weight":73})", {}, ""},  // the second and third changes of the month pass
      {[] {}, R"({"weight":73.5})", {}, ""},
      {[] {}, R"({"weight":74})", {424},
       "Your weight has been revised 3 times already this month and cannot be revised again"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.body);
    c.arrange();
    HideToast();
    refused.clear();
    int before = ok;
    AccountApi::SendAttrInfo(c.body, [&] { ++ok; }, fail);
    ASSERT_TRUE(Drain());
    loop().RunFrames(2);
    EXPECT_EQ(refused, c.fails);
    if (!c.toast.empty()) {
      EXPECT_EQ(Toast(), c.toast);
    }
    EXPECT_EQ(ok, before + (c.toast.empty() ? 1 : 0));
  }
  EXPECT_TRUE(transportFailures.empty());
}

TEST_F(AccountApiTest, HeightCountAndRealNameCodes) {
  SignIn(kEmail, kPassword);
  accounts.EditProfile(kEmail, [](auto& p) { p.heightCount = 2; });
  gc->heightCount = 0;
  bool done = false;
  engine::StartDetached([](bool* d) -> engine::Task<void> {
    co_await AccountApi::RequestCheckHeightCount();
    *d = true;
  }(&done));
  ASSERT_TRUE(Wait([&] { return done; }));
  EXPECT_EQ(gc->heightCount, 2);

  auto verify = [&](const std::string& name) {
    bool finished = false;
    engine::StartDetached([](std::string n, bool* f) -> engine::Task<void> {
      co_await AccountApi::GetRealNameInfo(n, "1101**********1234", "enc-name", "enc-id", "1990-5-6");
      *f = true;
    }(name, &finished));
    ASSERT_TRUE(Wait([&] { return finished; }));
  };
  struct Case {
    int code;
    std::string toast;
  };
  for (const Case& c : {Case{430, "Only once within 30 days, your modifications have been used up"},
                        Case{434, "The name does not match the ID number, please check and re-enter"},
                        Case{436, "5 failures up to 24 hours, you have exceeded your limit"},
                        Case{437, "Identity card number is incorrect, please re-enter"}, Case{450, "Authentication failed"}}) {
    SCOPED_TRACE(c.code);
    HideToast();
    accounts.SetRealNameResult(c.code);
    verify("张*");
    EXPECT_EQ(Toast(), c.toast);
    EXPECT_FALSE(gc->userInfo.isNameAuthenticationCompleted);
  }
  EXPECT_EQ(Body("/api/account/v1/verify/name"),
            R"({"show_name":"张*","show_idcard":"1101**********1234","name":"enc-name","idcard":"enc-id","birth":"1990-5-6"})");
  std::vector<bool> page;
  AccountApi::hooks.showRealNamePage = [&](bool shown) { page.push_back(shown); };
  int before = redraws;
  HideToast();
  verify("张*");
  EXPECT_EQ(Toast(), "Passed real-name authentication");
  EXPECT_TRUE(gc->userInfo.isNameAuthenticationCompleted);
  EXPECT_EQ(gc->userInfo.realName, "张*");
  EXPECT_EQ(gc->userInfo.birthday.ToString(), "1990-5-6");
  EXPECT_EQ(redraws, before + 1);
  EXPECT_EQ(page, std::vector<bool>{false});

  // Under 14: the dialog; "Re-certification" shows the page again, "Quit Login" signs out.
  accounts.SetRealNameResult(432);
  verify("李*");
  ASSERT_TRUE(Dialog()->IsShown());
  EXPECT_NE(Dialog()->contentText->text.find("under 14 years old"), std::string::npos);
  Dialog()->confirmBtn->Press();
  EXPECT_EQ(page, (std::vector<bool>{false, false, true}));
  accounts.SetRealNameResult(431);
  verify("李*");
  ASSERT_TRUE(Dialog()->IsShown());
  EXPECT_NE(Dialog()->contentText->text.find("up to 10"), std::string::npos);
  ASSERT_TRUE(engine::KeyValueStore::Get().HasKey("QRNlogin"));
  LoginData::ChangeProtocalStatus(true);
  Dialog()->cancelBtn->Press();
  ASSERT_TRUE(Wait([] { return engine::SceneManager::ActiveScene().buildIndex() == 0; }));
  EXPECT_FALSE(engine::KeyValueStore::Get().HasKey("QRNlogin"));
  EXPECT_EQ(engine::KeyValueStore::Get().GetString("Token"), "Token");
  EXPECT_FALSE(gc->logined);
  EXPECT_FALSE(LoginData::status().agreeProtocal);
}

}  // namespace
}  // namespace quorin
