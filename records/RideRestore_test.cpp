#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "records/RecordTestSupport.h"
#include "records/RecordStrictCheck.h"
#include "records/RideRecorder.h"
#include "records/crash_writer/SimRide.h"
#include "records/RideRestoreApply.h"
#include "engine/MainLoop.h"
#include "ride/bike/FixRouteControl.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/driver/RideTestSupport.h"
#include "ride/routes/FixtureWorld.h"

namespace quorin {
namespace {

namespace fs = std::filesystem;
using recordtest::ReadAll;
using recordtest::ReadEntries;

RideSecond FromSim(const sim::SimSample& s) {
  RideSecond r;
  r.t = s.t;
  r.power = s.power;
  r.speed = s.speed;
  r.cadence = s.cadence;
  r.heart = s.heart;
  r.distance = s.distance;
  r.elevation = s.elevation;
  r.slope = s.slope;
  r.posx = s.posx;
  r.posz = s.posz;
  r.routeId = s.road;
  r.direction = s.direction;
  r.roadDistance = s.roadDistance;
  r.coachRidingTime = s.coachRidingTime;
  return r;
}

class RestoreTest : public recordtest::RecordSessionTest {
 protected:
  // Records `seconds` of the simulated ride (speed changed by `speed` when given) and leaves
  // the app as a crash would: file open, manifest in place. Returns the file.
  std::string RecordAndCrash(int seconds, MatchType mode = MatchType::Relax, std::optional<float> speed = {},
                             std::function<void(RideRecorder&)> more = {}) {
    state.matchType = mode;
    state.freeRideInfo = {{"name", "Lakeside"}};
    QuorinSTManager man;
    {
      RideRecorder rec(man);
      RideRestoreContext ctx;
      ctx.matchType = mode;
      ctx.connectMode = connectMode;
      ctx.freeRideLid = "lid-9";
      EXPECT_EQ(rec.Start(nowMs, ctx).outcome, RestoredRide::Outcome::NewRecording);
      for (int i = 0; i < seconds; ++i) {
        auto s = FromSim(sim::SimRideSample(nowMs, i));
        if (speed) s.speed = *speed;
        rec.Second(s);
      }
      if (more) more(rec);
    }
    return man.FullName();
  }
  // The home page's choice to resume, then the next ride start at `at`.
  RestoredRide Resume(QuorinSTManager& man, int64_t at, MatchType mode = MatchType::Relax) {
    QuorinSTManager home;
    EXPECT_TRUE(home.ParseManiFest());
    QuorinSTManager::restoreLastUnfinish = true;
    RideRestoreContext ctx;
    ctx.matchType = mode;
    ctx.connectMode = connectMode;
    ctx.freeRideLid = "lid-9";
    ctx.targetPosX = 5;
    return man.TryToRestoreRecordInGame(at, ctx);
  }
};

TEST_F(RestoreTest, TornTailIsCutAndTheRideContinuesAfterQuietSeconds) {
  std::string path = RecordAndCrash(120);
  auto whole = ReadAll(path);
  std::ofstream(path, std::ios::app | std::ios::binary) << std::string("\x04\x32\x08", 3);  // half an entry
  int64_t last = sim::SimRideSample(nowMs, 119).t;
  int64_t back = last + 10000;

  QuorinSTManager man;
  auto r = Resume(man, back);
  ASSERT_EQ(r.outcome, RestoredRide::Outcome::Restored) << r.error;
  EXPECT_FALSE(QuorinSTManager::restoreLastUnfinish);
  ASSERT_EQ(r.samples.size(), 122u);
  auto s50 = sim::SimRideSample(nowMs, 50);
  EXPECT_FLOAT_EQ(r.samples[50].power, static_cast<float>(static_cast<int>(s50.power)));
  EXPECT_EQ(r.samples[50].timeMs, s50.t);
  EXPECT_EQ(r.samples[120].timeMs, last + 1000);
  EXPECT_EQ(r.samples[121].timeMs, back - 1000);
  EXPECT_TRUE(r.samples[121].keyPoint);
  EXPECT_FLOAT_EQ(r.samples[121].distance, r.accumulatedDistance);
  EXPECT_NEAR(r.accumulatedDistance, sim::SimRideSample(nowMs, 119).distance, 0.01);
  EXPECT_EQ(r.routeId, sim::SimRideSample(nowMs, 119).road);
  ASSERT_EQ(r.positions.size(), 120u);
  EXPECT_EQ(r.positions[119].routeId, r.routeId);
  EXPECT_EQ(r.positions[119].offsetMs, static_cast<int32_t>(last - nowMs));
  EXPECT_EQ(r.energy.size(), 120u);
  EXPECT_EQ(r.ridingTime, 119);  // the first second stood still
  EXPECT_TRUE(r.startRacingClock);

  // The file: everything whole from before, then the resume stamp and two quiet seconds.
  auto bytes = ReadAll(path);
  ASSERT_GT(bytes.size(), whole.size());
  EXPECT_TRUE(std::equal(whole.begin(), whole.end(), bytes.begin()));
  auto e = ReadEntries(bytes);
  ASSERT_TRUE(e.result.ok()) << e.result.error;
  EXPECT_EQ(e.result.consumed, static_cast<int64_t>(bytes.size()));
  std::vector<int> tail(e.types.end() - 5, e.types.end());
  EXPECT_EQ(tail, (std::vector<int>{100, 103, 4, 103, 4}));
  EXPECT_EQ(e.stamps[0].timestamp(), static_cast<uint64_t>(back));
  EXPECT_EQ(e.records.back().power(), 0);
  EXPECT_EQ(e.records.back().timestampoffset(), static_cast<uint32_t>((back - 1000 - nowMs) / 1000));

  // And it keeps recording into the same file.
  RideRecorder rec(man);
  rec.Second(FromSim(sim::SimRideSample(nowMs, 130)));
  ASSERT_TRUE(rec.Finish(RideTotals{.t = back + 2000}, std::nullopt));
  auto done = ReadEntries(ReadAll(path));
  ASSERT_TRUE(done.result.ok());
  EXPECT_EQ(done.records.size(), 123u);
  EXPECT_EQ(done.types.back(), 3);
}

// The restored ride goes into the running ride: its statistics, racing time and clock, and the
// bike back on its road with the distance and riding times of the first part.
TEST_F(RestoreTest, ARestoredRideContinuesInTheRideDriver) {
  std::string path = RecordAndCrash(120);
  int64_t back = sim::SimRideSample(nowMs, 119).t + 10000;
  QuorinSTManager man;
  RestoredRide r = Resume(man, back);
  ASSERT_EQ(r.outcome, RestoredRide::Outcome::Restored) << r.error;
  r.routeId = 1;  // the fixture world's road stands for the simulated ride's
  r.roadDistance = 40;
  r.direction = false;

  RideClock::Set([] { return ridetest::kLocalEpoch + static_cast<int64_t>(engine::MainLoop::Get().Time() * 1000); });
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  ridetest::FakeSession session;
  ridetest::FakeDevices devices;
  ridetest::FakeRecord record;
  auto root = engine::GameObject::Create("Ride");
  auto* bm = root->AddComponent<BikeManager>();
  bm->routeNet = world.net;
  bm->session = &session;
  bm->devices = &devices;
  bm->record = &record;
  bm->matchType = MatchType::Relax;
  bm->spawnBots = false;
  bm->user.weight = 70;
  loop().RunFrame(1 / 60.0);
  ASSERT_TRUE(bm->primaryBike);
  EXPECT_FALSE(RideRestoreApply::Apply(RestoredRide{}, *bm));  // a new recording changes nothing
  EXPECT_TRUE(bm->statsData.powerlst.empty());

  ASSERT_TRUE(RideRestoreApply::Apply(r, *bm));
  EXPECT_EQ(bm->statsData.powerlst.size(), r.samples.size());
  EXPECT_FLOAT_EQ(bm->statsData.AccumulateDistance(), r.accumulatedDistance);
  // Seconds 2 to 119 each follow a moving second (the first stood still), the quiet ones do not.
  EXPECT_FLOAT_EQ(bm->statsData.ridingTime, 118);
  // From the first movement (second 1) to the return 10 s after second 119: 128 s.
  EXPECT_FLOAT_EQ(bm->statsData.ctx.lastRacingTime, 128);
  EXPECT_GT(bm->startRidingTime, 0);  // the racing clock runs on
  MBike* me = bm->primaryBike;
  EXPECT_FLOAT_EQ(me->AccumulateDistance(), r.accumulatedDistance);
  EXPECT_FALSE(me->bikeController->direction);
  EXPECT_FLOAT_EQ(me->bikeController->startDistance, 40);
  EXPECT_FLOAT_EQ(me->PowerRidingTime(), static_cast<float>(r.samples.back().coachRidingTime));
  // The driver goes before the session, devices and record it points at.
  engine::GameObject::DestroyImmediate(root.get());
  root.reset();
  RideClock::Set(nullptr);
}

// However the clock stands at the return, the finished file keeps one clock that only goes
// forward: a clock behind the saved ride's last second (set back, or the run before rode ahead
// of the machine's clock) goes on from that second; time away is bracketed by quiet seconds.
TEST_F(RestoreTest, TheResumedRecordKeepsOneClockWhereverTheClockStandsAtTheReturn) {
  struct Case {
    const char* name;
    int64_t backAfterStart;  // the return, ms after the ride's start (the last sample: 119 s)
    int64_t behind;          // how far the file's clock runs ahead of the ride's from then on
  };
  for (const Case& c : {Case{"a minute behind", 60000, 60000}, Case{"at the start", 0, 120000},
                        Case{"away 10 s", 129037, 0}}) {
    nowMs += 3600000;  // each case a ride of its own
    std::string path = RecordAndCrash(120, MatchType::FreeRide);
    const int64_t back = nowMs + c.backAfterStart;
    QuorinSTManager man;
    RestoredRide r = Resume(man, back, MatchType::FreeRide);
    ASSERT_EQ(r.outcome, RestoredRide::Outcome::Restored) << c.name << ": " << r.error;
    // Handed back on the ride's clock: the saved seconds come before the return.
    EXPECT_EQ(r.fileStartMs, nowMs - c.behind) << c.name;
    EXPECT_LT(r.samples.back().timeMs, back) << c.name;
    EXPECT_EQ(r.samples[50].timeMs, sim::SimRideSample(nowMs, 50).t - c.behind) << c.name;
    {
      RideRecorder rec(man);
      for (int i = 0; i < 5; ++i) rec.Second(FromSim(sim::SimRideSample(back, i)));
      ASSERT_TRUE(rec.Finish(RideTotals{.t = back + 5000}, std::nullopt)) << c.name;
    }
    auto e = ReadEntries(ReadAll(path));
    ASSERT_FALSE(e.stamps.empty()) << c.name;
    EXPECT_EQ(e.stamps[0].timestamp(), static_cast<uint64_t>(back + c.behind)) << c.name;
    std::ifstream in(path, std::ios::binary);
    std::string listed;
    for (const auto& b : RecordStrictCheck::Check(in, {path, std::nullopt})) listed += RecordStrictCheck::Describe(b) + "\n";
    EXPECT_EQ(listed, "") << c.name;
  }
}

TEST_F(RestoreTest, FinishedFileIsCutAtItsActivityEnd) {
  std::string path = RecordAndCrash(30);
  // Rewrite the ending by hand: ActEnd then the end marker after the samples.
  auto whole = ReadAll(path);
  {
    std::string err;
    auto f = RecordFile::Open(path, RecordFile::Mode::Append, &err);
    QuorinSTEncoder enc(f.get(), nowMs);
    enc.WriteActEnd(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, nowMs + 31000, 0);
    enc.WriteEndMarker();
  }
  QuorinSTManager man;
  auto r = Resume(man, nowMs + 32000);
  ASSERT_EQ(r.outcome, RestoredRide::Outcome::Restored) << r.error;
  EXPECT_EQ(r.samples.size(), 30u);  // 2 s away: no quiet seconds
  auto e = ReadEntries(ReadAll(path));
  ASSERT_TRUE(e.result.ok());
  EXPECT_EQ(std::count(e.types.begin(), e.types.end(), 3), 0);
  EXPECT_EQ(e.types.back(), 100);
  EXPECT_EQ(ReadAll(path).size(), whole.size() + 2 + e.stamps[0].ByteSizeLong());
}

TEST_F(RestoreTest, HeaderOnlyFreeRideGetsItsStartEntries) {
  state.matchType = MatchType::FreeRide;
  state.freeRideInfo = {{"name", "Lakeside"}};
  {
    QuorinSTManager man;
    ASSERT_TRUE(man.Init("123456"));
  }
  QuorinSTManager man;
  auto r = Resume(man, nowMs + 60000, MatchType::FreeRide);
  ASSERT_EQ(r.outcome, RestoredRide::Outcome::Restored) << r.error;
  ASSERT_EQ(r.samples.size(), 1u);
  EXPECT_EQ(r.samples[0].timeMs, 0);
  auto e = ReadEntries(ReadAll(man.FullName()));
  EXPECT_EQ(e.types, (std::vector<int>{1, 100, 2, 101}));
  // Never moved: the racing clock counts from the file's start.
  EXPECT_EQ(r.racingTimeMs, 60000);
}

TEST_F(RestoreTest, EndedFreeRideContinuesAsRelax) {
  std::string path = RecordAndCrash(20, MatchType::FreeRide, {}, [&](RideRecorder& rec) {
    rec.FreeRideEnd(nowMs + 20500, false);
  });
  QuorinSTManager man;
  auto r = Resume(man, nowMs + 21000, MatchType::FreeRide);
  ASSERT_EQ(r.outcome, RestoredRide::Outcome::Restored) << r.error;
  EXPECT_TRUE(r.challengeEnd);
  EXPECT_TRUE(r.continueAsRelax);
  EXPECT_FALSE(r.startRacingClock);
  auto e = ReadEntries(ReadAll(path));
  EXPECT_EQ(std::count(e.types.begin(), e.types.end(), 101), 1);  // no second ChallengeStart
}

TEST_F(RestoreTest, RacingTimeCountsTheTimeAway) {
  // Moved from the second second on, left after 10 minutes, back 5 minutes later.
  RecordAndCrash(600);
  QuorinSTManager man;
  auto r = Resume(man, nowMs + 900000);
  ASSERT_EQ(r.outcome, RestoredRide::Outcome::Restored) << r.error;
  EXPECT_EQ(r.racingTimeMs, 900000 - 1037);
  EXPECT_FLOAT_EQ(man.lastRacingTime, (900000 - 1037) / 1000.0f);
}

TEST_F(RestoreTest, RowingStrokesAreRestored) {
  connectMode = ConnectMode::Rower;
  std::string path = RecordAndCrash(0, MatchType::FreeRow);
  {
    std::string err;
    auto f = RecordFile::Open(path, RecordFile::Mode::Append, &err);
    QuorinSTEncoder enc(f.get(), nowMs);
    for (int i = 0; i < 60; ++i) {
      enc.WriteQuorinInstantMsg(nowMs + i * 1000, 1, true, i * 4.0f, i, 0, ElectricEnergyStatus::NUll);
      enc.WriteRecord(120, 4, 24, 130, i * 4.0f, 0, 0, nowMs + i * 1000, 0, 0, nullptr, nullptr);
    }
  }
  QuorinSTManager man;
  auto r = Resume(man, nowMs + 61000, MatchType::FreeRow);
  ASSERT_EQ(r.outcome, RestoredRide::Outcome::Restored) << r.error;
  ASSERT_EQ(r.samples.size(), 60u);
  EXPECT_EQ(r.totalStrokes, 24u);
  EXPECT_FLOAT_EQ(r.samples[10].strokeRate, 24);
  EXPECT_EQ(r.samples[29].strokeCount, 12u);
}

TEST_F(RestoreTest, FailedRestoreKeepsTheSavedRideAndTellsTheRider) {
  std::string path = RecordAndCrash(10);
  auto bytes = ReadAll(path);
  bytes[bytes.size() - 5] = 0xFF;  // inside the last record's body
  bytes[bytes.size() - 4] = 0xFF;
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::string manifest = recordtest::ReadText(ManifestPath());
  QuorinSTManager man;
  auto r = Resume(man, nowMs + 20000);
  EXPECT_EQ(r.outcome, RestoredRide::Outcome::RestoreFailed);
  EXPECT_FALSE(r.error.empty());
  EXPECT_FALSE(man.duringRecording);
  EXPECT_FALSE(QuorinSTManager::restoreLastUnfinish);
  EXPECT_EQ(ReadAll(path), bytes);
  EXPECT_EQ(recordtest::ReadText(ManifestPath()), manifest);
  ASSERT_EQ(told.size(), 1u);

  // A saved ride of the other machine is refused before its file is touched.
  connectMode = ConnectMode::Rower;
  QuorinSTManager rower;
  r = Resume(rower, nowMs + 20000);
  EXPECT_EQ(r.outcome, RestoredRide::Outcome::RestoreFailed);
  EXPECT_EQ(ReadAll(path), bytes);
  EXPECT_EQ(told.size(), 2u);

  // A manifest naming a file elsewhere never has that file cut.
  connectMode = ConnectMode::Bicycle;
  std::string elsewhere = data_path() + "/MATCH_other-log.st";
  fs::copy_file(path, elsewhere);
  QuorinSTManager::lastFilePath = elsewhere;
  QuorinSTManager::savedManifest.lastSTFile = elsewhere;
  QuorinSTManager::restoreLastUnfinish = true;
  QuorinSTManager other;
  r = other.TryToRestoreRecordInGame(nowMs + 20000, {});
  EXPECT_EQ(r.outcome, RestoredRide::Outcome::RestoreFailed);
  EXPECT_NE(r.error.find("outside"), std::string::npos);
  EXPECT_EQ(ReadAll(elsewhere), bytes);
}

TEST_F(RestoreTest, NewRecordingThatCannotBeCreatedTellsTheRider) {
  fs::create_directories(RiderFolder());
  std::ofstream(RiderFolder() + "/records") << "not a folder";
  QuorinSTManager man;
  RideRecorder rec(man);
  auto r = rec.Start(nowMs, {});
  EXPECT_EQ(r.outcome, RestoredRide::Outcome::NoRecord);
  EXPECT_FALSE(rec.Recording());
  EXPECT_EQ(told.size(), 1u);
  rec.Second({});  // nothing to write to: ignored
}

}  // namespace
}  // namespace quorin
