// The ride's maps on one core: one frame of a mini-map with 2,000 riders' dots and the map
// panel's 2,000 markers fed by the server's reports (target 0.3 ms), one refresh of the
// elevation strip with riders ahead (target 0.2 ms), and resampling a real route of 100,000
// samples for the race elevation view (target 5 ms).
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "net/session/SessionRide.h"
#include "ride/bike/BikeTestSupport.h"
#include "ride/bike/RideContext.h"
#include "ride/hud/map/CompetitionElevation.h"
#include "ride/hud/map/ElevationMap.h"
#include "ride/hud/map/MapIcons.h"
#include "ride/hud/map/MiniMapUI.h"
#include "ride/hud/map/PoolManager.h"

namespace {

using namespace quorin;

// Each of the three benchmarks builds its view under a fresh canvas, replaces the ride's data
// sources with small functions, and times one repeated step. Here that step is a whole loop frame
// with the mini-map and the marker manager both alive; the strip and the elevation view are called
// directly instead. The functions capture locals or sit in statics, so each canvas is destroyed
// before the captured data goes, and the statics are reset at the end.
void MapsFrame2000Riders(benchmark::State& state) {
  engine::MainLoop::Reset();
  engine::Log::SetEcho(false);
  // Ride time follows the main loop's own time from a fixed base, so it advances with the frames
  // and not with the wall clock.
  RideClock::Set([] {
    return 1'766'000'000'000 + static_cast<int64_t>(engine::MainLoop::Get().Time() * 1000);
  });
  MiniMapUI::sceneBuildIndex = [] { return 7; };
  MiniMapUI::isRower = [] { return false; };
  {
    auto canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    auto window = engine::GameObject::Create("Window", canvas.get());
    auto* mini = canvas->AddComponent<MiniMapUI>();
    MiniMapUI::CreateLayout(*mini, window.get());
    auto* icons =
        engine::GameObject::Create("Icons", canvas.get())->AddComponent<BikeMapIconManager>();
    auto& loop = engine::MainLoop::Get();
    loop.RunFrames(1);
    int second = 0;
    auto report = [&] {
      UpdateMapIconsMessage m;
      for (uint32_t k = 0; k < 2000; ++k) {
        auto* e = m.icons.add_positions();
        e->set_id(100001 + k);
        // Riders move 8 units in x with each report and wrap within 2000 to 3499, while z stays
        // fixed. Rider k = 200 at second 1 has x = 2000 + 1408 % 1500 = 3408 and z = 2000 + 2600 %
        // 1500 = 3100.
        e->set_x(2000 + (k * 7 + static_cast<uint32_t>(second) * 8) % 1500);
        e->set_z(2000 + (k * 13) % 1500);
      }
      // The same report goes two ways: published on the hub, and handed straight to the marker
      // manager.
      MapHub().Publish(m);
      icons->UpdateMapIcons(m.icons);
      ++second;
    };
    // A first report before timing gives the first measured frame its riders.
    report();
    int frames = 0;
    for (auto _ : state) {
      // Building 2,000 positions and delivering them happens with the timer paused, so only the
      // frames that follow a report are measured, not the report itself.
      if (++frames % 60 == 0) {
        state.PauseTiming();
        report();  // a report a second, as the server sends them
        state.ResumeTiming();
      }
      loop.RunFrames(1);
    }
    state.counters["dots"] = static_cast<double>(mini->Dots().size());
    state.counters["markers"] = static_cast<double>(icons->Markers().size());
    engine::GameObject::DestroyImmediate(canvas.get());
  }
  // The pool has an object of its own and may not exist at all, hence the check and the separate
  // destruction after the canvas.
  if (PoolManager::instance)
    engine::GameObject::DestroyImmediate(PoolManager::instance->gameObject());
  // These hooks are static, so they are cleared lest they carry over into the next benchmark.
  MiniMapUI::sceneBuildIndex = nullptr;
  MiniMapUI::isRower = nullptr;
  RideClock::Set(nullptr);
  engine::MainLoop::Reset();
}
BENCHMARK(MapsFrame2000Riders)->Unit(benchmark::kMicrosecond);

void MapsStripRefresh(benchmark::State& state) {
  engine::MainLoop::Reset();
  engine::Log::SetEcho(false);
  {
    biketest::Ride ride(3, 500, 1.0f);
    RouteNet* net = ride.world.net;
    // Forward, the roads form a closed loop, 1 to 2 to 3 and back to 1. Backward, only the link
    // from 2 to 1 is set.
    net->SetNextRouteMatrix(1, true, 2, true);
    net->SetNextRouteMatrix(2, true, 3, true);
    net->SetNextRouteMatrix(3, true, 1, true);
    net->SetNextRouteMatrix(2, false, 1, false);
    MBike* bike = ride.Bike(1001, 100, 1.6f, 8, 2);
    auto canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    ElevationMap* strip = ElevationMap::Create(canvas.get(), {301, 50});
    proto::MsgUserPositionsMessage nearby;
    for (uint32_t k = 0; k < 200; ++k) {
      auto* p = nearby.add_positions();
      // The first entry carries the followed bike's id, 1001. The others are 2001 to 2199, spaced
      // 5 apart in total distance, from 1005 up to 1995.
      p->set_id(k == 0 ? 1001 : 2000 + k), p->set_totaldistance(1000 + k * 5), p->set_power(0),
          p->set_speed(0), p->set_roadno(0);
      // Calling the mutable accessor is enough to mark the position as present, with default
      // coordinates.
      p->mutable_position();
    }
    strip->followed = [bike] { return bike; };
    // The list is captured by reference, so nearby has to stay alive until the canvas, and the
    // strip with it, is destroyed at the end of this block.
    strip->nearbyList = [&nearby] { return &nearby; };
    strip->knownUser = [](uint32_t) { return true; };
    engine::MainLoop::Get().RunFrames(1);
    float d = 100;
    for (auto _ : state) {
      // The distance changes in every iteration, so each refresh has a new centre. It climbs by 7
      // and returns to 10 once it has reached 490: from 10 it goes up to 493 and then starts over.
      d = d >= 490 ? 10 : d + 7;
      strip->MoveCenter(d, 0);
    }
    state.counters["segments"] = static_cast<double>(strip->segsList.size());
    state.counters["icons"] = static_cast<double>(strip->curShowIconList.size());
    engine::GameObject::DestroyImmediate(canvas.get());
  }
  engine::MainLoop::Reset();
}
BENCHMARK(MapsStripRefresh)->Unit(benchmark::kMicrosecond);

void MapsResample100kSamples(benchmark::State& state) {
  engine::MainLoop::Reset();
  // Declared outside the inner block because the view holds a function returning its address; the
  // view is gone before the route is.
  CompRouteDataMan route;
  for (int i = 0; i < 100000; ++i) {
    // Samples lie 2 m apart, so distances rise strictly up to 199,998 m. Elevations swing between
    // 20 and 80 in about five waves, so the resampled profile is not flat.
    route.distances.push_back(2.0f * static_cast<float>(i));
    route.elevations.push_back(50 + 30 * std::sin(static_cast<float>(i) / 3000.0f));
  }
  {
    auto canvas = engine::GameObject::Create("Canvas");
    auto* view = CompetitionElevation::Create(canvas.get(), {600, 80}, 4096);
    view->route = [&route] { return &route; };
    for (auto _ : state) {
      // The route does not change, so every iteration repeats the full resampling of the same
      // input.
      view->NormalizeElevation();
      benchmark::DoNotOptimize(view->normalizedElevation.data());
    }
    state.counters["values"] = static_cast<double>(view->normalizedElevation.size());
    engine::GameObject::DestroyImmediate(canvas.get());
  }
  engine::MainLoop::Reset();
}
BENCHMARK(MapsResample100kSamples)->Unit(benchmark::kMicrosecond);

}  // namespace
