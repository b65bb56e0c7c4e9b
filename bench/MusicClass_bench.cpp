// One frame of a music class page in a class of 60 steps and 300 coach tips, half-way
// through: the data panel, the step and tip checks, the count-down check, the automatic
// pause, the volume balance and the combo badge (the aim: under 30 µs).
#include <benchmark/benchmark.h>

#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/driver/RideTestSupport.h"
#include "ride/routes/FixtureWorld.h"
#include "shell/GameController.h"
#include "workouts/model/TrainingMan.h"
#include "workouts/music/ComboAnim.h"
#include "workouts/music/MusicBottomData.h"
#include "workouts/music/MusicTrainingUI.h"
#include "workouts/music/ScoreManager.h"

namespace {

using namespace quorin;

// Builds a running class ride for the benchmark below. TrainingMan's instance and the bike
// manager's session, record and devices point at members of this object, so it has to stay where
// it was built and must not be copied. `bm` and `page` are plain pointers to components that
// `root` and `pageGo` hold.
struct MusicClassRide {
  std::unique_ptr<fixtures::FixtureWorld> world;
  ridetest::FakeSession session;
  ridetest::FakeRecord record;
  ridetest::FakeDevices devices;
  std::shared_ptr<engine::GameObject> gcRoot, hub, root, pageGo;
  TrainingMan tm;
  BikeManager* bm = nullptr;
  MusicTrainingUI* page = nullptr;

  MusicClassRide(int steps, int tips) {
    engine::Log::SetEcho(false);
    engine::MainLoop::Reset();
    world = std::make_unique<fixtures::FixtureWorld>();
    gcRoot = engine::GameObject::Create("GameController");
    auto* gc = gcRoot->AddComponent<GameController>();
    gc->SetCurMatchTypeDirectly(MatchType::MusicWorkout);
    hub = engine::GameObject::Create("BLE");
    hub->AddComponent<BLEBridge>();
    TrainingMan::SetInstance(&tm);
    auto cls = std::make_shared<MusicWorkout>();
    cls->id = 1;
    cls->duration = steps * 60;
    // Steps of 60 s lie end to end: step 0 covers 0 to 60 s, step 59 covers 3540 to 3600 s.
    // Cadence targets cycle through 70 to 99, postures through 1 to 5.
    for (int i = 0; i < steps; ++i) {
      auto s = std::make_shared<WorkoutStep>();
      s->endTime = (i + 1) * 60;
      s->beginTime = static_cast<float>(i * 60);
      s->targetCadence = static_cast<float>(70 + i % 30);
      s->posture = 1 + i % 5;
      cls->stepList.push_back(s);
    }
    for (int i = 0; i < tips; ++i) {
      auto t = std::make_shared<TipOffset>();
      // Integer division spreads the tips evenly: 300 tips over 3600 s start 12 s apart, the last
      // at 3588 s. With no tips the loop never reaches the division.
      t->beginTime = static_cast<float>(i * cls->duration / tips);
      t->tip = "Keep the rhythm";
      cls->tipList.push_back(t);
    }
    tm.selectedMusicWorkout = cls;
    // The scores are made from the class, so its steps and tips have to be filled in first.
    ScoreManager::Replace(ScoreManager::ForClass(*cls, MatchType::MusicWorkout));
    root = engine::GameObject::Create("Ride");
    bm = root->AddComponent<BikeManager>();
    bm->routeNet = world->net;
    bm->session = &session;
    bm->record = &record;
    bm->devices = &devices;
    bm->matchType = MatchType::MusicWorkout;
    bm->spawnBots = false;
    bm->predefinedLines = {1, 2, 1, 2};
    bm->routeDirs = std::vector<bool>(4, true);
    engine::MainLoop::Get().RunFrames(2);
    // Half-way through the class: the page starts on the running class.
    bm->primaryBike->SetCadenceRidingTime(cls->duration / 2.0 + 10);
    // The riding time is now 3600 / 2 + 10 = 1810 s, ten seconds into step 30 (1800 to 1860 s).
    pageGo = engine::GameObject::Create("Page");
    page = MusicTrainingUI::Create(pageGo.get(), bm, nullptr);
    page->sceneReady = [] { return true; };
    engine::MainLoop::Get().RunFrames(3);
  }
  // The page goes before the ride whose manager it was given, and TrainingMan's instance is
  // cleared while `tm` still exists.
  ~MusicClassRide() {
    pageGo.reset();
    root.reset();
    ScoreManager::Replace(nullptr);
    TrainingMan::SetInstance(nullptr);
    hub.reset();
    gcRoot.reset();
    world.reset();
    engine::MainLoop::Reset();
  }
};

void BM_MusicClassFrame60Steps300Tips(benchmark::State& state) {
  MusicClassRide ride(60, 300);
  // After SkipWithError the loop body does not run, so a page that never started gives an error
  // and no timing.
  if (!ride.page->started()) state.SkipWithError("the class page did not start");
  for (auto _ : state) {
    // The updates are called directly, without RunFrames, so the rest of the ride stays out of the
    // figure.
    ride.page->Update();
    ride.page->bottomObj->Update();
    ride.page->comboAnim->Update();
  }
}
BENCHMARK(BM_MusicClassFrame60Steps300Tips)->Unit(benchmark::kMicrosecond);

}  // namespace
