// The bundle file: a small container of named assets (address -> bytes) that the catalogue
// lists and the asset system downloads, verifies and opens.
//
// Layout (integers little-endian):
//   "QAB1"  u32 count
//   count x { u32 addressLength, address bytes, u64 offset, u64 size }   // offsets from file start
//   the asset bytes
//
//   std::string file = engine::AssetBundle::Write({{"Assets/_AB/Locales/url.json", json}});
//   engine::AssetBundle bundle;
//   if (engine::AssetBundle::Read(file, bundle, &error)) Use(*bundle.Find("Assets/_AB/Locales/url.json"));
//
// Plain values; any thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorin::engine {

class AssetBundle {
 public:
  // Limits of what Read accepts (a bundle from outside is checked against them).
  static constexpr uint32_t kMaxEntries = 1u << 20;
  static constexpr uint32_t kMaxAddressLength = 4096;

  // The bytes of a bundle holding these assets, in this order. Addresses must be unique and
  // non-empty; returns "" (and `error`) otherwise.
  static std::string Write(const std::vector<std::pair<std::string, std::string>>& assets,
                           std::string* error = nullptr);
  // Parses a bundle; false (and `error`) for anything malformed: bad magic, truncated table,
  // entries outside the file, empty or repeated addresses. `out` is untouched on failure.
  static bool Read(std::string_view bytes, AssetBundle& out, std::string* error = nullptr);

  // The bytes of one asset, or nullptr.
  const std::string* Find(const std::string& address) const;
  bool Contains(const std::string& address) const { return Find(address) != nullptr; }
  std::vector<std::string> Addresses() const;
  size_t size() const { return assets_.size(); }

 private:
  std::map<std::string, std::string> assets_;
};

}  // namespace quorin::engine
