// The activity history's hot paths: decoding a three-hour activity file (10,800 records, one a
// second) with the FIT reader, aimed under 0.5 µs a record, and refilling the history page with
// 1,000 rows (the page read from its reply, then its rows reused), aimed under 5 ms.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/MainLoop.h"
#include "engine/ui/Canvas.h"
#include "results/history/ActivityRecordManager.h"
#include "results/history/MyActivityUI.h"
#include "results/routes/FitDecoder.h"
#include "local/servers/FitEncoder.h"

namespace {

using namespace quorin;

void BM_FitDecodeThreeHours(benchmark::State& state) {
  // 10,800 records 8 m apart over rolling grades, with a developer field in each.
  std::vector<std::pair<double, double>> stretches;
  for (int i = 0; i < 108; ++i) stretches.push_back({800, (i % 5) - 2.0});
  auto points = testing::FitEncoder::Stretches(stretches, 8);
  points.resize(10800);
  std::string bytes = testing::FitEncoder::Encode(points, {.developerField = true});
  size_t records = 0;
  for (auto _ : state) {
    auto r = FitDecoder::Decode(bytes);
    records = r.records.size();
    benchmark::DoNotOptimize(r.records.data());
  }
  state.counters["records"] = static_cast<double>(records);
  state.counters["per_record"] = benchmark::Counter(
      static_cast<double>(records),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FitDecodeThreeHours)->Unit(benchmark::kMicrosecond);

void BM_HistoryRefillThousandRows(benchmark::State& state) {
  engine::MainLoop::Reset();
  auto canvas = engine::GameObject::Create("Canvas");
  canvas->AddComponent<engine::ui::Canvas>();
  auto host = engine::GameObject::Create("MyActivityUI", canvas.get());
  host->SetActive(false);
  auto* page = host->AddComponent<MyActivityUI>();
  page->Build();
  nlohmann::json rows = nlohmann::json::array();
  for (int i = 0; i < 1000; ++i)
    rows.push_back({{"key", "k" + std::to_string(i)},
                    {"name", "Ride " + std::to_string(i)},
                    {"distance", 20000 + i},
                    {"elevation", 120.5},
                    {"calorie", 480},
                    {"time", 3600},
                    {"startTime", int64_t{1719824700000} + i},
                    {"TSS", 55.5},
                    {"IF", 0.81},
                    {"uploadStatus", 0},
                    {"type", 12 + (i % 3)}});
  nlohmann::json reply{{"page_num", 100}, {"records", rows}};
  ActivityRecordManager arm;
  arm.ParseUploadInfoList(reply, false);
  page->FillRows(page->recordItemParent, arm.uploadItemList, true);  // the rows exist from here on
  for (auto _ : state) {
    arm.ParseUploadInfoList(reply, false);
    page->FillRows(page->recordItemParent, arm.uploadItemList, true);
  }
  state.counters["rows"] = static_cast<double>(page->Rows(page->recordItemParent).size());
  host.reset();
  canvas.reset();
  engine::MainLoop::Reset();
}
BENCHMARK(BM_HistoryRefillThousandRows)->Unit(benchmark::kMillisecond);

}  // namespace
