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
    camObject->transform().SetLocalPosition({0, 2, -5});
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
  camObject->transform().SetLocalRotation(Quaternion::Euler(0, 180, 0));
  camObject->transform().SetLocalPosition({0, 2, -20});
  f = Draw();
  EXPECT_GT(f.GetPixel(100, 80).g, f.GetPixel(100, 80).r + 20);
  // Without a camera on, no world is drawn.
  camera->SetEnabled(false);
  EXPECT_EQ(Draw().GetPixel(100, 5), (Color32{0, 0, 0, 255}));
}

TEST_F(WorldViewTest, RidersAreCyclistsInTheirJerseyColoursWithNameTags) {
  // Seen from behind: the own rider ahead of the camera, another rider further on to the left.
  WorldRider me{{0, 0, 2}, "Me", true, false};
  me.jersey = {0.1f, 0.8f, 0.2f, 1};  // a green jersey
  me.helmet = {0.9f, 0.9f, 0.1f, 1};
  WorldRider ann{{-2.5f, 0, 4}, "Ann", false, false};  // no equipment: the rider marker's blue
  riders = {me, ann, {{0, 0, -10}, "Behind", false, false}};
  auto probe = [&](Vector3 at) {
    Vector2 p;
    EXPECT_TRUE(camera->WorldToScreen(at, {0, 0, kW, kH}, &p));
    return p;
  };
  Vector2 torso = probe({0, 1.1f, 2}), annTorso = probe({-2.5f, 1.1f, 4}), road = probe({0, 0.02f, 1.3f});
  Image f = Draw();
  Color32 own = f.GetPixel(static_cast<int>(torso.x), static_cast<int>(torso.y));
  EXPECT_NEAR(own.r, 26, 12) << "the jersey's green at the rider's projected body";
  EXPECT_NEAR(own.g, 204, 12);
  EXPECT_NEAR(own.b, 51, 12);
  Color32 other = f.GetPixel(static_cast<int>(annTorso.x), static_cast<int>(annTorso.y));
  EXPECT_GT(other.b, 200) << "another rider without equipment in the riders' blue";
  EXPECT_LT(other.r, 80);
  // The helmet sits on top, above the body.
  Vector2 head = probe({0, 1.6f, 2.33f});
  Color32 hat = f.GetPixel(static_cast<int>(head.x), static_cast<int>(head.y));
  EXPECT_GT(hat.r, 200);
  EXPECT_GT(hat.g, 200);
  EXPECT_LT(hat.b, 80);
  // A figure, not a disc: beside the body at the height of the body there is road, not jersey.
  Color32 beside = f.GetPixel(static_cast<int>(torso.x) + 9, static_cast<int>(torso.y));
  EXPECT_LT(beside.g, 150);
  // The own rider stands in a bright ring on the road.
  int ring = 0;
  for (int y = static_cast<int>(road.y) - 3; y <= static_cast<int>(road.y) + 3; ++y)
    for (int x = 0; x < kW; ++x) {
      Color32 c = f.GetPixel(x, y);
      ring += c.r > 200 && c.g > 100 && c.g < 180 && c.b < 100;
    }
  EXPECT_GT(ring, 2);
  // The name tag sits above the head: white text on the tag.
  int white = 0;
  for (int y = 0; y < static_cast<int>(head.y) - 2; ++y)
    for (int x = static_cast<int>(head.x) - 20; x < static_cast<int>(head.x) + 20; ++x) {
      Color32 c = f.GetPixel(x, y);
      if (c.r > 230 && c.g > 230 && c.b > 230) ++white;
    }
  EXPECT_GT(white, 5);
  // Seen from the side, the legs move as the cranks turn.
  camObject->transform().SetLocalPosition({-6, 1, 2});
  camObject->transform().SetLocalRotation(Quaternion::Euler(0, 90, 0));
  riders = {me};
  Image a = Draw();
  riders[0].crankTurns = 0.5f;
  Image b = Draw();
  int changed = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) changed += !(a.GetPixel(x, y) == b.GetPixel(x, y));
  EXPECT_GT(changed, 10) << "the legs turn with the cranks";
  // The bike's frame in its own colour where the rider has one, else in a darker jersey.
  auto red = [](const Image& img) {
    int n = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        Color32 c = img.GetPixel(x, y);
        n += c.r > 150 && c.g < 70 && c.b < 70;
      }
    return n;
  };
  EXPECT_EQ(red(b), 0);
  riders[0].frame = {0.85f, 0.12f, 0.12f, 1};
  EXPECT_GT(red(Draw()), 20) << "the red frame";
  riders[0].frame = {};
  // Back behind: a rower sits in a white boat.
  camObject->transform().SetLocalPosition({0, 2, -5});
  camObject->transform().SetLocalRotation(Quaternion::Euler(0, 0, 0));
  riders[0].rower = true;
  Vector2 hull = probe({0.1f, 0.15f, 1.4f});
  Color32 boat = Draw().GetPixel(static_cast<int>(hull.x), static_cast<int>(hull.y));
  EXPECT_GT(boat.r, 200);
  EXPECT_GT(boat.b, 200);
}

// Two riders side by side: their tags would cover each other, so one stands above the other and
// both names read, each on its own band of rows.
TEST_F(WorldViewTest, RidersSideBySideShowTwoTagsOneAboveTheOther) {
  riders = {{{-0.4f, 0, 10}, "Rider 2001", false, false}, {{0.4f, 0, 10}, "Rider 2002", false, false}};
  Image f = Draw();
  std::vector<bool> textRow(kH, false);
  for (int y = 0; y < kH; ++y)
    for (int x = 40; x < 160 && !textRow[y]; ++x) {
      Color32 c = f.GetPixel(x, y);
      textRow[y] = c.r > 225 && c.g > 225 && c.b > 225;
    }
  // Bands of rows with the tags' white text, told apart by rows without any.
  std::vector<int> bands;
  for (int y = 0; y < kH; ++y)
    if (textRow[y]) {
      if (y == 0 || !textRow[y - 1]) bands.push_back(0);
      ++bands.back();
    }
  ASSERT_EQ(bands.size(), 2u) << "the two names print into one another";
  for (int rows : bands) EXPECT_GE(rows, 5);
}

// A screen panel kept clear of tags (a map in the corner) leaves out the tag that would lie under
// it while it shows, and the tag comes back once the panel hides or goes.
TEST_F(WorldViewTest, ATagThatWouldLieUnderAPanelIsLeftOutWhileThePanelShows) {
  riders = {{{0, 0, 10}, "Rider 2001", false, false}};
  auto white = [](const Image& f) {
    Rect box{kW, kH, 0, 0};  // the white text's bounds, empty when none
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        Color32 c = f.GetPixel(x, y);
        if (c.r > 225 && c.g > 225 && c.b > 225) {
          float x1 = std::max(box.x + box.width, x + 1.0f), y1 = std::max(box.y + box.height, y + 1.0f);
          box.x = std::min(box.x, static_cast<float>(x));
          box.y = std::min(box.y, static_cast<float>(y));
          box.width = x1 - box.x;
          box.height = y1 - box.y;
        }
      }
    return box;
  };
  const Rect tag = white(Draw());
  ASSERT_GT(tag.width, 10) << "the rider's tag is drawn";
  // A panel over the tag's right half (canvas space: y up from the bottom).
  auto panel = GameObject::Create("MapPanel");
  auto* rt = ui::RectTransform::Of(panel.get());
  rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
  rt->sizeDelta = {kW - (tag.x + tag.width / 2), tag.height + 20};
  rt->SetAnchoredPosition({tag.x + tag.width / 2, kH - (tag.y + tag.height) - 10});
  WorldView::KeepTagsClearOf(panel.get());
  ASSERT_EQ(WorldView::TagCovers().size(), 1u);
  EXPECT_EQ(WorldView::TagCovers()[0].y, tag.y - 10);
  EXPECT_EQ(white(Draw()).width, 0) << "no part of the tag is left beside the panel";
  panel->SetActive(false);
  EXPECT_EQ(white(Draw()), tag);
  panel->SetActive(true);
  GameObject::DestroyImmediate(panel.get());
  panel.reset();
  EXPECT_TRUE(WorldView::TagCovers().empty());
  EXPECT_EQ(white(Draw()), tag);
}

// A column of a hundred riders straight ahead, drawn at 1920 x 1080 and at 1280 x 720: their
// tags stack above each other and the frame ends.
TEST_F(WorldViewTest, AColumnOfAHundredRidersDrawsItsFrameAtEachScreenSize) {
  for (int i = 0; i < 100; ++i)
    riders.push_back({{0, 0, 8 + 3.0f * static_cast<float>(i)}, "Rider " + std::to_string(2001 + i), i == 0, i > 24});
  for (auto [w, h] : {std::pair{1920, 1080}, std::pair{1280, 720}}) {
    ui::Canvas::SetScreenSize(w, h);
    Renderer big(w, h);
    big.SetWorldView(&view);
    big.DrawFrame();
    EXPECT_EQ(big.FrameImage().width(), w);
  }
}

// A rider the camera's ball test leaves out leaves no pixel in the picture; one it keeps is
// drawn. The camera stands 2 m above the road 5 m before its start and looks along it.
TEST_F(WorldViewTest, ARiderOutsideTheCamerasBallTestLeavesNoPixel) {
  const Image empty = Draw();
  const float aspect = static_cast<float>(kW) / kH;
  struct Case {
    const char* what;
    Vector3 at;  // the rider's place on the ground
    bool seen;
  } cases[] = {
      {"ahead on the road", {0, 0, 20}, true},
      {"far ahead", {0, 0, 300}, true},
      {"ahead, off the road to the right", {14, 0, 10}, true},
      {"behind the camera", {0, 0, -12}, false},
      {"just behind the camera", {0, 0, -7.5f}, false},
      {"beside the camera, well out to the left", {-8, 0, -4}, false},
      {"ahead but far out to the right", {60, 0, 15}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(camera->SeesBall(c.at + Vector3{0, 1, 0}, 1.5f, aspect), c.seen) << c.what;
    riders = {{c.at, "Ann", false, false}};
    const Image f = Draw();
    EXPECT_EQ(f.pixels() != empty.pixels(), c.seen) << c.what;
  }
  // A rider passing the camera, its back wheel behind the near plane: the parts in front are
  // drawn, nothing reaches for the screen's corner.
  riders = {{{0.3f, 0, -4.3f}, "", false, false}};
  const Image passing = Draw();
  EXPECT_NE(passing.pixels(), empty.pixels());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(passing.GetPixel(x, y), empty.GetPixel(x, y)) << x << "," << y;
  // Beyond the far plane and, for a camera that sees straight along its axis, outside its box.
  camera->farClipPlane = 100;
  EXPECT_FALSE(camera->SeesBall({0, 1, 200}, 1.5f, aspect));
  camera->orthographic = true;
  camera->orthographicSize = 5;
  EXPECT_TRUE(camera->SeesBall({9, 1, 20}, 1.5f, aspect));    // within 10 + 1.5 across
  EXPECT_FALSE(camera->SeesBall({12, 1, 20}, 1.5f, aspect));
  EXPECT_FALSE(camera->SeesBall({0, 9, 20}, 1.5f, aspect));   // above 5 + 1.5
}

}  // namespace
}  // namespace quorin::engine::render::test
