// The start-up checks of the login gate: the maintenance notice, the version upgrade offer,
// the desktop resource-pack version, the hot-update source of the asset catalogue, and the
// formatting of the maintenance text.
//
//   ResourceManager rm;
//   auto m = co_await rm.RequestMaintainInfo();
//   if (ResourceManager::IsMaintenance(m)) ShowNotice(ResourceManager::MaintenanceContent(tpl, m.serverData));
//   co_await rm.RequestInfo();   // AddressableInfo::BaseUrl / isCheckAssetsUpdata
//
// Main thread only (awaitable requests without a token).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Task.h"
#include "net/http/TaskableHTTP.h"

namespace quorin {

class ResourceManager {
 public:
  std::function<void(float, float)> onDownloadingProgress;

  // GET "/api/v2/match/maintenance".
  engine::Task<TaskableAccessResult> RequestMaintainInfo();
  // POST "/api/v3/match/version/upgrade" with the one-byte body 0x96.
  engine::Task<TaskableAccessResult> RequestUpgradeInfo();
  // GET "/api/v2/match/config/resource/pack": true when a forced pack is newer than the app.
  engine::Task<bool> NeedUpgradeForPC();
  // GET "/api/v2/match/hotupdates": sets AddressableInfo::isCheckAssetsUpdata and BaseUrl.
  engine::Task<void> RequestInfo();
  // Starts loading the language texts without waiting.
  void LoadResForTranslate();
  void SetProgressHandler(std::function<void(float, float)> handler) { onDownloadingProgress = std::move(handler); }

  // True when the reply's data says "type" == "maintain".
  static bool IsMaintenance(const TaskableAccessResult& r);
  // `templateText` with {0} = the start "dd/MM/yyyy HH:mm UTC" and {1} = hours "0.0" (0 -> 0.1).
  static std::string MaintenanceContent(const std::string& templateText, const nlohmann::json& data);
  // The server's version id (major, two digits minor, two digits patch) against "a.b.c".
  static bool NewerThanApp(int64_t versionId, const std::string& appVersion);
  // Applies a hot-update reply to AddressableInfo.
  static void ApplyHotUpdate(const TaskableAccessResult& r);
};

}  // namespace quorin
