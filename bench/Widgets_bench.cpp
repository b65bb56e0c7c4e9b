// The recycling list's cost per scroll event of a fling through its data (empty row fill), for a
// long and a short list: the window keeps the cost independent of the data's length.
#include <benchmark/benchmark.h>

#include "engine/GameObject.h"
#include "engine/MainLoop.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "foundation/widgets/RecyclingScrollView.h"

namespace {

using namespace quorin;
using namespace quorin::engine;
using namespace quorin::engine::ui;

void BM_RecyclingListFling(benchmark::State& state) {
  MainLoop::Reset();
  const int entries = static_cast<int>(state.range(0));
  auto canvas = GameObject::Create("Canvas");
  canvas->AddComponent<Canvas>();
  auto view = GameObject::Create("List", canvas.get());
  RectTransform::Of(view.get())->sizeDelta = {400, 600};
  auto content = GameObject::Create("Content", view.get());
  auto* crt = RectTransform::Of(content.get());
  crt->anchorMin = {0, 1};
  crt->anchorMax = {1, 1};
  crt->pivot = {0.5f, 1};
  auto* sr = view->AddComponent<ScrollRect>();
  sr->content = crt;
  sr->horizontal = false;
  auto tmpl = GameObject::Create("Row", canvas.get());
  RectTransform::Of(tmpl.get())->sizeDelta = {400, 100};
  auto* list = view->AddComponent<RecyclingScrollView>();
  list->itemPrefab = tmpl.get();
  int64_t fills = 0;
  list->SetUpdateItemFunc([&fills](GameObject*, int) { ++fills; });
  list->InitScrollViewData(entries);
  const float end = 100.0f * static_cast<float>(entries) - 600;
  float y = 0, step = 60;  // a fling of 3,600 units a second at 60 frames a second
  for (auto _ : state) {
    y += step;
    if (y >= end || y <= 0) step = -step;
    crt->SetAnchoredPosition({0, y});
    list->OnScrollMove();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["rows_refilled_per_event"] = static_cast<double>(fills) / static_cast<double>(state.iterations());
  MainLoop::Reset();
}
BENCHMARK(BM_RecyclingListFling)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
