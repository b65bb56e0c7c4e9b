/*
 * Asks the server what the login gate must know before the assets load, and turns the replies into
 * decisions and texts. The maintenance and upgrade requests hand their result back unjudged, while
 * the PC check reduces it to yes or no. The hot-update reply goes through ApplyHotUpdate into the
 * static fields of AddressableInfo, so it must be applied before the catalogue is looked up.
 */
#include "net/gate/ResourceManager.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "net/http/RequestUrl.h"
#include "net/http/ServerConfig.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/assets/AddressableManager.h"
#include "foundation/DateUtils.h"
#include "foundation/JsonNumbers.h"

namespace quorin {
namespace {
std::string Api(std::string_view path) { return ServerConfig::HttpReqUrl() + std::string(path); }

// The search goes on behind the inserted text, so a replacement that contains the placeholder does
// not loop. `from` must not be empty.
void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
}
}  // namespace

engine::Task<TaskableAccessResult> ResourceManager::RequestMaintainInfo() {
  auto request = TaskableHTTP::Get(Api(RequestUrl::maintenanceUrl), "");
  co_return co_await request;
}

engine::Task<TaskableAccessResult> ResourceManager::RequestUpgradeInfo() {
  auto request = TaskableHTTP::Post(Api(RequestUrl::upgradeUrl), std::string(1, static_cast<char>(0x96)), CancelToken{});
  co_return co_await request;
}

engine::Task<bool> ResourceManager::NeedUpgradeForPC() {
  auto request = TaskableHTTP::Get(Api(RequestUrl::upgradeUrlPC), "");
  TaskableAccessResult r = co_await request;
  // Any failure counts as no upgrade, so a broken reply does not block the PC start. A missing key
  // throws in the block below and ends the same way.
  if (r.hasError() || !r.serverData.is_object()) co_return false;
  engine::Log::Info(r.serverData.dump());
  try {
    if (JsonGet<int>(r.serverData.at("is_force_update")) < 1) co_return false;
    co_return NewerThanApp(JsonGet<int64_t>(r.serverData.at("version_id")), GameController::appVersion);
  } catch (const std::exception& e) {
    engine::Log::Warning("NeedUpgradeForPC: ", e.what());
    co_return false;
  }
}

// The last two digits are the patch, the two before them the minor, and the rest the major
// version: 123456 is 12.34.56.
bool ResourceManager::NewerThanApp(int64_t versionId, const std::string& appVersion) {
  std::string digits = std::to_string(versionId);
  // Four digits or fewer would leave the major part empty, and a minus sign would end up among the
  // digits.
  if (versionId < 0 || digits.size() < 5) return false;
  int major = std::stoi(digits.substr(0, digits.size() - 4));
  int minor = std::stoi(digits.substr(digits.size() - 4, 2));
  int patch = std::stoi(digits.substr(digits.size() - 2));
  std::vector<int> app;
  size_t start = 0;
  try {
    while (app.size() < 3) {
      size_t dot = appVersion.find('.', start);
      app.push_back(std::stoi(appVersion.substr(start, dot == std::string::npos ? std::string::npos : dot - start)));
      if (dot == std::string::npos) break;
      start = dot + 1;
    }
  } catch (const std::exception& e) {
    engine::Log::Warning("NeedUpgradeForPC: app version ", appVersion, ": ", e.what());
    return false;
  }
  if (app.size() < 3) return false;
  if (major != app[0]) return major > app[0];
  if (minor != app[1]) return minor > app[1];
  return patch > app[2];
}

engine::Task<void> ResourceManager::RequestInfo() {
  auto request = TaskableHTTP::Get(Api(RequestUrl::addressableUrl), "");
  TaskableAccessResult r = co_await request;
  ApplyHotUpdate(r);
}

void ResourceManager::ApplyHotUpdate(const TaskableAccessResult& r) {
  if (r.code() != 200) {
    AddressableInfo::BaseUrl = AddressableInfo::StreamingAssetsPath();
    return;
  }
  const auto& d = r.serverData;
  // The type is tested before the value is read, because get throws on a mismatch; a status sent
  // as the string "1" counts as off.
  AddressableInfo::isCheckAssetsUpdata =
      d.is_object() && d.contains("status") && d["status"].is_number_integer() && d["status"].get<int64_t>() == 1;
  if (AddressableInfo::isCheckAssetsUpdata && d.contains("link") && d["link"].is_string()) {
    AddressableInfo::BaseUrl = d["link"].get<std::string>();
    engine::Log::Info("++++++ Hot link :", AddressableInfo::BaseUrl);
  } else {
    AddressableInfo::BaseUrl = AddressableInfo::StreamingAssetsPath();
  }
}

void ResourceManager::LoadResForTranslate() {
  if (I18N::manager) I18N::manager->InitTranslation();
}

bool ResourceManager::IsMaintenance(const TaskableAccessResult& r) {
  const auto& d = r.serverData;
  return d.is_object() && d.contains("type") && d["type"].is_string() && d["type"].get<std::string>() == "maintain";
}

namespace {
// Ten thousand years on either side of 1970, in seconds.
constexpr int64_t kMaxSeconds = int64_t{10000} * 366 * 86400;
}  // namespace

std::string ResourceManager::MaintenanceContent(const std::string& templateText, const nlohmann::json& data) {
  int64_t shutdownAt = JsonValue(data, "shutdown_at", int64_t{0});
  int64_t last = JsonValue(data, "last", int64_t{0});
  // The date the way the language writes it (a reply's absurd time is held to a readable one).
  shutdownAt = std::clamp<int64_t>(shutdownAt, -kMaxSeconds, kMaxSeconds);
  // Thanks to the clamp the product stays near 3.2e14 and cannot overflow.
  const std::string when =
      DateTime::FromUnixMillisecondsUtc(shutdownAt * 1000).ToShownString(Tr("dd/MM/yyyy HH:mm 'UTC'"));
  double hours = static_cast<double>(last) / 3600.0;
  // Also covers a reply without `last`.
  if (hours == 0) hours = 0.1;
  // Even the largest int64 divided by 3600 has 16 digits before the point, so the buffer suffices.
  char h[32];
  std::snprintf(h, sizeof h, "%.1f", hours);
  std::string s = templateText;
  ReplaceAll(s, "{0}", when);
  ReplaceAll(s, "{1}", h);
  return s;
}

}  // namespace quorin
