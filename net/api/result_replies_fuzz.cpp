// Fuzzes the readers of accepted result replies (races, series legs, routes, stages): whatever
// the server sends, they return fallbacks instead of throwing or crashing.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "net/api/records/ResultRecords.h"

using namespace quorin::api;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (quorin::engine::Log::SetEcho(false), true);
  (void)quiet;
  std::string text(reinterpret_cast<const char*>(data), size);
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) return 0;
  RaceReply race = ReadRaceReply(j);
  if (!race.hasRanks && !race.ranks.empty()) __builtin_trap();
  (void)ReadLegRankReply(j);
  (void)ReadRouteReply(j);
  (void)ReadStageReply(j);
  // The number writer takes any float.
  if (size >= sizeof(float)) {
    float f;
    __builtin_memcpy(&f, data, sizeof(float));
    if (!std::isfinite(ResultFloat(f))) __builtin_trap();
  }
  return 0;
}
