// Text, number and time formatting of the Util family: fitting a text into a pixel width, unit
// and ordinal texts, the activity symbol, Unix time stamps as local texts, durations, hex and
// escape decoding, random letters.
//
//   Util::SecondToStringWithFormat(3725.456, "h:m:s.c");   // "01:02:05.45"
//   Util::GetRowSuffix(22);                                  // "22nd"
//   Util::GetSymbol(2 /* FreeRide */, 12);                   // (2 << 24) | 12
//   Util::TimeStampToTimeStr(1700000000, "yyyy.MM.dd HH:mm");
//
// Main thread only (numbers use the invariant format: "." decimal point, no groups).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ui/Text.h"
#include "foundation/DateUtils.h"

namespace quorin::Util {

// Advance in pixels of one character in a font at a size.
using CharAdvance = std::function<float(char32_t)>;

// The text's width in the widget's font and size, shaped as the widget draws it; 0 without a
// widget. With per-character advances: the sum of its characters' advances.
float GetNumString(const engine::ui::Text* text, std::string_view value);
float GetNumString(const CharAdvance& advance, std::string_view value);
// The text, or its beginning followed by "..." when its width reaches `limitNum` pixels: at the
// first character (grapheme cluster, for a widget) that would bring the width to the limit the
// last accepted one is dropped and "..." appended; "" when not even the first fits or there is
// no widget.
std::string GetLimitNumString(const engine::ui::Text* text, std::string_view value, int limitNum);
std::string GetLimitNumString(const CharAdvance& advance, std::string_view value, int limitNum);

// Each "\uXXXX" / "\UXXXX" (UTF-16 unit, either case) replaced by its character; surrogate
// pairs are joined, a lone surrogate becomes U+FFFD.
std::string Unicode2String(std::string_view text);
// The bytes of the hex digit pairs read as UTF-8; nullopt for an odd length or a non-hex pair.
std::optional<std::string> GetContentFromHexString(std::string_view hex);
// The text upper-cased, with "0" in front when its length is odd.
std::string FormatToEvenLength(std::string_view hex);
// `Length` random letters a-z.
std::string Str_char(int Length);
// `Length` random letters A-Z; with `Sleep` the call first waits 3 ms.
std::string Str_char(int Length, bool Sleep);
// n + 1 when n is an exact power of two, else n; 0 gives 1.
int UnCeilToTowPower(int n);

// The unit text of a key, looked up lower-cased in unitPairs: the table text, or `key` itself
// in English or when the key is unknown (which logs "key not found<key>").
std::string GetUnit(std::string_view key, bool isEngLish = false);
// English ordinal ending: "st", "nd", "rd" or "th" (1st, 2nd, 3rd, 11th-13th, 21st, 22nd, ...).
std::string GetSuffix(int n);
// The number with its ordinal ending ("1st", "12th", "22nd").
std::string GetRowSuffix(int n);
// Below 1000 m: metres with one decimal and "m"; else kilometres with one decimal and "km".
std::string GetDistanceStr(float metres);
// Whole minutes (truncated toward zero) and "min".
std::string GetMinFromSec(int seconds);

// The 32-bit activity symbol: the ride mode (`MatchType` value) in bits 24-31 and
// `selectedContentId` masked to 24 bits below it, for the modes with content (free ride 2,
// series 3, events 4, 5, 9, music classes 7, 10, date rides 11, 16, rower rooms 15, fit routes
// 17); Workout (1) uses id 0, ExploreFreeRide (14) id 9; every other mode gives 0 as a whole.
uint32_t GetSymbol(int matchType, uint32_t selectedContentId);
// The symbol of the current activity (see SetActivitySource); 0 without one.
uint32_t GetSymbol();

// Local date-time text of a Unix time stamp: seconds when its decimal text has exactly 10
// characters, else milliseconds; formatted with DateTime::ToString (e.g. "yyyy.MM.dd HH:mm").
// The zone offset is the one in force on the date shown.
std::string TimeStampToTimeStr(int64_t ts, std::string_view format);
// 1970-01-01 00:00 plus the seconds, without zone conversion.
DateTime GetUTCDateTime(int64_t seconds);
// The stamp minus the whole seconds elapsed since 1970 now (negative once it has passed).
int64_t GetTimeLen(int64_t seconds);
// 12, or the current month when `year` is the current year; nullopt for a non-number.
std::optional<int> GetMaxMonth(std::string_view year);
// The current day when year and month are the current ones, else the month's length; 0 with the
// warning "Error month" for a month outside 1-12; nullopt for a non-number.
std::optional<int> GetMaxDay(std::string_view year, std::string_view month);

// A clock text in one of the layouts "h:m:s:c", "h:m:s.c", "m:s:c" (TM:SS.CC), "h:m:s" and "m:s"
// (total minutes), fields of at least two digits, c = hundredths; the
// format is lower-cased first; negative seconds count as 0; any other format gives
// "Time with Error Format, Add To Config First".
std::string SecondToStringWithFormat(double sec, std::string_view format);
inline constexpr const char* kTimeFormatError = "Time with Error Format, Add To Config First";
// A duration with the language words of "hour", "min" and "second"; zero parts are left out.
std::string GetI18NTimeStr(int sec);

}  // namespace quorin::Util
