// Race-day hot paths: a 200 km finisher curve turned into its per-metre table, and the gap
// query the podium rows make each second.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "events/raceday/FitDataManager.h"
#include "events/raceday/MatchVideoManager.h"

namespace {

// One sample a second at about 11 m/s for 200 km.
nlohmann::json LongCurve() {
  nlohmann::json records = nlohmann::json::array();
  double d = 0;
  for (int t = 0; d < 200000; ++t) {
    records.push_back({{"t", 1000 + t}, {"d", d}});
    d += 10.5 + (t % 5) * 0.3;
  }
  return {{"records", records}};
}

void BM_CurveTableOf200Km(benchmark::State& state) {
  const nlohmann::json reply = LongCurve();
  quorin::FitDataManager fit;
  fit.ParseCompetitionHistoryData(1, reply);
  const auto raw = fit.fitdataDic[1];
  for (auto _ : state) {
    fit.InterpolateDistanceData(1, raw);
    benchmark::DoNotOptimize(fit.normalizedFitData[1].size());
  }
}
BENCHMARK(BM_CurveTableOf200Km)->Unit(benchmark::kMillisecond);

void BM_TimeDifference(benchmark::State& state) {
  quorin::FitDataManager fit;
  fit.ParseCompetitionHistoryData(1, LongCurve());
  float d = 0;
  int t = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(fit.GetTimeDifference(t, d, 1));
    d += 11.3f;
    if (d > 200000) d = 0;
    ++t;
  }
}
BENCHMARK(BM_TimeDifference);

// One playback frame over 2,000 riders' queues of five states (nothing new due: the common case).
void BM_ReplayFrameOf2000Riders(benchmark::State& state) {
  quorin::MatchVideoManager v;
  int64_t now = 0;
  int sent = 0;
  v.selfId = 1;
  v.hooks.recordingMode = [] { return true; };
  v.hooks.serverNow = [&now] { return now; };
  v.hooks.send = [&sent](uint32_t, const quorin::proto::MsgRidingState&) { ++sent; };
  for (uint32_t uid = 1; uid <= 2000; ++uid)
    for (uint64_t i = 0; i < 5; ++i) {
      quorin::proto::MsgRidingState s;
      s.set_id(uid);
      s.set_servertimeusec(1000 * i + uid % 1000);
      v.AddMsgRidingState(uid, s);
    }
  now = 0;
  v.StartPlay();
  now = v.nowTime + 2500;
  v.SendDue();
  for (auto _ : state) {
    v.SendDue();
    benchmark::DoNotOptimize(sent);
  }
}
BENCHMARK(BM_ReplayFrameOf2000Riders)->Unit(benchmark::kMicrosecond);

}  // namespace
