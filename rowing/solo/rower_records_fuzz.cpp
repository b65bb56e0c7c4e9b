// Fuzzes the rowing record list: any JSON value is read key by key without throwing or
// crashing; an answer read whole holds only rows whose every field was read.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "results/history/ActivityRecordManager.h"

using namespace quorin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::Log::SetEcho(false), true);
  (void)quiet;
  auto j = nlohmann::json::parse(std::string(reinterpret_cast<const char*>(data), size), nullptr, false);
  if (j.is_discarded()) return 0;
  ActivityRecordManager arm;
  const std::string err = arm.ParseUploadInfoListRower(j, false);
  if (err.empty()) {
    const auto* records = j.is_object() && j.contains("records") ? &j["records"] : nullptr;
    if (!records || arm.uploadItemListRower.size() != records->size()) __builtin_trap();
  }
  (void)arm.ParseUploadInfoListRower(j, true);
  return 0;
}
