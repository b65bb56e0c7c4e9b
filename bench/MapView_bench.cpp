// The real-route map view on a 20,000-point route: SetLineAuto as each frame runs it (shift the
// stored route with the map, split it at the followed rider) and GetLineMapPos as each finished
// redraw runs it (every point projected to the map's world again). Targets: under 0.3 ms a
// frame, under 3 ms a redraw.
#include <benchmark/benchmark.h>

#include "engine/GameObject.h"
#include "engine/MainLoop.h"
#include "ride/realroute/CompRouteDataMan.h"
#include "series/mapview/CompetitionBike.h"
#include "series/mapview/CompetitionRouteManager.h"

namespace quorin {
namespace {

struct MapFixture {
  std::shared_ptr<engine::GameObject> object;
  CompetitionRouteManager* view = nullptr;

  MapFixture() {
    engine::MainLoop::Reset();
    auto& r = CompRouteDataMan::Instance();
    r.ResetData();
    r.ResetIndex();
    for (int i = 0; i < 20000; ++i) {
      r.AddDistance(static_cast<float>(i) * 2.5f);  // a 50 km route
      r.AddSlope(1);
      r.AddElevation(100);
      r.AddLat(47.3 + i * 2e-5);
      r.AddLng(8.5 + i * 1e-5);
    }
    object = engine::GameObject::Create("CompetitionRouteManager");
    view = object->AddComponent<CompetitionRouteManager>();
    view->hooks.mode = [] { return MatchType::Competition; };
    view->hooks.ownId = [] { return 1u; };
    view->hooks.legDistance = [] { return 50000.0f; };
    view->mapView->radius = -1;  // no tiles: only the projection is measured
    view->UpdateMap(47.4, 8.55);
    sync_messages::UserInfo me;
    me.id = 1;
    proto::MiniPositionMessage at;
    at.set_id(1);
    at.set_x(10000);
    at.set_z(5000);
    view->MakeNewPlayer(at, me)->curPosIndex = 10000;
    view->GetLineMapPos();
  }
  ~MapFixture() {
    engine::GameObject::DestroyImmediate(object.get());
    CompRouteDataMan::Instance().ResetData();
    engine::MainLoop::Reset();
  }
};

void BM_MapViewSetLineAuto(benchmark::State& state) {
  MapFixture f;
  double lat = 47.4;
  for (auto _ : state) {
    lat += 1e-6;  // the map follows the rider a little each frame
    f.view->UpdateMap(lat, 8.55);
    f.view->SetLineAuto();
    benchmark::DoNotOptimize(f.view->bgLineRenderer.positions.data());
  }
}
BENCHMARK(BM_MapViewSetLineAuto)->Unit(benchmark::kMicrosecond);

void BM_MapViewReprojectOnRedraw(benchmark::State& state) {
  MapFixture f;
  for (auto _ : state) {
    f.view->GetLineMapPos();
    benchmark::DoNotOptimize(f.view->realBgPos.data());
  }
}
BENCHMARK(BM_MapViewReprojectOnRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorin
