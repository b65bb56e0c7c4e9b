/*
 * Signs riders in by token, password or as a guest, registers them by e-mail, reads the login
 * gate's configuration and defines the helpers that the other account requests share. The requests
 * return at once; the handlers they pass to SmartHTTP later report success, refusal or transport
 * failure. State lives outside the class: session flags and tokens on GameController::manager,
 * form state in LoginData, the remembered marks in KeyValueStore and the saved token behind Util.
 * ApplyPlatformConfig has to run before GuestLogin, which copies the guest token stored by it.
 */
#include "account/api/AccountApi.h"

#include "account/api/AccountApiSupport.h"

#include <ctime>
#include <filesystem>

#include "account/login/AccountUtil.h"
#include "account/login/LoginData.h"
#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/Paths.h"
#include "engine/text/Texts.h"
#include "foundation/ConfirmAlertType.h"
#include "foundation/FileUtil.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/UtilTables.h"
#include "foundation/WarningAlert.h"
#include "net/http/BehaviorLogManager.h"
#include "net/http/RequestSigning.h"
#include "net/http/RequestUrl.h"
#include "net/http/ServerConfig.h"
#include "net/http/SmartHTTP.h"
#include "net/http/Telemetry.h"
#include "net/realtime/ParseHelper.h"
#include "net/session/NetworkController.h"
#include "shell/GameController.h"
#include "shell/HubMessages.h"
#include "shell/I18N.h"
#include "shell/LoadingUI.h"
#include "foundation/JsonNumbers.h"

namespace quorin {

namespace account_api {

std::string Url(std::string_view path) { return ServerConfig::HttpReqUrl() + std::string(path); }

// Read afresh on each call, so a request built after a sign-in or a switch to guest carries the
// new token; GuestLogin puts the guest's token in this same field.
std::string Token() { return GameController::manager ? GameController::manager->serverToken : ""; }

void ShowOverlay() {
  if (GameController::manager && GameController::manager->loadingUI)
    GameController::manager->loadingUI->ShowWithText("");
}
void HideOverlay() {
  if (GameController::manager && GameController::manager->loadingUI) GameController::manager->loadingUI->Hide();
}
// Without a controller there is no hub, so the event is dropped, not queued for later.
void Publish(LoginViewEvent e) {
  if (!GameController::manager) return;
  LoginEventMsg m;
  m.event = e;
  GameController::manager->tinyMsgHub.Publish(m);
}
void PublishSecurity() {
  if (GameController::manager) GameController::manager->tinyMsgHub.Publish(UpdataAccountSecurityUI{});
}

std::string Text(const std::string& key) {
  return Tr(key);
}
// While no alert exists the text goes to the log, so the message still leaves a trace.
void ToastText(const std::string& text) {
  auto* gc = GameController::manager;
  if (gc && gc->fullScreenWarningAlert)
    gc->fullScreenWarningAlert->Show(text, {}, 16);
  else
    engine::Log::Info("[Account] ", text);
}
void ToastKey(const std::string& key) { ToastText(Text(key)); }

// Hides the overlay before choosing a route, so handlers that end here need no HideOverlay of
// their own. When the session has a callback, the return matters: running on would show a second
// toast and publish NetError again. A code of -1 stands for a reply that arrived but could not be
// used.
void NetFailure(int64_t code) {
  HideOverlay();
  if (NetworkController::manager && NetworkController::manager->disconnectCallback) {
    NetworkController::manager->disconnectCallback(code);  // toast and NetError event
    return;
  }
  if (GameController::manager && GameController::manager->fullScreenWarningAlert)
    GameController::manager->fullScreenWarningAlert->Show("Network Error");
  Publish(LoginViewEvent::NetError);
}

void TipsDialog(const std::string& text, const std::string& button) {
  auto* gc = GameController::manager;
  if (gc && gc->infoConfirmAlert)
    gc->infoConfirmAlert->ShowWithText("Tips", text, {}, {}, button, "NO", ConfirmAlertType::Single);
  else
    engine::Log::Info("[Account] ", text);
}

}  // namespace account_api

namespace {

using namespace account_api;

constexpr int kHomeScene = 2;

// Shared ending of both routes through Login, the shortcut for a signed-in rider and a fresh
// sign-in. The automatic route leaves for the home scene without touching the login pages; the
// manual one closes the login form and has the nickname redrawn.
void AfterPasswordLogin(bool isAutoLogin) {
  if (isAutoLogin) {
    engine::SceneManager::LoadSceneAsync(kHomeScene);
    return;
  }
  LoginData::ChangeLoginPage(LoginPageType::QuickLogin);
  LoginData::ChangeAlertPage(LoginAlertType::None);
  if (GameController::manager) GameController::manager->tinyMsgHub.Publish(UpdateNickNameUIMsg{});
}

}  // namespace

// A missing key reads as the default "--", so a deleted mark and a stored "--" both mean that
// nothing is remembered.
bool AccountApi::Remembered() { return engine::KeyValueStore::Get().GetString("QRNlogin", "--") != "--"; }

// The keys are tried in order and the first non-empty string wins: {"error":"","msg":"Taken"}
// gives "Taken". Values of another kind are passed over, and a reply that is no object, such as an
// array, gives "".
std::string AccountApi::ReasonOf(const nlohmann::json& reply) {
  if (!reply.is_object()) return "";
  for (const char* k : {"error", "msg", "message"})
    if (reply.contains(k) && reply[k].is_string() && !reply[k].get<std::string>().empty()) return reply[k].get<std::string>();
  return "";
}

void AccountApi::Login(bool isAutoLogin, Fail fail, Success success) {
  auto* gc = GameController::manager;
  // Done before the shortcut below, so the real-time link takes the host and port of the selected
  // server even when no sign-in request follows.
  if (NetworkController::manager) {
    if (auto node = LoginData::SelectedServer()) {
      NetworkController::manager->host = node->domain;
      if (NetworkController::manager->enetClient) NetworkController::manager->enetClient->Config(node->domain, node->port);
    }
  }
  // The guest test lets a guest go on to a real sign-in instead of being taken for the account
  // holder.
  if (gc && gc->logined && !gc->bGuestLogined) {
    AfterPasswordLogin(isAutoLogin);
    return;
  }
  ShowOverlay();
  auto& status = LoginData::status();
  nlohmann::ordered_json body{{"account", status.username()}, {"password", status.md5pass()}};
  std::string saved = Util::GetTokenFromSettings();
  // A saved token takes precedence over the typed password. The refusal handler below clears it,
  // so after one refused call to loginByTokenUrl the next Login goes to loginUrl with the password
  // digest. A transport failure keeps the token for another try.
  bool byToken = !saved.empty();
  std::string_view path = byToken ? RequestUrl::loginByTokenUrl : RequestUrl::loginUrl;
  std::string url = Url(path);
  // The two log-server events of a sign-in attempt, once the rider has agreed to the policy.
  if (gc && gc->privacyAgreed) {
    Telemetry::SendButtonClickEvent("Login", std::string(path), "");
    BehaviorLogManager::instance().GetLog("/quorin/event/login/" + RequestUrl::EscapePathText(status.username()));
  }
  SmartHTTP::POST(
      url, byToken ? saved : "", body.dump(),
      [isAutoLogin, success](const nlohmann::json& data) {
        try {
          HandleSignIn(data, isAutoLogin, success);
        } catch (const std::exception& e) {
          // A reply the app cannot use counts as a transport failure.
          engine::Log::Error("[Account] sign-in reply unusable: ", e.what());
          NetFailure(-1);
        }
      },
      [](int64_t code) { NetFailure(code); },
      [fail](int64_t code) {
        HideOverlay();
        Util::SaveTokenSettings("");
        if (fail) fail(static_cast<int>(code));
      });
}

// userinfo and token are read before any state is written, so an unusable reply throws and leaves
// the current rider unchanged. Login turns the exception into NetFailure(-1); any other caller has
// to catch it as well.
void AccountApi::HandleSignIn(const nlohmann::json& data, bool isAutoLogin, Success success) {
  HideOverlay();
  std::string error;
  auto record = sync_messages::ParseHelper::ParseUserInfo(data.at("userinfo"), &error);
  if (!record) throw std::runtime_error("userinfo unreadable: " + error);
  std::string token = data.at("token").get<std::string>();
  // The refresh token is optional: a missing one, or one that is no string, becomes "" instead of
  // failing the sign-in.
  std::string refresh = data.contains("refresh_token") && data["refresh_token"].is_string()
                            ? data["refresh_token"].get<std::string>()
                            : "";
  auto* gc = GameController::manager;
  if (!gc) return;
  gc->logined = true;
  gc->UpdateUserInfo(*record, token, refresh);
  auto& store = engine::KeyValueStore::Get();
  store.SetString("QRNlogin", "QRNlogin");
  store.SetString("QRNnickname", record->nickname);
  store.SetString("UserID", std::to_string(record->id));
  // Kept only for the remembered login (in the keyring); never logged.
  Util::SaveTokenSettings(token);
  if (NetworkController::manager) NetworkController::manager->KeepHeartBeat();
  // The page or scene change is handed over as a continuation, so LoginData decides when it runs.
  // The flag is captured by value because the handler may outlive this call.
  LoginData::LoginSuccessful([isAutoLogin] { AfterPasswordLogin(isAutoLogin); });
  if (NetworkController::manager) NetworkController::manager->beKicked = false;
  if (success) success();
}

void AccountApi::CheckEmail(const std::string& email, Success success, Fail fail) {
  ShowOverlay();
  // The address forms the end of the URL, hence the escaping: a raw "?" in it would start a query
  // and cut the address short.
  SmartHTTP::GET(
      Url(RequestUrl::mailCheckUrl) + RequestSigning::Escape(email), "",
      [success](const nlohmann::json&) {
        HideOverlay();
        if (success) success();
      },
      [](int64_t code) { NetFailure(code); },
      [fail](int64_t code) {
        HideOverlay();
        if (fail) fail(static_cast<int>(code));
      });
}

void AccountApi::EmailRegister(const std::string& email, const std::string& firstName, const std::string& lastName,
                               const std::string& password, Success success, Refusal fail) {
  ShowOverlay();
  char stamp[32];
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // With a four-digit year the pattern gives 19 characters and a terminator, which fit in the 32
  // bytes. The time is the device's local time, not UTC.
  std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &tm);
  auto body = RequestSigning::EmailRegisterBody(email, firstName, lastName, password, stamp);
  // A refusal arrives in two steps, the code in one handler and the reply body in the next. The
  // shared integer carries the code between them and outlives this function. The code handler has
  // to run first, or fail would be told 0.
  auto code = std::make_shared<int64_t>(0);
  SmartHTTP::POST(
      Url(RequestUrl::mailRegisterUrl), "", body.dump(),
      [success](const nlohmann::json&) {
        HideOverlay();
        if (success) success();
      },
      [](int64_t c) { NetFailure(c); }, [code](int64_t c) { *code = c; },
      [code, fail](const nlohmann::json& reply) {
        HideOverlay();
        if (fail) fail(static_cast<int>(*code), ReasonOf(reply));
      });
}

// Throws when "protocol" or its last_version is missing, before anything is stored, so callers
// have to catch. The guest mode and the country list are optional and cannot fail the
// configuration by being absent.
void AccountApi::ApplyPlatformConfig(const nlohmann::json& data) {
  auto& p = data.at("protocol");
  Util::protocolInfo.lastVersion = JsonGet<int>(p.at("last_version"));
  Util::protocolInfo.privacyUrl = p.value("privacy_url", "");
  Util::protocolInfo.serverUrl = p.value("server_url", "");
  if (auto* gc = GameController::manager) {
    // haveGuest is written first and the reads after it can throw, so the catch takes it back:
    // is_show true without a token ends with haveGuest false.
    try {
      auto& v = data.at("visitor_mode");
      gc->haveGuest = v.at("is_show").get<bool>();
      gc->guestUid = JsonGet<uint32_t>(v.at("uid"));
      gc->guestToken = v.at("token").get<std::string>();
    } catch (const std::exception& e) {
      gc->haveGuest = false;
      engine::Log::Warning("[Account] no guest mode: ", e.what());
    }
  }
  if (data.contains("mobile_message_support_countries") && data["mobile_message_support_countries"].is_array()) {
    std::vector<PhoneInfo> list;
    for (auto& c : data["mobile_message_support_countries"]) {
      if (!c.is_object()) continue;
      PhoneInfo info;
      info.length = JsonValue(c, "length", 0);
      info.country = c.value("country", "");
      info.tac = c.value("tac", "");
      list.push_back(info);
    }
    // The list is replaced as a whole, so applying a configuration twice adds no duplicates. A
    // reply without the array keeps the earlier list, and a selection already made stays when the
    // new list has entries.
    Util::phoneInfos = std::move(list);
    // An empty list leaves no selection rather than one pointing past the end.
    if (Util::phoneInfos.empty())
      Util::selectPhoneInfo.reset();
    else if (!Util::selectPhoneInfo)
      Util::selectPhoneInfo = Util::phoneInfos.front();
  }
}

// Works without overlay and without NetFailure, so the caller learns of a failure only through
// failed. The return in the catch keeps callback from running after it.
void AccountApi::RequestPlatformConfig(Success callback, Success failed) {
  SmartHTTP::GET(
      Url(RequestUrl::platformConfigUrl), "",
      [callback, failed](const nlohmann::json& data) {
        try {
          ApplyPlatformConfig(data);
        } catch (const std::exception& e) {
          engine::Log::Warning("[Account] platform configuration unusable: ", e.what());
          if (failed) failed();
          return;
        }
        if (callback) callback();
      },
      [failed](int64_t) {
        if (failed) failed();
      });
}

// Needs no request because the guest token came with the configuration. Clearing the saved token
// and the stored name and password keeps the former account from being used by the next Login.
void AccountApi::GuestLogin() {
  auto* gc = GameController::manager;
  if (!gc) return;
  auto& store = engine::KeyValueStore::Get();
  store.DeleteKey("QRNnickname");
  gc->serverToken = gc->guestToken;
  gc->logined = false;
  gc->bGuestLogined = true;
  Util::SaveTokenSettings("");
  LoginData::UpdateUserNameAndPassword("", "");
  LoginData::ChangeLoginPage(LoginPageType::QuickLogin);
  LoginData::ChangeAlertPage(LoginAlertType::None);
  gc->tinyMsgHub.Publish(UpdateNickNameUIMsg{});
}

void AccountApi::ForgetRememberedAccount() {
  auto* gc = GameController::manager;
  // The guest mark is dropped only in the login scene; in another scene a running guest session
  // keeps it.
  if (gc && engine::SceneManager::ActiveScene().name() == "Login") gc->bGuestLogined = false;
  auto& store = engine::KeyValueStore::Get();
  store.DeleteKey("QRNlogin");
  // A reference into the shared login state, so the writes below take effect at once. The two
  // consent events are published after them, when both values already read false.
  auto& st = LoginData::status();
  Util::SaveTokenSettings("");
  st.agreeProtocal = false;
  st.agreeAdult = false;
  st.pageType = LoginPageType::IndexLogin;
  LoginData::ChangeAlertPage(LoginAlertType::AccountLogin);
  Publish(LoginViewEvent::AgreeProtoState);
  Publish(LoginViewEvent::AgreeAdultState);
  // The linked and remembered devices belong to the account that is forgotten.
  if (BLEBridge::manager) BLEBridge::manager->UnlinkAllDevice();
  FileUtil::CleanFile((std::filesystem::path(engine::Paths::PersistentDataPath()) / "device.dog").string());
}

}  // namespace quorin
