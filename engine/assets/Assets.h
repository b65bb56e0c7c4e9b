// The asset system: a catalogue of bundles (shipped beside the app and/or fetched from a remote
// address), download-size queries and downloads by label into the asset cache, cache clearing,
// and loading single assets by address.
//
//   engine::AssetSettings s;
//   s.localCatalogPath = appFolder + "/assets/catalog.json";   // optional
//   s.remoteCatalogUrl = hotUpdateLink + "/catalog.json";      // optional
//   engine::Assets::Configure(s);
//   auto init = engine::Assets::InitializeAsync();        co_await init;
//   auto check = engine::Assets::CheckForCatalogUpdates(); co_await check;
//   if (!check.Result().empty()) { auto up = engine::Assets::UpdateCatalogs(check.Result()); co_await up; }
//   auto size = engine::Assets::GetDownloadSizeAsync({"default", "preload"}); co_await size;
//   auto dl = engine::Assets::DownloadDependenciesAsync({"default", "preload"});
//   ... dl.GetDownloadStatus().Percent() each frame ...
//   auto flag = engine::Assets::LoadAssetAsync("Assets/_AB/Flags/cn.png"); co_await flag;
//   image->texture = flag.Result()->Texture();
//   engine::Assets::Release(flag);
//
// Cache: <cache folder>/catalog.json (the last applied remote catalogue) and
// <cache folder>/bundles/<name>_<hash>.bundle. A downloaded bundle is checked against its size
// and hash before it takes its place; a cached bundle that no longer matches its hash when
// loaded is fetched again. Downloads resume partial files and are tried `downloadAttempts`
// times (a 4xx reply other than 408/429/416 only once). A remote bundle that the shipped
// catalogue also lists with the same name and hash is read from the shipped copy. Every failure
// ends the operation with status Failed and an error text.
//
// Operations complete in a later frame (never inside the call), except LoadAsset, which blocks.
// Bundle files are read, hashed and downloaded on one worker thread, one job at a time.
// Main thread.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetCatalog.h"
#include "engine/assets/AssetOperation.h"

namespace quorin::engine {

struct AssetSettings {
  // The catalogue shipped with the app; its bundles are read from beside it. "" for none.
  std::string localCatalogPath;
  // The http(s) address of the remote catalogue; relative bundle files are fetched from its
  // folder. "" for none.
  std::string remoteCatalogUrl;
  // "" means <persistent data folder>/cache/assets.
  std::string cacheFolder;
  int downloadAttempts = 3;
  double requestTimeoutSeconds = 600;
  // Time limit of the remote catalogue's request.
  double catalogTimeoutSeconds = 30;
};

class Assets {
 public:
  // Sets where catalogues and bundles come from and forgets the loaded catalogue (the cache
  // files stay). Call before InitializeAsync.
  static void Configure(AssetSettings settings);
  static const AssetSettings& Settings();
  // Changes the remote catalogue address (e.g. to the hot-update link) for later checks.
  static void SetRemoteCatalogUrl(const std::string& url);
  // The effective cache folder.
  static std::string CacheFolder();

  // Loads the cached remote catalogue (when it came from the configured address) or else the
  // local one. Fails when a configured local catalogue cannot be read. Later calls return the
  // first operation. Every other operation initialises first when needed.
  static AssetOperation<bool> InitializeAsync();
  static bool IsInitialized();
  // Fetches the remote catalogue; the result lists the catalogue ids whose content differs
  // from the one in use (empty when up to date or when no remote address is set).
  static AssetOperation<std::vector<std::string>> CheckForCatalogUpdates();
  // Applies the fetched remote catalogue (fetching it when no check ran), stores it in the cache
  // and switches to it; the result lists the ids updated. Empty `catalogIds` means all.
  static AssetOperation<std::vector<std::string>> UpdateCatalogs(std::vector<std::string> catalogIds = {});
  // Bytes still to download for the bundles of the labels (union, with dependencies); 0 when
  // all are cached and valid. A label that no bundle carries fails the operation.
  static AssetOperation<int64_t> GetDownloadSizeAsync(const std::vector<std::string>& labels);
  static AssetOperation<int64_t> GetDownloadSizeAsync(const std::string& label);
  static AssetOperation<int64_t> GetDownloadSizeAsync(std::initializer_list<std::string> labels) {
    return GetDownloadSizeAsync(std::vector<std::string>(labels));
  }
  // Downloads the bundles of the labels (union, with dependencies) that are not cached; the
  // download status counts bytes of those. Result true on success.
  static AssetOperation<bool> DownloadDependenciesAsync(const std::vector<std::string>& labels);
  static AssetOperation<bool> DownloadDependenciesAsync(const std::string& label);
  static AssetOperation<bool> DownloadDependenciesAsync(std::initializer_list<std::string> labels) {
    return DownloadDependenciesAsync(std::vector<std::string>(labels));
  }
  // Deletes the cached files of the labels' bundles (with dependencies). Loaded assets stay
  // usable. Result true on success.
  static AssetOperation<bool> ClearDependencyCacheAsync(const std::vector<std::string>& labels);
  static AssetOperation<bool> ClearDependencyCacheAsync(const std::string& label);
  static AssetOperation<bool> ClearDependencyCacheAsync(std::initializer_list<std::string> labels) {
    return ClearDependencyCacheAsync(std::vector<std::string>(labels));
  }
  // Loads one asset by address, downloading its bundle when it is not cached.
  static AssetOperation<std::shared_ptr<Asset>> LoadAssetAsync(const std::string& address);
  // The same, blocking the calling (main) thread until done; the handle is done on return.
  static AssetOperation<std::shared_ptr<Asset>> LoadAsset(const std::string& address);
  // Ends the caller's use of an operation: a loaded asset is dropped (its bundle leaves memory
  // once no asset of it is held) and the handle becomes invalid. Releasing an invalid handle
  // logs a warning and does nothing.
  template <typename T>
  static void Release(AssetOperation<T>& op) {
    if (!op.IsValid()) {
      Log::Warning("[Assets] Release of an invalid handle ignored");
      return;
    }
    if (op.IsDone()) op.State()->result = T{};
    op.Reset();
  }

  // The catalogue in use (nullptr before initialisation).
  static std::shared_ptr<const AssetCatalog> Catalog();
  // Bundles held in memory by loaded assets.
  static size_t LoadedBundleCount();
  // Bundle files read and opened since the start (each load that had no copy in memory, read
  // or being read, reads one).
  static size_t BundleReadCount();
  // Forgets everything in memory and fails running operations (tests). Cache files stay.
  static void Reset();
};

}  // namespace quorin::engine
