// Fuzz target: the boot configuration's map table and the locale index as the server or the
// catalogue could send them.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/assets/AddressableManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  quorin::AddressableManager::ParseLanguageList(text);
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) return 0;
  static quorin::AddressableManager manager;
  std::string error;
  manager.ParseMapInfo(j, &error);
  for (auto& [id, m] : manager.mapInfoDic) (void)m.ToJson().dump();
  return 0;
}
