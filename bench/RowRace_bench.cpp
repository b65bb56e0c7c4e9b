// The rowing race course: laying out 20 lanes over 3,500 m on the modelled scene (about 7,000
// clones of buoys, boards and lines), beside cloning as many plain scene objects.
#include <benchmark/benchmark.h>

#include "engine/GameObject.h"
#include "engine/MainLoop.h"
#include "rowing/race/UnlimitRowerScene.h"

namespace {

using quorin::UnlimitRowerScene;
using quorin::engine::GameObject;

int CountTree(const GameObject& g) {
  int n = 1;
  for (const auto& c : g.children()) n += CountTree(*c);
  return n;
}

void BM_LayOut20LanesOver3500m(benchmark::State& state) {
  quorin::engine::MainLoop::Reset();
  int made = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto root = GameObject::Create("Course");
    UnlimitRowerScene* s = UnlimitRowerScene::BuildModel(root.get());
    s->matchDistance = 3500;
    const int before = CountTree(*root);
    state.ResumeTiming();
    s->InitScene(20);
    state.PauseTiming();
    made = CountTree(*root) - before;
    GameObject::DestroyImmediate(root.get());
    root.reset();
    state.ResumeTiming();
  }
  state.counters["clones"] = made;
}
BENCHMARK(BM_LayOut20LanesOver3500m)->Unit(benchmark::kMillisecond);

// The same number of plain objects, each made and placed under one parent.
void BM_ClonePlainObjects(benchmark::State& state) {
  quorin::engine::MainLoop::Reset();
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto root = GameObject::Create("Plain");
    auto tpl = GameObject::Create("Template", root.get());
    state.ResumeTiming();
    for (int i = 0; i < n; ++i) {
      GameObject* c = quorin::CloneObject(*tpl, root.get());
      c->transform().SetPosition(tpl->transform().Position() + quorin::engine::Vector3{0, 0, 10.0f * i});
    }
    state.PauseTiming();
    GameObject::DestroyImmediate(root.get());
    root.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ClonePlainObjects)->Arg(7000)->Unit(benchmark::kMillisecond);

}  // namespace
