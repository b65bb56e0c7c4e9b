// The ride statistics of a three-hour ride: appending one sample a second (normalised power,
// the six best-average windows, elevation, calories) for a bicycle and a spinning bike, and the
// ride averages read at the finish.
#include <benchmark/benchmark.h>

#include <cmath>

#include "ride/samples/RidingStatusData.h"

namespace {

using namespace quorin;

constexpr int kSamples = 3 * 3600;

void Fill(RidingStatusData& s, int n) {
  for (int i = 0; i < n; ++i) {
    float power = 200 + 80 * std::sin(i * 0.01f);
    s.AddOne(power, 8 + std::sin(i * 0.02f), 88, 140, i * 8.0f, 100 + 20 * std::sin(i * 0.001f),
             1'700'000'000'000 + i * 1000LL, false, i);
  }
}

void BM_ThreeHourRideSamples(benchmark::State& state) {
  for (auto _ : state) {
    RidingStatusData s;
    s.ctx.connectMode = state.range(0) ? ConnectMode::SpinningBike : ConnectMode::Bicycle;
    s.ctx.user.weight = 75;
    s.ctx.user.height = 180;
    s.ctx.user.age = 40;
    s.ctx.user.FTP = 250;
    Fill(s, kSamples);
    benchmark::DoNotOptimize(s.NP);
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_ThreeHourRideSamples)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RideAveragesAtTheFinish(benchmark::State& state) {
  RidingStatusData s;
  Fill(s, kSamples);
  for (auto _ : state) {
    benchmark::DoNotOptimize(s.AvgPower(false));
    benchmark::DoNotOptimize(s.AvgCadence(false));
    benchmark::DoNotOptimize(s.AvgHeartRate(false));
    benchmark::DoNotOptimize(s.GetAvgPowerPhase());
  }
}
BENCHMARK(BM_RideAveragesAtTheFinish)->Unit(benchmark::kMicrosecond);

}  // namespace
