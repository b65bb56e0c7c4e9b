// The ride driver on the fixture world: devices into the own bike once a second, physics,
// samples and the record hooks, states out through the session, peers moving between their
// states, bots, and the grid, grade and clock rules.
#include "ride/driver/BikeManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "devices/control/RoadTransMan.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "foundation/UtilHooks.h"
#include "net/realtime/MsgRidingStateOps.h"
#include "ride/bike/BikeCollisionStatus.h"
#include "ride/bike/BikeTestSupport.h"
#include "ride/bike/FixRouteControl.h"
#include "ride/bike/MBike.h"
#include "ride/bots/AIManager.h"
#include "ride/driver/RideScene.h"
#include "ride/driver/RideTestSupport.h"
#include "ride/gates/RaceGates.h"
#include "ride/routes/FixtureWorld.h"
#include "ride/bike/BikeCollisionStatus.h"
#include "shell/GameController.h"
#include "shell/LoadingUI.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using ridetest::FakeDevices;
using ridetest::FakeRecord;
using ridetest::FakeSession;

// A peer's state on road 1 forward toward the loop link.
proto::MsgRidingState PeerState(uint32_t id, int64_t t, float speed, float d, uint32_t power) {
  proto::MsgRidingState s = biketest::State(t, speed, 0, d, 1, true, 2, true, power);
  s.set_id(id);
  return s;
}

class BikeManagerTest : public quorin::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    RideClock::Set([] { return ridetest::kLocalEpoch + static_cast<int64_t>(engine::MainLoop::Get().Time() * 1000); });
  }
  void TearDown() override {
    root.reset();
    RideClock::Set(nullptr);
    engine::Log::SetEcho(true);
    EngineTest::TearDown();
  }
  // A driver on `net` for a rider of 75 kg with FTP 250, set up on the next frame.
  BikeManager* MakeDriver(RouteNet* net, MatchType mode = MatchType::FreeRide) {
    root = engine::GameObject::Create("Ride");
    BikeManager* bm = root->AddComponent<BikeManager>();
    bm->routeNet = net;
    bm->session = &session;
    bm->record = &record;
    bm->devices = &devices;
    bm->matchType = mode;
    bm->user.id = 1001;
    bm->user.weight = 75;
    bm->user.height = 180;
    bm->user.sex = 1;
    bm->user.age = 35;
    bm->user.FTP = 250;
    bm->user.nickname = "rider";
    bm->predefinedLines = {1, 2, 1, 2, 1, 2};
    bm->routeDirs = std::vector<bool>(6, true);
    return bm;
  }
  // A free ride standing still, publishing, whose far peers move at the once-a-second beat.
  BikeManager* StartStandingRide(RouteNet* net) {
    BikeManager* bm = MakeDriver(net, MatchType::FreeRide);
    bm->perFrameMeters = 30;
    devices.power = 0;
    loop().RunFor(1.5);
    return bm->startedPublish ? bm : nullptr;
  }
  FakeSession session;
  FakeRecord record;
  FakeDevices devices;
  std::shared_ptr<engine::GameObject> root;
};

TEST_F(BikeManagerTest, RideFollowsPowerPublishesAndSamplesOncePerSecond) {
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  BikeManager* bm = MakeDriver(world.net);
  bm->spawnBots = false;
  devices.power = 220;
  devices.heart = 140;
  devices.cadence = 88;
  loop().RunFrame(1 / 60.0);
  ASSERT_TRUE(bm->finishInit);
  ASSERT_NE(bm->primaryBike, nullptr);
  EXPECT_EQ(record.starts, 1);
  EXPECT_EQ(TrainerRide::Current(), bm);

  MBike* own = bm->primaryBike;
  std::vector<float> speeds, slopes;
  for (int i = 0; i < 120; ++i) {
    loop().RunFor(1);
    speeds.push_back(own->Speed());
    slopes.push_back(own->CurrentSlopeForSimulation());
  }
  // One state and one sample per second (give or take the frame the timers started in).
  EXPECT_NEAR(static_cast<int>(session.published.size()), 120, 1);
  EXPECT_NEAR(static_cast<int>(bm->statsData.powerlst.size()), 120, 1);
  EXPECT_EQ(record.samples.size(), bm->statsData.powerlst.size());
  EXPECT_EQ(session.adjusts, 1);  // re-based on the first publish only
  const proto::MsgRidingState& last = session.published.back();
  EXPECT_EQ(last.id(), 1001u);
  EXPECT_EQ(last.power(), 220u);
  EXPECT_EQ(last.heartrate(), 140u);
  EXPECT_EQ(last.cadence(), 88u);
  EXPECT_EQ(last.watchingid(), 1001u);
  EXPECT_EQ(proto::GetMatchType(last), static_cast<uint32_t>(MatchType::FreeRide));
  EXPECT_NEAR(proto::GetSpeed(last), own->Speed(), 0.3);
  // States go out with rising server times a second apart.
  for (size_t i = 1; i < session.published.size(); ++i) {
    int64_t gap = proto::GetServerTime(session.published[i]) - proto::GetServerTime(session.published[i - 1]);
    EXPECT_NEAR(gap, 1000, 40) << i;
  }

  // The speed follows the grade of the hill: where it stops falling (top of the climb) it is
  // the speed the power holds on that grade; on the descent it is higher.
  auto slowest = std::min_element(speeds.begin() + 20, speeds.end()) - speeds.begin();
  ASSERT_GT(slopes[slowest], 1.5f);
  float steady = bikephysics::SteadySpeed(*own, 220, slopes[slowest]);
  EXPECT_NEAR(speeds[slowest], steady, 0.04f * steady);
  EXPECT_LT(slopes.back(), 0);
  EXPECT_GT(speeds.back(), speeds[slowest] + 2);

  // Samples and totals.
  const RidingStatusData& s = bm->statsData;
  EXPECT_FLOAT_EQ(s.maxPower, 220);
  float energy = 0;
  for (float p : s.powerlst) energy += p;
  EXPECT_NEAR(s.calorie, energy / 990, 0.01);
  EXPECT_GE(std::count(s.powerlst.begin(), s.powerlst.end(), 220.0f), static_cast<long>(s.powerlst.size()) - 1);
  EXPECT_NEAR(s.AccumulateDistance(), own->AccumulateDistance(), own->Speed() * 1.1f);
  EXPECT_GT(s.ridingTime, 100);
  EXPECT_NEAR(s.GetAVGPower(60), 220, 0.01);
  for (size_t i = 1; i < s.distancelst.size(); ++i) EXPECT_GE(s.distancelst[i], s.distancelst[i - 1]);
  EXPECT_NE(bm->startRidingTime, 0);

  // The trainer hooks: the ride's start, every frame, and the console data after each publish.
  EXPECT_EQ(devices.starts, 1);
  EXPECT_GT(devices.frames, 7000);
  ASSERT_EQ(devices.console.size(), session.published.size());
  EXPECT_NEAR(devices.console.back().speedKmh, own->Speed() * 3.6, 0.5);
  EXPECT_NEAR(devices.console.back().seconds, (bm->ServerNow() - bm->startRidingTime) / 1000.0, 1.1);

  // More power: faster.
  float before = own->Speed();
  devices.power = 400;
  loop().RunFor(40);
  EXPECT_GT(own->Speed(), before + 1);

  // Teardown closes the record and the channel and leaves the trainer without a ride.
  engine::GameObject::Destroy(root.get());
  loop().RunFrame(1 / 60.0);
  EXPECT_TRUE(record.closed);
  EXPECT_TRUE(session.disconnected);
  EXPECT_EQ(devices.ends, 1);
  EXPECT_EQ(TrainerRide::Current(), nullptr);
  EXPECT_EQ(BikeManager::manager, nullptr);
}

// The bike covers the distance its published speeds say: between two states it moves on from
// the state's place at the state's speed and acceleration, so a minute of riding adds up to the
// trapezoid sum of the speeds published once a second (no frame of travel lost per second).
// A record started at any moment of the sampling timer (races and rooms start theirs at the
// start signal) gets one sample in each whole second from its start, also when frames are of
// uneven length as in a window at the wall clock's pace.
TEST_F(BikeManagerTest, ARecordStartedAtAnyMomentHasOneSampleEachSecond) {
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  BikeManager* bm = MakeDriver(world.net);
  bm->spawnBots = false;
  devices.power = 200;
  loop().RunFrame(1 / 60.0);
  ASSERT_TRUE(bm->finishInit);
  for (float phase : {0.0f, 0.001f, 0.3f, 0.5f, 0.98f, 0.999f}) {
    for (bool uneven : {false, true}) {
      bm->stateCountDown = phase;
      record.samples.clear();
      bm->StartFitRecord();
      uint32_t seed = 7;
      for (int frame = 0; frame < 600; ++frame) {
        seed = seed * 1103515245u + 12345u;
        loop().RunFrame(uneven ? (8 + (seed >> 16) % 25) / 1000.0 : 1 / 60.0);
      }
      ASSERT_GE(record.samples.size(), 9u) << phase;
      for (size_t i = 0; i < record.samples.size(); ++i)
        EXPECT_EQ((record.samples[i].time - record.startedAt) / 1000, static_cast<int64_t>(i))
            << "sample " << i << " of a record started at timer " << phase << (uneven ? " (uneven frames)" : "");
    }
  }
}

TEST_F(BikeManagerTest, DistanceIsTheSumOfThePublishedSpeeds) {
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  BikeManager* bm = MakeDriver(world.net);
  bm->spawnBots = false;
  devices.power = 200;
  loop().RunFor(30);  // up to speed
  size_t first = session.published.size();
  loop().RunFor(60);
  const auto& p = session.published;
  ASSERT_GE(p.size(), first + 59);
  float sum = 0;
  for (size_t i = first; i + 1 < p.size(); ++i) {
    float dt =
        static_cast<float>(proto::GetServerTime(p[i + 1]) - proto::GetServerTime(p[i])) / 1000;
    sum += dt * static_cast<float>(proto::GetSpeed(p[i]) + proto::GetSpeed(p[i + 1])) / 2;
  }
  // The states carry the ride's distance (whole metres) at the moment they were built.
  float travelled =
      static_cast<float>(p.back().totaldistance()) - static_cast<float>(p[first].totaldistance());
  EXPECT_GT(sum, 300);
  // At 60 frames a second, losing one frame a second leaves the distance 1.7 % short.
  EXPECT_NEAR(travelled, sum, 0.004f * sum + 1);
}

TEST_F(BikeManagerTest, PeersMoveBetweenTheirStatesAndExpire) {
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  BikeManager* bm = MakeDriver(world.net, MatchType::FreeRide);
  bm->perFrameMeters = 1000;  // both peers are near enough to move every frame
  devices.power = 200;
  loop().RunFor(1.5);  // set-up and the first publish
  ASSERT_TRUE(bm->startedPublish);

  // Two peers send a state a second at 7 m/s and 9 m/s.
  float dA = 200, dB = 150;
  std::vector<float> between;
  for (int second = 0; second < 30; ++second) {
    int64_t t = bm->ServerNow();
    bm->OnRidingState(PeerState(2001, t, 7, dA, 180));
    bm->OnRidingState(PeerState(2002, t, 9, dB, 260));
    dA += 7;
    dB += 9;
    for (int f = 0; f < 60; ++f) {
      loop().RunFrame(1 / 60.0);
      if (second == 20 && bm->GetPlayerById(2002)) between.push_back(bm->GetPlayerById(2002)->CurrentDistance());
    }
  }
  MBike* a = bm->GetPlayerById(2001);
  MBike* b = bm->GetPlayerById(2002);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NEAR(a->CurrentDistance(), dA, 8);
  EXPECT_NEAR(b->CurrentDistance(), dB, 10);
  EXPECT_EQ(a->Power(), 180);
  // Between two states the peer moves a little every frame, not in one-second jumps.
  ASSERT_EQ(between.size(), 60u);
  EXPECT_NEAR(between.back() - between.front(), 9, 1.5);
  for (size_t i = 1; i < between.size(); ++i) {
    float step = between[i] - between[i - 1];
    EXPECT_GE(step, 0) << i;
    EXPECT_LT(step, 0.5f) << i;
  }
  // An aged state is ignored.
  bm->OnRidingState(PeerState(2001, bm->ServerNow() - 5000, 1, 10, 999));
  EXPECT_EQ(a->Power(), 180);

  // Peers that stop sending expire.
  loop().RunFor(12);
  EXPECT_EQ(bm->GetPlayerById(2001), nullptr);
  EXPECT_EQ(bm->GetPlayerById(2002), nullptr);
}

// A far peer that goes silent leaves at a beat; the far peers after it in the list move at that
// beat all the same.
TEST_F(BikeManagerTest, AFarPeerLeavingAtABeatLeavesTheOthersToMove) {
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  BikeManager* bm = StartStandingRide(world.net);
  ASSERT_NE(bm, nullptr) << "the ride did not start publishing";
  const float own = bm->primaryBike->CurrentDistance();
  int leftAt = -1;
  std::vector<float> moved;  // the staying peer's travel in each second
  for (int second = 0; second < 20; ++second) {
    const int64_t t = bm->ServerNow();
    if (second < 3) bm->OnRidingState(PeerState(2002, t, 6, own + 250 + 6.0f * static_cast<float>(second), 150));
    bm->OnRidingState(PeerState(2003, t, 6, own + 300 + 6.0f * static_cast<float>(second), 150));
    MBike* stays = bm->GetPlayerById(2003);
    ASSERT_NE(stays, nullptr);
    const float before = stays->CurrentDistance();
    loop().RunFor(1.0);
    ASSERT_EQ(bm->GetPlayerById(2003), stays);
    moved.push_back(stays->CurrentDistance() - before);
    if (leftAt < 0 && !bm->GetPlayerById(2002)) leftAt = second;
  }
  ASSERT_GT(leftAt, 3);
  EXPECT_TRUE(bm->GetPlayerById(2003)->movesBySecond);
  EXPECT_NEAR(moved[leftAt], 6, 0.5f);
  EXPECT_NEAR(moved[leftAt - 1], 6, 0.5f);
}

// A far peer leaving at a beat that takes a peer listed after it along (as a ride's removal may)
// leaves that one where it was, and the beat moves the peers that stay.
TEST_F(BikeManagerTest, APeerRemovedDuringTheBeatIsNotMovedAfterIt) {
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  BikeManager* bm = StartStandingRide(world.net);
  ASSERT_NE(bm, nullptr) << "the ride did not start publishing";
  auto remove = bm->context.removePlayer;
  ASSERT_TRUE(remove);
  bool tookAlong = false, movedAfterRemoval = false;
  bm->context.removePlayer = [&](uint32_t id, bool force) {
    remove(id, force);
    MBike* along = bm->GetPlayerById(2004);
    if (id != 2002 || tookAlong || !along) return;
    tookAlong = true;
    // Read before the bike's object goes at the frame's end.
    engine::MainLoop::Get().QueueDestroy([&, along, at = along->movedAt] { movedAfterRemoval = along->movedAt != at; });
    remove(2004, false);
  };
  const float own = bm->primaryBike->CurrentDistance();
  std::vector<float> moved;  // the staying peer's travel in each second
  int leftAt = -1;
  for (int second = 0; second < 20 && leftAt < 0; ++second) {
    const int64_t t = bm->ServerNow();
    const float s = static_cast<float>(second);
    if (second < 3) bm->OnRidingState(PeerState(2002, t, 6, own + 250 + 6 * s, 150));
    bm->OnRidingState(PeerState(2003, t, 6, own + 300 + 6 * s, 150));
    bm->OnRidingState(PeerState(2004, t, 6, own + 350 + 6 * s, 150));
    MBike* stays = bm->GetPlayerById(2003);
    ASSERT_NE(stays, nullptr);
    const float before = stays->CurrentDistance();
    loop().RunFor(1.0);
    moved.push_back(stays->CurrentDistance() - before);
    if (tookAlong) leftAt = second;
  }
  ASSERT_GT(leftAt, 3);
  EXPECT_EQ(bm->GetPlayerById(2002), nullptr);
  EXPECT_EQ(bm->GetPlayerById(2004), nullptr);
  EXPECT_FALSE(movedAfterRemoval);
  EXPECT_TRUE(bm->GetPlayerById(2003)->movesBySecond);
  EXPECT_NEAR(moved[leftAt], 6, 0.5f);
}

// The beat's list of the peers is kept while no peer comes or goes: a peer that joins between
// beats moves at the next one, a peer that left is not looked at, and the peers that stay move
// at every beat, through the seconds the list is kept and those it is made anew.
TEST_F(BikeManagerTest, PeersComingAndGoingBetweenBeatsAreWalkedByTheNextBeat) {
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  BikeManager* bm = StartStandingRide(world.net);
  ASSERT_NE(bm, nullptr) << "the ride did not start publishing";
  const float own = bm->primaryBike->CurrentDistance();
  const uint32_t ids[] = {2002, 2003, 2004};
  // Each peer's travel in each second it was there for the whole second (-1: not there).
  std::map<uint32_t, std::vector<float>> moved;
  std::vector<bool> joinerBySecond;  // 2004 left to the beat at the end of each second
  for (int second = 0; second < 14; ++second) {
    const int64_t t = bm->ServerNow();
    const float s = static_cast<float>(second);
    // 2002 and 2003 ride throughout; 2004 joins at second 4 and is taken off at second 9.
    bm->OnRidingState(PeerState(2002, t, 6, own + 250 + 6 * s, 150));
    bm->OnRidingState(PeerState(2003, t, 6, own + 300 + 6 * s, 150));
    if (second >= 4 && second < 9) bm->OnRidingState(PeerState(2004, t, 6, own + 350 + 6 * s, 150));
    if (second == 9) bm->RemovePlayer(2004, false);
    std::map<uint32_t, float> before;
    for (uint32_t id : ids)
      if (MBike* b = bm->GetPlayerById(id)) before[id] = b->CurrentDistance();
    loop().RunFor(1.0);
    for (uint32_t id : ids) {
      MBike* b = bm->GetPlayerById(id);
      moved[id].push_back(b && before.count(id) ? b->CurrentDistance() - before[id] : -1);
    }
    MBike* joiner = bm->GetPlayerById(2004);
    joinerBySecond.push_back(joiner && joiner->movesBySecond);
  }
  for (int second = 2; second < 14; ++second) {
    EXPECT_NEAR(moved[2002][second], 6, 0.5f) << second;
    EXPECT_NEAR(moved[2003][second], 6, 0.5f) << second;
  }
  for (int second = 5; second < 9; ++second) {
    EXPECT_NEAR(moved[2004][second], 6, 0.5f) << second;
    EXPECT_TRUE(joinerBySecond[second]) << second;
  }
  for (int second = 9; second < 14; ++second) EXPECT_EQ(moved[2004][second], -1) << second;
  EXPECT_TRUE(bm->GetPlayerById(2002)->movesBySecond);
  EXPECT_TRUE(bm->GetPlayerById(2003)->movesBySecond);
}

// Peers far from the rider move once a second, a whole second at a time, to where motion every
// frame would have put them by then; near ones move every frame; a far peer coming near, or
// made the focus, moves every frame again, and every peer keeps its bike.
TEST_F(BikeManagerTest, FarPeersMoveOnceASecondToWhereEveryFrameMotionPutsThem) {
  struct Seen {
    std::vector<float> near, far;  // each frame's distance of the near and the far peer
    std::vector<bool> farBySecond, farControllerOn;
    bool nearEverBySecond = false;
    bool comebackBySecond = true, comebackControllerOn = false;
    bool watchedBySecond = true, watchedControllerOn = false;  // a far rider made the focus
    size_t peers = 0;
  };
  auto ride = [&](float perFrameMeters) {
    engine::MainLoop::Reset();
    Seen seen;
    fixtures::FixtureWorld world;
    EXPECT_TRUE(world.ok()) << world.error;
    BikeManager* bm = MakeDriver(world.net, MatchType::FreeRide);
    bm->perFrameMeters = perFrameMeters;
    devices.power = 0;  // the rider stands: the peers' distances from it are their own
    loop().RunFor(1.5);
    EXPECT_TRUE(bm->startedPublish);
    const float own = bm->primaryBike->CurrentDistance();
    float dNear = own - 5, dFar = own + 250;  // the near peer passes the rider slowly
    for (int second = 0; second < 12; ++second) {
      const int64_t t = bm->ServerNow();
      bm->OnRidingState(PeerState(2001, t, 1, dNear, 60));
      // From second 8 on the far peer's states put it beside the rider.
      bm->OnRidingState(PeerState(2002, t, 6, second < 8 ? dFar : own + 5, 150));
      bm->OnRidingState(PeerState(2003, t, 5, own + 400 + 5.0f * static_cast<float>(second), 120));
      dNear += 1;
      dFar += 6;
      for (int f = 0; f < 60; ++f) {
        loop().RunFrame(1 / 60.0);
        MBike* n = bm->GetPlayerById(2001);
        MBike* x = bm->GetPlayerById(2002);
        if (!n || !x) continue;
        seen.nearEverBySecond |= n->movesBySecond;
        if (second < 8) {
          seen.near.push_back(n->CurrentDistance());
          seen.far.push_back(x->CurrentDistance());
          seen.farBySecond.push_back(x->movesBySecond);
          seen.farControllerOn.push_back(x->bikeController->enabled());
        }
      }
      if (second == 11) {
        MBike* x = bm->GetPlayerById(2002);
        seen.comebackBySecond = x && x->movesBySecond;
        seen.comebackControllerOn = x && x->bikeController->enabled();
      }
      if (second == 11 && perFrameMeters > 0) {
        MBike* w = bm->GetPlayerById(2003);
        EXPECT_TRUE(w && w->movesBySecond);
        bm->SwitchPlayerView(w);
        seen.watchedBySecond = w && w->movesBySecond;
        seen.watchedControllerOn = w && w->bikeController->enabled();
      }
    }
    seen.peers = bm->GetPeers().size();
    root.reset();
    return seen;
  };
  const Seen paced = ride(30), every = ride(0);
  ASSERT_EQ(paced.far.size(), every.far.size());
  ASSERT_GT(paced.far.size(), 300u);
  EXPECT_FALSE(paced.nearEverBySecond);
  EXPECT_FALSE(every.nearEverBySecond);
  EXPECT_EQ(paced.peers, 3u);
  // After its first beat the far peer moves once a second, its motion resting in between; at
  // each beat it stands where it stands when it moves every frame.
  int beats = 0;
  for (size_t i = 120; i < paced.far.size(); ++i) {
    EXPECT_TRUE(paced.farBySecond[i]) << i;
    EXPECT_FALSE(paced.farControllerOn[i]) << i;
    const float step = paced.far[i] - paced.far[i - 1];
    if (step == 0) continue;
    ++beats;
    EXPECT_NEAR(step, 6, 0.5f) << i;
    EXPECT_NEAR(paced.far[i], every.far[i], 0.05f) << i;
  }
  EXPECT_GE(beats, 5);
  EXPECT_LE(beats, 7);
  // The near peer moves the same every frame either way.
  for (size_t i = 0; i < paced.near.size(); ++i) EXPECT_FLOAT_EQ(paced.near[i], every.near[i]) << i;
  // Come near, the far peer moves every frame again.
  EXPECT_FALSE(paced.comebackBySecond);
  EXPECT_TRUE(paced.comebackControllerOn);
  // A far rider made the focus moves every frame at once.
  EXPECT_FALSE(paced.watchedBySecond);
  EXPECT_TRUE(paced.watchedControllerOn);
}

// Within the per-frame distance, a peer the camera does not see moves once a second too, unless
// it is within the near ring; turned to see it, the camera has it move every frame again from
// the next beat.
TEST_F(BikeManagerTest, UnseenPeersMoveOnceASecondOutsideTheNearRing) {
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  BikeManager* bm = MakeDriver(world.net, MatchType::FreeRide);
  bm->perFrameMeters = 30;
  bm->unseenPerFrameMeters = 10;
  devices.power = 0;  // the rider stands at the start of the road
  loop().RunFor(1.5);
  ASSERT_TRUE(bm->startedPublish);
  // The camera looks back: it sees what lies behind the rider, or with `all` everything.
  const FixRouteControl* own = bm->primaryBike->bikeController;
  bool all = false;
  int asked = 0;
  bm->hooks.inView = [&](const engine::Vector3& at) {
    ++asked;
    const engine::Vector3 ahead = own->target_rotation * engine::Vector3::Forward();
    return all || engine::Vector3::Dot(at - own->target_pos, ahead) < 0;
  };
  const float d = bm->primaryBike->CurrentDistance();
  struct Peer {
    uint32_t id;
    float ahead;  // metres ahead of the rider along the road
    bool bySecond;
  } peers[] = {{2001, 20, true}, {2002, 6, false}, {2003, 45, true}, {2004, 24, true}};
  auto send = [&] {
    for (const Peer& p : peers) bm->OnRidingState(PeerState(p.id, bm->ServerNow(), 0.2f, d + p.ahead, 100));
  };
  for (int second = 0; second < 4; ++second) {
    send();
    loop().RunFor(1.0);
  }
  for (const Peer& p : peers) {
    MBike* b = bm->GetPlayerById(p.id);
    ASSERT_NE(b, nullptr) << p.id;
    EXPECT_EQ(b->movesBySecond, p.bySecond) << p.id;
    EXPECT_EQ(b->bikeController->enabled(), !p.bySecond) << p.id;
  }
  // Only the peers between the two distances are put to the camera, once a beat.
  asked = 0;
  send();
  loop().RunFor(1.0);
  EXPECT_EQ(asked, 2);
  all = true;
  send();
  loop().RunFor(1.0);
  EXPECT_FALSE(bm->GetPlayerById(2001)->movesBySecond);
  EXPECT_FALSE(bm->GetPlayerById(2004)->movesBySecond);
  EXPECT_TRUE(bm->GetPlayerById(2003)->movesBySecond);  // still beyond the per-frame distance
  // Those moved every frame turn their heading and lean for their pictures; the far one turns
  // its own with its moves. A picture's ask leaves the bike where its frames put it.
  for (const auto& [id, later] : {std::pair{2001u, true}, {2004u, true}, {2002u, true}, {2003u, false}}) {
    FixRouteControl* c = bm->GetPlayerById(id)->bikeController;
    EXPECT_EQ(c->headingForPictures, later) << id;
    EXPECT_EQ(c->HeadingBehind(), later) << id;
    const engine::Vector3 at = c->transform().Position();
    c->CatchUpHeading();
    EXPECT_FALSE(c->HeadingBehind()) << id;
    EXPECT_EQ(c->transform().Position().x, at.x) << id;
    EXPECT_EQ(c->transform().Position().z, at.z) << id;
  }
  // Made the focus, a bike that waited for its pictures turns its heading at once.
  MBike* watched = bm->GetPlayerById(2004);
  send();
  loop().RunFor(0.5);
  ASSERT_TRUE(watched->bikeController->HeadingBehind());
  bm->SwitchPlayerView(watched);
  EXPECT_FALSE(watched->bikeController->headingForPictures);
  EXPECT_FALSE(watched->bikeController->HeadingBehind());
}

// Gaps to other riders are measured along the roads between the two bikes, also across a
// road end (the loop continues from road 1 into road 2 and back into road 1).
// Bots of a free ride: the first batch on the rider's first movement, 300 m ahead (women,
// 0.3..0.6 FTP) and 300 m behind (men, 1.0..1.2 FTP) along the route, batches of 1 to 3 while
// fewer than 4 are alive, ids 5000..5999 named "player<id>", removed beyond 500 m in a line.
TEST_F(BikeManagerTest, BotsComeInBatchesRideTheirRangeAndLeaveBeyond500m) {
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  BikeManager* bm = MakeDriver(world.net, MatchType::FreeRide);  // FTP 250
  devices.power = 200;
  int frames = 0;
  while (!bm->aiManager && frames++ < 600) loop().RunFrame(1 / 60.0);
  ASSERT_NE(bm->aiManager, nullptr);
  AIManager& ai = *bm->aiManager;
  int ahead = 0, behind = 0;
  for (AIBike* bot : ai.AIBikeList) {
    MBike* b = bot->selfBike;
    ASSERT_NE(bm->GetPlayerById(bot->id), nullptr);
    EXPECT_EQ(b->userInfo.nickname, "player" + std::to_string(bot->id));
    std::optional<float> gap = bm->GapAlongRoute(*b);
    ASSERT_TRUE(gap.has_value()) << bot->id;
    if (bot->type == AIBikeType::Forward) {
      ++ahead;
      EXPECT_NEAR(*gap, 300, 1) << bot->id;  // the road ahead runs on past road 1's end
      EXPECT_EQ(b->userInfo.sex, 0);
      EXPECT_FLOAT_EQ(b->userInfo.weight, 45);
      EXPECT_FLOAT_EQ(bot->minPower, 75);
      EXPECT_FLOAT_EQ(bot->maxPower, 150);
    } else {
      ++behind;
      EXPECT_NEAR(*gap, -300, 1) << bot->id;  // behind the start of road 1: back through road 2
      EXPECT_EQ(b->userInfo.sex, 1);
      EXPECT_FLOAT_EQ(b->userInfo.weight, 75);
      EXPECT_FLOAT_EQ(bot->minPower, 250);
      EXPECT_FLOAT_EQ(bot->maxPower, 300);
    }
  }
  EXPECT_GE(ahead, 1);
  EXPECT_LE(ahead, 3);
  EXPECT_GE(behind, 1);
  EXPECT_LE(behind, 3);
  EXPECT_EQ(ai.AIBikeList.front()->id, 5000u);

  // Each bot holds a power of its range for a second at a time (the first after its first
  // second) and rides on.
  std::map<uint32_t, std::vector<float>> powers;
  std::map<uint32_t, float> start;
  for (AIBike* bot : ai.AIBikeList) start[bot->id] = bot->selfBike->AccumulateDistance();
  loop().RunFor(1.01);
  for (int f = 0; f < 600; ++f) {
    loop().RunFrame(1 / 60.0);
    for (AIBike* bot : ai.AIBikeList) powers[bot->id].push_back(bot->selfBike->Power());
  }
  for (AIBike* bot : ai.AIBikeList) {
    const std::vector<float>& p = powers[bot->id];
    ASSERT_EQ(p.size(), 600u);
    std::set<float> distinct(p.begin(), p.end());
    EXPECT_GE(distinct.size(), 5u) << bot->id;   // a new value every second
    EXPECT_LE(distinct.size(), 11u) << bot->id;  // and no more often
    for (float w : p) {
      EXPECT_GE(w, bot->minPower - 0.5f) << bot->id;
      EXPECT_LE(w, bot->maxPower + 0.5f) << bot->id;
    }
    EXPECT_GT(bot->selfBike->AccumulateDistance(), start[bot->id] + 10) << bot->id;
  }
  // Bots are removed only with force.
  uint32_t someBot = ai.AIBikeList.front()->id;
  bm->RemovePlayer(someBot, false);
  EXPECT_NE(bm->GetPlayerById(someBot), nullptr);

  // Batches: none while 4 or more are alive; from 3 alive a batch of 1, 2 or 3 (so up to 6);
  // ids go on after 5999 at 5000.
  auto clearBots = [&] {
    std::vector<uint32_t> ids;
    for (AIBike* bot : ai.AIBikeList) ids.push_back(bot->id);
    for (uint32_t id : ids) bm->RemovePlayer(id, true);
  };
  clearBots();
  ASSERT_TRUE(ai.AIBikeList.empty());
  ai.CreateSomeBike(4, AIBikeType::Forward, false);
  ai.CreateBike(AIBikeType::Backward);
  EXPECT_EQ(ai.AIBikeList.size(), 4u);
  std::map<size_t, int> batches;
  for (int trial = 0; trial < 40; ++trial) {
    clearBots();
    ai.CreateSomeBike(3, AIBikeType::Forward, false);
    ai.CreateBike(AIBikeType::Backward);
    ++batches[ai.AIBikeList.size() - 3];
  }
  for (auto& [size, n] : batches) {
    EXPECT_GE(size, 1u);
    EXPECT_LE(size, 3u);
  }
  EXPECT_GT(batches[3], 0);  // a batch of 3 takes the count to 6
  EXPECT_GT(batches[1], batches[3]);
  clearBots();
  ai.bikeId = 5999;
  ai.CreateSomeBike(2, AIBikeType::Forward, false);
  ASSERT_EQ(ai.AIBikeList.size(), 2u);
  EXPECT_EQ(ai.AIBikeList[0]->id, 5999u);
  EXPECT_EQ(ai.AIBikeList[1]->id, 5000u);
  EXPECT_EQ(ai.AIBikeList[1]->selfBike->userInfo.nickname, "player5000");

  // Match robots: the rider's weight + 10 kg, 2/3 m further back each, lanes by turn, riding
  // the rider's power.
  clearBots();
  const float ownAt = bm->primaryBike->CurrentDistance();
  ai.CreateMatchAIBike();
  ai.CreateMatchAIBike();
  ASSERT_EQ(ai.AIBikeList.size(), 2u);
  EXPECT_EQ(ai.matchAIBikeCount, 2);
  MBike* robot = ai.AIBikeList[1]->selfBike;
  EXPECT_FLOAT_EQ(robot->userInfo.weight, 85);
  EXPECT_NEAR(robot->CurrentDistance(), ownAt - 2.0f / 3.0f, 0.05f);
  EXPECT_TRUE(ai.AIBikeList[1]->bMatchRobot);
  loop().RunFor(1.1);
  EXPECT_FLOAT_EQ(robot->Power(), bm->primaryBike->Power());

  // The rider moves to the far end of the quarry road, more than 500 m in a line from every
  // bot on the lakeside loop: they all go.
  bm->ChangePosToRoadAndDirection(3, false);
  loop().RunFrame(1 / 60.0);
  EXPECT_TRUE(ai.AIBikeList.empty());
  EXPECT_EQ(bm->GetPlayerById(5999), nullptr);
  EXPECT_EQ(bm->GetPlayerById(5000), nullptr);
}

TEST_F(BikeManagerTest, GapsRunAlongTheRouteAcrossRoadEnds) {
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  BikeManager* bm = MakeDriver(world.net);
  bm->spawnBots = false;
  loop().RunFor(1.5);
  ASSERT_TRUE(bm->startedPublish);
  const float L1 = world.road(1)->totalDistance(), L2 = world.road(2)->totalDistance();
  ASSERT_GT(L1, 100);
  bm->ChangePosToRoadAndDirection(1, true);  // the own bike at the start of road 1, forward
  EXPECT_TRUE(bm->disablePublish);           // publishing goes on at the end of the frame
  loop().RunFrame(1 / 60.0);
  EXPECT_FALSE(bm->disablePublish);
  bm->ChangePosToRoadAndDirection(1, true);
  struct Case {
    uint32_t id;
    int road;
    float d;
    float gap;
  };
  const Case cases[] = {
      {2001, 1, 30, 30},               // same road, ahead
      {2002, 2, L2 - 5, -5},           // the end of the road before: 5 m behind
      {2003, 1, L1 - 20, -(20 + L2)},  // behind, with the whole of road 2 between
  };
  for (const Case& c : cases) {
    proto::MsgRidingState st =
        biketest::State(bm->ServerNow(), 0, 0, c.d, c.road, true, c.road == 1 ? 2 : 1, true, 0);
    st.set_id(c.id);
    bm->OnRidingState(st);
    MBike* peer = bm->GetPlayerById(c.id);
    ASSERT_NE(peer, nullptr) << c.id;
    std::optional<float> gap = bm->GapAlongRoute(*peer);
    ASSERT_TRUE(gap.has_value()) << c.id;
    EXPECT_NEAR(*gap, c.gap, 0.5f) << c.id;
  }
  // Near the end of road 1 a rider just into road 2 is a few metres ahead, not a road behind.
  MBike* own = bm->primaryBike;
  own->bikeController->startDistance = L1 - 10;
  own->bikeController->ResetPosition(true, 1, false);
  proto::MsgRidingState st = biketest::State(bm->ServerNow(), 0, 0, 5, 2, true, 1, true, 0);
  st.set_id(2004);
  bm->OnRidingState(st);
  MBike* peer = bm->GetPlayerById(2004);
  ASSERT_NE(peer, nullptr);
  ASSERT_NEAR(peer->CurrentDistance(), 5, 0.5f);
  std::optional<float> gap = bm->GapAlongRoute(*peer);
  ASSERT_TRUE(gap.has_value());
  EXPECT_NEAR(*gap, 15, 0.5f);
}

TEST_F(BikeManagerTest, GridGradeClockAndDeviceRules) {
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  BikeManager* bm = MakeDriver(world.net);
  bm->spawnBots = false;
  devices.power = 250;
  loop().RunFrame(1 / 60.0);
  float L = world.road(1)->totalDistance();

  struct Case { MatchType mode; int scene, row; float space; int pos; bool forward; std::optional<float> S; float dist, offset; };
  const Case cases[] = {
      {MatchType::FreeRide, 5, 3, 6, 4, true, {}, 9, 2.0f},
      {MatchType::FreeRide, 5, 3, 6, 4, false, {}, L - 9, -2.0f},
      {MatchType::Match, 7, 2, 4, 0, true, 500.0f, 498, 0.5f},
      {MatchType::Competition, 5, 2, 4, 3, true, 320.0f, 320, 3.0f},
      {MatchType::RowerRoomMatch, 5, 2, 4, 3, true, {}, 0, 0},
      // No room entry reply: row 0 must not divide by zero; one file on the road line.
      {MatchType::FreeRide, 5, 0, 0, 0, true, {}, 0, 0},
      {MatchType::Match, 5, 0, 4, 2, true, 500.0f, 490, 0},
  };
  for (const Case& c : cases) {
    bm->matchType = c.mode;
    bm->sceneBuildIndex = c.scene;
    bm->modeStartDistance = c.S;
    float off = -99;
    float d = bm->GetStartDistance(1, c.forward, c.row, c.space, c.pos, off);
    EXPECT_NEAR(d, c.dist, 1e-3) << static_cast<int>(c.mode) << " row " << c.row;
    EXPECT_NEAR(off, c.offset, 1e-4) << static_cast<int>(c.mode) << " row " << c.row;
    EXPECT_TRUE(std::isfinite(d) && std::isfinite(off));
  }
  bm->matchType = MatchType::FreeRide;

  // The trainer's grade: 0.7 x a climb (at most 10 %), 0.35 x a descent. The first grade passes
  // unchanged, then it moves at most one point per call. A route with its own grades stands in
  // for the road so that the grade is fixed.
  MBike* own = bm->primaryBike;
  float roadGrade = 20;
  bm->context.matchType = MatchType::FitRoute;
  bm->context.realRouteSlope = [&] { return roadGrade; };
  bm->lastSlopeSended = 1000;
  struct Step {
    float road, trainer;
  };
  const Step ramp[] = {{20, 10},   {5, 9},     {5, 8},    {5, 7},    {5, 6},
                       {5, 5},     {5, 4},     {5, 3.5f}, {5, 3.5f}, {10, 4.5f},
                       {10, 5.5f}, {10, 6.5f}, {10, 7},   {-4, 6},   {-4, 5}};
  for (const Step& st : ramp) {
    roadGrade = st.road;
    EXPECT_NEAR(bm->GetCurrentSlope(), st.trainer, 1e-4) << st.road;
  }
  bm->context.realRouteSlope = nullptr;
  bm->context.matchType = MatchType::FreeRide;

  // A heart-rate reading of 255 leaves the bike's value; so does a cadence of 255.
  devices.heart = 150;
  devices.cadence = 90;
  loop().RunFor(1.1);
  devices.heart = 255;
  devices.cadence = 300;
  loop().RunFor(1.1);
  EXPECT_EQ(own->HeartRate(), 150);
  EXPECT_EQ(own->Cadence(), 90);

  // The server clock is re-based when the local clock runs 150 ms ahead, not when it lags.
  int adjusts = session.adjusts;
  session.diff = -150;
  loop().RunFor(1.1);
  EXPECT_EQ(session.adjusts, adjusts);
  session.diff = 150;
  loop().RunFor(1.05);
  EXPECT_EQ(session.adjusts, adjusts + 1);
  session.diff = 0;

  // A stalled frame of 2.5 s samples and publishes once and carries 1.5 s to the next frame.
  size_t samples = bm->statsData.powerlst.size(), sent = session.published.size();
  bm->stateCountDown = 0;
  bm->publishStatusCount = 0;
  loop().RunFrame(2.5);
  EXPECT_EQ(bm->statsData.powerlst.size(), samples + 1);
  EXPECT_EQ(session.published.size(), sent + 1);
  EXPECT_NEAR(bm->stateCountDown, 1.5, 1e-4);
  EXPECT_NEAR(bm->publishStatusCount, 1.5, 1e-4);
  loop().RunFrame(1 / 60.0);
  EXPECT_EQ(bm->statsData.powerlst.size(), samples + 2);

  // A U-turn holds the states back until it ends; the next one goes out two seconds later.
  ASSERT_TRUE(bm->TurnAround());
  EXPECT_EQ(session.turns, 1);
  EXPECT_EQ(bm->matchType, MatchType::Relax);  // a free ride turned around is a relaxed ride
  EXPECT_FALSE(bm->TurnAround());              // already turning
  sent = session.published.size();
  int frames = 0;
  while (own->isTurning && frames++ < 600) loop().RunFrame(1 / 60.0);
  ASSERT_GT(frames, 30);
  EXPECT_EQ(session.published.size(), sent);
  loop().RunFrame(1 / 60.0);
  EXPECT_FALSE(bm->disablePublish);
  loop().RunFor(1.9);
  EXPECT_EQ(session.published.size(), sent);
  loop().RunFor(0.2);
  EXPECT_EQ(session.published.size(), sent + 1);

  // Directions by mode: events repeat theirs 10 times; music races ride the music pattern.
  bm->routeDirs = {true, false, true};
  bm->matchType = MatchType::Match;
  std::vector<bool> dirs = bm->GetRouteDirs();
  ASSERT_EQ(dirs.size(), 30u);
  EXPECT_FALSE(dirs[4]);
  bm->matchType = MatchType::MusicMatch;
  dirs = bm->GetRouteDirs();
  ASSERT_EQ(dirs.size(), 140u);
  EXPECT_FALSE(dirs[6]);
  EXPECT_TRUE(dirs[5]);
  bm->matchType = MatchType::FreeRide;
  EXPECT_EQ(bm->GetRouteDirs(), bm->routeDirs);

  // Coached modes count the riding time from the session start; the speed unlocks at the start.
  bm->matchType = MatchType::TeamWorkout;
  bm->sessionStartAt = bm->ServerNow() / 1000 - 42;
  EXPECT_EQ(bm->GetRidingTime(), 42);
  bm->sessionStartAt = bm->ServerNow() / 1000 + 5;
  EXPECT_EQ(bm->GetRidingTime(), 0);
  own->LockSpeed();
  bm->UnLockSpeed();
  EXPECT_TRUE(own->lockSpeed);
  bm->sessionStartAt = bm->ServerNow() / 1000;
  bm->UnLockSpeed();
  EXPECT_FALSE(own->lockSpeed);
  bm->matchType = MatchType::FreeRide;

  // Placing the own bike: position published with the map offset of the scene.
  bm->sceneBuildIndex = 11;
  proto::MsgRidingState& m = bm->NewMsgRidingState(1001);
  EXPECT_EQ(m.position().x(), static_cast<uint32_t>(static_cast<int64_t>(own->bikeController->target_pos.x) + 4000));
  // A state for an id without a bike is empty.
  proto::MsgRidingState& none = bm->NewMsgRidingState(4242);
  EXPECT_EQ(none.id(), 0u);
  EXPECT_EQ(none.power(), 0u);
}

TEST_F(BikeManagerTest, WorkoutLapsRecordFinishAndFocus) {
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  BikeManager* bm = MakeDriver(world.net, MatchType::Workout);
  BikeManager::WorkoutSteps steps;
  bm->workout = &steps;
  devices.power = 150;
  loop().RunFor(2);
  steps.stepStart = true;  // the first step begins
  loop().RunFor(10);
  EXPECT_FALSE(steps.stepStart);
  EXPECT_EQ(bm->statsData.lapCount, 1);
  ASSERT_EQ(record.lapStarts.size(), 1u);
  devices.power = 300;
  loop().RunFor(2);
  steps.stepEnd = steps.stepStart = true;  // the next step
  loop().RunFor(10);
  ASSERT_EQ(record.laps.size(), 1u);
  EXPECT_EQ(bm->statsData.lapCount, 2);
  const RideRecordTotals& lap = record.laps[0];
  EXPECT_NEAR(lap.lapTime, 12000, 1100);
  EXPECT_GT(lap.distance, 0);
  EXPECT_FLOAT_EQ(lap.maxPower, 300);  // the publishing tick set 300 W inside the lap
  EXPECT_GT(lap.avgPower, 100);  // the first lap's range starts at the ride's first sample

  bm->FinishFitWritting();
  ASSERT_TRUE(record.finish.has_value());
  EXPECT_EQ(record.laps.size(), 2u);  // the open lap was closed
  EXPECT_FLOAT_EQ(record.finish->maxPower, 300);
  EXPECT_NEAR(record.finish->calories, bm->statsData.calorie, 1e-4);
  size_t samples = bm->statsData.powerlst.size();
  loop().RunFor(3);  // not recording any more: no samples
  EXPECT_EQ(bm->statsData.powerlst.size(), samples);

  // Focus: a peer, then back to the own bike when the peer goes; a lead car gets a made-up record.
  bm->OnRidingState(PeerState(12, bm->ServerNow(), 6, 300, 150));
  MBike* lead = bm->GetPlayerById(12);
  ASSERT_NE(lead, nullptr);
  EXPECT_EQ(lead->userInfo.nickname, "Coach 12");
  MBike* focused = nullptr;
  bm->onFocusChanged = [&](MBike* b) { focused = b; };
  bool found = false;
  engine::StartRoutine(bm->SwitchPlayer(12, [&] { found = true; }, nullptr));
  loop().RunFrame(1 / 60.0);
  EXPECT_TRUE(found);
  EXPECT_EQ(bm->GetFocusPlayer(), lead);
  EXPECT_EQ(focused, lead);
  EXPECT_EQ(bm->targetBikeID, 12u);
  bm->RemovePlayer(12, false);
  EXPECT_EQ(bm->GetFocusPlayer(), bm->primaryBike);
  EXPECT_EQ(bm->targetBikeID, 1001u);
  bool failed = false;
  engine::StartRoutine(bm->SwitchPlayer(77, nullptr, [&] { failed = true; }));
  loop().RunFor(2.9);
  EXPECT_FALSE(failed);
  loop().RunFor(0.3);
  EXPECT_TRUE(failed);
}

TEST_F(BikeManagerTest, RowerStrokesInSamplesAndStates) {
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  BikeManager* bm = MakeDriver(world.net, MatchType::RowerRoomMatch);
  bm->connectMode = ConnectMode::Rower;
  devices.power = 180;
  devices.strokeRate = 26;
  devices.strokeCount = 0;
  loop().RunFrame(1 / 60.0);
  for (int s = 0; s < 20; ++s) {
    devices.strokeCount += 1;
    loop().RunFor(1);
  }
  // Rowers keep their lanes: lane 3 at 48.5 m, a rower without a track number in lane 1.
  bm->rowerLanes = {{1001, 3}};
  EXPECT_FLOAT_EQ(bm->GetStartOffset(1001), 48.5f);
  EXPECT_FLOAT_EQ(bm->GetStartOffset(2002), 21.5f);
  bm->matchType = MatchType::FreeRide;
  EXPECT_FLOAT_EQ(bm->GetStartOffset(1001), 0);
  bm->matchType = MatchType::RowerRoomMatch;
  ASSERT_FALSE(session.published.empty());
  const proto::MsgRidingState& last = session.published.back();
  EXPECT_EQ(last.cadence(), 26u);  // rower rooms publish the stroke rate
  EXPECT_NEAR(last.elevation(), devices.strokeCount, 1);  // and the stroke count
  EXPECT_NEAR(bm->statsData.GetStrokeCount(), devices.strokeCount, 1);
  EXPECT_FLOAT_EQ(bm->statsData.maxStrokeRate, 26);
  EXPECT_NEAR(record.samples.back().cadence, 26, 1e-3);  // the record takes the stroke rate
}

TEST_F(BikeManagerTest, ShifterButtonsChangeTheOwnLane) {
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  auto rootObject = engine::GameObject::Create("GameController");
  rootObject->AddComponent<GameController>();
  BikeManager* bm = MakeDriver(world.net);
  devices.power = 200;
  loop().RunFor(10);
  ASSERT_TRUE(bm->primaryBike && bm->primaryBike->bikeStatus);
  BikeCollisionStatus& lanes = *bm->primaryBike->bikeStatus;
  ASSERT_GT(bm->primaryBike->Speed(), 0.1f);
  // The server scene maps the rear unit's button 1 to "LaneChangeRight" (7), button 2 to
  // "LaneChangeLeft" (6) and button 3 to "SwitchView" (0), which the driver leaves alone.
  ServerSceneInfo scene;
  scene.Keys = {{0, 7, "LaneChangeRight", 0, 0, 128, {{1, 0}}},
                {0, 6, "LaneChangeLeft", 0, 0, 128, {{2, 0}}},
                {0, 0, "SwitchView", 0, 0, 128, {{3, 0}}}};
  auto press = [&](int bit) {
    ZoloButtonEventMsg m;
    m.buttoninfo.address = 0x8C;
    m.buttoninfo.ButtonPress = bit;
    m.currentServerScene = scene;
    GameController::manager->tinyMsgHub.Publish(m);
  };
  lanes.duringOffseting = false;
  lanes.targetOffset = lanes.offset = lanes.GetOffsetFromTrackId(lanes.centerTrackIdx);
  const float middle = lanes.targetOffset;
  press(0x04);  // SwitchView: no lane change
  EXPECT_FLOAT_EQ(lanes.targetOffset, middle);
  press(0x01);  // one lane right: forward riders move away from the road line
  EXPECT_NEAR(lanes.targetOffset, middle + lanes.trackWidth, 1e-4);
  EXPECT_TRUE(lanes.manual.active);
  lanes.duringOffseting = false;
  lanes.offset = lanes.targetOffset;
  press(0x02);  // and back left
  EXPECT_NEAR(lanes.targetOffset, middle, 1e-4);
  engine::GameObject::DestroyImmediate(root.get());
  root.reset();
  engine::GameObject::DestroyImmediate(rootObject.get());
}

TEST_F(BikeManagerTest, TheMainWorldSceneCarriesTheRoadFeelLoop) {
  RideSceneSetup setup;
  setup.session = &session;
  setup.devices = &devices;
  setup.sceneBuildIndex = 7;
  BikeManager* bm = BuildRideScene(setup);
  ASSERT_NE(bm, nullptr);
  EXPECT_NE(bm->gameObject()->GetComponent<RoadTransMan>(), nullptr);
  engine::GameObject::DestroyImmediate(bm->gameObject());
}

TEST_F(BikeManagerTest, SceneContentAndUnknownRiders) {
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  RideSceneSetup setup;
  setup.routeNet = world.net;
  setup.session = &session;
  setup.devices = &devices;
  setup.raceCourse = [] { return std::optional<RaceCourse>(RaceCourse{{1}, {true}, 0, 2000, 0}); };
  BikeManager* bm = BuildRideScene(setup);
  ASSERT_NE(bm, nullptr);
  bm->matchType = MatchType::Match;
  bm->user.id = 1001;
  // Peers without a known rider record get no bike; their later states do once it is known.
  bool known = false;
  bm->findUser = [&](uint32_t id) -> std::optional<sync_messages::UserInfo> {
    if (!known) return std::nullopt;
    sync_messages::UserInfo u;
    u.id = id;
    u.nickname = "peer";
    u.weight = 77;
    u.avatar = "P50012";
    u.equipmentDict["helmet"].eid = "3";
    return u;
  };
  loop().RunFor(1.5);
  ASSERT_TRUE(bm->finishInit);
  EXPECT_EQ(BikeManager::manager, bm);
  EXPECT_EQ(RideDriver::Current(), bm);
  EXPECT_EQ(bm->gameObject()->GetComponent<RoadTransMan>(), nullptr);  // road feel: main world only
  auto* finish = bm->gameObject()->GetComponentInChildren<FinalPoint>();
  ASSERT_NE(finish, nullptr);
  EXPECT_EQ(finish->allDis, 2000);
  bm->OnRidingState(PeerState(3003, bm->ServerNow(), 5, 50, 100));
  EXPECT_EQ(bm->GetPlayerById(3003), nullptr);
  known = true;
  bm->OnRidingState(PeerState(3003, bm->ServerNow() + 1, 5, 55, 100));
  // The bike wears the whole record, its rider's weight and name on its motion too.
  MBike* peer = bm->GetPlayerById(3003);
  ASSERT_NE(peer, nullptr);
  EXPECT_EQ(peer->userInfo.id, 3003u);
  EXPECT_EQ(peer->userInfo.nickname, "peer");
  EXPECT_EQ(peer->userInfo.avatar, "P50012");
  ASSERT_EQ(peer->userInfo.equipmentDict.count("helmet"), 1u);
  EXPECT_EQ(peer->userInfo.equipmentDict.at("helmet").eid, "3");
  EXPECT_FLOAT_EQ(peer->userInfo.weight, 77);
  EXPECT_FLOAT_EQ(peer->Muser, 77);
  EXPECT_EQ(peer->bikeController->nickname, "peer");
  // A state naming a road this world does not have makes no bike.
  proto::MsgRidingState lost = biketest::State(bm->ServerNow(), 5, 0, 10, 99, true, 2, true);
  lost.set_id(3004);
  bm->OnRidingState(lost);
  EXPECT_EQ(bm->GetPlayerById(3004), nullptr);
  engine::GameObject::Destroy(bm->gameObject());
  loop().RunFrame(1 / 60.0);
  EXPECT_EQ(BikeManager::manager, nullptr);
  EXPECT_EQ(RideDriver::Current(), nullptr);
}

}  // namespace
}  // namespace quorin

namespace quorin {
namespace {

using ridetest::FakeDevices;
using ridetest::FakeRecord;
using ridetest::FakeSession;

class RideRulesTest : public quorin::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    RideClock::Set([] {
      return ridetest::kLocalEpoch + static_cast<int64_t>(engine::MainLoop::Get().Time() * 1000);
    });
    world = std::make_unique<fixtures::FixtureWorld>();
    ASSERT_TRUE(world->ok()) << world->error;
  }
  void TearDown() override {
    root.reset();
    world.reset();
    RideClock::Set(nullptr);
    engine::Log::SetEcho(true);
    EngineTest::TearDown();
  }
  // A driver for a rider of 75 kg with FTP 250 (set up on the next frame unless `configure`
  // changes it first).
  BikeManager* MakeDriver(MatchType mode,
                          const std::function<void(BikeManager&)>& configure = nullptr) {
    if (root) {
      engine::GameObject::Destroy(root.get());
      loop().RunFrame(1 / 60.0);
      root.reset();
    }
    session = FakeSession{};
    record = FakeRecord{};
    root = engine::GameObject::Create("Ride");
    BikeManager* bm = root->AddComponent<BikeManager>();
    bm->routeNet = world->net;
    bm->session = &session;
    bm->record = &record;
    bm->devices = &devices;
    bm->matchType = mode;
    bm->spawnBots = false;
    bm->user.id = 1001;
    bm->user.weight = 75;
    bm->user.FTP = 250;  // no route: road 1 forward
    if (configure) configure(*bm);
    loop().RunFrame(1 / 60.0);
    return bm;
  }
  // A peer's first state on road 1 forward.
  static proto::MsgRidingState Peer(uint32_t id, int64_t t, float d, bool zeroSpeed = false,
                                    float offset = 0) {
    proto::MsgRidingState s = biketest::State(t, 5, 0, d, 1, true, 2, true, 150);
    s.set_id(id);
    proto::SetOffset(s, offset);
    if (zeroSpeed) proto::SetZeroSpeed(s, true);
    return s;
  }
  std::unique_ptr<fixtures::FixtureWorld> world;
  FakeSession session;
  FakeRecord record;
  FakeDevices devices;
  std::shared_ptr<engine::GameObject> root;
};

// The set-up by mode: when the record starts, when the own bike is hidden, the grid gap of a
// race, the turn table and the rowing course.
TEST_F(RideRulesTest, SetUpByMode) {
  struct Case {
    MatchType mode;
    bool reConnect, participant, spectator;
    int starts;
    bool hidden;
  };
  const Case cases[] = {
      {MatchType::FreeRide, false, true, false, 1, false},
      {MatchType::Match, false, true, false, 0, false},  // the race start opens the record
      {MatchType::Match, true, true, false, 1, false},   // re-entering a running race
      {MatchType::TeamWorkout, false, true, false, 0, false},
      {MatchType::DateRidingMatch, true, true, false, 1, false},
      {MatchType::DateRidingWorkout, false, false, false, 0, true},  // watching a room
      {MatchType::RowerRoomMatch, true, false, false, 1, true},
      {MatchType::Match, false, true, true, 0, true},  // a spectator
      {MatchType::Competition, false, true, true, 1, true},
  };
  for (const Case& c : cases) {
    BikeManager* bm = MakeDriver(c.mode, [&](BikeManager& b) {
      b.reConnect = c.reConnect;
      b.isRoomParticipant = c.participant;
      b.context.spectator = c.spectator;
    });
    ASSERT_TRUE(bm->finishInit) << static_cast<int>(c.mode);
    EXPECT_EQ(record.starts, c.starts) << static_cast<int>(c.mode) << " reconnect " << c.reConnect;
    EXPECT_TRUE(bm->primaryBike->modelShown);  // hidden only a few frames later
    loop().RunFrames(6);
    EXPECT_EQ(!bm->primaryBike->modelShown, c.hidden) << static_cast<int>(c.mode);
    EXPECT_EQ(!bm->primaryBike->nameTagShown, c.hidden) << static_cast<int>(c.mode);
  }

  // In the downloaded map's scene nothing is set up until the map loader calls Init, and the
  // loop stays idle meanwhile.
  BikeManager* bm = MakeDriver(MatchType::FreeRide, [](BikeManager& b) { b.sceneBuildIndex = 11; });
  loop().RunFor(2);
  EXPECT_FALSE(bm->finishInit);
  EXPECT_EQ(bm->primaryBike, nullptr);
  EXPECT_TRUE(session.published.empty());
  bm->Init();
  EXPECT_TRUE(bm->finishInit);
  loop().RunFor(1.1);
  EXPECT_FALSE(session.published.empty());

  // The fixture is a downloaded world: the ride runs as its map scene.
  bm = MakeDriver(MatchType::Match);
  EXPECT_EQ(bm->sceneBuildIndex, 11);
  // Match, slot 0 of 2 a row, rows 4 m apart, start at 500 m, scene 7: 2 m behind the line.
  bm->sceneBuildIndex = 7;
  bm->modeStartDistance = 500;
  float offset = 0;
  EXPECT_FLOAT_EQ(bm->GetStartDistance(1, true, 2, 4, 0, offset), 498);
  EXPECT_FLOAT_EQ(bm->overDistance, 2);
  EXPECT_FLOAT_EQ(offset, 0.5f);

  // A downloaded world keeps the loader's turn table; with a route configuration given, the
  // table comes from that.
  EXPECT_EQ(world->net->GetNextRoute(nullptr, 1, true).toRoute, world->road(2));
  bm = MakeDriver(MatchType::FreeRide, [](BikeManager& b) {
    b.routeConfig =
        R"({"forbidden":[],"routes":[{"from":1,"fromDirection":true,"to":4,"toDirection":false}]})";
  });
  ASSERT_TRUE(bm->finishInit);
  EXPECT_EQ(world->net->GetNextRoute(nullptr, 1, true).toRoute, world->road(4));

  // A rower room rows a straight course of 4000 m.
  bm = MakeDriver(MatchType::RowerRoomMatch,
                  [](BikeManager& b) { b.connectMode = ConnectMode::Rower; });
  ASSERT_TRUE(bm->finishInit);
  ASSERT_EQ(world->net->RoadCount(), 1);
  EXPECT_FLOAT_EQ(world->net->GetRouteById(1)->totalDistance(), 4000);
  EXPECT_EQ(bm->RoadId(), 1);
}

// Peers by mode: spectators and watching room members are hidden, the lead car stays and is
// dressed, coach placeholders are hidden outside races, the frame-rate guard holds new riders
// back, room members come and go, and a bike can keep the exact offset it was given.
TEST_F(RideRulesTest, PeersByMode) {
  BikeManager* bm = MakeDriver(MatchType::Match, [](BikeManager& b) { b.eventEid = 40012; });
  loop().RunFor(1.5);
  ASSERT_TRUE(bm->startedPublish);
  int64_t t = bm->ServerNow();
  bm->OnRidingState(Peer(2001, t, 40, true));  // a spectator of the race
  bm->OnRidingState(Peer(12, t, 60, true));    // the lead car (eid mod 1000) is never hidden
  bm->OnRidingState(Peer(13, t, 70));
  MBike* spectator = bm->GetPlayerById(2001);
  MBike* lead = bm->GetPlayerById(12);
  ASSERT_NE(spectator, nullptr);
  ASSERT_NE(lead, nullptr);
  EXPECT_FALSE(spectator->modelShown);
  EXPECT_TRUE(spectator->isObserver);
  EXPECT_TRUE(lead->modelShown);
  EXPECT_TRUE(lead->dressedAsHeadCar);
  EXPECT_TRUE(lead->bikeController->isLeadCar);  // no lean
  EXPECT_TRUE(bm->IsHeadCar(12));
  EXPECT_FALSE(bm->IsHeadCar(13));
  EXPECT_FALSE(bm->GetPlayerById(13)->inHiddenLayer);
  // A later state with the zero-speed bit hides a rider who was riding.
  bm->OnRidingState(Peer(13, t + 1, 71, true));
  EXPECT_FALSE(bm->GetPlayerById(13)->modelShown);

  // Frame-rate guard: too low, no new rider; low, at most peerCountAtMost (existing ones go on).
  int status = 0;
  bm->frameRateStatus = [&] { return status; };
  bm->peerCountAtMost = 3;
  bm->OnRidingState(Peer(2002, t, 80));
  EXPECT_EQ(bm->GetPlayerById(2002), nullptr);
  status = 1;  // 3 peers: one more is shown
  bm->OnRidingState(Peer(2002, t + 2, 80));
  EXPECT_NE(bm->GetPlayerById(2002), nullptr);
  bm->OnRidingState(Peer(2003, t + 2, 90));  // 4 peers: no more
  EXPECT_EQ(bm->GetPlayerById(2003), nullptr);
  bm->OnRidingState(Peer(2001, t + 3, 45, true));  // an existing bike still follows its states
  EXPECT_EQ(bm->GetPlayerById(2001)->stampfilter, static_cast<uint64_t>(t + 3));
  status = 2;
  bm->OnRidingState(Peer(2003, t + 4, 90));
  EXPECT_NE(bm->GetPlayerById(2003), nullptr);

  // The offset as given or snapped to a lane.
  proto::MsgRidingState exact = Peer(2010, t, 120, false, 0.37f);
  MBike* kept = bm->MakeNewPlayer(exact, sync_messages::UserInfo{}, true);
  ASSERT_NE(kept, nullptr);
  EXPECT_NEAR(kept->Offset(), 0.37f, 1e-3);
  EXPECT_NEAR(kept->TargetOffset(), 0.37f, 1e-3);
  proto::MsgRidingState snapped = Peer(2011, t, 130, false, 0.37f);
  MBike* lane = bm->MakeNewPlayer(snapped, sync_messages::UserInfo{}, false);
  ASSERT_NE(lane, nullptr);
  EXPECT_GT(std::fabs(lane->TargetOffset() - 0.37f), 0.05f);

  // A peer's pose follows its states: at 60 rpm 600 W stands (pedal force 12 x 600 /
  // (60 x pi x 0.1725) = 221 > 1.1 x 60 kg) and 100 W sits (37 < 0.9 x 60).
  auto pose = [&](uint32_t power, int64_t at) {
    proto::MsgRidingState st = Peer(2050, at, 150);
    st.set_power(power);
    st.set_cadence(60);
    bm->OnRidingState(st);
    return bm->GetPlayerById(2050)->bikeController->isShake;
  };
  pose(600, t + 10);
  EXPECT_TRUE(pose(600, t + 11));
  EXPECT_FALSE(pose(100, t + 12));
  // A changed profile: the own bike rides with the new weight.
  sync_messages::UserAttrChange change;
  change.weight = 82;
  bm->UpdateUserAttr(change);
  EXPECT_FLOAT_EQ(bm->primaryBike->Muser, 82);

  // Outside races a coach placeholder goes to the hidden layer.
  bm = MakeDriver(MatchType::FreeRide);
  loop().RunFor(1.5);
  bm->OnRidingState(Peer(12, bm->ServerNow(), 60));
  ASSERT_NE(bm->GetPlayerById(12), nullptr);
  EXPECT_TRUE(bm->GetPlayerById(12)->inHiddenLayer);
  EXPECT_FALSE(bm->IsHeadCar(12));

  // Rooms: a watching member leaves the participants and is hidden four frames later; a new
  // rider of a date-riding workout becomes a participant.
  std::vector<uint32_t> removed, added;
  bm = MakeDriver(MatchType::DateRidingWorkout, [&](BikeManager& b) {
    b.hooks.removeRoomParticipant = [&](uint32_t id) { removed.push_back(id); };
    b.hooks.addRoomParticipant = [&](uint32_t id, const sync_messages::UserInfo&) {
      added.push_back(id);
    };
    b.context.isRoomParticipant = [](uint32_t id) { return id == 2021; };
  });
  loop().RunFor(1.5);
  t = bm->ServerNow();
  bm->OnRidingState(Peer(2020, t, 40, true));
  bm->OnRidingState(Peer(2021, t, 50));  // already a participant
  bm->OnRidingState(Peer(2022, t, 60));
  ASSERT_NE(bm->GetPlayerById(2020), nullptr);
  EXPECT_FALSE(bm->GetPlayerById(2020)->modelShown);
  EXPECT_NE(std::find(removed.begin(), removed.end(), 2020u), removed.end());
  EXPECT_EQ(added, std::vector<uint32_t>{2022});

  // A rower room: the watching rower leaves the participants and is hidden; other boats row at
  // the pace of their stroke rate (25.75 strokes a minute is the animation's own pace).
  removed.clear();
  bm = MakeDriver(MatchType::RowerRoomMatch, [&](BikeManager& b) {
    b.connectMode = ConnectMode::Rower;
    b.hooks.removeRoomParticipant = [&](uint32_t id) { removed.push_back(id); };
  });
  loop().RunFor(1.5);
  struct Stroke {
    uint32_t rate, power;
    float multiply;
  };
  uint32_t boat = 2040;
  for (Stroke st : {Stroke{26, 150, 26 / 25.75f}, Stroke{0, 150, 1}, Stroke{0, 0, 0}}) {
    proto::MsgRidingState rowing = Peer(boat++, bm->ServerNow(), 20);
    rowing.set_cadence(st.rate);
    rowing.set_power(st.power);
    bm->OnRidingState(rowing);
    ASSERT_NE(bm->GetPlayerById(rowing.id()), nullptr);
    EXPECT_NEAR(bm->GetPlayerById(rowing.id())->bikeController->anim.strokeMultiply, st.multiply,
                1e-4)
        << st.rate;
  }
  loop().RunFor(1.5);
  bm->OnRidingState(Peer(2030, bm->ServerNow(), 10, true));
  ASSERT_NE(bm->GetPlayerById(2030), nullptr);
  loop().RunFrames(5);
  EXPECT_FALSE(bm->GetPlayerById(2030)->modelShown);
  EXPECT_NE(std::find(removed.begin(), removed.end(), 2030u), removed.end());
}

// The published state: the position with the map offset of the ride's map, the speed's
// coding, the limit bit, the content in the symbol, the equipment word, the spectator's
// zero-speed bit and the team workout's own distance.
TEST_F(RideRulesTest, PublishedRiderState) {
  BikeManager* bm = MakeDriver(MatchType::FreeRide);
  MBike* own = bm->primaryBike;
  struct Case {
    int scene;
    uint32_t x, z;
  };
  const Case cases[] = {
      {7, 2073, 1980},
      {11, 4073, 3980},
      {5, static_cast<uint32_t>(73 - 5000),
       static_cast<uint32_t>(-20 - 5000)},  // the default map wraps
      {4, static_cast<uint32_t>(73 - 5000), static_cast<uint32_t>(-20 - 5000)},
      {8, 2073, 1980},
  };
  for (const Case& c : cases) {
    bm->sceneBuildIndex = c.scene;
    own->bikeController->target_pos = {73.7f, 0, -20.2f};
    proto::MsgRidingState& m = bm->NewMsgRidingState(1001);
    EXPECT_EQ(m.position().x(), c.x) << c.scene;
    EXPECT_EQ(m.position().z(), c.z) << c.scene;
  }
  bm->sceneBuildIndex = 11;
  own->bikeController->speed = 8.125f;
  EXPECT_EQ(bm->NewMsgRidingState(1001).speed(), 812u);  // ties go to the even neighbour
  own->bikeController->speed = -0.3f;
  EXPECT_EQ(bm->NewMsgRidingState(1001).speed(), 0u);

  // Own state: limit bit, content id in the symbol, equipment word.
  Util::SetActivitySource(
      {[] { return static_cast<int>(MatchType::FreeRide); }, [](int) { return 77u; }});
  bm->equipCatalogue = {{"bicycle", {{"E10002", 5}}}};
  sync_messages::UserEquipmentInfo bicycle;
  bicycle.eid = "E10002";
  bm->user.equipmentDict["bicycle"] = bicycle;
  bm->limitChecker->isLockStatus = true;
  bm->SendRidingMsgToServer(bm->ServerNow());
  ASSERT_FALSE(session.published.empty());
  proto::MsgRidingState m = session.published.back();
  EXPECT_TRUE(proto::IsLimit(m));
  EXPECT_EQ(m.symbol(), (2u << 24) | 77u);
  EXPECT_EQ(m.equit(), 5ull << 11);
  bm->limitChecker->isLockStatus = false;
  bm->SendRidingMsgToServer(bm->ServerNow());
  EXPECT_FALSE(proto::IsLimit(session.published.back()));
  Util::SetActivitySource({});

  // A music class publishes its score as the elevation; a real-route series race its point.
  bm = MakeDriver(MatchType::MusicWorkout, [](BikeManager& b) {
    b.musicScore = [] { return 345; };
    b.stableCountSource = [] { return 45; };
  });
  loop().RunFor(1.5);
  EXPECT_EQ(session.published.back().elevation(), 345u);
  EXPECT_EQ(session.published.back().totaldistance(), 45u);  // the streak
  bm = MakeDriver(MatchType::Competition, [](BikeManager& b) {
    b.context.seriesEventIsFitLine = true;
    b.fitLinePoint = [] { return std::pair<int, float>{17, 0.42f}; };
  });
  EXPECT_EQ(bm->NewMsgRidingState(1001).position().x(), 17u);
  EXPECT_EQ(bm->NewMsgRidingState(1001).position().z(), 4200u);

  // A spectator of a race publishes with the zero-speed bit.
  bm = MakeDriver(MatchType::Match, [](BikeManager& b) { b.context.spectator = true; });
  bm->SendRidingMsgToServer(bm->ServerNow());
  EXPECT_TRUE(proto::IsZeroSpeed(session.published.back()));

  // Team workout: the own total distance counts from the session's start distance, others' not.
  bm = MakeDriver(MatchType::TeamWorkout);
  bm->activityStartDistance = 500;
  bm->primaryBike->bikeController->accumulateDistance = 120.6f;
  EXPECT_EQ(bm->NewMsgRidingState(1001).totaldistance(), 620u);
  loop().RunFor(1.5);
  bm->OnRidingState(Peer(2001, bm->ServerNow(), 30));
  ASSERT_NE(bm->GetPlayerById(2001), nullptr);
  bm->GetPlayerById(2001)->bikeController->accumulateDistance = 40;
  EXPECT_EQ(bm->NewMsgRidingState(2001).totaldistance(), 40u);
}

// The per-second loop's rules: the eco-trainer mark, coach auto-riding, the keyboard test input,
// the samples before the start and under a paused class score, and the S01 lean.
TEST_F(RideRulesTest, LoopRules) {
  int stored = 0;
  devices.power = 180;
  devices.ecoTrainer = true;
  BikeManager* bm = MakeDriver(MatchType::FreeRide,
                               [&](BikeManager& b) { b.hooks.storeManifest = [&] { ++stored; }; });
  loop().RunFor(10.5);  // ten publishing ticks of pedalling
  EXPECT_FALSE(bm->connectedVornaEco);
  devices.power = 0;  // a tick without power starts the count again
  loop().RunFor(1);
  devices.power = 180;
  loop().RunFor(10);
  EXPECT_FALSE(bm->connectedVornaEco);
  loop().RunFor(1.1);
  EXPECT_TRUE(bm->connectedVornaEco);
  EXPECT_EQ(stored, 1);
  loop().RunFor(5);
  EXPECT_EQ(stored, 1);
  devices.ecoTrainer = false;

  // A team-workout coach with auto-riding rides the step's target, 100 W without one.
  bm = MakeDriver(MatchType::TeamWorkout, [](BikeManager& b) {
    b.aiRiding = true;
    b.context.isCoach = true;
  });
  loop().RunFor(1.5);
  EXPECT_FLOAT_EQ(bm->primaryBike->Power(), 100);
  bm->context.targetPower = 230;
  loop().RunFor(1);
  EXPECT_FLOAT_EQ(bm->primaryBike->Power(), 230);
  bm->aiRiding = false;
  loop().RunFor(1);
  EXPECT_FLOAT_EQ(bm->primaryBike->Power(), 180);

  // Keyboard test input: Q held adds 50 W to the bike's power for that tick.
  bm = MakeDriver(MatchType::FreeRide);
  loop().RunFor(1.5);
  ASSERT_FLOAT_EQ(bm->primaryBike->Power(), 180);
  char key = 0;
  bm->from_device = false;
  bm->keyHeld = [&](char k) { return k == key; };
  key = 'q';
  loop().RunFor(1);
  EXPECT_FLOAT_EQ(bm->primaryBike->Power(), 230);
  key = 0;
  loop().RunFor(1);
  EXPECT_FLOAT_EQ(bm->primaryBike->Power(), 230);  // held values stay without keys
  key = 'w';
  loop().RunFor(1);
  EXPECT_FLOAT_EQ(bm->primaryBike->Power(), 180);

  // Before the race start: samples for the statistics, nothing in the record.
  bool warmUp = true;
  bm = MakeDriver(MatchType::Match,
                  [&](BikeManager& b) { b.hooks.preStart = [&] { return warmUp; }; });
  record.recording = false;
  loop().RunFor(3);
  EXPECT_GE(bm->statsData.powerlst.size(), 2u);
  EXPECT_TRUE(record.samples.empty());
  warmUp = false;
  size_t n = bm->statsData.powerlst.size();
  loop().RunFor(2);
  EXPECT_EQ(bm->statsData.powerlst.size(), n);

  // The record entry carries the Power and FE-C slots' devices (pedal balance, energy status).
  auto meter = std::make_shared<DeviceStatus>();
  devices.slots[ToInt(BLEType::Power)] = meter;
  warmUp = false;
  record.recording = true;
  loop().RunFor(1.1);
  ASSERT_FALSE(record.samples.empty());
  EXPECT_EQ(record.samples.back().dualPower, meter);
  EXPECT_EQ(record.samples.back().dualFec, nullptr);
  devices.slots.clear();

  // A paused class score stops the samples.
  bm = MakeDriver(MatchType::MusicWorkout);
  loop().RunFor(2);
  ASSERT_FALSE(record.samples.empty());
  bm->context.scoringPaused = true;
  n = record.samples.size();
  size_t stats = bm->statsData.powerlst.size();
  loop().RunFor(2);
  EXPECT_EQ(record.samples.size(), n);
  EXPECT_EQ(bm->statsData.powerlst.size(), stats);

  // The S01's lean to the right moves the own bike one lane right, once.
  bm = MakeDriver(MatchType::FreeRide);
  loop().RunFor(8);  // riding, settled in a lane
  BikeCollisionStatus* lanes = bm->primaryBike->bikeStatus;
  ASSERT_FALSE(lanes->duringOffseting);
  float before = lanes->targetOffset;
  devices.swingDirection = 2;
  devices.swingAngle = 12.5;
  loop().RunFrame(1 / 60.0);
  EXPECT_EQ(bm->primaryBike->deviceThirdType, 1);
  EXPECT_DOUBLE_EQ(bm->primaryBike->swingAngel, 12.5);
  EXPECT_EQ(bm->primaryBike->swingDirection, 0);
  float moved = lanes->targetOffset;
  EXPECT_NE(moved, before);
  loop().RunFrame(1 / 60.0);
  EXPECT_EQ(lanes->targetOffset, moved);
  devices.swingDirection.reset();
  loop().RunFrame(1 / 60.0);
  EXPECT_EQ(bm->primaryBike->deviceThirdType, 0);
}

// The facts the bikes read come from the devices, the root and the nearby list on every
// publishing tick: a Merach S01 gets its own trainer grade and steers by hand, a smart shifter
// steers by hand, the music speed reads the rider's place in the list.
TEST_F(RideRulesTest, BikesReadTheRideFacts) {
  BikeManager* bm = MakeDriver(MatchType::FreeRide);
  loop().RunFor(1.5);
  EXPECT_FALSE(bm->context.irakeS01);
  EXPECT_FALSE(bm->context.steeringByHand);
  EXPECT_FALSE(bm->context.hasNearbyList);
  devices.s01 = true;
  devices.modelId = 17;
  devices.wheelSpeed = 6.5f;
  proto::MsgUserPositionsMessage list;
  for (uint32_t id : {2001u, 1001u, 2002u}) list.add_positions()->set_id(id);
  bm->nearByDatas = list;
  loop().RunFor(1);
  EXPECT_TRUE(bm->context.irakeS01);
  EXPECT_TRUE(bm->context.steeringByHand);
  EXPECT_EQ(bm->context.trainerModelId, 17);
  EXPECT_FLOAT_EQ(bm->context.trainerWheelSpeed, 6.5f);
  EXPECT_TRUE(bm->context.hasNearbyList);
  EXPECT_EQ(bm->context.nearbyPositions, (std::vector<uint32_t>{2001, 1001, 2002}));
  // The S01's grade is 0.4 x the road's (a climb of 10 % gives 4 %, not 7 %).
  bm->context.matchType = MatchType::FitRoute;
  bm->context.realRouteSlope = [] { return 10.0f; };
  EXPECT_FLOAT_EQ(bm->primaryBike->CurrentSlopeForCal(), 4);
  bm->context.realRouteSlope = nullptr;
  bm->context.matchType = MatchType::FreeRide;
  devices.s01 = false;
  devices.shifter = true;
  loop().RunFor(1);
  EXPECT_FALSE(bm->context.irakeS01);
  EXPECT_TRUE(bm->context.steeringByHand);
  devices.shifter = false;
  devices.modelId = 0;
  devices.wheelSpeed = 0;
  // The own riding time is the ride samples'.
  EXPECT_FLOAT_EQ(bm->primaryBike->RidingTime(), bm->statsData.ridingTime);
}

// Focus and records: the busy overlay while waiting for a rider's bike, the focus back on the
// own bike whichever way the watched bike goes, a watcher of a room following the first
// participant, coach placeholders known to the root; a refused route stops the set-up.
TEST_F(RideRulesTest, FocusOverlayAndRecords) {
  auto gcRoot = engine::GameObject::Create("GameController");
  GameController* gc = gcRoot->AddComponent<GameController>();
  gc->loadingUI = LoadingUI::Create(gcRoot.get());
  gc->ridingEnd = true;  // the last ride ended
  gc->FreeRideResult = "last ride";
  BikeManager* bm = MakeDriver(MatchType::FreeRide);
  EXPECT_FALSE(gc->ridingEnd);
  EXPECT_TRUE(gc->FreeRideResult.empty());
  loop().RunFor(1.5);
  bool failed = false;
  engine::StartRoutine(bm->SwitchPlayer(4242, nullptr, [&] { failed = true; }));
  EXPECT_TRUE(gc->loadingUI->Visible());
  loop().RunFor(3.2);
  EXPECT_TRUE(failed);
  EXPECT_FALSE(gc->loadingUI->Visible());

  // A coach placeholder's made-up record is known to the root.
  bm->OnRidingState(Peer(12, bm->ServerNow(), 30));
  sync_messages::UserInfo coach;
  ASSERT_TRUE(gc->TryGetUser(12, coach));
  EXPECT_EQ(coach.nickname, "Coach 12");

  // The watched bike destroyed without the driver: the view returns to the own bike.
  bm->OnRidingState(Peer(2001, bm->ServerNow(), 40));
  MBike* peer = bm->GetPlayerById(2001);
  ASSERT_NE(peer, nullptr);
  bm->SwitchPlayerView(peer);
  ASSERT_EQ(bm->GetFocusPlayer(), peer);
  engine::GameObject::Destroy(peer->gameObject());
  loop().RunFrame(1 / 60.0);
  EXPECT_EQ(bm->GetFocusPlayer(), bm->primaryBike);
  EXPECT_EQ(bm->GetPlayerById(2001), nullptr);
  EXPECT_EQ(bm->targetBikeID, 1001u);

  // A watcher of a room follows the first participant of the nearby list with a bike.
  bm = MakeDriver(MatchType::DateRidingMatch, [](BikeManager& b) {
    b.isRoomParticipant = false;
    b.context.isRoomParticipant = [](uint32_t id) { return id == 2002 || id == 2003; };
  });
  loop().RunFor(1.5);
  for (uint32_t id : {2001u, 2002u, 2003u})
    bm->OnRidingState(Peer(id, bm->ServerNow(), 40 + static_cast<float>(id % 10)));
  proto::MsgUserPositionsMessage list;
  for (uint32_t id : {2001u, 2002u, 2003u}) list.add_positions()->set_id(id);
  bm->nearByDatas = list;
  ASSERT_NE(bm->GetFirstPosInNearBy(), nullptr);
  EXPECT_EQ(bm->GetFirstPosInNearBy()->id(), 2002u);  // 2001 takes no part
  EXPECT_TRUE(bm->GetParticipantInNearBy());
  bm->SwitchPlayerView(bm->GetPlayerById(2003));
  bm->RemovePlayer(2003, false);
  EXPECT_EQ(bm->GetFocusPlayer(), bm->GetPlayerById(2002));
  EXPECT_EQ(bm->targetBikeID, 2002u);
  bm->RemovePlayer(2002, false);  // no participant left with a bike: the own view
  EXPECT_EQ(bm->GetFocusPlayer(), bm->primaryBike);
  EXPECT_FALSE(bm->GetParticipantInNearBy());

  // A route whose lines and directions differ is refused and the ride does not start.
  bm = MakeDriver(MatchType::Match, [](BikeManager& b) {
    b.predefinedLines = {1, 2, 1, 2};
    b.routeDirs = {true, true, true, true};  // an event repeats its directions: 40 for 4 lines
  });
  EXPECT_FALSE(bm->finishInit);
  EXPECT_EQ(record.starts, 0);
  // The end of the ride forgets the other riders' records.
  gc->UpdateUser(coach);
  ASSERT_TRUE(gc->TryGetUser(12, coach));
  engine::GameObject::Destroy(root.get());
  loop().RunFrame(1 / 60.0);
  root.reset();
  EXPECT_FALSE(gc->TryGetUser(12, coach));
  engine::GameObject::Destroy(gcRoot.get());
  loop().RunFrame(1 / 60.0);
}

// The smart shifter: its lane buttons move the own bike one lane (other functions do nothing
// here); a gear change goes into the record once recording, not before.
TEST_F(RideRulesTest, SmartShifterLanesAndGears) {
  auto gcRoot = engine::GameObject::Create("GameController");
  GameController* gc = gcRoot->AddComponent<GameController>();
  devices.power = 200;
  devices.shifter = true;  // the rider steers: no automatic lane changes
  BikeManager* bm = MakeDriver(MatchType::FreeRide);
  loop().RunFor(8);
  BikeCollisionStatus* lanes = bm->primaryBike->bikeStatus;
  ASSERT_FALSE(lanes->duringOffseting);
  ASSERT_TRUE(bm->context.steeringByHand);
  ServerSceneInfo scene;
  auto key = [](int quorinId, int index) {
    KeyInfo k;
    k.ExternalId = 0;
    k.FuncId = 128;
    k.QuorinId = quorinId;
    k.Buttons = {ButtonInfo{index, 0}};
    return k;
  };
  scene.Keys = {key(7, 1), key(6, 2), key(8, 3)};  // right, left, turn left
  auto press = [&](int bit) {
    ZoloButtonEventMsg m;
    m.currentServerScene = scene;
    m.buttoninfo.address = 0x8C;
    m.buttoninfo.ButtonPress = 1 << bit;
    gc->tinyMsgHub.Publish(m);
  };
  const float start = lanes->targetOffset;
  press(2);  // turn left: not the driver's
  EXPECT_FLOAT_EQ(lanes->targetOffset, start);
  press(1);  // left of the centre line's lane: refused
  EXPECT_FLOAT_EQ(lanes->targetOffset, start);
  press(0);  // one lane right
  EXPECT_NEAR(lanes->targetOffset, start + lanes->trackWidth, 1e-4);
  loop().RunFor(3);
  ASSERT_FALSE(lanes->duringOffseting);
  EXPECT_NEAR(lanes->targetOffset, start + lanes->trackWidth, 1e-4);  // the rider's lane holds
  press(1);                                                           // and back left
  EXPECT_NEAR(lanes->targetOffset, start, 1e-4);

  // Each recorded second hands the shifter's gear change, if any, to the device layer.
  const int gearWrites = devices.gearWrites;
  loop().RunFor(2.1);
  EXPECT_GE(devices.gearWrites - gearWrites, 2);

  devices.shifter = false;
  // After the ride the buttons reach nothing.
  engine::GameObject::Destroy(root.get());
  loop().RunFrame(1 / 60.0);
  root.reset();
  press(0);
  engine::GameObject::Destroy(gcRoot.get());
  loop().RunFrame(1 / 60.0);
}

// U-turns mark the free-ride line even when refused; the mode becomes relaxed only in a free
// ride, or a music free ride before its music part, while the activity is not finished.
TEST_F(RideRulesTest, TurnAroundMarksTheLineAndChangesTheMode) {
  struct Case {
    MatchType mode;
    bool musicPart, finished;
    MatchType after;
  };
  const Case cases[] = {
      {MatchType::FreeRide, false, false, MatchType::Relax},
      {MatchType::FreeRide, false, true, MatchType::FreeRide},
      {MatchType::MusicFreeRide, false, false, MatchType::Relax},
      {MatchType::MusicFreeRide, true, false, MatchType::MusicFreeRide},
  };
  devices.power = 200;
  for (const Case& c : cases) {
    int marks = 0, stores = 0;
    BikeManager* bm = MakeDriver(c.mode, [&](BikeManager& b) {
      b.hooks.markLineTurned = [&] { ++marks; };
      b.hooks.storeManifest = [&] { ++stores; };
      b.hooks.hasEnteredMusicFreeRide = [&] { return c.musicPart; };
      b.hooks.activityFinish = [&] { return c.finished; };
    });
    EXPECT_FALSE(bm->TurnAround());  // standing: refused, but the line is marked
    EXPECT_EQ(marks, 1);
    EXPECT_EQ(stores, 1);
    loop().RunFor(3);
    ASSERT_TRUE(bm->TurnAround()) << static_cast<int>(c.mode);
    EXPECT_EQ(marks, 2);
    EXPECT_EQ(bm->matchType, c.after) << static_cast<int>(c.mode) << c.musicPart << c.finished;
  }
  int marks = 0;
  BikeManager* bm = MakeDriver(MatchType::Relax,
                               [&](BikeManager& b) { b.hooks.markLineTurned = [&] { ++marks; }; });
  loop().RunFor(3);
  EXPECT_TRUE(bm->TurnAround());
  EXPECT_EQ(marks, 0);
}

// Team-workout jump behind the coach: the coach's last state says 500 m, 2 s old, at 8 m/s,
// the own ride 370 m: the difference is 16 + 500 - 370 = 146 m; the own bike lands
// distanceAfterCoach behind the coach, off the centre line on its riding side.
TEST_F(RideRulesTest, JumpBehindTheCoach) {
  for (bool forward : {true, false}) {
    BikeManager* bm = MakeDriver(MatchType::TeamWorkout);
    loop().RunFor(1.5);
    bm->context.distanceAfterCoach = 30;
    int64_t t = bm->ServerNow();
    proto::MsgRidingState coach = biketest::State(t - 2000, 8, 0, 300, 1, forward, 2, forward, 200);
    coach.set_id(12);
    coach.set_totaldistance(500);
    coach.set_symbol(3);  // step 3 of the workout
    bm->OnRidingState(coach);
    MBike* c = bm->GetPlayerById(12);
    ASSERT_NE(c, nullptr);
    ASSERT_FLOAT_EQ(c->Speed(), 8);
    bm->primaryBike->bikeController->accumulateDistance = 370;
    size_t sent = session.published.size();
    engine::StartRoutine(bm->ChangePosToTargetPlayer(c));
    EXPECT_NEAR(bm->context.disCoachDiff, 146, 0.05f);
    EXPECT_FLOAT_EQ(bm->activityStartDistance, 500);
    EXPECT_TRUE(bm->disablePublish);
    EXPECT_EQ(session.published.size(), sent + 1);  // published at once
    MBike* own = bm->primaryBike;
    EXPECT_EQ(own->Direction(), forward);
    EXPECT_NEAR(own->CurrentDistance(), forward ? 270 : 330, 0.5f);
    EXPECT_EQ(bm->RoadId(), 1);
    const float half = world->road(1)->roadWidth / 2;
    if (forward) {
      EXPECT_GE(own->bikeStatus->targetOffset, 0.2f - 1e-4f);
      EXPECT_LE(own->bikeStatus->targetOffset, half - 0.2f + 1e-4f);
    } else {
      EXPECT_LE(own->bikeStatus->targetOffset, -0.2f + 1e-4f);
      EXPECT_GE(own->bikeStatus->targetOffset, -(half - 0.2f) - 1e-4f);
    }
    loop().RunFrame(1 / 60.0);
    EXPECT_FALSE(bm->disablePublish);
  }
}

// A spectator watching from the fixed view with the formation model sees the drafting panels
// of the riders in the watched rider's lane; the display hears about the button only on changes.
TEST_F(RideRulesTest, SpectatorDraftingPanels) {
  auto gcRoot = engine::GameObject::Create("GameController");
  GameController* gc = gcRoot->AddComponent<GameController>();
  gc->breaking_wind = 1;  // the formation model
  std::vector<bool> sent;
  gc->tinyMsgHub.Subscribe<ShowOBwindBreakButtonMessage>(
      [&](const ShowOBwindBreakButtonMessage& m) { sent.push_back(m.show); });
  int view = 5;
  BikeManager* bm = MakeDriver(MatchType::Match, [&](BikeManager& b) {
    b.context.spectator = true;
    b.cameraView = [&] { return view; };
  });
  EXPECT_EQ(bm->context.breakingWind, 1);
  loop().RunFor(1.5);
  int64_t t = bm->ServerNow();
  for (uint32_t id : {2001u, 2002u, 2003u}) {
    proto::MsgRidingState st =
        biketest::State(t, 8, 0, 200 - 2.0f * static_cast<float>(id - 2001), 1, true, 2, true, 250);
    st.set_id(id);
    bm->OnRidingState(st);
    ASSERT_NE(bm->GetPlayerById(id), nullptr);
  }
  bm->SwitchPlayerView(bm->GetPlayerById(2001));
  bm->ObserverWindBreak();
  EXPECT_TRUE(bm->GetPlayerById(2002)->windBreakPanelShown);
  EXPECT_LT(bm->GetPlayerById(2002)->windBreakPanelRatio, 1);
  EXPECT_EQ(sent, std::vector<bool>{true});
  bm->ObserverWindBreak();
  EXPECT_EQ(sent, std::vector<bool>{true});  // no change, no message
  view = 3;  // away from the fixed view: one hide message, panels hidden
  bm->ObserverWindBreak();
  bm->ObserverWindBreak();
  EXPECT_EQ(sent, (std::vector<bool>{true, false}));
  EXPECT_FALSE(bm->GetPlayerById(2002)->windBreakPanelShown);
  // A rider who is not a spectator never runs it.
  bm->context.spectator = false;
  view = 5;
  bm->ObserverWindBreak();
  EXPECT_EQ(sent.size(), 2u);
  engine::GameObject::Destroy(root.get());
  loop().RunFrame(1 / 60.0);
  root.reset();
  engine::GameObject::Destroy(gcRoot.get());
  loop().RunFrame(1 / 60.0);
}

}  // namespace
}  // namespace quorin
