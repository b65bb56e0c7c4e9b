/*
 * Feeds hand-made samples to the ride recorder and compares its totals, best averages, calories,
 * laps, power limits and zones with numbers worked out in the tests. A helper appends one-second
 * samples that continue from the last stored one, so successive calls in a test build up a single
 * ride and their order matters. Settings, callbacks and the limiter that the recorder consults are
 * set on its `ctx` before or between samples. The last test edits colour tables reached through
 * references and puts them back at the end.
 */
#include "ride/samples/RidingStatusData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/Log.h"
#include "foundation/UtilColor.h"

namespace quorin {
namespace {

// Adds `n` one-second samples of the given values.
void Add(RidingStatusData& s, int n, float power, float speed = 5, float cadence = 0, float heart = 0,
         float elevation = 0) {
  for (int i = 0; i < n; ++i) {
    // Times are in milliseconds and start at 1000000. The first sample has distance 0 whatever its
    // speed, so ten samples at speed 5 end at 45, not 50.
    int64_t t = s.timelst.empty() ? 1000000 : s.timelst.back() + 1000;
    float d = s.distancelst.empty() ? 0 : s.distancelst.back() + speed;
    s.AddOne(power, speed, cadence, heart, d, elevation, t, false, static_cast<int>(s.timelst.size()));
  }
}

TEST(RidingStatusData, BestAveragesAndNormalisedPower) {
  RidingStatusData s;
  Add(s, 4, 100);
  // Four samples cannot fill a five-second window, and -1 marks that there is no value yet.
  EXPECT_EQ(s.GetAvgPowerByType(AvgPowerType::Sec5), -1);
  Add(s, 1, 100);
  EXPECT_FLOAT_EQ(s.GetAvgPowerByType(AvgPowerType::Sec5), 100);
  Add(s, 1, 300);
  // The last five samples are four of 100 and one of 300: 700 / 5 = 140.
  EXPECT_FLOAT_EQ(s.GetAvgPowerByType(AvgPowerType::Sec5), 140);
  EXPECT_EQ(s.GetAVGPower(60), -1);
  EXPECT_EQ(s.GetAVGPower(7), -1);  // not a window

  // The running window forgets what left it: 60 s at 200 after a 300 W spike.
  Add(s, 60, 200);
  // The result is the best window so far, not the latest. The last 60 samples average 200, but the
  // window ending one second earlier still holds the 300 W sample: 12100 / 60 = 201.67.
  float expected60 = (300 + 59 * 200) / 60.0f;
  EXPECT_NEAR(s.GetAVGPower(60), expected60, 1e-3);

  // Normalised power starts at the first powered sample (the 10th) and is first set on the 39th.
  RidingStatusData np;
  Add(np, 9, 0);
  Add(np, 29, 200);
  // 38 samples are in, but only 29 count because the nine leading zeros are left out. The next one
  // makes the 30 that the first value needs.
  EXPECT_EQ(np.NP, 0);
  Add(np, 1, 200);
  EXPECT_NEAR(np.NP, 200, 0.01);
  EXPECT_EQ(np.powerlst_for_NP.size(), 30u);
  Add(np, 100, 200);
  EXPECT_NEAR(np.NP, 200, 0.05);
  // Averages start at the first powered sample; zeros after it count.
  Add(np, 130, 0);
  // 130 samples at 200 W and 130 zeros average 100. Counting the nine leading zeros too would
  // divide by 269 and give about 96.7.
  EXPECT_NEAR(np.AvgPower(false), 200 * 130 / 260.0f, 1e-3);
  EXPECT_EQ(np.startCalIndex, 9);
}

TEST(RidingStatusData, MovingTimeElevationAndEnergy) {
  RidingStatusData s;
  float elev[] = {100, 102, 104, 108, 99};
  float speeds[] = {0, 3, 3, 0, 4};
  for (int i = 0; i < 5; ++i) s.AddOne(0, speeds[i], 0, 0, i * 3.0f, elev[i], 1000 * (i + 1), i == 2, i);
  // The raw rises are 2 + 2 + 4 = 8 and the one raw fall is 9, so the expected 7 and 3.5 are not
  // plain sums of the differences between neighbouring samples.
  EXPECT_FLOAT_EQ(s.totalElevation, 7);
  EXPECT_FLOAT_EQ(s.totalDrop, 3.5f);
  EXPECT_FLOAT_EQ(s.latestElevation, 99);
  EXPECT_FLOAT_EQ(s.ridingTime, 1);  // only the third second had a moving second before it
  EXPECT_EQ(s.keyPointIndexes, std::vector<int>{2});
  // The last distance, 4 * 3 = 12, is divided by the one second of moving time, not by the time
  // between the first and last sample.
  EXPECT_FLOAT_EQ(s.AvgSpeed(false), 12.0f / 1);

  // Clearing restarts the counts but keeps the descent and the moving time.
  s.EmptyData();
  EXPECT_TRUE(s.powerlst.empty());
  EXPECT_FLOAT_EQ(s.totalDrop, 3.5f);
  EXPECT_FLOAT_EQ(s.ridingTime, 1);
  EXPECT_EQ(s.GetAVGPower(5), -1);

  // The readings are running counts, so their differences matter: 3, 17 and 1. The total of 4 is 3
  // + 1; the jump of 17 is left out and the first reading only sets the base.
  for (int c : {500, 503, 520, 521}) s.CalculatecEnergy(c, ElectricEnergyStatus::GenerateElectricity, 100);
  EXPECT_EQ(s.TotalElectricEnergy(), 4);
  s.CalculatecEnergy(0, ElectricEnergyStatus::Unused, 150);
  s.CalculatecEnergy(0, ElectricEnergyStatus::NUll, 150);
  // Two calls passed 150 each, so the total would be 300 if both statuses counted.
  EXPECT_FLOAT_EQ(s.TotalUnusedElectricEnergy(), 150);
}

TEST(RidingStatusData, RealRouteAscentAndItsFailure) {
  RidingStatusData s;
  s.ctx.matchType = MatchType::FitRoute;
  bool fail = false;
  std::string reported;
  // Both lambdas capture locals by reference, so setting `fail` later changes the answer for the
  // next sample without installing a new callback.
  s.ctx.realRouteAscent = [&](std::string* error) -> std::optional<float> {
    if (fail) {
      *error = "no route data";
      return std::nullopt;
    }
    return 42.5f;
  };
  s.ctx.reportElevationError = [&](const std::string& e) { reported = e; };
  Add(s, 1, 0, 0, 0, 0, 10);
  EXPECT_FLOAT_EQ(s.totalElevation, 42.5f);
  fail = true;
  engine::Log::SetEcho(false);
  // The climb from 10 to 30 must not show up: when the route's ascent cannot be had, the last
  // known 42.5 stays and the error text goes to the report callback.
  Add(s, 1, 0, 0, 0, 0, 30);
  engine::Log::SetEcho(true);
  EXPECT_FLOAT_EQ(s.totalElevation, 42.5f);
  EXPECT_EQ(reported, "no route data");
}

TEST(RidingStatusData, BicycleCaloriesFollowTheBestInput) {
  RidingStatusData s;
  s.ctx.user.sex = 0;
  s.ctx.user.age = 30;
  s.ctx.user.weight = 60;
  // The terms add up to about 41.32; divided by 60 and then by 4.186 this gives about 0.1645 for
  // one second.
  float perSecond = (-20.4022f + 0.4472f * 150 - 0.1263f * 60 + 0.074f * 30) / 60 / 4.186f;
  EXPECT_NEAR(s.GetCalorieByHeart(150), perSecond, 1e-5);
  EXPECT_NEAR(perSecond, 0.164, 0.001);
  EXPECT_FALSE(s.IsShowCalorieNumber());

  Add(s, 600, 0, 5, 0, 150);
  EXPECT_NEAR(s.calorie, 600 * perSecond, 0.01);
  EXPECT_TRUE(s.IsShowCalorieNumber());
  Add(s, 1, 200, 5, 0, 150);  // a power meter arrives: the count restarts from power
  // About 98.7 had been counted from the heart rate. It is dropped, not added to, so only this
  // second's 200 / 990 = 0.202 remains.
  EXPECT_NEAR(s.calorie, 200 / 990.0f, 1e-5);
  // The heart rate is still 150 here. Once power has been seen, a powerless second does not fall
  // back to the heart formula, which would add about 0.16.
  Add(s, 1, 0, 5, 0, 150);  // a second without power adds nothing
  EXPECT_NEAR(s.calorie, 200 / 990.0f, 1e-5);
  EXPECT_FALSE(s.haveMaxCalorieInput);
  EXPECT_FALSE(s.IsShowCalorieNumber());

  RidingStatusData hour;
  Add(hour, 3600, 200);
  EXPECT_NEAR(hour.calorie, 3600 * 200 / 990.0f, 0.5);

  // Without power or heart rate the cadence is used: 30 rpm gives nothing, 90 gives 75.4 / 990 =
  // 0.076, and 150 is counted as 120, giving 100.5 / 990 = 0.102.
  struct { float rpm, perSecond; } cadence[] = {{30, 0}, {90, 90 * 8 / 9.55f / 990}, {150, 120 * 8 / 9.55f / 990}};
  for (auto c : cadence) {
    RidingStatusData r;
    Add(r, 1, 0, 5, c.rpm);
    EXPECT_NEAR(r.calorie, c.perSecond, 1e-6) << c.rpm;
  }
}

TEST(RidingStatusData, SpinningBikeCalories) {
  RidingStatusData s;
  s.ctx.connectMode = ConnectMode::SpinningBike;
  s.ctx.user = {};
  s.ctx.user.sex = 1;
  s.ctx.user.weight = 75;
  s.ctx.user.height = 180;
  s.ctx.user.age = 40;
  s.ctx.user.FTP = 200;
  Add(s, 1, 150);
  // Fewer than 10 estimates: the regression gives 0, the simple count wins (two entries).
  EXPECT_EQ(s.list_for_Calorie.size(), 2u);
  EXPECT_NEAR(s.calorie, 150 / 990.0f, 1e-5);
  Add(s, 20, 150);
  float before = s.calorie;
  EXPECT_GT(before, 0);
  Add(s, 15, 0);
  // Taken after exactly 15 zero-power seconds; the five that follow may change neither the
  // calories nor the number of estimates.
  float frozen = s.calorie;
  size_t entries = s.list_for_Calorie.size();
  Add(s, 5, 0);
  EXPECT_FLOAT_EQ(s.calorie, frozen);  // 15 s at 0 W: the regression stops
  EXPECT_EQ(s.list_for_Calorie.size(), entries);
}

TEST(RidingStatusData, LapsAndLapAverages) {
  RidingStatusData s;
  bool stepStartCleared = false;
  s.ctx.clearStepStart = [&] { stepStartCleared = true; };
  // With no lap started, the lap getters return 0, so callers need not check first.
  EXPECT_EQ(s.LapTotalTime(), 0);
  EXPECT_EQ(s.LapMaxPower(), 0);
  s.StartLap(1000000);
  EXPECT_TRUE(stepStartCleared);
  Add(s, 10, 100, 5, 80, 120);
  EXPECT_EQ(s.AvgSpeed(true), 0);  // open lap: not closed yet
  s.EndLap(1010000);
  EXPECT_EQ(s.LapTotalTime(), 10000);
  EXPECT_FLOAT_EQ(s.LapMaxPower(), 100);
  EXPECT_FLOAT_EQ(s.LapAccumulateDistance(), 45);
  EXPECT_FLOAT_EQ(s.AvgPower(true), 100);
  EXPECT_FLOAT_EQ(s.AvgCadence(true), 80);
  // 45 of distance over nine moving seconds gives 5; dividing by the lap's full ten seconds would
  // give 4.5.
  EXPECT_FLOAT_EQ(s.AvgSpeed(true), 5);

  s.StartLap(1010000);
  Add(s, 5, 300, 10, 90, 150);
  s.EndLap(1015000);
  // The ten samples of the first lap precede this one. That count marks where the lap's own
  // samples begin, which keeps the 100 W samples out of its average of 300.
  EXPECT_EQ(s.lapDataDic[2].preListCount, 10);
  EXPECT_FLOAT_EQ(s.LapAccumulateDistance(), 50);
  EXPECT_FLOAT_EQ(s.LapRidingTime(), 5);
  EXPECT_FLOAT_EQ(s.LapMaxPower(), 300);
  EXPECT_FLOAT_EQ(s.AvgPower(true), 300);
  EXPECT_FLOAT_EQ(s.AvgHeartRate(true), 150);
  EXPECT_NEAR(s.LapCalerie(), 5 * 300 / 990.0f, 1e-4);
  // Closing a lap puts the running maximum back to its start value, so the next lap's peak does
  // not inherit this one's 300.
  EXPECT_EQ(s.lapMaxPower, RidingStatusData::kLapMaxStart);
  EXPECT_FLOAT_EQ(s.AvgPower(false), (10 * 100 + 5 * 300) / 15.0f);

  // A stored ride's laps are rebuilt cumulatively.
  RidingStatusData r;
  r.StartLap(0);
  // The arguments describe one lap alone, while the stored entries add up: the second holds 500 +
  // 300 = 800, and the lap getters subtract the previous entry to get 300 back.
  r.RestoreEndLap(60000, 500, 10, 60, 2, 12, 90, 150, 250, 9);
  r.StartLap(60000);
  r.RestoreEndLap(90000, 300, 5, 30, 1, 6, 95, 160, 300, 10);
  EXPECT_FLOAT_EQ(r.lapDataDic[2].lapDistance, 800);
  EXPECT_FLOAT_EQ(r.LapAccumulateDistance(), 300);
  EXPECT_FLOAT_EQ(r.LapCalerie(), 6);
  EXPECT_FLOAT_EQ(r.LapDrop(), 1);
  EXPECT_EQ(r.LapTotalTime(), 30000);
}

// A limiter whose state the test sets directly. Locked power 50 and limited power 400 differ, so
// the returned value shows which rule was applied.
struct FakeLimiter : IPowerLimiter {
  int checks = 0;
  bool lockStatus = false, locked = false, limited = false;
  int lastIn = -1;
  void CheckData() override { ++checks; }
  bool IsLockStatus() const override { return lockStatus; }
  void PowerIn(int p) override { lastIn = p; }
  bool IsLocked() const override { return locked; }
  bool IsLimited() const override { return limited; }
  float LockedPower() const override { return 50; }
  float LimitedPower() const override { return 400; }
};

TEST(RidingStatusData, PowerLimitByMode) {
  FakeLimiter l;
  RidingStatusData s;
  s.ctx.limiter = &l;
  s.ctx.matchType = MatchType::FreeRide;
  l.limited = true;
  EXPECT_FLOAT_EQ(s.CheckPowerLimit(900), 900);  // before the race start
  s.ctx.startRidingTime = 1;
  EXPECT_FLOAT_EQ(s.CheckPowerLimit(900.7f), 400);
  // The limiter takes whole watts, so 900.7 reaches it cut down to 900.
  EXPECT_EQ(l.lastIn, 900);
  s.CheckPowerLimit(900);
  // Several calls have been made by now but the limiter was told to check its data only once, so
  // that check does not run per call.
  EXPECT_EQ(l.checks, 1);
  // `limited` is still true from above, so an unchanged 900 shows that the mode itself bypasses
  // the limit.
  s.ctx.matchType = MatchType::Workout;
  EXPECT_FLOAT_EQ(s.CheckPowerLimit(900), 900);
  s.ctx.matchType = MatchType::Competition;
  s.ctx.seriesEventIsNational = true;
  EXPECT_FLOAT_EQ(s.CheckPowerLimit(900), 900);
  s.ctx.matchType = MatchType::Relax;  // passes unless locked
  EXPECT_FLOAT_EQ(s.CheckPowerLimit(900), 900);
  l.lockStatus = l.locked = true;
  EXPECT_FLOAT_EQ(s.CheckPowerLimit(900), 50);
  s.ctx.matchType = MatchType::Match;
  EXPECT_FLOAT_EQ(s.CheckPowerLimit(900), 900);  // match not started
  s.ctx.matchStarted = true;
  EXPECT_FLOAT_EQ(s.CheckPowerLimit(900), 50);
}

TEST(RidingStatusData, ZonesAlarmAndVirtualPower) {
  // The pairs sit close to the zone borders. 1.051 still counts as zone 3 while 1.056 is zone 4,
  // which fits a ratio rounded to hundredths before it is compared.
  struct { float r; ConnectMode m; int zone; } power[] = {
      {1.05f, ConnectMode::Bicycle, 3},      {1.051f, ConnectMode::Bicycle, 3}, {1.056f, ConnectMode::Bicycle, 4},
      {1.6f, ConnectMode::Bicycle, 6},       {0.5f, ConnectMode::Bicycle, 0},   {0.44f, ConnectMode::SpinningBike, 0},
      {0.45f, ConnectMode::SpinningBike, 1}, {1.1f, ConnectMode::Rower, 8},
  };
  for (auto c : power) EXPECT_EQ(RidingStatusData::FtpZone(c.r, c.m), c.zone) << c.r;
  EXPECT_EQ(RidingStatusData::GetFTPColor(1.056f, ConnectMode::Bicycle), Util::GetColorFromString("#FF8A1AFF"));
  EXPECT_EQ(RidingStatusData::HeartRateZone(0.95f, false), 5);
  EXPECT_EQ(RidingStatusData::HeartRateZone(1.0f, true), 3);
  EXPECT_EQ(RidingStatusData::HeartRateZone(1.2f, true), 6);
  sync_messages::UserInfo lthr;
  lthr.mhrMode = sync_messages::HeartRateType::LactateThresholdHeartRate;
  EXPECT_EQ(RidingStatusData::GetOBHeartRateColor(lthr, 1.2f), Util::GetColorFromString("#BA2FCAFF"));

  RidingStatusData s;
  s.ctx.user.MHR = 200;
  // At the reference exactly: no danger time and the band timer resets.
  EXPECT_EQ(s.CheckHeartRate(200, 80, true, 1), 0);
  EXPECT_EQ(s.heartRateDangerTimer, 0);
  EXPECT_EQ(s.CheckHeartRate(200, 0, true, 1), 0);  // no cadence: not checked
  int twos = 0;
  // The heart-rate timers carry over from call to call, so the order of these loops matters. 60
  // seconds at 190 give the code 2 twice, not on each call.
  for (int i = 0; i < 60; ++i) twos += s.CheckHeartRate(190, 80, true, 1) == 2;
  EXPECT_EQ(twos, 2);
  int ones = 0;
  // 210 is above the maximum of 200. Code 1 comes on the 10th, 11th and 12th second, hence three
  // times.
  for (int i = 0; i < 12; ++i) ones += s.CheckHeartRate(210, 80, true, 1) == 1;
  EXPECT_EQ(ones, 3);  // from 10 s on
  int three = -1;
  for (int i = 0; i < 4; ++i) three = s.CheckHeartRate(150, 80, true, 1);
  // Dropping to 150 after the danger gives code 3 and clears the danger timer.
  EXPECT_EQ(three, 3);
  EXPECT_EQ(s.heartRateDangerTimer, 0);

  s.ctx.user.BWD = 2100;
  // The wheel's circumference of 2100 mm is 2.1 m, so 30 km/h is 8.33 m/s or about 3.97 turns per
  // second. The polynomial then gives about 181.4.
  float revs = 30 / 3.6f / 2.1f;  // 30 km/h
  EXPECT_NEAR(s.CalculatePowerBySpeed(revs), 2.81125 * 30 + 0.10452 * 900 + 0.00009 * 27000 + 0.52773, 0.05);
  // At 1 km/h the polynomial would still give about 3.4, but such a slow wheel counts as no power.
  EXPECT_EQ(s.CalculatePowerBySpeed(1 / 3.6f / 2.1f), 0);
  EXPECT_EQ(RidingStatusData::CalculatePowerByCadence(30), 0);
  EXPECT_NEAR(RidingStatusData::CalculatePowerByCadence(150), 120 * 8 / 9.55f, 1e-4);
}

// The zone colours are the colours of the tables' texts as they stand, over random zones of
// both tables and both machines, with the tables' texts changed (to another colour, another
// slot's colour, a text that is no colour) while they are asked.
TEST(RidingStatusData, ZoneColoursFollowTheTablesTexts) {
  auto& bike = RidingStatusData::FtpBikeColorStr();
  auto& spin = RidingStatusData::FtpSpinColorStr();
  // `auto` drops the reference, so these are copies. The tables outlive this test, and other tests
  // in the same process read them.
  const auto bikeWas = bike, spinWas = spin;
  const std::vector<std::string> texts = {"#999999FF", "#3EBFFFFF", "#12345678", "#FF8A1AFF", "#ABCDEF", "#000000FF"};
  // A fixed seed repeats the same sequence on each run, so a failure can be reproduced.
  std::mt19937 random(21);
  // Mismatches are counted and checked once at the end, which avoids thousands of failure messages
  // and lets the tables be restored first.
  int wrong = 0;
  for (int i = 0; i < 20000; ++i) {
    if (random() % 5 == 0) {
      auto& table = random() % 2 ? bike : spin;
      table[random() % table.size()] = texts[random() % texts.size()];
    }
    const ConnectMode mode = random() % 2 ? ConnectMode::Bicycle : ConnectMode::SpinningBike;
    const float r = static_cast<float>(random() % 1800) / 1000.0f;
    const auto& table = mode == ConnectMode::Bicycle ? bike : spin;
    // The clamp keeps the index inside the table when the zone number runs past its last colour.
    const int zone = std::clamp(RidingStatusData::FtpZone(r, mode), 0, static_cast<int>(table.size()) - 1);
    if (!(RidingStatusData::GetFTPColor(r, mode) == Util::GetColorFromString(table[static_cast<size_t>(zone)]))) ++wrong;
    sync_messages::UserInfo u;
    u.mhrMode = random() % 2 ? sync_messages::HeartRateType::LactateThresholdHeartRate
                             : sync_messages::HeartRateType::MaxHeartRate;
    const bool lthr = u.mhrMode != sync_messages::HeartRateType::MaxHeartRate;
    const auto& heart = lthr ? RidingStatusData::heartLTHRColorStr() : RidingStatusData::heartMHRColorStr();
    const int hz = std::clamp(RidingStatusData::HeartRateZone(r, lthr), 0, static_cast<int>(heart.size()) - 1);
    if (!(RidingStatusData::GetOBHeartRateColor(u, r) == Util::GetColorFromString(heart[static_cast<size_t>(hz)]))) ++wrong;
  }
  bike = bikeWas;
  spin = spinWas;
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace quorin
