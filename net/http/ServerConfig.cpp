#include "net/http/ServerConfig.h"

#include <atomic>
#include <charconv>
#include <mutex>

#include "engine/Log.h"
#include "net/http/HttpSettings.h"

namespace quorin {

namespace {

struct Environment {
  std::string_view name;
  std::string_view defaultBase;
};

// Built-in addresses; each can be replaced by its setting.
constexpr Environment kEnvironments[ServerConfig::kServerTypeCount] = {
    {"Brenlow", "http://brenlow.dev.quorin.app"},
    {"Brenlow_W", "http://brenlow.dev.quorin.app:8081"},
    {"Castmere", "http://castmere.dev.quorin.app"},
    {"US", "https://api.quorin.app"},
    {"CN_TEST", "https://test-api.quorin.cn"},
    {"CN_FORMAL", "https://api.quorin.cn"},
    {"US_TEST", "https://test-api.quorin.app"},
    {"CN_DEV", "https://dev-api.quorin.cn"},
    {"CN_KTP_DEV", "https://ktp-dev-api.quorin.cn"},
    {"CN_PREFORMAL", "https://pre-api.quorin.cn"},
    {"US_PREFORMAL", "https://pre-api.quorin.app"},
    {"CN_Tast_DEV", "https://tast-dev-api.quorin.cn"},
};

constexpr int kUnread = -2;  // setting not read yet
constexpr int kInvalid = -1; // setting names no environment
std::atomic<int> currentType{kUnread};

bool InRange(ServerType type) {
  return static_cast<unsigned>(static_cast<int>(type)) < static_cast<unsigned>(ServerConfig::kServerTypeCount);
}

std::string TrimSlash(std::string base) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

}  // namespace

std::string ServerConfig::GetServerBaseUrl(ServerType type) {
  if (!InRange(type)) {
    engine::Log::Error("[HTTP] server environment ", static_cast<int>(type), " does not exist; no address");
    return "";
  }
  const Environment& env = kEnvironments[static_cast<int>(type)];
  return TrimSlash(HttpSettings::Text("QUORIN_API_BASE_" + std::string(env.name), std::string(env.defaultBase)));
}

std::string_view ServerConfig::ServerTypeName(ServerType type) {
  return InRange(type) ? kEnvironments[static_cast<int>(type)].name : std::string_view();
}

std::optional<ServerType> ServerConfig::ParseServerType(std::string_view text) {
  for (int i = 0; i < kServerTypeCount; ++i)
    if (text == kEnvironments[i].name) return static_cast<ServerType>(i);
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc() && end == text.data() + text.size() && !text.empty() &&
      InRange(static_cast<ServerType>(value)))
    return static_cast<ServerType>(value);
  return std::nullopt;
}

std::optional<ServerType> ServerConfig::CurrentServerType() {
  int v = currentType.load();
  if (v == kUnread) {
    std::string text = HttpSettings::Text("QUORIN_SERVER_TYPE", "CN_TEST");
    auto parsed = ParseServerType(text);
    int next = parsed ? static_cast<int>(*parsed) : kInvalid;
    if (currentType.compare_exchange_strong(v, next) && !parsed)
      engine::Log::Error("[HTTP] QUORIN_SERVER_TYPE=", text,
                         " names no server environment; API requests will fail until it is fixed");
    v = currentType.load();
  }
  if (v < 0) return std::nullopt;
  return static_cast<ServerType>(v);
}

void ServerConfig::SetServerType(ServerType type) {
  if (!InRange(type)) {
    engine::Log::Error("[HTTP] server environment ", static_cast<int>(type), " does not exist");
    currentType.store(kInvalid);
    return;
  }
  currentType.store(static_cast<int>(type));
}

void ServerConfig::ResetServerType() { currentType.store(kUnread); }

std::string ServerConfig::HttpReqUrl() {
  auto type = CurrentServerType();
  return type ? GetServerBaseUrl(*type) : std::string();
}

std::string ServerConfig::LogBaseUrl() {
  return TrimSlash(HttpSettings::Text("QUORIN_LOG_BASE", "https://log.quorin.app"));
}

std::string ServerConfig::RegionName(GameServerType type) {
  return type == GameServerType::Global ? "global" : "china";
}

}  // namespace quorin
