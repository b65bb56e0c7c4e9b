// One frame of a music race half-way through a 60-step class: the race page (its data panel,
// step, count-down and automatic-pause checks), the combo badge, and the double race's result
// panel filled with its four rows (the aim: under 30 µs).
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
#include "workouts/music/ScoreManager.h"
#include "workouts/musicrace/MusicMatchManager.h"
#include "workouts/musicrace/MusicMatchResultUI.h"
#include "workouts/musicrace/MusicMatchUI.h"

namespace {

using namespace quorin;

// Builds a running double race for the benchmark below. The clock callbacks capture `this` and two
// singletons point at `tm` and `race`, so the object must stay in place for its whole life. The
// page and the result panel share one game object, `pageGo`.
struct MusicRaceRide {
  std::unique_ptr<fixtures::FixtureWorld> world;
  ridetest::FakeSession session;
  ridetest::FakeRecord record;
  ridetest::FakeDevices devices;
  std::shared_ptr<engine::GameObject> gcRoot, hub, root, pageGo;
  TrainingMan tm;
  MusicMatchManager race;
  BikeManager* bm = nullptr;
  MusicMatchUI* page = nullptr;
  MusicMatchResultUI* result = nullptr;
  int64_t now = 0;

  MusicRaceRide() {
    engine::Log::SetEcho(false);
    engine::MainLoop::Reset();
    world = std::make_unique<fixtures::FixtureWorld>();
    gcRoot = engine::GameObject::Create("GameController");
    auto* gc = gcRoot->AddComponent<GameController>();
    gc->SetCurMatchTypeDirectly(MatchType::MusicMatch);
    hub = engine::GameObject::Create("BLE");
    hub->AddComponent<BLEBridge>();
    TrainingMan::SetInstance(&tm);
    MusicMatchManager::SetInstance(&race);
    auto cls = std::make_shared<MusicWorkout>();
    cls->id = 1;
    cls->duration = 60 * 60;
    // Sixty steps of 60 s fill the 3600 s of the class without a gap; step 30 begins at 1800 s,
    // where the race stands.
    for (int i = 0; i < 60; ++i) {
      auto s = std::make_shared<WorkoutStep>();
      s->endTime = (i + 1) * 60;
      s->beginTime = static_cast<float>(i * 60);
      s->targetCadence = static_cast<float>(70 + i % 30);
      s->posture = 1 + i % 5;
      cls->stepList.push_back(s);
    }
    tm.selectedMusicWorkout = cls;
    ScoreManager::Replace(ScoreManager::ForClass(*cls, MatchType::MusicMatch));
    // A double race that started half an hour ago.
    now = 1'766'000'000'000;
    // The clock reads `now`, which nothing moves after this, so each timed frame sees the same
    // moment of the race.
    race.serverTime = [this] { return now; };
    race.musicMatchType = 2;
    race.courseTime = cls->duration;
    race.curMusicMatchState = MusicMatchState::FinishMatch;
    race.musicMatchInfo.infos = {1, 2, 3, 4};
    // `now` is in milliseconds and the start time in seconds: 1,766,000,000 - 1800 =
    // 1,765,998,200, which puts the race 1800 s into its 3600 s.
    race.musicMatchInfo.startTime = now / 1000 - 1800;
    root = engine::GameObject::Create("Ride");
    bm = root->AddComponent<BikeManager>();
    bm->routeNet = world->net;
    bm->session = &session;
    bm->record = &record;
    bm->devices = &devices;
    bm->matchType = MatchType::MusicMatch;
    bm->spawnBots = false;
    bm->predefinedLines = {1, 2, 1, 2};
    bm->routeDirs = std::vector<bool>(4, true);
    // The ride gets the same start second as the race, so both count from one moment.
    bm->sessionStartAt = race.musicMatchInfo.startTime;
    engine::MainLoop::Get().RunFrames(2);
    pageGo = engine::GameObject::Create("Page");
    page = MusicMatchUI::Create(pageGo.get(), bm, nullptr);
    page->sceneReady = [] { return true; };
    // The page has a clock hook of its own; giving it the same `now` keeps it in step with the
    // race.
    page->serverTime = [this] { return now; };
    result = MusicMatchResultUI::Create(pageGo.get());
    result->ownUid = [] { return 3u; };
    nlohmann::json reply = {{"result", 0}, {"info", nlohmann::json::array()}};
    // Scores fall by 20 a rider: 280 and 260 in group 0, 240 and 220 in group 1. The own rider, 3,
    // is therefore in the group with the lower sum, 460 against 540.
    for (int uid = 1; uid <= 4; ++uid)
      reply["info"].push_back({{"uid", uid}, {"group", uid <= 2 ? 0 : 1}, {"username", "Rider " + std::to_string(uid)},
                               {"avatar", ""}, {"sex", uid % 2}, {"score", 300 - uid * 20}, {"combo", uid}, {"cal", 4567}});
    // The reply is parsed once here, so reading the JSON is no part of the frame time.
    race.ParseMusicMatchResult(reply);
    engine::MainLoop::Get().RunFrames(3);
  }
  // The page and panel go first, then the ride. Both singletons are cleared before the members
  // they point at are destroyed.
  ~MusicRaceRide() {
    pageGo.reset();
    root.reset();
    ScoreManager::Replace(nullptr);
    MusicMatchManager::SetInstance(nullptr);
    TrainingMan::SetInstance(nullptr);
    hub.reset();
    gcRoot.reset();
    world.reset();
    engine::MainLoop::Reset();
  }
};

void BM_MusicRaceFrame(benchmark::State& state) {
  MusicRaceRide ride;
  // Either sign of a start is enough; the run is skipped only when the page and the race both say
  // no.
  if (!ride.page->isStartGame && !ride.race.IsMusicMatchStart()) state.SkipWithError("the race did not start");
  for (auto _ : state) {
    ride.page->Update();
    ride.page->bottomObj->Update();
    ride.page->comboAnim->Update();
    // The panel is filled again in each iteration, so the figure holds a full refill as well as
    // the page's updates. A failed fill ends the run with an error.
    if (!ride.result->SetContent()) state.SkipWithError("the result panel did not fill");
  }
}
BENCHMARK(BM_MusicRaceFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
