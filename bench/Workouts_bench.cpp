// The workout page and parser on their hot paths: one frame of the step panel in a 500-step
// workout (the aim: under 20 µs), one step change there (under 1 ms) and the parse of a
// 2,000-step workout (under 5 ms).
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/driver/RideTestSupport.h"
#include "ride/routes/FixtureWorld.h"
#include "shell/GameController.h"
#include "workouts/model/TrainingMan.h"
#include "workouts/page/NormalTrainingUI.h"
#include "workouts/page/WorkoutLeftUI.h"

namespace {

using namespace quorin;
using json = nlohmann::json;

// Intensities cycle through four values and durations through 30 to 34, so neighbouring steps
// differ. Step 10 gets intensity 2, duration 30, a first target of 60% and a tip. Five steps in a
// row add up to 160, so 500 steps last 16,000.
json Steps(int n) {
  json steps = json::array();
  for (int i = 0; i < n; ++i) {
    json s = {{"intensity", i % 4},
              {"duration", {{"value", 30 + i % 5}}},
              {"target", json::array({{{"type", 4}, {"value", 50 + i % 60}, {"unit", "%"}}, {{"type", 3}, {"value", 90}}})}};
    // Offset 5 plus length 3 ends well inside even the shortest step of 30. A 500-step workout
    // gets 50 tips.
    if (i % 10 == 0) s["tips"] = json::array({{{"offset", 5}, {"tip", "hold it"}, {"last", 3}}});
    steps.push_back(s);
  }
  // The id 7 is the key WorkoutRide looks the parsed workout up by.
  return {{"wid", 7}, {"name", "Long ladder"}, {"IF", 0.8}, {"TSS", 300}, {"intro", ""}, {"steps", steps}};
}

// A Workout ride on the fixture world with the page built for a workout of `n` steps.
struct WorkoutRide {
  // The bike manager gets plain pointers to the fakes and to `tm`, so these members must outlive
  // `root`, and a WorkoutRide must not be copied or moved.
  std::unique_ptr<fixtures::FixtureWorld> world;
  ridetest::FakeSession session;
  ridetest::FakeRecord record;
  ridetest::FakeDevices devices;
  std::shared_ptr<engine::GameObject> gcRoot, hub, root, pageGo;
  TrainingMan tm;
  BikeManager* bm = nullptr;
  WorkoutLeftUI* panel = nullptr;

  // Builds from the bottom up: world, controller in workout mode, device hub, parsed workout,
  // ride, and the page last, once the ride has had two frames.
  explicit WorkoutRide(int n) {
    engine::Log::SetEcho(false);
    engine::MainLoop::Reset();
    world = std::make_unique<fixtures::FixtureWorld>();
    gcRoot = engine::GameObject::Create("GameController");
    auto* gc = gcRoot->AddComponent<GameController>();
    gc->SetCurMatchTypeDirectly(MatchType::Workout);
    gc->userInfo.FTP = 200;
    hub = engine::GameObject::Create("BLE");
    hub->AddComponent<BLEBridge>();
    // The shared instance points at this struct's member, so the destructor has to clear it.
    TrainingMan::SetInstance(&tm);
    tm.ParseOneNormalWorkout(Steps(n), nullptr);
    // at() throws when the parse stored no workout 7, so a broken set-up ends here and not in a
    // misleading timing.
    tm.selectedNormalWorkout = tm.workoutDict.at(7);
    root = engine::GameObject::Create("Ride");
    bm = root->AddComponent<BikeManager>();
    // All of the manager's inputs are set before the first frame is run on it.
    bm->routeNet = world->net;
    bm->session = &session;
    bm->record = &record;
    bm->devices = &devices;
    bm->matchType = MatchType::Workout;
    bm->workout = &tm;
    bm->spawnBots = false;
    bm->predefinedLines = {1, 2, 1, 2};
    bm->routeDirs = std::vector<bool>(4, true);
    engine::MainLoop::Get().RunFrames(2);
    pageGo = engine::GameObject::Create("NormalTrainingUI");
    panel = NormalTrainingUI::Build(pageGo.get())->leftUI;
    engine::MainLoop::Get().RunFrames(6);
  }
  // Takes things down from the top: the page, then the ride that points at the fakes and the
  // world's net, then the rest. The loop is reset when nothing of the ride is left.
  ~WorkoutRide() {
    pageGo.reset();
    root.reset();
    TrainingMan::SetInstance(nullptr);
    hub.reset();
    gcRoot.reset();
    world.reset();
    engine::MainLoop::Reset();
  }
};

// The riding time stands one unit before the current step's end and never moves, so each timed
// Update is an ordinary frame with no step change. The row count is checked afterwards, because a
// panel without rows would look fast.
void BM_WorkoutLeftUIFrame500Steps(benchmark::State& state) {
  WorkoutRide ride(500);
  ride.tm.JumpToStep(3000);
  ride.bm->primaryBike->SetPowerRidingTime(static_cast<float>(ride.tm.CurStep()->endTime) - 1);
  for (auto _ : state) ride.panel->Update();
  if (ride.panel->detailItemList.size() != 500) state.SkipWithError("the rows were not built");
}
BENCHMARK(BM_WorkoutLeftUIFrame500Steps)->Unit(benchmark::kMicrosecond);

// The untimed part jumps back and puts the riding time exactly on the step's end, so each timed
// Update meets a step that has just run out. Without the jump only the first pass would see a
// change.
void BM_WorkoutStepChange500Steps(benchmark::State& state) {
  WorkoutRide ride(500);
  for (auto _ : state) {
    state.PauseTiming();
    ride.tm.JumpToStep(3000);
    ride.bm->primaryBike->SetPowerRidingTime(static_cast<float>(ride.tm.CurStep()->endTime));
    int before = ride.tm.StepIndex();
    state.ResumeTiming();
    ride.panel->Update();
    benchmark::DoNotOptimize(before);
  }
}
BENCHMARK(BM_WorkoutStepChange500Steps)->Unit(benchmark::kMicrosecond);

// One TrainingMan parses the same workout each time, so from the second pass on id 7 is already
// known to it. A result other than 0 counts as a failed parse.
void BM_WorkoutParse2000Steps(benchmark::State& state) {
  engine::Log::SetEcho(false);
  json w = Steps(2000);
  TrainingMan tm;
  for (auto _ : state)
    if (tm.ParseOneNormalWorkout(w, nullptr) != 0) state.SkipWithError("the workout did not parse");
}
BENCHMARK(BM_WorkoutParse2000Steps)->Unit(benchmark::kMillisecond);

}  // namespace
