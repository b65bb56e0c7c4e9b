#include "engine/render/WorldView.h"

#include "engine/render/RenderTestSupport.h"

namespace quorin::engine::render::test {
namespace {

class WorldViewTest : public RenderTest {
 protected:
  // A straight road 10 m wide along +z, and a camera 2 m above its start looking along it.
  void SetUp() override {
    RenderTest::SetUp();
    WorldRoad road;
    for (int z = 0; z <= 400; z += 10) {
      road.centre.push_back({0, 0, static_cast<float>(z)});
      road.right.push_back({1, 0, static_cast<float>(z)});
    }
    road.width = 10;
    view.roads.push_back(road);
    view.riders = [this](std::vector<WorldRider>& out) { out = riders; };
    camObject = GameObject::Create("RideCamera");
    camera = camObject->AddComponent<Camera>();
    camObject->transform().localPosition = {0, 2, -5};
    renderer->SetWorldView(&view);
  }
  WorldView view;
  std::vector<WorldRider> riders;
  std::shared_ptr<GameObject> camObject;
  Camera* camera = nullptr;
};

TEST_F(WorldViewTest, TheRoadIsSeenFromTheActiveCameraBetweenSkyAndGround) {
  Vector2 p;
  ASSERT_TRUE(camera->WorldToScreen({0, 0, 20}, {0, 0, kW, kH}, &p));
  EXPECT_NEAR(p.x, 100, 0.01);  // straight ahead: the middle column
  EXPECT_GT(p.y, 50);           // below the horizon
  Image f = Draw();
  Color32 road = f.GetPixel(100, static_cast<int>(p.y));
  EXPECT_NEAR(road.r, 82, 6);  // the road's grey
  EXPECT_NEAR(road.g, 82, 6);
  Color32 sky = f.GetPixel(100, 5);
  EXPECT_GT(sky.b, sky.r + 40);  // blue above
  Color32 ground = f.GetPixel(5, 95);
  EXPECT_GT(ground.g, ground.r + 20);  // green beside the road
  // Turned to look the other way the road is behind the camera: only sky and ground.
  camObject->transform().localRotation = Quaternion::Euler(0, 180, 0);
  camObject->transform().localPosition = {0, 2, -20};
  f = Draw();
  EXPECT_GT(f.GetPixel(100, 80).g, f.GetPixel(100, 80).r + 20);
  // Without a camera on, no world is drawn.
  camera->SetEnabled(false);
  EXPECT_EQ(Draw().GetPixel(100, 5), (Color32{0, 0, 0, 255}));
}

TEST_F(WorldViewTest, RidersAreMarkersWithNameTagsAndTheOwnRiderIsHighlighted) {
  riders = {{{0, 0, 15}, "Me", true, false}, {{-3, 0, 30}, "Ann", false, false}, {{0, 0, -10}, "Behind", false, false}};
  Vector2 me, ann;
  ASSERT_TRUE(camera->WorldToScreen({0, 1.2f, 15}, {0, 0, kW, kH}, &me));
  ASSERT_TRUE(camera->WorldToScreen({-3, 1.2f, 30}, {0, 0, kW, kH}, &ann));
  Image f = Draw();
  Color32 own = f.GetPixel(static_cast<int>(me.x), static_cast<int>(me.y));
  EXPECT_NEAR(own.r, 255, 3);  // the own rider's orange
  EXPECT_NEAR(own.g, 104, 3);
  Color32 other = f.GetPixel(static_cast<int>(ann.x), static_cast<int>(ann.y));
  EXPECT_GT(other.b, 200);  // another rider's blue
  EXPECT_LT(other.r, 80);
  // The name tag sits above the marker: white text on the tag.
  int white = 0;
  for (int y = 0; y < static_cast<int>(me.y) - 8; ++y)
    for (int x = static_cast<int>(me.x) - 20; x < static_cast<int>(me.x) + 20; ++x) {
      Color32 c = f.GetPixel(x, y);
      if (c.r > 230 && c.g > 230 && c.b > 230) ++white;
    }
  EXPECT_GT(white, 5);
}

}  // namespace
}  // namespace quorin::engine::render::test
