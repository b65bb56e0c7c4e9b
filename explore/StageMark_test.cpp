// A stage gate drawn in the world: in 3D it stands across the road as two posts and a beam
// shining in its colour (its lit colour while it flashes), and the flat drawing of the 2D view is left out over it;
// in the 2D view it is drawn as before.
#include "explore/StageMark.h"

#include "engine/render/RenderTestSupport.h"
#include "engine/render/gl/GlContext.h"

namespace quorin {
namespace {

using namespace engine;
using namespace engine::render;

class StageMarkTest : public render::test::RenderTest {
 protected:
  static constexpr int kW3 = 320, kH3 = 180;
  void SetUp() override {
    RenderTest::SetUp();
    AppConfig::Set("renderer", "3d");
    ui::Canvas::SetScreenSize(kW3, kH3);
    renderer = std::make_unique<Renderer>(kW3, kH3);
    WorldRoad road;
    for (int z = -20; z <= 400; z += 10) {
      road.centre.push_back({0, 0, static_cast<float>(z)});
      road.right.push_back({1, 0, static_cast<float>(z)});
    }
    view.roads = {road};
    renderer->SetWorldView(&view);
    cam = GameObject::Create("RideCamera");
    camera = cam->AddComponent<Camera>();
    cam->transform().SetLocalPosition({0, 2.5f, -8});
    gate = GameObject::Create("StartGate");
    gate->transform().SetLocalPosition({0, 0, 20});
    mark = gate->AddComponent<StageMark>();
    mark->look = kStartGateLook;
  }
  void TearDown() override {
    gate.reset();
    AppConfig::Unset("renderer");
    RenderTest::TearDown();
  }
  Color32 At(const Image& f, Vector3 p) {
    Vector2 s;
    EXPECT_TRUE(camera->WorldToScreen(p, {0, 0, kW3, kH3}, &s));
    return f.GetPixel(static_cast<int>(s.x), static_cast<int>(s.y));
  }
  WorldView view;
  std::shared_ptr<GameObject> cam, gate;
  Camera* camera = nullptr;
  StageMark* mark = nullptr;
};

TEST_F(StageMarkTest, AGateStandsAcrossTheRoadInItsColourIn3DAndIn2D) {
  if (!render::gl::GlContext::Shared()) GTEST_SKIP() << "no OpenGL here";
  // In its colour, as the flat view draws it.
  auto green = [](Color32 c) {
    Color g = kStartGateLook.color;
    return std::abs(c.r - g.r * 255) < 12 && std::abs(c.g - g.g * 255) < 12 && std::abs(c.b - g.b * 255) < 12;
  };
  Image f = Draw();
  ASSERT_TRUE(renderer->drewWorldIn3D());
  EXPECT_TRUE(green(At(f, {-4.6f, 2.5f, 20}))) << "the left post";
  EXPECT_TRUE(green(At(f, {4.6f, 1.0f, 20}))) << "the right post";
  EXPECT_TRUE(green(At(f, {0, 4.6f, 20}))) << "the beam over the road";
  Color32 under = At(f, {0, 2.0f, 20});
  EXPECT_FALSE(green(under)) << "open under the beam: no flat line drawn over the 3D picture";
  // Lit while it flashes.
  mark->SetEmission(true);
  Color32 lit = At(Draw(), {0, 4.6f, 20});
  EXPECT_NEAR(lit.r, 0.75f * 255, 12) << "the lit colour";
  EXPECT_NEAR(lit.g, 255, 12);
  EXPECT_NEAR(lit.b, 0.3f * 255, 12);
  // Gone with its object.
  gate->SetActive(false);
  EXPECT_FALSE(green(At(Draw(), {-4.6f, 2.5f, 20})));
}

TEST_F(StageMarkTest, TheFlatViewStillDrawsTheGate) {
  AppConfig::Set("renderer", "2d");
  Image f = Draw();
  ASSERT_FALSE(renderer->drewWorldIn3D());
  Color32 beam = At(f, {0, 5, 20});
  EXPECT_GT(beam.g, beam.r + 60) << "the gate's outline in 2D";
}

}  // namespace
}  // namespace quorin
