#include "ride/bike/MBike.h"

#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/unknown_field_set.h>
#include <google/protobuf/util/message_differencer.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "ride/bike/BikeTestSupport.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using biketest::Ride;
using biketest::State;

class BikeModel : public quorin::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    RideClock::Set([this] { return now; });
  }
  void TearDown() override {
    RideClock::Set(nullptr);
    engine::Log::SetEcho(true);
    EngineTest::TearDown();
  }
  int64_t now = 1000000;
};

TEST_F(BikeModel, PowerIsClampedAndEstimatesTheAnimationCadence) {
  Ride ride;
  MBike* b = ride.Bike(1001, 10);
  struct Case {
    float cadence, power, storedPower, animCadence;
  } cases[] = {
      {0, 3000, 2400, 150}, {0, -5, 0, 0}, {0.1f, 150, 150, 80}, {0.11f, 150, 150, 0.11f},
      {0, 50, 50, 40},      {0, 1200, 1200, 120}, {0, 2001, 2001, 150},
  };
  for (const auto& c : cases) {
    b->cadence = c.cadence;
    b->SetPower(c.power);
    EXPECT_FLOAT_EQ(b->power, c.storedPower);
    EXPECT_FLOAT_EQ(b->CalCadence(), c.animCadence) << c.power << " W at " << c.cadence;
  }
  EXPECT_FLOAT_EQ(MBike::CalculatePowerByCadence(39), 0);
  EXPECT_FLOAT_EQ(MBike::CalculatePowerByCadence(150), 120 * 8 / 9.55f);
}

TEST_F(BikeModel, StrokeRateGoesStaleAfterThreeSeconds) {
  Ride ride;
  MBike* b = ride.Bike(1001, 10);
  EXPECT_EQ(b->strokeRate(), 0);  // never written
  b->SetStrokeRate(24);
  now += 3000;
  EXPECT_EQ(b->strokeRate(), 24);
  now += 1;
  EXPECT_EQ(b->strokeRate(), 0);
}

TEST_F(BikeModel, EchoesConfirmPendingStatesByServerTime) {
  Ride ride;
  MBike* b = ride.Bike(1001, 10);
  for (int64_t t : {1000, 2000, 3000}) b->PushBikeStatus(State(t, 5, 0, 10, 1, true, 2, true));
  // The motion reads the newest pending own state, even one stamped after `t`.
  EXPECT_EQ(proto::GetServerTime(*b->GetLastCheckPointStatus(1500)), 3000);
  b->ConfirmStatus(State(2000, 5, 0, 10, 1, true, 2, true));
  ASSERT_EQ(b->unConfirmedStatus.Size(), 1u);
  EXPECT_EQ(proto::GetServerTime(b->unConfirmedStatus.Front()), 3000);
  EXPECT_EQ(proto::GetServerTime(b->confirmedStatus[0]), 2000);

  MBike* c = ride.Bike(1002, 10);
  for (int64_t t : {1000, 2000, 3000}) c->PushBikeStatus(State(t, 5, 0, 10, 1, true, 2, true));
  c->ConfirmStatus(State(2500, 5, 0, 10, 1, true, 2, true));
  EXPECT_EQ(c->unConfirmedStatus.Size(), 1u);
  EXPECT_TRUE(c->confirmedStatus.Empty());
  EXPECT_TRUE(c->recentRidingInfo.has_value());

  // Received states, newest first; the motion takes the first one older than `t`.
  MBike* peer = ride.Bike(2001, 10);
  for (int64_t t : {1000, 2000, 3000}) peer->OnReceiveStatus(State(t, 5, 0, 10, 1, true, 2, true));
  EXPECT_EQ(proto::GetServerTime(*peer->GetLastCheckPointStatus(2500)), 2000);
  EXPECT_EQ(peer->GetLastCheckPointStatus(1000), nullptr);
  for (int i = 0; i < 12; ++i) peer->OnReceiveStatus(State(4000 + i, 5, 0, 10, 1, true, 2, true));
  EXPECT_EQ(peer->confirmedStatus.Size(), 10u);
}

TEST_F(BikeModel, SilentPeersExpire) {
  Ride ride;
  std::vector<uint32_t> removed;
  ride.ctx.removePlayer = [&](uint32_t id, bool) { removed.push_back(id); };
  MBike* own = ride.Bike(1001, 10);
  MBike* peer = ride.Bike(2001, 10);
  // A peer silent as long whose only state is newer than the server's time has nothing to
  // ride on yet and stays.
  MBike* ahead = ride.Bike(2002, 10);
  own->PushBikeStatus(State(1000, 5, 0, 10, 1, true, 2, true));
  peer->OnReceiveStatus(State(1000, 5, 0, 10, 1, true, 2, true));
  ahead->OnReceiveStatus(State(6000, 5, 0, 10, 1, true, 2, true));
  ride.ctx.bikeServerTimeStamp = 5000;
  ride.ctx.bikeLocalTimestamp = now + 10000;
  for (MBike* b : {own, peer, ahead}) b->FixedUpdate();
  EXPECT_TRUE(removed.empty());
  ride.ctx.bikeLocalTimestamp = now + 10001;
  for (MBike* b : {own, peer, ahead}) b->FixedUpdate();
  EXPECT_EQ(removed, std::vector<uint32_t>{2001});
  ride.ctx.matchType = MatchType::RowerRoomMatch;
  peer->FixedUpdate();
  EXPECT_EQ(removed.size(), 1u);
  EXPECT_TRUE(peer->confirmedStatus.Empty());  // a rower-room boat only stops
}

// A rider state of random fields: each set or not, the place (set, or made and cleared, or
// none) and unknown fields now and then.
MsgRidingState RandomState(std::mt19937& rng) {
  MsgRidingState m;
  const auto* d = MsgRidingState::descriptor();
  const auto* r = MsgRidingState::GetReflection();
  for (int i = 0; i < d->field_count(); ++i) {
    const auto* f = d->field(i);
    if (f->cpp_type() == google::protobuf::FieldDescriptor::CPPTYPE_MESSAGE || rng() % 3 == 0) continue;
    switch (f->cpp_type()) {
      case google::protobuf::FieldDescriptor::CPPTYPE_UINT32: r->SetUInt32(&m, f, static_cast<uint32_t>(rng())); break;
      case google::protobuf::FieldDescriptor::CPPTYPE_INT32: r->SetInt32(&m, f, static_cast<int32_t>(rng())); break;
      case google::protobuf::FieldDescriptor::CPPTYPE_UINT64:
        r->SetUInt64(&m, f, (uint64_t{rng()} << 32) | rng());
        break;
      default: ADD_FAILURE() << f->name(); break;
    }
  }
  switch (rng() % 4) {
    case 0: m.mutable_position()->set_x(rng() % 5000); break;
    case 1: m.mutable_position()->set_z(rng() % 5000); m.clear_position(); break;  // made, cleared
    default: break;
  }
  if (rng() % 6 == 0) m.mutable_unknown_fields()->AddVarint(40 + rng() % 5, rng());
  return m;
}

// Field by field, presence included, and as written out.
void ExpectSameState(const MsgRidingState& want, const MsgRidingState& got, int round) {
  EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(want, got)) << round;
  const auto* d = MsgRidingState::descriptor();
  const auto* r = MsgRidingState::GetReflection();
  for (int i = 0; i < d->field_count(); ++i)
    EXPECT_EQ(r->HasField(want, d->field(i)), r->HasField(got, d->field(i))) << round << " " << d->field(i)->name();
  EXPECT_EQ(want.SerializePartialAsString(), got.SerializePartialAsString()) << round;
  EXPECT_EQ(want.ByteSizeLong(), got.ByteSizeLong()) << round;
}

TEST_F(BikeModel, StateCopyLeavesWhatAssignmentLeaves) {
  std::mt19937 rng(1234);
  for (int round = 0; round < 3000; ++round) {
    const MsgRidingState from = RandomState(rng);
    MsgRidingState want = RandomState(rng), got = want;
    want = from;
    MBike::CopyState(got, from);
    ExpectSameState(want, got, round);
    // The copy stands on its own: changing it leaves the original, and the other way round.
    got.set_power(from.power() + 1);
    if (got.has_position()) got.mutable_position()->set_x(from.position().x() + 1);
    ExpectSameState(want, from, round);
  }
  MsgRidingState self = RandomState(rng);
  self.set_id(7);
  const MsgRidingState before = self;
  MBike::CopyState(self, self);
  ExpectSameState(before, self, -1);
}

TEST_F(BikeModel, ReceivedStatesAndTheLatestAreKeptAsAssignedCopies) {
  // A peer's ring of received states and its latest state, state after state (the ring wraps
  // and writes over its oldest), against the same states assigned into a ring and a copy.
  Ride ride;
  MBike* peer = ride.Bike(2001, 10);
  RingBuffer<MsgRidingState> ring(10);
  std::optional<MsgRidingState> latest;
  std::mt19937 rng(99);
  for (int i = 0; i < 40; ++i) {
    MsgRidingState s = RandomState(rng);
    s.set_id(2001);
    if (i % 5 == 0) s.clear_roadno();  // now and then the same roads as before
    peer->OnReceiveStatus(s);
    peer->UpdateRidingInfo(s);
    ring.PushFront(s);
    latest = s;
    ASSERT_EQ(peer->confirmedStatus.Size(), ring.Size());
    for (size_t k = 0; k < ring.Size(); ++k) ExpectSameState(ring[k], peer->confirmedStatus[k], i);
    ASSERT_TRUE(peer->recentRidingInfo);
    ExpectSameState(*latest, *peer->recentRidingInfo, i);
  }
}

TEST_F(BikeModel, FixedStepExpiryAnswersAsTheFullCheck) {
  // A near bike's fixed step against the full check it stands for, over the state's age around
  // the limit, own and other bikes, with and without a state to ride on, moving by the second
  // or not, rower rooms and other limits: the same riders leave, the same boats are cleared.
  Ride ride;
  std::vector<uint32_t> removed;
  ride.ctx.removePlayer = [&](uint32_t id, bool) { removed.push_back(id); };
  ride.ctx.bikeServerTimeStamp = 5000;
  uint32_t next = 3000;
  int cases = 0, leaving = 0;
  for (const int limit : {10000, 0, -5})
    for (const int64_t past : {-1, 0, 1, 250})
      for (const bool own : {false, true})
        for (const int64_t stateAt : {int64_t{-1}, int64_t{1000}, int64_t{6000}})
          for (const bool bySecond : {false, true})
            for (const MatchType mode : {MatchType::FreeRide, MatchType::RowerRoomMatch}) {
              ride.ctx.matchType = mode;
              auto outcome = [&](bool fixedStep) {
                const uint32_t id = own ? ride.ctx.ownUserId : next++;
                MBike* b = ride.Bike(id, 10);
                b->destroyTimeLimit = limit;
                if (stateAt >= 0) b->OnReceiveStatus(State(stateAt, 5, 0, 10, 1, true, 2, true));
                b->movesBySecond = bySecond;
                ride.ctx.bikeLocalTimestamp = b->lastRecvStatusStamp + limit + past;
                removed.clear();
                if (fixedStep) b->FixedUpdate();
                else if (!b->movesBySecond) b->CheckExpiry();
                const auto what = std::make_pair(!removed.empty(), b->confirmedStatus.Size());
                engine::GameObject::DestroyImmediate(b->gameObject());
                return what;
              };
              const auto plain = outcome(false), fast = outcome(true);
              EXPECT_EQ(plain, fast) << limit << " " << past << " " << own << " " << stateAt << " "
                                     << bySecond << " " << static_cast<int>(mode);
              ++cases;
              if (plain.first || (stateAt >= 0 && plain.second == 0)) ++leaving;
            }
  EXPECT_GT(leaving, 0);
  EXPECT_LT(leaving, cases);
}

TEST_F(BikeModel, RouteOverridesWinOverTheNetwork) {
  Ride ride(6);
  MBike* b = ride.Bike(1001, 10);
  ride.world.net->SetNextRouteMatrix(3, false, 2, true);
  EXPECT_EQ(b->GetNextRoute(3, false), (std::pair<int, bool>{2, true}));
  b->OverWriteRouteMatrix[5] = 10;
  EXPECT_EQ(b->GetNextRoute(3, false), (std::pair<int, bool>{6, true}));
  b->OverWriteRouteMatrix[5] = 11;
  EXPECT_EQ(b->GetNextRoute(3, false), (std::pair<int, bool>{6, false}));
  EXPECT_EQ(b->GetNextRoute(40, true).first, 0);  // not in the network
}

TEST_F(BikeModel, DrivingParametersFromEquipment) {
  Ride ride;
  MBike* b = ride.Bike(1001, 10);
  // No equipment: the defaults stand (never a bike without mass or drag).
  b->UpdateDrivingParameter();
  EXPECT_EQ(b->Mbicyle, 20);
  EXPECT_EQ(b->Cfrontal, 1);
  EXPECT_EQ(b->CAir, 1);
  EXPECT_EQ(b->AdditionResist, 1);
  EXPECT_NEAR(b->Sfrontal(), 0.4295, 1e-3);  // 180 cm, 75 kg
  b->userInfo.equipmentDict["bicycle"] = {"r", "e", 7, 0.6f, 0.5f, 1};
  b->userInfo.equipmentDict["helmet"] = {"r", "e", 0.5f, 0.3f, 0.4f, 1};
  b->UpdateDrivingParameter();
  EXPECT_FLOAT_EQ(b->Mbicyle, 7.5f);
  EXPECT_FLOAT_EQ(b->Cfrontal, 0.9f);
  EXPECT_FLOAT_EQ(b->CAir, 0.9f);
  EXPECT_FLOAT_EQ(b->AdditionResist, 0.9f);
  EXPECT_FLOAT_EQ(b->Cdrag(), 0.9f * 0.88f);
  b->userInfo.dressInfo.visible = true;
  b->userInfo.dressInfo.weight = 8;
  b->userInfo.dressInfo.posture = 1.1f;
  b->userInfo.dressInfo.aerodynamic = 0.95f;
  b->userInfo.dressInfo.addition = 2;
  b->UpdateDrivingParameter();
  EXPECT_FLOAT_EQ(b->Mbicyle, 8);
  EXPECT_FLOAT_EQ(b->AdditionResist, 0.9f);
  ride.ctx.matchType = MatchType::TeamWorkout;
  b->UpdateDrivingParameter();
  EXPECT_EQ(b->Mbicyle, 9);
  EXPECT_NEAR(b->Sfrontal(), 0.4007, 1e-3);  // 175 cm, 60 kg
}

TEST_F(BikeModel, RidingTimesFollowTheMode) {
  Ride ride;
  MBike* b = ride.Bike(2001, 10);
  b->SetPowerRidingTime(12.7f);
  EXPECT_EQ(b->PowerRidingTime(), 12);
  ride.ctx.matchType = MatchType::TeamWorkout;
  ride.ctx.activityStartAt = 1000;            // s
  ride.ctx.bikeServerTimeStamp = 1061500;     // ms: 61.5 s later
  EXPECT_EQ(b->PowerRidingTime(), 61);        // whole seconds since the start
  ride.ctx.lastCoachTime = 40;
  EXPECT_EQ(b->PowerRidingTime(), 40);
  ride.ctx.matchType = MatchType::MusicMatch;
  ride.ctx.musicMatchStartTime = 1100;
  EXPECT_EQ(b->CadenceRidingTime(), 0);       // not started
  ride.ctx.musicMatchStarted = true;
  EXPECT_EQ(b->CadenceRidingTime(), 0);       // the start lies ahead: at least 0
  ride.ctx.bikeServerTimeStamp = 1130000;
  EXPECT_EQ(b->CadenceRidingTime(), 30);
  MBike* own = ride.Bike(1001, 10);
  ride.ctx.ownRidingTime = [] { return 77.0f; };
  EXPECT_EQ(own->RidingTime(), 77);
}

// --- physics --------------------------------------------------------------------------------

class BikePhysics : public BikeModel {};

TEST_F(BikePhysics, PowerModelAccelerations) {
  Ride ride;
  MBike* b = ride.Bike(1001, 0);  // flat at the road start
  b->Muser = 75;
  b->Mbicyle = 9;
  b->drivingParamSetted = true;
  ASSERT_NEAR(b->Sfrontal(), 0.4295f, 1e-4);  // 180 cm, 75 kg
  // Worked by hand with m = 84 kg, rolling 84 x 0.004 x 9.81 = 3.29616 N and air drag
  // v^2 x 1.275 x 0.4295 x 0.5 x 0.88: at 200 W and 8 m/s (25 - (3.29616 + 15.42077)) / 84.
  struct Case {
    float power, speed, expected;
  } cases[] = {
      {200, 8, 0.0747985f},
      {300, 0, 2},              // start-up capped
      {300, 1, 2},              // capped up to 1 m/s
      {300, 1.01f, 3.493902f},  // no cap beyond: (297.0297 - 3.29616 - 0.24583) / 84
      {0, 10, -0.3260846f},     // coasting at 36 km/h: -(3.29616 + 24.09495) / 84
      {0, 2.5f, -1},            // below 10 km/h at least -1 (the model gives -0.057)
  };
  for (const auto& c : cases) {
    b->bikeController->speed = c.speed;
    b->bikeController->isShake = true;
    b->SetPower(c.power);
    b->UpdateAccAndSpeed();
    EXPECT_NEAR(b->Acceleration(), c.expected, 1e-4) << c.power << " W at " << c.speed;
    if (c.power == 0) {
      EXPECT_FALSE(b->bikeController->isShake);
    }
  }
  // The speed lock holds the bike; zero power skips the lock check.
  b->LockSpeed();
  b->SetPower(200);
  b->bikeController->speed = 8;
  b->UpdateAccAndSpeed();
  EXPECT_EQ(b->Acceleration(), 0);
  EXPECT_EQ(b->Speed(), 0);
}

TEST_F(BikePhysics, GradesForThePhysicsAndTheTrainer) {
  Ride ride;
  MBike* b = ride.Bike(1001, 10);
  float slope = 0;
  ride.ctx.matchType = MatchType::FitRoute;  // slope from the real-route data
  ride.ctx.realRouteSlope = [&] { return slope; };
  struct Case {
    float slope, sim, cal, calS01;
  } cases[] = {{5, 5, 3.5f, 2}, {12, 10, 8.4f, 4.8f}, {-8, -5, -2.8f, -3.2f}, {20, 10, 10, 6}};
  for (const auto& c : cases) {
    slope = c.slope;
    ride.ctx.irakeS01 = false;
    EXPECT_FLOAT_EQ(b->CurrentSlopeForSimulation(), c.sim);
    EXPECT_FLOAT_EQ(b->CurrentSlopeForCal(), c.cal);
    ride.ctx.irakeS01 = true;
    EXPECT_FLOAT_EQ(b->CurrentSlopeForCal(), c.calS01);
  }
  ride.ctx.matchType = MatchType::TeamWorkout;
  EXPECT_EQ(b->CurrentSlopeForCal(), 0);
  EXPECT_EQ(b->CurrentSlopeForSimulation(), 0);
}

TEST_F(BikePhysics, TeamWorkoutNormalisesPowerAndFollowsTheCoach) {
  Ride ride;
  ride.ctx.matchType = MatchType::TeamWorkout;
  ride.ctx.targetPower = 200;
  MBike* b = ride.Bike(1001, 10);
  b->userInfo.FTP = 250;
  for (auto [p, expected] : {std::pair{215.0f, 144.0f}, {230.0f, 165.6f}}) {
    b->SetPower(p);
    EXPECT_NEAR(b->NormalisedPower(p), expected, 1e-3);
  }
  // No FTP: nothing to divide by, the power stands.
  b->userInfo.FTP = 0;
  EXPECT_FLOAT_EQ(b->NormalisedPower(230), 230);
  b->SetPower(230);
  b->bikeController->speed = 5;
  b->UpdateAccAndSpeed();
  EXPECT_TRUE(std::isfinite(b->Acceleration()));
  ride.ctx.connectMode = ConnectMode::SpinningBike;  // spinning ability of 0 likewise
  EXPECT_FLOAT_EQ(b->NormalisedPower(230), 230);

  MBike* coach = ride.Bike(91, 0);
  ride.ctx.bikeServerTimeStamp = 10000;
  ride.ctx.distanceAfterCoach = 50;
  b->bikeStatus->SetbAdjcentRatio(1.5f);
  EXPECT_EQ(b->CalTeamWorkoutRate(coach), 1);  // no state yet
  struct Case {
    float coachTotal, expected;
  } cases[] = {{103, 1}, {120, 1.5f}, {160, 2.4f}, {99, 0.4f}};
  b->bikeController->accumulateDistance = 100;
  for (const auto& c : cases) {
    auto s = State(10000, 0, 0, 0, 1, true, 2, true);
    s.set_totaldistance(static_cast<uint32_t>(c.coachTotal));
    coach->recentRidingInfo = s;
    EXPECT_FLOAT_EQ(b->CalTeamWorkoutRate(coach), c.expected) << c.coachTotal;
  }
}

TEST_F(BikePhysics, MusicModesSetTheSpeed) {
  Ride ride;
  ride.ctx.matchType = MatchType::MusicMatch;
  MBike* own = ride.Bike(1001, 10);
  own->UpdateAccAndSpeed();
  EXPECT_FLOAT_EQ(own->Speed(), 20 / 3.6f);  // no nearby list
  ride.ctx.matchType = MatchType::MusicTeam;
  own->UpdateAccAndSpeed();
  EXPECT_FLOAT_EQ(own->Speed(), 25 / 3.6f);
  ride.ctx.hasNearbyList = true;
  struct Case {
    int rank;
    float kmh;
  } cases[] = {{0, 25}, {20, 21}, {75, 10}, {90, 10}};
  for (const auto& c : cases) {
    ride.ctx.nearbyPositions.assign(100, 7);
    ride.ctx.nearbyPositions[c.rank] = 1001;
    own->UpdateAccAndSpeed();
    EXPECT_NEAR(own->Speed() * 3.6f, c.kmh, 1e-4) << c.rank;
  }
  // A rider just ahead with a lower stable count adds 5 km/h.
  MBike* ahead = ride.Bike(2002, 12);
  auto s = State(0, 5, 0, 12, 1, true, 2, true);
  s.set_totaldistance(3);
  ahead->recentRidingInfo = s;
  ride.ctx.stableCount = 4;
  ride.ctx.nearbyPositions[0] = 1001;
  own->UpdateAccAndSpeed();
  EXPECT_NEAR(own->Speed() * 3.6f, 30, 1e-4);
  EXPECT_FLOAT_EQ(own->GetMusicSpeed(20), 26 / 3.6f);
  ride.ctx.matchType = MatchType::MusicFreeRide;
  ride.ctx.musicFreeRideSection = true;
  own->UpdateAccAndSpeed();
  EXPECT_FLOAT_EQ(own->Speed(), 5.5555556f);
  EXPECT_EQ(own->Acceleration(), 0);
}

// Team-workout helpers: the speed toward the virtual coach and the distance kept by rider count.
TEST_F(BikePhysics, TeamWorkoutCoachSpeedAndKeptDistance) {
  Ride ride;
  ride.ctx.matchType = MatchType::TeamWorkout;
  MBike* own = ride.Bike(1001, 50);
  own->bikeController->startDistance = 50;
  own->bikeController->ResetPosition(true, own->Tracker()->route->id,
                                     false);  // placed, facing along the road
  MBike* coach = ride.Bike(12, 60);
  ride.ctx.coachBike = nullptr;
  own->ConfigSpeed();
  EXPECT_FLOAT_EQ(own->Speed(), 10);  // no coach
  ride.ctx.coachBike = coach;
  struct Case {
    float coachAt, speed;
  };
  for (Case c : {Case{60, 11}, Case{40, 9}, Case{54, 10}, Case{47, 10}}) {
    coach->bikeController->startDistance = c.coachAt;
    coach->bikeController->ResetPosition(true, own->Tracker()->route->id, false);
    own->ConfigSpeed();
    EXPECT_FLOAT_EQ(own->Speed(), c.speed) << c.coachAt;
  }

  EXPECT_FLOAT_EQ(own->GetTeamworkoutMinDis(), 20);  // no table
  ride.ctx.teamWorkoutParams = {{5, 30}, {10, 50}};
  ride.ctx.nearbyPlayerCount = 3;
  EXPECT_FLOAT_EQ(own->GetTeamworkoutMinDis(), 30);
  ride.ctx.teamWorkoutParams = {{5, 35}};
  EXPECT_FLOAT_EQ(own->GetTeamworkoutMinDis(), 30);  // kept while the count is the same
  ride.ctx.teamWorkoutParams = {{5, 30}, {10, 50}};
  ride.ctx.nearbyPlayerCount = 5;
  EXPECT_FLOAT_EQ(own->GetTeamworkoutMinDis(), 50);  // the smallest count above 5
  ride.ctx.nearbyPlayerCount = 12;
  EXPECT_FLOAT_EQ(own->GetTeamworkoutMinDis(), 50);  // none above: the largest
}

TEST_F(BikePhysics, RowingModelAndRowerRaceFinish) {
  Ride ride;
  ride.ctx.connectMode = ConnectMode::Rower;
  MBike* boat = ride.Bike(1001, 10);
  boat->Muser = 60;
  boat->Mbicyle = 20;
  boat->bikeController->speed = 0;
  boat->SetPower(150);
  boat->UpdateAccAndSpeed();
  // k = 0.17 x 80^0.6667 = 3.15674; terminal speed (150 / k)^0.33 = 3.57570 m/s; the model's
  // (150 / 0.25 - k x 0.0625) / 80 = 7.4975 is capped at half the gap, (3.57570 - 0.25) / 2.
  EXPECT_NEAR(boat->Acceleration(), 1.662851f, 1e-4);
  boat->SetPower(0);
  boat->UpdateAccAndSpeed();
  EXPECT_FLOAT_EQ(boat->Acceleration(), -0.7f);

  ride.ctx.matchType = MatchType::RowerRoomMatch;
  ride.ctx.rowerRaceDistance = 500;
  boat->lockSpeed = true;
  boat->bikeController->accumulateDistance = 520;
  boat->UpdateAccAndSpeed();
  EXPECT_FALSE(boat->lockSpeed);
  EXPECT_FLOAT_EQ(boat->Speed(), 4);
  EXPECT_EQ(boat->Acceleration(), 0);
  boat->bikeController->accumulateDistance = 600;
  boat->UpdateAccAndSpeed();
  EXPECT_TRUE(boat->lockSpeed);
  EXPECT_EQ(boat->Speed(), 0);
}

TEST_F(BikePhysics, StandingPoseHasHysteresis) {
  Ride ride;
  MBike* b = ride.Bike(1001, 0);
  b->Muser = 75;
  b->userInfo.FTP = 200;  // k = 12
  b->cadence = 60;
  auto torque = [](float p) { return 12 * p / (60 * 3.14159265f * 0.1725f); };
  float standAt = 0, sitAt = 0;
  for (float p = 100; p < 2400 && !standAt; p += 1)
    if (torque(p) > 1.1f * 75) standAt = p;
  for (float p = standAt; p > 0 && !sitAt; p -= 1)
    if (torque(p) < 0.9f * 75) sitAt = p;
  b->SetPower(standAt - 1);
  b->UpdateAnimation();
  EXPECT_FALSE(b->bikeController->isShake);
  b->SetPower(standAt);
  b->UpdateAnimation();
  EXPECT_TRUE(b->bikeController->isShake);
  b->SetPower(sitAt + 1);
  b->UpdateAnimation();
  EXPECT_TRUE(b->bikeController->isShake);  // between the thresholds: unchanged
  b->SetPower(sitAt);
  b->UpdateAnimation();
  EXPECT_FALSE(b->bikeController->isShake);
  EXPECT_FLOAT_EQ(b->bikeController->pedalSpeed, 1);
  EXPECT_FLOAT_EQ(b->Torsion(), 3.4028235e38f);
  b->SetPower(0);
  EXPECT_FLOAT_EQ(b->Torsion(), 2147483648.0f);
}

}  // namespace
}  // namespace quorin
