#include "events/raceday/ActivityCtrlMan.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/storage/KeyValueStore.h"
#include "events/store/EventManager.h"
#include "ride/bike/BikeTestSupport.h"
#include "ride/bike/FixRouteControl.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "net/proto/Positions.pb.h"
#include "ride/driver/RideScene.h"
#include "ride/driver/RideTestSupport.h"
#include "ride/routes/FixtureWorld.h"
#include "shell/GameController.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

TEST(ScoreTime, WorkedBackToTheLine) {
  const int64_t T = 1'766'000'100'000;
  struct Row {
    float r, v, a;
    int64_t expected;
  } rows[] = {
      {5, 10, 0, T},          // not across yet
      {-6, 10, 0, T - 600},   // 6 m past at 10 m/s
      {-6, 10, 2, T - 641},   // (10 - sqrt(76)) / 2 = 0.6411 s
      {-6, 10, -2, T - 567},  // decelerating: (10 - sqrt(124)) / -2 = 0.5678 s
      {-6, 0, 0, T},          // standing: no way back
      {-60, 1, 2, T},         // no real solution
      {0, 10, 0, T},          // exactly on the line
  };
  for (const Row& r : rows)
    EXPECT_EQ(ActivityCtrlMan::ScoreTimeOf(T, r.r, r.v, r.a), r.expected) << r.r << " " << r.a;
}

class RaceControlTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    engine::Log::SetEcho(false);
    RideClock::Set([] {
      return ridetest::kLocalEpoch + static_cast<int64_t>(engine::MainLoop::Get().Time() * 1000);
    });
    ActivityCtrlMan::hooks = {};
    ActivityCtrlMan::hooks.fetchInitialRanks = [](int64_t) {};
    ActivityCtrlMan::hooks.generateMatchResult = [] { return std::string(R"({"eid":90})"); };
    ActivityCtrlMan::hooks.sendMatchResult = [this](Util::NoneParamFunction succ,
                                                    Util::NoneParamFunction, std::string result,
                                                    int showType) {
      sent.push_back(result);
      sentShowType = showType;
      sentAtScore = ctl.GetScoreTime();
      if (succ) succ();
    };
    ctl.events = &em;
  }
  void TearDown() override {
    ActivityCtrlMan::hooks = {};
    root.reset();
    RideClock::Set(nullptr);
    engine::Log::SetEcho(true);
    DataDirTest::TearDown();
  }
  int64_t ServerNow() const { return session.GetServerTime(); }
  // A race of `metres` starting `inSeconds` from now, selected.
  void SelectRace(int64_t inSeconds, float metres, float leastTime = 3600, bool reConnect = false) {
    EventInfo e;
    e.eid = 90;
    e.type = "match";
    e.start_at =
        (const_cast<ridetest::FakeSession&>(session).GetServerTime() + 999) / 1000 + inSeconds;
    e.directions = {true};
    e.reConnect = reConnect;
    MatchEventInfo m;
    m.distance = metres;
    m.leastTime = leastTime;
    e.matchInfo = m;
    em.selectedInfo = e;
  }
  BikeManager* MakeDriver(RouteNet* net) {
    root = engine::GameObject::Create("Ride");
    BikeManager* bm = root->AddComponent<BikeManager>();
    bm->routeNet = net;
    bm->session = &session;
    bm->record = &record;
    bm->devices = &devices;
    bm->matchType = MatchType::Match;
    bm->spawnBots = false;
    bm->user.id = 1001;
    bm->user.weight = 75;
    bm->user.FTP = 250;
    bm->routeDirs = {true, true};
    for (int i = 0; i < 10; ++i) bm->predefinedLines.insert(bm->predefinedLines.end(), {1, 2});
    bm->modeStartDistance = 100;
    return bm;
  }
  // The driver of a room race, one frame on.
  BikeManager* MakeRoomDriver(RouteNet* net) {
    BikeManager* bm = MakeDriver(net);
    bm->matchType = MatchType::DateRidingMatch;
    loop().RunFrame(1 / 60.0);
    return bm;
  }
  // A room race of 20 km with the closing time `leastTime` s after its start.
  static RaceRecord RoomRecord(float leastTime) {
    RaceRecord room;
    room.eid = 91;
    room.start_at = 1'766'000'000;
    room.distance = 20000;
    room.leastTime = leastTime;
    return room;
  }
  mutable ridetest::FakeSession session;
  ridetest::FakeRecord record;
  ridetest::FakeDevices devices;
  std::shared_ptr<engine::GameObject> root;
  EventManager em;
  ActivityCtrlMan ctl;
  std::vector<std::string> sent;
  int sentShowType = -1;
  int64_t sentAtScore = 0;
};

TEST_F(RaceControlTest, HeldOnTheStartRoadReleasedAtTheStartAndReportedAtTheDistance) {
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  BikeManager* bm = MakeDriver(world.net);
  devices.power = 250;
  loop().RunFrame(1 / 60.0);
  ASSERT_NE(bm->primaryBike, nullptr);
  MBike* own = bm->primaryBike;
  engine::KeyValueStore::Get().SetString("matchResultData", "old race");
  loop().RunFor(20);  // the rider rolls a little before entering the race
  SelectRace(120, 400);
  const int startsBefore = record.starts;
  ctl.Init(*bm, MatchType::Match);
  EXPECT_FALSE(engine::KeyValueStore::Get().HasKey("matchResultData"));
  loop().RunFrames(2);
  EXPECT_EQ(ctl.Status(), ActivityCtrlMan::kLocked);
  EXPECT_TRUE(ctl.eventInitFinish);
  EXPECT_FALSE(ctl.matchStart);
  EXPECT_LT(own->AccumulateDistance(), 1.0f);
  // Pedalling for the two minutes does not move the bike.
  loop().RunFor(115);
  EXPECT_EQ(ctl.Status(), ActivityCtrlMan::kLocked);
  EXPECT_LT(own->AccumulateDistance(), 1.0f);
  // Released in the first step at or after the start, with a fresh ride record.
  loop().RunUntil([&] { return ctl.matchStart; }, 30);
  EXPECT_GE(ServerNow(), em.selectedInfo->start_at * 1000);
  EXPECT_LT(ServerNow() - em.selectedInfo->start_at * 1000, 600);
  EXPECT_EQ(record.starts, startsBefore + 1);
  loop().RunFor(30);
  EXPECT_GT(own->AccumulateDistance(), 50.0f);
  EXPECT_TRUE(sent.empty());
  // At the distance the result is sent once, with the crossing worked back to the line.
  loop().RunUntil([&] { return !sent.empty(); }, 60);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], R"({"eid":90})");
  EXPECT_EQ(sentShowType, 1);
  EXPECT_LE(sentAtScore, bm->bikeServerTimeStamp);
  EXPECT_GT(sentAtScore, bm->bikeServerTimeStamp - 2000);
  loop().RunFor(5);
  EXPECT_EQ(sent.size(), 1u);  // the race routine ended with the report
  EXPECT_TRUE(ctl.CheckMatchComplete());

  // The ride ends: another driver's end changes nothing; its own lets go of it (the gone bike
  // is not read) while what the race ended with stays, until the next ride clears it.
  BikeManager other;
  ctl.End(other);
  EXPECT_TRUE(ctl.CheckMatchComplete());
  ctl.End(*bm);
  root.reset();
  EXPECT_FALSE(ctl.CheckMatchComplete());
  EXPECT_TRUE(ctl.matchStart);
  EXPECT_EQ(ctl.Mode(), MatchType::Match);
  ctl.Clear();
  EXPECT_FALSE(ctl.matchStart);
  EXPECT_FALSE(ctl.eventInitFinish);
  EXPECT_EQ(ctl.Status(), ActivityCtrlMan::kWaiting);
  EXPECT_EQ(ctl.Mode(), MatchType::None);
}

TEST_F(RaceControlTest, RestoredRideResumesWithoutPlacementAndLockBoundary) {
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  BikeManager* bm = MakeDriver(world.net);
  devices.power = 250;
  loop().RunFrame(1 / 60.0);
  MBike* own = bm->primaryBike;
  loop().RunFor(20);
  const float ridden = own->AccumulateDistance();
  ASSERT_GT(ridden, 20.0f);
  // The race began a minute ago; the ride was interrupted and is restored.
  SelectRace(-60, 5000, 3600, true);
  const int startsBefore = record.starts;
  ctl.Init(*bm, MatchType::Match);
  loop().RunFor(1.2);
  EXPECT_EQ(ctl.Status(), ActivityCtrlMan::kStarted);
  EXPECT_TRUE(ctl.matchStart);
  EXPECT_GE(own->AccumulateDistance(), ridden);  // not moved back to the start
  EXPECT_EQ(record.starts, startsBefore);        // the record goes on

  // The lock comes at 1,799,999 ms before the start, not at 1,800,000.
  ActivityCtrlMan gate;
  gate.events = &em;
  SelectRace(3600, 5000);
  const int64_t S = em.selectedInfo->start_at * 1000;
  gate.Init(*bm, MatchType::Match);
  root->GetComponent<BikeManager>()->StopAllCoroutines();
  EXPECT_TRUE(gate.MatchStep(S - 1'800'000));
  EXPECT_EQ(gate.Status(), ActivityCtrlMan::kWaiting);
  EXPECT_TRUE(gate.MatchStep(S - 1'799'999));
  EXPECT_EQ(gate.Status(), ActivityCtrlMan::kLocked);
  EXPECT_TRUE(gate.MatchStep(S - 1));
  EXPECT_EQ(gate.Status(), ActivityCtrlMan::kLocked);
  EXPECT_TRUE(gate.MatchStep(S));
  EXPECT_EQ(gate.Status(), ActivityCtrlMan::kStarted);
}

// A group workout: released at the start, then the own bike waits for the coach (riding time
// from the coach's recorded times meanwhile) and joins it once its state arrives; the virtual
// coach itself searches for nobody.
class GroupControlTest : public RaceControlTest, public ::testing::WithParamInterface<bool> {};

TEST_P(GroupControlTest, FindsTheCoachAfterTheStart) {
  const bool selfIsCoach = GetParam();
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  BikeManager* bm = MakeDriver(world.net);
  bm->matchType = MatchType::TeamWorkout;
  devices.power = 200;
  loop().RunFrame(1 / 60.0);
  ASSERT_NE(bm->primaryBike, nullptr);
  EventManager::currentUserId = [selfIsCoach] { return selfIsCoach ? 12u : 1001u; };
  SelectRace(2, 0);
  em.selectedInfo->type = "regiment";
  em.selectedInfo->matchInfo.reset();
  RegimentEventInfo reg;
  reg.coach = 12;
  reg.virtualCoachID = 12;
  em.selectedInfo->regimentInfo = reg;
  ctl.Init(*bm, MatchType::TeamWorkout);
  loop().RunFor(4);
  EXPECT_EQ(ctl.Status(), ActivityCtrlMan::kStarted);
  EXPECT_FALSE(ctl.findTargetPlayer);
  if (!selfIsCoach) {
    EXPECT_FLOAT_EQ(bm->primaryBike->PowerRidingTime(), 0.0f);  // no coach times yet
  }
  // The coach appears: 500 m ridden, 95 s of riding time.
  proto::MsgRidingState coach = biketest::State(bm->ServerNow(), 8, 0, 300, 1, true, 2, true, 200);
  coach.set_id(12);
  coach.set_totaldistance(500);
  coach.set_ridingtime(95);
  bm->OnRidingState(coach);
  loop().RunFrames(3);
  EXPECT_EQ(ctl.findTargetPlayer, !selfIsCoach);
  if (!selfIsCoach) {
    EXPECT_EQ(bm->lastRidingTime, 95);
    EXPECT_FLOAT_EQ(bm->primaryBike->PowerRidingTime(), 95.0f);
    EXPECT_FLOAT_EQ(ctl.startDistance, 500.0f);
  }
  EventManager::currentUserId = nullptr;
}

INSTANTIATE_TEST_SUITE_P(RiderAndVirtualCoach, GroupControlTest, ::testing::Bool());

// A series race: held until the scene is loaded and the start sequence asked for, released
// 10 s later with the device check; a resumed ride (3 s or more ridden) is not held.
TEST_F(RaceControlTest, SeriesRaceHeldForTheStartSequence) {
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  auto gcRoot = engine::GameObject::Create("GameController");
  auto* gc = gcRoot->AddComponent<GameController>();
  gc->sceneLoaded = false;
  int sequences = 0, deviceChecks = 0;
  auto token = gc->tinyMsgHub.Subscribe<PlayStartGameVideoMessage>(
      [&](const PlayStartGameVideoMessage&) { ++sequences; });
  ActivityCtrlMan::hooks.checkBlankDevice = [&] { ++deviceChecks; };
  BikeManager* bm = MakeDriver(world.net);
  bm->matchType = MatchType::Competition;
  devices.power = 250;
  loop().RunFrame(1 / 60.0);
  ASSERT_NE(bm->primaryBike, nullptr);
  MBike* own = bm->primaryBike;
  ctl.Init(*bm, MatchType::Competition);
  loop().RunFor(3);
  EXPECT_EQ(sequences, 0);
  EXPECT_TRUE(own->lockSpeed);
  gc->sceneLoaded = true;
  loop().RunFrames(2);
  EXPECT_EQ(sequences, 1);
  loop().RunFor(9.5);
  EXPECT_TRUE(own->lockSpeed);  // still held during the sequence
  EXPECT_EQ(deviceChecks, 0);
  loop().RunFor(1);
  EXPECT_EQ(deviceChecks, 1);
  EXPECT_FALSE(own->lockSpeed);
  // Resumed: the ride goes on at once.
  ActivityCtrlMan again;
  bm->statsData.ridingTime = 40;
  again.Init(*bm, MatchType::Competition);
  loop().RunFor(2);
  EXPECT_EQ(sequences, 1);
  EXPECT_FALSE(own->lockSpeed);
  gc->tinyMsgHub.Unsubscribe(token);
  root->GetComponent<BikeManager>()->StopAllCoroutines();
}

// A music race holds the bike and keeps the statistics empty until the race starts; from the
// start it counts afresh: distance, statistics and a new record.
TEST_F(RaceControlTest, MusicRaceCountsFromItsStart) {
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  BikeManager* bm = MakeDriver(world.net);
  bm->matchType = MatchType::MusicMatch;
  devices.power = 250;
  loop().RunFrame(1 / 60.0);
  ASSERT_NE(bm->primaryBike, nullptr);
  MBike* own = bm->primaryBike;
  own->bikeController->accumulateDistance = 80;  // metres before the race control begins
  bool started = false;
  ActivityCtrlMan::hooks.musicMatchStarted = [&] { return started; };
  const int startsBefore = record.starts;
  ctl.Init(*bm, MatchType::MusicMatch);
  EXPECT_TRUE(ctl.eventInitFinish);
  loop().RunFor(1.5);
  EXPECT_EQ(ctl.Status(), ActivityCtrlMan::kLocked);
  EXPECT_TRUE(own->lockSpeed);
  EXPECT_EQ(record.starts, startsBefore);
  started = true;
  loop().RunFor(1.1);
  EXPECT_EQ(ctl.Status(), ActivityCtrlMan::kStarted);
  EXPECT_FALSE(own->lockSpeed);
  EXPECT_EQ(record.starts, startsBefore + 1);
  EXPECT_LT(own->AccumulateDistance(), 10.0f);  // counted from the start
  root->GetComponent<BikeManager>()->StopAllCoroutines();
}

// A music class whose rider stays alone in the nearby list waits 60 s and then follows the
// rider's own bike.
TEST_F(RaceControlTest, MusicClassAloneFollowsItselfAfterAMinute) {
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  BikeManager* bm = MakeDriver(world.net);
  bm->matchType = MatchType::MusicWorkout;
  loop().RunFrame(1 / 60.0);
  ASSERT_NE(bm->primaryBike, nullptr);
  ctl.Init(*bm, MatchType::MusicWorkout);
  loop().RunFor(5);
  EXPECT_FALSE(ctl.findTargetPlayer);  // no nearby list yet
  proto::MsgUserPositionsMessage list;
  list.set_servertimesec(1);
  list.add_positions()->set_id(bm->user.id);
  bm->nearByDatas = list;
  loop().RunFor(50);
  EXPECT_FALSE(ctl.findTargetPlayer);  // still waiting for a second rider
  ASSERT_TRUE(loop().RunUntil([&] { return ctl.findTargetPlayer; }, 20));
  root->GetComponent<BikeManager>()->StopAllCoroutines();
}

TEST_F(RaceControlTest, RoomRaceWarnsFiveMinutesBeforeAndEndsAtTheClose) {
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  BikeManager* bm = MakeRoomDriver(world.net);
  RaceRecord room = RoomRecord(3600);
  std::vector<std::string> toasts;
  int quits = 0, discards = 0;
  ActivityCtrlMan::hooks.roomRecord = [&] { return std::optional<RaceRecord>(room); };
  ActivityCtrlMan::hooks.toast = [&](const std::string& t) { toasts.push_back(t); };
  ActivityCtrlMan::hooks.forceQuit = [&] { ++quits; };
  ActivityCtrlMan::hooks.discardRideAndExit = [&] { ++discards; };
  ctl.Init(*bm, MatchType::DateRidingMatch);
  root->GetComponent<BikeManager>()->StopAllCoroutines();
  const int64_t S = room.start_at * 1000;
  struct Row {
    int64_t at;
    size_t toasts;
    bool closed;
  } rows[] = {
      {S - 10, 0, false},        {S, 0, false},  // locked, then started
      {S + 3'299'999, 0, false}, {S + 3'300'000, 1, false},
      {S + 3'600'000, 1, false}, {S + 3'600'001, 2, true},
      {S + 3'700'000, 2, true},
  };
  for (const Row& r : rows) {
    EXPECT_TRUE(ctl.RoomMatchStep(r.at));
    EXPECT_EQ(toasts.size(), r.toasts) << r.at - S;
    EXPECT_EQ(ctl.matchClose, r.closed) << r.at - S;
  }
  // Closed with less than 500 m: the ride is not kept, the rider is told why, once.
  EXPECT_EQ(discards, 1);
  EXPECT_EQ(quits, 0);
}

// A room or a race whose record names no least time has no closing time: neither the warning
// nor the close ever comes, however long after the start (a closing time of 0 s would close
// the ride at its start).
TEST_F(RaceControlTest, ARecordWithoutALeastTimeNeverWarnsNorCloses) {
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  BikeManager* bm = MakeRoomDriver(world.net);
  RaceRecord room = RoomRecord(0);
  int toasts = 0, quits = 0, discards = 0;
  ActivityCtrlMan::hooks.roomRecord = [&] { return std::optional<RaceRecord>(room); };
  ActivityCtrlMan::hooks.toast = [&](const std::string&) { ++toasts; };
  ActivityCtrlMan::hooks.forceQuit = [&] { ++quits; };
  ActivityCtrlMan::hooks.discardRideAndExit = [&] { ++discards; };
  ctl.Init(*bm, MatchType::DateRidingMatch);
  root->GetComponent<BikeManager>()->StopAllCoroutines();
  const int64_t S = room.start_at * 1000;
  for (int64_t at : {S, S + 1, S + 300'000, S + 36'000'000}) {
    EXPECT_TRUE(ctl.RoomMatchStep(at));
    EXPECT_FALSE(ctl.matchClose) << at - S;
    EXPECT_FALSE(ctl.matchFiveMinClose) << at - S;
  }
  EXPECT_EQ(toasts, 0);
  EXPECT_EQ(quits + discards, 0);
  // The same for an organised race: its closing checks stay false long after its start.
  ActivityCtrlMan::hooks.roomRecord = nullptr;
  bm->matchType = MatchType::Match;
  SelectRace(-60, 2000, 0);
  ctl.Init(*bm, MatchType::Match);
  root->GetComponent<BikeManager>()->StopAllCoroutines();
  int64_t now = em.selectedInfo->start_at * 1000 + 36'000'000;
  ActivityCtrlMan::serverNow = [&now] { return now; };
  EXPECT_FALSE(ctl.CheckMatchClose());
  EXPECT_FALSE(ctl.CheckFiveMinutesToClose());
  SelectRace(-60, 2000, 600);  // a least time of 10 min: both are due an hour after the start
  now = em.selectedInfo->start_at * 1000 + 3'600'000;
  EXPECT_TRUE(ctl.CheckMatchClose());
  EXPECT_TRUE(ctl.CheckFiveMinutesToClose());
  ActivityCtrlMan::serverNow = nullptr;
}

}  // namespace
}  // namespace quorin
