// One guide overlay frame during a guide ride: the auto-jump pairs of the current step, the
// visibility predicate and the in-ride buttons, with a 40-step and a 400-step file timed on
// the riding clock. The aim is under 20 us a frame, the 400-step file within 1.2x of the
// 40-step one (only the current step's pairs run).
#include <benchmark/benchmark.h>

#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "home/guide/GuideManager.h"
#include "home/guide/GuideOverlay.h"
#include "home/guide/GuideSteps.h"
#include "shell/GameController.h"
#include "shell/Resources.h"
#include "shell/ShellScenes.h"
#include "testing/TempDataDir.h"

namespace {

using namespace quorin;

void BM_GuideOverlayFrame(benchmark::State& state) {
  const int steps = static_cast<int>(state.range(0));
  quorin::testing::TempDataDir data;
  engine::MainLoop::Reset();
  Resources::Clear();
  RegisterShellScenes();
  GuideManager::InstallSlot();
  Resources::RegisterTemplate("Pages/GuideUI",
                              [](engine::GameObject* p) { return GuideOverlay::Build(p); });
  engine::SceneManager::LoadSceneAsync(0);
  engine::MainLoop::Get().RunFrames(6);
  auto* gm = GuideManager::Get();
  auto* overlay = GuideOverlay::Get();
  if (!gm || !overlay) {
    state.SkipWithError("no root");
    return;
  }
  std::vector<GuideTimedStep> file;
  for (int k = 0; k < steps; ++k) file.push_back({3.f + 8.f * k, 9.f + 8.f * k, "Keep riding", {}});
  Resources::SetText("Bench/steps", GuideStepFileText(file));
  gm->ParseGuideInfos("Bench/steps");
  float clock = 0;
  gm->links.rideDriverExists = [] { return true; };
  gm->StartTask(1, "newguy-free");
  overlay->Restart();
  gm->InitGameAndCheckStart(0, steps - 1, [&clock] { return clock; });
  clock = 20;  // inside step 2's tip
  overlay->ShowStep(2);
  for (auto _ : state) {
    overlay->Update();
    benchmark::DoNotOptimize(gm->curStep);
  }
  state.counters["steps"] = steps;
  ManagerSlots::Uninstall(37);
  engine::MainLoop::Reset();
  Resources::Clear();
}
BENCHMARK(BM_GuideOverlayFrame)->Arg(40)->Arg(400);

}  // namespace
