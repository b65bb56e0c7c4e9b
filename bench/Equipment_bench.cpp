// Decoding and applying the equipment codes of 2,000 riders' states, with 1,000 local entries
// per kind, as a crowded ride's driver does for every received state (target: under 0.5 ms).
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "net/realtime/MsgRidingStateOps.h"
#include "rewards/equip/EquipMan.h"

namespace {

// Fills one EquipMan with five kinds of local equipment, packs index codes into 2,000 states, and
// then times only the pass that unpacks them. ParseAndSetEquipInfo takes each state with its rider
// and the apply callback, through which results reach SetEquipment. The manager, states and riders
// are built once, and each pass writes to the same riders again.
void BM_DecodeAndApply2000Riders(benchmark::State& state) {
  quorin::EquipMan em;
  for (const char* kind : {"bicycle", "jerseys", "helmet", "glasses", "dress"}) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < 1000; ++i)
      list.push_back({{"idx", i}, {"eid", std::string(kind) + std::to_string(i)}, {"rid", "R" + std::to_string(i)}, {"sex", 1},
                      {"attribute", {{"weight", 7}, {"posture", 1}, {"aerodynamic", 0.9}}}});
    em.ParseLocalEquip(kind, list);
  }
  std::vector<quorin::proto::MsgRidingState> states(2000);
  for (size_t r = 0; r < states.size(); ++r) {
    uint64_t i = r % 1000;
    // Nine riders in ten get four indexes, in fields that start at bits 1, 11, 21 and 31. Each is
    // below 1000, so it fits its 10 bits and matches a local idx: r = 1003 gives i = 3 and the
    // indexes 3, 21, 9 and 33. Every tenth rider gets one index with bits 0 and 11 set. i is
    // 64-bit because the last field runs past bit 31.
    states[r].set_equit(r % 10 == 0 ? (1 | i << 1 | 0x800) : (i << 1 | ((i * 7) % 1000) << 11 | ((i * 3) % 1000) << 21 | ((i * 11) % 1000) << 31));
  }
  std::vector<quorin::sync_messages::UserInfo> riders(states.size());
  auto apply = [&em](const std::string& t, int32_t i, quorin::sync_messages::UserInfo& u) {
    em.SetEquipment(t, static_cast<uint32_t>(i), u);
  };
  for (auto _ : state) {
    for (size_t r = 0; r < states.size(); ++r) quorin::proto::ParseAndSetEquipInfo(states[r], riders[r], false, apply);
    benchmark::DoNotOptimize(riders.data());
  }
}
BENCHMARK(BM_DecodeAndApply2000Riders)->Unit(benchmark::kMicrosecond);

}  // namespace
