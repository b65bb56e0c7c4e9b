// Pictures whose look is the point, compared with stored pictures within a tolerance (anti-
// aliasing and glyph rasterising differ a little between library versions). scripts/refresh-goldens
// writes them anew after an intended change of the look.
#include <cstdlib>
#include <filesystem>

#include "engine/QualitySettings.h"
#include "engine/render/RenderTestSupport.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/WorldView.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"

namespace quorin::engine::render::test {
namespace {

std::filesystem::path GoldenDir() {
  const char* src = std::getenv("QUORIN_SOURCE_DIR");
  return std::filesystem::path(src ? src : ".") / "engine/render/goldens";
}

// Compares `got` with the stored picture `name`, or stores it when refreshing.
void ExpectLooksLike(const Image& got, const std::string& name) {
  auto path = GoldenDir() / name;
  if (std::getenv("QUORIN_REFRESH_GOLDENS")) {
    ASSERT_EQ(got.SaveFile(path.string()), ImageError::None) << path;
    return;
  }
  Image want;
  ASSERT_EQ(Image::LoadFile(path.string(), want), ImageError::None) << "missing golden " << path;
  ASSERT_EQ(want.width(), got.width());
  ASSERT_EQ(want.height(), got.height());
  int64_t total = 0, far = 0;
  for (int y = 0; y < got.height(); ++y)
    for (int x = 0; x < got.width(); ++x) {
      Color32 a = got.GetPixel(x, y), b = want.GetPixel(x, y);
      int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      total += d;
      if (d > 64) ++far;
    }
  double pixels = static_cast<double>(got.width()) * got.height();
  EXPECT_LT(static_cast<double>(total) / pixels, 2.0) << name << ": mean difference";
  EXPECT_LT(static_cast<double>(far) / pixels, 0.01) << name << ": share of pixels far off";
  if (::testing::Test::HasFailure()) got.SaveFile((std::filesystem::temp_directory_path() / ("got-" + name)).string());
}

class GoldenTest : public RenderTest {};

TEST_F(GoldenTest, ARideScreen) {
  // A bend of road with three riders seen from behind the own one, a data panel and a button.
  WorldView world;
  WorldRoad road;
  for (int i = 0; i <= 60; ++i) {
    float s = static_cast<float>(i) * 5;
    Vector3 c{25 * std::sin(s / 80), 0, s};
    road.centre.push_back(c);
    road.right.push_back(c + Vector3{std::cos(s / 80), 0, -0.3f * std::cos(s / 80)});
  }
  world.roads.push_back(road);
  world.riders = [&road](std::vector<WorldRider>& out) {
    out = {{road.centre[2], "Me", true, false}, {road.centre[6], "Ann", false, false},
           {road.centre[12], "Bot", false, true}};
  };
  auto cam = GameObject::Create("RideCamera");
  cam->AddComponent<Camera>();
  cam->transform().SetLocalPosition(road.centre[2] + Vector3{0, 3.5f, -9});
  cam->transform().SetLocalRotation(Quaternion::LookRotation(road.centre[5] - cam->transform().localPosition()));
  renderer->SetWorldView(&world);
  GameObject* canvas = MakeCanvas("Hud");
  GameObject* panel = MakeRect(canvas, "Power", {-60, 35}, {70, 24});
  panel->AddComponent<ui::Image>()->color = {0, 0, 0, 0.6f};
  panel->AddComponent<ui::CanvasGroup>()->alpha = 0.9f;
  auto* label = MakeRect(panel, "Value", {}, {70, 24})->AddComponent<ui::Text>();
  label->text = "245 W";
  label->fontSize = 14;
  label->fontStyle = ui::FontStyle::Bold;
  label->alignment = ui::TextAnchor::MiddleCenter;
  GameObject* btn = MakeRect(canvas, "Pause", {80, -38}, {30, 18});
  btn->AddComponent<ui::Image>()->color = {0.15f, 0.15f, 0.18f, 1};
  btn->AddComponent<ui::Button>();
  ExpectLooksLike(Draw(), "ride_screen.png");
}

// The 3D world through each kind of camera, at 320 x 180: a bend of road over the terrain with
// three riders in their jerseys (and one rowing), seen from the chase camera behind the own
// rider and from an orthographic camera above into its target texture.
class Golden3DTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    AppConfig::Set("renderer", "3d");
    ui::Canvas::SetScreenSize(320, 180);
    renderer = std::make_unique<Renderer>(320, 180);
    if (!gl::GlContext::Shared()) GTEST_SKIP() << "no OpenGL here: " << gl::GlContext::FailureReason();
    for (int i = 0; i <= 80; ++i) {
      float s = static_cast<float>(i) * 5;
      Vector3 c{25 * std::sin(s / 80), 0.02f * s, s};
      road.centre.push_back(c);
      road.right.push_back(c + Vector3{std::cos(s / 80), 0, -0.3f * std::cos(s / 80)});
    }
    world.roads.push_back(road);
    world.riders = [this](std::vector<WorldRider>& out) {
      WorldRider me{road.centre[2], "", true, false}, ann{road.centre[5] + Vector3{1.5f, 0, 0}, "", false, false},
          bot{road.centre[9], "", false, true}, rower{road.centre[14], "", false, false};
      me.jersey = {0.95f, 0.8f, 0.1f, 1};
      me.crankTurns = 0.2f;
      ann.jersey = {0.8f, 0.1f, 0.5f, 1};
      ann.helmet = {1, 1, 1, 1};
      rower.rower = true;
      for (WorldRider* r : {&me, &ann, &bot, &rower}) r->forward = road.centre[6] - road.centre[2];
      out = {me, ann, bot, rower};
    };
    renderer->SetWorldView(&world);
  }
  void TearDown() override {
    AppConfig::Unset("renderer");
    QualitySettings::Reset();
    RenderTest::TearDown();
  }
  WorldRoad road;
  WorldView world;
};

TEST_F(Golden3DTest, TheChaseCamera) {
  auto cam = GameObject::Create("RideCamera");
  cam->AddComponent<Camera>()->farClipPlane = 600;
  cam->transform().SetLocalPosition(road.centre[2] + Vector3{0, 3.5f, -9});
  cam->transform().SetLocalRotation(Quaternion::LookRotation(road.centre[6] - cam->transform().localPosition()));
  Image f = Draw();
  ASSERT_TRUE(renderer->drewWorldIn3D());
  ExpectLooksLike(f, "world3d_chase.png");
}

TEST_F(Golden3DTest, TheOrthographicCameraAboveIntoItsTexture) {
  // The picture of a camera with a target texture is drawn before the frame, in 3D too.
  auto top = GameObject::Create("TopCamera");
  auto* camera = top->AddComponent<Camera>();
  camera->orthographic = true;
  camera->orthographicSize = 40;
  camera->farClipPlane = 1000;
  camera->targetTexture = std::make_shared<RenderTexture>("TopCamera", 320, 180);
  top->transform().SetLocalPosition(road.centre[8] + Vector3{0, 300, 0});
  top->transform().SetLocalRotation(Quaternion::Euler(90, 0, 0));
  Draw();
  ASSERT_NE(camera->targetTexture->texture(), nullptr);
  ASSERT_NE(renderer->world3d(), nullptr) << "drawn through OpenGL";
  ExpectLooksLike(camera->targetTexture->texture()->image(), "world3d_top.png");
}

}  // namespace
}  // namespace quorin::engine::render::test
