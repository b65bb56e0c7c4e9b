// The event store's hot paths: a home list of 1,000 events parsed and merged into the store.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "events/store/EventManager.h"

namespace {

// Builds one reply of 1,000 events with distinct ids and hands it to the same EventManager again
// and again. The JSON tree is made before the timed loop, so neither its construction nor any text
// parsing is counted.
nlohmann::json ThousandEvents() {
  nlohmann::json list = nlohmann::json::array();
  // Types alternate, 500 of each, every seventh event is enrolled (143 in all), and starts lie a
  // minute apart.
  for (int i = 0; i < 1000; ++i)
    list.push_back({{"eid", 1000 + i}, {"type", i % 2 ? "match" : "regiment"}, {"name", "Event " + std::to_string(i)},
                    {"start_at", 1'700'000'000 + i * 60}, {"time", 3600}, {"enrolled", i % 7 == 0},
                    {"userLimit", 100}, {"user_limit", 100}, {"enroll_num", i % 100}, {"distance", 20000},
                    {"coach", 77}, {"team_owner", -1}, {"badge", ""}, {"logo", "l.png"}, {"is_shop", 0},
                    {"event_logo", ""}, {"stage", ""}, {"label", ""}});
  return {{"global", list}};
}

void BM_ParseAndMergeThousandListEvents(benchmark::State& state) {
  quorin::engine::Log::SetEcho(false);
  const nlohmann::json data = ThousandEvents();
  // The store outlives the iterations: the first one meets an empty store, and the later ones
  // bring ids it has already been given.
  quorin::EventManager em;
  for (auto _ : state) {
    auto err = em.ParseMatchList(data);
    benchmark::DoNotOptimize(err);
    benchmark::DoNotOptimize(em.globalEventDict.size());
  }
}
BENCHMARK(BM_ParseAndMergeThousandListEvents)->Unit(benchmark::kMillisecond);

}  // namespace
