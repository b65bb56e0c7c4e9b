// The app's scripted ride in process on the local services, as `scripts/run` rides it: sign in,
// connect the simulated trainer and strap, free ride on the fixture world, ride, finish and
// upload. Timed is the riding itself ("ride_s", wall clock; "main_cpu_s" of it the main thread's
// processor time, the rest is waiting); "x_real_time" is ridden seconds per wall second; "rss_mb"
// the largest resident memory seen during the ride ("rss_1h_mb" after the first hour of a longer
// ride, "rss_end_vs_1h" its resident memory after its last second over that); "company_vs_alone" the ride's
// time with the scripted riders and bots over its time alone (the alone run goes first). Targets: 5 minutes
// with the two scripted riders and the bots at 2,000x or better, 3 hours with them in under 6 s;
// a 5-minute ride in a crowd of 2,000 at 200x. The crowd run of 3 hours with 2,000 riders is
// there for its memory figure (target under 150 MB); it steps one frame a ridden second (every object and
// every second's data of the 60-frame ride, at a sixtieth of its frames) so that it ends in
// about a minute; its first 15 minutes are a run of their own, short enough to be counted
// instruction by instruction (valgrind's callgrind) in about a minute.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>

#include "app/AppServices.h"
#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "shell/CalculateFPS.h"
#include "testing/TempDataDir.h"

namespace {

using namespace quorin;

// Resident set size of this process, MB (0 when unreadable).
double ResidentMb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  return 0;
}

// The largest resident memory seen while it lives, sampled every 50 ms.
class PeakResident {
 public:
  PeakResident() : thread_([this] {
    while (!stop_) {
      double mb = ResidentMb();
      if (mb > peak_) peak_ = mb;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }) {}
  ~PeakResident() {
    stop_ = true;
    thread_.join();
  }
  double Mb() const { return peak_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<double> peak_{0};
  std::thread thread_;
};

// Rides `minutes` once per iteration; arg 0: minutes, arg 1: peers and bots (1) or alone (0),
// arg 2: crowd size, arg 3: frames a ridden second.
void BM_ScriptedRide(benchmark::State& state) {
  const double minutes = static_cast<double>(state.range(0));
  const bool company = state.range(1) != 0;
  const int crowd = static_cast<int>(state.range(2));
  const int fps = static_cast<int>(state.range(3));
  engine::Log::SetEcho(false);
  double ridden = 0, wall = 0, cpu = 0, rss = 0, rssHour = 0, rssEnd = 0;
  for (auto _ : state) {
    engine::MainLoop::Reset();
    quorin::testing::TempDataDir data;
    app::LocalServices services;
    std::string error;
    if (!services.Start(&error)) {
      state.SkipWithError(error.c_str());
      engine::MainLoop::Reset();
      break;
    }
    InstallAppServices();
    engine::MainLoop::Get().SetFrameInterval(1.0 / fps);
    // The frame-rate governor judges a device by its frames a second and adds no rider below
    // a floor; a ride stepped at fewer frames a ridden second is not a slow device.
    if (fps < 60)
      CalculateFPS::loadConfig = [](const std::string&, std::function<void(std::optional<std::string>)> done) {
        done(std::string(R"({"PerformanceCfg": {"enable": false}})"));
      };
    app::RideScriptOptions opt;
    std::ostringstream script;
    script << "signin; connect; freeride; start; ride " << minutes << "; finish";
    app::RideScript::Parse(script.str(), &opt.actions, &error);
    opt.printSeconds = false;
    opt.peers = opt.bots = company;
    opt.crowd = crowd;
    // A long ride's resident memory after its first hour and at its end: flat when nothing
    // the ride keeps grows with it.
    const int lastSecond = static_cast<int>(minutes * 60);
    if (minutes > 60) opt.eachSecond = [&](int second) {
      if (second == 3600) rssHour = ResidentMb();
      if (second == lastSecond) rssEnd = ResidentMb();
    };
    std::ostringstream out;
    PeakResident peak;
    app::RideResult r = app::RideScript::Run(services, opt, out);
    rss = std::max(rss, peak.Mb());
    if (!r.ok) {
      state.SkipWithError((r.failedStep + ": " + r.error).c_str());
      engine::MainLoop::Reset();  // the scene objects go before the services they use
      break;
    }
    state.SetIterationTime(r.rideWallSeconds);
    ridden += r.seconds;
    wall += r.rideWallSeconds;
    cpu += r.rideCpuSeconds;
    state.counters["riders_nearby"] = r.nearbyRiders;
    engine::MainLoop::Reset();
  }
  state.counters["ride_s"] = wall / static_cast<double>(std::max<int64_t>(1, state.iterations()));
  state.counters["main_cpu_s"] = cpu / static_cast<double>(std::max<int64_t>(1, state.iterations()));
  state.counters["x_real_time"] = wall > 0 ? ridden / wall : 0;
  state.counters["rss_mb"] = rss;
  if (rssHour > 0) {
    state.counters["rss_1h_mb"] = rssHour;
    state.counters["rss_end_vs_1h"] = rssEnd / rssHour;
  }
  // The same ride alone ran just before (the arguments list it first): how much the company
  // costs, as the ride's wall time with it over the time without.
  static std::map<std::tuple<double, int, int>, double> aloneSeconds;
  const auto key = std::make_tuple(minutes, crowd, fps);
  const double perRide = wall / static_cast<double>(std::max<int64_t>(1, state.iterations()));
  if (!company && perRide > 0) aloneSeconds[key] = perRide;
  if (company && aloneSeconds.count(key)) state.counters["company_vs_alone"] = perRide / aloneSeconds[key];
  state.SetLabel(std::string(company ? "with the two scripted riders and the bots" : "no peers, no bots") +
                 (crowd ? ", crowd of " + std::to_string(crowd) : "") +
                 (fps != 60 ? ", " + std::to_string(fps) + " frame(s) a second" : ""));
}
BENCHMARK(BM_ScriptedRide)
    ->ArgNames({"minutes", "company", "crowd", "fps"})
    ->Args({5, 0, 0, 60})
    ->Args({5, 1, 0, 60})
    ->Args({180, 0, 0, 60})
    ->Args({180, 1, 0, 60})
    ->Args({5, 1, 2000, 60})
    ->Args({180, 1, 2000, 1})
    ->Args({15, 1, 2000, 1})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
