// The real-route profile's cursor: GetLocation on a 20,000-point route, called the way the ride
// calls it (several times a frame) across a 3-hour room race that laps the route out and back.
#include <benchmark/benchmark.h>

#include "ride/realroute/CompRouteDataMan.h"

namespace quorin {
namespace {

CompRouteDataMan Route20k() {
  CompRouteDataMan r;
  r.ResetIndex();
  for (int i = 0; i < 20000; ++i) {
    r.AddDistance(static_cast<float>(i) * 2.5f);  // a 50 km route
    r.AddSlope(static_cast<float>(i % 17) - 8);
    r.AddElevation(100 + static_cast<float>(i % 400) / 10);
    r.AddLat(47.3 + i * 2e-5);
    r.AddLng(8.5);
  }
  return r;
}

// One call per iteration; the distance grows by a 50 Hz step of 10 m/s, so 540,000 calls cover
// 3 hours (108 km: out, back and out again).
void BM_RealRouteGetLocation(benchmark::State& state) {
  CompRouteDataMan r = Route20k();
  float d = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(r.GetLocation(d, MatchType::DateRidingMatch));
    d += 0.2f;
    if (d > 108000) {
      state.PauseTiming();
      r = Route20k();
      d = 0;
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_RealRouteGetLocation);

}  // namespace
}  // namespace quorin
