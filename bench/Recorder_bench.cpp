// One recorded frame of the finish highlight video on one core: the ride screen drawn (the world
// view of a winding road with 30 riders and a result strip over it), converted to YUV and
// encoded to H.264, at the top preset 1280 x 720 (the target is under 36 ms, a 28 fps frame)
// and at the lowest 1024 x 576.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "engine/GameObject.h"
#include "engine/MainLoop.h"
#include "engine/media/Mp4Recorder.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

using namespace quorin::engine;

void BM_RecordFrame(benchmark::State& state) {
  int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1)),
      fps = static_cast<int>(state.range(2));
  MainLoop::Reset();
  ui::Canvas::SetScreenSize(static_cast<float>(w), static_cast<float>(h));
  render::WorldView world;
  render::WorldRoad road;
  for (int i = 0; i <= 800; ++i) {
    float s = static_cast<float>(i) * 5;
    Vector3 c{40 * std::sin(s / 150), 3 * std::sin(s / 200), s};
    road.centre.push_back(c);
    road.right.push_back(c + Vector3{1, 0, 0});
  }
  world.roads.push_back(road);
  std::vector<render::WorldRider> riders;
  for (int i = 0; i < 30; ++i)
    riders.push_back(
        {road.centre[static_cast<size_t>(2 + i * 3)], "Rider " + std::to_string(i), i == 0});
  world.riders = [&riders](std::vector<render::WorldRider>& out) { out = riders; };
  auto cam = GameObject::Create("EndCamera");
  cam->AddComponent<render::Camera>();
  auto strip = GameObject::Create("SelfMatchView");
  strip->AddComponent<ui::Canvas>()->sortingOrder = 5;
  auto bar = GameObject::Create("TopRank", strip.get());
  auto* rt = ui::RectTransform::Of(bar.get());
  rt->sizeDelta = {600, 80};
  rt->SetAnchoredPosition({0, 250});
  bar->AddComponent<ui::Image>()->color = {0, 0, 0, 0.6f};
  auto label = GameObject::Create("Rank", bar.get());
  ui::RectTransform::Of(label.get())->sizeDelta = {560, 60};
  auto* t = label->AddComponent<ui::Text>();
  t->SetText("A1B  Results 0:04:27.96");
  t->fontSize = 36;

  render::Renderer renderer(w, h);
  renderer.SetWorldView(&world);
  std::string folder = (std::filesystem::temp_directory_path() / "quorin-recorder-bench").string();
  auto rec = Mp4Recorder::Create(
      {w, h, static_cast<float>(fps), 0, 0, w > 1100 ? 10'000'000 : 5'000'000, 2}, folder);
  if (!rec) {
    state.SkipWithError("recorder did not start");
    return;
  }
  float z = 0;
  for (auto _ : state) {
    z += 0.4f;  // the camera moves as in a shot, so every frame differs
    cam->transform().SetLocalPosition({0, 3.5f, z});
    renderer.DrawFrame();
    rec->CommitFrame(renderer.FrameImage());
    rec->Drain();
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  rec.reset();
  std::filesystem::remove_all(folder);
  MainLoop::Reset();
  ui::Canvas::SetScreenSize(1920, 1080);
}
BENCHMARK(BM_RecordFrame)
    ->Args({1280, 720, 28})
    ->Args({1024, 576, 24})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
