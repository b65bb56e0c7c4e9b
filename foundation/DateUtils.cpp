/*
 * Converts between millisecond counts and calendar fields, and writes readings as text from a
 * format. A DateTime stores one count in its own calendar; local conversion puts the zone offset
 * into that count once, so the field getters need only arithmetic. Divisions that split the count
 * round down, which keeps the fields in range before 1970. Both text methods share one format
 * walker and differ only in the word table handed to it.
 */
#include "foundation/DateUtils.h"

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "engine/text/Texts.h"

namespace quorin {
namespace {

constexpr int64_t kMsPerDay = 86400000;

// C++ division truncates toward zero, so one is taken off when the signs differ and there is a
// remainder: -1 / 1000 becomes -1 and FloorMod(-1, 1000) becomes 999. The divisor must not be
// zero.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
int64_t FloorMod(int64_t a, int64_t b) { return a - FloorDiv(a, b) * b; }

std::chrono::year_month_day Ymd(int64_t ms) {
  return std::chrono::year_month_day{std::chrono::sys_days{std::chrono::days{FloorDiv(ms, kMsPerDay)}}};
}

const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// The words of a date: month and day names (full, and short for "MMM"/"ddd") and the half of
// the day. English by default; the language's own for the dates a page shows.
struct DateWords {
  std::string (*month)(int month0, bool full);
  std::string (*day)(int day0, bool full);
  std::string (*half)(bool pm, bool oneLetter);
};

const DateWords kEnglish{
    [](int m, bool full) { return full ? std::string(kMonthNames[m]) : std::string(kMonthNames[m]).substr(0, 3); },
    [](int d, bool full) { return full ? std::string(kDayNames[d]) : std::string(kDayNames[d]).substr(0, 3); },
    [](bool pm, bool one) { return std::string(one ? (pm ? "P" : "A") : (pm ? "PM" : "AM")); }};

// The short forms are keys of their own ("Jan", "Sun"): a language shortens in its own way.
const DateWords kShown{[](int m, bool full) { return Tr(kEnglish.month(m, full)); },
                       [](int d, bool full) { return Tr(kEnglish.day(d, full)); },
                       [](bool pm, bool one) { return one ? kEnglish.half(pm, one) : Tr(pm ? "PM" : "AM"); }};

// The width counts digits only and never cuts: -5 at width 2 gives "-05", and 2024 at width 1
// stays "2024".
std::string Padded(int64_t value, size_t width) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  std::string out = value < 0 ? "-" : "";
  if (digits.size() < width) out.append(width - digits.size(), '0');
  return out + digits;
}

}  // namespace

DateTime DateTime::FromUnixMillisecondsLocal(int64_t ms) {
  std::time_t secs = static_cast<std::time_t>(FloorDiv(ms, 1000));
  std::tm tm{};
  localtime_r(&secs, &tm);
  return FromCivil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                   static_cast<int>(FloorMod(ms, 1000)), Kind::Local);
}

DateTime DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second,
                             int millisecond, Kind kind) {
  using namespace std::chrono;
  sys_days d{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
             std::chrono::day{static_cast<unsigned>(day)}};
  // Midnight of the date in milliseconds plus the time of day: 1970-01-02 01:00 gives 86400000 +
  // 3600000 = 90000000. The LL factors keep the time of day in 64 bits.
  int64_t ms = static_cast<int64_t>(d.time_since_epoch().count()) * kMsPerDay +
               ((hour * 60LL + minute) * 60LL + second) * 1000LL + millisecond;
  return {ms, kind};
}

int DateTime::Year() const { return static_cast<int>(Ymd(milliseconds).year()); }
int DateTime::Month() const { return static_cast<int>(static_cast<unsigned>(Ymd(milliseconds).month())); }
int DateTime::Day() const { return static_cast<int>(static_cast<unsigned>(Ymd(milliseconds).day())); }
int DateTime::Hour() const { return static_cast<int>(FloorMod(milliseconds, kMsPerDay) / 3600000); }
int DateTime::Minute() const { return static_cast<int>(FloorMod(milliseconds, 3600000) / 60000); }
int DateTime::Second() const { return static_cast<int>(FloorMod(milliseconds, 60000) / 1000); }
int DateTime::Millisecond() const { return static_cast<int>(FloorMod(milliseconds, 1000)); }
// Day 0 gives 4, day 3 wraps to 0 for Sunday, and day -1 gives 3.
int DateTime::DayOfWeek() const {
  // 1970-01-01 was a Thursday.
  return static_cast<int>(FloorMod(FloorDiv(milliseconds, kMsPerDay) + 4, 7));
}

std::string DateTime::ToString(std::string_view format) const { return Write(format, &kEnglish); }

std::string DateTime::ToShownString(std::string_view format) const { return Write(format, &kShown); }

// Takes the format one run of equal letters at a time; n is how many characters each case used and
// moves i on. wordsOf must point to a DateWords, a type known only in this source file, hence the
// untyped parameter.
std::string DateTime::Write(std::string_view format, const void* wordsOf) const {
  const auto& words = *static_cast<const DateWords*>(wordsOf);
  std::string out;
  size_t i = 0;
  auto run = [&](char c) {
    size_t n = 0;
    while (i + n < format.size() && format[i + n] == c) ++n;
    return n;
  };
  while (i < format.size()) {
    char c = format[i];
    size_t n = 1;
    switch (c) {
      case 'y':
        n = run(c);
        // For 2005, "yy" gives "05" and "y" gives "5"; three or more letters write the whole year.
        out += n <= 2 ? Padded(Year() % 100, n) : Padded(Year(), n);
        break;
      case 'M':
        n = run(c);
        if (n >= 3) out += words.month(Month() - 1, n >= 4);
        else out += Padded(Month(), n);
        break;
      case 'd':
        n = run(c);
        if (n >= 3) out += words.day(DayOfWeek(), n >= 4);
        else out += Padded(Day(), n);
        break;
      case 'H':
        n = run(c);
        out += Padded(Hour(), n > 2 ? 2 : n);
        break;
      case 'h':
        n = run(c);
        // Hours 0 and 12 both read as 12, and 13 reads as 1.
        out += Padded(Hour() % 12 == 0 ? 12 : Hour() % 12, n > 2 ? 2 : n);
        break;
      case 'm':
        n = run(c);
        out += Padded(Minute(), n > 2 ? 2 : n);
        break;
      case 's':
        n = run(c);
        out += Padded(Second(), n > 2 ? 2 : n);
        break;
      case 'f':
      case 'F': {
        n = run(c);
        // Zeros stretch the three millisecond digits to seven, and the cut does not round: 45 ms
        // is "04" for two letters and "0450" for four.
        std::string frac = Padded(Millisecond(), 3) + "0000";
        out += frac.substr(0, n > 7 ? 7 : n);
        break;
      }
      case 't':
        n = run(c);
        out += words.half(Hour() >= 12, n == 1);
        break;
      case '\'':
      case '"': {
        size_t end = format.find(c, i + 1);
        // An unclosed quote copies the rest of the format; n then passes the end and the loop
        // stops.
        if (end == std::string_view::npos) end = format.size();
        out.append(format.substr(i + 1, end - i - 1));
        n = end - i + 1;
        break;
      }
      case '\\':
        if (i + 1 < format.size()) out += format[i + 1];
        n = 2;
        break;
      default:
        out += c;
        break;
    }
    i += n;
  }
  return out;
}

// Only the counts are compared and kind is ignored, so both readings must belong to the same
// calendar.
double DateUtils::GetTotalSeconds(const DateTime& startTimer, const DateTime& endTimer) {
  return static_cast<double>(endTimer.milliseconds - startTimer.milliseconds) / 1000.0;
}

// Whole minutes are dropped: 3725000 ms is 3725 s, which gives 5.
int DateUtils::GetSubSeconds(const DateTime& startTimer, const DateTime& endTimer) {
  int64_t diff = std::llabs(endTimer.milliseconds - startTimer.milliseconds);
  return static_cast<int>((diff / 1000) % 60);
}

}  // namespace quorin
