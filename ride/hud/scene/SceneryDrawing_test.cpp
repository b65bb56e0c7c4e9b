// The scenery and the number cards in the 3D world, by pixel probes on the software rasteriser:
// the aeroplane where its circuit puts it and where it flies on to, an advert board showing its
// sponsor material's picture, a billboard facing the camera from two sides, and a race rider's
// number plate on the rider's back.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/Log.h"
#include "engine/render/RenderTestSupport.h"
#include "engine/render/gl/GlContext.h"
#include "ride/bike/NumberCardController.h"
#include "ride/hud/scene/FollowCameras.h"
#include "ride/hud/scene/WorldScenery.h"

namespace quorin {
namespace {

using engine::Color32;
using engine::GameObject;
using engine::Image;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using engine::render::Camera;
using nlohmann::json;

std::shared_ptr<engine::Texture2D> Solid(Color32 c) { return std::make_shared<engine::Texture2D>(Image(8, 8, c)); }

class SceneryDrawingTest : public engine::render::test::RenderTest {
 protected:
  static constexpr int kW3 = 320, kH3 = 180;
  void SetUp() override {
    RenderTest::SetUp();
    engine::Log::SetEcho(false);
    engine::AppConfig::Set("renderer", "3d");
    engine::ui::Canvas::SetScreenSize(kW3, kH3);
    renderer = std::make_unique<engine::render::Renderer>(kW3, kH3);
    engine::render::WorldRoad road;
    for (int z = -20; z <= 600; z += 10) {
      road.centre.push_back({0, 0, static_cast<float>(z)});
      road.right.push_back({1, 0, static_cast<float>(z)});
    }
    view.roads = {road};
    view.riders = [this](std::vector<engine::render::WorldRider>& out) { out = riders; };
    renderer->SetWorldView(&view);
    cam = GameObject::Create("RideCamera");
    camera = cam->AddComponent<Camera>();
    camera->farClipPlane = 800;
    WorldScenery::pictureNamed = [](const std::string& name) {
      return name == "bb" ? Solid({200, 40, 200, 255}) : nullptr;
    };
    terrain = GameObject::Create("Terrain");
  }
  void TearDown() override {
    terrain.reset();
    WorldScenery::pictureNamed = nullptr;
    engine::AppConfig::Unset("renderer");
    engine::Log::SetEcho(true);
    RenderTest::TearDown();
  }
  bool NoGl() { return !engine::render::gl::GlContext::Shared(); }
  void Look(Vector3 from, Vector3 at) {
    cam->transform().SetLocalPosition(from);
    cam->transform().SetLocalRotation(Quaternion::LookRotation(at - from));
  }
  Vector2 Screen(Vector3 p) {
    Vector2 s;
    EXPECT_TRUE(camera->WorldToScreen(p, {0, 0, kW3, kH3}, &s));
    return s;
  }
  Color32 At(const Image& f, Vector3 p) {
    Vector2 s = Screen(p);
    return f.GetPixel(static_cast<int>(s.x), static_cast<int>(s.y));
  }
  Image Frame() {
    Image f = Draw();
    EXPECT_TRUE(renderer->drewWorldIn3D());
    return f;
  }
  // Light grey to white, lit or in the shade.
  static bool Whitish(Color32 c) { return std::min({c.r, c.g, c.b}) > 120 && std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) < 40; }
  static bool Magenta(Color32 c) { return c.r > c.g + 50 && c.b > c.g + 50; }
  // Whether two pictures differ at a point (something stands there in one of them).
  static bool Differs(Color32 a, Color32 b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60; }
  static bool Green(Color32 c) { return c.g > c.r + 60 && c.g > c.b + 60; }

  engine::render::WorldView view;
  std::vector<engine::render::WorldRider> riders;
  std::shared_ptr<GameObject> cam, terrain;
  Camera* camera = nullptr;
};

TEST_F(SceneryDrawingTest, TheAeroplaneFliesItsCircuitAndTheBoardShowsItsSponsorPicture) {
  if (NoGl()) GTEST_SKIP() << "no OpenGL here";
  json d = {{"scenery",
             {{"planes", json::array({{{"speed", 0},
                                       {"points", json::array({json::array({0, 40, 200}), json::array({200, 40, 200}),
                                                               json::array({200, 40, 400})})}}})},
              {"adverts", json::array({{{"at", json::array({8, 0, 30})},
                                        {"texture", "Ad_Roll"},
                                        {"facing", json::array({-1, 0, 0})}}})}}}};
  WorldScenery* s = WorldScenery::Build(terrain.get(), d);
  ASSERT_NE(s, nullptr);
  engine::MainLoop::Get().RunFrame(0.02);  // the plane goes to its first way point
  const Vector3 first{0, 40, 200};
  Look({0, 2.5f, -8}, first);
  Image f = Frame();
  s->gameObject()->SetActive(false);
  Image bare = Frame();
  s->gameObject()->SetActive(true);
  // The plane's underside, a grey in the sky's shade, where the circuit starts; sky above it.
  EXPECT_TRUE(Differs(At(f, first), At(bare, first))) << "the plane at its first way point";
  EXPECT_TRUE(Whitish(At(f, first)));
  EXPECT_FALSE(Differs(At(f, first + Vector3{0, 12, 0}), At(bare, first + Vector3{0, 12, 0}))) << "sky above it";
  // It flies on along its circuit when a picture is made: drawn where it is now, gone from
  // where it was. The frames alone leave it where it was.
  s->planes[0]->speed = 40;
  engine::MainLoop::Get().RunFor(1.5);
  EXPECT_LT(Vector3::Distance(s->planes[0]->target->Position(), first), 1e-3f) << "moved without a picture";
  Frame();
  Vector3 now = s->planes[0]->target->Position();
  ASSERT_GT(Vector3::Distance(now, first), 40);
  Look({0, 2.5f, -8}, now);
  f = Frame();
  s->gameObject()->SetActive(false);
  bare = Frame();
  s->gameObject()->SetActive(true);
  EXPECT_TRUE(Differs(At(f, now), At(bare, now)));
  EXPECT_FALSE(Differs(At(f, first), At(bare, first)));

  // The board stands at its place facing the road, plain until the sponsor's picture arrives.
  engine::GameObject* board = s->adverts->AdvertiseList_751[0];
  const Vector3 face{8, 2.2f, 30};
  Look({-6, 2.2f, 30}, face);
  f = Frame();
  EXPECT_TRUE(Whitish(At(f, face)));
  board->GetComponent<engine::MeshRenderer>()->sharedMaterial->SetTexture("_MainTex", Solid({30, 190, 60, 255}));
  f = Frame();
  EXPECT_TRUE(Green(At(f, face)));
  EXPECT_TRUE(Green(At(f, face + Vector3{0, 0, 2.4f}))) << "three metres each side of its middle";
  EXPECT_FALSE(Green(At(f, face + Vector3{0, 0, 3.6f})));
  // Hidden in a partner event's race: nothing stands there.
  board->SetActive(false);
  EXPECT_FALSE(Green(At(Frame(), face)));
}

// A sweep's arms in the palette's colours where they point, a buoy that rides up and down, and
// a fountain whose columns are as tall as its scale makes its sprays.
TEST_F(SceneryDrawingTest, TheSweepsArmsTheBobbingBuoyAndTheFountainStandWhereTheyAre) {
  if (NoGl()) GTEST_SKIP() << "no OpenGL here";
  json d = {{"scenery",
             {{"palette", {{"key", json::array({0.1, 0.7, 0.2})}, {"colours", 3}}},
              {"sweeps", json::array({{{"at", json::array({0, 0, 30})}, {"speed", 0.05}}})},
              {"floats", json::array({{{"at", json::array({-6, 0, 30})}, {"range", 2}, {"ratioMov", 1}}})},
              {"sprays", json::array({{{"at", json::array({6, 0, 30})}, {"scale", 2}, {"jets", 1}}})}}}};
  WorldScenery* s = WorldScenery::Build(terrain.get(), d);
  ASSERT_NE(s, nullptr);
  engine::MainLoop::Get().RunFrame(0.02);
  Look({0, 4, 12}, {0, 3, 30});
  // The lowest arm, green from the palette, 1.6 m out along where it points.
  const engine::Transform* arm = s->sweeps[0]->hxsTransforms[0];
  Vector3 f = arm->Forward();
  f.y = 0;
  const Vector3 armMiddle = arm->Position() + f.Normalized() * 1.6f;
  Image frame = Frame();
  s->gameObject()->SetActive(false);
  Image bare = Frame();
  s->gameObject()->SetActive(true);
  EXPECT_TRUE(Green(At(frame, armMiddle))) << "the arm in the palette's green";
  // The fountain's column, 2 x 1.732 x 2 x 1.2 = 8.3 m tall: water at 7 m, none at 10 m.
  EXPECT_TRUE(Differs(At(frame, {6, 7, 30}), At(bare, {6, 7, 30})));
  EXPECT_FALSE(Differs(At(frame, {6, 10, 30}), At(bare, {6, 10, 30})));
  // The buoy rides its 2 m range: the place of its body changes over a second.
  auto buoyHeight = [&] {
    std::vector<engine::render::WorldBox> boxes;
    s->Boxes(*camera, boxes);
    for (const auto& b : boxes)
      if (std::fabs(b.centre.x + 6) < 1e-3f && std::fabs(b.half.x - 0.45f) < 1e-4f) return b.centre.y;
    return -100.0f;
  };
  float lowest = 100, highest = -100;
  for (int i = 0; i < 25; ++i) {
    engine::MainLoop::Get().RunFor(0.08);
    lowest = std::min(lowest, buoyHeight());
    highest = std::max(highest, buoyHeight());
  }
  EXPECT_GT(lowest, -1.0f);
  EXPECT_GT(highest - lowest, 1.5f);
  // Seen while it rides high, clear of the ground.
  for (int i = 0; i < 50 && buoyHeight() < 0.8f; ++i) engine::MainLoop::Get().RunFor(0.04);
  const float now = buoyHeight();
  ASSERT_GE(now, 0.8f);
  Look({-6, 2, 20}, {-6, now, 30});
  frame = Frame();
  const Color32 c = At(frame, {-6, now, 30});  // its face in the shade
  EXPECT_TRUE(c.g > c.r + 40 && c.g > c.b + 40) << "the buoy in the palette's green";
}

TEST_F(SceneryDrawingTest, ABillboardFacesTheCameraFromEitherSide) {
  if (NoGl()) GTEST_SKIP() << "no OpenGL here";
  json d = {{"scenery",
             {{"billboards", json::array({{{"at", json::array({0, 3, 25})}, {"size", json::array({4, 3})},
                                           {"picture", "bb"}}})}}}};
  WorldScenery* s = WorldScenery::Build(terrain.get(), d);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->billboards.size(), 1u);
  const Vector3 middle{0, 3, 25};
  // Along the road, then from its side: each time the picture reaches 1.5 m to either side of
  // the middle across the view (an edge-on board would be 10 cm thin).
  struct View {
    Vector3 from, across;
  } views[] = {{{0, 3, 10}, {1, 0, 0}}, {{15, 3, 25}, {0, 0, 1}}};
  for (const View& v : views) {
    Look(v.from, middle);
    engine::MainLoop::Get().RunFrame(0.02);
    Image f = Frame();
    for (float side : {-1.5f, 1.5f})
      EXPECT_TRUE(Magenta(At(f, middle + v.across * side))) << "from " << v.from.x << "," << v.from.z;
  }
}

// The camera's blur softens the frame: the sharp edge of a bright board spreads into the sky
// beside it; without its material the frame is the one drawn.
TEST_F(SceneryDrawingTest, TheCamerasBlurSoftensTheFrameOnlyWithItsMaterial) {
  if (NoGl()) GTEST_SKIP() << "no OpenGL here";
  const int id = engine::render::WorldView::AddBoxes([](const Camera&, std::vector<engine::render::WorldBox>& out) {
    out.push_back({{0, 6, 30}, {0, 0, 1}, {3, 3, 0.1f}, {1, 1, 1, 1}, true});
  });
  Look({0, 6, 10}, {0, 6, 30});
  const Vector2 edge = Screen({3, 6, 29.9f});
  auto near = [&](const Image& f, int dx) { return f.GetPixel(static_cast<int>(edge.x) + dx, static_cast<int>(edge.y)); };
  Image sharp = Frame();
  auto* blur = cam->AddComponent<GaussianBlurCtrl>();
  blur->BlurRadius = 2;
  blur->downSample = 1;
  Image same = Frame();
  blur->material = std::make_shared<engine::render::EffectMaterial>(engine::render::EffectMaterial::kGaussianBlur);
  Image soft = Frame();
  for (int dx : {-6, 6}) EXPECT_FALSE(Differs(near(sharp, dx), near(same, dx))) << "no material: nothing done";
  EXPECT_TRUE(Whitish(near(sharp, -6)));
  EXPECT_FALSE(Whitish(near(sharp, 6))) << "sky beside the board";
  // The sky beside the edge takes some of the board's white, the board's edge some of the sky.
  EXPECT_GT(near(soft, 4).r, near(sharp, 4).r + 20);
  EXPECT_LT(near(soft, -4).b + near(soft, -4).g, near(sharp, -4).b + near(sharp, -4).g);
  // Inside the board, away from its edge, it stays white.
  EXPECT_TRUE(Whitish(near(soft, -20)));
  blur->SetEnabled(false);
  Image off = Frame();
  EXPECT_FALSE(Differs(near(off, 4), near(sharp, 4))) << "a disabled blur does nothing";
  engine::render::WorldView::RemoveBoxes(id);
}

// A camera's cull distance of a layer leaves out what lies further along the view in it: boxes
// of that layer and riders of theirs, while the other layers go on to the far plane.
TEST_F(SceneryDrawingTest, TheCamerasLayerCullDistancesLeaveOutWhatLiesBeyond) {
  if (NoGl()) GTEST_SKIP() << "no OpenGL here";
  const int id = engine::render::WorldView::AddBoxes([](const Camera&, std::vector<engine::render::WorldBox>& out) {
    engine::render::WorldBox culled{{-4, 3, 60}, {0, 0, 1}, {1.5f, 1.5f, 0.1f}, {1, 1, 1, 1}, true};
    culled.layer = 5;
    out.push_back(culled);
    out.push_back({{4, 3, 60}, {0, 0, 1}, {1.5f, 1.5f, 0.1f}, {1, 1, 1, 1}, true});
  });
  engine::render::WorldRider r{{0, 0, 60}, "Ann", false};
  r.jersey = {0.1f, 0.7f, 0.2f, 1};
  riders = {r};
  Look({0, 3, 20}, {0, 3, 60});
  auto* cull = cam->AddComponent<CameraLayerCullHelper>();
  cull->distances[5] = 30;
  cull->distances[engine::render::kRiderLayer] = 35;
  engine::MainLoop::Get().RunFrame(0.02);
  ASSERT_EQ(camera->layerCullDistances[5], 30);
  Image near = Frame();
  camera->layerCullDistances = {};
  Image all = Frame();
  EXPECT_TRUE(Differs(At(all, {-4, 3, 60}), At(near, {-4, 3, 60}))) << "the layer 5 board 40 m away, beyond its 30 m";
  EXPECT_FALSE(Differs(At(all, {4, 3, 60}), At(near, {4, 3, 60}))) << "the default layer goes to the far plane";
  EXPECT_TRUE(Whitish(At(near, {4, 3, 60})));
  EXPECT_TRUE(Differs(At(all, {0, 1.1f, 60}), At(near, {0, 1.1f, 60}))) << "the rider 40 m away, beyond its 35 m";
  engine::render::WorldView::RemoveBoxes(id);
}

TEST_F(SceneryDrawingTest, ARaceRiderCarriesTheNumberPlateOnTheBack) {
  if (NoGl()) GTEST_SKIP() << "no OpenGL here";
  auto bike = GameObject::Create("Peer2002");
  bike->transform().SetLocalPosition({0, 0, 20});
  engine::render::WorldRider r{{0, 0, 20}, "Ann", false};
  r.jersey = {0.1f, 0.7f, 0.2f, 1};
  riders = {r};
  Look({0, 1.5f, 17.6f}, {0, 1.0f, 20});
  // The plate's corners on the screen.
  auto plateRect = [&] {
    Vector3 c = Vector3{0, 0, 20} + NumberCardResource::kPlateAt;
    Vector2 a = Screen(c + Vector3{-0.17f, 0.11f, 0}), b = Screen(c + Vector3{0.17f, -0.11f, 0});
    return std::array<int, 4>{static_cast<int>(std::min(a.x, b.x)) + 1, static_cast<int>(std::min(a.y, b.y)) + 1,
                              static_cast<int>(std::max(a.x, b.x)) - 1, static_cast<int>(std::max(a.y, b.y)) - 1};
  };
  auto count = [&](const Image& f, int* white, int* dark) {
    auto [x0, y0, x1, y1] = plateRect();
    *white = *dark = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        Color32 c = f.GetPixel(x, y);
        if (Whitish(c)) ++*white;
        if (c.r < 50 && c.g < 50 && c.b < 50) ++*dark;
      }
  };
  int white = 0, dark = 0;
  count(Frame(), &white, &dark);
  EXPECT_LT(white, 4) << "no plate before the card";
  NumberCardResource* card = NumberCardResource::Make(bike.get());
  card->SetContent("12");
  int area = 0;
  {
    auto [x0, y0, x1, y1] = plateRect();
    area = (x1 - x0 + 1) * (y1 - y0 + 1);
  }
  ASSERT_GT(area, 100);
  card->SetContent("");
  count(Frame(), &white, &dark);
  EXPECT_GT(white, area / 2) << "the white card";
  const int blank = dark;
  card->SetContent("12");
  count(Frame(), &white, &dark);
  EXPECT_GT(white, area / 3) << "the white card";
  EXPECT_GT(dark, blank + area / 40) << "its number in black";
  // The plate goes with the bike.
  bike->transform().SetLocalPosition({0, 0, 40});
  count(Frame(), &white, &dark);
  EXPECT_LT(white, 4);
}

}  // namespace
}  // namespace quorin
