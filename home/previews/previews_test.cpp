#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

#include "engine/Log.h"
#include "engine/render/RenderTestSupport.h"
#include "engine/ui/LayoutGroup.h"
#include "home/previews/ElevationStrip.h"
#include "home/previews/IndexMapCtrl.h"
#include "home/previews/PreviewLineChart.h"
#include "home/previews/PaintMap.h"
#include "home/previews/PreviewAssets.h"
#include "home/previews/RouteMinTrace.h"
#include "ride/routes/FixtureWorld.h"
#include "ride/routes/RouteAssets.h"
#include "shell/SceneFlow.h"

namespace quorin {
namespace {

using engine::Color32;
using engine::GameObject;
using engine::Vector3;

// Elevation pictures: widths and the colour encoding.
TEST(ElevationPicture, WidthFollowsSamples) {
  struct Case { int samples, width; };
  for (auto c : std::vector<Case>{{1000, 100}, {640, 65}, {3000, 300}, {10, 2}, {9, 1}, {0, 1}, {25, 3}})
    EXPECT_EQ(RouteMinTrace::ElevationWidth(c.samples), c.width) << c.samples;
}

TEST(ElevationPicture, ColumnEncoding) {
  struct Case { float e, s; Color32 want; };
  const std::vector<Case> cases = {
      {300.0f, -20, {45, 26, 0, 255}},   // 300 = 45 + 255: red 45/255, green 0.1
      {300.99f, 20, {45, 26, 255, 255}}, // cut toward zero
      {0, 0, {0, 0, 128, 255}},
      {254, 5, {254, 0, 159, 255}},
      {510, -40, {0, 51, 0, 255}},       // slopes beyond -20 % stay at blue 0
      {-37.6f, 0, {37, 0, 128, 254}},    // below zero: magnitude, alpha 254
  };
  for (const auto& c : cases) {
    Color32 got = RouteMinTrace::EncodeColumn(c.e, c.s);
    EXPECT_EQ(got, c.want) << c.e << " " << c.s << " -> " << int(got.r) << "," << int(got.g) << "," << int(got.b) << "," << int(got.a);
  }
  EXPECT_FLOAT_EQ(RouteMinTrace::DecodeElevation(RouteMinTrace::EncodeColumn(300.4f, 0)), 300);
  EXPECT_FLOAT_EQ(RouteMinTrace::DecodeElevation(RouteMinTrace::EncodeColumn(-301, 0)), -301);
  EXPECT_FLOAT_EQ(RouteMinTrace::DecodeElevation(RouteMinTrace::EncodeColumn(2600, 0)), 2600);
}

RouteData Road(int samples, float base, float climbPerMetre, float length = -1) {
  RouteData d;
  for (int i = 0; i < samples; ++i) {
    d.elevations.push_back(base + climbPerMetre * static_cast<float>(i));
    d.slopes.push_back(climbPerMetre * 100);
  }
  d.totalDistance = length >= 0 ? length : static_cast<float>(samples);
  for (int i = 0; i <= 100; ++i) d.points.push_back({static_cast<float>(i) * 10, 0, static_cast<float>(i)});
  return d;
}

// A piece showing the mini elevation of a 1,000-sample road climbing from 0 m, drawn from 0 m up to
// `maxElevation`.
void ClimbOf(ElevationChartPiece& piece, float climbPerMetre, float maxElevation) {
  RouteMinTrace t;
  piece.tex = engine::Sprite::Create(
      std::make_shared<engine::Texture2D>(t.CreateMiniElevation(Road(1000, 0, climbPerMetre), {}, {})));
  piece.material.minElevation = 0;
  piece.material.maxElevation = maxElevation;
}

TEST(ElevationPicture, RoadPictureAndRange) {
  RouteMinTrace t;
  engine::Image img = t.CreateMiniElevation(Road(1000, 100, 0.05f), {}, {});
  ASSERT_EQ(img.width(), 100);
  ASSERT_EQ(img.height(), 1);
  EXPECT_EQ(t.elevationCount, 1000);
  EXPECT_FLOAT_EQ(t.minElevation, 100);
  EXPECT_NEAR(t.maxElevation, 100 + 0.05f * 999, 1e-3);
  // Column 50 reads sample 500: 125 m at 5 %.
  EXPECT_FLOAT_EQ(RouteMinTrace::DecodeElevation(img.GetPixel(50, 0)), 125);
  EXPECT_NEAR(RouteMinTrace::DecodeSlope(img.GetPixel(50, 0)), 5, 0.1);

  // A blending road is a straight ramp between its joining elevations.
  RouteMinTrace b;
  engine::Image ramp = b.CreateMiniElevation(Road(110, 500, 0), 20.0f, 120.0f);
  ASSERT_EQ(ramp.width(), 11);
  EXPECT_FLOAT_EQ(RouteMinTrace::DecodeElevation(ramp.GetPixel(0, 0)), 20);
  EXPECT_FLOAT_EQ(RouteMinTrace::DecodeElevation(ramp.GetPixel(5, 0)), 70);
  EXPECT_FLOAT_EQ(RouteMinTrace::DecodeElevation(ramp.GetPixel(10, 0)), 120);
  EXPECT_FLOAT_EQ(b.minElevation, 20);
  EXPECT_FLOAT_EQ(b.maxElevation, 120);

  // A very short road still has one column, and a road under the sea keeps its sign.
  RouteMinTrace s;
  engine::Image tiny = s.CreateMiniElevation(Road(4, -12, 0), {}, {});
  ASSERT_EQ(tiny.width(), 1);
  EXPECT_FLOAT_EQ(RouteMinTrace::DecodeElevation(tiny.GetPixel(0, 0)), -12);
}

TEST(ElevationPicture, JoiningElevationOfNeighbour) {
  std::vector<float> n;
  for (int i = 0; i < 25; ++i) n.push_back(static_cast<float>(i));
  EXPECT_EQ(RouteMinTrace::JoiningElevation(n, true), 0.0f);
  EXPECT_EQ(RouteMinTrace::JoiningElevation(n, false), 20.0f);  // L 25: last multiple of ten
  n.resize(21);
  EXPECT_EQ(RouteMinTrace::JoiningElevation(n, false), 20.0f);
  EXPECT_FALSE(RouteMinTrace::JoiningElevation({}, true).has_value());
}

TEST(MiniRoute, PointsAtOneTenthAndHidden) {
  RouteData d = Road(1000, 0, 0, 1000);  // 101 points, k = 10
  auto pts = RouteMinTrace::MiniRoutePoints(d, 1.0f);
  ASSERT_EQ(pts.size(), 11u);  // indices 0, 10, 20, ... 90 and the end
  EXPECT_FLOAT_EQ(pts[1].x, 10 * 10 * 0.1f);
  EXPECT_FLOAT_EQ(pts[1].z, 1.0f);
  EXPECT_FLOAT_EQ(pts.back().x, 100.0f);
  for (auto& p : pts) EXPECT_FLOAT_EQ(p.y, -20);
  d.totalDistance = 150;  // k = 1: just the two ends
  EXPECT_EQ(RouteMinTrace::MiniRoutePoints(d, 1.0f).size(), 2u);
}

// A minimap with four straight roads side by side (ids 3, 5, 7, 9), each of `n` points.
struct TestMap {
  std::shared_ptr<GameObject> go;
  RouteMinMap* map = nullptr;
  std::map<int, RouteMinTrace*> trace;
  explicit TestMap(int n = 11, GameObject* parent = nullptr) {
    go = GameObject::Create("MiniMap", parent);
    map = go->AddComponent<RouteMinMap>();
    auto cam = GameObject::Create("Camera", go.get());
    map->mapCamera = cam->AddComponent<PreviewCamera>();
    map->mapCamera->orthographicSize = 50;
    int row = 0;
    for (int id : {3, 5, 7, 9}) {
      auto t = GameObject::Create("Trace", go.get())->AddComponent<RouteMinTrace>();
      t->roadId = id;
      t->totalDistance = 1000;
      for (int i = 0; i < n; ++i) t->render.points.push_back({-40.0f + 80.0f * i / (n - 1), -20, 30.0f - 20.0f * row});
      map->traces.push_back(t);
      trace[id] = t;
      ++row;
    }
    map->startIcon = GameObject::Create("Start", go.get()).get();
    map->endIcon = GameObject::Create("End", go.get()).get();
    map->startIcon->SetActive(false);
    map->endIcon->SetActive(false);
  }
  bool AllAt(int id, float h) const {
    for (auto& p : trace.at(id)->render.points)
      if (p.y != h) return false;
    return true;
  }
};

class PreviewTest : public engine::render::test::RenderTest {};

TEST_F(PreviewTest, RouteFormPaintsRoadsAndIcons) {
  TestMap m;
  loop().RunFrame();
  engine::StartRoutine(Util::PaintMap(m.map, {3, 7}, {true, false}));
  EXPECT_TRUE(m.AllAt(3, -20));  // nothing before the frame's end
  loop().RunFrame();
  EXPECT_TRUE(m.AllAt(3, 200));
  EXPECT_TRUE(m.AllAt(7, 200));
  EXPECT_TRUE(m.AllAt(5, -20));
  EXPECT_TRUE(m.AllAt(9, -20));
  auto& road3 = m.trace[3]->render.points;
  auto& road7 = m.trace[7]->render.points;
  Vector3 s = m.map->startIcon->transform().localPosition();
  EXPECT_FLOAT_EQ(s.x, road3[0].x);
  EXPECT_FLOAT_EQ(s.y, 40);
  Vector3 fwd = m.map->startIcon->transform().localRotation() * Vector3::Forward();
  EXPECT_NEAR(fwd.x, 1, 1e-4);  // facing road 3's second point (+x)
  Vector3 e = m.map->endIcon->transform().localPosition();
  EXPECT_FLOAT_EQ(e.x, road7[0].x);  // ridden backwards: its first point
  EXPECT_FLOAT_EQ(e.z, road7[0].z);
  EXPECT_FLOAT_EQ(e.y, 50);
  EXPECT_TRUE(m.map->startIcon->activeSelf());
  EXPECT_TRUE(m.map->endIcon->activeSelf());

  // Pixel probes: lit roads 3 and 7, dark 5 and 9, the start icon green at road 3's start.
  engine::Image png = m.map->RenderPicture(200, 200);
  auto lit = [&](float x, float z) {
    auto p = m.map->ToBox({x, 0, z}, {0, 0, 200, 200});
    return png.GetPixel(static_cast<int>(p.x), static_cast<int>(p.y));
  };
  auto bright = [](Color32 c) { return c.r + c.g + c.b > 300; };
  EXPECT_TRUE(bright(lit(0, 30)));    // road 3
  EXPECT_FALSE(bright(lit(0, 10)));   // road 5
  EXPECT_TRUE(bright(lit(0, -10)));   // road 7
  EXPECT_FALSE(bright(lit(0, -30)));  // road 9
  Color32 start = lit(-40, 30);
  EXPECT_GT(start.g, 180);
  EXPECT_LT(start.r, 100);
  Color32 end = lit(-40, -10);
  EXPECT_GT(end.r, 200);
  EXPECT_LT(end.g, 100);
  // The PNG bytes of the same drawing hold the same pixels.
  engine::Image decoded;
  ASSERT_EQ(engine::Image::Decode(m.map->RenderPng(200, 200), decoded), engine::ImageError::None);
  EXPECT_EQ(decoded, png);
}

TEST_F(PreviewTest, RouteFormStopsAtMissingRoad) {
  TestMap m;
  engine::Log::StartCapture();
  Util::PaintRoute(*m.map, {3, 42, 5}, {true, true, true});
  EXPECT_TRUE(engine::Log::CapturedContains("route not found"));
  EXPECT_TRUE(m.AllAt(3, 200));
  EXPECT_TRUE(m.AllAt(5, -20));  // after the missing road: hidden, and no end icon on it
  EXPECT_TRUE(m.map->startIcon->activeSelf());
  EXPECT_TRUE(m.map->endIcon->activeSelf());  // the last road exists: its end icon is placed
  Util::PaintRoute(*m.map, {}, {});
  EXPECT_FALSE(m.map->startIcon->activeSelf());
  EXPECT_FALSE(m.map->endIcon->activeSelf());
  EXPECT_TRUE(m.AllAt(3, -20));
}

TEST_F(PreviewTest, RoadStatusAndTrackForms) {
  TestMap m(11);
  int called = 0;
  engine::StartRoutine(Util::PaintMap(m.map, std::vector<RoadStatusEx>{{3, true, 0, 1000}, {5, true, 400, 500}},
                                      [&] { ++called; }));
  loop().RunFrames(2);
  EXPECT_EQ(called, 0);  // three frame ends first
  loop().RunFrames(2);
  EXPECT_EQ(called, 1);
  EXPECT_TRUE(m.AllAt(3, 200));
  // Road 5: step 1000/11; a = ceil(4.4) = 5, b = ceil(5.5) = 6: points 3 .. 7 raised.
  auto& p5 = m.trace[5]->render.points;
  for (int i = 0; i < 11; ++i) EXPECT_EQ(p5[i].y, (i >= 3 && i <= 7) ? 200 : -20) << i;
  EXPECT_EQ(m.trace[5]->render.color, Util::kCoveredRoadColor);
  EXPECT_EQ(m.trace[5]->render.startWidth, 8);

  Util::PaintTracks(*m.map, {{false, 3, 1000, 0, 0}, {false, 5, 1000, 100, 200}, {true, 7, 1000, 0, 0}});
  EXPECT_TRUE(m.AllAt(3, -20));  // nothing explored on road 3
  EXPECT_TRUE(m.AllAt(7, 200));
  // Road 5: the first ceil(1.1) = 2 and the last ceil(2.2) = 3 points.
  for (int i = 0; i < 11; ++i) EXPECT_EQ(p5[i].y, (i < 2 || i >= 8) ? 200 : -20) << i;
  EXPECT_EQ(m.trace[7]->render.endWidth, 7);

  // A missing road stops the painting; the callback still runs.
  engine::Log::StartCapture();
  called = 0;
  engine::StartRoutine(Util::PaintMap(m.map, std::vector<ExploreFreeRideTrack>{{true, 99, 0, 0, 0}, {true, 3, 0, 0, 0}},
                                      [&] { ++called; }));
  loop().RunFrames(4);
  EXPECT_EQ(called, 1);
  EXPECT_TRUE(engine::Log::CapturedContains("route not found 99"));
  EXPECT_TRUE(m.AllAt(3, -20));
}

TEST_F(PreviewTest, ResetRestoresCameraSize) {
  TestMap m;
  loop().RunFrame();  // the minimap remembers its camera's size
  m.map->mapCamera->orthographicSize = 10;
  m.map->Reset();
  EXPECT_FLOAT_EQ(m.map->mapCamera->orthographicSize, 50);
}

// Elevation-info assets served to the strip from memory.
struct StripAssets {
  std::map<std::string, ElevationInfo> infos;
  StripAssets() {
    Util::SetElevationInfoSource({[this](const std::string& path) -> std::optional<ElevationInfo> {
                                    auto it = infos.find(path);
                                    if (it == infos.end()) return std::nullopt;
                                    return it->second;
                                  },
                                  {}});
  }
  ~StripAssets() { Util::SetElevationInfoSource({}); }
  void Add(const std::string& path, int samples, float base, float climb) {
    RouteMinTrace t;
    engine::Image img = t.CreateMiniElevation(Road(samples, base, climb), {}, {});
    ElevationInfo info;
    info.elevationCount = t.elevationCount;
    info.minElevation = t.minElevation;
    info.maxElevation = t.maxElevation;
    info.tex = engine::Sprite::Create(std::make_shared<engine::Texture2D>(img));
    infos[path] = info;
  }
};

TEST_F(PreviewTest, StripPiecesShareWidthAndRange) {
  StripAssets assets;
  assets.Add("ElevationInfo/12", 1000, 100, 0.02f);  // map 6 has no prefix
  assets.Add("ElevationInfo/13", 3000, 50, 0.01f);
  auto* canvas = MakeCanvas("Canvas");
  auto* strip = MakeRect(canvas, "Strip", {0, 0}, {200, 40});
  auto* row = strip->AddComponent<engine::ui::HorizontalLayoutGroup>();
  row->childControlWidth = row->childControlHeight = true;
  row->childForceExpandHeight = true;
  engine::Log::StartCapture();
  engine::StartRoutine(Util::DrawAndSetChartValue(strip, nullptr, {12, 99, 13}, {true, true, false}, 6, false));
  ASSERT_EQ(strip->ChildCount(), 2);  // road 99 has no asset: left out
  auto* a = strip->Child(0)->GetComponent<ElevationChartPiece>();
  auto* b = strip->Child(1)->GetComponent<ElevationChartPiece>();
  EXPECT_EQ(a->material.lineDirection, 0);
  EXPECT_EQ(b->material.lineDirection, 1);  // the flag of road 13, not of the missing one
  EXPECT_FLOAT_EQ(a->material.minElevation, 50);
  EXPECT_FLOAT_EQ(b->material.minElevation, 50);
  EXPECT_NEAR(a->material.maxElevation, 100 + 0.02f * 999, 1e-3);  // road 12's top
  EXPECT_EQ(a->material.maxElevation, b->material.maxElevation);
  EXPECT_FLOAT_EQ(a->material.ratio, 1.8f);
  EXPECT_FALSE(a->maskable);
  loop().RunFrame();  // layout at the frame's end
  engine::Image frame = Draw();
  float wa = engine::ui::RectTransform::WorldRectOf(strip->Child(0)).width;
  float wb = engine::ui::RectTransform::WorldRectOf(strip->Child(1)).width;
  EXPECT_NEAR(wb / wa, 3.0, 0.05);
  // The profile of road 13 is drawn in the yellow of the strip, over the pieces' area.
  int inside = 0, outside = 0;
  CountInk(frame, 0, 30, 200, 70, &inside, &outside);
  EXPECT_GT(inside, 200);
  EXPECT_EQ(outside, 0);
  Color32 c = frame.GetPixel(150, 68);  // under the line: the area's faint yellow
  EXPECT_GT(c.r, c.b);

  // Again with no roads: the strip is emptied.
  engine::StartRoutine(Util::DrawAndSetChartValue(strip, nullptr, {}, {}, 6, false));
  EXPECT_EQ(strip->ChildCount(), 0);
}

TEST_F(PreviewTest, BackwardsPieceIsMirrored) {
  ElevationChartPiece piece;
  ClimbOf(piece, 0.1f, 100);
  auto fwd = piece.ProfilePoints({0, 0, 100, 100});
  piece.material.lineDirection = 1;
  auto back = piece.ProfilePoints({0, 0, 100, 100});
  ASSERT_EQ(fwd.size(), 100u);
  EXPECT_GT(fwd.front().y, fwd.back().y);  // climbing: the line rises to the right
  EXPECT_LT(back.front().y, back.back().y);
  EXPECT_FLOAT_EQ(fwd.front().y, 90);  // the route's lowest point on the floor line
}

TEST_F(PreviewTest, ASmoothPieceDrawsAGentleClimbAsARampNotAStaircase) {
  // 0.02 m a metre: the picture's whole metres step up every fifth column.
  ElevationChartPiece piece;
  ClimbOf(piece, 0.02f, 20);
  auto flatSteps = [](const std::vector<engine::Vector2>& pts) {
    int flat = 0;
    for (size_t i = 11; i + 11 < pts.size(); ++i) flat += pts[i].y == pts[i - 1].y;
    return flat;
  };
  piece.material.isSmooth = 0;
  auto steps = piece.ProfilePoints({0, 0, 100, 100});
  piece.material.isSmooth = 1;
  auto ramp = piece.ProfilePoints({0, 0, 100, 100});
  ASSERT_EQ(ramp.size(), steps.size());
  EXPECT_GT(flatSteps(steps), 50);
  EXPECT_EQ(flatSteps(ramp), 0);
  // The ends stay where the route starts and finishes.
  EXPECT_FLOAT_EQ(ramp.front().y, steps.front().y);
  EXPECT_FLOAT_EQ(ramp.back().y, steps.back().y);
}

// The controller with two built-in minimaps and a downloadable template served from memory.
struct Ctrl {
  std::shared_ptr<GameObject> go;
  IndexMapCtrl* ctrl;
  std::unique_ptr<TestMap> six, other;
  explicit Ctrl() {
    go = GameObject::Create("IndexMapCtrl");
    ctrl = go->AddComponent<IndexMapCtrl>();
    six = std::make_unique<TestMap>(11, go.get());
    other = std::make_unique<TestMap>(11, go.get());
    ctrl->mapList = {six->map, other->map};
    ctrl->indexMapCamera = GameObject::Create("PreviewCamera", go.get())->AddComponent<PreviewCamera>();
  }
};

TEST_F(PreviewTest, ChoosesMinimapByMap) {
  StripAssets assets;
  Ctrl c;
  EXPECT_EQ(IndexMapCtrl::instance, c.ctrl);
  auto dup = GameObject::Create("Second");
  dup->AddComponent<IndexMapCtrl>();
  loop().RunFrame();
  EXPECT_TRUE(dup->destroyed());
  EXPECT_EQ(IndexMapCtrl::instance, c.ctrl);

  c.ctrl->ShowMap(9, nullptr, {5}, {true});
  loop().RunFrame();
  EXPECT_TRUE(c.other->go->activeSelf());
  EXPECT_FALSE(c.six->go->activeSelf());
  EXPECT_TRUE(c.other->AllAt(5, 200));
  EXPECT_EQ(c.ctrl->ShownMap(), c.other->map);
  c.ctrl->ShowMap(6, nullptr, {3}, {true});
  loop().RunFrame();
  EXPECT_TRUE(c.six->go->activeSelf());
  EXPECT_FALSE(c.other->go->activeSelf());
  EXPECT_TRUE(c.six->AllAt(3, 200));
  EXPECT_EQ(c.ctrl->GetMapController(6), c.six->map);
  EXPECT_EQ(c.ctrl->GetMapController(42), c.other->map);
}

TEST_F(PreviewTest, ThePreviewCameraDrawsTheShownMinimapIntoItsTargetWhenItChanges) {
  StripAssets assets;
  Ctrl c;
  c.ctrl->indexMapCamera->targetTexture = std::make_shared<engine::render::RenderTexture>(200, 200, 24);
  loop().RunFrame();
  const engine::Color bg = c.ctrl->indexMapCamera->background;
  auto probe = [&](TestMap& m, float x, float z) {
    auto p = m.map->ToBox({x, 0, z}, {0, 0, 200, 200});
    return c.ctrl->indexMapCamera->targetTexture->texture()->image().GetPixel(static_cast<int>(p.x), static_cast<int>(p.y));
  };
  auto bright = [](Color32 px) { return px.r + px.g + px.b > 300; };
  ASSERT_TRUE(c.ctrl->indexMapCamera->targetTexture->IsCreated());
  const Color32 empty = probe(*c.six, 0, 30);  // nothing shown yet: the camera's background
  EXPECT_NEAR(empty.b, bg.b * 255, 1.5);
  EXPECT_EQ(empty.a, 255);
  c.ctrl->ShowMap(6, nullptr, {3}, {true});
  loop().RunFrames(2);
  EXPECT_TRUE(bright(probe(*c.six, 0, 30)));    // road 3 lit
  EXPECT_FALSE(bright(probe(*c.six, 0, -10)));  // road 7 dark
  c.ctrl->ShowMap(6, nullptr, {7}, {true});
  loop().RunFrames(2);
  EXPECT_FALSE(bright(probe(*c.six, 0, 30)));
  EXPECT_TRUE(bright(probe(*c.six, 0, -10)));

  // Frames that would draw the same picture leave it as it is; a change of what is shown, of
  // the camera's size or a target freed since draws it anew in the next frame.
  auto& target = *c.ctrl->indexMapCamera->targetTexture;
  const int drawn = target.renders();
  loop().RunFrames(5);
  EXPECT_EQ(target.renders(), drawn);
  c.six->map->mapCamera->orthographicSize *= 2;
  loop().RunFrame();
  EXPECT_EQ(target.renders(), drawn + 1);
  target.Release();
  loop().RunFrame();
  ASSERT_TRUE(target.IsCreated());
  EXPECT_EQ(target.renders(), drawn + 2);
  EXPECT_TRUE(bright(probe(*c.six, 0, -10)));
  c.ctrl->ShowMap(6, nullptr, {3}, {true});
  loop().RunFrames(3);
  EXPECT_GT(target.renders(), drawn + 2);
  EXPECT_TRUE(bright(probe(*c.six, 0, 30)));
}

TEST_F(PreviewTest, DownloadableMinimapLatestRouteWins) {
  SceneFlow::downloadMapLabels[650] = "far";
  SceneFlow::downloadMapLabels[651] = "near";
  std::vector<PreviewAssets::RoadPreview> roads(2);
  roads[0].roadId = 1;
  roads[0].points = {{-10, -20, 0}, {10, -20, 0}};
  roads[1].roadId = 2;
  roads[1].points = {{0, -20, -10}, {0, -20, 10}};
  std::map<std::string, std::string> templates = {{PreviewAssets::MiniMapAddress("far"), PreviewAssets::MiniMapJson("far", roads)},
                                                  {PreviewAssets::MiniMapAddress("near"), PreviewAssets::MiniMapJson("near", roads)}};
  std::map<std::string, int> delay = {{PreviewAssets::MiniMapAddress("far"), 5}, {PreviewAssets::MiniMapAddress("near"), 1}};
  IndexMapCtrl::SetTemplateLoader([&](const std::string& address) -> engine::Task<std::optional<std::string>> {
    int frames = delay[address];
    std::optional<std::string> text;
    if (templates.count(address)) text = templates[address];
    co_await engine::WaitFrames{frames};
    co_return text;
  });
  Ctrl c;
  c.ctrl->ShowMap(650, nullptr, {1}, {true});   // slow
  loop().RunFrame();
  c.ctrl->ShowMap(651, nullptr, {2}, {true});   // fast, shown later
  loop().RunFrames(10);
  ASSERT_NE(c.ctrl->zudadMap, nullptr);
  EXPECT_FALSE(c.six->go->activeSelf());
  EXPECT_FALSE(c.other->go->activeSelf());
  EXPECT_EQ(c.ctrl->gameObject()->ChildCount(), 4);  // two built-in, the camera, one loaded minimap
  EXPECT_EQ(c.ctrl->zudadMap->mapCamera, c.ctrl->indexMapCamera);
  MinTraceLine* l2 = c.ctrl->zudadMap->GetRoadById(2);
  ASSERT_NE(l2, nullptr);
  EXPECT_EQ(l2->points[0].y, 200);
  EXPECT_EQ(c.ctrl->zudadMap->GetRoadById(1)->points[0].y, -20);

  // The second form hides it again: the loaded minimap goes.
  c.ctrl->ShowMap(6);
  loop().RunFrame();
  EXPECT_EQ(c.ctrl->zudadMap, nullptr);
  EXPECT_TRUE(c.six->go->activeSelf());
  EXPECT_EQ(c.ctrl->gameObject()->ChildCount(), 3);

  // A template that does not load shows neither minimap nor strip.
  templates.clear();
  engine::Log::StartCapture();
  c.ctrl->ShowMap(650, nullptr, {1}, {true});
  loop().RunFrames(8);
  EXPECT_EQ(c.ctrl->zudadMap, nullptr);
  EXPECT_EQ(c.ctrl->ShownMap(), nullptr);
  EXPECT_TRUE(engine::Log::CapturedContains("did not load"));
  IndexMapCtrl::SetTemplateLoader(nullptr);
  SceneFlow::downloadMapLabels.erase(650);
  SceneFlow::downloadMapLabels.erase(651);
}

// The fixture world built by the asset builder has its minimap and elevation assets, and the
// preview drawn from them lights the route.
TEST_F(PreviewTest, FixtureWorldPreviewAssets) {
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  std::string error;
  ASSERT_TRUE(PreviewAssets::BuildWorldPreviews(fixtures::FixtureWorldSource(), world.dir.string(), &error)) << error;
  EXPECT_TRUE(std::filesystem::exists(world.dir / "Assets/RouteElevationMap/fixture1.png"));
  auto text = fixtures::ReadText(world.dir / PreviewAssets::MiniMapAddress("fixture"));
  ASSERT_TRUE(text);
  auto go = PreviewAssets::MiniMapFromJson(*text, nullptr);
  ASSERT_TRUE(go);
  auto* map = go->GetComponent<RouteMinMap>();
  ASSERT_EQ(map->traces.size(), 4u);
  Util::PaintRoute(*map, {1, 4, 3}, {true, true, true});
  engine::Image png = map->RenderPicture(256, 256);
  int lit = 0;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x)
      if (auto p = png.GetPixel(x, y); p.r + p.g + p.b > 400) ++lit;
  EXPECT_GT(lit, 300);
  auto info = fixtures::ReadText(world.dir / PreviewAssets::ElevationInfoAddress("fixture", 3));
  ASSERT_TRUE(info);
  auto e = ElevationInfo::FromJson(*info);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->roadId, 3);
  EXPECT_GT(e->elevationCount, 400);  // the 500 m climb, one sample a metre
  EXPECT_EQ(e->tex->texture->width(), RouteMinTrace::ElevationWidth(e->elevationCount));
  EXPECT_GT(e->maxElevation - e->minElevation, 15);  // 5 % over 500 m

  // The same world built into the app: its elevation resources load (the built-in map tables
  // have no "fixture" prefix, so map 6's names are read under it).
  RouteAssets::SetResourceRoot((world.dir / "Assets/Resources").string());
  auto* canvas = MakeCanvas("Canvas");
  auto* strip = MakeRect(canvas, "Strip", {0, 0}, {200, 40});
  Util::SetElevationInfoSource({[](const std::string& path) -> std::optional<ElevationInfo> {
                                  auto bytes = RouteAssets::LoadResource("ElevationInfo/fixture" + path.substr(path.rfind('/') + 1));
                                  if (!bytes) return std::nullopt;
                                  return ElevationInfo::FromJson(std::string(bytes->begin(), bytes->end()));
                                },
                                {}});
  engine::StartRoutine(Util::DrawAndSetChartValue(strip, nullptr, {1, 3}, {true, true}, 6, false));
  EXPECT_EQ(strip->ChildCount(), 2);
  Util::SetElevationInfoSource({});
  RouteAssets::SetResourceRoot("");
}

}  // namespace
}  // namespace quorin

namespace quorin {
namespace {

TEST_F(PreviewTest, StandardChartStyleAndDrawing) {
  auto* canvas = MakeCanvas("Canvas");
  auto* holder = MakeRect(canvas, "Holder", {0, 0}, {200, 100});
  auto [chart, serie] = Util::DrawChart(holder);
  ASSERT_NE(chart, nullptr);
  ASSERT_EQ(chart->series.size(), 1u);
  EXPECT_FALSE(chart->legendShown);
  EXPECT_FALSE(chart->autoPadding);
  EXPECT_EQ(chart->padding[0] + chart->padding[1] + chart->padding[2] + chart->padding[3], 0);
  EXPECT_FALSE(chart->animations);
  EXPECT_EQ(chart->yAxis.splitNumber, 6);
  EXPECT_TRUE(chart->yAxis.autoGrowMax);
  EXPECT_EQ(chart->xAxis.max, 10);
  EXPECT_EQ(serie->pointColor.a, 0);
  EXPECT_EQ(serie->pointSize, 8);
  EXPECT_FLOAT_EQ(serie->lineColor.a, 0.5f);
  EXPECT_FLOAT_EQ(serie->areaColor.a, 0.15f);
  EXPECT_NEAR(serie->areaColor.r, 192 / 255.0f, 1e-4);
  EXPECT_FALSE(chart->tooltipSeriesName);
  EXPECT_EQ(chart->yAxis.labelSpaceOffset, 10);
  EXPECT_EQ(chart->refreshCount, 1);
  // A series above the range grows the y axis; the line and the area under it are drawn.
  serie->points = {{0, 2}, {5, 14}, {10, 2}};
  chart->RefreshChart();
  EXPECT_EQ(chart->yAxis.max, 14);
  engine::Image frame = Draw();
  // Under the peak: the lime area; above the line near the left edge: nothing.
  Color32 under = frame.GetPixel(100, 60);
  EXPECT_GT(under.g, under.b);
  EXPECT_FALSE(Ink(frame.GetPixel(10, 10), 10));
  EXPECT_TRUE(Ink(frame.GetPixel(100, 1), 20));  // the line at the peak
}

}  // namespace
}  // namespace quorin
