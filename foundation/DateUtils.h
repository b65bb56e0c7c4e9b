// Calendar date-times and their differences: `DateTime` (a wall-clock reading, local or UTC),
// its custom format texts ("yyyy.MM.dd HH:mm"), and `DateUtils` for differences in seconds.
//
//   auto t = DateTime::FromUnixMillisecondsLocal(1700000000000);
//   std::string s = t.ToString("yyyy.MM.dd HH:mm");
//   double secs = DateUtils::GetTotalSeconds(start, end);
//
// Value types; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorin {

// A calendar reading with millisecond resolution: the milliseconds from 1970-01-01 00:00 of
// the same calendar to the reading. Local readings already include the zone offset in force
// on their own date.
struct DateTime {
  enum class Kind { Utc, Local };
  int64_t milliseconds = 0;
  Kind kind = Kind::Utc;

  // The UTC reading of a Unix time.
  static DateTime FromUnixMillisecondsUtc(int64_t ms) { return {ms, Kind::Utc}; }
  // The local reading of a Unix time, with the zone rules (daylight saving included) of that date.
  static DateTime FromUnixMillisecondsLocal(int64_t ms);
  // A reading from calendar fields (month 1-12, day 1-31).
  static DateTime FromCivil(int year, int month, int day, int hour = 0, int minute = 0,
                            int second = 0, int millisecond = 0, Kind kind = Kind::Utc);

  int Year() const;
  int Month() const;  // 1-12
  int Day() const;    // 1-31
  int Hour() const;
  int Minute() const;
  int Second() const;
  int Millisecond() const;
  int DayOfWeek() const;  // 0 = Sunday

  // The reading written with a custom date format: yyyy, yy, MMMM, MMM, MM, M, dddd, ddd, dd,
  // d, HH, H, hh, h, mm, m, ss, s, f... (fraction digits), tt (AM/PM); text in single or
  // double quotes and characters after "\" are copied; anything else is copied as it stands.
  // English month and day names; any thread.
  std::string ToString(std::string_view format) const;
  // The same with the month and day names and the half of the day in the chosen language, for
  // the dates a page shows; the format is best a language text too (Tr("MMM d, yyyy") is
  // "yyyy年M月d日" in Chinese). Main thread only.
  std::string ToShownString(std::string_view format) const;

  bool operator==(const DateTime&) const = default;

 private:
  std::string Write(std::string_view format, const void* words) const;
};

class DateUtils {
 public:
  // end - start in seconds, with fraction and sign.
  static double GetTotalSeconds(const DateTime& startTimer, const DateTime& endTimer);
  // The seconds component (0-59) of the absolute difference.
  static int GetSubSeconds(const DateTime& startTimer, const DateTime& endTimer);
};

}  // namespace quorin
