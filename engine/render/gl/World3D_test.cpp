// The world drawn through OpenGL on the headless software rasteriser: pixel probes of the road
// under a chase camera, a rider's jersey at its projected place, fog towards the far plane, the
// wheels turning between frames, the fall-back to the 2D view and the GL objects freed with the
// world; riders from the model files (replaced by art), their detail by distance, far riders'
// faces and those no pixel shows, and the land's tiles loaded and freed about the eye and drawn
// coarser from afar.
#include <epoxy/gl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/QualitySettings.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/RenderTestSupport.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/InstancedMesh.h"
#include "engine/render/gl/RiderDrawer.h"
#include "engine/render/gl/RiderModels.h"
#include "engine/render/gl/WorldRenderer3D.h"
#include "engine/render/gl/WorldTiles.h"

namespace quorin::engine::render::test {
namespace {

class World3DTest : public RenderTest {
 protected:
  static constexpr int kBigW = 320, kBigH = 180;
  void SetUp() override {
    RenderTest::SetUp();
    AppConfig::Set("renderer", "3d");
    ui::Canvas::SetScreenSize(kBigW, kBigH);
    renderer = std::make_unique<Renderer>(kBigW, kBigH);
    view.roads.push_back(Straight(0, 10));
    view.riders = [this](std::vector<WorldRider>& out) { out = riders; };
    camObject = GameObject::Create("ChaseCamera");
    camera = camObject->AddComponent<Camera>();
    camera->farClipPlane = 600;
    // Behind the riders and above them, looking a little down the road.
    camObject->transform().SetLocalPosition({0, 2.5f, -6});
    camObject->transform().SetLocalRotation(Quaternion::Euler(8, 0, 0));
    renderer->SetWorldView(&view);
    if (!gl::GlContext::Shared()) GTEST_SKIP() << "no OpenGL here: " << gl::GlContext::FailureReason();
  }
  void TearDown() override {
    AppConfig::Unset("renderer");
    QualitySettings::Reset();
    RenderTest::TearDown();
  }
  // A road along +z from x, climbing gently, `width` metres wide.
  static WorldRoad Straight(float x, float width, float climb = 0.02f) {
    WorldRoad road;
    for (int z = -50; z <= 1200; z += 10) {
      float y = climb * static_cast<float>(z);
      road.centre.push_back({x, y, static_cast<float>(z)});
      road.right.push_back({x + 1, y, static_cast<float>(z)});
    }
    road.width = width;
    return road;
  }
  Vector2 At(Vector3 world) {
    Vector2 p;
    EXPECT_TRUE(camera->WorldToScreen(world, {0, 0, kBigW, kBigH}, &p));
    return p;
  }
  static Color32 Pixel(const Image& f, Vector2 p) { return f.GetPixel(static_cast<int>(p.x), static_cast<int>(p.y)); }
  Image Frame() {
    Image f = Draw();
    EXPECT_TRUE(renderer->drewWorldIn3D());
    return f;
  }
  // An off-screen picture of the fixture's size through its camera, cleared to black, with
  // `draw` drawing into it; the picture's words.
  std::vector<uint32_t> Picture(const std::function<void(const gl::CameraMatrices&)>& draw) {
    EXPECT_TRUE(gl::GlContext::Shared()->MakeCurrent());
    gl::FrameBuffer frame;
    EXPECT_TRUE(frame.Bind(kBigW, kBigH, 0));
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    draw(gl::CameraMatrices::Of(*camera, static_cast<float>(kBigW) / kBigH));
    std::vector<uint32_t> words(static_cast<size_t>(kBigW) * kBigH);
    frame.ReadArgb(reinterpret_cast<uint8_t*>(words.data()), kBigW * 4);
    return words;
  }
  WorldView view;
  std::vector<WorldRider> riders;
  std::shared_ptr<GameObject> camObject;
  Camera* camera = nullptr;
};

TEST_F(World3DTest, TheRoadUnderTheChaseCameraIsRoadColouredWithGrassAndSkyAround) {
  Image f = Frame();
  // The road's grey a few metres ahead (lit from above it keeps its colour), a dashed lane
  // mark in its middle, grass beside it and sky at the top.
  Color32 road = Pixel(f, At({2, 0.02f * 4, 4}));
  EXPECT_NEAR(road.r, 82, 8);
  EXPECT_NEAR(road.g, 82, 8);
  EXPECT_NEAR(road.b, 87, 8);
  Color32 lane = Pixel(f, At({0, 0.02f * 5.5f, 5.5f}));
  EXPECT_GT(lane.r, 180) << "the centre line's first dash";
  EXPECT_GT(lane.r, lane.b + 60);
  Color32 grass = Pixel(f, At({-12, 0.02f * 8 - 0.3f, 8}));
  EXPECT_GT(grass.g, grass.r + 20);
  EXPECT_GT(grass.g, grass.b + 20);
  Color32 sky = f.GetPixel(kBigW / 2, 2);
  EXPECT_GT(sky.b, sky.r + 30);
  // The same world in 2D when the setting asks for it.
  AppConfig::Set("renderer", "2d");
  Draw();
  EXPECT_FALSE(renderer->drewWorldIn3D());
}

TEST_F(World3DTest, ARiderShowsItsJerseyAtItsProjectedPlaceAndItsWheelsTurn) {
  WorldRider me{{0, 0, 4}, "Me", true, false};
  me.jersey = {0.1f, 0.8f, 0.2f, 1};
  WorldRider ann{{-3, 0.06f, 3}, "", false, false};  // no equipment: the riders' blue
  ann.forward = {1, 0, 0};  // side on, crossing the road
  riders = {me, ann};
  Image f = Frame();
  // The torso, seen from behind, in the jersey's green (shaded, but its hue).
  Color32 torso = Pixel(f, At({0, 0.08f + 1.1f, 4}));
  EXPECT_GT(torso.g, 120);
  EXPECT_GT(torso.g, 2 * torso.r);
  EXPECT_GT(torso.g, 2 * torso.b);
  Color32 other = Pixel(f, At({-3 + 0.03f, 0.06f + 1.1f, 3}));
  EXPECT_GT(other.b, other.r + 60) << "another rider in the riders' blue";
  // The name tag is drawn over the 3D picture above the own rider.
  Color32 tag = Pixel(f, At({0, 0.08f + 1.85f, 4}) + Vector2{0, -12});
  EXPECT_GT(tag.r, tag.b + 60) << "the own rider's orange tag";
  // The picture is opaque everywhere, under the blended shadows and ring too (a frame of
  // premultiplied words would otherwise show them lighter in a screenshot than in the window).
  int seeThrough = 0;
  for (int y = 0; y < f.height(); ++y)
    for (int x = 0; x < f.width(); ++x) seeThrough += f.GetPixel(x, y).a != 255;
  EXPECT_EQ(seeThrough, 0);

  // Ann's front wheel, side on: its pixels change as the cranks (and so the wheels) turn, while
  // a still wheel draws the same pixels again.
  auto wheel = [&](const Image& img) {
    Vector2 hub = At({-3 + 0.52f, 0.06f + 0.34f, 3});
    std::vector<Color32> px;
    for (int dy = -6; dy <= 6; ++dy)
      for (int dx = -6; dx <= 6; ++dx) px.push_back(img.GetPixel(static_cast<int>(hub.x) + dx, static_cast<int>(hub.y) + dy));
    return px;
  };
  auto differ = [](const std::vector<Color32>& a, const std::vector<Color32>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += std::abs(a[i].r - b[i].r) + std::abs(a[i].g - b[i].g) > 60;
    return n;
  };
  auto first = wheel(f);
  EXPECT_EQ(differ(first, wheel(Frame())), 0);
  riders[1].crankTurns = 0.05f;  // the wheel turns by 0.13 of a turn: its spokes move
  EXPECT_GT(differ(first, wheel(Frame())), 4);
  // Ann's frame, side on between her wheels: in its own colour where she has one, else in a
  // darker shade of her blue.
  auto red = [&](const Image& img) {
    const Vector2 a = At({-3 - 0.5f, 0.06f + 1.0f, 3}), b = At({-3 + 0.6f, 0.06f + 0.2f, 3});
    int n = 0;
    for (int y = static_cast<int>(std::min(a.y, b.y)); y <= static_cast<int>(std::max(a.y, b.y)); ++y)
      for (int x = static_cast<int>(std::min(a.x, b.x)); x <= static_cast<int>(std::max(a.x, b.x)); ++x) {
        Color32 c = img.GetPixel(x, y);
        n += c.r > 120 && c.r > 2 * c.g && c.r > 2 * c.b;
      }
    return n;
  };
  EXPECT_EQ(red(Frame()), 0);
  riders[1].frame = {0.85f, 0.12f, 0.12f, 1};
  EXPECT_GT(red(Frame()), 10) << "the red frame";
}

// A leaning rider is drawn leaning, in 3D and in 2D: its helmet, seen from behind, moves to the
// side its top leans to (the side of the rider's own left for a roll above 0), its wheels stay
// on the road.
TEST_F(World3DTest, ALeaningRiderIsDrawnLeaningAboutItsWheels) {
  WorldRider me{{0, 0.08f, 4}, "", false, false};
  me.jersey = {0.1f, 0.3f, 0.9f, 1};
  me.helmet = {0.9f, 0.1f, 0.1f, 1};
  me.frame = {0.1f, 0.9f, 0.1f, 1};
  // Where on the picture the helmet's and the frame's pixels lie, on average, across.
  auto across = [&](const Image& f, bool helmet) {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < f.height(); ++y)
      for (int x = 0; x < f.width(); ++x) {
        const Color32 c = f.GetPixel(x, y);
        const bool red = c.r > 110 && c.r > 2 * c.g && c.r > 2 * c.b;
        const bool green = c.g > 110 && c.g > 2 * c.r && c.g > 2 * c.b;
        if (helmet ? red : green) sum += x, ++n;
      }
    return n > 0 ? sum / n : std::nan("");
  };
  // The rider's left on the picture: where a point a metre to its left lands.
  const float left = At({-1, 0.08f, 4}).x - At({0, 0.08f, 4}).x;
  for (const char* mode : {"3d", "2d"}) {
    AppConfig::Set("renderer", mode);
    riders = {me};
    const Image upright = Draw();
    riders[0].roll = 0.26f;  // 15 degrees to its left
    const Image leaning = Draw();
    riders[0].roll = -0.26f;
    const Image other = Draw();
    const double head = across(upright, true), headLeft = across(leaning, true), headRight = across(other, true);
    ASSERT_FALSE(std::isnan(head) || std::isnan(headLeft) || std::isnan(headRight)) << mode;
    EXPECT_GT((headLeft - head) * left, 2) << mode << ": the helmet moves to the rider's left";
    EXPECT_GT((headRight - head) * -left, 2) << mode << ": and to its right";
    // The wheels' line on the ground hardly moves: the frame low down shifts less than the head.
    EXPECT_LT(std::abs(across(leaning, false) - across(upright, false)), std::abs(headLeft - head)) << mode;
  }
}

TEST_F(World3DTest, FogTurnsTheFarRoadIntoTheHaze) {
  QualitySettings::SetFog(true);
  RenderQuality q = RenderQuality::FromSettings();
  ASSERT_TRUE(q.fog);
  camera->farClipPlane = 300;
  // A narrow view down the road at a point `z` metres along it fills the middle of the picture.
  auto lookAt = [&](float z) {
    camera->fieldOfView = 4;
    Vector3 eye = camObject->transform().localPosition();
    camObject->transform().SetLocalRotation(Quaternion::LookRotation(Vector3{0.5f, 0.02f * z, z} - eye));
    return Frame().GetPixel(kBigW / 2, kBigH / 2);
  };
  Color32 far = lookAt(292), near = lookAt(20);
  QualitySettings::SetFog(false);
  auto haze = q.fogColor;
  EXPECT_NEAR(far.r, haze.r * 255, 10) << "just before the far plane: nearly all haze";
  EXPECT_NEAR(far.g, haze.g * 255, 10);
  EXPECT_NEAR(far.b, haze.b * 255, 10);
  EXPECT_LT(near.b, 120) << "near, the road's grey";
}

TEST_F(World3DTest, TheGroundMeetsTheSkyAtTheHorizonOnAndBeyondTheLand) {
  // Down a column of the picture: sky (blue to the haze) from the top, then the land and what
  // stands on it to the bottom, with no sky or haze below the horizon, on the land about the
  // road and far beyond its edge, level and tilted.
  auto isSky = [](Color32 c) { return c.b > c.r + 20 && c.b > 150; };
  struct Case {
    Vector3 eye;
    float pitch, roll;
  } cases[] = {{{-20, 2.5f, -6}, 2, 0}, {{6000, 3, -4000}, 3, 0}, {{6000, 3, -4000}, -4, 10}};
  camera->farClipPlane = 900;
  for (const Case& c : cases) {
    camObject->transform().SetLocalPosition(c.eye);
    camObject->transform().SetLocalRotation(Quaternion::Euler(c.pitch, 60, c.roll));
    Image f = Frame();
    for (int x : {10, kBigW / 2, kBigW - 10}) {
      int y = 0;
      while (y < kBigH && isSky(f.GetPixel(x, y))) ++y;
      EXPECT_GT(y, 5) << "sky at the top";
      EXPECT_LT(y, kBigH - 5) << "land at the bottom";
      int skyBelow = 0;
      for (y += 2; y < kBigH; ++y) skyBelow += isSky(f.GetPixel(x, y));
      EXPECT_EQ(skyBelow, 0) << "x " << x << " from " << c.eye.x << ", roll " << c.roll;
    }
  }
}

// A ground without roads (a figure's studio floor) is whole about the eye: looked at from a
// rider's height in every direction, nothing of the sky shows through it below the horizon.
TEST_F(World3DTest, ABareGroundShowsNoSkyThroughItAnywhereAboutTheEye) {
  view.roads.clear();
  view.bareGroundY = 0;
  auto isSky = [](Color32 c) { return c.b > c.r + 20 && c.b > 150; };
  camera->farClipPlane = 80;
  int cracked = 0;
  for (float pitch : {6.0f, 20.0f})
    for (int yaw = 0; yaw < 360; yaw += 15) {
      camObject->transform().SetLocalPosition({0.4f, 1.2f, -2.5f});
      camObject->transform().SetLocalRotation(Quaternion::Euler(pitch, static_cast<float>(yaw), 0));
      Image f = Frame();
      for (int x = 0; x < kBigW; ++x) {
        int y = 0;
        while (y < kBigH && isSky(f.GetPixel(x, y))) ++y;
        for (y += 2; y < kBigH; ++y)
          if (isSky(f.GetPixel(x, y))) {
            ++cracked;
            ADD_FAILURE() << "sky below the horizon at " << x << "," << y << " looking " << yaw << " deg, "
                          << pitch << " down";
            break;
          }
        if (cracked > 3) return;
      }
    }
}

TEST_F(World3DTest, TheWorldsGlObjectsGoWithItOverManySceneChanges) {
  riders = {WorldRider{{0, 0, 4}, "Me", true, false}};
  Frame();
  int live = gl::LiveObjects();
  for (int i = 0; i < 100; ++i) {
    // A new route each time: the world is built again.
    view.roads = {Straight(static_cast<float>(i % 7), 8 + static_cast<float>(i % 3), 0.01f * static_cast<float>(i % 5))};
    Frame();
    ASSERT_EQ(gl::LiveObjects(), live) << "after scene " << i;
  }
  renderer.reset();
  EXPECT_LT(gl::LiveObjects(), live) << "the renderer's objects go with it";
  int left = gl::LiveObjects();
  renderer = std::make_unique<Renderer>(kBigW, kBigH);
  renderer->SetWorldView(&view);
  Frame();
  renderer.reset();
  EXPECT_EQ(gl::LiveObjects(), left);
}

TEST_F(World3DTest, ARowingCourseIsWaterBetweenBanksWithTheRowerInItsBoat) {
  view.roads = {Straight(0, 12, 0)};
  view.water = true;
  WorldRider rower{{0, 0, 5}, "Me", true, false};
  rower.rower = true;
  rower.jersey = {0.9f, 0.2f, 0.1f, 1};
  riders = {rower};
  camera->farClipPlane = 400;
  camObject->transform().SetLocalPosition({0, 6, -10});
  camObject->transform().SetLocalRotation(Quaternion::Euler(16, 0, 0));
  Image f = Frame();
  auto isWater = [](Color32 c) { return c.b > c.r + 50 && c.g > c.r + 20 && c.b > c.g; };
  EXPECT_TRUE(isWater(Pixel(f, At({3, 0, 14})))) << "a lane";
  EXPECT_TRUE(isWater(Pixel(f, At({-20, 0, 40})))) << "open water beside the lanes";
  Color32 bank = Pixel(f, At({-70, 6, 90}));
  EXPECT_GT(bank.g, bank.b + 20) << "the green bank further out";
  Color32 hull = Pixel(f, At({0, 0.14f, 5 - 1.2f}));
  EXPECT_GT(hull.r + hull.g + hull.b, 3 * 150) << "the white hull at the rower's place";
  Color32 body = Pixel(f, At({0, 0.75f, 5}));
  EXPECT_GT(body.r, body.g + 60) << "the rower's jersey";
  // The same course for riding: a road again.
  view.water = false;
  Color32 road = Pixel(Frame(), At({3, 0, 14}));
  EXPECT_FALSE(isWater(road));
}

TEST_F(World3DTest, TreesStandBesideTheRoadAtTheGraphicsLevelsDensity) {
  camera->farClipPlane = 500;
  camObject->transform().SetLocalPosition({0, 12, -20});
  camObject->transform().SetLocalRotation(Quaternion::Euler(12, 0, 0));
  Image full = Frame();
  const auto* w = renderer->world3d();
  int all = w->treesDrawn();
  EXPECT_GT(all, 10) << "of " << w->trees() << " trees";
  // The lowest level keeps about a third of them; the picture loses their trunks and crowns,
  // beside the road only.
  QualitySettings::SetQualityLevel(0);
  Image sparse = Frame();
  EXPECT_LT(w->treesDrawn(), all * 2 / 3);
  EXPECT_GT(w->treesDrawn(), 0);
  int changed = 0, onRoad = 0, darkGreen = 0;
  for (int y = 0; y < kBigH; ++y)
    for (int x = 0; x < kBigW; ++x) {
      Color32 a = full.GetPixel(x, y), b = sparse.GetPixel(x, y);
      if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 30) continue;
      ++changed;
      darkGreen += a.g > a.r + 25 && a.g > a.b + 25 && a.g < 140;  // a crown where the tree was
      onRoad += std::abs(a.r - 82) < 6 && std::abs(a.b - 87) < 6;
    }
  EXPECT_GT(changed, 40);
  EXPECT_GT(darkGreen, changed / 3);
  EXPECT_EQ(onRoad, 0) << "no tree stood on the road";
}

TEST_F(World3DTest, HousesAndSpectatorsStandBesideTheRoadNeverOnIt) {
  Frame();
  const gl::SceneryDrawer* scenery = renderer->world3d()->scenery();
  ASSERT_NE(scenery, nullptr);
  auto houses = scenery->HousesWithin({0, 0, 300}, 400);
  auto people = scenery->SpectatorsWithin({0, 0, 300}, 400);
  ASSERT_GE(houses.size(), 3u);
  ASSERT_GE(people.size(), 20u);
  // The road is 10 m wide along x = 0: houses well off it, spectators just beyond its edges.
  for (const auto& h : houses) EXPECT_GT(std::abs(h.foot.x) - std::hypot(h.size.x, h.size.z), 5 + 6) << h.foot.z;
  for (const auto& p : people) {
    EXPECT_GT(std::abs(p.foot.x), 5 + 1);
    EXPECT_LT(std::abs(p.foot.x), 5 + 3.5f);
    EXPECT_LT(p.facing.x * p.foot.x, 0) << "facing the road";
  }
  auto hueOf = [](Color32 c) { return c.r >= c.g && c.r >= c.b ? 0 : c.g >= c.b ? 1 : 2; };
  auto hueOfColour = [](glm::vec3 c) { return c.r >= c.g && c.r >= c.b ? 0 : c.g >= c.b ? 1 : 2; };

  // From straight above a house: its slate roof at the ridge, the ground beyond its eaves.
  const auto& h = houses[0];
  float ridge = h.foot.y + h.size.y + std::min(h.size.x, h.size.z) * 0.8f;
  camera->fieldOfView = 30;
  camObject->transform().SetLocalPosition({h.foot.x, ridge + 30, h.foot.z});
  camObject->transform().SetLocalRotation(Quaternion::Euler(90, 0, 0));
  Image above = Frame();
  Color32 roof = Pixel(above, At({h.foot.x, ridge, h.foot.z}));
  EXPECT_LT(std::abs(roof.r - roof.g), 20) << "the roof's slate";
  EXPECT_GT(roof.b, roof.r + 5);
  EXPECT_LT(roof.r + roof.g + roof.b, 3 * 150);
  float beyond = std::hypot(h.size.x, h.size.z) * 1.1f + 2.5f;
  Color32 ground = Pixel(above, At({h.foot.x + beyond, h.foot.y + 1, h.foot.z}));
  EXPECT_GT(ground.g, ground.r + 15) << "grass (or a tree) beyond the eaves";

  // In front of a spectator in a coloured shirt: the shirt at the body, skin at the head.
  auto coloured = std::find_if(people.begin(), people.end(), [](const auto& p) {
    return std::max({p.colour.r, p.colour.g, p.colour.b}) - std::min({p.colour.r, p.colour.g, p.colour.b}) > 0.5f;
  });
  ASSERT_NE(coloured, people.end());
  const auto& p = *coloured;
  Vector3 eye{p.foot.x + p.facing.x * 5, p.foot.y + 1.4f, p.foot.z + p.facing.z * 5};
  camObject->transform().SetLocalPosition(eye);
  camObject->transform().SetLocalRotation(Quaternion::LookRotation(Vector3{p.foot.x, p.foot.y + 1.2f, p.foot.z} - eye));
  camera->fieldOfView = 25;
  Image front = Frame();
  Color32 shirt = Pixel(front, At({p.foot.x, p.foot.y + 1.2f, p.foot.z}));
  EXPECT_EQ(hueOf(shirt), hueOfColour(p.colour)) << int(shirt.r) << "," << int(shirt.g) << "," << int(shirt.b);
  EXPECT_GT(std::max({shirt.r, shirt.g, shirt.b}) - std::min({shirt.r, shirt.g, shirt.b}), 60);
  Color32 head = Pixel(front, At({p.foot.x, p.foot.y + 1.65f, p.foot.z}));
  EXPECT_GT(head.r, head.g);
  EXPECT_GT(head.g, head.b) << "skin";
  // The lowest graphics level keeps fewer spectators, and every house.
  camObject->transform().SetLocalPosition({0, 3, 150});
  camObject->transform().SetLocalRotation(Quaternion::Euler(5, 0, 0));
  Frame();
  int allHouses = scenery->housesDrawn(), allPeople = scenery->spectatorsDrawn();
  EXPECT_GT(allPeople, 10);
  QualitySettings::SetQualityLevel(0);
  Frame();
  EXPECT_LT(scenery->spectatorsDrawn(), allPeople);
  EXPECT_GT(allHouses, 0);
  EXPECT_EQ(scenery->housesDrawn(), allHouses);
}

TEST_F(World3DTest, ABannerShowsItsPictureReadFromEitherSideAndGoesWithItsBox) {
  // A banner across the road 12 m ahead: the left half of its picture red, the right half blue,
  // a white stripe along its top.
  Image picture(32, 16, Color32{200, 30, 30, 255});
  for (int y = 0; y < 16; ++y)
    for (int x = 16; x < 32; ++x) picture.SetPixel(x, y, y < 3 ? Color32{250, 250, 250, 255} : Color32{30, 40, 200, 255});
  for (int x = 0; x < 16; ++x)
    for (int y = 0; y < 3; ++y) picture.SetPixel(x, y, {250, 250, 250, 255});
  auto texture = std::make_shared<Texture2D>(picture, "banner");
  const Vector3 centre{0, 0.02f * 12 + 2.5f, 12};
  int source = WorldView::AddBoxes([&](const Camera&, std::vector<WorldBox>& out) {
    WorldBox b{centre, {0, 0, -1}, {4, 1, 0.1f}, {0.3f, 0.3f, 0.3f, 1}};
    b.picture = texture;
    out.push_back(b);
  });
  int live = gl::LiveObjects();
  // Shaded by the sun or lit by the sky alone (the back), the picture keeps its hues.
  auto hue = [](Color32 c) {
    int lo = std::min({c.r, c.g, c.b}), hi = std::max({c.r, c.g, c.b});
    return c.r > c.b + 50 && c.r > c.g + 50 ? 'r' : c.b > c.r + 50 ? 'b' : lo > 90 && hi - lo < 30 ? 'w' : '?';
  };
  // From behind the riders (the banner's front faces them), then from beyond it looking back.
  for (float from : {-6.0f, 30.0f}) {
    camObject->transform().SetLocalPosition({0, 2.5f, from});
    camObject->transform().SetLocalRotation(Quaternion::LookRotation(centre - Vector3{0, 2.5f, from}));
    Image f = Frame();
    Vector2 left = At(centre + Vector3{from < 12 ? -2.0f : 2.0f, -0.2f, 0});
    Vector2 right = At(centre + Vector3{from < 12 ? 2.0f : -2.0f, -0.2f, 0});
    Vector2 top = At(centre + Vector3{from < 12 ? -2.0f : 2.0f, 0.85f, 0});
    EXPECT_EQ(hue(Pixel(f, left)), 'r') << "seen from z " << from;
    EXPECT_EQ(hue(Pixel(f, right)), 'b') << "seen from z " << from;
    EXPECT_EQ(hue(Pixel(f, top)), 'w') << "the picture upright, seen from z " << from;
  }
  EXPECT_EQ(renderer->world3d()->picturesUploaded(), 1);
  EXPECT_GT(gl::LiveObjects(), live);
  // A new picture in the same texture is shown; the upload goes with the box.
  texture->image().Fill({30, 200, 30, 255});
  texture->Apply();
  camObject->transform().SetLocalPosition({0, 2.5f, -6});
  camObject->transform().SetLocalRotation(Quaternion::LookRotation(centre - Vector3{0, 2.5f, -6}));
  Color32 green = Pixel(Frame(), At(centre));
  EXPECT_GT(green.g, green.r + 50);
  EXPECT_GT(green.g, green.b + 50);
  WorldView::RemoveBoxes(source);
  Frame();
  EXPECT_EQ(renderer->world3d()->picturesUploaded(), 0);
}

TEST_F(World3DTest, AGuideLineLiesOnTheRoadBehindWhatStandsOnIt) {
  // A cyan line 1.5 m wide down the road's middle (its centre line dashed over it), and a red
  // box standing on it 14 m ahead.
  auto lineObject = GameObject::Create("Line");
  auto* line = lineObject->AddComponent<LineRenderer>();
  std::vector<Vector3> points;
  for (int z = 0; z <= 200; z += 10) points.push_back({0, 0.02f * static_cast<float>(z), static_cast<float>(z)});
  line->SetPositions(points);
  line->startWidth = line->endWidth = 1.5f;
  line->color = {0.2f, 0.9f, 1, 1};
  const Vector3 boxAt{0, 0.02f * 14 + 0.5f, 14};
  int source = WorldView::AddBoxes([&](const Camera&, std::vector<WorldBox>& out) {
    out.push_back({boxAt, {0, 0, 1}, {0.6f, 0.5f, 0.3f}, {0.9f, 0.1f, 0.1f, 1}});
  });
  Image f = Frame();
  WorldView::RemoveBoxes(source);
  auto cyan = [](Color32 c) { return c.b > c.r + 80 && c.g > c.r + 60; };
  EXPECT_TRUE(cyan(Pixel(f, At({0.45f, 0.02f * 6, 6})))) << "the line on the road before the box";
  EXPECT_TRUE(cyan(Pixel(f, At({0.45f, 0.02f * 40, 40})))) << "and beyond it";
  Color32 box = Pixel(f, At(boxAt + Vector3{0.3f, -0.2f, -0.3f}));
  EXPECT_GT(box.r, box.b + 60) << "the box hides the line behind it";
  Color32 road = Pixel(f, At({2.5f, 0.02f * 8, 8}));
  EXPECT_FALSE(cyan(road)) << "the road beside the line";
}

TEST_F(World3DTest, RidersAreDrawnFromTheModelFilesSoArtReplacesThemWithoutCode) {
  // The shipped models are read from their files.
  riders = {WorldRider{{0, 0, 4}, "Me", true, false}};
  riders[0].jersey = {0.1f, 0.8f, 0.2f, 1};
  Frame();
  ASSERT_NE(renderer->world3d(), nullptr);
  for (const auto& [name, from] : renderer->world3d()->riders()->sources())
    EXPECT_NE(from.find(name + ".glb"), std::string::npos) << name << " from " << from;

  // Art with a torso of its own: a broad box in its own red instead of the jersey slot. The
  // file holds only that part; the rest of the rider comes from the built-in model.
  auto dir = std::filesystem::path(::testing::TempDir()) / ("art-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  gl::Model art{"rider", {}};
  gl::MeshData torso;
  gl::AddBox(torso, {0, 0.5f, 0}, {1.4f, 0.5f, 1.4f}, {0.9f, 0.1f, 0.1f});
  art.parts.push_back({"Torso", {{gl::Slot::None, torso}}});
  std::string why;
  ASSERT_TRUE(gl::WriteModel(art, (dir / "rider.glb").string(), &why)) << why;
  AppConfig::Set("models_dir", dir.string());
  renderer = std::make_unique<Renderer>(kBigW, kBigH);
  renderer->SetWorldView(&view);
  Image f = Frame();
  AppConfig::Unset("models_dir");
  std::filesystem::remove_all(dir);
  Color32 body = Pixel(f, At({0, 1.1f, 4}));
  EXPECT_GT(body.r, 2 * body.g) << "the art's red torso";
  EXPECT_GT(body.r, 2 * body.b);
  const auto& sources = renderer->world3d()->riders()->sources();
  EXPECT_EQ(sources.at("rider"), (dir / "rider.glb").string());
  EXPECT_EQ(sources.at("bike"), "built in") << "no bike file there: the model built in code";
}

TEST_F(World3DTest, RidersLoseDetailWithDistanceAndAtLowerGraphicsLevels) {
  // Three riders in the jersey's green: near, 90 m and 400 m down the road.
  for (float z : {6.0f, 90.0f, 400.0f}) {
    WorldRider r{{0, 0.02f * z, z}, "", false, false};
    r.jersey = {0.1f, 0.8f, 0.2f, 1};
    riders.push_back(r);
  }
  camera->farClipPlane = 800;
  auto counts = [&] {
    const auto* w = renderer->world3d();
    return std::array<int, 3>{w->ridersAt(gl::Detail::Near), w->ridersAt(gl::Detail::Far), w->ridersAt(gl::Detail::Dot)};
  };
  Image f = Frame();
  EXPECT_EQ(counts(), (std::array<int, 3>{1, 1, 1}));
  // The near one and the boxes of the one at 90 m (a few pixels tall here) show the jersey's
  // green where they stand.
  for (float z : {6.0f, 90.0f}) {
    Vector2 p = At({0, 0.02f * z + 1.1f, z});
    int green = 0;
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx) {
        Color32 c = f.GetPixel(static_cast<int>(p.x) + dx, static_cast<int>(p.y) + dy);
        green += c.g > c.r + 40 && c.g > c.b + 40;
      }
    EXPECT_GT(green, 0) << "rider at " << z << " m";
  }
  // At the lowest graphics level only the nearest is whole... unless a narrow lens brings them near.
  QualitySettings::SetQualityLevel(0);
  Frame();
  EXPECT_EQ(counts(), (std::array<int, 3>{1, 1, 1}));
  riders[0].position.z = 20;
  Frame();
  EXPECT_EQ(counts(), (std::array<int, 3>{0, 2, 1}));
  camera->fieldOfView = 10;
  camObject->transform().SetLocalRotation(Quaternion::LookRotation(Vector3{0, 1, 90} - camObject->transform().localPosition()));
  Frame();
  EXPECT_EQ(counts(), (std::array<int, 3>{2, 1, 0})) << "a narrow lens brings them near";
}

TEST_F(World3DTest, RidersBeyondTwentyMetresArePosedWithFewerSidesButTheOwnOneKeepsThemAll) {
  // Two riders 30 m from the eye: the own one keeps the whole model, the other has fewer sides.
  riders = {WorldRider{{-1, 0.5f, 24}, "Me", true, false}, WorldRider{{1, 0.5f, 24}, "", false, false}};
  Frame();
  const auto* w = renderer->world3d();
  EXPECT_EQ(w->ridersAt(gl::Detail::Near), 1);
  EXPECT_EQ(w->ridersAt(gl::Detail::Mid), 1);

  // Seen close up (4 m) the lighter model is the same rider in the same pose: some pixels of its
  // outline differ, and it has far fewer vertices.
  auto draw = [&](gl::RiderDrawer& drawer, gl::Detail detail, int64_t* vertices) {
    return Picture([&](const gl::CameraMatrices& cam) {
      WorldRider r{{0, 0, -2}, "", false, false};
      r.forward = {1, 0, 0.3f};
      r.crankTurns = 0.3f;
      drawer.Add(r, {0.2f, 0.4f, 0.9f, 1}, detail, false);
      gl::InstancedShader shader;
      shader.Begin(cam, gl::Fog{}, {-0.4f, 0.8f, -0.3f}, {0.68f, 0.65f, 0.59f}, {0.42f, 0.45f, 0.5f});
      drawer.Draw(shader);
      if (vertices) *vertices = drawer.lastVertices();
    });
  };
  int64_t nearVertices = 0, midVertices = 0;
  std::vector<uint32_t> whole, lighter;
  {
    gl::RiderDrawer drawer;
    whole = draw(drawer, gl::Detail::Near, &nearVertices);
    lighter = draw(drawer, gl::Detail::Mid, &midVertices);
  }
  EXPECT_LT(midVertices * 4, nearVertices * 3) << midVertices << " of " << nearVertices << " vertices";
  int riderPixels = 0, outline = 0;
  for (size_t i = 0; i < whole.size(); ++i) {
    bool a = whole[i] != 0xFF000000u, b = lighter[i] != 0xFF000000u;
    riderPixels += a, outline += a != b;
  }
  EXPECT_GT(riderPixels, 1000);
  EXPECT_LE(outline * 12, riderPixels) << outline << " of " << riderPixels << " pixels in or out";

  // Art that replaced the wheel alone (a red disc of boxes, no lighter wheel of its own) is the
  // wheel at every distance: the lighter one built in code would be another wheel.
  auto dir = std::filesystem::path(::testing::TempDir()) / ("mid-art-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  gl::Model art{"bike", {}};
  gl::MeshData wheel;
  gl::AddBox(wheel, {0, 0, 0}, {0.05f, 0.34f, 0.34f}, {0.9f, 0.1f, 0.1f});
  art.parts.push_back({"Wheel", {{gl::Slot::None, wheel}}});
  std::string why;
  ASSERT_TRUE(gl::WriteModel(art, (dir / "bike.glb").string(), &why)) << why;
  int64_t artNear = 0, artMid = 0;
  std::vector<uint32_t> artWhole, artLighter;
  {
    gl::RiderDrawer drawer(dir.string());
    artWhole = draw(drawer, gl::Detail::Near, &artNear);
    artLighter = draw(drawer, gl::Detail::Mid, &artMid);
  }
  std::filesystem::remove_all(dir);
  auto reds = [](const std::vector<uint32_t>& words) {
    int n = 0;
    for (uint32_t c : words) n += (c >> 16 & 0xFF) > 2 * (c >> 8 & 0xFF) + 40 && (c >> 16 & 0xFF) > 2 * (c & 0xFF) + 40;
    return n;
  };
  EXPECT_GT(reds(artWhole), 300) << "the art's red wheels";
  // (the thinner legs and tubes before them cover a pixel or two less)
  EXPECT_GE(reds(artLighter) * 50, reds(artWhole) * 49) << "the same wheels further away";
  EXPECT_LT(artMid, artNear) << "the rest of the bike and the body lighter still";
}

TEST_F(World3DTest, FarRidersShowOnlyTheFacesTurnedToTheEyeAndNoneThatNoPixelShows) {
  // Riders at the far and the dot detail all round the view (near enough to be many pixels
  // here): behind and ahead of the eye's line, above it on a rise and below it, side on and
  // coming towards it, rowers among them; one far off to the side and one kilometres away.
  struct Seen {
    Vector3 at, forward;
    gl::Detail detail;
    bool rower;
  };
  const std::vector<Seen> seen = {
      {{0, 0, 8}, {0, 0, 1}, gl::Detail::Far, false},      {{-3, 0, 10}, {0, 0, 1}, gl::Detail::Far, false},
      {{3, 1.5f, 14}, {1, 0, 0}, gl::Detail::Far, false},  {{-2, 3, 20}, {0, 0, -1}, gl::Detail::Far, true},
      {{4, -2, 12}, {-1, 0, 1}, gl::Detail::Far, false},   {{0.5f, 2.4f, 9}, {0, 0, 1}, gl::Detail::Dot, false},
      {{-5, 0, 25}, {0, 0, 1}, gl::Detail::Dot, false},    {{6, 4, 30}, {0, 0, -1}, gl::Detail::Dot, true},
      {{2, -1, 18}, {1, 0, 0}, gl::Detail::Dot, false},    {{400, 0, 30}, {0, 0, 1}, gl::Detail::Far, false},
      {{0, 0, 2900}, {0, 0, 1}, gl::Detail::Dot, false},
  };
  camera->farClipPlane = 3000;
  auto draw = [&](bool see, int64_t* vertices, int* unseen) {
    gl::RiderDrawer drawer;
    return Picture([&](const gl::CameraMatrices& cam) {
      if (see) drawer.See(cam.projection * cam.view, cam.eye, kBigW, kBigH);
      for (const Seen& s : seen) {
        WorldRider r{s.at, "", false, false};
        r.forward = s.forward;
        r.rower = s.rower;
        drawer.Add(r, {0.2f, 0.4f, 0.9f, 1}, s.detail, false);
      }
      *unseen = drawer.unseen();
      gl::InstancedShader shader;
      shader.Begin(cam, gl::Fog{}, {-0.4f, 0.8f, -0.3f}, {0.68f, 0.65f, 0.59f}, {0.42f, 0.45f, 0.5f});
      drawer.Draw(shader);
      *vertices = drawer.lastVertices();
    });
  };
  int64_t allVertices = 0, seenVertices = 0;
  int unseenAll = 0, unseenSeen = 0;
  std::vector<uint32_t> whole = draw(false, &allVertices, &unseenAll), turned = draw(true, &seenVertices, &unseenSeen);
  EXPECT_EQ(unseenAll, 0) << "without the eye every rider is drawn";
  EXPECT_EQ(unseenSeen, 2) << "the one off to the side and the one kilometres away";
  EXPECT_LT(seenVertices * 10, allVertices * 6) << seenVertices << " of " << allVertices << " vertices";
  // The same picture: the faces turned away lie behind those turned to the eye (a pixel on a
  // box's outline may go to the other face of the two that meet there).
  int riderPixels = 0, differ = 0;
  for (size_t i = 0; i < whole.size(); ++i) riderPixels += whole[i] != 0xFF000000u, differ += whole[i] != turned[i];
  EXPECT_GT(riderPixels, 400);
  EXPECT_LE(differ * 200, riderPixels) << differ << " of " << riderPixels << " pixels differ";
}

TEST_F(World3DTest, FarTilesAreDrawnByTheirFarTrianglesAndNearOnesByTheirOwn) {
  // One tile of ground 40 m ahead: red up close, blue from afar.
  gl::WorldTiles tiles(256);
  const glm::vec3 up(0, 1, 0);
  tiles.At({0, 0, 40}).Quad({-20, 0, 30}, {-20, 0, 50}, {20, 0, 50}, {20, 0, 30}, up, {1, 0, 0});
  tiles.FarAt({0, 0, 40}).Quad({-20, 0, 30}, {-20, 0, 50}, {20, 0, 50}, {20, 0, 30}, up, {0, 0, 1});
  Vector2 p = At({0, 0, 40});
  auto colour = [&](float fineWithin) {
    gl::SceneShader shader;
    std::vector<uint32_t> words = Picture([&](const gl::CameraMatrices& cam) {
      shader.Begin(cam, gl::Fog{});
      EXPECT_EQ(tiles.Draw(shader, cam, 600, {1, 1, 1, 1}, fineWithin), 1);
    });
    return words[static_cast<size_t>(p.y) * kBigW + static_cast<size_t>(p.x)] & 0xFFFFFFu;
  };
  uint32_t near = colour(100), far = colour(10);
  EXPECT_GT(near >> 16 & 0xFF, 100u) << "its own red within reach of detail";
  EXPECT_EQ(near & 0xFF, 0u);
  EXPECT_GT(far & 0xFF, 100u) << "the far triangles' blue beyond it";
  EXPECT_EQ(far >> 16 & 0xFF, 0u);
}

TEST_F(World3DTest, LandTilesAreLoadedAroundTheEyeAndFreedBehindIt) {
  // A road 12 km long seen up to 300 m: only the tiles about the eye are uploaded.
  WorldRoad road;
  for (int z = -50; z <= 12000; z += 20) {
    road.centre.push_back({0, 0, static_cast<float>(z)});
    road.right.push_back({1, 0, static_cast<float>(z)});
  }
  view.roads = {road};
  camera->farClipPlane = 300;
  Frame();
  const auto* w = renderer->world3d();
  int all = w->terrainTiles(), near = w->terrainTilesLoaded();
  EXPECT_GT(near, 0);
  EXPECT_LT(near * 4, all) << near << " of " << all << " tiles uploaded";
  int live = gl::LiveObjects();
  // 8 km on: the tiles at the start are freed, those about the new place uploaded; and back.
  camObject->transform().SetLocalPosition({0, 2.5f, 8000});
  Image f = Frame();
  EXPECT_EQ(w->terrainTilesLoaded(), near);
  Color32 tarmac = Pixel(f, At({2, 0, 8010}));
  EXPECT_NEAR(tarmac.r, 82, 8) << "the road ahead of the eye is drawn there";
  EXPECT_NEAR(tarmac.b, 87, 8);
  camObject->transform().SetLocalPosition({0, 2.5f, -6});
  Frame();
  EXPECT_EQ(gl::LiveObjects(), live) << "as many tiles freed as uploaded";
}

}  // namespace
}  // namespace quorin::engine::render::test
