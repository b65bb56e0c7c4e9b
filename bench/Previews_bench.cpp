// Route previews: a 20-road route painted on a minimap of 300 traces, the route's elevation
// strip rebuilt, and a 512 x 512 preview drawn and encoded as PNG. Targets: the first two under
// 2 ms each, the picture under 10 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "home/previews/ElevationStrip.h"
#include "home/previews/PaintMap.h"
#include "home/previews/RouteMinMap.h"

namespace {

using namespace quorin;

constexpr int kTraces = 300;
constexpr int kRoute = 20;

// 300 roads of 40 points on a 20 x 15 grid, each with a 2 km elevation picture.
struct Minimap {
  // Holds the map, camera, icons and traces; the plain pointers kept elsewhere in this struct are
  // good only while it lives.
  std::shared_ptr<engine::GameObject> go;
  RouteMinMap* map = nullptr;
  // Read by the elevation source through `this`, so it has to outlive that registration.
  std::map<std::string, ElevationInfo> infos;
  std::vector<int> route;
  std::vector<bool> dirs;
  Minimap() {
    engine::Log::SetEcho(false);
    engine::MainLoop::Reset();
    go = engine::GameObject::Create("MiniMap");
    map = go->AddComponent<RouteMinMap>();
    // The shared pointer returned by Create is dropped at once, so the child depends on its parent
    // `go` to stay alive.
    map->mapCamera = engine::GameObject::Create("Camera", go.get())->AddComponent<PreviewCamera>();
    map->mapCamera->orthographicSize = 160;
    map->startIcon = engine::GameObject::Create("Start", go.get()).get();
    map->endIcon = engine::GameObject::Create("End", go.get()).get();
    for (int id = 1; id <= kTraces; ++id) {
      auto* t = engine::GameObject::Create("Trace", go.get())->AddComponent<RouteMinTrace>();
      t->roadId = id;
      t->totalDistance = 2000;
      // Cells are 16 wide and 20 deep: road 1 starts at (-160, -150), road 21 one row on at (-160,
      // -130), road 300 at (144, 130). A trace is 39 * 0.4 = 15.6 long, so it ends just short of
      // the next cell.
      float x0 = static_cast<float>((id - 1) % 20) * 16 - 160, z0 = static_cast<float>((id - 1) / 20) * 20 - 150;
      for (int i = 0; i < 40; ++i) t->render.points.push_back({x0 + i * 0.4f, -20, z0 + std::sin(i * 0.3f) * 3});
      map->traces.push_back(t);
      RouteData d;
      // One sample a metre, to match the 2000 m set above. Heights run between about 70 and 130,
      // and the id shifts the phase so that roads differ.
      for (int m = 0; m < 2000; ++m) {
        d.elevations.push_back(100 + 30 * std::sin(m * 0.003f + id));
        d.slopes.push_back(3 * std::cos(m * 0.003f + id));
      }
      // A fresh trace for each road: CreateMiniElevation has to run before the count, minimum and
      // maximum are read from it.
      RouteMinTrace builder;
      ElevationInfo info;
      engine::Image pic = builder.CreateMiniElevation(d, {}, {});
      info.roadId = id;
      info.elevationCount = builder.elevationCount;
      info.minElevation = builder.minElevation;
      info.maxElevation = builder.maxElevation;
      info.tex = engine::Sprite::Create(std::make_shared<engine::Texture2D>(pic));
      infos[Util::ElevationInfoResource("", id)] = info;
    }
    for (int k = 0; k < kRoute; ++k) {
      // Every fifteenth road: 1, 16, 31 and so on to 286, which stays within the 300 traces.
      // Directions alternate, starting with true.
      route.push_back(1 + k * 15);
      dirs.push_back(k % 2 == 0);
    }
    // Looks up by the same resource path that keyed `infos`; an unknown path gives nullopt.
    Util::SetElevationInfoSource({[this](const std::string& p) -> std::optional<ElevationInfo> {
                                    auto it = infos.find(p);
                                    if (it == infos.end()) return std::nullopt;
                                    return it->second;
                                  },
                                  {}});
  }
  // The source is cleared first, since its callback reads `infos` in this object.
  ~Minimap() {
    Util::SetElevationInfoSource({});
    engine::MainLoop::Reset();
  }
};

void BM_PaintRoute20On300Traces(benchmark::State& state) {
  Minimap m;
  for (auto _ : state) {
    Util::PaintRoute(*m.map, m.route, m.dirs);
    benchmark::DoNotOptimize(m.map->traces.back()->render.points.back().y);
  }
}
BENCHMARK(BM_PaintRoute20On300Traces)->Unit(benchmark::kMillisecond);

void BM_ElevationStrip20Roads(benchmark::State& state) {
  Minimap m;
  auto strip = engine::GameObject::Create("Strip");
  for (auto _ : state) {
    engine::StartRoutine(Util::DrawAndSetChartValue(strip.get(), nullptr, m.route, m.dirs, 6, false));
    // The frame that clears the replaced pieces is left out of the time, but has to run in each
    // iteration, or old pieces would pile up under the strip.
    state.PauseTiming();
    engine::MainLoop::Get().RunFrame();  // the old pieces go at the frame's end
    state.ResumeTiming();
  }
  // Counted after the last frame has run, so pieces replaced by the final rebuild are already
  // gone.
  state.counters["pieces"] = strip->ChildCount();
}
BENCHMARK(BM_ElevationStrip20Roads)->Unit(benchmark::kMillisecond);

void BM_PreviewPng512(benchmark::State& state) {
  Minimap m;
  // Painted once before the loop, so the time covers only drawing and encoding.
  Util::PaintRoute(*m.map, m.route, m.dirs);
  size_t bytes = 0;
  for (auto _ : state) {
    std::string png = m.map->RenderPng(512, 512);
    bytes = png.size();
    benchmark::DoNotOptimize(png.data());
  }
  // The size of the last picture; each round draws the same unchanged map.
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PreviewPng512)->Unit(benchmark::kMillisecond);

}  // namespace
