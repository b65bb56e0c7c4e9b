// The UI layer's per-frame and per-tap costs: a frame with 500 running tweens, a raycast into a
// page of 300 widgets, and the layout of a 200-row list of three-label rows.
#include <benchmark/benchmark.h>

#include "engine/GameObject.h"
#include "engine/MainLoop.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/Tween.h"

namespace {

using namespace quorin::engine;
using namespace quorin::engine::ui;

// Each tween's two lambdas hold a reference to one element, so `values` must keep its size while
// they run. Endless back-and-forth loops keep all 500 running through every timed frame.
void BM_FrameWith500Tweens(benchmark::State& state) {
  MainLoop::Reset();
  std::vector<float> values(500);
  for (auto& v : values)
    Tween::To([&v] { return v; }, [&v](float x) { v = x; }, 1.0f, 1e9)->SetLoops(-1, LoopType::Yoyo);
  // One frame runs untimed, so work done only on the tweens' first frame stays out of the figure.
  MainLoop::Get().RunFrame();
  for (auto _ : state) MainLoop::Get().RunFrame();
  // Runs while `values` is still alive, as the lambdas refer to it.
  MainLoop::Reset();
}
BENCHMARK(BM_FrameWith500Tweens)->Unit(benchmark::kMicrosecond);

// 30 rows of 10 images make the 300 widgets. Rows sit 33 units apart at a height of 30, from -500
// up to 457, and cells 180 apart at a width of 170, so neighbours never overlap.
void BM_RaycastIntoAPage(benchmark::State& state) {
  MainLoop::Reset();
  auto canvas = GameObject::Create("Page");
  canvas->AddComponent<Canvas>();
  for (int r = 0; r < 30; ++r) {
    auto row = GameObject::Create("Row", canvas.get());
    auto* rt = RectTransform::Of(row.get());
    rt->sizeDelta = {1800, 30};
    rt->SetAnchoredPosition({0, -500.0f + 33.0f * r});
    for (int c = 0; c < 10; ++c) {
      auto cell = GameObject::Create("Cell", row.get());
      auto* crt = RectTransform::Of(cell.get());
      crt->sizeDelta = {170, 30};
      crt->SetAnchoredPosition({-850.0f + 180.0f * c, 0});
      cell->AddComponent<Image>();
    }
  }
  for (auto _ : state) benchmark::DoNotOptimize(EventSystem::Raycast({960, 540}));
  MainLoop::Reset();
}
BENCHMARK(BM_RaycastIntoAPage)->Unit(benchmark::kMicrosecond);

// 200 rows of three labels give 600 texts under nested layout groups: the list stacks the rows,
// and each row places its own labels.
void BM_LayoutOfA200RowList(benchmark::State& state) {
  MainLoop::Reset();
  auto canvas = GameObject::Create("Page");
  canvas->AddComponent<Canvas>();
  auto list = GameObject::Create("List", canvas.get());
  RectTransform::Of(list.get())->sizeDelta = {600, 400};
  list->AddComponent<VerticalLayoutGroup>()->spacing = 4;
  list->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  for (int r = 0; r < 200; ++r) {
    auto row = GameObject::Create("Row", list.get());
    RectTransform::Of(row.get())->sizeDelta = {600, 40};
    auto* h = row->AddComponent<HorizontalLayoutGroup>();
    // The row sets its labels' widths itself, so a rebuild has to ask every text for its size.
    h->childControlWidth = true;
    for (int c = 0; c < 3; ++c) {
      auto label = GameObject::Create("Label", row.get());
      label->AddComponent<Text>()->text = "Rider " + std::to_string(r);
    }
  }
  // Nothing changes between passes; the forced rebuild lays the list out anyway.
  for (auto _ : state) LayoutRebuilder::ForceRebuildLayoutImmediate(list.get());
  MainLoop::Reset();
}
BENCHMARK(BM_LayoutOfA200RowList)->Unit(benchmark::kMicrosecond);

}  // namespace
