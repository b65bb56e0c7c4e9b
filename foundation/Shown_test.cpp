// The one style of figures with units and of dates.
#include "foundation/Shown.h"

#include <gtest/gtest.h>

#include "foundation/DateUtils.h"

namespace quorin {
namespace {

TEST(ShownTest, FiguresTakeTheirUnitAfterASpace) {
  struct Case {
    std::string got, want;
  } cases[] = {
      {Shown::Watts(199.6), "200 W"},          {Shown::WattsPerKg(2.56), "2.6 W/kg"},
      {Shown::Kilometres(2), "2.0 km"},        {Shown::Kilometres(1.234, 2), "1.23 km"},
      {Shown::Metres(500), "500 m"},           {Shown::Metres(12.46, 1), "12.5 m"},
      {Shown::Kilograms(70.4), "70 kg"},       {Shown::Bpm(140), "140 bpm"},
      {Shown::Minutes(30), "30 min"},          {Shown::PercentFtp(49.5), "50% FTP"},
      {Shown::MinutesSeconds(60), "1 min"},    {Shown::MinutesSeconds(65), "1 min 5 s"},
      {Shown::MinutesSeconds(45), "45 s"},     {Shown::MinutesSeconds(-3), "0 s"},
      {Shown::Number(-0.04, 1), "0.0"},        {Shown::Number(-2.25, 1), "-2.3"},
      {Shown::With("12", "m"), "12 m"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(ShownTest, DatesReadYearMonthDayWithDotsAndTheTimeIn24Hours) {
  // Local readings: build the instants from local fields so the test holds in any zone.
  auto local = [](int y, int mo, int d, int h, int mi) {
    const DateTime wall = DateTime::FromCivil(y, mo, d, h, mi, 0, 0, DateTime::Kind::Local);
    // Find the Unix time whose local reading is `wall` (zone offsets are whole minutes).
    int64_t guess = wall.milliseconds;
    for (int i = 0; i < 3; ++i)
      guess += wall.milliseconds - DateTime::FromUnixMillisecondsLocal(guess).milliseconds;
    return guess;
  };
  const int64_t a = local(2027, 1, 2, 1, 2), b = local(2027, 1, 9, 23, 30);
  EXPECT_EQ(Shown::Date(a), "2027.01.02");
  EXPECT_EQ(Shown::DateTime(a), "2027.01.02 01:02");
  EXPECT_EQ(Shown::DateTime(b), "2027.01.09 23:30");
  EXPECT_EQ(Shown::DateRange(a, b), "2027.01.02 – 2027.01.09");
  EXPECT_EQ(Shown::DateTimeRange(a, b), "2027.01.02 01:02 – 2027.01.09 23:30");
  EXPECT_EQ(Shown::Day(1990, 1, 1), "1990.01.01");
  EXPECT_EQ(Shown::DateText("2026-12-01 10:00"), "2026.12.01 10:00");
  EXPECT_EQ(Shown::DateText("2026-12-01"), "2026.12.01");
  for (const char* other : {"2026.12.01 10:00", "12-01", "2026-12-0110:00", "", "Tomorrow"})
    EXPECT_EQ(Shown::DateText(other), other);
}

}  // namespace
}  // namespace quorin
