// A local stand-in for the servers of the login gate's pre-sign-in steps: the asset catalogue
// with its bundles (built with AssetBuilder into a temporary folder: language files, a preload
// bundle and two downloadable maps), an app package, and the start-up API (maintenance,
// version upgrade, hot-update source, platform configuration with the privacy version).
//
//   testing::AssetServer srv;                        // started on 127.0.0.1
//   AppConfig::Set("api_base_url", srv.BaseUrl());
//   AppConfig::Set("asset_catalog_url", srv.CatalogUrl());
//   srv.SetMaintenance(true, 1767225600, 5400);
//   srv.SetUpgrade(testing::AssetServer::Upgrade::Forced);
//   srv.CorruptBundle("map_nks");                    // served bytes no longer match the hash
//
// Handlers run on server threads; the setters may be called from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "local/servers/LocalHttpServer.h"

namespace quorin::engine {
class AssetBuilder;
}

namespace quorin::testing {

class AssetServer {
 public:
  enum class Upgrade { None, Optional, Forced };

  AssetServer();
  ~AssetServer();

  LocalHttpServer& http();
  // "http://127.0.0.1:<port>".
  std::string BaseUrl() const;
  // The catalogue address ("<base>/assets/catalog.json").
  std::string CatalogUrl() const;
  // The folder holding the served files.
  const std::string& Folder() const;

  // Rebuilds the catalogue and bundles with another content version; `extraLocaleText` goes
  // into the English language file as the key "extra" (so a catalogue update is visible); a
  // `mapRevision` other than 0 changes the maps' terrain bytes.
  void Rebuild(const std::string& contentVersion, const std::string& extraLocaleText = "", int mapRevision = 0);
  // Bundles added to the catalogue on every rebuild (a ride map's assets, for example); the
  // catalogue is rebuilt at once.
  void SetExtraBundles(std::function<void(engine::AssetBuilder&)> add);
  // The streamed-terrain list ("Terrain", one block a line) and the block templates the
  // "scenery" bundle serves in place of its two test blocks (rebuilt at once).
  void SetStreamedTerrain(std::string list, std::vector<std::pair<std::string, std::string>> blocks);
  // Adds more bundles after those already set (the catalogue is rebuilt with both).
  void AddExtraBundles(std::function<void(engine::AssetBuilder&)> add);
  // Holds the rebuilds: until ResumeRebuilds the calls above only record what they change, and
  // ResumeRebuilds builds the catalogue once when anything changed. For a set-up that changes
  // several things at once (each rebuild draws and packs every bundle again). Nestable.
  void HoldRebuilds();
  void ResumeRebuilds();
  // Overwrites the served bundle file of `bundleName` with bytes of the same size.
  void CorruptBundle(const std::string& bundleName);
  // The served file name of a bundle ("" when unknown).
  std::string BundleFile(const std::string& bundleName) const;
  // Bytes of the preload labels' bundles / of one map label's bundles.
  int64_t BytesOfLabels(const std::string& labelsCsv) const;

  // The package served at "/apk/app.apk" (and "/apk2/app.apk"); returns its MD5 (lowercase).
  std::string SetPackage(int64_t size);
  std::string PackageUrl() const;
  std::string SecondaryPackageUrl() const;
  const std::string& PackageBytes() const;
  std::string PackageMd5() const;

  // "/api/v2/match/maintenance": type "maintain" when on.
  void SetMaintenance(bool on, int64_t shutdownAt = 0, int last = 0);
  // "/api/v3/match/version/upgrade": code 404 for None, else an offer with the two package
  // addresses and `md5` ("" for the package's own digest).
  void SetUpgrade(Upgrade mode, const std::string& md5 = "");
  // "/api/v2/match/hotupdates": status and link.
  void SetHotUpdate(int status, const std::string& link);
  // "/api/account/v1/config": the "protocol" member with this version.
  void SetProtocolVersion(int version);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorin::testing
