#include "net/http/ServerConfig.h"

#include <atomic>
#include <charconv>
#include <optional>
#include <mutex>

#include "engine/Log.h"
#include "net/http/HttpSettings.h"

namespace quorin {

namespace {

constexpr std::string_view kNames[ServerConfig::kServerTypeCount] = {
    "Brenlow", "Brenlow_W", "Castmere",   "US",           "CN_TEST",      "CN_FORMAL",
    "US_TEST", "CN_DEV",    "CN_KTP_DEV", "CN_PREFORMAL", "US_PREFORMAL", "CN_Tast_DEV",
};

constexpr int kNone = -1;
std::atomic<int> chosenType{kNone};  // set by SetServerType

bool InRange(ServerType type) {
  return static_cast<unsigned>(static_cast<int>(type)) < static_cast<unsigned>(ServerConfig::kServerTypeCount);
}

std::string TrimSlash(std::string base) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

// The bad "server_type" last reported, so that a value read every frame is logged once; a good
// value or a reset of the chosen environment forgets it.
std::mutex reportedMutex;
std::optional<std::string> reportedBad;

void ForgetBadSetting() {
  std::lock_guard lock(reportedMutex);
  reportedBad.reset();
}

// Logs a bad "server_type" once until the setting changes.
void ReportBadSetting(const std::string& text) {
  std::lock_guard lock(reportedMutex);
  if (reportedBad == text) return;
  reportedBad = text;
  engine::Log::Error("[HTTP] server_type=", text, " names no server environment; API requests will fail until it is fixed");
}

}  // namespace

std::string ServerConfig::BaseSettingKey(ServerType type) {
  std::string key = "api_base_";
  for (char c : ServerTypeName(type)) key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return key;
}

std::string ServerConfig::GetServerBaseUrl(ServerType type) {
  if (!InRange(type)) {
    engine::Log::Error("[HTTP] server environment ", static_cast<int>(type), " does not exist; no address");
    return "";
  }
  return TrimSlash(HttpSettings::Text(BaseSettingKey(type)));
}

std::string_view ServerConfig::ServerTypeName(ServerType type) {
  return InRange(type) ? kNames[static_cast<int>(type)] : std::string_view();
}

std::optional<ServerType> ServerConfig::ParseServerType(std::string_view text) {
  for (int i = 0; i < kServerTypeCount; ++i)
    if (text == kNames[i]) return static_cast<ServerType>(i);
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc() && end == text.data() + text.size() && !text.empty() &&
      InRange(static_cast<ServerType>(value)))
    return static_cast<ServerType>(value);
  return std::nullopt;
}

std::optional<ServerType> ServerConfig::CurrentServerType() {
  int chosen = chosenType.load();
  if (chosen != kNone) return static_cast<ServerType>(chosen);
  std::string text = HttpSettings::Text("server_type");
  auto parsed = ParseServerType(text);
  if (parsed)
    ForgetBadSetting();
  else
    ReportBadSetting(text);
  return parsed;
}

void ServerConfig::SetServerType(ServerType type) {
  if (!InRange(type)) {
    engine::Log::Error("[HTTP] server environment ", static_cast<int>(type), " does not exist; keeping the setting");
    return;
  }
  chosenType.store(static_cast<int>(type));
}

void ServerConfig::ResetServerType() {
  chosenType.store(kNone);
  ForgetBadSetting();
}

std::string ServerConfig::HttpReqUrl() {
  auto type = CurrentServerType();
  if (!type) return "";
  std::string all = TrimSlash(HttpSettings::Text("api_base_url"));
  return all.empty() ? GetServerBaseUrl(*type) : all;
}

std::string ServerConfig::LogBaseUrl() { return TrimSlash(HttpSettings::Text("log_base_url")); }

std::string ServerConfig::RegionName(GameServerType type) {
  return static_cast<int>(type) == 1 ? "global" : "china";
}

}  // namespace quorin
