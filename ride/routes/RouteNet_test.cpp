#include "ride/routes/RouteNet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "ride/routes/FixtureWorld.h"
#include "ride/routes/RouteBuilder.h"
#include "ride/routes/RouteConfig.h"
#include "ride/routes/RouteTestSupport.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using routetest::FakeBike;
using routetest::StraightNet;

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class RoadGeometry : public quorin::testing::EngineTest {};

TEST_F(RoadGeometry, PointLookupIsExactAtSegmentBoundariesAndClampsAtTheEnd) {
  StraightNet w(1, 10, 5.0f);  // 50 m, key points every 5 m at x = 100
  CatmullRomSpline* road = w.road(1);
  struct Case {
    float d, offset;
    Vector3 expected;
    int segment;
  } cases[] = {
      {0, 0, {100, 0, 0}, 0},       {5, 0, {100, 0, 5}, 1},      {10, 2, {102, 0, 10}, 2},
      {12.5f, -1, {99, 0, 12.5f}, 2}, {49.999f, 0, {100, 0, 49.999f}, 9},
      {50, 0, {100, 0, 50}, 9},     {50.0004f, 3, {103, 0, 50}, 9},  // slightly beyond: last point
  };
  for (const auto& c : cases) {
    int seg = -1;
    ExpectNear(road->PointOnRoad(c.d, c.offset, &seg), c.expected);
    EXPECT_EQ(seg, c.segment) << "d = " << c.d;
  }
  EXPECT_FLOAT_EQ(road->SlopeAt(10.9f), 10.0f);    // the whole metre
  EXPECT_FLOAT_EQ(road->SlopeAt(1e6f), 50.0f);     // clamped to the profile
}

TEST_F(RoadGeometry, CursorMovesWithinARoad) {
  StraightNet w(1, 10, 5.0f);
  FakeBike bike;
  auto t = w.net->GetInitTracker(1.0f, 1);
  t->ctrlBike = &bike;
  ExpectNear(t->position, {101, 0, 0});
  ExpectNear(w.road(1)->GetPointByDistanceFast(*t, 12.5f, 1.0f, false), {101, 0, 12.5f});
  EXPECT_EQ(t->currentIdx, 2);
  // A zero move returns the stored position whatever offset is passed.
  ExpectNear(w.road(1)->GetPointByDistanceFast(*t, 0, 4.0f, false), {101, 0, 12.5f});
  // Exactly to the end stays on the road: the last key point plus the offset.
  ExpectNear(w.road(1)->GetPointByDistanceFast(*t, 37.5f, 1.0f, false), {101, 0, 50});
  EXPECT_EQ(t->route, w.road(1));
  EXPECT_FLOAT_EQ(t->currentDistance, 50);
}

TEST_F(RoadGeometry, MovesAcrossRoadEndsFollowTheBikesRoute) {
  StraightNet w(7, 10, 5.0f);
  w.net->SetNextRouteMatrix(1, false, 7, false);  // before road 1's start: road 7, at its end
  FakeBike bike;
  bike.offset = 2;
  auto t = w.net->GetInitTracker(2.0f, 1);
  t->ctrlBike = &bike;
  Vector3 p = w.road(1)->GetPointByDistanceFast(*t, -3, 2, false);
  EXPECT_EQ(t->route, w.road(7));
  EXPECT_FLOAT_EQ(t->currentDistance, 47);
  EXPECT_FALSE(bike.forward);
  EXPECT_FLOAT_EQ(bike.offset, -2);
  ExpectNear(p, {698, 0, 47});  // mirrored: the rider keeps its own half of the road

  // The bike's own override wins over the matrix.
  bike.forward = true;
  bike.overrides[RouteNet::RoadEndIndex(7, true)] = RouteNet::RoadEndIndex(3, true);
  auto t2 = w.net->GetInitTracker(0, 7);
  t2->ctrlBike = &bike;
  w.road(7)->GetPointByDistanceFast(*t2, 52, 0, false);
  EXPECT_EQ(t2->route, w.road(3));
  EXPECT_FLOAT_EQ(t2->currentDistance, 2);
}

TEST_F(RoadGeometry, ProbeMovesKeepTheBikeButNeverSplitRoadAndDistance) {
  StraightNet w(2, 10, 5.0f);
  w.net->SetNextRouteMatrix(1, true, 2, false);  // road 1's end leads into road 2 at its end
  FakeBike bike;
  bike.offset = 1.5f;
  auto t = w.net->GetInitTracker(1.5f, 1);
  t->ctrlBike = &bike;
  auto probe = t->Copy();
  Vector3 p = w.net->GetPointToDistance(*probe, 60, 1.5f, true);
  EXPECT_TRUE(bike.forward);
  EXPECT_FLOAT_EQ(bike.offset, 1.5f);
  EXPECT_EQ(probe->route, w.road(2));  // the cursor's road matches its distance
  EXPECT_FLOAT_EQ(probe->currentDistance, 40);
  ExpectNear(p, {198.5f, 0, 40});
  ExpectNear(p, w.road(2)->PointOnRoad(probe->currentDistance, -1.5f));
  EXPECT_EQ(t->route, w.road(1));  // the original cursor stays where it was
}

TEST_F(RoadGeometry, EnteringARoadPlacesTheCursorTowardTheSidePoint) {
  StraightNet w(2, 10, 5.0f);
  auto t = w.net->GetInitTracker(0, 1);
  ExpectNear(w.road(2)->LoadATracker(*t, 7, true, 0, true), {205, 0, 0});  // factor clamped to 1
  ExpectNear(w.road(2)->LoadATracker(*t, 7, true, 1, true), {207, 0, 1});  // exact offset after
  ExpectNear(w.road(2)->LoadATracker(*t, 2.5f, false, 0, true), {202.5f, 0, 50});
}

TEST_F(RoadGeometry, StatelessLookupContinuesOntoFollowingRoads) {
  StraightNet w(2, 10, 5.0f);
  w.road(2)->SetData(routetest::StraightRecord({200, 0, 0}, 16, 5.0f));  // 80 m
  w.net->SetNextRouteMatrix(1, true, 2, false);
  w.net->SetNextRouteMatrix(1, false, 2, true);
  auto t = w.net->GetInitTracker(0, 1);
  // 1.5 x length past an end that enters road 2 backward: 80 - 25 along it, offset mirrored.
  ExpectNear(w.road(1)->GetPointAtDistance(75, 1, *t), {199, 0, 55});
  // Before the start, entering road 2 forward: -d along it, mirrored.
  ExpectNear(w.road(1)->GetPointAtDistance(-10, 1, *t), {199, 0, 10});
  EXPECT_FLOAT_EQ(t->currentDistance, 0);  // nothing moved
  EXPECT_EQ(t->route, w.road(1));
}

TEST_F(RoadGeometry, NetworkKeepsTheHeadingOfABikePushedBackward) {
  StraightNet w(2, 10, 5.0f);
  w.net->SetNextRouteMatrix(2, false, 1, false);  // before road 2: road 1, entered at its end
  FakeBike bike;
  bike.offset = 1.6f;
  auto t = w.net->GetInitTracker(1.6f, 2);
  t->ctrlBike = &bike;
  w.net->GetPointToDistance(*t, 2, 1.6f, false);
  Vector3 p = w.net->GetPointToDistance(*t, -5, 1.6f, false);
  EXPECT_EQ(t->route, w.road(1));
  EXPECT_FLOAT_EQ(t->currentDistance, 47);
  EXPECT_TRUE(bike.forward);
  EXPECT_FLOAT_EQ(bike.offset, 1.6f);
  ExpectNear(p, {101.6f, 0, 47});
}

TEST_F(RoadGeometry, MovesNeverSpinOnDegenerateNetworks) {
  StraightNet w(1, 1, 0.001f);  // a 1 mm road that leads into itself
  auto t = w.net->GetInitTracker(0, 1);
  w.net->GetPointToDistance(*t, 1e6f, 0, false);
  EXPECT_EQ(t->route, w.road(1));
  // A road end that names a road the network does not have stops the cursor at the end.
  StraightNet v(1, 10, 5.0f);
  v.net->RouteMatrix[0] = RouteNet::RoadEndIndex(9, true);
  auto u = v.net->GetInitTracker(0, 1);
  ExpectNear(v.net->GetPointToDistance(*u, 80, 0, false), {100, 0, 50});
  EXPECT_EQ(v.net->GetInitTracker(0, 2), nullptr);
}

// A road bent round a circle of 40 m about `centre` (the side points 5 m further out), so that
// each look-up's lateral direction is a rounded one.
std::unique_ptr<RouteData> BentRecord(Vector3 centre, int segments, float spacing) {
  auto d = routetest::StraightRecord(centre, segments, spacing);
  for (int k = 0; k <= segments; ++k) {
    const float a = spacing * static_cast<float>(k) / 40.0f;
    d->keyPointArray[k] = centre + Vector3{40 * std::cos(a), 0.3f * k, 40 * std::sin(a)};
    d->keyPointArraySide[k] = centre + Vector3{45 * std::cos(a), 0.3f * k, 45 * std::sin(a)};
  }
  d->points = {d->keyPointArray.front(), d->keyPointArray.back()};
  d->sidePoints = {d->keyPointArraySide.front(), d->keyPointArraySide.back()};
  d->pStart = d->points.front();
  d->pEnd = d->points.back();
  return d;
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameBits(Vector3 a, Vector3 b) { return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z); }

// The point look-up as plainly written, one component at a time.
Vector3 PlainPointOnRoad(const CatmullRomSpline& road, float d, float offset) {
  const int m = road.disSegCount;
  const float delta = road.distanceDelta;
  const float q = d / delta;
  int i = 0;
  float t = 1;
  if (q >= static_cast<float>(m)) {
    i = m - 1;
    t = 0;
  } else if (q >= 0) {
    i = static_cast<int>(q);
    t = std::clamp(1.0f - (d - delta * static_cast<float>(i)) / delta, 0.0f, 1.0f);
  }
  const auto& k = road.keyPointArray();
  const auto& s = road.keyPointArraySide();
  Vector3 c = k[i + 1] + (k[i] - k[i + 1]) * t;
  Vector3 side = s[i + 1] + (s[i] - s[i + 1]) * t;
  return c + (side - c).Normalized() * offset;
}

// The look-up of a point on a road gives the plain look-up's figures to the bit: bent and
// straight roads, side points on the key points or a hair beside them, at every distance in and
// about the road, its segment ends and both road ends, at any lane.
TEST_F(RoadGeometry, PointLookupIsThePlainLookup) {
  StraightNet w(3, 10, 5.0f);
  auto banked = BentRecord({-300, 20, 75}, 40, 2.5f);  // 100 m, the side points up and down
  for (size_t k = 0; k < banked->keyPointArraySide.size(); ++k)
    banked->keyPointArraySide[k].y += 1.3f * std::sin(0.7f * static_cast<float>(k));
  w.road(1)->SetData(std::move(banked));
  auto squeezed = BentRecord({10, 0, 0}, 7, 3.0f);           // side points on or by the key points
  for (size_t k = 0; k < squeezed->keyPointArray.size(); ++k)
    squeezed->keyPointArraySide[k] = squeezed->keyPointArray[k] + Vector3{k % 3 == 0 ? 0 : k % 3 == 1 ? 4e-7f : 2e-6f, 0, 0};
  w.road(3)->SetData(std::move(squeezed));
  std::mt19937 rng(5);
  auto uniform = [&rng](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (int id = 1; id <= 3; ++id) {
    const CatmullRomSpline& road = *w.road(id);
    const float total = road.totalDistance();
    std::vector<float> ds = {0, -0.0f, total, std::nextafter(total, 0.0f), std::nextafter(total, 1e9f), -1, nan};
    for (int k = 0; k <= road.disSegCount; ++k) {
      const float at = road.distanceDelta * static_cast<float>(k);
      ds.insert(ds.end(), {at, std::nextafter(at, -1.0f), std::nextafter(at, 1e9f)});
    }
    for (int n = 0; n < 20000; ++n) ds.push_back(uniform(-2, total + 2));
    for (size_t n = 0; n < ds.size(); ++n) {
      const float d = ds[n], offset = n % 5 == 0 ? 0 : uniform(-6, 6);
      int segment = -1;
      const Vector3 p = road.PointOnRoad(d, offset, &segment);
      ASSERT_TRUE(SameBits(p, PlainPointOnRoad(road, d, offset)) && SameBits(p, road.PointOnRoad(d, offset)))
          << "road " << id << " d " << d << " offset " << offset;
      ASSERT_TRUE(segment >= 0 && segment < road.disSegCount);
    }
  }
}

// The look-up reads the points of the record the road holds now: a road given one record after
// another (longer, shorter), a refused one (which empties it) and one after
// being emptied looks its points up on the last record taken, as the plain look-up reads them.
TEST_F(RoadGeometry, PointLookupFollowsTheRoadsRecord) {
  StraightNet w(1, 10, 5.0f);
  CatmullRomSpline& road = *w.road(1);
  auto lookups = [&](const char* what) {
    for (int n = 0; n <= 400; ++n) {
      const float d = road.totalDistance() * static_cast<float>(n) / 400, offset = n % 2 ? 1.7f : -3.1f;
      ASSERT_TRUE(SameBits(road.PointOnRoad(d, offset), PlainPointOnRoad(road, d, offset))) << what << " d " << d;
    }
  };
  lookups("first record");
  road.SetData(BentRecord({-300, 20, 75}, 40, 2.5f));
  lookups("a longer bent record");
  road.SetData(BentRecord({60, -4, 10}, 6, 1.5f));
  lookups("a shorter record");
  auto broken = BentRecord({0, 0, 0}, 9, 1.0f);
  broken->keyPointArraySide.pop_back();
  EXPECT_FALSE(road.SetData(std::move(broken)));
  EXPECT_FALSE(road.Loaded());
  ExpectNear(road.PointOnRoad(3, 1), {0, 0, 0});
  road.SetData(BentRecord({5, 5, 5}, 12, 3.0f));
  lookups("a record after a refused one");
  road.CleanResources();
  road.SetData(routetest::StraightRecord({7, 1, -2}, 3, 4.0f));
  lookups("a record after the road was emptied");
}

// The motion's square root is the library's to the bit: zeros of both signs, the smallest and
// largest figures, infinities, not-a-number and negative figures (whose not-a-number the library
// gives as well), and a million bit patterns of every kind.
TEST(SquareRoots, AreTheLibrarysRoots) {
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> vs = {0.0f, -0.0f, 1, 2, 4, 0.5f, 1e-45f, std::numeric_limits<float>::min(),
                           std::nextafter(std::numeric_limits<float>::min(), 0.0f),
                           std::numeric_limits<float>::max(), inf, -inf, -1, -1e-45f,
                           std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN()};
  std::mt19937 rng(11);
  for (int n = 0; n < 1000000; ++n) {
    const uint32_t bits = static_cast<uint32_t>(rng());
    float v;
    std::memcpy(&v, &bits, sizeof v);
    vs.push_back(v);
  }
  for (float v : vs) ASSERT_TRUE(SameBits(SquareRoot(v), std::sqrt(v))) << v;
}

// The motion's minimum, maximum and clamp are the library's to the bit, whichever operand is the
// larger, for equal figures, zeros of both signs, infinities and not-a-number on either side,
// and for random figures about the bounds the motion clamps to.
TEST(MinimaAndMaxima, AreTheLibrarys) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<float> special = {0.0f, -0.0f, 1, -1, 0.5f, 5, 15, 30, 1e-45f, -1e-45f, 3e38f,
                                      inf, -inf, nan, -nan};
  std::vector<float> vs = special;
  std::mt19937 rng(13);
  for (int n = 0; n < 3000; ++n) vs.push_back(std::uniform_real_distribution<float>(-2, 32)(rng));
  for (float a : vs)
    for (float b : special) {
      ASSERT_TRUE(SameBits(MinOf(a, b), std::min(a, b)) && SameBits(MinOf(b, a), std::min(b, a))) << a << " " << b;
      ASSERT_TRUE(SameBits(MaxOf(a, b), std::max(a, b)) && SameBits(MaxOf(b, a), std::max(b, a))) << a << " " << b;
      for (float c : special) {
        if (c < b) continue;  // the clamp's bounds in order
        ASSERT_TRUE(SameBits(ClampOf(a, b, c), std::clamp(a, b, c))) << a << " " << b << " " << c;
      }
    }
}

// The look-ups and moves that stay on the cursor's road are taken at once; they must give what
// the walk over the roads gives, to the bit, on the road, at its segment and road ends, beyond
// them and back.
TEST_F(RoadGeometry, ShortcutsOnTheRoadGiveTheWalksFigures) {
  StraightNet w(2, 10, 5.0f);
  w.road(1)->SetData(BentRecord({0, 0, 0}, 12, 2.5f));  // 30 m
  w.net->SetNextRouteMatrix(1, true, 2, false);   // beyond the end: road 2 from its end
  w.net->SetNextRouteMatrix(1, false, 2, true);   // before the start: road 2 from its start
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float total = w.road(1)->totalDistance();
  const float ds[] = {0, -0.0f, 1.3f, 2.5f, 5, 7.49999f, 12.5f, std::nextafter(total, 0.0f), total,
                      std::nextafter(total, 99.0f), 31, 75, -0.001f, -10, nan};
  const float offsets[] = {0, 1.6f, -2.3f, 4.9f};
  auto t = w.net->GetInitTracker(0, 1);
  for (float d : ds)
    for (float o : offsets)
      EXPECT_TRUE(SameBits(w.road(1)->GetPointAtDistance(d, o, *t),
                           w.road(1)->GetPointAtDistanceWalked(d, o, *t)))
          << "d " << d << " offset " << o;

  struct Move {
    float from, by, offset;
    bool forward;
  } moves[] = {
      {10, 0.13f, 1.6f, true},  {10, 2.5f, 1.6f, true},   {7.5f, 5, -0.9f, true},  // within
      {29.9f, 0.1f, 1.6f, true}, {29.9f, 0.2f, 1.6f, true},                          // to and past the end
      {0.05f, -0.05f, 2.3f, true}, {0.05f, -0.06f, 2.3f, true},                      // to and before the start
      {20, -12.5f, 1.6f, true},  {3, -20, -1.6f, false},                             // jumping back
      {12, 0, 1.6f, true},       {12, 1e-7f, 1.6f, true},   {12, nan, 1.6f, true},   // none, nothing, bad
      {12, -0.0f, 1.6f, false},  {0, 0, -2.3f, true},       {total, 0, 1.6f, false}, // none, at either end
  };
  for (const Move& m : moves) {
    FakeBike bikeA, bikeB;
    bikeA.forward = bikeB.forward = m.forward;
    bikeA.offset = bikeB.offset = m.offset;
    auto a = w.net->GetInitTracker(m.offset, 1);
    a->currentDistance = m.from;
    auto b = a->Copy();
    a->ctrlBike = &bikeA;
    b->ctrlBike = &bikeB;
    a->net = b->net = nullptr;
    const Vector3 pa = w.net->GetPointToDistance(*a, m.by, m.offset, false);
    const Vector3 pb = w.net->GetPointToDistanceWalked(*b, m.by, m.offset, false);
    const std::string at = "from " + std::to_string(m.from) + " by " + std::to_string(m.by);
    EXPECT_TRUE(SameBits(pa, pb)) << at;
    EXPECT_TRUE(SameBits(a->position, b->position)) << at;
    EXPECT_TRUE(SameBits(a->currentDistance, b->currentDistance)) << at;
    EXPECT_EQ(a->currentIdx, b->currentIdx) << at;
    EXPECT_EQ(a->route, b->route) << at;
    EXPECT_EQ(a->net, b->net) << at;
    EXPECT_EQ(bikeA.forward, bikeB.forward) << at;
    EXPECT_TRUE(SameBits(bikeA.offset, bikeB.offset)) << at;
  }
  // No move of a cursor on a road without its record, or on none: it stays where it is.
  w.road(2)->CleanResources();
  for (CatmullRomSpline* road : {w.road(2), static_cast<CatmullRomSpline*>(nullptr)}) {
    CatumRomTracker a;
    a.route = road;
    a.currentDistance = 4;
    a.position = {1, 2, 3};
    CatumRomTracker b = a;
    const Vector3 pa = w.net->GetPointToDistance(a, 0, 1.6f, false);
    const Vector3 pb = w.net->GetPointToDistanceWalked(b, 0, 1.6f, false);
    EXPECT_TRUE(SameBits(pa, pb) && SameBits(a.position, b.position) && SameBits(pa, Vector3{1, 2, 3}));
    EXPECT_TRUE(a.route == b.route && a.net == b.net && a.net == w.net && a.currentDistance == 4);
  }
}

class RoadNetwork : public quorin::testing::EngineTest {};

TEST_F(RoadNetwork, MatrixEntriesAndOverrides) {
  StraightNet w(6, 2, 5.0f);
  EXPECT_TRUE(w.net->SetNextRouteMatrix(3, false, 5, true));
  EXPECT_EQ(w.net->RouteMatrix[5], 8);
  EXPECT_EQ(w.net->GetNextRouteByMatrix(3, false), (std::pair<int, bool>{5, true}));
  EXPECT_EQ(w.net->GetNextRouteByMatrix(4, true), (std::pair<int, bool>{1, true}));  // unset
  EXPECT_FALSE(w.net->SetNextRouteMatrix(7, true, 1, true));
  EXPECT_FALSE(w.net->SetNextRouteMatrix(1, true, 0, true));
  EXPECT_FALSE(w.net->GetNextRouteByMatrix(7, true));
  FakeBike bike;
  bike.overrides[5] = 11;  // road 6 entered backward
  RouteConnection c = w.net->GetNextRoute(&bike, 3, false);
  EXPECT_EQ(c.toRoute, w.road(6));
  EXPECT_FALSE(c.toRouteDirection);
  EXPECT_EQ(w.net->GetNextRoute(nullptr, 3, false).toRoute, w.road(5));
}

// A junction file written by the builder reads back onto the network's road: its name and both
// connection lists; a malformed file or one naming a missing road leaves the road as it was.
TEST_F(RoadNetwork, JunctionFilesReadBack) {
  engine::Log::SetEcho(false);
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  BuildRoad built;
  built.id = 1;
  built.roadName = "Lakeside Loop";
  built.forward = {{2, true}, {4, false}};
  built.backward = {{3, true}};
  const std::string text = RouteBuilder::SaveConnection(built);
  CatmullRomSpline& road = *world.road(1);
  road.roadName.clear();
  std::string error;
  ASSERT_TRUE(RouteBuilder::RestoreConnection(text, road, *world.net, &error)) << error;
  EXPECT_EQ(road.roadName, "Lakeside Loop");
  ASSERT_EQ(road.forwardConnections.size(), 2u);
  EXPECT_EQ(road.forwardConnections[0].toRoute, world.road(2));
  EXPECT_TRUE(road.forwardConnections[0].toRouteDirection);
  EXPECT_EQ(road.forwardConnections[1].toRoute, world.road(4));
  EXPECT_FALSE(road.forwardConnections[1].toRouteDirection);
  EXPECT_EQ(road.forwardConnections[1].directionTag, RouteConnectionDirTag::Left);
  ASSERT_EQ(road.backwardConnections.size(), 1u);
  EXPECT_EQ(road.backwardConnections[0].toRoute, world.road(3));
  for (const char* bad :
       {"{", "[]", R"({"forward":[{"id":99,"dir":true}]})", R"({"backward":[{"id":"2"}]})"}) {
    EXPECT_FALSE(RouteBuilder::RestoreConnection(bad, road, *world.net, &error)) << bad;
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(road.forwardConnections.size(), 2u) << bad;
  }
  engine::Log::SetEcho(true);
}

TEST_F(RoadNetwork, RowingCourseLoopsOnItself) {
  auto go = engine::GameObject::Create("RouteNet");
  auto* net = go->AddComponent<RouteNet>();
  net->CreateRouteForRowing(4000);
  CatmullRomSpline* road = net->GetRouteById(1);
  ASSERT_TRUE(road);
  EXPECT_TRUE(net->inMemory);
  EXPECT_EQ(road->gameObject()->name(), "road001");
  EXPECT_EQ(road->disSegCount, 4000);
  EXPECT_EQ(road->data->slopes.size(), 4001u);
  FakeBike bike;
  auto t = net->GetInitTracker(0, 1);
  t->ctrlBike = &bike;
  net->GetPointToDistance(*t, 3990, 0, false);
  Vector3 p = net->GetPointToDistance(*t, 20, 0, false);
  EXPECT_EQ(t->route, road);
  EXPECT_FLOAT_EQ(t->currentDistance, 10);
  EXPECT_TRUE(bike.forward);
  ExpectNear(p, {0, 0, 10});
}

TEST_F(RoadNetwork, RouteFinderWalksTheListThenTheNetwork) {
  StraightNet w(3, 200, 5.0f);  // 1000 m roads
  w.net->SetNextRouteMatrix(2, true, 3, false);
  RouteFinder first(w.net, {1}, {false}, 300);
  EXPECT_EQ(first.FindRoutePosition(0), (std::pair<bool, std::pair<int, float>>{true, {1, 300}}));
  RouteFinder list(w.net, {1, 2}, {true, true}, 100);
  EXPECT_EQ(list.FindRoutePosition(1400), (std::pair<bool, std::pair<int, float>>{true, {2, 500}}));
  // Past the list: road 3 entered backward.
  EXPECT_EQ(list.FindRoutePosition(2100), (std::pair<bool, std::pair<int, float>>{true, {3, 800}}));
}

TEST_F(RoadNetwork, InitLoadsInBatchesAndFailsOnABadRoad) {
  auto go = engine::GameObject::Create("RouteNet");
  auto* net = go->AddComponent<RouteNet>();
  std::set<std::string> asked;
  RouteAssets::SetCatalogueLoader(
      [&](const std::string& address) -> engine::Task<std::optional<RouteAssets::Bytes>> {
        asked.insert(address);
        if (address.find("w17.bytes") != std::string::npos) co_return RouteAssets::Bytes{0x01};
        auto d = routetest::StraightRecord({}, 4, 1.0f);
        co_return EncodeRouteData(d.get());
      });
  for (int id = 1; id <= 25; ++id) net->CreateRoad(id, "w");
  bool done = false, ok = true;
  engine::Log::StartCapture();
  engine::StartRoutine([](RouteNet* n, bool* d, bool* o) -> engine::Task<void> {
    engine::Task<bool> init = n->Init();
    *o = co_await init;
    *d = true;
  }(net, &done, &ok));
  loop().RunFrames(3);
  RouteAssets::SetCatalogueLoader(nullptr);
  EXPECT_TRUE(done);
  EXPECT_FALSE(ok);
  EXPECT_EQ(net->lastInitBatchCount, 3);
  EXPECT_EQ(asked.size(), 25u);
  EXPECT_TRUE(asked.count("Assets/_AB/Maps/w/MapsData/w25.bytes"));
  EXPECT_TRUE(net->GetRouteById(16)->Loaded());
  EXPECT_FALSE(net->GetRouteById(17)->Loaded());
  EXPECT_TRUE(engine::Log::CapturedContains("w17.bytes cannot be decoded"));
  engine::Log::StopCapture();
}

class RouteMatrices : public quorin::testing::EngineTest {};

TEST_F(RouteMatrices, BuiltInTablesNameEveryRoadEndOnce) {
  std::set<int> left;
  for (const RouteRow& r : RouteRowsOfScene7()) EXPECT_TRUE(left.insert(RouteNet::RoadEndIndex(r.lid, r.dir)).second);
  EXPECT_EQ(left.size(), 120u);
  EXPECT_EQ(*left.rbegin(), 119);
  std::set<int> left5;
  for (const RouteRow& r : RouteRowsOfScene5()) left5.insert(RouteNet::RoadEndIndex(r.lid, r.dir));
  EXPECT_EQ(left5.size(), 31u);
  EXPECT_FALSE(left5.count(RouteNet::RoadEndIndex(13, false)));
  EXPECT_EQ(ForbiddenEndsOfScene7().size(), 8u);
  EXPECT_EQ(ForbiddenEndsOfScene5().size(), 3u);
}

// Scene 7's roads with one connector per table row (ids 61 on), as the world's data would be.
struct Scene7Net {
  StraightNet w{60 + 120, 2, 5.0f};
  Scene7Net() {
    int connector = 61;
    for (const RouteRow& r : RouteRowsOfScene7()) {
      CatmullRomSpline* from = w.road(r.lid);
      CatmullRomSpline* c = w.road(connector++);
      c->blendStartAndEnd = true;
      (r.dir ? from->forwardConnections : from->backwardConnections).push_back({c, true});
      c->forwardConnections = {{w.road(r.lid_next), r.dir_next}};
      c->backwardConnections = {{from, !r.dir}};
    }
  }
};

TEST_F(RouteMatrices, Scene7RoutesEveryEndThroughItsConnector) {
  Scene7Net s;
  RouteNet& net = *s.w.net;
  std::string error;
  ASSERT_TRUE(InitRouteMatrix(net, 7, ConnectMode::Bicycle, std::nullopt, &error)) << error;
  // 4F -> 46F: road 4's end goes into the connector whose first onward link is 46F.
  auto via = net.GetNextRouteByMatrix(4, true);
  ASSERT_TRUE(via);
  CatmullRomSpline* c = net.GetRouteById(via->first);
  EXPECT_TRUE(c->blendStartAndEnd);
  EXPECT_EQ(net.GetNextRouteByMatrix(c->id, true), (std::pair<int, bool>{46, true}));
  // Forbidding 12B also forbids, reversed, the connector listed at road 12's end.
  EXPECT_TRUE(net.isRouteForbidden(12, false));
  const RouteConnection& at12 = net.GetRouteById(12)->forwardConnections[0];
  EXPECT_TRUE(net.isRouteForbidden(at12.toRoute->id, false));
  // For a rower the matrix stays all zero and nothing is forbidden.
  ASSERT_TRUE(InitRouteMatrix(net, 7, ConnectMode::Rower, std::nullopt));
  EXPECT_EQ(net.RouteMatrix, std::vector<int>(2 * 180, 0));
  EXPECT_TRUE(net.RouteForbidSet.empty());
}

TEST_F(RouteMatrices, UnreachableRowStopsTheSetUp) {
  StraightNet w(60, 2, 5.0f);
  std::string error;
  engine::Log::StartCapture();
  EXPECT_FALSE(InitRouteMatrix(*w.net, 7, ConnectMode::Bicycle, std::nullopt, &error));
  EXPECT_EQ(error, "Error Route Config1,True,3,True");
  EXPECT_TRUE(engine::Log::CapturedContains("Error Route Config1,True,3,True"));
  engine::Log::StopCapture();
}

TEST_F(RouteMatrices, DownloadedConfigurationIsRangeChecked) {
  StraightNet w(4, 2, 5.0f);
  std::string config = R"({"forbidden":[{"routeId":2,"direction":false},{"routeId":99,"direction":true}],
    "routes":[{"from":1,"fromDirection":true,"to":3,"toDirection":false},
              {"from":1,"fromDirection":true,"to":4,"toDirection":true},
              {"from":2,"fromDirection":true,"to":5000000,"toDirection":true},
              {"from":-3,"fromDirection":true,"to":1,"toDirection":true},
              {"from":"x"}]})";
  engine::Log::StartCapture();
  ASSERT_TRUE(InitRouteMatrix(*w.net, 11, ConnectMode::Bicycle, config));
  EXPECT_EQ(w.net->GetNextRouteByMatrix(1, true), (std::pair<int, bool>{4, true}));  // later wins
  EXPECT_EQ(w.net->GetNextRouteByMatrix(2, true), (std::pair<int, bool>{1, true}));  // skipped
  EXPECT_TRUE(w.net->isRouteForbidden(2, false));
  EXPECT_EQ(w.net->RouteForbidSet.size(), 1u);
  EXPECT_TRUE(engine::Log::CapturedContains("RouteConfig: 4"));
  EXPECT_TRUE(engine::Log::CapturedContains("names a road that is not in the world"));
  engine::Log::StopCapture();
  // A file that could not be loaded, or is not JSON, leaves an all-zero matrix.
  ASSERT_TRUE(InitRouteMatrix(*w.net, 11, ConnectMode::Bicycle, std::nullopt));
  EXPECT_EQ(w.net->RouteMatrix, std::vector<int>(8, 0));
  ASSERT_TRUE(InitRouteMatrix(*w.net, 11, ConnectMode::Bicycle, std::string("{nope")));
  EXPECT_EQ(w.net->RouteMatrix, std::vector<int>(8, 0));
}

class NearbyBoards : public quorin::testing::EngineTest {};

TEST_F(NearbyBoards, KeepsBikesInRoadOrder) {
  NearbyBoard board(2000, 3);
  CatumRomTracker t[4];
  FakeBike bikes[4];
  std::unique_ptr<BoardNode> nodes[4];
  float at[4] = {50, 70, 60, 60};
  for (int i = 0; i < 4; ++i) {
    t[i].currentDistance = at[i];
    bikes[i].tracker = &t[i];
    nodes[i] = BoardNode::Make(nullptr, &bikes[i]);
    board.AddNew(nodes[i].get());
  }
  auto order = [&] {
    std::vector<BoardNode*> v;
    for (BoardNode* n = board.Head(); n; n = n->Next()) v.push_back(n);
    return v;
  };
  EXPECT_EQ(order(), (std::vector<BoardNode*>{nodes[1].get(), nodes[3].get(), nodes[2].get(), nodes[0].get()}));
  t[0].currentDistance = 65;  // passes the two bikes at 60
  board.AdjustBoardsPosition(nodes[0].get());
  EXPECT_EQ(order(), (std::vector<BoardNode*>{nodes[1].get(), nodes[0].get(), nodes[3].get(), nodes[2].get()}));
  t[1].currentDistance = 10;  // falls to the tail
  board.AdjustBoardsPosition(nodes[1].get());
  EXPECT_EQ(board.Tail(), nodes[1].get());
  NearbyBoard other(2000, 3);
  other.AdjustBoardsPosition(nodes[2].get());  // changed road: moves boards
  EXPECT_EQ(nodes[2]->List(), &other);
  EXPECT_EQ(board.Count(), 3);
  float budget = 6;
  EXPECT_EQ(RouteNet::GetPrevNode(nodes[3].get(), budget), nodes[0].get());  // 5 m ahead
  EXPECT_FLOAT_EQ(budget, 1);
  EXPECT_EQ(RouteNet::GetPrevNode(nodes[0].get(), budget), nullptr);
  nodes[0].reset();  // a destroyed node leaves its board
  EXPECT_EQ(board.Count(), 2);
}

class FixtureWorldNet : public quorin::testing::EngineTest {};

TEST_F(FixtureWorldNet, LoadsThroughTheCatalogueAndRoutesItsJunction) {
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  RouteNet& net = *world.net;
  EXPECT_TRUE(engine::Assets::IsInitialized());  // the roads came from the asset catalogue
  EXPECT_GT(engine::Assets::Catalog()->bundles.size(), 0u);
  for (int id = 1; id <= 4; ++id) {
    ASSERT_TRUE(world.road(id)->Loaded()) << id;
    ASSERT_TRUE(world.road(id)->forwardBoards);
  }
  EXPECT_NEAR(world.road(1)->totalDistance(), 1220, 15);
  EXPECT_NEAR(world.road(3)->totalDistance(), 500, 2);
  EXPECT_TRUE(world.road(2)->isConnectedRoad());
  // The connectors join their roads seamlessly.
  ExpectNear(world.road(2)->keyPointArray().back(), world.road(1)->keyPointArray().front(), 1e-3f);
  ExpectNear(world.road(4)->keyPointArray().front(), world.road(1)->keyPointArray().back(), 1e-3f);
  ExpectNear(world.road(4)->keyPointArray().back(), world.road(3)->keyPointArray().front(), 1e-3f);
  // Riding the loop: road 1 -> connector 2 -> road 1 again.
  FakeBike bike;
  auto t = net.GetInitTracker(1.6f, 1);
  t->ctrlBike = &bike;
  net.GetPointToDistance(*t, world.road(1)->totalDistance() - 1, 1.6f, false);
  net.GetPointToDistance(*t, 2, 1.6f, false);
  EXPECT_EQ(t->route, world.road(2));
  net.GetPointToDistance(*t, world.road(2)->totalDistance(), 1.6f, false);
  EXPECT_EQ(t->route, world.road(1));
  // The spur's end turns riders back onto it.
  EXPECT_EQ(net.GetNextRouteByMatrix(3, true), (std::pair<int, bool>{3, false}));
  // The same assets load as a built-in world from the app's resources.
  RouteAssets::SetResourceRoot((world.dir / "Assets/Resources").string());
  StraightNet builtIn(0, 1, 1);
  PlaceRoads(*builtIn.net, *world.scene);
  EXPECT_TRUE(builtIn.net->LoadBuiltInRoads());
  EXPECT_EQ(builtIn.road(1)->disSegCount, world.road(1)->disSegCount);
}

}  // namespace
}  // namespace quorin
