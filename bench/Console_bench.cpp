// Cost of the diagnostics console: a log line captured from four threads at once, and one frame
// draining a thousand captured lines into the list (folding equal neighbours).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "services/GameHelper.h"

namespace {

using quorin::GameHelper;
using quorin::engine::Log;
using quorin::engine::MainLoop;

GameHelper* Console() {
  static std::shared_ptr<quorin::engine::GameObject> object;
  if (!GameHelper::Instance) {
    Log::SetEcho(false);
    object = quorin::engine::GameObject::Create("GameHelper");
    object->AddComponent<GameHelper>();
    MainLoop::Get().RunFrame();
  }
  return GameHelper::Instance;
}

void BM_ConsoleCaptureLineFourThreads(benchmark::State& state) {
  static GameHelper* console = nullptr;
  if (state.thread_index() == 0) console = Console();
  int i = 0;
  for (auto _ : state) Log::Info("[RIDE] peer ", ++i, " moved");
  if (state.thread_index() == 0 && console) {
    console->Drain();
    console->Clear();
  }
}
BENCHMARK(BM_ConsoleCaptureLineFourThreads)->Threads(4)->UseRealTime();

void BM_ConsoleFrameDrains1000Lines(benchmark::State& state) {
  GameHelper* console = Console();
  console->clampLogCount = true;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 1000; ++i) Log::Info(i % 3 ? "[NET] polled" : "[RIDE] state ", i);
    state.ResumeTiming();
    console->Drain();
  }
  console->Clear();
}
BENCHMARK(BM_ConsoleFrameDrains1000Lines);

}  // namespace
