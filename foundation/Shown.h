// How the app writes a figure with its unit and a date on every page and ride screen: one
// style, so that "2.0 km", "30 min", "2.6 W/kg" and "2027.01.02 01:02" read the same wherever
// they stand.
//
//   label->text = Shown::Kilometres(2.0);                 // "2.0 km"
//   date->text = Shown::DateTime(startMs);               // "2027.01.02 01:02" (local time)
//   span->text = Shown::DateRange(startMs, endMs);       // "2027.01.01 – 2027.01.09"
//
// Figures with a unit: the figure, a space, the unit (the language's own words for minutes).
// Dates: year, month and day with dots, two digits each, and the time of day in 24 hours.
// Main thread only (the minutes read the language tables).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorin::Shown {

// `figure` and `unit` with a space between ("12.5" "m" → "12.5 m").
std::string With(std::string_view figure, std::string_view unit);
// `v` with `decimals` places (half away from zero), without a unit.
std::string Number(double v, int decimals);
// Watts, whole ("200 W").
std::string Watts(double watts);
// Watts per kilogram, one place ("2.6 W/kg").
std::string WattsPerKg(double v);
// Kilometres, one place unless told ("2.0 km").
std::string Kilometres(double km, int decimals = 1);
// Metres, whole unless told ("500 m", "12.5 m" with one place).
std::string Metres(double m, int decimals = 0);
// Kilograms, whole ("70 kg").
std::string Kilograms(double kg);
// Beats per minute, whole ("140 bpm").
std::string Bpm(double bpm);
// Whole minutes in the language's words ("30 min", "30分钟").
std::string Minutes(int minutes);
// A share of the rider's threshold power ("50% FTP").
std::string PercentFtp(double percent);
// A duration in seconds as minutes and seconds in the language's words ("1 min 5 s", "45 s").
std::string MinutesSeconds(int seconds);

// The local calendar day of a Unix time in milliseconds ("2027.01.02").
std::string Date(int64_t unixMs);
// The local day and time of day ("2027.01.02 01:02").
std::string DateTime(int64_t unixMs);
// Two days joined by a dash with spaces ("2027.01.01 – 2027.01.09").
std::string DateRange(int64_t fromMs, int64_t toMs);
// Two days and times joined the same way ("2027.01.01 00:02 – 2027.01.09 00:02").
std::string DateTimeRange(int64_t fromMs, int64_t toMs);
// A calendar day given by its fields ("1990.01.01").
std::string Day(int year, int month, int day);
// A date a server sent as text, written in the app's style: "2026-12-01 10:00" becomes
// "2026.12.01 10:00"; any other text stands as it is.
std::string DateText(std::string_view sent);

}  // namespace quorin::Shown
