/*
 * Records short rides through RideRecorder and a QuorinSTManager, then reads the stream file back
 * and compares its entry types and stored values. The recorder lives in an inner block, so its
 * destructor has run before the file is read, while the manager outlives it and still answers for
 * the session. The file path is taken after Start, which begins the recording. Expected lists hold
 * the entry type numbers in file order, so an entry added, lost or moved by the recorder changes
 * them.
 */
#include "records/RideRecorder.h"

#include <gtest/gtest.h>

#include "devices/bridge/BLEBridge.h"
#include "records/RecordTestSupport.h"
#include "records/upload/RidingRecord.h"
#include "ride/bike/RideContext.h"
#include "shell/GameController.h"

namespace quorin {
namespace {

using recordtest::ReadAll;
using recordtest::ReadEntries;

class RecorderTest : public recordtest::RecordSessionTest {};

TEST_F(RecorderTest, AFreeRideWorkoutWritesItsEntriesInRideOrder) {
  state.matchType = MatchType::FreeRide;
  state.freeRideInfo = {{"name", "Lakeside"}};
  QuorinSTManager man;
  std::string path;
  {
    RideRecorder rec(man);
    RideRestoreContext ctx;
    ctx.matchType = MatchType::FreeRide;
    ctx.freeRideLid = "lid-9";
    ctx.projection.kind = MapProjection::Kind::RealRoute;
    // A fixed place for the whole ride makes the stored coordinates predictable below.
    ctx.projection.location = [] { return std::pair<double, double>{45.5, -73.5}; };
    ASSERT_EQ(rec.Start(nowMs, ctx).outcome, RestoredRide::Outcome::NewRecording);
    path = man.FullName();
    for (int i = 0; i < 4; ++i) {
      // The lap changes before second 2 is written: samples 0 and 1 come before the lap end,
      // samples 2 and 3 after the new lap start. At 8 m a second that gives laps of 16 m and 8 m,
      // 24 m in all.
      if (i == 2) {
        rec.LapEnd(LapTotals{.t = nowMs + 2000, .lapTimeMs = 2000, .distance = 16, .ridingTime = 2});
        rec.LapStart(nowMs + 2000);
      }
      rec.Second(RideSecond{.t = nowMs + i * 1000, .power = 200, .speed = 8, .distance = 8.0f * i, .routeId = 3});
      if (i == 1) {
        // The shifter's gear entry reaches the record through the device hub's writer.
        DeviceEventEntry gear;
        gear.Uuid = "Z1";
        gear.Type = 43;
        gear.GearChangeData = 0x0102050Bu;  // rear 5 of 11, front 1 of 2
        gear.Timestamp = (nowMs + 1500) / 1000;
        ASSERT_TRUE(BLEBridge::hooks.recordWriter);
        BLEBridge::hooks.recordWriter(gear);
      }
    }
    ASSERT_TRUE(GameController::writeFreeRideEnd);
    // The hook writes an unfinished end stamped with the ride's clock, and only because the file
    // already holds an open free-ride start.
    GameController::writeFreeRideEnd();  // the rider leaves free ride for another mode
    ASSERT_TRUE(rec.Finish(RideTotals{.t = nowMs + 4000, .distance = 24, .ridingTime = 4},
                           LapTotals{.t = nowMs + 4000, .lapTimeMs = 2000, .distance = 8, .ridingTime = 2}));
    EXPECT_FALSE(rec.Recording());
    rec.Second(RideSecond{.t = nowMs + 5000});  // after the finish: nothing is written
  }
  EXPECT_FALSE(GameController::writeFreeRideEnd);
  auto bytes = ReadAll(path);
  auto e = ReadEntries(bytes);
  ASSERT_TRUE(e.result.ok()) << e.result.error;
  // The reader used up the whole file, so nothing follows the end marker.
  EXPECT_EQ(e.result.consumed, static_cast<int64_t>(bytes.size()));
  // Header 1, activity start 2 and free-ride start 101 come first. Each second is a position 103
  // followed by its sample 4. The gear entry 104 stands after second 1, then lap end 6 and lap
  // start 5. Finish adds the open lap's end 6 and the activity end 3 behind the free-ride end 102.
  EXPECT_EQ(e.types, (std::vector<int>{1, 2, 101, 103, 4, 103, 4, 104, 6, 5, 103, 4, 103, 4, 102, 6, 3}));
  EXPECT_EQ(bytes[bytes.size() - 2], 0);
  EXPECT_EQ(bytes.back(), 0);
  ASSERT_EQ(e.devices.size(), 1u);
  EXPECT_EQ(e.devices[0].type(), 43);
  EXPECT_EQ(static_cast<uint32_t>(e.devices[0].gear_change_data()), 0x0102050Bu);
  EXPECT_EQ(e.devices[0].timestamp(), static_cast<int32_t>((nowMs + 1500) / 1000));
  EXPECT_EQ(e.instants[3].routeid(), 3u);
  // Distance is stored in hundredths of a metre: 8 m times 3 is 24 m, so 2400.
  EXPECT_EQ(e.records[3].distance(), 2400);
  // Degrees become 32-bit semicircles, 2^31 to 180 degrees; the cast drops the fraction, so
  // 542836157.5 is stored as 542836157.
  EXPECT_EQ(e.records[3].positionlat(), static_cast<int32_t>(45.5 * 11930465.0));
  EXPECT_EQ(e.records[3].positionlong(), static_cast<int32_t>(-73.5 * 11930465.0));
}

// The free-ride end closes the free-ride start and nothing else: relaxed and music free rides
// write no start, so their uploads write no end; a free ride ends once.
TEST_F(RecorderTest, AFreeRideEndFollowsOnlyItsOwnStart) {
  struct Case {
    MatchType mode;
    int endsAsked;
    std::vector<int> types;
  };
  // The free ride asks for its end twice but expects one 102: after the first, the starts and ends
  // in the file balance, so the second call writes nothing.
  for (const Case& c : std::vector<Case>{{MatchType::FreeRide, 2, {1, 2, 101, 103, 4, 102, 3}},
                                         {MatchType::MusicFreeRide, 1, {1, 2, 103, 4, 3}},
                                         {MatchType::Relax, 1, {1, 2, 103, 4, 3}}}) {
    state.matchType = c.mode;
    QuorinSTManager man;
    std::string path;
    {
      RideRecorder rec(man);
      RideRestoreContext ctx;
      ctx.matchType = c.mode;
      ctx.freeRideLid = "2";
      ASSERT_EQ(rec.Start(nowMs, ctx).outcome, RestoredRide::Outcome::NewRecording);
      path = man.FullName();
      rec.Second(RideSecond{.t = nowMs + 1000, .power = 200, .speed = 8, .routeId = 1});
      for (int i = 0; i < c.endsAsked; ++i) rec.FreeRideEnd(nowMs + 1500, true);
      ASSERT_TRUE(rec.Finish(RideTotals{.t = nowMs + 2000, .distance = 8, .ridingTime = 2}, std::nullopt));
    }
    auto e = ReadEntries(ReadAll(path));
    ASSERT_TRUE(e.result.ok()) << e.result.error;
    EXPECT_EQ(e.types, c.types) << static_cast<int>(c.mode);
    // File names carry the start time and the cases share nowMs, so the file is removed before the
    // next case.
    std::filesystem::remove(path);
  }
}

TEST_F(RecorderTest, OneClockNamesStampsAndDatesTheWholeFile) {
  // The ride's clock runs 400 days behind the machine's: every part of the file follows the ride.
  const int64_t rideNow = 1733000000000LL;
  RideClock::Set([&] { return rideNow; });
  // The recorder prefers this hook over RideClock, so it is emptied to let the clock set above
  // count.
  QuorinSTManager::hooks.now = nullptr;
  QuorinSTManager man;
  std::string path;
  {
    RideRecorder rec(man);
    RideRestoreContext ctx;
    ctx.matchType = MatchType::FreeRide;
    ASSERT_EQ(rec.Start(rideNow, ctx).outcome, RestoredRide::Outcome::NewRecording);
    path = man.FullName();
    rec.Second(RideSecond{.t = rideNow + 1000, .power = 180, .speed = 7});
    ASSERT_TRUE(rec.Finish(RideTotals{.t = rideNow + 2000, .distance = 7, .ridingTime = 2}, std::nullopt));
  }
  // The clock function refers to a local of this test and must be gone before that local is.
  RideClock::Set(nullptr);
  EXPECT_NE(path.find("MATCH_123456-" + FormatRecordTime(rideNow) + "-log.st"), std::string::npos) << path;
  EXPECT_EQ(man.startStamp, rideNow);
  auto e = ReadEntries(ReadAll(path));
  ASSERT_TRUE(e.result.ok()) << e.result.error;
  ASSERT_EQ(e.headers.size(), 1u);
  EXPECT_EQ(e.headers[0].timestamp(), static_cast<uint32_t>(rideNow / 1000));
  ASSERT_EQ(e.records.size(), 1u);
  // Samples count whole seconds from the file's start and position entries count milliseconds, so
  // the same moment reads 1 here and 1000 below.
  EXPECT_EQ(e.records[0].timestampoffset(), 1u);
  EXPECT_EQ(e.instants[0].msecoffset(), 1000);
  // The summary's date is the file name's date.
  RidingRecord summary;
  summary.startRidingTime = rideNow;
  summary.localfitName = path;
  auto j = nlohmann::json::parse(summary.Generate({}));
  EXPECT_EQ(j["date"], FormatRecordTime(rideNow).substr(0, 10));
}

}  // namespace
}  // namespace quorin
