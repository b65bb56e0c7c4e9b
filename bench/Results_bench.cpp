// The finish page's charts of a three-hour ride (10,800 one-second samples): the series of the
// chart and analysis pages (target under 1 ms for all of them) and the chart page drawn at
// 1920 x 1080 (target under 8 ms).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/render/CairoPainter.h"
#include "home/previews/PreviewPicture.h"
#include "results/finish/GameResultAnalysisUI.h"
#include "results/finish/GameResultChartUI.h"
#include "results/finish/ResultSources.h"

namespace {

using namespace quorin;

// Builds one synthetic ride and two result pages a single time, then times three kinds of work on
// them: recomputing the chart and analysis data, painting the power chart through Cairo, and
// painting it into a new picture. The benchmarks share that fixture through Ride(), called before
// their loops, so its cost stays out of the timings. The pages get the ride from the source hook
// set in the fixture, which has to be in place before their first frame runs.
constexpr int kSamples = 10800;

struct ThreeHourRide {
  RidingStatusData stats;
  std::shared_ptr<engine::GameObject> go;
  GameResultChartUI* chart = nullptr;
  GameResultAnalysisUI* analysis = nullptr;
  ThreeHourRide() {
    engine::Log::SetEcho(false);
    engine::MainLoop::Reset();
    for (int i = 0; i < kSamples; ++i) {
      float p = 200 + 80 * std::sin(i / 300.0f);
      stats.powerlst.push_back(p);
      stats.heartlst.push_back(130 + 20 * std::sin(i / 500.0f));
      stats.cadencelst.push_back(85);
      stats.timelst.push_back(1000LL * i);
      PowerData d;
      d.LeftRightBalance = 178 + i % 5, d.LeftPedalSmoothness = 60, d.RightPedalSmoothness = 62;
      stats.powerDataList.push_back(d);
      // One key point per 600 samples, shifted by 7: 7, 607 and so on up to 10,207, which makes
      // 18, each still below kSamples.
      if (i % 600 == 0) stats.keyPointIndexes.push_back(i + 7);
      stats.maxPower = std::max(stats.maxPower, p);
    }
    stats.maxHeart = 150;
    stats.maxCadence = 85;
    // The lambda keeps `this`, so the fixture must stay at one address for as long as a page may
    // ask for the stats.
    ResultSources::Get().stats = [this] { return &stats; };
    go = engine::GameObject::Create("Pages");
    chart = engine::GameObject::Create("Chart", go.get())->AddComponent<GameResultChartUI>();
    analysis = engine::GameObject::Create("Analysis", go.get())->AddComponent<GameResultAnalysisUI>();
    engine::MainLoop::Get().RunFrames(1);  // both pages start and draw once
  }
};

ThreeHourRide& Ride() {
  // Made on the first call and kept until the program exits, so the pointers the benchmarks take
  // from it stay valid between them.
  static ThreeHourRide ride;
  return ride;
}

void BM_ResultChartSeries(benchmark::State& state) {
  auto& r = Ride();
  for (auto _ : state) {
    r.chart->DrawXCharts(GameResultChartUI::ChartType::Power);
    r.chart->DrawXCharts(GameResultChartUI::ChartType::HeartRate);
    r.chart->DrawXCharts(GameResultChartUI::ChartType::Cadence);
    // Each pass starts with both lists empty; otherwise the values of the pass before would still
    // be in them.
    r.analysis->balanceList.clear();
    r.analysis->candenceList.clear();
    r.analysis->DrawXCharts(GameResultAnalysisUI::AnalysisUIChartType::Balance);
    r.analysis->DrawXCharts(GameResultAnalysisUI::AnalysisUIChartType::CadenceSmooth);
    r.analysis->UpdatePawerRingChart();
    r.analysis->CalculateAveragesBalance();
    benchmark::DoNotOptimize(r.chart->powerChart->series[0]->points.data());
  }
}
BENCHMARK(BM_ResultChartSeries)->Unit(benchmark::kMicrosecond);

// The chart page painted into a 1920 x 1080 frame, as the renderer paints it.
void BM_ResultChartPage1080p(benchmark::State& state) {
  auto& r = Ride();
  ResultLineChart* power = r.chart->powerChart;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1920, 1080);
  for (auto _ : state) {
    cairo_t* cr = cairo_create(surface);
    {
      // The inner scope ends the painter's life before cairo_destroy, so its destructor runs while
      // this function still holds the context.
      engine::render::CairoPainter p(cr, 1.0f, 1.0f);
      engine::Rect box{0, 0, 1920, 1080};
      // The surface is reused, and this opaque fill covers the picture of the pass before.
      p.FillRoundedRect(box, 0, {0.1f, 0.11f, 0.13f, 1});
      power->OnPaint(p, box);
    }
    cairo_destroy(cr);
    // Cairo has to finish any pending drawing before the pixels are read directly.
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_ResultChartPage1080p)->Unit(benchmark::kMillisecond);

// The same page as a picture (straight RGBA, as the PNG files are made from).
void BM_ResultChartPicture1080p(benchmark::State& state) {
  auto& r = Ride();
  ResultLineChart* power = r.chart->powerChart;
  for (auto _ : state) {
    // Here each pass makes its own image, so creating it is part of the time.
    engine::Image img = PreviewPicture::Draw(1920, 1080, [power](engine::render::Painter& p, engine::Rect box) {
      p.FillRoundedRect(box, 0, {0.1f, 0.11f, 0.13f, 1});
      power->OnPaint(p, box);
    });
    benchmark::DoNotOptimize(img.width());
  }
}
BENCHMARK(BM_ResultChartPicture1080p)->Unit(benchmark::kMillisecond);

}  // namespace
