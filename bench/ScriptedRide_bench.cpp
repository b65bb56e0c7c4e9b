// The app's scripted ride in process on the local services, as `scripts/run` rides it: sign in,
// connect the simulated trainer and strap, free ride on the fixture world, ride, finish and
// upload. Timed is the riding itself ("ride_s", wall clock); "x_real_time" is ridden seconds per
// wall second. Targets: 5 minutes with the two scripted riders and the bots at 1,000x or better,
// 3 hours with them in under 30 s; the figure without peers beside them. The crowd run prints
// the resident memory at the end of a ride with 2,000 riders ("rss_mb", target under 200 MB).
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/AppServices.h"
#include "app/LocalServices.h"
#include "app/RideScript.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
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

// Rides `minutes` once per iteration; arg 0: minutes, arg 1: peers and bots (1) or alone (0),
// arg 2: crowd size.
void BM_ScriptedRide(benchmark::State& state) {
  const double minutes = static_cast<double>(state.range(0));
  const bool company = state.range(1) != 0;
  const int crowd = static_cast<int>(state.range(2));
  engine::Log::SetEcho(false);
  double ridden = 0, wall = 0, rss = 0;
  for (auto _ : state) {
    engine::MainLoop::Reset();
    quorin::testing::TempDataDir data;
    app::LocalServices services;
    std::string error;
    if (!services.Start(&error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    InstallAppServices();
    app::RideScriptOptions opt;
    std::ostringstream script;
    script << "signin; connect; freeride; start; ride " << minutes << "; finish";
    app::RideScript::Parse(script.str(), &opt.actions, &error);
    opt.printSeconds = false;
    opt.peers = opt.bots = company;
    opt.crowd = crowd;
    std::ostringstream out;
    app::RideResult r = app::RideScript::Run(services, opt, out);
    if (!r.ok) {
      state.SkipWithError((r.failedStep + ": " + r.error).c_str());
      break;
    }
    state.SetIterationTime(r.rideWallSeconds);
    ridden += r.seconds;
    wall += r.rideWallSeconds;
    rss = std::max(rss, ResidentMb());
    state.counters["riders_nearby"] = r.nearbyRiders;
    engine::MainLoop::Reset();
  }
  state.counters["ride_s"] = wall / static_cast<double>(std::max<int64_t>(1, state.iterations()));
  state.counters["x_real_time"] = wall > 0 ? ridden / wall : 0;
  state.counters["rss_mb"] = rss;
  state.SetLabel(std::string(company ? "with the two scripted riders and the bots" : "no peers, no bots") +
                 (crowd ? ", crowd of " + std::to_string(crowd) : ""));
}
BENCHMARK(BM_ScriptedRide)
    ->ArgNames({"minutes", "company", "crowd"})
    ->Args({5, 1, 0})
    ->Args({5, 0, 0})
    ->Args({180, 1, 0})
    ->Args({180, 0, 0})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
