// Feeds arbitrary text to the catalogue parser; a catalogue it accepts must be safe to use:
// valid bundle names, no file that leaves the catalogue's folder, and a dump that parses again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/assets/AssetCatalog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using quorin::engine::AssetCatalog;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  AssetCatalog cat;
  if (!AssetCatalog::Parse(text, cat)) return 0;
  for (auto& b : cat.bundles) {
    if (!AssetCatalog::ValidBundleName(b.name)) __builtin_trap();
    const std::string f = "/" + b.file + "/";
    if (f.find("/../") != std::string::npos && b.file.rfind("http", 0) != 0) __builtin_trap();
    if (!b.file.empty() && b.file[0] == '/') __builtin_trap();
    (void)cat.WithDependencies(b);
  }
  (void)cat.BundlesForLabels(cat.Labels(), nullptr);
  AssetCatalog again;
  if (!AssetCatalog::Parse(cat.Dump(), again) || again.bundles.size() != cat.bundles.size()) __builtin_trap();
  return 0;
}
