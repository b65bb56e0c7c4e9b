/*
 * Turns plain values into what the library pages display or ask for: catalogue types, scroll
 * positions, colours, tags, labels and bounded input. The functions do not depend on each other's
 * results, except that the mark colour uses the clamped difficulty. Out-of-range input mostly
 * falls to a bound, a default or an empty result.
 */
#include "engine/text/Texts.h"
#include "workouts/library/LibraryRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace quorin::library {

int CatalogueType(ConnectMode machine, DeviceFlywheel flywheel, int previous) {
  switch (machine) {
    case ConnectMode::Bicycle:
      return 0;
    case ConnectMode::Rower:
      return 4;
    case ConnectMode::SpinningBike:
      if (flywheel == DeviceFlywheel::DeadFly) return 1;
      if (flywheel == DeviceFlywheel::LiveFly) return 2;
      return previous;
    default:
      return previous;
  }
}

float TabWidth(size_t categories) { return categories == 2 ? 366.f : 200.f; }

// Works on the distance from zero, so the sign of `position` is dropped. With unit 210 and a limit
// of 1500 - 1000 = 500, -540 lies 120 past the second multiple, more than half a unit, so the
// target is 630 and is held to 500. Exactly half a unit goes back to the lower multiple.
float SnapDistance(float position, float unit, float layoutWidth, float viewWidth) {
  if (unit <= 0) return 0;
  float p = std::fabs(position);
  float current = std::floor(p / unit);
  float offset = std::fmod(p, unit) > unit / 2 ? 1.f : 0.f;
  float target = unit * (current + offset);
  float limit = layoutWidth - viewWidth;
  return limit > 0 && limit < target ? limit : target;
}

int ClampDifficulty(int difficulty) { return std::clamp(difficulty, 0, 5); }

std::string DifficultyColour(int i, int difficulty, const char* base) {
  static const char* levels[] = {nullptr, "#00A8D3", "#11B664", "#FFDB14", "#FFA149", "#FF6849"};
  int d = ClampDifficulty(difficulty);
  // The level picks one colour for all lit marks: difficulty 3 gives marks 0 to 2 "#FFDB14" and
  // the rest `base`. At level 0 no mark from 0 up is lit, so the null first entry is not read.
  return i < d ? levels[d] : base;
}

// Whole units are cut, not rounded: 59 s shows 1 minute, 86399 s shows 23 hours, 86400 s is "day
// ago". Day 99 still reads "days ago"; from day 100 the tag is "days +" with 99.
ElapsedTag LastTrainedTag(long long s) {
  if (s < 3600) {
    long long n = s / 60;
    return {"minutes ago", static_cast<int>(n == 0 ? 1 : n)};
  }
  if (s <= 86399) return {"hours ago", static_cast<int>(s / 3600)};
  long long n = s / 86400;
  if (n > 99) return {"days +", 99};
  return {n == 1 ? "day ago" : "days ago", static_cast<int>(n)};
}

float ScrollRate(int rIndex, int index, int count, int roots) {
  if (count < 0) return 0;
  // The added 1 keeps the divisor above zero for an empty list.
  if (roots == 0) return static_cast<float>(index) / static_cast<float>(count + 1);
  return static_cast<float>(rIndex + index) / static_cast<float>(count + roots + 1);
}

std::vector<std::string> ChartLabels(const std::vector<float>& targetCadences, int labels) {
  int a = 0;
  for (float c : targetCadences)
    if (c > static_cast<float>(a)) a = static_cast<int>(c);
  std::vector<std::string> out;
  // The step is a whole-number division: a top cadence of 92.7 with 6 labels gives a = 92, step 18
  // and the labels 92, 74, 56, 38, 20.
  for (int j = 0; j + 1 < labels; ++j) out.push_back(std::to_string(a - (a / 5) * j));
  return out;
}

std::optional<std::string> ClampAbility(const std::string& text) {
  size_t b = text.find_first_not_of(" \t"), e = text.find_last_not_of(" \t");
  if (b == std::string::npos) return std::nullopt;
  std::string_view s(text.data() + b, e - b + 1);
  long long n = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  // A number too long for the type is still bounded by its sign rather than rejected.
  if (ec == std::errc::result_out_of_range && !s.empty())
    return std::to_string(s[0] == '-' ? kMinSpinAbility : kMaxSpinAbility);
  // Parsing must consume the whole trimmed text: " 200 " becomes "180", while "12a" gives none.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return std::to_string(std::clamp<long long>(n, kMinSpinAbility, kMaxSpinAbility));
}

bool OwnRowInView(int selfIndex, float viewport, float rowHeight) {
  if (selfIndex < 0) return false;
  // The row's lower edge counts the rows down to it and the gaps above: index 2 with 80-unit rows
  // needs 2 x 4 + 3 x 80 = 248 units.
  return viewport >= static_cast<float>(selfIndex) * 4.f + rowHeight * static_cast<float>(selfIndex + 1);
}

std::string TwoDecimals(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

std::string GetRowerPostureString(int posture) {
  // not shown: the keys of the rowing postures, shown through Tr below
  static const char* const names[] = {"直臂半程划船", "直腿半程划船", "反握直腿半程划船", "全程快划慢回桨划船",
                                      "全程慢划慢回桨划船"};  // not shown: keys, as above
  // Codes start at 1 and the table at 0; the range test comes first, so other codes do not index
  // it.
  return posture >= 1 && posture <= 5 ? Tr(names[posture - 1]) : "";
}

}  // namespace quorin::library
