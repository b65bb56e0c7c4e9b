#include "ride/realroute/CompRouteDataMan.h"

#include <gtest/gtest.h>

#include "ride/proto/Lines.pb.h"

namespace quorin {
namespace {

struct Pt {
  float d, g, e;
  double lat, lng;
};

std::vector<uint8_t> RouteFile(const std::vector<Pt>& pts) {
  proto::Lines lines;
  for (const Pt& p : pts) {
    auto* l = lines.add_each();
    l->set_distance(p.d);
    l->set_slope(p.g);
    l->set_elevation(p.e);
    l->set_lat(static_cast<float>(p.lat));
    l->set_lng(static_cast<float>(p.lng));
  }
  std::string s = lines.SerializeAsString();
  return {s.begin(), s.end()};
}

// Points at 0, 100 and 200 m, climbing 4 % then 2 %, heading north-east.
const std::vector<Pt> kThree = {
    {0, 0, 100, 36.0, 120.0}, {100, 4, 104, 36.001, 120.002}, {200, 2, 106, 36.002, 120.004}};

CompRouteDataMan Loaded(const std::vector<Pt>& pts = kThree) {
  CompRouteDataMan r;
  EXPECT_EQ(r.ParseData(RouteFile(pts), true), "");
  return r;
}

TEST(CompRouteDataMan, CursorAlongTheRoute) {
  struct Case {
    float distance;
    int cur, next;
    double ratio, lat;
  };
  // Ties end the earlier segment at ratio 1; a Competition rider past the end stays on the last
  // point with ratio 0.
  const Case cases[] = {
      {0, 0, 1, 0, 36.0},        {50, 0, 1, 0.5, 36.0005}, {100, 0, 1, 1, 36.001},
      {150, 1, 2, 0.5, 36.0015}, {200, 1, 2, 1, 36.002},   {260, 2, 2, 0, 36.002},
  };
  CompRouteDataMan r = Loaded();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    auto [lat, lng] = r.GetLocation(c.distance, MatchType::Competition);
    EXPECT_EQ(r.curPosIdx, c.cur);
    EXPECT_EQ(r.NextPosIdx, c.next);
    EXPECT_NEAR(r.ratio, c.ratio, 1e-6);
    EXPECT_NEAR(lat, c.lat, 1e-5);
    (void)lng;
  }
  // From the end on, the last point's grade and elevation.
  EXPECT_FLOAT_EQ(r.Slope(), 2);
  EXPECT_FLOAT_EQ(r.Elevation(), 106);
  EXPECT_EQ(r.Ascend(), -1);  // route files carry no climb
  r.GetLocation(400, MatchType::FitRoute);
  EXPECT_EQ(r.curPosIdx, 2);
}

TEST(CompRouteDataMan, RoomRaceLapsOutAndBackWithFlippedGrades) {
  CompRouteDataMan r = Loaded();
  r.GetLocation(250, MatchType::DateRidingMatch);
  // p0 p1 p2 p1 p0: five points, one lap, distances growing by the same gaps.
  ASSERT_EQ(r.Count(), 5u);
  EXPECT_EQ(r.index, 1);
  EXPECT_EQ(r.distances, (std::vector<float>{0, 100, 200, 300, 400}));
  EXPECT_EQ(r.slopes, (std::vector<float>{0, 4, 2, -4, 0}));
  EXPECT_EQ(r.elevations, (std::vector<float>{100, 104, 106, 104, 100}));
  EXPECT_EQ(r.curPosIdx, 2);
  EXPECT_NEAR(r.ratio, 0.5, 1e-6);
  r.GetLocation(350, MatchType::DateRidingMatch);
  EXPECT_FLOAT_EQ(r.Slope(), -4);  // the 4 % climb ridden back down
  // The next lap appends the whole out-and-back pass forwards.
  auto [lat, lng] = r.GetLocation(450, MatchType::Match);
  EXPECT_EQ(r.Count(), 9u);
  EXPECT_EQ(r.index, 2);
  EXPECT_FLOAT_EQ(r.distances.back(), 800);
  EXPECT_NEAR(lat, 36.0005, 1e-5);
  (void)lng;
}

TEST(CompRouteDataMan, DegenerateProfilesStayInside) {
  // Every point at one distance: a lap adds nothing, so the race stays on the last point.
  CompRouteDataMan flat = Loaded({{5, 1, 10, 1, 2}, {5, 1, 10, 1, 3}});
  auto at = flat.GetLocation(1000, MatchType::Match);
  EXPECT_EQ(at, (std::pair<double, double>{1, 3}));
  EXPECT_EQ(flat.Count(), 2u);
  flat.ReCalCurPosIdx(1000);
  EXPECT_EQ(flat.Count(), 2u);
  EXPECT_LT(flat.curPosIdx, 2);

  // One point: that point, in every mode.
  CompRouteDataMan one = Loaded({{0, 3, 50, 10, 20}});
  for (MatchType m : {MatchType::Match, MatchType::DateRidingMatch, MatchType::Competition})
    EXPECT_EQ(one.GetLocation(30, m), (std::pair<double, double>{10, 20}));
  EXPECT_FLOAT_EQ(one.Slope(), 3);

  // Empty: the empty answers.
  CompRouteDataMan none;
  EXPECT_EQ(none.GetLocation(10, MatchType::Match), (std::pair<double, double>{0, 0}));
  EXPECT_FALSE(none.GetOtherLocation(0, 5000).has_value());
  EXPECT_EQ(none.Slope(), -1);
  EXPECT_EQ(none.Elevation(), -1);
  EXPECT_EQ(none.GetDistance(3, 2), 0);
  EXPECT_EQ(none.GetLastElevation(), -1);
  EXPECT_FALSE(none.CheckData());
}

TEST(CompRouteDataMan, OtherRidersFromTheirPublishedPoint) {
  CompRouteDataMan r = Loaded();
  auto mid = r.GetOtherLocation(0, 5000);
  ASSERT_TRUE(mid);
  EXPECT_NEAR(mid->first, 36.0005, 1e-5);
  EXPECT_NEAR(mid->second, 120.001, 1e-4);
  // A ratio past the segment is held at its end; an index at or past the last point is the last.
  EXPECT_NEAR(r.GetOtherLocation(0, 25000)->first, 36.001, 1e-5);
  EXPECT_NEAR(r.GetOtherLocation(2, 0)->first, 36.002, 1e-5);
  EXPECT_NEAR(r.GetOtherLocation(99, 0)->first, 36.002, 1e-5);
  EXPECT_EQ(r.curPosIdx, 0);  // the own cursor is not moved
  EXPECT_FLOAT_EQ(r.GetDistance(1, 2), 50);
  EXPECT_FLOAT_EQ(r.GetDistance(3, 1), 200);  // the count: the route's end
}

TEST(CompRouteDataMan, JumpToARestoredDistance) {
  CompRouteDataMan r = Loaded();
  r.ReCalCurPosIdx(150);
  EXPECT_EQ(r.curPosIdx, 1);
  EXPECT_EQ(r.NextPosIdx, 2);
  // Beyond the end: laps first, in every mode.
  r.ReCalCurPosIdx(650);
  EXPECT_EQ(r.index, 2);
  EXPECT_EQ(r.Count(), 9u);
  EXPECT_EQ(r.curPosIdx, 6);
  EXPECT_EQ(r.NextPosIdx, 7);
  // A route that does not start at 0 m: a distance before it starts on the first segment.
  CompRouteDataMan late = Loaded({{50, 0, 1, 0, 0}, {150, 0, 1, 1, 1}});
  late.ReCalCurPosIdx(10);
  EXPECT_EQ(late.curPosIdx, 0);
  EXPECT_EQ(late.NextPosIdx, 1);
  // Last distance 0: nothing changes.
  CompRouteDataMan zero = Loaded({{0, 0, 1, 0, 0}, {0, 0, 1, 1, 1}});
  zero.ReCalCurPosIdx(10);
  EXPECT_EQ(zero.Count(), 2u);
  EXPECT_EQ(zero.curPosIdx, 0);
}

TEST(CompRouteDataMan, LoadWithoutResetKeepsTheCursorInsideAndItsOwnBox) {
  CompRouteDataMan r = Loaded();
  r.GetLocation(450, MatchType::Match);  // laps: 9 points, cursor far along
  ASSERT_GT(r.curPosIdx, 2);
  // The restore reads the file again without reset, then rebuilds its laps from the distance.
  ASSERT_EQ(r.ParseData(RouteFile(kThree), false), "");
  EXPECT_EQ(r.Count(), 3u);
  EXPECT_LT(r.curPosIdx, 3);
  EXPECT_LT(r.NextPosIdx, 3);
  EXPECT_FLOAT_EQ(r.minLat, 36.0f);
  EXPECT_FLOAT_EQ(r.maxLng, 120.004f);
  r.ReCalCurPosIdx(450);
  EXPECT_EQ(r.Count(), 9u);
  EXPECT_EQ(r.curPosIdx, 4);
  EXPECT_EQ(r.NextPosIdx, 5);
  // A smaller route narrows the box.
  ASSERT_EQ(r.ParseData(RouteFile({{0, 0, 1, 10, 20}, {10, 0, 1, 11, 21}}), false), "");
  EXPECT_FLOAT_EQ(r.minLat, 10);
  EXPECT_FLOAT_EQ(r.maxLat, 11);
  EXPECT_FLOAT_EQ(r.minLng, 20);
  EXPECT_FLOAT_EQ(r.maxLng, 21);
}

TEST(CompRouteDataMan, BadFilesAreErrorsWithEmptyLists) {
  CompRouteDataMan r = Loaded();
  // A Line missing its required fields, random bytes, and an oversized file.
  const std::vector<uint8_t> missing = {0x0a, 0x05, 0x0d, 0x00, 0x00, 0x80, 0x3f};
  const std::vector<uint8_t> garbage = {0xff, 0xff, 0xff, 0x01, 0x02};
  const std::vector<uint8_t> huge(CompRouteDataMan::kMaxFileBytes + 1, 0);
  for (const auto* bytes : {&missing, &garbage, &huge}) {
    EXPECT_NE(r.ParseData(*bytes, true), "");
    EXPECT_FALSE(r.CheckData());
    EXPECT_EQ(r.GetLocation(10, MatchType::Competition), (std::pair<double, double>{0, 0}));
  }
}

TEST(CompRouteDataMan, RouteJsonAppendsAllSixLists) {
  CompRouteDataMan r;
  r.ResetData();
  r.ResetIndex();
  nlohmann::json j = nlohmann::json::parse(R"({"records":[
      {"a":10,"d":0,"g":0,"lat":1.5,"lon":2.5,"ascend":0},
      {"a":12,"d":100,"g":2,"lat":1.6,"lon":2.6,"ascend":2},
      {"a":"x","d":200,"g":2},
      {"a":11,"d":200,"g":-1,"lat":1.7,"lon":2.7,"ascend":2}]})");
  EXPECT_EQ(r.ParseData(j), 3);
  EXPECT_EQ(r.ascends, (std::vector<double>{0, 2, 2}));
  EXPECT_EQ(r.lngs, (std::vector<double>{2.5, 2.6, 2.7}));
  r.GetLocation(150, MatchType::FitRoute);
  EXPECT_EQ(r.Ascend(), 2);
  EXPECT_EQ(r.ParseData(nlohmann::json::array()), 0);
}

TEST(CompRouteDataMan, ClimbTotalWithHysteresis) {
  CompRouteDataMan r;
  r.ResetIndex();
  for (float e : {100.f, 102.f, 104.f, 106.f, 96.f, 97.f}) {
    r.AddDistance(r.distances.empty() ? 0 : r.GetLastDistance() + 100);
    r.AddElevation(e);
  }
  // 100 -> 104 counts at point 2 (4 m); 106 stays under 3.5 m above it.
  r.CalculateElevation(300);
  EXPECT_FLOAT_EQ(r.TotalElevation(), 4);
  // The 10 m descent adds nothing but moves the reference down.
  r.UpdateTotalClimb(5);
  EXPECT_FLOAT_EQ(r.TotalElevation(), 4);
  EXPECT_FLOAT_EQ(r.lastAltitude, 96);
  EXPECT_EQ(r.lastI, 4);
}

TEST(CompRouteDataMan, GradeOfANewPoint) {
  struct Case {
    Pt a, b;
    float given, expected;
  };
  const Case cases[] = {
      {{0, 0, 50, 0, 0}, {100, 0, 55, 0, 0}, 0, 0},      // the first distance is 0
      {{100, 0, 50, 0, 0}, {200, 0, 55, 0, 0}, 0, 5},    // 5 m over 100 m
      {{100, 0, 50, 0, 0}, {200, 0, 55, 0, 0}, 3, 3},    // a grade that came with the point stays
      {{100, 0, 50, 0, 0}, {100, 0, 55, 0, 0}, 0, 0},    // equal distances
  };
  for (const Case& c : cases) {
    CompRouteDataMan r;
    for (const Pt& p : {c.a, c.b}) {
      r.AddDistance(p.d);
      r.AddElevation(p.e);
    }
    r.AddSlope(0);
    r.AddSlope(c.given);
    r.UpdateCalculateSlope(static_cast<int>(r.slopes.size()));
    EXPECT_FLOAT_EQ(r.GetLastSlope(), c.expected);
  }
}

TEST(CompRouteDataMan, ProfilePicture) {
  // Elevations 250 and 500 m: the highest scales to 1000, the other to 500; grade 0 is blue 0.5.
  CompRouteDataMan r = Loaded({{0, 0, 250, 0, 0}, {100, 20, 500, 0, 0}});
  float hi = 0, lo = 0;
  auto tex = r.GetRouteSprite(&hi, &lo);
  ASSERT_EQ(tex->width(), 2);
  EXPECT_FLOAT_EQ(hi, 1000);
  EXPECT_FLOAT_EQ(lo, 500);
  engine::Color32 first = tex->image().GetPixel(0, 0), second = tex->image().GetPixel(1, 0);
  EXPECT_EQ(first.r, 128);  // 500 / 1000
  EXPECT_EQ(first.b, 128);  // (0 + 20) / 40
  EXPECT_EQ(second.r, 0);   // 1000: the thousands go to green, 1 / 10
  EXPECT_EQ(second.g, 26);
  EXPECT_EQ(second.b, 255);
}

TEST(CompRouteDataMan, OneRealRouteTest) {
  EXPECT_TRUE(CompRouteDataMan::IsRealRouteRide(MatchType::FitRoute, false, false, false));
  EXPECT_TRUE(CompRouteDataMan::IsRealRouteRide(MatchType::Competition, true, false, false));
  EXPECT_FALSE(CompRouteDataMan::IsRealRouteRide(MatchType::Competition, false, true, true));
  EXPECT_TRUE(CompRouteDataMan::IsRealRouteRide(MatchType::Match, false, true, false));
  EXPECT_TRUE(CompRouteDataMan::IsRealRouteRide(MatchType::DateRidingMatch, false, false, true));
  EXPECT_FALSE(CompRouteDataMan::IsRealRouteRide(MatchType::FreeRide, true, true, true));
}

}  // namespace
}  // namespace quorin
