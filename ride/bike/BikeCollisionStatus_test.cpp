#include "ride/bike/BikeCollisionStatus.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "engine/Log.h"
#include "ride/bike/BikeTestSupport.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using biketest::Ride;

class Lanes : public quorin::testing::EngineTest {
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

// The lane of an offset is its lane figure rounded to the nearest lane, halves to even, as the
// library's rounding gives it: at and a few floats either side of every half-way figure, for
// lanes of several widths on both halves of the road, at zero of both signs and far out.
TEST_F(Lanes, LaneOfAnOffsetRoundsAsTheLibrary) {
  Ride ride;
  BikeCollisionStatus& l = *ride.Bike(1001, 10)->bikeStatus;
  std::mt19937 rng(3);
  int halves = 0;
  for (float w : {0.7f, 4.0f, 0.5f, 0.25f, 1.3f, 3e-3f}) {
    l.trackWidth = w;
    auto plain = [w](float o) {
      const float v = o > 0 ? (o + w / 2 - 0.1f) / w : (o - w / 2 + 0.1f) / w;
      return static_cast<int>(std::nearbyint(v));
    };
    auto check = [&](float o) {
      const float v = o > 0 ? (o + w / 2 - 0.1f) / w : (o - w / 2 + 0.1f) / w;
      if (v - std::floor(v) == 0.5f) ++halves;
      ASSERT_EQ(l.GetTrackFromOffset(o), plain(o)) << "offset " << o << " width " << w;
    };
    for (int k = -60; k <= 60; ++k) {
      // The offsets whose lane figure is k + 1/2 on either half, and their neighbours.
      for (float o : {(k + 0.5f) * w - w / 2 + 0.1f, (k + 0.5f) * w + w / 2 - 0.1f}) {
        float lo = o, hi = o;
        for (int n = 0; n < 12; ++n) {
          check(lo);
          check(hi);
          lo = std::nextafter(lo, -1e30f);
          hi = std::nextafter(hi, 1e30f);
        }
      }
    }
    for (float o : {0.0f, -0.0f, 1e-30f, -1e-30f, 3e5f, -3e5f, 5e6f * w, -5e6f * w, 9e6f * w, -9e6f * w}) check(o);
    for (int i = 0; i < 20000; ++i) check(std::uniform_real_distribution<float>(-60 * w, 60 * w)(rng));
  }
  EXPECT_GT(halves, 100);  // the ties themselves were met, not only their neighbours
}

TEST_F(Lanes, LaneGeometryOfAnEightMetreRoad) {
  Ride ride;
  BikeCollisionStatus& l = *ride.Bike(1001, 10)->bikeStatus;
  l.UpdateRange();
  EXPECT_EQ(l.centerTrackIdx, 3);
  EXPECT_FLOAT_EQ(l.GetLimitOffset(), 3.0f);
  struct Case {
    float offset;
    int lane;
  } cases[] = {{0.05f, 0}, {0.1f, 0}, {0.2f, 1}, {0.9f, 2}, {1.6f, 3}, {2.3f, 4}, {3.0f, 5},
               {-1.6f, -3}, {-0.2f, -1}, {1.25f, 2}};
  for (const auto& c : cases) EXPECT_EQ(l.GetTrackFromOffset(c.offset), c.lane) << c.offset;
  EXPECT_FLOAT_EQ(l.GetOffsetFromTrackId(4), 2.3f);
  EXPECT_FLOAT_EQ(l.GetOffsetFromTrackId(-3), -1.6f);
  // Placing snaps to a lane on the bike's half; beyond the outermost lane: the middle lane.
  struct Place {
    float o;
    bool forward;
    float expected;
  } places[] = {{3.5f, true, 1.6f}, {2.4f, true, 2.3f}, {-2.4f, true, 2.3f}, {1.0f, false, -0.9f},
                {-3.5f, false, -1.6f}};
  for (const auto& p : places) {
    l.selfBike->bikeController->direction = p.forward;
    l.SetOffset(p.o, false);
    EXPECT_FLOAT_EQ(l.offset, p.expected) << p.o;
    EXPECT_FLOAT_EQ(l.targetOffset, p.expected) << p.o;
  }
  l.SetOffset(2.45f, true);  // exact
  EXPECT_FLOAT_EQ(l.offset, 2.45f);
  ride.ctx.matchType = MatchType::RowerRoomMatch;
  l.SetOffset(1.33f, false);
  EXPECT_FLOAT_EQ(l.offset, 1.33f);
  l.SetbAdjcentRatio(2.5f);
  EXPECT_EQ(l.bAdjcentRatio(), 2.0f);
  EXPECT_EQ(l._bAdjcentRatio, 2.0f);
}

TEST_F(Lanes, ABikeAloneSettlesInTheMiddleLane) {
  for (bool forward : {true, false}) {
    Ride ride;
    MBike* b = ride.Bike(1001, 100, forward ? 0.2f : -0.2f, 8, 1, forward);
    for (int i = 0; i < 600; ++i) {
      b->bikeStatus->QueryOffset(forward);
      loop().RunFrame();
    }
    EXPECT_NEAR(b->bikeStatus->targetOffset, forward ? 1.6f : -1.6f, 1e-5);
    EXPECT_NEAR(b->Offset(), forward ? 1.6f : -1.6f, 0.16f);  // lane centre plus jitter
    EXPECT_EQ(b->bikeStatus->GetTrackFromOffset(b->Offset()), forward ? 3 : -3);
  }
}

// The lane count and the lane choice follow a road that widens under the bike and a lane width
// set anew, as they would when worked out afresh each frame.
TEST_F(Lanes, TheMiddleLaneFollowsTheRoadWidthAndLaneWidth) {
  Ride ride;
  MBike* b = ride.Bike(1001, 100, 1.6f, 8);
  BikeCollisionStatus& l = *b->bikeStatus;
  auto settle = [&] {
    for (int i = 0; i < 600; ++i) {
      l.QueryOffset(true);
      loop().RunFrame();
    }
  };
  settle();
  EXPECT_EQ(l.centerTrackIdx, 3);
  EXPECT_EQ(l.GetTrackFromOffset(l.targetOffset), 3);
  ride.world.road(1)->roadWidth = 20;  // (10 - 0.1) / 0.7 + 1: 15 lanes, the middle one 8
  settle();
  EXPECT_EQ(l.centerTrackIdx, 8);
  EXPECT_EQ(l.GetTrackFromOffset(l.targetOffset), 8);
  EXPECT_NEAR(l.targetOffset, l.GetOffsetFromTrackId(8), 1e-6);
  l.trackWidth = 1.5f;  // (10 - 0.1) / 1.5 + 1: 7 lanes, the middle one 4
  settle();
  EXPECT_EQ(l.centerTrackIdx, 4);
  EXPECT_NEAR(l.targetOffset, l.GetOffsetFromTrackId(4), 1e-6);
}

TEST_F(Lanes, ClosingOnABikeAheadPullsOutTowardTheCentreLine) {
  Ride ride;
  MBike* b = ride.Bike(1001, 100, 1.6f, 10);
  MBike* slow = ride.Bike(5001, 103, 1.6f, 8);  // 3 m ahead, 2 m/s slower: 3 - 1.8 < 2
  b->bikeStatus->QueryOffset(true);
  EXPECT_FLOAT_EQ(b->bikeStatus->targetOffset, 0.9f);  // lane 2
  EXPECT_TRUE(b->bikeStatus->duringOffseting);
  EXPECT_NEAR(b->bikeStatus->moving.duration, 1.4f, 1e-5);
  EXPECT_LE(b->bikeStatus->moving.delay, 0.1f);
  loop().RunFor(1.6);
  EXPECT_FALSE(b->bikeStatus->duringOffseting);
  EXPECT_NEAR(b->Offset(), 0.9f, 0.151f);
  // With lane 2 taken too, the bike goes right instead.
  Ride other;
  MBike* c = other.Bike(1001, 100, 1.6f, 10);
  other.Bike(5001, 103, 1.6f, 8);
  other.Bike(5002, 102, 0.9f, 8);
  c->bikeStatus->QueryOffset(true);
  EXPECT_FLOAT_EQ(c->bikeStatus->targetOffset, 2.3f);
  // Once the slower bike is passed, lane 3 is free again and the bike returns to it.
  slow->bikeController->tracker->currentDistance = 90;
  ride.world.road(1)->forwardBoards->AdjustBoardsPosition(slow->boardRank.get());
  b->bikeStatus->QueryOffset(true);
  EXPECT_FLOAT_EQ(b->bikeStatus->targetOffset, 1.6f);
}

// A lane ask answers with the offset as it stands, without a look at the neighbours, for a bike
// at rest, on no board, changing lanes or in a rower room's race; a paused automatic change goes
// on once its bike moves again. A moving bike on a board looks: from lane 2 alone on the road,
// it heads for the middle lane.
TEST_F(Lanes, AsksAnswerAtOnceUnlessTheBikeMovesOnABoard) {
  struct Case {
    const char* name;
    float speed;
    bool onBoard, changing, rowerRoom;
    bool looks, playing;
  } cases[] = {
      {"moving on a board", 10, true, false, false, true, true},
      {"at rest", 0.05f, true, false, false, false, false},
      {"on no board", 10, false, false, false, false, false},
      {"a paused change, moving", 10, true, true, false, false, true},
      {"a paused change, at rest", 0.05f, true, true, false, false, false},
      {"a rower room's race", 10, true, false, true, false, false},
  };
  for (const Case& c : cases) {
    Ride ride;
    MBike* b = ride.Bike(1001, 100, 0.9f, c.speed);
    BikeCollisionStatus& l = *b->bikeStatus;
    if (!c.onBoard) NearbyBoard::RemoveFromBoards(b->boardRank.get());
    if (c.changing) l.duringOffseting = l.moving.active = true;
    if (c.rowerRoom) ride.ctx.matchType = MatchType::RowerRoomMatch;
    EXPECT_FLOAT_EQ(l.QueryOffset(true), 0.9f) << c.name;
    EXPECT_FLOAT_EQ(l.targetOffset, c.looks ? 1.6f : 0.9f) << c.name;
    EXPECT_EQ(l.moving.playing, c.playing) << c.name;
  }
}

TEST_F(Lanes, SteeringBikesChangeLanesOnlyOnRequest) {
  Ride ride;
  ride.ctx.steeringByHand = true;
  MBike* b = ride.Bike(1001, 100, 3.0f, 8);  // lane 5, the outermost
  ride.Bike(5001, 103, 3.0f, 6);
  b->bikeStatus->QueryOffset(true);
  EXPECT_FLOAT_EQ(b->bikeStatus->targetOffset, 3.0f);
  b->bikeStatus->SetOffsetManual(2);  // right: beyond the road edge, refused
  EXPECT_FLOAT_EQ(b->bikeStatus->targetOffset, 3.0f);
  EXPECT_FALSE(b->bikeStatus->duringOffseting);
  b->bikeStatus->SetOffsetManual(1);  // left: lane 4, over |0.7| s
  EXPECT_NEAR(b->bikeStatus->targetOffset, 2.3f, 1e-5);
  EXPECT_TRUE(b->bikeStatus->duringOffseting);
  loop().RunFor(0.8);
  EXPECT_FALSE(b->bikeStatus->duringOffseting);
  EXPECT_NEAR(b->Offset(), 2.3f, 0.151f);
  MBike* back = ride.Bike(1002, 50, -1.6f, 8, 1, false);
  back->bikeStatus->SetOffsetManual(1);  // riding backward, left is toward the centre line
  EXPECT_NEAR(back->bikeStatus->targetOffset, -0.9f, 1e-5);
}

TEST_F(Lanes, CatchUpRatioFollowsTheRidersAround) {
  Ride ride;
  MBike* b = ride.Bike(1001, 100, 1.6f, 8);
  MBike* front = ride.Bike(5001, 101.5f, 1.6f, 8);
  front->bikeStatus->SetbAdjcentRatio(1.2f);
  b->bikeStatus->GatherCollisionInfo(true);
  EXPECT_NEAR(b->bikeStatus->_bAdjcentRatio, 0.9f, 1e-5);  // directly behind: its ratio - 0.3
  MBike* behind = ride.Bike(5002, 99, 1.6f, 8);
  behind->bikeStatus->SetbAdjcentRatio(1.0f);
  front->bikeStatus->SetbAdjcentRatio(1.9f);
  b->bikeStatus->targetOffset = 1.6f;  // the first decision moved it out; back in the lane
  b->bikeStatus->GatherCollisionInfo(true);
  EXPECT_NEAR(b->bikeStatus->_bAdjcentRatio, 1.3f, 1e-5);  // a rider right behind: its + 0.3
}

// The lane choice kept from the frame before must be the one worked out afresh for the lanes
// taken now: the bikes around change lanes and places, the road and the lanes change width and
// the bike turns round, each with the bike's own lane the same as before.
TEST_F(Lanes, AKeptLaneChoiceIsTheChoiceForTheLanesTakenNow) {
  Ride ride(2, 500, 1.0f, 10);
  MBike* b = ride.Bike(1001, 100, 1.6f, 10);
  MBike* ahead = ride.Bike(5001, 103, 1.6f, 8);
  MBike* beside = ride.Bike(5002, 102, 0.9f, 8);
  MBike* behind = ride.Bike(5003, 99.5f, 2.3f, 10);
  BikeCollisionStatus& l = *b->bikeStatus;
  struct Case {
    float ahead, beside, behind;  // their lanes' offsets
    float width = 10, lane = 0.7f;
    bool forward = true;
  } cases[] = {
      {1.6f, 0.9f, 2.3f}, {1.6f, 0.9f, 2.3f}, {1.6f, 3.0f, 2.3f}, {0.9f, 3.0f, 1.6f},
      {0.9f, 3.0f, 1.6f}, {1.6f, 0.9f, 2.3f, 20}, {1.6f, 0.9f, 2.3f, 20, 1.5f},
      {1.6f, 0.9f, 2.3f}, {-1.6f, -0.9f, -2.3f, 10, 0.7f, false}, {1.6f, 0.9f, 2.3f},
  };
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      ahead->bikeStatus->targetOffset = c.ahead;
      beside->bikeStatus->targetOffset = c.beside;
      behind->bikeStatus->targetOffset = c.behind;
      ride.world.road(1)->roadWidth = c.width;
      l.trackWidth = c.lane;
      l.targetOffset = c.forward ? 1.6f : -1.6f;  // the bike's own lane, the same each time
      l.GatherCollisionInfo(c.forward);
      const float kept = l.targetOffset;
      const float fresh = l.GetAvailiableTargetOffset(c.forward ? 1.6f : -1.6f, c.forward, l.taken);
      EXPECT_EQ(kept, fresh) << "round " << round << ", lanes taken " << l.taken.size()
                             << ", ahead " << c.ahead << ", beside " << c.beside << ", width " << c.width
                             << ", lane " << c.lane << (c.forward ? "" : ", backward");
    }
  }
}

// A lane model with nothing under way rests between frames: the lane changes started after it
// rested (automatic, asked for, paused and taken up again, one ended at once while the boat still
// swings) run frame by frame, to the bit, as on a lane model woken before every frame.
TEST_F(Lanes, LaneChangesAfterARestRunAsWithoutOne) {
  for (ConnectMode mode : {ConnectMode::Bicycle, ConnectMode::Rower}) {
    Ride resting, awake;
    struct Side {
      Ride& ride;
      MBike* bike;
      MBike* ahead;
    } sides[] = {{resting, resting.Bike(1001, 100, 1.6f, 10), resting.Bike(5001, 103, 1.6f, 8)},
                 {awake, awake.Bike(1001, 100, 1.6f, 10), awake.Bike(5001, 103, 1.6f, 8)}};
    int rested = 0, automatic = 0, asked = 0, paused = 0, swung = 0;
    for (int frame = 0; frame < 480; ++frame) {
      for (Side& s : sides) {
        s.ride.ctx.connectMode = mode;
        BikeCollisionStatus& l = *s.bike->bikeStatus;
        // The rider's lane changes and the motion's asks, the same on both sides.
        if (frame == 10 || (frame > 10 && frame < 100) || (frame >= 200 && frame < 203) || frame == 260 ||
            frame == 370)
          l.QueryOffset(true);
        if (frame == 150) l.SetOffsetManual(2);
        if (frame == 200 || frame == 370) s.ahead->bikeStatus->targetOffset = l.targetOffset;
        if (frame == 203) l.PauseMoving();
        if (frame == 320) l.SetOffsetManual(1);
        if (frame == 372) l.SetOffset(l.offset, true);  // the change ends at once; the boat swings on
      }
      rested += sides[0].bike->bikeStatus->resting();
      sides[1].bike->bikeStatus->Wake();
      loop().RunFrame();
      const BikeCollisionStatus& a = *sides[0].bike->bikeStatus;
      const BikeCollisionStatus& b = *sides[1].bike->bikeStatus;
      ASSERT_EQ(std::bit_cast<uint32_t>(a.offset), std::bit_cast<uint32_t>(b.offset)) << "frame " << frame;
      ASSERT_EQ(std::bit_cast<uint32_t>(a.targetOffset), std::bit_cast<uint32_t>(b.targetOffset)) << "frame " << frame;
      ASSERT_EQ(std::bit_cast<uint32_t>(a.boatYaw), std::bit_cast<uint32_t>(b.boatYaw)) << "frame " << frame;
      ASSERT_EQ(a.duringOffseting, b.duringOffseting) << "frame " << frame;
      automatic += a.moving.active && a.moving.playing;
      asked += a.manual.active;
      paused += a.moving.active && !a.moving.playing;
      swung += a.boatYaw != 180;
    }
    // The rests happened, and so did each kind of change.
    EXPECT_GT(rested, 100);
    EXPECT_GT(automatic, 20);
    EXPECT_GT(asked, 20);
    EXPECT_GT(paused, 20);
    EXPECT_EQ(swung > 20, mode == ConnectMode::Rower);
  }
}

}  // namespace
}  // namespace quorin
