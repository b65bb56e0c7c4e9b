// Road geometry hot paths on a 50 km network (50 roads of 1 km, key points every metre, joined
// end to end in a ring): point look-ups at random distances and cursor moves of a bike-sized
// step that cross road ends. Reports nanoseconds per operation.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "ride/routes/RouteNet.h"

namespace {

using namespace quorin;

// Times three ways of finding a position on a ring of roads: a look-up within one road, a cursor
// moved in small steps, and a look-up whose distance can run past the road's ends. Each benchmark
// builds its own Network before its timed loop, and random inputs are drawn ahead from a fixed
// seed, so runs repeat the same work. A Network resets the shared MainLoop when made and when
// destroyed, so only one should live at a time.
constexpr int kRoads = 50;
constexpr int kSegments = 1000;  // 1 m each

struct Network {
  std::shared_ptr<engine::GameObject> go;
  RouteNet* net;
  Network() {
    engine::Log::SetEcho(false);
    engine::MainLoop::Reset();
    go = engine::GameObject::Create("RouteNet");
    net = go->AddComponent<RouteNet>();
    for (int id = 1; id <= kRoads; ++id) {
      auto d = std::make_unique<RouteData>();
      d->MarkAllPresent();
      for (int k = 0; k <= kSegments; ++k) {
        // Counted from the start of road 1, so neighbours share a point: road 1 at k = 1000 and
        // road 2 at k = 0 both give s = 1000.
        float s = static_cast<float>((id - 1) * kSegments + k);
        Vector3 p{30.0f * std::sin(s * 0.01f), 0.01f * s, s};
        d->keyPointArray.push_back(p);
        d->keyPointArraySide.push_back(p + Vector3{5, 0, 0});
        // One entry fewer than the key points: entry k holds the distance of point k + 1, and the
        // start's 0 is not stored.
        if (k < kSegments) d->distanceArray.push_back(static_cast<float>(k + 1));
      }
      d->totalDistance = kSegments;
      d->points = {d->keyPointArray.front(), d->keyPointArray.back()};
      d->sidePoints = {d->keyPointArraySide.front(), d->keyPointArraySide.back()};
      d->slopes.assign(kSegments + 1, 1.0f);
      d->slopesOrigin = d->slopes;
      d->elevations.assign(kSegments + 1, 0.0f);
      CatmullRomSpline* road = net->CreateRoad(id, "bench");
      // Ownership of the data passes on here, so it has to be complete by now.
      road->SetData(std::move(d));
    }
    net->ResetRouteMatrix();
    for (int id = 1; id <= kRoads; ++id) {
      // The remainder closes the ring: 50 % 50 + 1 leads from road 50 to road 1.
      net->SetNextRouteMatrix(id, true, id % kRoads + 1, true);
      net->SetNextRouteMatrix(id, false, id == 1 ? kRoads : id - 1, false);
    }
  }
  ~Network() { engine::MainLoop::Reset(); }
};

void BM_PointLookup(benchmark::State& state) {
  Network w;
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> dist(0, kSegments);
  std::uniform_int_distribution<int> road(1, kRoads);
  std::vector<std::pair<CatmullRomSpline*, float>> queries(1 << 16);
  for (auto& q : queries) q = {w.net->GetRouteById(road(rng)), dist(rng)};
  size_t i = 0;
  for (auto _ : state) {
    // The size is a power of two, so the mask wraps the index: 65,536 & 65,535 is 0.
    const auto& q = queries[i++ & (queries.size() - 1)];
    benchmark::DoNotOptimize(q.first->PointOnRoad(q.second, 1.6f));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PointLookup)->Iterations(1000000);

void BM_CursorMove(benchmark::State& state) {
  Network w;
  auto t = w.net->GetInitTracker(1.6f, 1);
  for (auto _ : state) {
    // About one frame at 40 km/h; crosses a road end every 1,500 moves.
    benchmark::DoNotOptimize(w.net->GetPointToDistance(*t, 0.37f, 1.6f, false));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CursorMove)->Iterations(1000000);

void BM_StatelessLookupAcrossRoads(benchmark::State& state) {
  Network w;
  auto t = w.net->GetInitTracker(0, 1);
  std::mt19937 rng(9);
  // Road 25 spans 0 to 1000, so these distances reach back into road 23 and ahead into road 27.
  std::uniform_real_distribution<float> dist(-1500, 2500);
  std::vector<float> ds(1 << 16);
  for (auto& d : ds) d = dist(rng);
  size_t i = 0;
  CatmullRomSpline* road = w.net->GetRouteById(25);
  for (auto _ : state) benchmark::DoNotOptimize(road->GetPointAtDistance(ds[i++ & (ds.size() - 1)], 1.6f, *t));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StatelessLookupAcrossRoads)->Iterations(1000000);

}  // namespace
