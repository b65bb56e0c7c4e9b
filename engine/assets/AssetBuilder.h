// Builds bundle files and their catalogue from bytes or files, for tests, fixtures and content
// tools (no command line needed).
//
//   engine::AssetBuilder b("main", "2026-12-26.1");
//   b.Bundle("locales", {"default"}).Add("Assets/_AB/Locales/url.json", R"({"FileName":"en.json"})");
//   b.Bundle("map_nks", {"NKS"}, {"shared"}).AddFile("Assets/_AB/Maps/NKS/NKS_Terrain.prefab", path);
//   b.Bundle("shared").Add("Assets/_AB/Shared/road.png", png);
//   auto built = b.Build(outFolder);            // bundles + "catalog.json" in outFolder
//   if (!built.ok) FAIL() << built.error;
//
// Plain value; any thread.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/assets/AssetCatalog.h"
#include "engine/assets/ContentHash.h"

namespace quorin::engine {

class AssetBuilder {
 public:
  explicit AssetBuilder(std::string catalogId = "main", std::string contentVersion = {})
      : catalogId_(std::move(catalogId)), contentVersion_(std::move(contentVersion)) {}

  // Starts (or returns to) the bundle `name`; later Add calls go into it. Labels and
  // dependencies given again are added to the ones given before.
  AssetBuilder& Bundle(const std::string& name, const std::vector<std::string>& labels = {},
                       const std::vector<std::string>& dependencies = {});
  // Adds an asset with these bytes to the current bundle.
  AssetBuilder& Add(const std::string& address, std::string bytes);
  // Adds a file's contents; a missing file makes Build fail.
  AssetBuilder& AddFile(const std::string& address, const std::string& path);

  struct Result {
    bool ok = false;
    std::string error;
    AssetCatalog catalog;
    std::string catalogPath;  // the written catalogue file
  };
  // Writes "<bundle>_<hash prefix>.bundle" files and the catalogue into `outputFolder` (made
  // when missing). Fails on any error collected by the calls above, an invalid catalogue, or a
  // file that cannot be written.
  Result Build(const std::string& outputFolder, const std::string& catalogFileName = "catalog.json",
               HashKind kind = HashKind::Sha256) const;

 private:
  struct Pending {
    std::string name;
    std::vector<std::string> labels, dependencies;
    std::vector<std::pair<std::string, std::string>> assets;
  };
  std::string catalogId_, contentVersion_;
  std::vector<Pending> bundles_;
  size_t current_ = SIZE_MAX;
  std::vector<std::string> errors_;
};

}  // namespace quorin::engine
