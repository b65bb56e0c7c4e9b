#include "ride/bike/FixRouteControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <random>
#include <vector>

#include "engine/Log.h"
#include "ride/bike/BikeTestSupport.h"
#include "ride/routes/FixtureWorld.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using biketest::Ride;
using biketest::State;

class Motion : public quorin::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
  }
  void TearDown() override {
    engine::Log::SetEcho(true);
    EngineTest::TearDown();
  }
};

TEST_F(Motion, DeadReckoningFromTheNewestState) {
  struct Case {
    const char* name;
    int64_t stateAge;  // ms before now
    float speed, acc, stateDistance, cursor;
    float speedAfter, cursorAfter;
  } cases[] = {
      {"braking state 2 s old", 2000, 10, -6, 50, 50, 0, 60},
      {"7 s old counts as 5 s", 7000, 5, 0, 50, 50, 5, 75},
      {"from the future", -3000, 5, 1, 50, 40, 5, 50},
  };
  for (const auto& c : cases) {
    Ride ride(1, 200);
    MBike* b = ride.Bike(1001, c.cursor, 1.6f, 0);  // the own bike: its published state
    ride.ctx.bikeServerTimeStamp = 100000;
    b->PushBikeStatus(State(100000 - c.stateAge, c.speed, c.acc, c.stateDistance, 1, true, 1, true));
    b->bikeController->Step(1 / 60.0f);
    EXPECT_NEAR(b->Speed(), c.speedAfter, 1e-2) << c.name;
    EXPECT_NEAR(b->CurrentDistance(), c.cursorAfter, 2e-2) << c.name;
  }
}

TEST_F(Motion, StatesOneRoadBehindThroughAtMostOneConnector) {
  Ride ride(3, 200);
  CatmullRomSpline* connector = ride.world.road(2);
  connector->SetData(routetest::StraightRecord({200, 0, 0}, 15, 1.0f));
  connector->blendStartAndEnd = true;
  connector->forwardConnections = {{ride.world.road(3), true}};
  ride.world.net->SetNextRouteMatrix(3, false, 2, false);
  ride.ctx.bikeServerTimeStamp = 100000;
  // Directly from road 1 into road 3: 30 m travelled, 20 m of them still on road 1.
  MBike* a = ride.Bike(2001, 4, 1.6f, 0, 3);
  a->OnReceiveStatus(State(97000 - 1, 10, 0, 180, 1, true, 3, true));
  a->bikeController->Step(1 / 60.0f);
  EXPECT_NEAR(a->bikeController->accumulateDistance, 6, 0.05);
  EXPECT_NEAR(a->CurrentDistance(), 10, 0.05);
  // Through the 15 m connector the bike is 9 m too far: it moves back, keeping its heading.
  MBike* b = ride.Bike(2002, 4, 1.6f, 0, 3);
  b->OnReceiveStatus(State(97000 - 1, 10, 0, 180, 1, true, 2, true));
  b->bikeController->Step(1 / 60.0f);
  EXPECT_NEAR(b->bikeController->accumulateDistance, -9, 0.05);
  EXPECT_EQ(b->Tracker()->route, connector);
  EXPECT_NEAR(b->CurrentDistance(), 10, 0.05);
  EXPECT_TRUE(b->Direction());
  EXPECT_GT(b->Offset(), 0);
  // Two roads behind (no connector between): a peer is dropped; it does not move.
  std::vector<uint32_t> dropped;
  ride.ctx.removePlayer = [&](uint32_t id, bool) { dropped.push_back(id); };
  MBike* c = ride.Bike(2003, 4, 1.6f, 0, 3);
  c->OnReceiveStatus(State(97000, 10, 0, 180, 1, true, 1, true));
  c->bikeController->Step(1 / 60.0f);
  EXPECT_EQ(dropped, std::vector<uint32_t>{2003});
  EXPECT_FLOAT_EQ(c->CurrentDistance(), 4);
  // A state from a road the network does not have (another rider's bad road id) likewise.
  c->OnReceiveStatus(State(97000, 10, 0, 180, 200, true, 3, true));
  c->bikeController->Step(1 / 60.0f);
  EXPECT_EQ(dropped.size(), 2u);
  EXPECT_FLOAT_EQ(c->CurrentDistance(), 4);
}

TEST_F(Motion, ClosedRoadsWrapTheAdvance) {
  Ride ride(1, 10);
  ride.world.net->CreateRouteForRowing(1000);
  MBike* b = ride.Bike(2001, 5, 1.6f, 0);
  ride.ctx.bikeServerTimeStamp = 100000;
  b->OnReceiveStatus(State(98000 - 1, 10, 0, 990, 1, true, 1, true));
  b->bikeController->Step(1 / 60.0f);
  EXPECT_NEAR(b->CurrentDistance(), 10, 0.05);
}

TEST_F(Motion, SpeedLockStopsTheBikeAtOnce) {
  Ride ride(1, 200);
  MBike* b = ride.Bike(2001, 50, 1.6f, 8);
  b->bikeController->lastAngle = 7;
  b->bikeController->anim.wheelSpeed = 3;
  ride.ctx.bikeServerTimeStamp = 100000;
  b->OnReceiveStatus(State(99000, 8, 0, 50, 1, true, 1, true));
  b->LockSpeed();
  b->bikeController->Step(1 / 60.0f);
  EXPECT_EQ(b->Speed(), 0);
  EXPECT_EQ(b->bikeController->lastAngle, 0);
  EXPECT_EQ(b->bikeController->anim.wheelSpeed, 0);
  EXPECT_FLOAT_EQ(b->CurrentDistance(), 50);
}

TEST_F(Motion, RoadQueries) {
  Ride ride(1, 300);
  MBike* b = ride.Bike(1001, 275.01f, 1.6f, 5);
  EXPECT_TRUE(b->bikeController->AboutToTurn());
  b->bikeController->tracker->currentDistance = 274.9f;
  EXPECT_FALSE(b->bikeController->AboutToTurn());
  b->bikeController->direction = false;
  b->bikeController->tracker->currentDistance = 24.9f;
  EXPECT_TRUE(b->bikeController->AboutToTurn());
  b->bikeController->tracker->currentDistance = 10.9f;
  EXPECT_FLOAT_EQ(b->bikeController->CurrentSlope(), -10);  // metre 10, negated backward
  b->bikeController->speed = 8;
  b->bikeController->isShake = true;
  EXPECT_EQ(b->Posture(), 2u);
  b->bikeController->speed = 5;
  EXPECT_EQ(b->Posture(), 3u);
}

// Into a bend the bike model leans toward the bend's middle (the top of the model over the
// inside of the bend), either way round; on a straight road it stays upright.
TEST_F(Motion, TheBikeModelLeansIntoTheBend) {
  constexpr float kRadius = 40;
  for (const float bend : {1.0f, -1.0f, 0.0f}) {  // to the right, to the left, none
    Ride ride(1, 200);
    const Vector3 centre{bend * kRadius, 0, 0};
    if (bend != 0) {
      // An arc from the origin along +z, turning toward `centre`; side points to the right.
      auto d = routetest::StraightRecord({0, 0, 0}, 60, 1.0f);
      for (size_t k = 0; k < d->keyPointArray.size(); ++k) {
        const float a = static_cast<float>(k) / kRadius;
        const Vector3 p = centre + Vector3{-bend * kRadius * std::cos(a), 0, kRadius * std::sin(a)};
        d->keyPointArray[k] = p;
        d->keyPointArraySide[k] = p + Vector3{std::cos(a), 0, -bend * std::sin(a)} * 5;
      }
      ride.world.road(1)->SetData(std::move(d));
    }
    MBike* b = ride.Bike(1001, 10, 1.6f, 8);
    ride.ctx.bikeServerTimeStamp = 100000;
    b->PushBikeStatus(State(100000, 8, 0, 10, 1, true, 1, true));
    for (int frame = 0; frame < 120; ++frame) {
      ride.ctx.bikeServerTimeStamp += 17;
      b->bikeController->Step(1 / 60.0f);
    }
    FixRouteControl* c = b->bikeController;
    const Vector3 up = c->transform().Rotation() * (c->localBikeRotation * Vector3::Up());
    const Vector3 at = c->transform().Position();
    if (bend == 0) {
      EXPECT_NEAR(up.x, 0, 1e-3) << "upright on the straight";
      continue;
    }
    Vector3 inward = centre - at;
    inward.y = 0;
    EXPECT_GT(Vector3::Dot(up, inward.Normalized()), 0.1f) << "bend " << bend << ": lean " << c->lastAngle;
  }
}

// The lean's aim looked at every fourth frame gives the lean of a look at every frame but a few
// frames late, into a bend and out of it onto a straight (where the aim changes); a bike that
// starts rolling in the bend leans from its first frame.
// 20 m straight along +z, 30 m of an arc of 40 m turning right about (40, 0, 20), then straight on.
auto BendThenStraight() {
  constexpr float kRadius = 40;
  auto d = routetest::StraightRecord({0, 0, 0}, 80, 1.0f);
  const Vector3 centre{kRadius, 0, 20};
  auto arc = [&](float a) { return centre + Vector3{-kRadius * std::cos(a), 0, kRadius * std::sin(a)}; };
  const float end = 30 / kRadius;
  for (size_t k = 20; k < d->keyPointArray.size(); ++k) {
    const float a = std::min(static_cast<float>(k - 20) / kRadius, end);
    const Vector3 along{std::sin(end), 0, std::cos(end)};
    const Vector3 p = k <= 50 ? arc(a) : arc(end) + along * static_cast<float>(k - 50);
    d->keyPointArray[k] = p;
    d->keyPointArraySide[k] = p + Vector3{std::cos(a), 0, -std::sin(a)} * 5;
  }
  return d;
}

TEST_F(Motion, TheLeanAimedEveryFourthFrameLeansAsOneAimedEveryFrame) {
  auto bendThenStraight = [] { return BendThenStraight(); };
  Ride every(1, 200), fourth(1, 200);
  every.world.road(1)->SetData(bendThenStraight());
  fourth.world.road(1)->SetData(bendThenStraight());
  MBike* a = every.Bike(1001, 30, 1.6f, 0);
  MBike* b = fourth.Bike(1001, 30, 1.6f, 0);
  a->bikeController->leanLookFrames = 1;
  ASSERT_EQ(b->bikeController->leanLookFrames, 4);
  for (Ride* r : {&every, &fourth}) r->ctx.bikeServerTimeStamp = 100000;
  a->PushBikeStatus(State(100000, 0, 0, 30, 1, true, 1, true));
  b->PushBikeStatus(State(100000, 0, 0, 30, 1, true, 1, true));
  float most = 0;
  for (int frame = 0; frame < 300; ++frame) {
    for (Ride* r : {&every, &fourth}) r->ctx.bikeServerTimeStamp += 17;
    if (frame == 10) {  // it starts rolling, 10 m into the bend
      const int64_t now = every.ctx.bikeServerTimeStamp;
      a->PushBikeStatus(State(now, 8, 0, 30, 1, true, 1, true));
      b->PushBikeStatus(State(now, 8, 0, 30, 1, true, 1, true));
    }
    a->bikeController->Step(1 / 60.0f);
    b->bikeController->Step(1 / 60.0f);
    const float la = a->bikeController->lastAngle, lb = b->bikeController->lastAngle;
    if (frame < 10) {
      ASSERT_EQ(lb, 0) << "standing still, upright";
    }
    if (frame == 10) {
      ASSERT_NE(lb, 0) << "a bike that starts rolling in a bend leans at once";
    }
    // A few frames late at most: within a degree while it leans in at up to 0.4 degrees a frame.
    ASSERT_NEAR(la, lb, 1.0f) << "frame " << frame;
    most = std::max(most, std::fabs(la));
  }
  EXPECT_GT(most, 3) << "the bend is leaned into";
  EXPECT_LT(std::fabs(a->bikeController->lastAngle), 0.5f) << "upright again on the straight";
}

// A bike whose heading and lean are turned for its pictures moves along its road and changes
// lanes as one turned every frame, to the bit, frame by frame; between its pictures it keeps its
// heading, and at each picture it turns to within a degree of the other's heading and two of its
// lean, into the bend and out onto the straight; turned every frame again, it turns at its next
// move.
TEST_F(Motion, AHeadingTurnedForPicturesIsTheHeadingTurnedEveryFrame) {
  Ride every(1, 200), later(1, 200);
  every.world.road(1)->SetData(BendThenStraight());
  later.world.road(1)->SetData(BendThenStraight());
  // Slow enough that the lean's look half a second ahead leaves its aim short of its limit.
  MBike* a = every.Bike(1001, 5, 1.6f, 4);
  MBike* b = later.Bike(1001, 5, 1.6f, 4);
  b->bikeController->headingForPictures = true;
  for (Ride* r : {&every, &later}) r->ctx.bikeServerTimeStamp = 100000;
  a->PushBikeStatus(State(100000, 4, 0, 5, 1, true, 1, true));
  b->PushBikeStatus(State(100000, 4, 0, 5, 1, true, 1, true));
  auto degreesBetween = [](const engine::Quaternion& p, const engine::Quaternion& q) {
    const Vector3 f = p * Vector3::Forward(), g = q * Vector3::Forward();
    return std::acos(std::clamp(Vector3::Dot(f, g), -1.0f, 1.0f)) * engine::kRad2Deg;
  };
  auto same = [](Vector3 p, Vector3 q) { return std::memcmp(&p, &q, sizeof p) == 0; };
  int pictures = 0, leaning = 0, stood = 0;
  float turned = 0;
  engine::Quaternion held = b->transform().Rotation();
  for (int frame = 0; frame < 600; ++frame) {
    for (Ride* r : {&every, &later}) r->ctx.bikeServerTimeStamp += 17;
    if (frame % 60 == 59) {  // a state each second, faster from the second on
      const int64_t now = every.ctx.bikeServerTimeStamp;
      const float v = frame < 100 ? 4.0f : 6.0f;
      a->PushBikeStatus(State(now, v, 0, a->CurrentDistance(), 1, true, 1, true));
      b->PushBikeStatus(State(now, v, 0, b->CurrentDistance(), 1, true, 1, true));
    }
    if (frame == 540) b->bikeController->headingForPictures = false;
    a->bikeController->Step(1 / 60.0f);
    b->bikeController->Step(1 / 60.0f);
    ASSERT_TRUE(same(a->transform().Position(), b->transform().Position())) << "frame " << frame;
    ASSERT_EQ(a->bikeController->offset, b->bikeController->offset) << "frame " << frame;
    ASSERT_EQ(a->bikeController->accumulateDistance, b->bikeController->accumulateDistance) << "frame " << frame;
    if (frame >= 540) {
      EXPECT_FALSE(b->bikeController->HeadingBehind()) << "frame " << frame;
      ASSERT_LT(degreesBetween(a->transform().Rotation(), b->transform().Rotation()), 1.0f) << "frame " << frame;
      continue;
    }
    const engine::Quaternion r = b->transform().Rotation();
    if (!b->bikeController->HeadingBehind()) {  // a move that stood (a new state) turns it too
      ++stood;
      held = r;
    }
    ASSERT_EQ(std::memcmp(&r, &held, sizeof r), 0) << "frame " << frame << ": turned between pictures";
    if (frame % 30 != 29) continue;
    b->bikeController->CatchUpHeading();
    ++pictures;
    EXPECT_FALSE(b->bikeController->HeadingBehind());
    held = b->transform().Rotation();
    turned = std::max(turned, degreesBetween(r, held));
    EXPECT_LT(degreesBetween(a->transform().Rotation(), held), 1.0f) << "frame " << frame;
    EXPECT_NEAR(a->bikeController->lastAngle, b->bikeController->lastAngle, 2.0f) << "frame " << frame;
    const Vector3 upA = a->bikeController->localBikeRotation * Vector3::Up();
    const Vector3 upB = b->bikeController->localBikeRotation * Vector3::Up();
    EXPECT_NEAR(upA.x, upB.x, 0.04f) << "frame " << frame;
    EXPECT_EQ(a->bikeController->anim.wheelSpeed, b->bikeController->anim.wheelSpeed) << "frame " << frame;
    if (std::fabs(a->bikeController->lastAngle) > 3) ++leaning;
    // A second picture in the same frame turns nothing more.
    b->bikeController->CatchUpHeading();
    const engine::Quaternion again = b->transform().Rotation();
    EXPECT_EQ(std::memcmp(&again, &held, sizeof again), 0);
  }
  EXPECT_EQ(pictures, 18);
  EXPECT_LE(stood, 10);  // the first frame and those of the new states
  EXPECT_GT(turned, 3) << "the pictures see the bend";
  EXPECT_GT(leaning, 1) << "the pictures see the lean";
}

TEST_F(Motion, UTurnFliesForOneSecondThenRidesBackOnTheOtherHalf) {
  Ride ride(1, 500);
  MBike* b = ride.Bike(1001, 200, 1.6f, 8);
  ride.ctx.bikeServerTimeStamp = 100000;
  b->PushBikeStatus(State(100000, 8, 0, 200, 1, true, 1, true));
  b->TurnAround(-1);
  EXPECT_FALSE(b->Direction());
  int frames = 0;
  while (b->isTurning && frames < 200) {
    b->bikeController->Step(1 / 60.0f);
    ++frames;
    if (b->isTurning) {
      EXPECT_FLOAT_EQ(b->CurrentDistance(), 200);  // the cursor waits
    }
  }
  EXPECT_EQ(frames, 60);
  EXPECT_NEAR(b->bikeController->lastAngle, 25, 24);
  const auto& s = b->unConfirmedStatus.Back();
  EXPECT_EQ(proto::GetCurRoadInfo(s), (std::pair<uint32_t, uint32_t>{1, 0}));
  EXPECT_LE(b->Offset(), -0.1f);
  EXPECT_GE(b->Offset(), -b->bikeStatus->GetLimitOffset());
  ride.ctx.bikeServerTimeStamp += 1000;
  b->bikeController->Step(1 / 60.0f);
  EXPECT_NEAR(b->CurrentDistance(), 192, 0.05);  // 8 m/s backward for a second
  EXPECT_TRUE(b->stopTurning);
}

TEST_F(Motion, JunctionCandidatesOfTheFixtureWorld) {
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  auto sharedCtx = std::make_shared<RideContext>();
  RideContext& ctx = *sharedCtx;
  ctx.ownUserId = 1001;
  MBike* b = MBike::Create(nullptr, world.net, sharedCtx, 1001);
  b->bikeController->startDistance = 100;
  b->bikeController->SetStartOffset(1.7f);
  b->bikeController->ResetPosition(true, 1, true);
  ASSERT_TRUE(b->bikeController->isSet);
  EXPECT_FLOAT_EQ(b->CurrentDistance(), 100);
  EXPECT_EQ(b->bikeStatus->GetTrackFromOffset(b->Offset()), 3);  // placed in the middle lane
  auto list = b->bikeController->GetCandicateNextRoute();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0].passbyId, 2);
  EXPECT_EQ((*list)[0].id, 1);
  EXPECT_EQ((*list)[1].passbyId, 4);
  EXPECT_EQ((*list)[1].id, 3);
  EXPECT_EQ((*list)[1].dirTag, RouteConnectionDirTag::Left);
  b->bikeController->ApplyNextRouteSelection((*list)[1]);
  EXPECT_EQ(b->GetNextRoute(1, true), (std::pair<int, bool>{4, true}));
  EXPECT_EQ(b->GetNextRoute(3, false), (std::pair<int, bool>{4, false}));
  world.net->RouteForbidSet.insert(RouteNet::RoadEndIndex(3, true));
  EXPECT_EQ(b->bikeController->GetCandicateNextRoute()->size(), 1u);
  b->bikeController->tracker->route = world.road(2);
  EXPECT_FALSE(b->bikeController->GetCandicateNextRoute());  // on a connector
  engine::GameObject::DestroyImmediate(b->gameObject());
}

}  // namespace
}  // namespace quorin

namespace quorin {
namespace {

TEST_F(Motion, FastHeadingMatchesTheEngineRotation) {
  for (Vector3 f : {Vector3{0, 0, 1}, Vector3{1, 0, 0}, Vector3{-1, 0, 0}, Vector3{0, 0, -1},
                    Vector3{0.3f, 0.1f, -2}, Vector3{-4, -0.5f, 1}, Vector3{0.01f, 0.2f, 1},
                    Vector3{-0.001f, 0.2f, -1}, Vector3{0, -1, 0}, Vector3{0.5f, 3, 0.2f}, Vector3{20, 0, 0.001f}}) {
    engine::Quaternion a = FixRouteControl::LookAlong(f), b = engine::Quaternion::LookRotation(f);
    Vector3 fa = a * Vector3::Forward(), fb = b * Vector3::Forward();
    Vector3 ua = a * Vector3::Up(), ub = b * Vector3::Up();
    EXPECT_NEAR((fa - fb).Magnitude(), 0, 1e-4) << f.x << "," << f.y << "," << f.z;
    EXPECT_NEAR((ua - ub).Magnitude(), 0, 1e-4) << f.x << "," << f.y << "," << f.z;
  }
}

// The bike's forward and up axes worked out together are the engine rotation's, to the bit: unit
// and other rotations, components of both signs of zero, tiny, huge and at the edges of a turn.
TEST_F(Motion, ForwardAndUpAreTheEngineRotationsOfTheAxes) {
  std::mt19937 rng(11);
  auto same = [](Vector3 a, Vector3 b) {
    auto lane = [](float x, float y) { return std::memcmp(&x, &y, sizeof x) == 0 || (x != x && y != y); };
    return lane(a.x, b.x) && lane(a.y, b.y) && lane(a.z, b.z);
  };
  const float specials[] = {0.0f, -0.0f, 1, -1, 0.5f, -0.70710677f, 1e-20f, -3e-39f, 1e19f, -2e30f};
  auto component = [&](int kind) {
    if (kind == 0) return specials[rng() % std::size(specials)];
    return std::uniform_real_distribution<float>(-1.5f, 1.5f)(rng);
  };
  for (int i = 0; i < 200000; ++i) {
    engine::Quaternion q{component(rng() % 4), component(rng() % 4), component(rng() % 4), component(rng() % 4)};
    if (i % 2 == 0) {  // a rotation, as the bikes' are
      const float m = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
      if (m > 1e-6f && std::isfinite(m)) q = {q.x / m, q.y / m, q.z / m, q.w / m};
    }
    Vector3 f, up;
    FixRouteControl::ForwardAndUp(q, f, up);
    ASSERT_TRUE(same(f, q * Vector3::Forward()) && same(up, q * Vector3::Up()))
        << q.x << ", " << q.y << ", " << q.z << ", " << q.w;
  }
}

// The lean's arc cosine worked out in line is the library's to the bit: every float within
// 40,000 of each edge where its way of working changes (both signs of 0, 2^-26, 0.5 and 1), a
// stride through all floats of -1..1, and beyond them, infinities and not-a-number. The walk
// over every float of -1..1 is the disabled test below (some 2 x 10^9 figures; run it with
// --gtest_also_run_disabled_tests after changing the arc cosine).
bool SameArcCosine(uint32_t bits) {
  float x;
  std::memcpy(&x, &bits, sizeof x);
  const float a = FixRouteControl::ArcCosine(x), b = std::acos(x);
  return std::memcmp(&a, &b, sizeof a) == 0 || (a != a && b != b);
}

TEST_F(Motion, ArcCosineIsTheLibrarys) {
  std::vector<uint32_t> bits;
  for (uint32_t edge : {0x00000000u, 0x32800000u, 0x3f000000u, 0x3f800000u})
    for (uint32_t sign : {0u, 0x80000000u})
      for (uint32_t k = edge < 40000 ? 0 : edge - 40000; k <= edge + 40000; ++k) bits.push_back(sign | k);
  for (uint32_t k = 0; k <= 0x3f800000u; k += 97) bits.insert(bits.end(), {k, 0x80000000u | k});
  for (float x : {1.0000001f, -1.0000001f, 2.0f, -3e38f, INFINITY, -INFINITY, NAN, -NAN}) {
    uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    bits.push_back(b);
  }
  for (uint32_t b : bits) ASSERT_TRUE(SameArcCosine(b)) << std::hex << b;
}

// The lean's roll is the one of the half angle's sine and cosine: within a float's rounding over
// every lean a bike takes (to 25 degrees either way, in hundredths), the library's own beyond.
TEST_F(Motion, TheLeansRollIsTheHalfAnglesSineAndCosine) {
  for (int k = -2500; k <= 2500; ++k) {
    const float degrees = static_cast<float>(k) / 100;
    const double h = static_cast<double>(degrees * engine::kDeg2Rad * 0.5f);
    const engine::Quaternion q = FixRouteControl::Roll(degrees);
    ASSERT_TRUE(q.x == 0 && q.y == 0) << degrees;
    ASSERT_NEAR(q.z, std::sin(h), 1e-7) << degrees;
    ASSERT_NEAR(q.w, std::cos(h), 1e-7) << degrees;
  }
  for (float degrees : {40.0f, -90.0f, 180.0f, 1000.0f}) {
    const float h = degrees * engine::kDeg2Rad * 0.5f;
    const engine::Quaternion q = FixRouteControl::Roll(degrees);
    EXPECT_EQ(q.z, std::sin(h)) << degrees;
    EXPECT_EQ(q.w, std::cos(h)) << degrees;
  }
}

TEST_F(Motion, DISABLED_ArcCosineIsTheLibrarysForEveryFloatOfTheRange) {
  uint64_t wrong = 0;
  for (uint32_t k = 0; k <= 0x3f800000u; ++k) wrong += !SameArcCosine(k) + !SameArcCosine(0x80000000u | k);
  EXPECT_EQ(wrong, 0u);
}

// The heading's and the lean's blend, worked out in the lanes of one register, is the blend
// written out one component at a time, to the bit: rotations near and far apart (either way
// round), components of both signs of zero, tiny and huge, blends of no length, and factors
// below, at and beyond the ends.
TEST_F(Motion, BlendIsThePlainComponentBlend) {
  auto plain = [](const engine::Quaternion& a, const engine::Quaternion& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    float s = dot < 0 ? -1.0f : 1.0f;
    engine::Quaternion q{a.x + (s * b.x - a.x) * t, a.y + (s * b.y - a.y) * t, a.z + (s * b.z - a.z) * t,
                         a.w + (s * b.w - a.w) * t};
    float m = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (m < 1e-9f) return b;
    const float inv = 1 / m;
    return engine::Quaternion{q.x * inv, q.y * inv, q.z * inv, q.w * inv};
  };
  auto same = [](const engine::Quaternion& x, const engine::Quaternion& y) {
    auto lane = [](float u, float v) { return std::memcmp(&u, &v, sizeof u) == 0 || (u != u && v != v); };
    return lane(x.x, y.x) && lane(x.y, y.y) && lane(x.z, y.z) && lane(x.w, y.w);
  };
  std::mt19937 rng(5);
  const float specials[] = {0.0f, -0.0f, 1, -1, 0.5f, -0.70710677f, 1e-20f, -3e-39f, 1e19f, -2e30f};
  auto component = [&](int kind) {
    if (kind == 0) return specials[rng() % std::size(specials)];
    return std::uniform_real_distribution<float>(-1, 1)(rng);
  };
  auto unit = [](engine::Quaternion q) {
    const float m = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return m > 1e-6f && std::isfinite(m) ? engine::Quaternion{q.x / m, q.y / m, q.z / m, q.w / m} : q;
  };
  const float factors[] = {-1, -0.0f, 0, 1e-7f, 1 / 6.0f, 0.5f, 1, 3};
  for (int i = 0; i < 200000; ++i) {
    engine::Quaternion a{component(rng() % 4), component(rng() % 4), component(rng() % 4), component(rng() % 4)};
    engine::Quaternion b{component(rng() % 4), component(rng() % 4), component(rng() % 4), component(rng() % 4)};
    if (i % 3 != 0) a = unit(a), b = unit(b);  // rotations, as the bikes' are
    if (i % 7 == 0) b = {-a.x, -a.y, -a.z, -a.w};  // the same rotation the other way round
    if (i % 11 == 0) b = {a.x + 1e-7f, a.y, a.z - 1e-7f, a.w};  // all but the same
    const float t = i % 2 ? factors[rng() % std::size(factors)] : std::uniform_real_distribution<float>(0, 1)(rng);
    ASSERT_TRUE(same(FixRouteControl::Blend(a, b, t), plain(a, b, t)))
        << a.x << ", " << a.y << ", " << a.z << ", " << a.w << " to " << b.x << ", " << b.y << ", " << b.z << ", "
        << b.w << " by " << t;
  }
}

// The figures kept out of the state a bike rides on are those read out of it at every frame:
// two rides in step, one keeping them and one reading them each time, take the same states
// (received for a peer, published and confirmed for the own bike, in and out of the buffers'
// reused slots, newer than the server's time, the buffers cleared) and move their bikes to the
// same bits frame after frame.
TEST_F(Motion, KeptStateFiguresMoveTheBikesAsTheStatesRead) {
  Ride kept(2, 500), read(2, 500);
  struct Pair {
    MBike* own;
    MBike* peer;
  };
  auto make = [](Ride& r, bool keep) {
    Pair p{r.Bike(1001, 100, 1.6f, 8), r.Bike(2001, 110, -1.6f, 7)};
    p.own->bikeController->keepStateFigures = p.peer->bikeController->keepStateFigures = keep;
    return p;
  };
  Pair a = make(kept, true), b = make(read, false);
  std::mt19937 rng(77);
  auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
  int64_t server = 100000, published = 0;
  for (int frame = 0; frame < 4000; ++frame) {
    // The server's clock mostly moves on, and now and then goes back, over a newest state too.
    server += rng() % 16 == 0 ? -static_cast<int>(rng() % 300) : 17;
    kept.ctx.bikeServerTimeStamp = read.ctx.bikeServerTimeStamp = server;
    const unsigned what = rng() % 40;
    auto both = [&](auto&& fn) {
      fn(a);
      fn(b);
    };
    if (what < 3) {  // a peer's state, now and then ahead of the server's time
      const auto s = State(server + (what == 0 ? 300 : -static_cast<int>(rng() % 900)), uni(0, 12), uni(-2, 2),
                           a.peer->CurrentDistance() + uni(-3, 3), 1, true, 2, true, rng() % 400);
      both([&](Pair& p) { p.peer->OnReceiveStatus(s); });
    } else if (what < 5) {  // the own bike publishes, and the server echoes what it sent before
      published = server - 200;
      const auto s = State(published, uni(0, 12), uni(-2, 2), a.own->CurrentDistance() + uni(-3, 3), 1, true, 2,
                           true, rng() % 400);
      both([&](Pair& p) { p.own->PushBikeStatus(s); });
    } else if (what == 5 && published) {
      const auto s = State(published, uni(0, 12), 0, a.own->CurrentDistance(), 1, true, 2, true);
      both([&](Pair& p) { p.own->ConfirmStatus(s); });
    } else if (what == 6 && rng() % 10 == 0) {
      const bool own = rng() % 2;
      both([&](Pair& p) { (own ? p.own : p.peer)->ClearStatus(); });
    }
    const float dt = rng() % 5 == 0 ? 1 / 30.0f : 1 / 60.0f;
    both([&](Pair& p) {
      p.own->bikeController->Step(dt);
      p.peer->bikeController->Step(dt);
    });
    for (auto [x, y] : {std::pair{a.own, b.own}, std::pair{a.peer, b.peer}}) {
      const FixRouteControl& cx = *x->bikeController;
      const FixRouteControl& cy = *y->bikeController;
      const bool ok = same(cx.target_pos, cy.target_pos) && same(cx.target_rotation, cy.target_rotation) &&
                      same(cx.speed, cy.speed) && same(cx.accumulateDistance, cy.accumulateDistance) &&
                      same(x->cadencePower, y->cadencePower) && same(cx.lastAngle, cy.lastAngle) &&
                      same(cx.CurrentDistance(), cy.CurrentDistance());
      ASSERT_TRUE(ok) << "frame " << frame << " bike " << x->bikeID;
    }
  }
  EXPECT_GT(a.peer->CurrentDistance(), 110);  // the peer rode on
}

// A bent road of `segments` one-metre segments (side points 5 m across, rising and falling).
std::unique_ptr<RouteData> BentRecord(Vector3 origin, int segments) {
  auto d = routetest::StraightRecord(origin, segments, 1.0f);
  for (size_t k = 0; k < d->keyPointArray.size(); ++k) {
    const float z = static_cast<float>(k);
    const Vector3 c = origin + Vector3{6 * std::sin(z / 23), 0.4f * std::sin(z / 9), z};
    const Vector3 across = Vector3{std::cos(z / 23), 0.1f * std::cos(z / 7), -0.26f * std::cos(z / 23)};
    d->keyPointArray[k] = c;
    d->keyPointArraySide[k] = c + across.Normalized() * 5;
  }
  return d;
}

// The lane look, the move and its points worked out side by side give what they give one after
// the other (the look at the neighbours first, then the move, then the points ahead): two rides
// in step, one each way, of a bunch of riders on a bent road changing lanes around each other,
// some crossing onto the next road, with states arriving, the clock held still now and then and
// riders at rest, move every rider and its lane to the same bits frame after frame.
TEST_F(Motion, MoveBesideTheLaneLookIsTheMoveAfterIt) {
  auto make = [](Ride& r, bool overlap) {
    for (int id = 1; id <= 2; ++id) r.world.road(id)->SetData(BentRecord({100.0f * id, 0, 0}, 300));
    r.world.net->SetNextRouteMatrix(1, true, 2, true);
    std::vector<MBike*> bikes;
    for (int k = 0; k < 14; ++k) {
      const float lane = 0.2f + 0.7f * static_cast<float>(k % 4);
      MBike* b = r.Bike(2001 + k, k < 12 ? 20 + 1.3f * k : 270.0f + k, lane, 0);
      b->bikeController->overlapMove = overlap;
      bikes.push_back(b);
    }
    return bikes;
  };
  Ride side(2, 300), after(2, 300);
  const std::vector<MBike*> a = make(side, true), b = make(after, false);
  std::mt19937 rng(19);
  auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
  int64_t server = 100000;
  int laneChanges = 0, crossings = 0;
  std::vector<const CatmullRomSpline*> roads(a.size(), nullptr);
  for (int frame = 0; frame < 3000; ++frame) {
    if (rng() % 12 != 0) server += 17;  // now and then the clock holds still
    side.ctx.bikeServerTimeStamp = after.ctx.bikeServerTimeStamp = server;
    for (size_t k = 0; k < a.size(); ++k) {
      if (rng() % 50 != 0) continue;
      const bool rest = rng() % 8 == 0;
      const int road = a[k]->bikeController->tracker->route->id;
      const auto st = State(server - static_cast<int>(rng() % 400), rest ? 0 : uni(2, 12), rest ? 0 : uni(-1, 1),
                            a[k]->CurrentDistance() + uni(-1, 1), road, true, road == 1 ? 2 : 1, true);
      a[k]->OnReceiveStatus(st);
      b[k]->OnReceiveStatus(st);
    }
    loop().RunFrames(1);
    if (frame % 60 == 0)
      for (const auto* bikes : {&a, &b})
        for (MBike* m : *bikes)
          if (m->boardRank && m->boardRank->List()) m->boardRank->List()->AdjustBoardsPosition(m->boardRank.get());
    for (size_t k = 0; k < a.size(); ++k) {
      const FixRouteControl& x = *a[k]->bikeController;
      const FixRouteControl& y = *b[k]->bikeController;
      const BikeCollisionStatus& lx = *a[k]->bikeStatus;
      const BikeCollisionStatus& ly = *b[k]->bikeStatus;
      const bool ok = same(x.target_pos, y.target_pos) && same(x.target_rotation, y.target_rotation) &&
                      same(x.localBikeRotation, y.localBikeRotation) && same(x.lastAngle, y.lastAngle) &&
                      same(x.offset, y.offset) && same(x.tracker->position, y.tracker->position) &&
                      x.tracker->route->id == y.tracker->route->id && same(x.CurrentDistance(), y.CurrentDistance()) &&
                      x.tracker->currentIdx == y.tracker->currentIdx && same(lx.offset, ly.offset) &&
                      same(lx.targetOffset, ly.targetOffset) && same(lx._bAdjcentRatio, ly._bAdjcentRatio);
      ASSERT_TRUE(ok) << "frame " << frame << " bike " << a[k]->bikeID;
      laneChanges += lx.duringOffseting;
      crossings += roads[k] && roads[k] != x.tracker->route;
      roads[k] = x.tracker->route;
    }
  }
  EXPECT_GT(laneChanges, 0);
  EXPECT_GT(crossings, 10);  // every rider rode onto the next road, some back onto the first
}

// The own boat's rowing animation from the rower's stroke reports: no new stroke changes
// nothing; at 25.75 strokes a minute the pace is the animation's own (1); one stroke with the
// automatic stop fires "strokeStart" and stops after one stroke period; otherwise the animation
// stops 5 s after the last stroke.
TEST_F(Motion, RowingAnimationFollowsTheStrokes) {
  Ride ride(1, 200);
  ride.ctx.connectMode = ConnectMode::Rower;
  MBike* boat = ride.Bike(ride.ctx.ownUserId, 20, 1.6f, 0);
  ASSERT_TRUE(boat->IsOwnBike());
  FixRouteControl* c = boat->bikeController;
  boat->SetPower(120);
  boat->SetStrokeRate(25.75f);
  c->UpdateAnimationOfRower(0, 0.5f, true, true);
  EXPECT_EQ(c->anim.strokeMultiply, 0);  // no new stroke
  c->UpdateAnimationOfRower(1, 0.5f, true, true);
  EXPECT_NEAR(c->anim.strokeMultiply, 1, 1e-4);
  EXPECT_EQ(c->anim.strokeStartTriggers, 1);
  EXPECT_NEAR(c->kalmaner.stopTimer, 60 / 25.75f, 1e-4);
  loop().RunFor(2.2);
  EXPECT_GT(c->anim.strokeMultiply, 0);
  loop().RunFor(0.2);
  EXPECT_EQ(c->anim.strokeMultiply, 0);  // one stroke period later
  c->UpdateAnimationOfRower(1, 0.5f, false, true);
  EXPECT_EQ(c->anim.strokeStartTriggers, 1);
  EXPECT_GT(c->anim.strokeMultiply, 0);
  EXPECT_FLOAT_EQ(c->kalmaner.stopTimer, 5);
  loop().RunFor(4.9);
  EXPECT_GT(c->anim.strokeMultiply, 0);
  loop().RunFor(0.2);
  EXPECT_EQ(c->anim.strokeMultiply, 0);
  // Without a stroke rate the boat glides while there is power.
  boat->SetStrokeRate(0);
  c->UpdateAnimationOfRower(1, 0.5f, false, true);
  EXPECT_EQ(c->anim.strokeMultiply, 1);
  boat->SetPower(0);
  c->UpdateAnimationOfRower(1, 0.5f, false, true);
  EXPECT_EQ(c->anim.strokeMultiply, 0);
}

TEST_F(Motion, GuideBikesFadeInAndOut) {
  Ride ride(1, 100);
  MBike* guide = ride.Bike(91111, 10);
  guide->bikeController->SetBikeAnim(BikeAnimType::Guide);
  guide->bikeController->SetGuideMaterialColor({0, 1, 0, 1});
  loop().RunFrames(40);
  EXPECT_GE(guide->bikeController->guideEdgeLength, 1);
  bool hidden = false;
  guide->bikeController->HideGuideBike([&] { hidden = true; });
  loop().RunFrames(20);
  EXPECT_FALSE(hidden);
  loop().RunFrames(20);
  EXPECT_TRUE(hidden);
  EXPECT_LE(guide->bikeController->guideEdgeLength, 0);
  guide->DestroySelf();
  loop().RunFrame();
  EXPECT_EQ(ride.world.road(1)->forwardBoards->Count(), 0);
}

}  // namespace
}  // namespace quorin
