// The climb and steep points of the sponsored tips over a 200 km race (forty 5 km roads, one
// sample a metre, rolling hills), as the tips' worker computes them at the start of a ride.
#include <benchmark/benchmark.h>

#include <cmath>

#include "rewards/sponsor/AdSpceTip.h"

namespace {

std::vector<quorin::TipRoad> Route200Km() {
  std::vector<quorin::TipRoad> roads(40);
  for (size_t r = 0; r < roads.size(); ++r) {
    auto& road = roads[r];
    road.forward = r % 3 != 0;
    for (int m = 0; m < 5000; ++m) {
      const double x = static_cast<double>(r * 5000 + static_cast<size_t>(m));
      road.elevations.push_back(static_cast<float>(200 + 120 * std::sin(x / 3000.0) + 15 * std::sin(x / 170.0)));
      road.slopes.push_back(static_cast<float>(4 * std::cos(x / 3000.0) + 8.8 * std::cos(x / 170.0)));
    }
  }
  return roads;
}

void BM_TipPoints200Km(benchmark::State& state) {
  const auto roads = Route200Km();
  size_t points = 0;
  for (auto _ : state) {
    auto climbs = quorin::AdSpceTip::CalculateClimb(roads, 0);
    auto steeps = quorin::AdSpceTip::CalculateSteepSlope(roads, 0);
    points = climbs.size() + steeps.size();
    benchmark::DoNotOptimize(points);
  }
  state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_TipPoints200Km)->Unit(benchmark::kMillisecond);

}  // namespace
