#include "foundation/UtilText.h"

#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>
#include <utility>

#include "engine/Log.h"
#include "foundation/StringUtility.h"
#include "foundation/TextUtil.h"
#include "foundation/UtilHooks.h"
#include "foundation/UtilTables.h"
#include "engine/text/TextSegments.h"
#include "engine/text/Utf8.h"

namespace quorin::Util {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<int> ParseInt(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return v;
}

DateTime LocalNow() { return DateTime::FromUnixMillisecondsLocal(NowUtcMilliseconds()); }

std::string RandomLetters(int length) {
  thread_local std::mt19937 gen{std::random_device{}()};
  std::uniform_int_distribution<int> pick(0, 25);
  std::string out;
  for (int i = 0; i < length; ++i) out += static_cast<char>('A' + pick(gen));
  return out;
}

}  // namespace

float GetNumString(const engine::ui::Text* text, std::string_view value) {
  if (!text) return 0;
  return text->GetFont().MeasureWidth(value, static_cast<float>(text->fontSize), text->IsBold());
}

std::string GetLimitNumString(const engine::ui::Text* text, std::string_view value, int limitNum) {
  if (!text) return "";
  // The widths of the shaped beginnings, cluster by cluster, as the widget draws them.
  const engine::ui::Font& font = text->GetFont();
  float size = static_cast<float>(text->fontSize);
  // A text that fits whole is kept whole, without looking for its clusters.
  if (static_cast<float>(limitNum) > font.MeasureWidth(value, size, text->IsBold())) return std::string(value);
  std::vector<size_t> cuts = engine::TextSegments::GraphemeBoundaries(value);
  for (size_t i = 1; i < cuts.size(); ++i) {
    if (static_cast<float>(limitNum) <= font.MeasureWidth(value.substr(0, cuts[i]), size, text->IsBold())) {
      if (i == 1) return "";
      return std::string(value.substr(0, cuts[i - 2])) + "...";
    }
  }
  return std::string(value);
}

float GetNumString(const CharAdvance& advance, std::string_view value) {
  if (!advance) return 0;
  float sum = 0;
  for (char32_t c : engine::Utf8::Decode(value)) sum += advance(c);
  return sum;
}

std::string GetLimitNumString(const CharAdvance& advance, std::string_view value, int limitNum) {
  if (!advance) return "";
  std::u32string u = engine::Utf8::Decode(value);
  float sum = 0;
  for (size_t i = 0; i < u.size(); ++i) {
    float a = advance(u[i]);
    if (limitNum <= sum + a) {
      if (i == 0) return "";
      return engine::Utf8::Encode(std::u32string_view(u).substr(0, i - 1)) + "...";
    }
    sum += a;
  }
  return std::string(value);
}

std::string Unicode2String(std::string_view text) {
  std::string out;
  char32_t pendingHigh = 0;
  auto flushHigh = [&] {
    if (pendingHigh) engine::Utf8::Append(out, U'\uFFFD');
    pendingHigh = 0;
  };
  size_t i = 0;
  while (i < text.size()) {
    bool escape = text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'u' || text[i + 1] == 'U');
    int unit = -1;
    if (escape && i + 6 <= text.size()) {
      unit = 0;
      for (size_t k = 2; k < 6; ++k) {
        int h = HexValue(text[i + k]);
        if (h < 0) { unit = -1; break; }
        unit = unit * 16 + h;
      }
    }
    if (unit < 0) {
      flushHigh();
      out += text[i++];
      continue;
    }
    i += 6;
    char32_t u = static_cast<char32_t>(unit);
    if (u >= 0xD800 && u <= 0xDBFF) {
      flushHigh();
      pendingHigh = u;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      if (pendingHigh) {
        engine::Utf8::Append(out, 0x10000 + ((pendingHigh - 0xD800) << 10) + (u - 0xDC00));
        pendingHigh = 0;
      } else {
        engine::Utf8::Append(out, U'\uFFFD');
      }
    } else {
      flushHigh();
      engine::Utf8::Append(out, u);
    }
  }
  flushHigh();
  return out;
}

std::optional<std::string> GetContentFromHexString(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = HexValue(hex[i]), lo = HexValue(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes += static_cast<char>(hi * 16 + lo);
  }
  return engine::Utf8::Encode(engine::Utf8::Decode(bytes));
}

std::string FormatToEvenLength(std::string_view hex) {
  std::string s(hex);
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (s.size() % 2 != 0) s.insert(0, "0");
  return s;
}

std::string Str_char(int Length) {
  std::string s = RandomLetters(Length);
  for (auto& c : s) c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string Str_char(int Length, bool Sleep) {
  if (Sleep) std::this_thread::sleep_for(std::chrono::milliseconds(3));
  return RandomLetters(Length);
}

int UnCeilToTowPower(int n) {
  if (n == 0) return 1;
  return (n > 0 && (n & (n - 1)) == 0) ? n + 1 : n;
}

std::string GetUnit(std::string_view key, bool isEngLish) {
  std::string lower(key);
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto it = unitPairs().find(lower);
  if (it == unitPairs().end()) {
    engine::Log::Warning("key not found", lower);
    return std::string(key);
  }
  return isEngLish ? std::string(key) : it->second;
}

std::string GetSuffix(int n) {

  int last2 = std::abs(n % 100);
  if (last2 >= 11 && last2 <= 13) return "th";
  switch (std::abs(n % 10)) {
    case 1: return "st";
    case 2: return "nd";
    case 3: return "rd";
    default: return "th";
  }
}

std::string GetRowSuffix(int n) { return std::to_string(n) + GetSuffix(n); }

std::string GetDistanceStr(float metres) {
  if (metres < 1000) return FormatValue(FormatArg(static_cast<double>(metres)), "0.0") + " m";
  float km = metres / 1000.0f;
  return FormatValue(FormatArg(static_cast<double>(km)), "0.0") + " km";
}

std::string GetMinFromSec(int seconds) { return std::to_string(seconds / 60) + " min"; }

uint32_t GetSymbol(int matchType, uint32_t selectedContentId) {
  uint32_t id = 0;
  switch (matchType) {
    case 2: case 3: case 4: case 5: case 7: case 9: case 10: case 11: case 15: case 16: case 17:
      id = selectedContentId;
      break;
    case 1:  // Workout
      id = 0;
      break;
    case 14:  // ExploreFreeRide
      id = 9;
      break;
    default:
      return 0;
  }
  return (static_cast<uint32_t>(matchType) << 24) | (id & 0xFFFFFFu);
}

uint32_t GetSymbol() {
  const auto& src = CurrentActivitySource();
  if (!src.currentMatchType) return 0;
  int type = src.currentMatchType();
  uint32_t id = src.selectedContentId ? src.selectedContentId(type) : 0;
  return GetSymbol(type, id);
}

std::string TimeStampToTimeStr(int64_t ts, std::string_view format) {
  if (std::to_string(ts).size() == 10) ts *= 1000;
  return DateTime::FromUnixMillisecondsLocal(ts).ToString(format);
}

DateTime GetUTCDateTime(int64_t seconds) { return DateTime::FromUnixMillisecondsUtc(seconds * 1000); }

int64_t GetTimeLen(int64_t seconds) {
  int64_t nowMs = NowUtcMilliseconds();
  int64_t nowSec = nowMs / 1000 - ((nowMs % 1000 != 0 && nowMs < 0) ? 1 : 0);
  return seconds - nowSec;
}

std::optional<int> GetMaxMonth(std::string_view year) {
  auto y = ParseInt(year);
  if (!y) {
    engine::Log::Error("[UTIL] GetMaxMonth: not a year: ", year);
    return std::nullopt;
  }
  DateTime now = LocalNow();
  return *y == now.Year() ? now.Month() : 12;
}

std::optional<int> GetMaxDay(std::string_view year, std::string_view month) {
  auto y = ParseInt(year);
  auto m = ParseInt(month);
  if (!y || !m) {
    engine::Log::Error("[UTIL] GetMaxDay: not a year and month: ", year, " ", month);
    return std::nullopt;
  }
  DateTime now = LocalNow();
  if (*y == now.Year() && *m == now.Month()) return now.Day();
  switch (*m) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
      return 31;
    case 4: case 6: case 9: case 11:
      return 30;
    case 2: {
      bool leap = (*y % 4 == 0 && *y % 100 != 0) || *y % 400 == 0;
      return leap ? 29 : 28;
    }
    default:
      engine::Log::Warning("Error month");
      return 0;
  }
}

namespace {
// Whether `format` spells `layout` (lower case) in any case.
bool IsLayout(std::string_view format, std::string_view layout) {
  if (format.size() != layout.size()) return false;
  for (size_t i = 0; i < format.size(); ++i)
    if (static_cast<char>(std::tolower(static_cast<unsigned char>(format[i]))) != layout[i]) return false;
  return true;
}

// Appends v (>= 0) in decimal, with a leading zero below 10.
void AppendTwo(std::string& out, int64_t v) {
  if (v < 100) {  // a clock's usual part: two digits
    const char two[2] = {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
    out.append(two, 2);
    return;
  }
  char buf[24];
  char* const end = buf + sizeof buf;
  char* p = end;
  do {
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0);
  if (end - p < 2) *--p = '0';
  out.append(p, end);
}
}  // namespace

// Clocks run every frame: the text is built in place, without a lower-case copy of the layout.
std::string SecondToStringWithFormat(double sec, std::string_view format) {
  enum class Layout { HMSC, HMSDotC, MSC, HMS, MS };
  static constexpr std::pair<std::string_view, Layout> kLayouts[] = {
      {"h:m:s:c", Layout::HMSC}, {"m:s:c", Layout::MSC}, {"h:m:s", Layout::HMS}, {"m:s", Layout::MS},
      {"h:m:s.c", Layout::HMSDotC}};
  // The layouts differ in any case, so the usual lower-case spelling is matched as it stands
  // first and the letters are folded only for another spelling.
  const std::pair<std::string_view, Layout>* found = nullptr;
  for (const auto& l : kLayouts)
    if (format == l.first) found = &l;
  if (!found)
    for (const auto& l : kLayouts)
      if (!found && IsLayout(format, l.first)) found = &l;
  if (!found) return kTimeFormatError;
  const Layout layout = found->second;
  if (!(sec > 0)) sec = 0;  // negative and NaN
  if (sec > 1e12) sec = 1e12;
  int64_t ms = std::llround(sec * 1000.0);
  int64_t H = ms / 3600000, M = (ms / 60000) % 60, S = (ms / 1000) % 60, TM = ms / 60000, C = (ms % 1000) / 10;
  std::string out;
  out.reserve(15);
  switch (layout) {
    case Layout::HMSC:
    case Layout::HMSDotC:
    case Layout::HMS:
      AppendTwo(out, H);
      out += ':';
      AppendTwo(out, M);
      break;
    case Layout::MSC:
    case Layout::MS:
      AppendTwo(out, TM);
      break;
  }
  out += ':';
  AppendTwo(out, S);
  if (layout == Layout::HMSC || layout == Layout::HMSDotC || layout == Layout::MSC) {
    out += layout == Layout::HMSC ? ':' : '.';
    AppendTwo(out, C);
  }
  return out;
}

namespace {
// A duration's unit in the language, or its short plain form while the language has none (the
// figures never run together).
std::string Unit(const char* key, const char* plain) {
  std::string t = LookupText(key);
  return t.empty() ? plain : t;
}
}  // namespace

std::string GetI18NTimeStr(int sec) {
  const std::string second = Unit("second", "s"), min = Unit("min", "min"), hour = Unit("hour", "h");
  std::string out;
  if (sec < 60) {
    out = std::to_string(sec) + second;
  } else if (sec < 3600) {
    int m = sec / 60, s = sec % 60;
    out = std::to_string(m) + min;
    if (s != 0) out += std::to_string(s) + second;
  } else {
    int h = sec / 3600, rest = sec % 3600, m = rest / 60, s = rest % 60;
    out = std::to_string(h) + hour;
    if (m >= 1) out += std::to_string(m) + min;
    if (s >= 1) out += std::to_string(s) + second;
  }
  // A language that spaces its figures ends its unit words with the space ("1h 5s"): none
  // after the last.
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace quorin::Util
