// The highlight video's podium in the 3D world: while shown it stands at its place before its
// share cameras, its backdrop carrying the podium picture above the winner's step (a pixel
// probe of a headless frame through each share camera); hidden, or with the show gone, it is
// no longer drawn.
#include "results/share/SceneRaceShow.h"

#include <gtest/gtest.h>

#include "engine/AppConfig.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/GlContext.h"
#include "engine/ui/Canvas.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using engine::Color32;
using engine::Vector3;

class SceneRaceShowTest : public quorin::testing::EngineTest {
 protected:
  static constexpr int kW = 240, kH = 136;
  void TearDown() override {
    SceneRaceShow::backdropPicture = nullptr;
    engine::AppConfig::Unset("renderer");
    engine::ui::Canvas::SetScreenSize(1920, 1080);
    EngineTest::TearDown();
  }
};

TEST_F(SceneRaceShowTest, ThePodiumStandsBeforeItsShareCamerasWithTheBackdropsPicture) {
  auto picture = std::make_shared<engine::Texture2D>(
      engine::Image(16, 8, Color32{40, 200, 60, 255}), "podium");
  SceneRaceShow::backdropPicture = [&] { return picture; };
  auto host = engine::GameObject::Create("Recording");
  auto show = std::make_unique<SceneRaceShow>(host.get());
  engine::AppConfig::Set("renderer", "3d");
  engine::ui::Canvas::SetScreenSize(kW, kH);
  engine::render::Renderer renderer(kW, kH);
  engine::render::WorldView view;
  engine::render::WorldRoad road;
  for (int z = -50; z <= 500; z += 10) {
    road.centre.push_back({0, 0, static_cast<float>(z)});
    road.right.push_back({1, 0, static_cast<float>(z)});
  }
  view.roads = {road};
  renderer.SetWorldView(&view);
  if (!engine::render::gl::GlContext::Shared())
    GTEST_SKIP() << "no OpenGL here: " << engine::render::gl::GlContext::FailureReason();

  bool shown = false;
  show->ShowPodium([&] { shown = true; }, nullptr);
  ASSERT_TRUE(shown);
  std::vector<engine::render::Camera*> cameras = show->PodiumCameras();
  ASSERT_EQ(cameras.size(), 2u);
  const Vector3 podium{0, 1000, 0};
  auto green = [](Color32 c) { return c.g > c.r + 80 && c.g > c.b + 80; };
  auto probe = [&](engine::render::Camera* camera, Vector3 at) {
    int depth = camera->depth;
    camera->depth = 100;  // the shot's camera, as the recording takes it
    renderer.DrawFrame();
    camera->depth = depth;
    EXPECT_TRUE(renderer.drewWorldIn3D());
    engine::Vector2 s;
    EXPECT_TRUE(camera->WorldToScreen(at, {0, 0, kW, kH}, &s));
    return renderer.FrameImage().GetPixel(static_cast<int>(s.x), static_cast<int>(s.y));
  };
  // Above the winner's step, the backdrop's picture; the step itself white with its number, in
  // front of it.
  for (auto* camera : cameras) {
    EXPECT_TRUE(green(probe(camera, podium + Vector3{0, 3.2f, 1.45f})))
        << camera->gameObject()->name();
    Color32 step = probe(camera, podium + Vector3{0.6f, 0.5f, -0.72f});
    EXPECT_GT(std::min({step.r, step.g, step.b}), 120)
        << "the first step, " << camera->gameObject()->name();
    EXPECT_LT(std::max({step.r, step.g, step.b}) - std::min({step.r, step.g, step.b}), 25)
        << "white, in shade";
    // Its number in gold in the middle of its face.
    Color32 number = probe(camera, podium + Vector3{0, 0.5f, -0.72f});
    EXPECT_GT(number.r, number.b + 60) << "the first step's gold number, " << camera->gameObject()->name();
  }
  // Without a podium picture the backdrop keeps its own dark blue.
  picture.reset();
  Color32 plain = probe(cameras[0], podium + Vector3{0, 3.2f, 1.45f});
  EXPECT_FALSE(green(plain));
  EXPECT_GT(plain.b, plain.r);
  EXPECT_LT(plain.r + plain.g + plain.b, 3 * 110);
  // Hidden, then gone with the show: nothing of it in the world.
  show->HidePodium();
  std::vector<engine::render::WorldBox> boxes;
  engine::render::WorldView::CollectBoxes(*cameras[0], boxes);
  EXPECT_TRUE(boxes.empty());
  show->ShowPodium(nullptr, nullptr);
  engine::render::WorldView::CollectBoxes(*cameras[0], boxes);
  EXPECT_GE(boxes.size(), 4u);  // the three steps and the backdrop, on their stage
  show.reset();
  loop().RunFrames(1);
  boxes.clear();
  auto camObject = engine::GameObject::Create("Camera");
  engine::render::WorldView::CollectBoxes(*camObject->AddComponent<engine::render::Camera>(),
                                          boxes);
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace quorin
