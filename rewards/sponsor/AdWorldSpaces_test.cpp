// The ground print and the roll banners where the rider starts: placed on and beside the own
// bike's road ahead of it, drawn on a headless 3D frame with their spaces' pictures where they
// are projected (the print on the road, a banner each side), a cleared picture leaving no print,
// and nothing left in the world once the spaces go.
#include "rewards/sponsor/AdWorldSpaces.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/GlContext.h"
#include "engine/ui/Canvas.h"
#include "rewards/sponsor/AdManager.h"
#include "ride/bike/FixRouteControl.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/driver/RideTestSupport.h"
#include "ride/routes/CatmullRomSpline.h"
#include "ride/routes/FixtureWorld.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using engine::Color32;
using engine::Vector3;

class AdWorldSpacesTest : public quorin::testing::EngineTest {
 protected:
  static constexpr int kW = 320, kH = 180;
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    RideClock::Set([] {
      return ridetest::kLocalEpoch + static_cast<int64_t>(engine::MainLoop::Get().Time() * 1000);
    });
  }
  void TearDown() override {
    root.reset();
    engine::AppConfig::Unset("renderer");
    engine::ui::Canvas::SetScreenSize(1920, 1080);
    RideClock::Set(nullptr);
    engine::Log::SetEcho(true);
    EngineTest::TearDown();
  }
  static std::shared_ptr<engine::WorldMaterial> Space(const char* name, Color32 colour) {
    auto m = std::make_shared<engine::WorldMaterial>(name);
    m->SetTexture(AdManager::kMainTex,
                  std::make_shared<engine::Texture2D>(engine::Image(16, 8, colour), name));
    return m;
  }
  std::shared_ptr<engine::GameObject> root;
  ridetest::FakeSession session;
  ridetest::FakeDevices devices;
};

TEST_F(AdWorldSpacesTest, ThePrintLiesOnTheRoadAheadAndABannerStandsEachSideWithTheirPictures) {
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  root = engine::GameObject::Create("Ride");
  BikeManager* bm = root->AddComponent<BikeManager>();
  bm->routeNet = world.net;
  bm->session = &session;
  bm->devices = &devices;
  bm->matchType = MatchType::FreeRide;
  bm->user.id = 1001;
  bm->user.weight = 70;
  auto sponsor = engine::GameObject::Create("SponsorSpaces", root.get());
  auto* spaces = sponsor->AddComponent<AdWorldSpaces>();
  spaces->ground = Space("Ad_Ground", {220, 40, 40, 255});
  spaces->roll = Space("Ad_Roll", {40, 60, 220, 255});
  // Without a ride to stand on they keep looking for it each frame; once placed, they rest.
  loop().RunFrames(2);
  ASSERT_TRUE(bm->finishInit);
  EXPECT_FALSE(spaces->placed);
  EXPECT_FALSE(spaces->resting());
  spaces->driver = bm;
  loop().RunFrame(1 / 60.0);
  ASSERT_TRUE(spaces->placed);
  loop().RunFrame(1 / 60.0);
  EXPECT_TRUE(spaces->resting());

  // On the own bike's road, the print 25 m and the banners 15 m ahead of where it stands.
  FixRouteControl* own = bm->primaryBike->bikeController;
  ASSERT_NE(own, nullptr);
  Vector3 bike = own->transform().Position();
  auto flatDistance = [](Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); };
  EXPECT_NEAR(flatDistance(spaces->printAt, bike), AdWorldSpaces::kPrintAhead, 3);
  EXPECT_NEAR(flatDistance(spaces->bannersAt, bike), AdWorldSpaces::kBannersAhead, 3);
  EXPECT_FLOAT_EQ(spaces->roadWidth, own->tracker->route->roadWidth);

  // A headless 3D frame of the fixture's roads from behind and above the bike.
  engine::AppConfig::Set("renderer", "3d");
  engine::ui::Canvas::SetScreenSize(kW, kH);
  engine::render::Renderer renderer(kW, kH);
  engine::render::WorldView view;
  for (CatmullRomSpline* road : world.net->allRoutes)
    if (road && road->data)
      view.roads.push_back({road->keyPointArray(), road->keyPointArraySide(), road->roadWidth});
  renderer.SetWorldView(&view);
  if (!engine::render::gl::GlContext::Shared())
    GTEST_SKIP() << "no OpenGL here: " << engine::render::gl::GlContext::FailureReason();
  auto cameraObject = engine::GameObject::Create("Camera");
  auto* camera = cameraObject->AddComponent<engine::render::Camera>();
  camera->fieldOfView = 60;
  Vector3 along{spaces->bannersAlong.x, 0, spaces->bannersAlong.z};
  along = along.Normalized();
  Vector3 eye = spaces->bannersAt - along * 14.0f + Vector3{0, 3, 0};
  camera->transform().SetLocalPosition(eye);
  camera->transform().SetLocalRotation(engine::Quaternion::LookRotation(spaces->printAt + Vector3{0, 0.5f, 0} - eye));
  auto at = [&](Vector3 p) {
    engine::Vector2 s;
    EXPECT_TRUE(camera->WorldToScreen(p, {0, 0, kW, kH}, &s));
    return std::pair<int, int>{static_cast<int>(s.x), static_cast<int>(s.y)};
  };
  auto draw = [&] {
    renderer.DrawFrame();
    EXPECT_TRUE(renderer.drewWorldIn3D());
    return renderer.FrameImage();
  };
  const Vector3 right = Vector3::Cross(Vector3::Up(), along).Normalized();
  const float side = spaces->roadWidth / 2 + 1.0f;
  auto red = [](Color32 c) { return c.r > c.g + 80 && c.r > c.b + 80; };
  auto blue = [](Color32 c) { return c.b > c.r + 80 && c.b > c.g + 60; };
  {
    engine::Image f = draw();
    auto [px, py] = at(spaces->printAt);
    EXPECT_TRUE(red(f.GetPixel(px, py))) << "the ground print on the road";
    for (float s : {-1.0f, 1.0f}) {
      auto [bx, by] = at(spaces->bannersAt + right * (s * side) + Vector3{0, 1.1f, 0});
      EXPECT_TRUE(blue(f.GetPixel(bx, by))) << "the roll banner on side " << s;
    }
  }
  // A picture cleared by the sponsor's reply: the road shows where the print was, the banners
  // stand plain.
  spaces->ground->SetTexture(AdManager::kMainTex, nullptr);
  spaces->roll->SetTexture(AdManager::kMainTex, nullptr);
  {
    engine::Image f = draw();
    auto [px, py] = at(spaces->printAt);
    EXPECT_FALSE(red(f.GetPixel(px, py)));
    auto [bx, by] = at(spaces->bannersAt + right * side + Vector3{0, 1.1f, 0});
    Color32 plain = f.GetPixel(bx, by);
    EXPECT_FALSE(blue(plain));
    EXPECT_GT(plain.r + plain.g + plain.b, 3 * 120) << "the banner's own light grey";
  }
  // Gone with the ride's spaces.
  engine::GameObject::DestroyImmediate(sponsor.get());
  std::vector<engine::render::WorldBox> boxes;
  engine::render::WorldView::CollectBoxes(*camera, boxes);
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace quorin
