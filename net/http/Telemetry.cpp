/*
 * Builds telemetry paths and JSON bodies and picks a channel for each message. Events, clicks and
 * login attempts go to BehaviorLogManager, the exchange log is awaited through TaskableHTTP, and
 * the device notice goes to the API through SmartHTTP with the rider's token. Where the
 * environment lookup is wrapped in a catch, a failure falls back to an empty id, an empty token or
 * no consent, so telemetry does not throw into the caller there.
 */
#include "net/http/Telemetry.h"

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "net/http/BehaviorLogManager.h"
#include "net/http/HttpEnvironment.h"
#include "net/http/RequestUrl.h"
#include "net/http/ServerConfig.h"
#include "net/http/SmartHTTP.h"
#include "net/http/TaskableHTTP.h"
#include "net/realtime/NetManager.h"

namespace quorin {

namespace {

// Returns a reference to the argument or to the static dash, so the result must not outlive the
// argument; the callers use it within the same call.
const std::string& BodyOrDash(const std::string& bytes) {
  static const std::string dash = "-";
  return bytes.empty() ? dash : bytes;
}

std::string Path(const char* prefix, const std::string& page, const std::string& name) {
  // The flag keeps "/" in the name as a separator, while the page has it escaped: "a/b" with
  // "../x" ends in a%2Fb/%2E%2E/x.
  return prefix + RequestUrl::EscapePathText(page) + "/" + RequestUrl::EscapePathText(name, true);
}

// The body is taken by value because the detached routine can outlive its starter.
engine::Task<void> ExchangeRoutine(std::string body) {
  bool ok = co_await Telemetry::PostLog(std::move(body));
  engine::Log::Info("[ZOLO] exchange log ", ok ? "sent" : "not accepted");
}

}  // namespace

std::string Telemetry::EventPath(const std::string& pageName, const std::string& eventContent) {
  return Path("/quorin/event/", pageName, eventContent);
}

std::string Telemetry::ButtonClickPath(const std::string& pageName, const std::string& btnName) {
  return Path("/quorin/btn-click/", pageName, btnName);
}

void Telemetry::SendEventToDataCollection(const std::string& pageName, const std::string& eventContent,
                                          const std::string& bytes) {
  BehaviorLogManager::instance().PostLog(EventPath(pageName, eventContent), BodyOrDash(bytes));
}

void Telemetry::SendButtonClickEvent(const std::string& pageName, const std::string& btnName,
                                     const std::string& bytes) {
  BehaviorLogManager::instance().PostLog(ButtonClickPath(pageName, btnName), BodyOrDash(bytes));
}

void Telemetry::SendButtonClickEventWithTime(const std::string& pageName, const std::string& btnName) {
  nlohmann::ordered_json body = {{"time", NetManager::GetTime()}};
  SendButtonClickEvent(pageName, btnName, body.dump());
}

std::string Telemetry::GetShareBehaviorId() {
  try {
    return HttpEnvironment::Get()->ShareBehaviorId();
  } catch (...) {
    return "";
  }
}

void Telemetry::SentRidingSettingClickMsg(const std::string& pageName, const std::string& btnName,
                                          const std::string& key, const std::string& value) {
  auto env = HttpEnvironment::Get();
  nlohmann::ordered_json body;
  body["id"] = GetShareBehaviorId();
  body["type"] = env->GameType();
  // Added last, so a key named "id" or "type" replaces the value set above.
  if (!key.empty()) body[key] = value;
  // The replace handler swaps invalid UTF-8 for a replacement character, where the default dump
  // would throw.
  SendButtonClickEvent(pageName, btnName, body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void Telemetry::SendZOLOExchangeMsg(int key, int function) {
  nlohmann::ordered_json body = {{"key", key}, {"function", function}};
  engine::StartDetached(ExchangeRoutine(body.dump()));
}

engine::Task<bool> Telemetry::PostLog(std::string bytes) {
  // The log server gets no token.
  auto r = co_await TaskableHTTP::Post(ServerConfig::LogBaseUrl() + "/quorin/event/ZOLO/Exchange", std::move(bytes),
                                       CancelToken());
  // Covers transport errors, other HTTP statuses and unreadable replies; a readable envelope with
  // code 500 passes this check and yields false below.
  if (r.hasError()) {
    engine::Log::Warning("PostLog Error ", *r.exception);
    co_return false;
  }
  engine::Log::Info("PostLog Code--->", r.serverCode);
  co_return r.serverCode == 200;
}

void Telemetry::SendDeviceConnectToActivity(const std::string& pageName, const std::string& eventContent,
                                            const std::string& bytes) {
  std::string token;
  try {
    token = HttpEnvironment::Get()->ServerToken();
  } catch (...) {
  }
  // Still sent when the lookup above failed, then with an empty token.
  SmartHTTP::POST(ServerConfig::HttpReqUrl() + Path("/api/v2/match/", pageName, eventContent), token,
                  BodyOrDash(bytes), [](const nlohmann::json&) {}, [](int64_t) {});
}

void Telemetry::SendLoginAttempt(const std::string& loginName) {
  // Starts as false and stays so if the lookup throws, so unknown consent counts as refusal.
  bool consent = false;
  try {
    consent = HttpEnvironment::Get()->PrivacyAgreed();
  } catch (...) {
  }
  if (!consent) return;
  nlohmann::ordered_json body = {{"login_name", loginName}};
  BehaviorLogManager::instance().PostLog("/quorin/event/login/",
                                         body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace quorin
