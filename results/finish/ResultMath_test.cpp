/*
 * Checks the finish page's arithmetic with numbers worked out by hand, mostly as tables run
 * through one loop; several loops print the row's input on a failure, so the failing row can be
 * found. Ride data is built in place with just the fields a case needs. Power averages go straight
 * into avgPowerDict under the window's length in seconds, so no ride is replayed.
 */
#include "results/finish/ResultMath.h"

#include <gtest/gtest.h>

namespace quorin {
namespace {

// The limit of 50 g applies before rounding: 49.99 g would round to one day but gets the
// too-little text.
TEST(ResultEnergy, CarbonAndTreeDays) {
  EXPECT_FLOAT_EQ(Util::GetCo2(10), 9.97f);
  struct Case {
    float grams;
    std::string text;
  } cases[] = {
      {75, "1棵树2天"},   // 1.5 goes to the even 2
      {125, "1棵树2天"},  // 2.5 goes to the even 2
      {175, "1棵树4天"},  // 3.5 goes to the even 4
      {50, "1棵树1天"},
      {49.99f, "CO₂减排量不足50g，无法转换为固碳量"},
  };
  for (const auto& c : cases) EXPECT_EQ(Util::ConvertToTreeSequestration(c.grams), c.text) << c.grams;
}

// The general rule: best 8 minutes x 0.9, truncated, offered from the rider's FTP + 10.
TEST(ResultFtp, GeneralRuleOffersFromTenWattsAboveTheCurrentFtp) {
  struct Case {
    float best8min;
    float userFtp;
    int derived;
    bool offered;
  } cases[] = {
      {234, 200, 210, true},   // 210.6 -> 210 >= 210
      {233, 200, 209, false},  // 209.7 -> 209
      {-1, 0, 0, false},       // the 8-minute window never filled
      {300, 0, 270, true},
  };
  for (const auto& c : cases) {
    RidingStatusData stats;
    // A negative average in the table means no entry at all, so the rule meets a ride without that
    // window.
    if (c.best8min > 0) stats.avgPowerDict[480] = c.best8min;
    // Stays 0 unless the callback runs, so one comparison covers both whether it ran and what it
    // was given.
    int offered = 0;
    int derived = BasicData::UpdateFTPWithNormalMode(stats, c.userFtp, [&](int ftp) { offered = ftp; });
    EXPECT_EQ(derived, c.derived) << c.best8min;
    EXPECT_EQ(offered, c.offered ? c.derived : 0) << c.best8min;
  }
}

// The windows and factors differ by id: 250 x 0.9, 240 x 0.95 and 400 x 0.75; the unknown id gives
// 0 although averages are there.
TEST(ResultFtp, TestWorkoutsDeriveTheirOwnFtp) {
  RidingStatusData stats;
  stats.avgPowerDict[480] = 250;
  stats.avgPowerDict[1200] = 240;
  stats.avgPowerDict[240] = 312.6f;
  stats.avgPowerDict[60] = 400;
  struct Case {
    int id;
    bool finished;
    float ftp;
  } cases[] = {
      {32438, true, 225},   {32438, false, 0},  // unfinished: nothing
      {35285, true, 228},   {259168, true, 300}, {259168, false, 0},
      {46580, false, 312.6f},  // no finish condition, no factor
      {12345, true, 0},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(BasicData::GetFTPById(c.id, stats, c.finished), c.ftp, 1e-3) << c.id << " " << c.finished;
  // Never filled: at least 0.
  EXPECT_EQ(BasicData::GetFTPById(46580, RidingStatusData{}, true), 0);
}

TEST(ResultFtp, TwoWindowTestSkipsEmptySamplesAndDividesShortWindowsBy480) {
  RidingStatusData stats;
  // Zero samples are not counted; 2000 counted samples of 200 W.
  for (int i = 0; i < 2000; ++i) {
    stats.powerlst.push_back(200);
    // Twenty zeros spread through the ride; if counted, they would fall into both windows and
    // shift their bounds.
    if (i % 100 == 0) stats.powerlst.push_back(0);
  }
  // Window A: 480 samples (96000); window B: samples 1680..2000, 321 samples (64200).
  double expected = (64200.0 / 480 + 96000.0 / 480) * 0.5 * 0.9;
  // 133.75 W and 200 W average to 166.875 W, and 0.9 of that is 150.1875.
  EXPECT_NEAR(BasicData::GetFTPById(36560, stats, true), expected, 1e-3);
  EXPECT_EQ(BasicData::GetFTPById(36560, stats, false), 0);
}

TEST(ResultChartPoints, StartStepAndKeyPoints) {
  std::vector<float> list(100, 150);
  for (int i = 0; i < 10; ++i) list[i] = 0;
  EXPECT_EQ(ResultChartMath::FindStartIndex(list), 10);
  // 90 / 50 gives 1, 3600 / 50 gives 72, and 700 samples in 700 divisions stay at step 1.
  EXPECT_EQ(ResultChartMath::CalculateInterval(100, 10), 1);
  EXPECT_EQ(ResultChartMath::CalculateInterval(3610, 10), 72);
  EXPECT_EQ(ResultChartMath::CalculateInterval(700, 0, 700), 1);
  EXPECT_EQ(ResultChartMath::FindStartIndex(std::vector<float>(5, 0)), 5);
  // Every key point between two drawn samples is drawn before the later one.
  EXPECT_EQ(ResultChartMath::SelectSamples(20, 0, 5, {3, 7, 12}), (std::vector<int>{0, 3, 5, 7, 10, 12, 15}));
  EXPECT_EQ(ResultChartMath::SelectSamples(12, 2, 4, {}), (std::vector<int>{2, 6, 10}));
  // No samples: the loop never runs, so the key point is not drawn either.
  EXPECT_TRUE(ResultChartMath::SelectSamples(0, 0, 1, {1}).empty());
}

TEST(ResultChartPoints, BestPowerBarFollowsTheShortestEmptyWindow) {
  struct Case {
    std::array<int, 4> bests;
    float value;
    std::array<bool, 4> grey;
  } cases[] = {
      {{500, 400, 300, 250}, 1, {false, false, false, false}},
      {{500, 400, 300, 0}, 0.649f, {false, false, false, true}},
      {{500, 400, 0, 0}, 0.35f, {false, false, true, true}},
      {{500, 0, 0, 0}, 0.038f, {false, true, true, true}},
      {{0, 0, 0, 0}, 0, {true, true, true, true}},
  };
  for (const auto& c : cases) {
    std::array<bool, 4> grey{};
    EXPECT_FLOAT_EQ(ResultChartMath::PowerSliderValue(c.bests, &grey), c.value);
    EXPECT_EQ(grey, c.grey);
  }
}

TEST(ResultAnalysis, PhaseRingsBalanceAndSmoothness) {
  auto [l0, r0] = ResultChartMath::PhaseRings({});
  EXPECT_EQ(l0.start, 0);
  EXPECT_EQ(l0.value, 1);
  EXPECT_EQ(r0.value, 1);
  PowerPhase a, b, skipped;
  a.leftStartPeakAngle = 30, a.leftEndPeakAngle = 150, a.rightStartPeakAngle = 200, a.rightEndPeakAngle = 330;
  b.leftStartPeakAngle = 31, b.leftEndPeakAngle = 151, b.rightStartPeakAngle = 201, b.rightEndPeakAngle = 202;
  skipped.rightStartPeakAngle = 90;  // no left start-peak angle: not counted
  auto [l, r] = ResultChartMath::PhaseRings({a, b, skipped});
  EXPECT_EQ(l.start, 30);   // 61 / 2
  EXPECT_EQ(l.value, 120);  // 150 - 30
  EXPECT_EQ(r.start, 200);  // 401 / 2
  // Each mean is cut to whole degrees before the subtraction: 266 - 200. Halving the difference of
  // the sums, 131, would give 65.
  EXPECT_EQ(r.value, 66);   // 532 / 2 - 200

  auto data = [](std::vector<uint32_t> balances) {
    std::vector<PowerData> out;
    for (uint32_t v : balances) out.push_back(PowerData{.LeftRightBalance = v});
    return out;
  };
  EXPECT_DOUBLE_EQ(ResultChartMath::MeanBalance(data({178, 180, 0, 128, 228})), 179);
  EXPECT_DOUBLE_EQ(ResultChartMath::MeanBalance(data({0, 128})), 128);
  struct Share {
    double mean;
    int right;
  } shares[] = {{179, 51}, {128.5, 0}, {178.5, 50}, {179.5, 52}, {128, 0}, {50, 50}};
  // 179.5 leaves 51.5 without the flag and goes to the even 52, while 178.5 leaves 50.5 and goes
  // to 50; a mean below 128 has no flag to remove.
  for (const auto& s : shares) EXPECT_EQ(ResultChartMath::RightShare(s.mean), s.right) << s.mean;

  EXPECT_EQ(ResultChartMath::BalancePoint(178), 50);
  EXPECT_EQ(ResultChartMath::BalancePoint(228), 0);  // 100 after the flag
  EXPECT_EQ(ResultChartMath::BalancePoint(128), 0);
  // 200 is the largest value drawn: 201 falls to 0, and 199 is halved to 99.5 and cut to 99.
  EXPECT_EQ(ResultChartMath::SmoothnessPoint(201), 0);
  EXPECT_EQ(ResultChartMath::SmoothnessPoint(199), 99);
  EXPECT_EQ(ResultChartMath::SmoothnessPoint(0), 0);
  // The fraction is cut, not rounded: 3725.9 s counts as 3725, that is 1 h, 2 min and 5 s.
  EXPECT_EQ(ResultChartMath::ConvertSecondsToHMS(3725.9), "01:02:05");
  EXPECT_EQ(ResultChartMath::ConvertSecondsToHMS(0), "00:00:00");
}

}  // namespace
}  // namespace quorin
