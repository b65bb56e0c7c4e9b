#include "net/http/HttpSettings.h"

#include <mutex>

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "net/http/ServerConfig.h"

namespace quorin {

namespace {

// Built-in base addresses; each can be replaced by its setting.
constexpr const char* kDefaultBases[ServerConfig::kServerTypeCount] = {
    "http://brenlow.dev.quorin.app",  "http://brenlow.dev.quorin.app:8081", "http://castmere.dev.quorin.app",
    "https://api.quorin.app",         "https://test-api.quorin.cn",         "https://api.quorin.cn",
    "https://test-api.quorin.app",    "https://dev-api.quorin.cn",          "https://ktp-dev-api.quorin.cn",
    "https://pre-api.quorin.cn",      "https://pre-api.quorin.app",         "https://tast-dev-api.quorin.cn",
};

}  // namespace

void HttpSettings::Register() {
  static std::once_flag once;
  std::call_once(once, [] {
    using engine::AppConfig;
    AppConfig::Register("server_type", "CN_TEST", 0, "server environment of the API (name or number)");
    AppConfig::Register("api_base_url", "", 0, "when set, the API base address whatever the server environment");
    for (int i = 0; i < ServerConfig::kServerTypeCount; ++i)
      AppConfig::Register(ServerConfig::BaseSettingKey(static_cast<ServerType>(i)), kDefaultBases[i], 0,
                          "API base address of the environment " +
                              std::string(ServerConfig::ServerTypeName(static_cast<ServerType>(i))));
    AppConfig::Register("log_base_url", "https://log.quorin.app", 0, "base address of the behaviour-log server");
    AppConfig::Register("api_sign_key", "tusbol@8462", AppConfig::kSecret, "key shared with the API for signed requests");
    AppConfig::RegisterNumber("http_timeout", 30, 0, "time limit of every API and log request, in seconds");
  });
}

std::string HttpSettings::Text(const std::string& key) {
  Register();
  return engine::AppConfig::GetString(key);
}

std::string HttpSettings::ApiSignKey() { return Text("api_sign_key"); }

double HttpSettings::RequestTimeoutSeconds() {
  Register();
  double v = engine::AppConfig::GetNumber("http_timeout", 30);
  if (!(v > 0) || v > 3600) {
    engine::Log::Warning("[HTTP] http_timeout ", v, " is not a usable time limit; using 30 s");
    return 30;
  }
  return v;
}

}  // namespace quorin
