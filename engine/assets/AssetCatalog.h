// The asset catalogue: which bundles exist, their labels, sizes, content hashes and the asset
// addresses each holds. Stored as JSON:
//
//   {"format": 1, "catalog_id": "main", "content_version": "2026-12-26.1",
//    "bundles": [{"name": "map_nks", "file": "map_nks_3fa2c1d0.bundle", "labels": ["NKS"],
//                 "size": 10485760, "hash": "<sha-256 or md5 hex>",
//                 "assets": ["Assets/_AB/Maps/NKS/NKS_Terrain.prefab"], "dependencies": []}]}
//
// "file" is relative to the catalogue's own location (a folder or an http(s) address) or an
// absolute http(s) address. Parse checks everything a downloaded catalogue could get wrong.
//
//   engine::AssetCatalog cat;
//   std::string error;
//   if (!engine::AssetCatalog::Parse(text, cat, &error)) Log::Error("[Assets] ", error);
//   auto bundles = cat.BundlesForLabels({"default", "preload"}, nullptr);
//
// Plain value; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorin::engine {

struct BundleInfo {
  std::string name;  // letters, digits, '.', '_', '-'; unique in the catalogue
  std::string file;
  std::vector<std::string> labels;
  int64_t size = 0;
  std::string hash;  // lowercase hex; its length says SHA-256 (64) or MD5 (32)
  std::vector<std::string> assets;
  std::vector<std::string> dependencies;  // names of bundles this one needs

  bool HasLabel(const std::string& label) const;
};

class AssetCatalog {
 public:
  static constexpr int kFormat = 1;

  std::string catalogId = "main";
  std::string contentVersion;
  std::vector<BundleInfo> bundles;

  // Reads and checks a catalogue; false (and `error`) for malformed JSON, missing or mistyped
  // keys, unsafe bundle names or files, bad hashes, repeated names or addresses, or unknown
  // dependencies. `out` is untouched on failure.
  static bool Parse(std::string_view json, AssetCatalog& out, std::string* error = nullptr);
  // The JSON text (pretty-printed).
  std::string Dump() const;

  const BundleInfo* FindBundle(const std::string& name) const;
  // The bundle that holds `address`, or nullptr.
  const BundleInfo* BundleOfAsset(const std::string& address) const;
  // The bundles carrying any of the labels, then the bundles they depend on (transitively),
  // each once, in catalogue order of first need. Labels that no bundle carries go to `unknown`.
  std::vector<const BundleInfo*> BundlesForLabels(const std::vector<std::string>& labels,
                                                  std::vector<std::string>* unknown) const;
  // `bundle` followed by its dependencies (transitively), each once.
  std::vector<const BundleInfo*> WithDependencies(const BundleInfo& bundle) const;
  // Every label in the catalogue, sorted.
  std::vector<std::string> Labels() const;

  // True for a bundle name that is safe as part of a file name.
  static bool ValidBundleName(const std::string& name);

 private:
  void AddWithDependencies(const BundleInfo* b, std::vector<const BundleInfo*>& out) const;
};

}  // namespace quorin::engine
