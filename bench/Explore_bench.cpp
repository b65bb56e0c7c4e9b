// The explore trackers' per-frame and once-a-second work on a map of 500 roads and 300 stages:
// a stage machine frame while armed and while a stage runs, and a coverage update that enters
// a new road (the previous road's connection search included).
#include <benchmark/benchmark.h>

#include <map>

#include "engine/GameObject.h"
#include "explore/ExploreFreeRideMgr.h"
#include "explore/ExploreRoadNet.h"
#include "explore/LegUpdateStatus.h"
#include "explore/MapAdventureStatus.h"
#include "shell/GameController.h"

namespace quorin {
namespace {

// Sets up an artificial map and drives the stage tracker and the coverage tracker over it by hand,
// without a running ride. World owns the road net, fills the shared ExploreFreeRideMgr with tracks
// and stages, and lends the net to both trackers through static pointers. Each benchmark holds its
// own World for its whole run, since the trackers reach the roads through those pointers. The
// stage benchmarks repeat one fixed position, while the coverage benchmark moves to another road
// in every iteration.
constexpr int kRoads = 500, kStages = 300;

// Roads of 400 m in a chain: road k runs on into road k + 1.
class ChainRoads : public ExploreRoadNet {
 public:
  float RoadLength(int id) const override { return id >= 1 && id <= kRoads ? 400.f : 0.f; }
  // The chain is open at both ends: NextRoad(200, true) gives road 201 and NextRoad(200, false)
  // gives road 199, but going forward from 500 or back from 1 gives id 0, for which RoadLength
  // returns 0.
  std::pair<int, bool> NextRoad(int id, bool dir) const override {
    if (dir) return id < kRoads ? std::pair{id + 1, true} : std::pair{0, true};
    return id > 1 ? std::pair{id - 1, false} : std::pair{0, true};
  }
  void SetNextRoad(int, bool, int, bool) override {}
  std::vector<std::pair<int, bool>> Connections(int id, bool atEnd) const override {
    if (atEnd) return id < kRoads ? std::vector<std::pair<int, bool>>{{id + 1, true}} : std::vector<std::pair<int, bool>>{};
    return id > 1 ? std::vector<std::pair<int, bool>>{{id - 1, false}} : std::vector<std::pair<int, bool>>{};
  }
  // Each road lies along x at its own z, so two roads never share a point.
  engine::Vector3 PointAt(int id, float coord) const override { return {coord, 0, static_cast<float>(id)}; }
  std::vector<engine::Vector3> RoadPoints(int id) const override {
    return std::vector<engine::Vector3>(40, engine::Vector3{0, 0, static_cast<float>(id)});
  }
  float AccumulateDistance() const override { return 0; }
  int64_t ServerTimeMs() const override { return 0; }
};

struct World {
  std::shared_ptr<engine::GameObject> root;
  ChainRoads roads;
  World() {
    root = engine::GameObject::Create("GameController");
    auto* gc = root->AddComponent<GameController>();
    GameController::manager = gc;
    gc->SetCurMatchTypeDirectly(MatchType::ExploreFreeRide);
    api::ExploreFreeRideMapDetail d;
    for (int id = 1; id <= kRoads; ++id) {
      api::ExploreTrack t;
      t.lid = id;
      t.totalDistance = 400;
      d.tracks.push_back(t);
    }
    // Stage n covers metres 100 to 300 of road n in the forward direction, which leaves roads 301
    // to 500 without a stage.
    for (int i = 0; i < kStages; ++i) {
      api::ExploreFreeRideEventStage s;
      s.eid = i + 1;
      s.startDistance = 100;
      s.endDistance = 300;
      s.target = 1000000;
      s.status = 1;
      api::ExploreRoute r;
      r.distance = 200;
      r.lines.push_back({i + 1, true});
      s.routes.push_back(r);
      d.eventStages.push_back(s);
    }
    d.map.mapDistance = 400.0 * kRoads;
    ExploreFreeRideMgr::Instance()->SetDetail(std::move(d));
    // Both trackers get the road net before Init runs, so that it is there for whatever Init looks
    // up.
    MapAdventureStatus::roads = &roads;
    LegUpdateStatus::roads = &roads;
    MapAdventureStatus::Instance()->Init();
  }
  // The trackers and the manager are reached through statics that outlive this object. They are
  // cleared here, before the members roads and root are destroyed, or they would be left dangling.
  ~World() {
    MapAdventureStatus::roads = nullptr;
    LegUpdateStatus::roads = nullptr;
    GameController::manager = nullptr;
  }
};

void BM_LegFrameArmed(benchmark::State& state) {
  World w;
  auto* legs = LegUpdateStatus::Instance();
  legs->LegUpdata(200, true, 60, 0.02);  // 40 m before stage 200's start: armed
  for (auto _ : state) {
    // The position stays at 60 m, short of the start line at 100 m, so the stage remains armed
    // however many iterations run.
    legs->LegUpdata(200, true, 60, 0.02);
    benchmark::DoNotOptimize(legs->DeltaStartDistance());
  }
}
BENCHMARK(BM_LegFrameArmed);

void BM_LegFrameRunning(benchmark::State& state) {
  World w;
  auto* legs = LegUpdateStatus::Instance();
  // The approach at 60 m has to come first: it arms the stage, and the next call then starts it at
  // the line.
  legs->LegUpdata(200, true, 60, 0.02);
  legs->LegUpdata(200, true, 100, 0.02);  // the start line: the stage runs
  for (auto _ : state) {
    // At 150 m the rider is halfway from the road's start to the stage end at 300 m, and with a
    // step of 0.0 repeated frames leave the stage running.
    legs->LegUpdata(200, true, 150, 0.0);
    benchmark::DoNotOptimize(legs->DeltaEndDistance());
  }
}
BENCHMARK(BM_LegFrameRunning);

void BM_CoverageRoadChange(benchmark::State& state) {
  World w;
  auto* cov = MapAdventureStatus::Instance();
  int road = 1;
  for (auto _ : state) {
    cov->Update(road, true, 395);
    // Runs through 1 to 500 and wraps: 499 leads to 500, and 500 % 500 + 1 leads back to 1.
    road = road % kRoads + 1;
    // The list would otherwise grow for as long as the benchmark runs. It is emptied with the
    // timer paused, so the cleanup does not count.
    if (cov->roadListByTime.size() > 4096) {
      state.PauseTiming();
      cov->roadListByTime.clear();
      cov->ResetPos();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_CoverageRoadChange);

}  // namespace
}  // namespace quorin
