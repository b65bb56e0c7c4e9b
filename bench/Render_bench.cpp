// Drawing one full ride screen on one core: the world view (a winding road and two branches seen
// from the camera behind the rider, 30 riders with name tags), a display root of data panels and a page
// of wrapped text, at 1920 x 1080 and at 1280 x 720. The target is under 8 ms a frame (half of a
// 60 fps frame). Then the same screen at each graphics level. These draw the 2D world view; the
// pairs draw a 1280 x 720 and a 1920 x 1080 ride frame with 100 riders in 3D (OpenGL on the
// software rasteriser here) and in 2D, for the ratio of the two, and a crowd of 2,000 in 3D; and
// the 1280 x 720 frame drawn and shown by a window with its own GL context (the world straight
// into the window, the UI blended over it), on the display there is or a private Xvfb.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/AppConfig.h"
#include "engine/GameObject.h"
#include "engine/MainLoop.h"
#include "engine/QualitySettings.h"
#include "engine/image/Image.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Terrain.h"
#include "engine/render/Window.h"
#include "engine/render/gl/WorldRenderer3D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "testing/XvfbServer.h"

namespace {

using namespace quorin::engine;
using namespace quorin::engine::ui;

GameObject* Box(GameObject* parent, Vector2 anchor, Vector2 pos, Vector2 size) {
  auto go = GameObject::Create("Box", parent);
  auto* rt = RectTransform::Of(go.get());
  rt->anchorMin = rt->anchorMax = rt->pivot = anchor;
  rt->sizeDelta = size;
  rt->SetAnchoredPosition(pos);
  return go.get();
}

Text* Label(GameObject* parent, Vector2 anchor, Vector2 pos, Vector2 size, const std::string& s, int fontSize,
            bool bold = false) {
  auto* t = Box(parent, anchor, pos, size)->AddComponent<Text>();
  t->text = s;
  t->fontSize = fontSize;
  t->fontStyle = bold ? FontStyle::Bold : FontStyle::Normal;
  t->alignment = TextAnchor::MiddleCenter;
  return t;
}

// The display root: a top bar of six figures, a ranking list of ten rows under a mask, buttons.
void BuildHud(GameObject* root) {
  const char* names[6] = {"SPEED", "POWER", "CADENCE", "HEART RATE", "DISTANCE", "TIME"};
  const char* values[6] = {"32.4 km/h", "245 W", "88 rpm", "151 bpm", "12.84 km", "0:24:17"};
  for (int i = 0; i < 6; ++i) {
    GameObject* panel = Box(root, {0, 1}, {20.0f + 205.0f * i, -20}, {195, 96});
    panel->AddComponent<ui::Image>()->color = {0, 0, 0, 0.55f};
    Label(panel, {0.5f, 1}, {0, -6}, {185, 28}, names[i], 16)->color = {0.8f, 0.8f, 0.8f, 1};
    Label(panel, {0.5f, 0}, {0, 8}, {185, 52}, values[i], 30, true);
  }
  GameObject* list = Box(root, {1, 1}, {-20, -140}, {340, 420});
  list->AddComponent<ui::Image>()->color = {0, 0, 0, 0.45f};
  list->AddComponent<RectMask2D>();
  for (int r = 0; r < 12; ++r) {
    GameObject* row = Box(list, {0, 1}, {0, -36.0f * r}, {340, 34});
    row->AddComponent<ui::Image>()->color = r == 3 ? Color{1, 0.41f, 0.29f, 0.8f} : Color{1, 1, 1, 0.06f};
    Label(row, {0, 0.5f}, {10, 0}, {40, 30}, std::to_string(r + 1), 18, true);
    Label(row, {0, 0.5f}, {60, 0}, {190, 30}, "Rider " + std::to_string(2001 + r), 18);
    Label(row, {1, 0.5f}, {-10, 0}, {80, 30}, "+" + std::to_string(12 * r) + " m", 18);
  }
  for (int b = 0; b < 4; ++b) {
    GameObject* go = Box(root, {0, 0}, {20.0f + 110.0f * b, 20}, {96, 96});
    auto* img = go->AddComponent<ui::Image>();
    img->color = {0.15f, 0.15f, 0.18f, 0.9f};
    go->AddComponent<Button>()->targetGraphic = img;
    Label(go, {0.5f, 0.5f}, {0, 0}, {90, 40}, b == 0 ? "Pause" : "Menu", 18, true);
  }
}

// A page of text: a panel with a title and a long paragraph wrapped at its width.
void BuildPage(GameObject* root) {
  GameObject* page = Box(root, {0.5f, 0.5f}, {0, -60}, {760, 520});
  page->AddComponent<CanvasGroup>()->alpha = 0.95f;
  page->AddComponent<ui::Image>()->color = {0.08f, 0.08f, 0.1f, 0.85f};
  Label(page, {0.5f, 1}, {0, -16}, {720, 44}, "Route description", 30, true);
  std::string body;
  for (int i = 0; i < 14; ++i)
    body += "The climb starts after the second bridge and rises for 3.4 km at an average of 6 percent. ";
  auto* t = Label(page, {0.5f, 0}, {0, 16}, {720, 430}, body, 18);
  t->alignment = TextAnchor::UpperLeft;
}

// The ride screen of w x h screen units drawn into `scale` times as many pixels each way; with a
// terrain of the level's detail when `level` is 0..2; `riderCount` riders, the world drawn by the
// `kind` of renderer ("2d" or "3d"); `inWindow`: drawn and shown by a window of the frame's size.
void DrawRide(benchmark::State& state, int w, int h, float scale = 1, int level = -1, int riderCount = 30,
              const char* kind = "2d", bool inWindow = false) {
  MainLoop::Reset();
  AppConfig::Set("renderer", kind);
  std::unique_ptr<quorin::testing::XvfbServer> xvfb;  // goes after the window
  render::Window window;
  if (inWindow) {
    std::string display, why;
    if (!std::getenv("DISPLAY")) {
      xvfb = std::make_unique<quorin::testing::XvfbServer>();
      if (!xvfb->Start("2000x1200x24", &display, &why)) {
        state.SkipWithError(why.c_str());
        AppConfig::Unset("renderer");
        return;
      }
      setenv("DISPLAY", display.c_str(), 1);
    }
    bool open = window.Open("Quorin", w, h, &why);
    if (xvfb) unsetenv("DISPLAY");
    if (!open || !window.usesOpenGL()) {
      state.SkipWithError(open ? "the window has no OpenGL context" : why.c_str());
      AppConfig::Unset("renderer");
      return;
    }
  }
  Canvas::SetScreenSize(static_cast<float>(w), static_cast<float>(h));
  std::shared_ptr<GameObject> terrain;
  if (level >= 0) {
    const float grass[3] = {0.2f, 0.5f, 1.0f}, error[3] = {20, 10, 5};
    terrain = GameObject::Create("Terrain");
    auto* t = terrain->AddComponent<render::Terrain>();
    t->detailObjectDensity = grass[level];
    t->heightmapPixelError = error[level];
  }
  render::WorldView world;
  // A winding road 4 km long ahead of the rider and two roads branching off it, key points every
  // 5 m (as the route assets sample them).
  for (int r = 0; r < 3; ++r) {
    render::WorldRoad road;
    road.width = 10;
    float branchAt = 600.0f * static_cast<float>(r), side = r == 1 ? 1.0f : -1.0f;
    for (int i = 0; i <= 800; ++i) {
      float s = static_cast<float>(i) * 5;
      float x = 40 * std::sin(s / 150), z = s;
      if (r > 0) {  // leaves the main road at branchAt and bends away to one side
        z = branchAt + s * 0.8f;
        x = 40 * std::sin(branchAt / 150) + side * s * 0.6f + 25 * std::sin(s / 90);
      }
      Vector3 c{x, 3 * std::sin(s / 200), z};
      road.centre.push_back(c);
      road.right.push_back(c + Vector3{1, 0, 0});
    }
    world.roads.push_back(road);
  }
  std::vector<render::WorldRider> riders;
  for (int i = 0; i < riderCount; ++i) {
    // Up to 30 in a line along the road, more side by side in rows of three.
    const Vector3& c = world.roads[0].centre[static_cast<size_t>(2 + (i < 30 ? i * 3 : 2 + (i - 30) / 3))];
    Vector3 across = i < 30 ? Vector3{} : Vector3{static_cast<float>((i - 30) % 3) - 1.0f, 0, 0} * 2.5f;
    render::WorldRider r{c + across, "Rider " + std::to_string(2001 + i), i == 0, i > 24};
    r.crankTurns = 0.1f * static_cast<float>(i);
    riders.push_back(r);
  }
  world.riders = [&riders](std::vector<render::WorldRider>& out) { out = riders; };
  auto cam = GameObject::Create("RideCamera");
  auto* camera = cam->AddComponent<render::Camera>();
  Vector3 at{0, 0, 10}, next{0, 0, 11};
  Vector3 fwd = (next - at).Normalized();
  cam->transform().SetLocalPosition(at - fwd * 9 + Vector3{0, 3.5f, 0});
  cam->transform().SetLocalRotation(Quaternion::LookRotation(at + fwd * 14 - cam->transform().localPosition()));
  (void)camera;
  auto hud = GameObject::Create("GameUIRoot");
  hud->AddComponent<Canvas>()->sortingOrder = 0;
  BuildHud(hud.get());
  auto page = GameObject::Create("PageCanvas");
  page->AddComponent<Canvas>()->sortingOrder = 10;
  BuildPage(page.get());
  render::Renderer renderer(static_cast<int>(static_cast<float>(w) * scale), static_cast<int>(static_cast<float>(h) * scale));
  renderer.SetWorldView(&world);
  auto draw = [&] {
    if (inWindow) window.DrawAndPresent(renderer);
    else renderer.DrawFrame();
  };
  draw();
  if ((std::string(kind) == "3d") != renderer.drewWorldIn3D()) {
    state.SkipWithError("the world was not drawn by the renderer asked for");
    AppConfig::Unset("renderer");
    return;
  }
  const std::vector<render::WorldRider> first = riders;
  for (auto _ : state) {
    // The riders move on as in a ride: the cranks and wheels turn each frame.
    for (auto& r : riders) r.crankTurns += 0.03f;
    draw();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // QUORIN_BENCH_FRAMES=DIR keeps each screen's frame as DIR/NAME.png, to compare pictures
  // between builds: drawn once more with the riders as they started, whatever the iterations.
  if (const char* dir = std::getenv("QUORIN_BENCH_FRAMES")) {
    riders = first;
    draw();
    std::string name = std::string(kind) + "-" + std::to_string(riderCount) + "-" + std::to_string(renderer.width()) +
                       "x" + std::to_string(renderer.height()) + (level >= 0 ? "-level" + std::to_string(level) : "") +
                       (inWindow ? "-window" : "");
    renderer.FrameImage().SaveFile(std::string(dir) + "/" + name + ".png");
  }
  if (const auto* w3 = renderer.world3d()) {  // the riders at each detail in the last frame
    state.counters["near"] = w3->ridersAt(render::gl::Detail::Near);
    state.counters["mid"] = w3->ridersAt(render::gl::Detail::Mid);
    state.counters["far"] = w3->ridersAt(render::gl::Detail::Far);
    state.counters["dot"] = w3->ridersAt(render::gl::Detail::Dot);
    state.counters["unseen"] = w3->ridersUnseen();
    state.counters["trees"] = w3->treesDrawn();
    if (w3->riders()) state.counters["rider_vertices"] = static_cast<double>(w3->riders()->lastVertices());
  }
  AppConfig::Unset("renderer");
  MainLoop::Reset();
  Canvas::SetScreenSize(1920, 1080);
}

void BM_DrawRideScreen(benchmark::State& state) {
  DrawRide(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}
BENCHMARK(BM_DrawRideScreen)->Args({1920, 1080})->Args({1280, 720})->Unit(benchmark::kMillisecond);

// The same screen at each graphics level as the app applies it (preset, fog at the high level,
// post-processing on at the high level, far plane 700 or 900 m, resolution factor 0.6, 0.8, 1
// of 1920 x 1080, with a terrain at the level's grass and hill detail).
void BM_DrawRideScreenAtLevel(benchmark::State& state) {
  int level = static_cast<int>(state.range(0));
  const float factor[3] = {0.6f, 0.8f, 1.0f};
  QualitySettings::Reset();
  QualitySettings::SetQualityLevel(level);
  QualitySettings::SetFog(level == 2);
  QualitySettings::SetMainCameraPostProcessing(level == 2);
  QualitySettings::SetMainCameraFarClip(level == 2 ? 900 : 700);
  DrawRide(state, 1920, 1080, factor[level], level);
  QualitySettings::Reset();
}
BENCHMARK(BM_DrawRideScreenAtLevel)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A 1280 x 720 ride frame with 100 riders, the world in 3D (arg 1) and in 2D (arg 0).
void BM_DrawRideFrame100Riders(benchmark::State& state) {
  DrawRide(state, 1280, 720, 1, -1, 100, state.range(0) ? "3d" : "2d");
}
BENCHMARK(BM_DrawRideFrame100Riders)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The 1280 x 720 ride frame with 100 riders in 3D, drawn and shown by a window through its own
// GL context.
void BM_DrawRideFrame100RidersWindow(benchmark::State& state) {
  DrawRide(state, 1280, 720, 1, -1, 100, "3d", true);
}
BENCHMARK(BM_DrawRideFrame100RidersWindow)->Unit(benchmark::kMillisecond);

// The same ride frame at 1920 x 1080, in 3D (arg 1) and in 2D (arg 0).
void BM_DrawRideFrame100RidersFullHd(benchmark::State& state) {
  DrawRide(state, 1920, 1080, 1, -1, 100, state.range(0) ? "3d" : "2d");
}
BENCHMARK(BM_DrawRideFrame100RidersFullHd)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// A crowd of 2,000 riders along 3 km of the road in 3D at 1920 x 1080 and 1280 x 720: the near
// ones whole, the others as boxes or one box each.
void BM_DrawRideFrame2000Riders(benchmark::State& state) {
  DrawRide(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 1, -1, 2000, "3d");
}
BENCHMARK(BM_DrawRideFrame2000Riders)->Args({1920, 1080})->Args({1280, 720})->Unit(benchmark::kMillisecond);

}  // namespace
