// The app's manager around the asset catalogue: the start-up catalogue check and preload
// download of the login gate, the table of downloadable maps (ids 600..699) with their
// downloads, progress handlers and the remembered list of downloaded maps, single assets by
// fixed paths, and the language-file list. Also the process-wide asset location state
// (AddressableInfo) and the label constants (AddressableLabels).
//
//   auto* am = AddressableManager::Instance();
//   am->SetCallBack([](int64_t bytes) { ... }, [] { Done(); }, [] { Done(); }, [](float p, float t) { ... });
//   am->SetFailedCallBack([](const std::string& why) { OfferRetry(why); });
//   am->GetDownloadAssets();                 // check; need-update then DownloadAsset()
//   am->StartDownloadMap("NKS");             // a map page's download, not awaited
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Task.h"
#include "engine/assets/Assets.h"
#include "shell/ManagerSlots.h"

namespace quorin {

namespace AddressableLabels {
inline constexpr const char* DefaultTag = "default";
inline constexpr const char* PreloadTag = "preload";
}  // namespace AddressableLabels

// Process-wide asset location state.
struct AddressableInfo {
  static inline std::string terrainKey = "Terrain";
  static inline std::string terrainLabel;
  static inline std::string BaseUrl;
  static inline bool isCheckAssetsUpdata = false;
  // 1 -> "_huanyi", 2 -> "_751", 0 -> ""; anything else logs "event matchFrom error" and gives "".
  static void UpdateTerrainLabel(int index);
  // The app's own streaming-assets folder (the default BaseUrl).
  static std::string StreamingAssetsPath();
};

enum class DownloadState : int { Default = 0, Downloading = 1, Downloaded = 2, Failed = 3 };

// One downloadable map from the boot configuration's "map_info".
struct AddressableMapInfo {
  int32_t mapId = 0;
  std::string mapName;
  std::string mapLabel;
  float percent = 0;
  DownloadState downloadState = DownloadState::Default;
  int64_t size = 0;
  bool isReverseX = false, isReverseZ = false;
  float offsetX = 0, offsetZ = 0, scaleFactorX = 1, scaleFactorZ = 1;
  float correspondingLongitude = 0, correspondingLatitude = 0;

  // Reads one element; false (and `error`) for a missing key, a wrong JSON type or a number
  // text that does not parse. Empty number texts take their defaults.
  static bool FromJson(const nlohmann::json& j, AddressableMapInfo& out, std::string* error);
  nlohmann::json ToJson() const;
};

class AddressableManager : public RootManager {
 public:
  using Handler = std::function<void()>;
  static constexpr int kSlot = 34;

  AddressableManager();
  ~AddressableManager() override;

  // The root's manager, or (before a root exists) a process-wide fallback instance.
  static AddressableManager* Instance();
  // Installs the factory in the root's slot 34 "addressableManager" and the language-file
  // loader of I18N backed by the catalogue. Call once at start-up.
  static void Install();
  // Points the catalogue at the configured local catalogue and remote address (settings
  // "asset_local_catalog", "asset_catalog_url"); the hot-update link replaces the remote one.
  static void ConfigureCatalog();

  int64_t totalDownloadSize = 0;
  std::function<void(float percent, float totalBytes)> OnUpdate;
  std::function<void(int64_t bytes)> OnCheckCompleteUpdate;
  Handler OnCheckCompleteNoUpdate;
  Handler OnCompleteDownload;
  // Called when the catalogue set-up, the size query or the preload download fails, with the
  // reason; the gate offers a retry (GetDownloadAssets again).
  std::function<void(const std::string& error)> OnFailed;
  engine::AssetOperation<bool> downloadHandle;
  std::vector<std::string> preloadAssetList{AddressableLabels::DefaultTag, AddressableLabels::PreloadTag};
  std::map<int32_t, AddressableMapInfo> mapInfoDic;

  // Stores the callbacks; a null first, second or fourth keeps the one stored before, the third
  // is always replaced.
  void SetCallBack(std::function<void(int64_t)> onCheckCompleteNeedUpdate, Handler onCompleteDownload,
                   Handler onCheckCompleteNoUpdate, std::function<void(float, float)> onUpdate);
  void SetFailedCallBack(std::function<void(const std::string&)> onFailed) { OnFailed = std::move(onFailed); }
  // Starts the start-up check (initialise, catalogue update, preload size); returns at once.
  void GetDownloadAssets();
  // Starts the preload download; returns at once.
  void DownloadAsset();

  // Rebuilds mapInfoDic from the boot configuration's "map_info"; false (and `error`) at the
  // first bad element or repeated id (the entries before it stay).
  bool ParseMapInfo(const nlohmann::json& array, std::string* error = nullptr);
  // The size of the first map with that id / label; 0 when none.
  int64_t GetSizeByMapId(int32_t mapId) const;
  int64_t GetSizeByMapLabel(const std::string& mapLabel) const;
  // True when the catalogue still needs bytes for the label (also when the query fails).
  engine::Task<bool> IsNeedDownloadMap(std::string label);
  // Bytes the label still needs; -1 when the query fails.
  engine::Task<int64_t> GetDownloadSize(std::string label);
  // Downloads one map; true only when the download succeeded and nothing is left to fetch.
  engine::Task<bool> DownloadMapByLable(std::string label);
  // Starts DownloadMapByLable on the root's object without awaiting it.
  void StartDownloadMap(const std::string& label);
  // Marks the map failed, clears its cached files and offers a retry (home scene) or a toast.
  void DownloadMapFailed(const std::string& label);
  // Writes percent and state into the first entry with that label; false when none has it.
  bool UpdateResourceDownloadPercent(const std::string& mapLabel, float percent, DownloadState state);
  // The map entry with this label, or nullptr.
  const AddressableMapInfo* FindMapByLabel(const std::string& label) const;

  // Process-wide handler lists; `owner` identifies the handler (a page adds each once and
  // removes its own when it goes away).
  static void AddDowwnloadingMapHandle(const void* owner, Handler h);
  static void RemoveDowwnloadingMapHandle(const void* owner);
  static void AddDownloadMapCompleteHandle(const void* owner, Handler h);
  static void RemoveDownloadMapCompleteHandle(const void* owner);
  static void AddDownloadMapCancelHandle(const void* owner, Handler h);
  static void RemoveDownloadMapCancelHandle(const void* owner);

  // The remembered downloaded maps (key "cachedMap", "L1|L2|"). Labels compare whole.
  static void AddCachedMap(const std::string& label);
  static void RemoveCachedMaps();
  // The stored labels split at "|" (the last element is empty); empty for none.
  static std::vector<std::string> GetCachedMaps();

  using AssetHandle = engine::AssetOperation<std::shared_ptr<engine::Asset>>;
  void GetMedalResource(const std::string& rid, std::function<void(AssetHandle)> onLoaded);
  void GetEquipResource(const std::string& rid, std::function<void(AssetHandle)> onLoaded);
  // Blocking loads.
  AssetHandle GetEquipResource(const std::string& rid);
  AssetHandle GetNumberCardResource(const std::string& rid);
  // The loaded picture at `path`; nullptr when it cannot be loaded.
  engine::Task<std::shared_ptr<engine::Texture2D>> GetFlag(std::string path);
  // The language file names of "Assets/_AB/Locales/url.json" ("FileName" split at ","); empty
  // when the index cannot be loaded or read.
  engine::Task<std::vector<std::string>> GetLanguageList();
  // Splits a locale index text; empty for unreadable text.
  static std::vector<std::string> ParseLanguageList(const std::string& indexText);

  // Desktop builds: true when a HEAD to `url` + "/disable_win32" answers 2xx (resource updates
  // are switched off); false for any other status or a failed request.
  static engine::Task<bool> win32NeedToDisableResourceUpdate(std::string url);

  // Posts the data-collection event "DownloadMap"/"onClick" with {"msg": msg}.
  static void SendReportInfo(const std::string& msg);

 private:
  engine::Task<void> StartupCheck();
  engine::Task<void> DownloadAssets();
  void Fail(const std::string& error);
  void Host(engine::Task<void> task);
};

}  // namespace quorin
