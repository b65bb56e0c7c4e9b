// The workout library's rebuilds, headless with pictures pending: one catalogue tab of 500
// class rows (aim: under 5 ms) and a class ranking of 1,000 rows (aim: under 10 ms).
#include <benchmark/benchmark.h>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/ui/Canvas.h"
#include "shell/GameController.h"
#include "workouts/library/WorkoutCatalogPanel.h"
#include "workouts/library/WorkoutTrainingViews.h"
#include "workouts/model/TrainingMan.h"

namespace {

using namespace quorin;

// Provides a signed-in user, a TrainingMan installed as the shared instance, and a canvas, which
// both benchmarks need before they build a view. Each benchmark fills tm directly, builds its view
// once, and then times repeated refreshes of that same view. The views read their data through the
// shared instance, so the fixture has to live as long as they do.
struct Fixture {
  Fixture() {
    engine::Log::SetEcho(false);
    engine::MainLoop::Reset();
    root = engine::GameObject::Create("GameController");
    gc = root->AddComponent<GameController>();
    gc->userInfo.id = 7;
    TrainingMan::SetInstance(&tm);
    canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
  }
  // The canvas goes first, taking its views with it while their data still exists. The shared
  // instance is cleared before tm, a member, is destroyed, and the loop is reset once both object
  // trees have been released.
  ~Fixture() {
    canvas.reset();
    TrainingMan::SetInstance(nullptr);
    root.reset();
    engine::MainLoop::Reset();
  }
  std::shared_ptr<engine::GameObject> root, canvas;
  // Points into root's component and is valid only while root lives.
  GameController* gc = nullptr;
  TrainingMan tm;
};

void BM_CatalogueTabOf500Rows(benchmark::State& state) {
  Fixture f;
  auto cat = std::make_shared<WorkoutCat>();
  cat->name = "Endurance";
  for (int i = 0; i < 500; ++i) {
    auto p = std::make_shared<PreWorkout>();
    p->classid = 1000 + i;
    p->classname = "Class " + std::to_string(i);
    p->type = "Endurance";
    // Rows vary so that the refresh meets different cases: difficulties run from 0 to 5, and every
    // third class, 167 of the 500, has a video.
    p->difficulty = i % 6;
    p->is_video = i % 3 == 0;
    p->coachData.header = "https://127.0.0.1:1/coach.png";  // never answered: pending
    cat->workouts.push_back(p);
  }
  f.tm.cats = {cat};
  // One empty category, so this list is as long as cats.
  f.tm.purchasedCats = {std::make_shared<WorkoutCat>()};
  auto* panel = WorkoutCatalogPanel::Build(f.canvas.get());
  for (auto _ : state) {
    panel->FreshCatItems(true);
    benchmark::DoNotOptimize(panel->_workoutClassItems.size());
  }
}
BENCHMARK(BM_CatalogueTabOf500Rows)->Unit(benchmark::kMillisecond);

void BM_RankingOf1000Rows(benchmark::State& state) {
  Fixture f;
  for (int k = 1; k <= 1000; ++k) {
    MusicRank m;
    m.rank = k;
    // Rank 400 belongs to the fixture's own user, id 7. The others get 101 to 1100, which cannot
    // collide with it.
    m.uid = k == 400 ? 7 : 100 + k;
    m.username = "Rider " + std::to_string(k);
    m.avatar = "P50001";
    m.score = 100000 - k;
    f.tm.musicRankDic[k] = m;
  }
  // A copy of the entry at rank 400, taken after the loop has filled the dictionary.
  f.tm.musicSelfRank = f.tm.musicRankDic[400];
  auto* view = WorkoutMusicRankingView::Build(f.canvas.get());
  for (auto _ : state) {
    view->SetContent();
    benchmark::DoNotOptimize(view->selfIndex);
  }
}
BENCHMARK(BM_RankingOf1000Rows)->Unit(benchmark::kMillisecond);

}  // namespace
