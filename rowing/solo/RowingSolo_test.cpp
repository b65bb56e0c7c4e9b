// The rowing helpers and records: postures, resistance bands and levels, gate distances on the
// road, the history row's formats and the result page's figures of a stored record.
#include <gtest/gtest.h>

#include <ctime>

#include "devices/bridge/DeviceStatus.h"
#include "engine/ui/Canvas.h"
#include "rowing/solo/FreeRowerGameUI.h"
#include "rowing/solo/RowingRecords.h"
#include "rowing/solo/RowingUtil.h"
#include "testing/TempDataDir.h"
#include "workouts/model/WorkoutRecords.h"

namespace quorin {
namespace {

// Builds a device status holding just the fields these level tests vary: range, increment and
// whether levels are supported at all.
DeviceStatus Machine(int lo, int hi, int inc, bool supported = true) {
  DeviceStatus d;
  d.deviceSupportResistanceLevel = supported;
  d.minResistanceLevel = lo;
  d.maxResistanceLevel = hi;
  d.minIncrement = inc;
  return d;
}

// Each band is probed on several ranges, with 119.9, 120 and 180 W fixing which side of a limit
// belongs to which band. In the rows that step by 5, the expected levels are multiples of 5
// counted from the minimum of 0.
TEST(RowingUtilTest, LevelsFollowTheBandOfTheTargetPowerWithinTheMachinesRange) {
  struct Case {
    const char* what;
    int lo, hi, inc;
    float watts;
    int level;
  } cases[] = {
      {"1-25 by 1, low", 1, 25, 1, 100, 5},      {"1-25 by 1, middle", 1, 25, 1, 150, 13},
      {"1-25 by 1, high", 1, 25, 1, 200, 21},    {"0-100 by 5, low", 0, 100, 5, 100, 15},
      {"0-100 by 5, middle", 0, 100, 5, 150, 45}, {"0-100 by 5, high", 0, 100, 5, 200, 75},
      {"exactly 120 W is middle", 1, 25, 1, 120, 13}, {"exactly 180 W is high", 1, 25, 1, 180, 21},
      {"119.9 W is low", 1, 25, 1, 119.9f, 5},   {"no increment: the minimum", 3, 25, 0, 200, 3},
      // Levels past one byte are held at 255, never wrapped to a low level.
      {"range beyond a byte", 200, 1000, 10, 200, 255},
  };
  for (const auto& c : cases) {
    auto level = RowingUtil::RowerResistanceLevel(Machine(c.lo, c.hi, c.inc), c.watts);
    // The level is optional, so the fatal check has to come before it is dereferenced; it also
    // ends the test at the first row without a level.
    ASSERT_TRUE(level) << c.what;
    EXPECT_EQ(*level, c.level) << c.what;
  }
  // The same range and power give level 13 above, so the support flag alone makes the result
  // empty.
  EXPECT_FALSE(RowingUtil::RowerResistanceLevel(Machine(1, 25, 1, false), 150));
}

TEST(RowingUtilTest, BandsNamePosturesAndTheOneTargetPowerRule) {
  struct Band {
    float watts;
    const char* label;
    const char* colour;
  } bands[] = {{0, "低阻力", "#17CE73"},     {119.99f, "低阻力", "#17CE73"}, {120, "中阻力", "#FFA149"},
               {179.9f, "中阻力", "#FFA149"}, {180, "高阻力", "#FF7751"},   {NAN, "高阻力", "#FF7751"}};
  // Label and colour are checked from one table so that they cannot drift apart at a limit. NAN is
  // expected in the high band, as it would be when every "below the limit" comparison fails.
  for (const auto& b : bands) {
    EXPECT_EQ(RowingUtil::GetRowerResistance(b.watts), b.label) << b.watts;
    EXPECT_EQ(RowingUtil::GetRowerResistanceColorText(b.watts), b.colour) << b.watts;
  }
  EXPECT_EQ(RowingUtil::GetRowerPostureString(1), "直臂半程划船");
  EXPECT_EQ(RowingUtil::GetRowerPostureString(5), "全程慢划慢回桨划船");
  EXPECT_NE(RowingUtil::GetRowerPostureIntroduce(4).find("3倍左右"), std::string::npos);
  // Postures run from 1 to 5; the numbers just outside, and a negative one, give empty text
  // instead of an error.
  for (int p : {0, 6, -1}) {
    EXPECT_EQ(RowingUtil::GetRowerPostureString(p), "") << p;
    EXPECT_EQ(RowingUtil::GetRowerPostureIntroduce(p), "") << p;
  }
  // 70 % of a spinning ability of 200 is 140 W; on a bicycle the FTP counts; ties go to even.
  WorkoutStep s;
  s.unit = "%";
  s.targetPower = 70;
  EXPECT_FLOAT_EQ(RowingUtil::StepTargetPower(s, ConnectMode::Rower, 300, 200, 1), 140);
  // The same 70 % now applies to the FTP of 300, giving 210 W, which shows that the connect mode
  // picks the base value.
  EXPECT_FLOAT_EQ(RowingUtil::StepTargetPower(s, ConnectMode::Bicycle, 300, 200, 1), 210);
  s.targetPower = 59.25f;  // 118.5 W: half to even is 118 (low band), not 119
  // An FTP of 0 does not disturb the result, because a rower's percentage is taken from the
  // spinning ability alone.
  EXPECT_FLOAT_EQ(RowingUtil::StepTargetPower(s, ConnectMode::Rower, 0, 200, 1), 118);
  s.unit = "w";
  s.targetPower = 179.5f;  // 180 W: the level, the label and both colours name the high band
  // A target in watts is rounded but not scaled by the ability of 200.
  EXPECT_FLOAT_EQ(RowingUtil::StepTargetPower(s, ConnectMode::Rower, 0, 200, 1), 180);
  s.unit = "rpm";
  // A unit that does not describe power yields a target of 0, which falls in the low band.
  EXPECT_FLOAT_EQ(RowingUtil::StepTargetPower(s, ConnectMode::Rower, 0, 200, 1), 0);
  EXPECT_EQ(RowingUtil::ShortNumber(24), "24");
  EXPECT_EQ(RowingUtil::ShortNumber(22.5f), "22.5");
}

// Forward adds the distance and backward subtracts it, then the result is brought back onto the
// course: 1000 + 300 on 1200 m gives 100, and 100 - 300 gives 1000. A gate exactly at the end
// stays at 1200 and does not become 0.
TEST(FreeRowerGateTest, TheGateStandsTheMarksDistanceAheadAlongTheRoadAndWraps) {
  struct Case {
    const char* what;
    float c, length, d;
    bool forward;
    float t;
  } cases[] = {
      {"ahead on the road", 100, 2000, 400, true, 500},
      {"closed course of 1,200 m: past its end", 1000, 1200, 300, true, 100},
      {"exactly at the end", 900, 1200, 300, true, 1200},
      {"against the road: towards its start", 900, 1200, 300, false, 600},
      {"against the road: past its start", 100, 1200, 300, false, 1000},
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(FreeRowerGameUI::GateTargetDistance(c.c, c.length, c.d, c.forward), c.t) << c.what;
}

// The reverse of RowDate: takes a local clock time and returns milliseconds since 1970. Going
// through the local zone both ways lets the date check pass wherever the test runs.
int64_t LocalMs(int year, int month, int day, int hour, int minute) {
  std::tm t{};
  t.tm_year = year - 1900, t.tm_mon = month - 1, t.tm_mday = day, t.tm_hour = hour, t.tm_min = minute;
  // A negative value makes mktime work out for itself whether daylight saving applies on that
  // date.
  t.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&t)) * 1000;
}

TEST(RowingFormatTest, RowTimesDatesPaceAndSpeed) {
  EXPECT_EQ(RowingFormat::RowTime(125.5), "02:05.50");
  // A full hour stays at 60 minutes, since this format has no hours field to carry into.
  EXPECT_EQ(RowingFormat::RowTime(3600), "60:00.00");
  EXPECT_EQ(RowingFormat::RowDate(LocalMs(2024, 3, 5, 7, 4)), "2024.03.05 07:04");
  EXPECT_EQ(RowingFormat::Pace(900, 3000), "02:30");
  EXPECT_EQ(RowingFormat::AvgSpeed(900, 3000), "3.3");
  // Either value being zero is enough for the placeholder, so each is tried alone and then both
  // together.
  for (auto [t, m] : {std::pair{0.0, 3000.0}, {900.0, 0.0}, {0.0, 0.0}}) {
    EXPECT_EQ(RowingFormat::Pace(t, m), "--");
    EXPECT_EQ(RowingFormat::AvgSpeed(t, m), "--");
  }
  EXPECT_EQ(RowingFormat::GetMonth(0), "error");
  EXPECT_EQ(RowingFormat::GetMonth(13), "error");
}

// Places a result page under a canvas for each test. The canvas is held by the shared pointer
// while page is a plain pointer into its tree, so page is usable only as long as canvas lives.
class FreeRowResultTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    testing::DataDirTest::SetUp();
    canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    page = FreeRowResultUI::Create(canvas.get());
  }
  std::shared_ptr<engine::GameObject> canvas;
  FreeRowResultUI* page = nullptr;
};

TEST_F(FreeRowResultTest, AStoredRecordShowsItsFiguresScoreForAClassCaloriesOtherwise) {
  UploadItemInfoRower r;
  r.key = "row-1";
  r.type = 201;
  r.distance = 3000;
  r.time = 900;
  r.totalStroke = 410;
  r.avgPower = 151.4f;
  r.maxSpeed = 4.26f;
  r.calorie = 88.26f;
  r.avgStroke = 24.4f;
  // Puts the page into stored-record use; the record is then handed over directly, so no hub
  // message is needed for the figures.
  page->InitHandle();
  page->ShowRecord(r);
  EXPECT_TRUE(page->gameObject()->activeSelf());
  EXPECT_TRUE(page->kcalObj->activeSelf());
  EXPECT_FALSE(page->scoreObj->activeSelf());
  EXPECT_EQ(page->kcalText->text, "88.3");
  EXPECT_EQ(page->gameNameText->text, "");
  EXPECT_EQ(page->totalTimeText->text, "00:15:00");
  EXPECT_EQ(page->distanceText->text, "3.0");
  EXPECT_EQ(page->paceText->text, "02:30");
  // The record carries no speed of its own here; 3000 m over 900 s is 3.33, shown as 3.3.
  EXPECT_EQ(page->avgSpeedText->text, "3.3");
  EXPECT_EQ(page->strokeCountText->text, "410");
  EXPECT_EQ(page->avgPowerText->text, "151");
  EXPECT_EQ(page->maxSpeedText->text, "4.3");
  EXPECT_EQ(page->strokeRateText->text, "24");
  EXPECT_FALSE(page->evaluationBtn->gameObject()->activeSelf());
  // A class record shows the sum of its scores; without scores 0; the evaluation when asked.
  r.type = 202;
  r.scores = {10, 25, 7};
  r.evaluation = 1;
  page->ShowRecord(r);
  EXPECT_TRUE(page->scoreObj->activeSelf());
  EXPECT_FALSE(page->kcalObj->activeSelf());
  EXPECT_EQ(page->scoreText->text, "42");
  // The plain button appears only while no evaluation hook is linked; with one set, ShowRecord
  // would keep it hidden.
  EXPECT_TRUE(page->evaluationBtn->gameObject()->activeSelf());
  EXPECT_EQ(page->evaluationKey, "row-1");
  r.scores.clear();
  r.distance = 0;
  r.evaluation.reset();
  // The same page is filled again, so this also proves that the earlier score, pace and button do
  // not linger. The time is still 900 s; the missing distance alone brings up "--".
  page->ShowRecord(r);
  EXPECT_EQ(page->scoreText->text, "0");
  EXPECT_EQ(page->paceText->text, "--");
  EXPECT_EQ(page->avgSpeedText->text, "--");
  EXPECT_FALSE(page->evaluationBtn->gameObject()->activeSelf());
  page->Hide();
  EXPECT_FALSE(page->gameObject()->activeSelf());
}

TEST_F(FreeRowResultTest, AFreshResultShowsTheRideThatEnded) {
  // Stands in for the app's link to the finished ride; fields not set here keep their zero
  // defaults.
  page->rideFigures = [] {
    FreeRowResultUI::RideFigures f;
    f.mode = MatchType::RowMusicWorkout;
    f.className = "Ladder";
    f.totalScore = 312;
    f.ridingTime = 3725;
    f.distance = 10000;
    f.avgSpeed = 2.68;
    return f;
  };
  // Called directly, so the test does not depend on when the engine runs Start.
  page->InitUI();
  EXPECT_EQ(page->gameNameText->text, "End training(Ladder)");
  EXPECT_EQ(page->scoreText->text, "312");
  EXPECT_EQ(page->totalTimeText->text, "01:02:05");
  EXPECT_EQ(page->distanceText->text, "10.0");
  // 3725 s over 10 km is 372.5 s per km, halved to 186.25 s, which shows as 3 minutes 6 seconds
  // with the fraction dropped.
  EXPECT_EQ(page->paceText->text, "03:06");
  // Comes from the ride's own average of 2.68, rounded to one decimal.
  EXPECT_EQ(page->avgSpeedText->text, "2.7");
}

}  // namespace
}  // namespace quorin
