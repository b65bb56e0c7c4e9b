// Bullet comments on one core: a second of 1,000 incoming comments parsed and queued, and one
// production frame of the lanes panel with 20 running rows (target under 50 µs a frame).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "net/session/SessionRide.h"
#include "ride/hud/voice/BulletScreenUI.h"
#include "shell/MessageHub.h"
#include "services/voice/BulletScreenManager.h"

namespace {

using namespace quorin;

void BulletScreenThousandIncoming(benchmark::State& state) {
  engine::Log::SetEcho(false);
  std::vector<std::string> bodies;
  for (int i = 0; i < 1000; ++i)
    bodies.push_back(nlohmann::json{{"bsString", "Keep the pace " + std::to_string(i)},
                                    {"uid", 1000 + i},
                                    {"distance", 1234.5 + i},
                                    {"avatarId", "av" + std::to_string(i)},
                                    {"userName", "Rider " + std::to_string(i)}}
                         .dump());
  MessageHub hub;  // outlives the manager, which leaves it when it goes
  BulletScreenManager manager;
  manager.Listen(hub);
  for (auto _ : state) {
    for (auto& body : bodies) {
      BulletScreenMsg m;
      m.data = nlohmann::json::parse(body, nullptr, false);
      hub.Publish(m);
    }
    benchmark::DoNotOptimize(manager.contentQueue.size());
    manager.contentQueue.clear();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BulletScreenThousandIncoming)->Unit(benchmark::kMicrosecond);

void BulletScreenFrameTwentyRows(benchmark::State& state) {
  engine::MainLoop::Reset();
  engine::Log::SetEcho(false);
  auto& loop = engine::MainLoop::Get();
  BulletScreenManager manager;
  manager.speed = 1e6f;  // rows stay on screen for the whole run
  auto hud = engine::GameObject::Create("Hud");
  BulletScreenUI* panel = BulletScreenUI::Create(hud.get(), 4, 1600);
  panel->manager = &manager;
  panel->matchType = [] { return MatchType::Competition; };
  panel->ownDistance = [] { return 1500.0f; };
  for (int i = 0; i < 20; ++i) {
    BulletScreenInfo info;
    info.content = "Comment " + std::to_string(i);
    info.uid = 10 + i;
    info.userName = "Rider";
    info.distance = 100.0f * static_cast<float>(i);
    manager.contentQueue.push_back(info);
  }
  loop.RunFrame(0.5);
  for (int i = 0; i < 25; ++i) loop.RunFrame(0.1);
  if (panel->activeBulletScreenItems.size() != 20) state.SkipWithError("the rows did not start");
  for (auto _ : state) {
    // One frame: every row moves and the producer looks at the (empty) queue.
    loop.RunFrame(1.0 / 60);
    benchmark::DoNotOptimize(panel->activeBulletScreenItems.data());
  }
  engine::MainLoop::Reset();
}
BENCHMARK(BulletScreenFrameTwentyRows)->Unit(benchmark::kMicrosecond);

}  // namespace
