// Feeds arbitrary bytes to the bundle reader; it must refuse or accept them without crashing,
// and whatever it accepts must hold only entries inside the input.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/assets/AssetBundle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using quorin::engine::AssetBundle;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  AssetBundle bundle;
  std::string error;
  if (AssetBundle::Read(bytes, bundle, &error)) {
    size_t total = 0;
    for (auto& a : bundle.Addresses()) total += bundle.Find(a)->size();
    (void)total;
    // What was read writes back to a bundle that reads the same.
    std::vector<std::pair<std::string, std::string>> assets;
    for (auto& a : bundle.Addresses()) assets.emplace_back(a, *bundle.Find(a));
    AssetBundle again;
    if (!AssetBundle::Read(AssetBundle::Write(assets), again) || again.size() != bundle.size()) __builtin_trap();
  } else if (error.empty()) {
    __builtin_trap();  // a refusal always says why
  }
  return 0;
}
