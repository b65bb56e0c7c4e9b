/*
 * Checks the drafting models on small scenes: bikes are put into a Ride at a distance and sideways
 * offset, a model is bound to one of them, and its ratio, state, neighbour and gap are compared
 * with worked values. State and neighbour are by-products of CalWindAffect, so the tests call it
 * before reading them and again after a bike has been moved or stopped. The last test goes through
 * UpdateAccAndSpeed instead, to see which ratio reaches the bike's physics.
 */
#include "ride/bike/WindBreak.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "ride/bike/BikeTestSupport.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using biketest::Ride;
using Utils::WindBreakState;

class Drafting : public quorin::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The echo switch outlives the fixture, so TearDown has to turn it back on or later tests
    // would run without it.
    engine::Log::SetEcho(false);
  }
  void TearDown() override {
    engine::Log::SetEcho(true);
    EngineTest::TearDown();
  }
};

TEST_F(Drafting, GapModelTable) {
  struct Rider {
    // The id matters as well as the place: 900 is handled as a lead car, which gives no shelter
    // from the front but still makes a leader of the rider ahead of it.
    uint32_t id;
    float distance, offset;
  };
  struct Case {
    const char* name;
    std::vector<Rider> others;  // the rider under test rides at 100 m, offset 1.6
    float ratio;
    WindBreakState state;
    float gap;
  } cases[] = {
      {"alone", {}, 1, WindBreakState::None, 0},
      {"1.85 m behind", {{5001, 101.85f, 1.6f}}, 0.5f, WindBreakState::Follow, 1.85f},
      // x = 3 - 1.85 = 1.15: 0.5 - 0.0125925 + 0.0198375 = 0.507245.
      {"3 m behind", {{5001, 103, 1.6f}}, 0.507245f, WindBreakState::Follow, 3},
      // x = 0.15: 0.5 - 0.0016425 + 0.0003375 = 0.498695, times 0.8 for riders on both sides.
      {"boxed in",
       {{5001, 102, 1.6f}, {5002, 103, 0.9f}, {5003, 104, 2.3f}},
       0.398956f,
       WindBreakState::Follow,
       2},
      // x = 6.05 just inside the 8 m window: 0.5 - 0.0662475 + 0.5490375 = 0.98279.
      {"7.9 m behind", {{5001, 107.9f, 1.6f}}, 0.98279f, WindBreakState::Follow, 7.9f},
      {"8 m behind is out of reach", {{5001, 108, 1.6f}}, 1, WindBreakState::None, 0},
      {"beside on one side", {{5001, 103, 2.3f}}, 0.9f, WindBreakState::Follow, 3},
      {"beside on both sides",
       {{5001, 104, 2.3f}, {5002, 103, 0.9f}},
       0.8f,
       WindBreakState::Follow,
       3},
      {"leader, follower 2 m back", {{5001, 98, 1.6f}}, 0.975f, WindBreakState::Ahead, 2},
      {"leader, follower 9 m back", {{5001, 91, 1.6f}}, 1, WindBreakState::None, 0},
      {"lead car in front gives nothing", {{900, 102, 1.6f}}, 1, WindBreakState::None, 0},
      {"lead car behind still makes a leader", {{900, 98, 1.6f}}, 0.975f, WindBreakState::Ahead, 2},
  };
  for (const auto& c : cases) {
    // A fresh Ride and model per row keep the riders and state of one row out of the next.
    Ride ride;
    MBike* self = ride.Bike(1001, 100, 1.6f);
    for (const auto& r : c.others) ride.Bike(r.id, r.distance, r.offset);
    WindBreak model;
    model.SetBike(self);
    EXPECT_NEAR(model.CalWindAffect(), c.ratio, 1e-4) << c.name;
    EXPECT_EQ(model.CurWindBreakState(), c.state) << c.name;
    // Without a neighbour the gap has no meaning, so the 0 in the None rows is not compared.
    if (c.state != WindBreakState::None) {
      EXPECT_NEAR(model.WindBreakDistanceDiff(), c.gap, 1e-4) << c.name;
    }
  }
}

// Both riders are on the same side, so the ratio drops to 0.9 once and not once per rider.
TEST_F(Drafting, SideRidersNameTheNearestAsTheirShelter) {
  Ride ride;
  MBike* self = ride.Bike(1001, 100, 1.6f);
  MBike* near = ride.Bike(5001, 102, 2.3f);
  ride.Bike(5002, 106, 2.3f);
  WindBreak model;
  model.SetBike(self);
  EXPECT_NEAR(model.CalWindAffect(), 0.9f, 1e-5);
  EXPECT_EQ(model.NextBike(), near);
  EXPECT_NEAR(model.WindBreakDistanceDiff(), 2, 1e-5);
  self->bikeController->speed = 0;  // a stopped rider gets no shelter
  // The model still holds Follow from the first call, so this also checks that a new calculation
  // clears the old state.
  EXPECT_EQ(model.CalWindAffect(), 1);
  EXPECT_EQ(model.CurWindBreakState(), WindBreakState::None);
}

TEST_F(Drafting, FormationChainsRidersInOneLane) {
  Ride ride;
  MBike* a = ride.Bike(5001, 102, 1.6f);
  MBike* b = ride.Bike(5002, 101, 1.6f);
  MBike* c = ride.Bike(5003, 100, 1.6f);
  CalculateDrag model;
  model.SetBike(c);
  // The ratio is handed down the queue: a leads with 1, b is 1 m behind and gets 0.6455, and c
  // starts from b's value and ends at 0.5202.
  EXPECT_NEAR(model.CalWindAffect(), 0.5202f, 1e-3);
  EXPECT_EQ(model.FormationQueue(), (std::vector<MBike*>{a, b, c}));
  EXPECT_EQ(model.CurWindBreakState(), WindBreakState::Follow);
  EXPECT_EQ(model.NextBike(), b);
  auto seq = CalculateDrag::CalculateDragSequence(model.FormationQueue());
  EXPECT_NEAR(seq[1], 0.6455f, 1e-3);
  EXPECT_NEAR(CalculateDrag::CalculateSingleDrag(1, 0), 0.6492f, 1e-4);
  CalculateDrag lead;
  lead.SetBike(a);
  EXPECT_EQ(lead.CalWindAffect(), 1);
  EXPECT_EQ(lead.CurWindBreakState(), WindBreakState::Ahead);
  EXPECT_EQ(lead.NextBike(), b);
  // A rider 0.5 m to the side leaves the chain; the chain passes over it to the next rider in
  // the lane (2 m on), so c now follows a directly.
  b->bikeStatus->offset = 2.1f;
  EXPECT_NEAR(model.CalWindAffect(), CalculateDrag::CalculateSingleDrag(1, 2), 1e-5);
  EXPECT_EQ(model.FormationQueue(), (std::vector<MBike*>{a, c}));
  // A stopped rider never belongs to a formation.
  a->bikeController->speed = 0;
  b->bikeStatus->offset = 1.6f;
  // With a out of the queue, b leads and c is second at 1 m, so c gets the ratio b had before.
  EXPECT_NEAR(model.CalWindAffect(), 0.6455f, 1e-3);
  EXPECT_EQ(model.FormationQueue(), (std::vector<MBike*>{b, c}));
  c->bikeController->speed = 0;
  EXPECT_EQ(model.CalWindAffect(), 1);
}

TEST_F(Drafting, SpectatorLanes) {
  // The rows fit lanes 0.7 m wide centred on the watched rider: -0.35 is still lane 0, -0.4 is
  // lane -1, and 1.06 lies just past the 1.05 edge of lane 1.
  struct Case {
    float rel;
    int lane;
  } cases[] = {{0.3f, 0}, {0.5f, 1}, {1.2f, 2}, {-0.4f, -1}, {-0.35f, 0}, {1.06f, 2}};
  for (const auto& c : cases) EXPECT_EQ(CalculateDragObserver::GetLaneId(c.rel), c.lane) << c.rel;
  Ride ride;
  MBike* focus = ride.Bike(2001, 100, 1.6f);
  MBike* ahead = ride.Bike(5001, 101, 1.6f);
  MBike* side = ride.Bike(5002, 100.5f, 2.3f);
  CalculateDragObserver obs;
  auto lanes = obs.CalWindAffectByObserver(focus);
  // The sizes are asserted before indexing, because operator[] would insert an empty vector for a
  // missing lane and reading its elements would be undefined.
  ASSERT_EQ(lanes.size(), 2u);
  ASSERT_EQ(lanes[0].size(), 2u);
  EXPECT_EQ(lanes[0][0].first, ahead);
  EXPECT_NEAR(lanes[0][1].second, 0.6455f, 1e-3);
  EXPECT_EQ(lanes[1][0].first, side);
}

TEST_F(Drafting, PhysicsAppliesTheClampedRatioWhereDraftingIsActive) {
  Ride ride;
  MBike* self = ride.Bike(1001, 100, 1.6f);
  ride.Bike(5001, 102, 1.6f);
  ride.Bike(5002, 103, 0.9f);
  ride.Bike(5003, 104, 2.3f);
  self->SetPower(200);
  self->UpdateAccAndSpeed();
  // These are the riders of the "boxed in" row: the raw 0.398956 is raised to the lower limit of
  // 0.4.
  EXPECT_NEAR(self->fdrafting, 0.4f, 1e-5);
  ride.ctx.matchType = MatchType::Workout;  // no drafting
  self->UpdateAccAndSpeed();
  // The factor must return to 1 and not keep the 0.4 of the step before.
  EXPECT_EQ(self->fdrafting, 1);
  EXPECT_EQ(self->windAffect->CurWindBreakState(), WindBreakState::None);
  // The formation switch shows the own rider's drafting indicator.
  Ride formation;
  formation.ctx.breakingWind = 1;
  MBike* own = formation.Bike(1001, 100, 1.6f);
  formation.Bike(5001, 101, 1.6f);
  own->SetPower(200);
  own->UpdateAccAndSpeed();
  EXPECT_NEAR(own->fdrafting, 0.6455f, 1e-3);
  EXPECT_TRUE(own->windBreakPanelShown);
}

}  // namespace
}  // namespace quorin
