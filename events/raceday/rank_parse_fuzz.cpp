// Fuzzes the race rank reader: any rank answer rebuilds the store without throwing, keeps ranks
// 1 to 1000 (the own placeholder -1), leaves no gap a rider could fill and answers GetRank.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/Log.h"
#include "events/raceday/MatchRankMan.h"

using namespace quorin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::Log::SetEcho(false), true);
  (void)quiet;
  auto j =
      nlohmann::json::parse(std::string(reinterpret_cast<const char*>(data), size), nullptr, false);
  if (j.is_discarded()) return 0;
  MatchRankMan::hooks.selfId = [] { return 7u; };
  MatchRankMan::hooks.text = [](const std::string& k) { return k; };
  MatchRankMan::hooks.raceClosed = [size] { return size % 2 == 0; };  // both states
  MatchRankMan::hooks.raceComplete = [] { return false; };
  MatchRankMan::hooks.selfInfo = [] { return MatchRankInfo{}; };
  MatchRankMan ranks;
  ranks.ParseEventRankInfos(j.is_object() && j.contains("ranks") ? j["ranks"] : j);
  if (ranks.maxRank < 0 || ranks.maxRank > MatchRankMan::kMaxRank) __builtin_trap();
  int previous = 0;
  for (const auto& r : ranks.rows) {
    if (r.rank == -1) continue;  // the own placeholder, last
    if (r.rank < 1 || r.rank > MatchRankMan::kMaxRank || r.rank < previous) __builtin_trap();
    previous = r.rank;
  }
  if (ranks.rows.size() < static_cast<size_t>(ranks.maxRank)) __builtin_trap();  // every place held
  (void)ranks.GetRank();
  return 0;
}
