#include "ride/routes/RouteBuilder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/Log.h"

namespace quorin {
namespace {

using namespace RouteBuilder;

BuildRoad Road(std::vector<Vector3> points, int resolution, RoadType type = RoadType::Flat) {
  BuildRoad r;
  r.id = 1;
  r.resolution = resolution;
  r.roadType = type;
  InitUsingMarks(r, std::move(points), {});
  return r;
}

class RouteBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Log::SetEcho(false); }
  void TearDown() override { engine::Log::SetEcho(true); }
};

TEST_F(RouteBuilderTest, SamplesTheSplineThroughItsControlPoints) {
  BuildRoad r = Road({{0, 0, 0}, {0, 0, 10}, {10, 0, 20}}, 10);
  EXPECT_EQ(r.data.distanceArray.size(), 20u);
  EXPECT_EQ(r.data.keyPointArray.size(), 21u);
  EXPECT_EQ(r.data.keyPointArray.front(), (Vector3{0, 0, 0}));
  EXPECT_EQ(r.data.keyPointArray[10], (Vector3{0, 0, 10}));
  EXPECT_EQ(r.data.keyPointArray.back(), (Vector3{10, 0, 20}));
  EXPECT_FLOAT_EQ(r.data.totalDistance, r.data.distanceArray.back());
  // Side points lie 5 m to the right of the travel direction (+x when heading +z).
  EXPECT_NEAR(r.data.sidePoints[0].x, 5, 1e-4);
  EXPECT_NEAR((r.data.keyPointArraySide[0] - r.data.keyPointArray[0]).Magnitude(), 5, 1e-4);
}

TEST_F(RouteBuilderTest, MergingKeepsAFirstKeyPointAtTheOriginAndDropsRepeats) {
  BuildRoad r;
  r.data.MarkAllPresent();
  r.data.keyPointArray = {{0, 0, 0}, {0, 0, 10}, {0, 0, 10}, {0, 0, 30}};
  r.data.keyPointArraySide = {{5, 0, 0}, {5, 0, 10}, {5, 0, 10}, {5, 0, 30}};
  r.data.distanceArray = {10, 10, 30};
  r.data.totalDistance = 30;
  r.disSegCount = 3;
  CombineNearByKPoints(r);
  EXPECT_EQ(r.data.keyPointArray, (std::vector<Vector3>{{0, 0, 0}, {0, 0, 10}, {0, 0, 30}}));
  EXPECT_EQ(r.data.keyPointArraySide.size(), 3u);
  EXPECT_EQ(r.disSegCount, 2);
  EXPECT_FLOAT_EQ(r.distanceDelta, 15);
  // The kept points keep their own distances, so the walk over them stays on the road.
  EXPECT_EQ(r.data.distanceArray, (std::vector<float>{10, 30}));
  BuildCursor c;
  auto p = GetPointByDistance(r, c, 20, 1);
  ASSERT_TRUE(p);
  EXPECT_EQ(*p, (Vector3{1, 0, 20}));
  EXPECT_EQ(*GetPointByDistance(r, c, -15, 0), (Vector3{0, 0, 5}));
  EXPECT_FALSE(GetPointByDistance(r, c, 26, 0));  // past the end: the editor has no network
  EXPECT_FALSE(GetPointByDistance(r, c, -6, 0));
}

TEST_F(RouteBuilderTest, ResamplesEvenlyWithSidePointsFiveMetresOut) {
  BuildRoad r = Road({{0, 0, 0}, {20, 0, 40}, {60, 0, 50}, {90, 0, 90}}, 8);
  Build(r);
  const auto& d = r.data;
  ASSERT_EQ(d.keyPointArray.size(), d.distanceArray.size() + 1);
  const float delta = d.totalDistance / d.distanceArray.size();
  for (size_t k = 0; k < d.distanceArray.size(); ++k) EXPECT_NEAR(d.distanceArray[k], delta * (k + 1), 1e-3);
  for (size_t k = 0; k + 1 < d.keyPointArray.size(); ++k) {
    // Chords are a little shorter than the arc between even samples.
    float chord = (d.keyPointArray[k + 1] - d.keyPointArray[k]).Magnitude();
    EXPECT_NEAR(chord, delta, 0.05f * delta) << k;
    EXPECT_NEAR((d.keyPointArraySide[k] - d.keyPointArray[k]).Magnitude(), 5, 0.05) << k;
  }
  EXPECT_EQ(d.keyPointArray.back(), (Vector3{90, 0, 90}));
  EXPECT_EQ(d.slopes.size(), static_cast<size_t>(d.totalDistance) + 1);
  EXPECT_EQ(d.elevations.size(), d.slopes.size());
  EXPECT_TRUE(ValidateRouteData(d).empty());
}

TEST_F(RouteBuilderTest, GradesAreRawOnFlatRoadsAndSmoothedOnUpAndDownRoads) {
  // 100 m flat, then a 10 % climb for 100 m.
  std::vector<Vector3> pts;
  for (int i = 0; i <= 20; ++i) pts.push_back({0, i > 10 ? (i - 10) * 1.0f : 0.0f, i * 10.0f});
  BuildRoad flat = Road(pts, 4, RoadType::Flat);
  Build(flat);
  BuildRoad hilly = Road(pts, 4, RoadType::UpAndDown);
  Build(hilly);
  EXPECT_NEAR(flat.data.slopes[20], 0, 0.2);
  EXPECT_NEAR(flat.data.slopes[170], 10, 0.3);
  EXPECT_EQ(flat.data.slopes, flat.data.slopesOrigin);
  // Smoothed: the first grade is the mean of the first 36 raw grades.
  float mean = 0;
  for (int i = 0; i < 36; ++i) mean += flat.data.slopes[i];
  EXPECT_NEAR(hilly.data.slopes[0], mean / 36, 1e-3);
  EXPECT_GT(hilly.data.slopes[95], 2);  // the climb is felt before it starts
  EXPECT_LT(hilly.data.slopes[95], 8);
  EXPECT_NEAR(flat.data.maxElevation, 10, 0.05);
  EXPECT_NEAR(flat.data.minElevation, 0, 0.1);  // the spline overshoots a little
  for (float s : flat.data.slopes) EXPECT_TRUE(std::isfinite(s));  // whole-metre end included
}

TEST_F(RouteBuilderTest, DumpsAndJunctionFiles) {
  BuildRoad r = Road({{0, 0, 0}, {0, 1, 10}}, 2);
  r.roadName = "Quarry";
  r.id = 3;
  r.forward = {{4, false, RouteConnectionDirTag::Right}};
  Build(r);
  auto conn = nlohmann::json::parse(SaveConnection(r));
  EXPECT_EQ(conn["__roadName"], "Quarry");
  EXPECT_EQ(conn["forward"][0]["id"], 4);
  EXPECT_EQ(conn["forward"][0]["dir"], false);
  EXPECT_TRUE(conn["backward"].empty());
  auto self = nlohmann::json::parse(SaveSelf(r));
  EXPECT_EQ(self["keyPointArray"].size(), 3 * r.data.keyPointArray.size());
  EXPECT_EQ(self["pEnd"], nlohmann::json::parse("[0.0, 1.0, 10.0]"));
  std::string slopes = SlopeText(r);
  EXPECT_EQ(std::count(slopes.begin(), slopes.end(), '\n'), long(r.data.slopes.size()));
  std::string detail = DetailText(r);
  EXPECT_EQ(detail.rfind("(0, 0, 0),(5, 0, 0)\n", 0), 0u) << detail;
  EXPECT_NE(detail.find("delta : 5.02494,2\n"), std::string::npos) << detail;
}

TEST_F(RouteBuilderTest, WorldFilesAreCheckedBeforeAnythingIsWritten) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "quorin-builder-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  std::filesystem::path dir = tmpl;
  struct Case {
    const char* json;
    const char* error;
  } cases[] = {
      {"[1]", "not a JSON object"},
      {R"({"prefix":"w","roads":[{"id":1,"points":[[0,0,0]]}]})", "fewer than two control points"},
      {R"({"prefix":"w","roads":[{"id":1,"points":[[0,0,0],[0,0,5]],"forward":[{"id":2}]}]})",
       "links to missing road 2"},
      {R"({"prefix":"w","roads":[{"id":0,"points":[[0,0,0],[0,0,5]]}]})", "out of range"},
  };
  for (const auto& c : cases) {
    std::ofstream(dir / "world.json") << c.json;
    std::string error;
    EXPECT_FALSE(BuildWorld((dir / "world.json").string(), (dir / "out").string(), &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
  }
  std::string error;
  EXPECT_FALSE(BuildWorld((dir / "missing.json").string(), (dir / "out").string(), &error));
  std::filesystem::remove_all(dir);
}

// A connector road's ends take the points of the roads it joins: entering the next road at its
// start it ends on that road's first point and side point; entering it at its end, on its last
// point with the side mirrored (that road is ridden the other way); likewise at its start.
TEST_F(RouteBuilderTest, ConnectorEndsJoinTheirRoadsSeamlessly) {
  // Side points are 5 m right of the centre; for roads along +z that is x - 5 or x + 5.
  const BuildRoad ahead = Road({{0, 0, 40}, {0, 0, 60}, {0, 0, 80}}, 4);
  const BuildRoad behind = Road({{0, 0, -40}, {0, 0, -20}, {0, 0, 0}}, 4);
  const Vector3 aheadFirstSide = ahead.data.sidePoints.front(),
                aheadLastSide = ahead.data.sidePoints.back();
  const Vector3 behindFirstSide = behind.data.sidePoints.front(),
                behindLastSide = behind.data.sidePoints.back();
  ASSERT_NEAR(std::fabs(aheadFirstSide.x), 5, 1e-3);
  struct Case {
    bool fAtStart, bAtStart;
    Vector3 last, lastSide, first, firstSide;
  };
  const Case cases[] = {
      {true, false, {0, 0, 40}, aheadFirstSide, {0, 0, 0}, behindLastSide},
      {false,
       true,
       {0, 0, 80},
       Vector3{0, 0, 80} * 2.0f - aheadLastSide,
       {0, 0, -40},
       Vector3{0, 0, -40} * 2.0f - behindFirstSide},
  };
  for (const Case& c : cases) {
    BuildRoad link = Road({{1, 0, 2}, {1, 0, 20}, {1, 0, 38}}, 4);
    link.blendStartAndEnd = true;
    const float before = link.data.totalDistance;
    BlendConnector(link, &ahead, c.fAtStart, &behind, c.bAtStart);
    auto near = [](Vector3 a, Vector3 b) { return (a - b).Magnitude() < 1e-3f; };
    EXPECT_TRUE(near(link.data.points.back(), c.last)) << c.fAtStart;
    EXPECT_TRUE(near(link.data.sidePoints.back(), c.lastSide)) << c.fAtStart;
    EXPECT_TRUE(near(link.data.points.front(), c.first)) << c.bAtStart;
    EXPECT_TRUE(near(link.data.sidePoints.front(), c.firstSide)) << c.bAtStart;
    EXPECT_TRUE(near(link.data.pStart, c.first));
    EXPECT_TRUE(near(link.data.pEnd, c.last));
    EXPECT_NE(link.data.totalDistance, before);  // the lengths follow the new ends
  }
  // Without neighbours nothing moves.
  BuildRoad alone = Road({{1, 0, 2}, {1, 0, 20}, {1, 0, 38}}, 4);
  const auto points = alone.data.points;
  BlendConnector(alone, nullptr, true, nullptr, true);
  EXPECT_EQ(alone.data.points.size(), points.size());
  EXPECT_NEAR(alone.data.points.front().z, 2, 1e-4);
}

}  // namespace
}  // namespace quorin
