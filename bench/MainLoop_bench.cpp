// One frame of the main loop with 10,000 active components and 1,000 pending delayed calls.
#include <benchmark/benchmark.h>

#include "engine/GameObject.h"
#include "engine/MainLoop.h"

namespace {

using namespace quorin::engine;

// Spinner gives each of 10,000 objects a small real Update, so a frame costs the walk over the
// components plus a little work in each.
struct Spinner : Component {
  float angle = 0;
  void Update() override { angle += 1.5f * static_cast<float>(Time::deltaTime()); }
};

void BM_FrameWithComponentsAndDelays(benchmark::State& state) {
  MainLoop::Reset();
  auto root = GameObject::Create("Root");
  std::vector<std::shared_ptr<GameObject>> objects;
  for (int i = 0; i < 10000; ++i) {
    auto go = GameObject::Create("Obj", root.get());
    go->AddComponent<Spinner>();
    objects.push_back(go);
  }
  // A wait of 1e9 seconds does not end during the run, so all 1,000 calls stay pending in every
  // timed frame. The lambda captures nothing, so the coroutine does not depend on the temporary
  // closure.
  for (int i = 0; i < 1000; ++i)
    StartRoutine([]() -> Task<void> { co_await WaitSeconds(1e9); }());
  // One frame runs untimed, so first-frame work stays out of the result.
  MainLoop::Get().RunFrame();
  for (auto _ : state) MainLoop::Get().RunFrame();
  state.counters["components"] = static_cast<double>(MainLoop::Get().ActiveComponentCount());
  MainLoop::Reset();
}
BENCHMARK(BM_FrameWithComponentsAndDelays)->Unit(benchmark::kMicrosecond);

}  // namespace
