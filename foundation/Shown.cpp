#include "foundation/Shown.h"

#include <cmath>
#include <cstdio>

#include "engine/text/Texts.h"
#include "foundation/DateUtils.h"

namespace quorin::Shown {

std::string With(std::string_view figure, std::string_view unit) {
  std::string out(figure);
  out += ' ';
  out += unit;
  return out;
}

std::string Number(double v, int decimals) {
  if (!std::isfinite(v)) return "--";
  const double scale = std::pow(10.0, decimals);
  double r = std::round(std::fabs(v) * scale) / scale;
  if (v < 0 && r != 0) r = -r;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, r);
  return buf;
}

std::string Watts(double watts) { return With(Number(watts, 0), "W"); }
std::string WattsPerKg(double v) { return With(Number(v, 1), "W/kg"); }
std::string Kilometres(double km, int decimals) { return With(Number(km, decimals), "km"); }
std::string Metres(double m, int decimals) { return With(Number(m, decimals), "m"); }
std::string Kilograms(double kg) { return With(Number(kg, 0), "kg"); }
std::string Bpm(double bpm) { return With(Number(bpm, 0), "bpm"); }
std::string Minutes(int minutes) { return Tr("{0} min", minutes); }
std::string PercentFtp(double percent) { return Number(percent, 0) + "% FTP"; }

std::string MinutesSeconds(int seconds) {
  if (seconds < 0) seconds = 0;
  const int m = seconds / 60, s = seconds % 60;
  if (m == 0) return Tr("{0} s", s);
  if (s == 0) return Minutes(m);
  return Tr("{0} min {1} s", m, s);
}

std::string Date(int64_t unixMs) { return quorin::DateTime::FromUnixMillisecondsLocal(unixMs).ToString("yyyy.MM.dd"); }
std::string DateTime(int64_t unixMs) {
  return quorin::DateTime::FromUnixMillisecondsLocal(unixMs).ToString("yyyy.MM.dd HH:mm");
}
std::string DateRange(int64_t fromMs, int64_t toMs) { return Date(fromMs) + " – " + Date(toMs); }
std::string DateTimeRange(int64_t fromMs, int64_t toMs) { return DateTime(fromMs) + " – " + DateTime(toMs); }

std::string Day(int year, int month, int day) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d.%02d.%02d", year, month, day);
  return buf;
}

std::string DateText(std::string_view sent) {
  std::string out(sent);
  auto digits = [&](size_t from, size_t n) {
    for (size_t i = from; i < from + n; ++i)
      if (i >= out.size() || out[i] < '0' || out[i] > '9') return false;
    return true;
  };
  if (digits(0, 4) && out.size() >= 10 && out[4] == '-' && digits(5, 2) && out[7] == '-' && digits(8, 2) &&
      (out.size() == 10 || out[10] == ' '))
    out[4] = out[7] = '.';
  return out;
}

}  // namespace quorin::Shown
