/*
 * Runs the start-up catalogue check, the preload download and the map downloads as coroutines over
 * the engine's asset operations. The check stores the byte total that the preload download needs
 * for its progress reports, so it has to run first. A map download writes its state into
 * mapInfoDic and then calls the process-wide handler lists, so a handler reads current values;
 * ParseMapInfo must have filled that table before. A finished map is remembered in the key-value
 * store, while a failure resets its entry and leads to a retry dialog or a toast.
 */
#include "shell/assets/AddressableManager.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <sstream>

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/WebRequest.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/Paths.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/WarningAlert.h"
#include "shell/GameController.h"
#include "shell/I18N.h"

namespace quorin {
namespace {

using json = nlohmann::json;

// A function-local static is built on the first call, so reading the setting does not depend on
// the order in which global objects are initialised.
const engine::AppConfig::Setting& RemoteCatalogSetting() {
  static const engine::AppConfig::Setting s{"asset_catalog_url", "", 0,
                                            "address of the remote asset catalogue (\"\" for none)"};
  return s;
}
const engine::AppConfig::Setting& LocalCatalogSetting() {
  static const engine::AppConfig::Setting s{"asset_local_catalog", "", 0,
                                            "asset catalogue shipped with the app (\"\" for none)"};
  return s;
}

// The owner is only compared as an address and never dereferenced, so any pointer that is unique
// to the registering object will do.
struct OwnedHandler {
  const void* owner;
  AddressableManager::Handler fn;
};
using HandlerList = std::vector<OwnedHandler>;
// The three lists belong to the process and not to a manager instance, so a handler stays
// registered until its owner is removed. Whatever the handler captures has to live that long.
HandlerList& Downloading() {
  static HandlerList l;
  return l;
}
HandlerList& Completed() {
  static HandlerList l;
  return l;
}
HandlerList& Cancelled() {
  static HandlerList l;
  return l;
}
// The first handler of an owner wins: a second one is ignored, not swapped in. To replace a
// handler, remove the owner first.
void AddTo(HandlerList& list, const void* owner, AddressableManager::Handler h) {
  if (!h) return;
  for (auto& e : list)
    if (e.owner == owner) return;
  list.push_back({owner, std::move(h)});
}
void RemoveFrom(HandlerList& list, const void* owner) {
  list.erase(std::remove_if(list.begin(), list.end(), [&](const OwnedHandler& e) { return e.owner == owner; }),
             list.end());
}
// Calls every handler of a copy (a handler may remove itself).
void CallAll(const HandlerList& list) {
  // Adding or removing inside a handler changes the real list only and counts from the next round.
  // Looping over the list itself would leave the loop with invalid iterators.
  auto copy = list;
  for (auto& e : copy)
    if (e.fn) e.fn();
}

// Empty pieces are kept: "a||b" gives "a", "", "b", "a|" gives "a" and "", and an empty text gives
// one empty piece.
std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    size_t at = text.find(sep, start);
    out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return out;
}

// The configuration carries these numbers as JSON texts, so a real JSON number is refused. `out`
// is written only on success. Parsing ignores the locale: the decimal sign is always a point.
bool ReadFloatText(const json& j, const char* key, float fallback, float& out, std::string* error) {
  // The key has to be tested first, because reading a missing key through a const json is
  // undefined.
  if (!j.contains(key)) {
    if (error) *error = std::string("missing key ") + key;
    return false;
  }
  const json& v = j[key];
  if (!v.is_string()) {
    if (error) *error = std::string("key ") + key + " is not a text";
    return false;
  }
  std::string s = v.get<std::string>();
  if (s.empty()) {
    out = fallback;
    return true;
  }
  float f = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), f);
  // The whole text must be used up: "1.5" passes, "1.5m" stops at the "m" and fails.
  if (ec != std::errc() || ptr != s.data() + s.size()) {
    if (error) *error = std::string("key ") + key + " is not a number: " + s;
    return false;
  }
  out = f;
  return true;
}

// Checks the JSON type before get, which would otherwise throw or convert silently: 1 is refused
// for a bool and 3.0 for an integer. Every T other than std::string and bool is treated as an
// integer.
template <typename T>
bool ReadTyped(const json& j, const char* key, T& out, std::string* error) {
  if (!j.contains(key)) {
    if (error) *error = std::string("missing key ") + key;
    return false;
  }
  const json& v = j[key];
  bool ok;
  if constexpr (std::is_same_v<T, std::string>) ok = v.is_string();
  else if constexpr (std::is_same_v<T, bool>) ok = v.is_boolean();
  else ok = v.is_number_integer();
  if (!ok) {
    if (error) *error = std::string("key ") + key + " has the wrong type";
    return false;
  }
  out = v.get<T>();
  return true;
}

std::string Text(const char* key) { return I18N::GetText(key); }

// Does nothing while the root or its alert does not exist, so download code may call it at any
// stage.
void Toast(const std::string& text) {
  if (GameController::manager && GameController::manager->topWarningAlert)
    GameController::manager->topWarningAlert->Show(text);
}

}  // namespace

void AddressableInfo::UpdateTerrainLabel(int index) {
  switch (index) {
    case 0: terrainLabel.clear(); break;
    case 1: terrainLabel = "_huanyi"; break;
    case 2: terrainLabel = "_751"; break;
    default:
      engine::Log::Warning("event matchFrom error");
      terrainLabel.clear();
  }
}

std::string AddressableInfo::StreamingAssetsPath() { return engine::Paths::DataSubfolder("StreamingAssets"); }

// Fills a local entry and moves it out at the very end, so `out` is untouched on failure. The
// chain of reads stops at the first bad key, which is therefore the one `error` names.
bool AddressableMapInfo::FromJson(const json& j, AddressableMapInfo& out, std::string* error) {
  if (!j.is_object()) {
    if (error) *error = "map entry is not an object";
    return false;
  }
  AddressableMapInfo m;
  int64_t id = 0;
  if (!ReadTyped(j, "map_id", id, error) || !ReadTyped(j, "map_name", m.mapName, error) ||
      !ReadTyped(j, "label", m.mapLabel, error) || !ReadTyped(j, "map_size", m.size, error) ||
      !ReadTyped(j, "isReverseX", m.isReverseX, error) || !ReadTyped(j, "isReverseZ", m.isReverseZ, error) ||
      !ReadFloatText(j, "offsetX", 0, m.offsetX, error) || !ReadFloatText(j, "offsetZ", 0, m.offsetZ, error) ||
      !ReadFloatText(j, "scaleFactorX", 1, m.scaleFactorX, error) ||
      !ReadFloatText(j, "scaleFactorZ", 1, m.scaleFactorZ, error) ||
      !ReadFloatText(j, "correspondingLongitude", 0, m.correspondingLongitude, error) ||
      !ReadFloatText(j, "correspondingLatitude", 0, m.correspondingLatitude, error))
    return false;
  // The id is read as 64 bits and checked before narrowing. Without this, 4294967896 would wrap to
  // 600 and pass for another map.
  if (id < INT32_MIN || id > INT32_MAX) {
    if (error) *error = "map_id out of range";
    return false;
  }
  m.mapId = static_cast<int32_t>(id);
  out = std::move(m);
  return true;
}

// The keys are the field names and the numbers are plain numbers, so FromJson, which expects
// "map_id" and number texts, cannot read this output back.
json AddressableMapInfo::ToJson() const {
  return json{{"mapId", mapId},
              {"mapName", mapName},
              {"mapLabel", mapLabel},
              {"percent", percent},
              {"downloadState", static_cast<int>(downloadState)},
              {"size", size},
              {"isReverseX", isReverseX},
              {"isReverseZ", isReverseZ},
              {"offsetX", offsetX},
              {"offsetZ", offsetZ},
              {"scaleFactorX", scaleFactorX},
              {"scaleFactorZ", scaleFactorZ},
              {"correspondingLongitude", correspondingLongitude},
              {"correspondingLatitude", correspondingLatitude}};
}

// --- manager -----------------------------------------------------------------------------------

namespace {
AddressableManager* g_current = nullptr;
}

AddressableManager::AddressableManager() { g_current = this; }
// Clears the pointer only if it still refers to this object, so destroying an older manager does
// not unregister a newer one.
AddressableManager::~AddressableManager() {
  if (g_current == this) g_current = nullptr;
}

// The root's manager comes first, then the instance built last, then the fallback. Callbacks and
// maps stored in one instance are not carried over to another, so set them up on the instance that
// will be used.
AddressableManager* AddressableManager::Instance() {
  if (GameController::manager)
    if (auto* m = GameController::manager->Get<AddressableManager>()) return m;
  if (g_current) return g_current;
  // Building the fallback runs the constructor, which also sets g_current; later calls then return
  // it from the line above until another instance is built.
  static AddressableManager fallback;
  return &fallback;
}

void AddressableManager::Install() {
  ManagerSlots::Install(kSlot, "addressableManager", [] { return std::make_unique<AddressableManager>(); });
  I18N::SetLoader([](const std::string& address, std::function<void(std::optional<std::string>)> done) {
    auto op = engine::Assets::LoadAssetAsync(address);
    op.OnCompleted([done](const AssetHandle& h) {
      // `done` is called on both paths, with nullopt for a failed load or a missing asset, so the
      // language loader gets an answer either way.
      if (h.Succeeded() && h.Result()) done(h.Result()->Text());
      else done(std::nullopt);
    });
  });
}

void AddressableManager::ConfigureCatalog() {
  // Starts from the settings in force, so the fields not assigned below keep their values.
  engine::AssetSettings s = engine::Assets::Settings();
  s.localCatalogPath = LocalCatalogSetting().Get();
  s.remoteCatalogUrl = RemoteCatalogSetting().Get();
  // The catalogue is asked like any API request: within the requests' time limit.
  const double limit = engine::AppConfig::GetNumber("http_timeout", 30);
  // Limits outside the range above 0 up to 3600 fall back to 30 seconds: 0 and 7200 both give 30.
  s.catalogTimeoutSeconds = limit > 0 && limit <= 3600 ? limit : 30;
  // The rfind at position 0 is a prefix test, which "https" passes too. A BaseUrl that is a local
  // folder leaves the remote address from the settings in place.
  if (AddressableInfo::isCheckAssetsUpdata && AddressableInfo::BaseUrl.rfind("http", 0) == 0) {
    std::string base = AddressableInfo::BaseUrl;
    if (!base.empty() && base.back() != '/') base += '/';
    s.remoteCatalogUrl = base + "catalog.json";
  }
  engine::Assets::Configure(s);
}

// With a root the task is started on the root's game object; before one exists it runs detached,
// so start-up code can use the same call.
void AddressableManager::Host(engine::Task<void> task) {
  if (GameController::manager) engine::StartRoutine(std::move(task), GameController::manager->gameObject()->Handle());
  else engine::StartDetached(std::move(task));
}

void AddressableManager::SetCallBack(std::function<void(int64_t)> onCheckCompleteNeedUpdate, Handler onCompleteDownload,
                                     Handler onCheckCompleteNoUpdate, std::function<void(float, float)> onUpdate) {
  if (onCheckCompleteNeedUpdate) OnCheckCompleteUpdate = std::move(onCheckCompleteNeedUpdate);
  if (onCompleteDownload) OnCompleteDownload = std::move(onCompleteDownload);
  OnCheckCompleteNoUpdate = std::move(onCheckCompleteNoUpdate);
  if (onUpdate) OnUpdate = std::move(onUpdate);
}

void AddressableManager::Fail(const std::string& error) {
  engine::Log::Error("[Assets] start-up: ", error);
  if (OnFailed) OnFailed(error);
}

void AddressableManager::GetDownloadAssets() { Host(StartupCheck()); }

// The steps build on each other: initialise, check, update, then ask for the size. A failure ends
// the routine through Fail only where nothing usable is left. The preload download is not started
// here; that is up to the need-update callback.
engine::Task<void> AddressableManager::StartupCheck() {
  auto init = engine::Assets::InitializeAsync();
  co_await init;
  // Fail returns void, so co_return with it reports the reason and ends the routine in one
  // statement.
  if (!init.Succeeded()) co_return Fail("catalogue initialisation failed: " + init.Error());
  auto check = engine::Assets::CheckForCatalogUpdates();
  co_await check;
  // Without the remote catalogue the one in use may still hold everything (the size query
  // tells); with no catalogue at all there is nothing to go on.
  auto inUse = [] {
    auto c = engine::Assets::Catalog();
    return c && !c->bundles.empty();
  };
  // A failed check is tolerated when the loaded catalogue lists at least one bundle, so the app
  // can start without the remote address.
  if (!check.Succeeded()) {
    if (!inUse()) co_return Fail("catalogue check failed: " + check.Error());
    engine::Log::Warning("[Assets] catalogue check failed, going on with the catalogue in use: ", check.Error());
  }
  std::string ids;
  for (auto& id : check.Result()) ids += id + "; ";
  engine::Log::Info("对比Catalog ", ids);
  if (check.Result().empty()) {
    engine::Log::Info("对比Catalog GetDownloadSizeAsync");
  } else {
    engine::Log::Info("对比Catalog 数量大于0");
    auto update = engine::Assets::UpdateCatalogs(check.Result());
    co_await update;
    if (!update.Succeeded()) {
      if (!inUse()) co_return Fail("catalogue update failed: " + update.Error());
      engine::Log::Warning("[Assets] catalogue update failed, going on with the catalogue in use: ", update.Error());
    }
    engine::Log::Info("OnUpdateFinish");
  }
  // Asked after any update, so that the size refers to the catalogue that will be used for the
  // download.
  auto size = engine::Assets::GetDownloadSizeAsync(preloadAssetList);
  co_await size;
  if (!size.Succeeded()) co_return Fail("size query failed: " + size.Error());
  int64_t bytes = size.Result();
  engine::Log::Info("GetDownloadSizeAsync ", bytes);
  if (bytes < 1) {
    engine::Log::Info("NoNeedUpdate");
    if (OnCheckCompleteNoUpdate) OnCheckCompleteNoUpdate();
  } else {
    engine::Log::Info("有需要更新的Handle");
    // Stored before the callback, because the callback may call DownloadAsset at once, and that
    // reports progress only with a total of at least 1.
    totalDownloadSize = bytes;
    if (OnCheckCompleteUpdate) OnCheckCompleteUpdate(bytes);
  }
}

void AddressableManager::DownloadAsset() { Host(DownloadAssets()); }

engine::Task<void> AddressableManager::DownloadAssets() {
  auto handle = engine::Assets::DownloadDependenciesAsync(preloadAssetList);
  downloadHandle = handle;
  if (totalDownloadSize >= 1) engine::Log::Info("++++++totalDownloadSize = ", totalDownloadSize);
  // Polls once per frame. NextFrame hands control back to the engine; without it the loop would
  // block the main thread.
  while (!handle.IsDone()) {
    if (OnUpdate && totalDownloadSize >= 1)
      OnUpdate(handle.GetDownloadStatus().Percent(), static_cast<float>(totalDownloadSize));
    co_await engine::NextFrame();
  }
  // Success and error text are copied before Release, since the handle is not read after it.
  bool ok = handle.Succeeded();
  std::string error = handle.Error();
  engine::Assets::Release(handle);
  if (ok) {
    if (OnCompleteDownload) OnCompleteDownload();
  } else {
    Fail("preload download failed: " + error);
  }
}

// --- maps --------------------------------------------------------------------------------------

bool AddressableManager::ParseMapInfo(const json& array, std::string* error) {
  // The old table goes first, so even input that is not an array leaves it empty. Pointers
  // obtained from FindMapByLabel become invalid here.
  mapInfoDic.clear();
  engine::Log::Error("ParseMapInfo: :", array.dump());
  if (!array.is_array()) {
    if (error) *error = "map_info is not an array";
    return false;
  }
  for (const auto& element : array) {
    AddressableMapInfo m;
    if (!AddressableMapInfo::FromJson(element, m, error)) return false;
    if (mapInfoDic.count(m.mapId)) {
      if (error) *error = "repeated map_id " + std::to_string(m.mapId);
      return false;
    }
    // Logged before the move below takes the entry's texts away.
    engine::Log::Info("ParseMapInfo", m.ToJson().dump());
    mapInfoDic.emplace(m.mapId, std::move(m));
  }
  return true;
}

// This is the size stated in the configuration, not the bytes still to fetch; GetDownloadSize asks
// the catalogue for those.
int64_t AddressableManager::GetSizeByMapId(int32_t mapId) const {
  auto it = mapInfoDic.find(mapId);
  return it == mapInfoDic.end() ? 0 : it->second.size;
}

// Only ids are checked for repeats, so two entries may share a label; the map is walked in
// ascending id order and the lowest id wins. The pointer refers into mapInfoDic and is valid until
// the next ParseMapInfo.
const AddressableMapInfo* AddressableManager::FindMapByLabel(const std::string& label) const {
  for (auto& [id, m] : mapInfoDic)
    if (m.mapLabel == label) return &m;
  return nullptr;
}

int64_t AddressableManager::GetSizeByMapLabel(const std::string& mapLabel) const {
  const auto* m = FindMapByLabel(mapLabel);
  return m ? m->size : 0;
}

// The label is taken by value because a coroutine keeps its parameters in its own frame; a
// reference could dangle once the caller's text is gone.
engine::Task<int64_t> AddressableManager::GetDownloadSize(std::string label) {
  auto op = engine::Assets::GetDownloadSizeAsync(label);
  co_await op;
  co_return op.Succeeded() ? op.Result() : -1;
}

engine::Task<bool> AddressableManager::IsNeedDownloadMap(std::string label) {
  int64_t bytes = co_await GetDownloadSize(label);
  engine::Log::Info("IsNeedDownloadMap ", label, " Result===", bytes);
  co_return bytes != 0;  // a failed query (-1) counts as not yet complete
}

bool AddressableManager::UpdateResourceDownloadPercent(const std::string& mapLabel, float percent, DownloadState state) {
  for (auto& [id, m] : mapInfoDic) {
    if (m.mapLabel != mapLabel) continue;
    m.percent = percent;
    m.downloadState = state;
    return true;
  }
  engine::Log::Error("UpdateResourceDownloadPercent: no map with label ", mapLabel);
  return false;
}

engine::Task<bool> AddressableManager::DownloadMapByLable(std::string label) {
  auto handle = engine::Assets::DownloadDependenciesAsync(label);
  downloadHandle = handle;
  double progress = 0;
  while (!handle.IsDone()) {
    float p = handle.GetDownloadStatus().Percent();
    // Reports only when progress grew by more than a tenth of the last reported value, which
    // limits the handler calls: after 0.50 the next report needs more than 0.55. From 0.92 the bar
    // is 1.012, which even a full download cannot pass, so the block after the loop delivers the
    // final 1.
    if (progress * 1.1 < static_cast<double>(p)) {
      progress = p;
      // The entry is updated before the handlers run, so that they find the new percent in the
      // table.
      UpdateResourceDownloadPercent(label, p, DownloadState::Downloading);
      CallAll(Downloading());
    }
    co_await engine::NextFrame();
  }
  bool success = handle.Succeeded();
  if (success && progress < 1) {
    // The last bytes (or all of them, when the download ended before the first look) arrived
    // between two frames: the watchers still see the download reach its end.
    UpdateResourceDownloadPercent(label, 1, DownloadState::Downloading);
    CallAll(Downloading());
  }
  engine::Assets::Release(handle);
  engine::Log::Info("DownloadMapByLable>>>>>success>", success ? "True" : "False");
  if (!success) {
    DownloadMapFailed(label);
    co_return false;
  }
  // Asks the catalogue again after the reported success. A failed query counts as bytes missing,
  // so it also ends in DownloadMapFailed.
  bool needed = co_await IsNeedDownloadMap(label);
  engine::Log::Info("DownloadMapByLable>>>>>checkGood>", needed ? "False" : "True");
  if (needed) {
    // Bytes are still missing: the map is not usable, whatever the download reported.
    DownloadMapFailed(label);
    co_return false;
  }
  // False when no entry has this label, for example after ParseMapInfo rebuilt the table during
  // the download. The map then counts as failed.
  if (!UpdateResourceDownloadPercent(label, 1, DownloadState::Downloaded)) {
    DownloadMapFailed(label);
    co_return false;
  }
  // The handlers run before AddCachedMap, so a handler that calls GetCachedMaps does not yet find
  // a newly downloaded label.
  CallAll(Completed());
  AddCachedMap(label);
  Toast(Text("mapDownloaded"));
  co_return true;
}

void AddressableManager::StartDownloadMap(const std::string& label) {
  // The manager and the label are passed as parameters, not captured: the closure is destroyed at
  // the end of this statement, while parameters are copied into the coroutine's frame. The manager
  // must outlive the task.
  Host([](AddressableManager* self, std::string l) -> engine::Task<void> {
    co_await self->DownloadMapByLable(l);
  }(this, label));
}

void AddressableManager::DownloadMapFailed(const std::string& label) {
  engine::Log::Info("DownloadMapFailed>>>>>", label);
  UpdateResourceDownloadPercent(label, 0, DownloadState::Failed);
  // The clearing is started but not awaited, so the dialog or toast below appears without waiting
  // for it.
  auto clear = engine::Assets::ClearDependencyCacheAsync(label);
  (void)clear;
  auto* root = GameController::manager;
  if (engine::SceneManager::ActiveScene().buildIndex() == 2 && root && root->infoConfirmAlert) {
    int64_t size = GetSizeByMapLabel(label);
    char mb[32];
    // Whole megabytes rounded down, plus one: 5000000 bytes give 4882, then 4, then "5.00". An
    // unknown label has size 0 and shows "1.00".
    std::snprintf(mb, sizeof mb, "%.2f", static_cast<double>((size / 1024) / 1024 + 1));
    std::string content = Text("downloadMapFailedTip");
    size_t at = content.find("{0}");
    // Replaces the first placeholder only, 3 being the length of "{0}"; a translation without it
    // is shown unchanged.
    if (at != std::string::npos) content.replace(at, 3, mb);
    root->infoConfirmAlert->ShowWithText(
        Text("reminder"), content,
        [this, label] {
          engine::Log::Info(" 用户重新下载>>>>>>>>", label);
          // The retry waits one second and then starts a fresh download. Parameters are used
          // instead of captures here too, because the closure is gone before the wait ends.
          Host([](AddressableManager* self, std::string l) -> engine::Task<void> {
            co_await engine::WaitSeconds(1.0);
            self->StartDownloadMap(l);
          }(this, label));
        },
        [label] {
          engine::Log::Info(" 用户取消下载>>>>>>", label);
          // Cancelling only informs the handlers; the entry already stands at Failed with percent
          // 0.
          CallAll(Cancelled());
        },
        Text("startdownload"), Text("Cancel Download"), ConfirmAlertType::Double, 20, 160,
        engine::ui::TextAnchor::MiddleCenter, false, false);
  } else {
    Toast(Text("mapDownloadFailed"));
  }
}

// Each list checks owners on its own, so one owner may be in all three; it then needs all three
// matching Remove calls.
void AddressableManager::AddDowwnloadingMapHandle(const void* owner, Handler h) { AddTo(Downloading(), owner, std::move(h)); }
void AddressableManager::RemoveDowwnloadingMapHandle(const void* owner) { RemoveFrom(Downloading(), owner); }
void AddressableManager::AddDownloadMapCompleteHandle(const void* owner, Handler h) { AddTo(Completed(), owner, std::move(h)); }
void AddressableManager::RemoveDownloadMapCompleteHandle(const void* owner) { RemoveFrom(Completed(), owner); }
void AddressableManager::AddDownloadMapCancelHandle(const void* owner, Handler h) { AddTo(Cancelled(), owner, std::move(h)); }
void AddressableManager::RemoveDownloadMapCancelHandle(const void* owner) { RemoveFrom(Cancelled(), owner); }

void AddressableManager::AddCachedMap(const std::string& label) {
  // "|" separates the stored labels, so a label containing it would come back as two.
  if (label.empty() || label.find('|') != std::string::npos) return;
  auto& store = engine::KeyValueStore::Get();
  std::string stored = store.GetString("cachedMap", "");
  // Compares whole labels instead of searching the text, otherwise "NK" would be found inside
  // "NKS|".
  for (const auto& l : GetCachedMaps())
    if (l == label) return;
  // Every label is closed with its own separator, so appending is enough: "A|B|" plus "C" becomes
  // "A|B|C|".
  store.SetString("cachedMap", stored + label + "|");
  store.Save();
}

// Forgets the list only; the downloaded files and the states in mapInfoDic are not touched.
void AddressableManager::RemoveCachedMaps() {
  auto& store = engine::KeyValueStore::Get();
  store.SetString("cachedMap", "");
  store.Save();
}

std::vector<std::string> AddressableManager::GetCachedMaps() {
  std::string stored = engine::KeyValueStore::Get().GetString("cachedMap", "");
  // Without this return, Split would turn the empty text into a list with one empty label.
  if (stored.empty()) return {};
  return Split(stored, '|');
}

// --- single assets -----------------------------------------------------------------------------

void AddressableManager::GetMedalResource(const std::string& rid, std::function<void(AssetHandle)> onLoaded) {
  auto op = engine::Assets::LoadAssetAsync("Assets/_AB/Medal/_Items/" + rid + ".prefab");
  // The handle is passed on without a look at its outcome, so the callback has to check Succeeded
  // before using the result.
  op.OnCompleted([onLoaded](const AssetHandle& h) {
    if (onLoaded) onLoaded(h);
  });
}

void AddressableManager::GetEquipResource(const std::string& rid, std::function<void(AssetHandle)> onLoaded) {
  auto op = engine::Assets::LoadAssetAsync("Assets/_AB/Accessory/_Items/" + rid + ".prefab");
  op.OnCompleted([onLoaded](const AssetHandle& h) {
    if (onLoaded) onLoaded(h);
  });
}

AddressableManager::AssetHandle AddressableManager::GetEquipResource(const std::string& rid) {
  return engine::Assets::LoadAsset("Assets/_AB/Accessory/_Items/" + rid + ".prefab");
}

AddressableManager::AssetHandle AddressableManager::GetNumberCardResource(const std::string& rid) {
  return engine::Assets::LoadAsset("Assets/_AB/NumberCard/_Items/" + rid + ".prefab");
}

engine::Task<std::shared_ptr<engine::Texture2D>> AddressableManager::GetFlag(std::string path) {
  auto op = engine::Assets::LoadAssetAsync(path);
  co_await op;
  std::shared_ptr<engine::Texture2D> tex;
  // The texture is taken before the release; the shared pointer keeps the object alive for the
  // caller afterwards.
  if (op.Succeeded() && op.Result()) tex = op.Result()->Texture();
  engine::Assets::Release(op);
  co_return tex;
}

std::vector<std::string> AddressableManager::ParseLanguageList(const std::string& indexText) {
  // With exceptions switched off, bad JSON yields a discarded value, which is tested first. Names
  // are not trimmed: "a, b" gives "a" and " b".
  auto j = json::parse(indexText, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("FileName") || !j["FileName"].is_string()) {
    engine::Log::Error("[Assets] unreadable locale index");
    return {};
  }
  return Split(j["FileName"].get<std::string>(), ',');
}

engine::Task<std::vector<std::string>> AddressableManager::GetLanguageList() {
  auto op = engine::Assets::LoadAssetAsync(I18N::kIndexAddress);
  co_await op;
  std::vector<std::string> names;
  if (op.Succeeded() && op.Result()) names = ParseLanguageList(op.Result()->Text());
  engine::Assets::Release(op);
  co_return names;
}

engine::Task<bool> AddressableManager::win32NeedToDisableResourceUpdate(std::string url) {
  engine::WebRequest::Request req;
  req.method = "HEAD";
  // Adds the slash only when `url` does not end in one, so both spellings lead to the same
  // address.
  req.url = url + (!url.empty() && url.back() == '/' ? "" : "/") + "disable_win32";
  engine::WebRequest::Response resp = co_await engine::WebRequest::SendAsync(std::move(req));
  if (!resp.error.empty()) engine::Log::Warning("win32NeedToDisableResourceUpdate: ", resp.error);
  co_return resp.Ok();
}

void AddressableManager::SendReportInfo(const std::string& msg) {
  // Building the payload through json escapes quotes in `msg`; `msg` has to be valid UTF-8, since
  // dump throws otherwise. Without a registered sender nothing is built or sent.
  if (GameController::sendDataCollection) GameController::sendDataCollection("DownloadMap", "onClick", json{{"msg", msg}}.dump());
}

}  // namespace quorin
