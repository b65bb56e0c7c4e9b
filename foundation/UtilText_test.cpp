/*
 * Exercises the text, number and time helpers with tables of inputs and exact expected results,
 * most of them chosen at the edge where a rule changes. Texts, the current activity and the clock
 * come from replaceable sources that outlive a single test, so a test that installs one puts the
 * empty source back before it ends. The zone tests share a fixture that does the same with the TZ
 * variable, which the local-time results depend on.
 */
#include "foundation/UtilText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <string_view>

#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "foundation/DateUtils.h"
#include "foundation/UiUtils.h"
#include "foundation/StringUtils.h"
#include "foundation/StringUtility.h"
#include "foundation/UtilHooks.h"

namespace quorin {
namespace {

// Hundredths are cut, not rounded: 59.999 stays "00:59.99" and 0.0049 gives ".00". A value within
// a hair of the next hundredth, 0.0199996, still counts as that one. Without an hour field the
// minutes run on (3725 s = 62 * 60 + 5), and hours may grow past two digits.
TEST(UtilTextTest, DurationLayouts) {
  struct Case { double sec; const char* format; const char* want; };
  const Case cases[] = {
      {3725.456, "h:m:s", "01:02:05"},     {3725.456, "m:s", "62:05"},
      {3725.456, "m:s:c", "62:05.45"},     {3725.456, "h:m:s:c", "01:02:05:45"},
      {3725.456, "h:m:s.c", "01:02:05.45"}, {3725.456, "H:M:S", "01:02:05"},
      {3725.456, "s", Util::kTimeFormatError},           {754.3, "m:s:c", "12:34.30"},
      {-5, "h:m:s.c", "00:00:00.00"},       {-5, "m:s", "00:00"},
      {0.0049, "m:s:c", "00:00.00"},        {0.0199996, "m:s:c", "00:00.02"},
      {360000, "h:m:s", "100:00:00"},       {59.999, "m:s:c", "00:59.99"},
      {3725, "hh:mm", Util::kTimeFormatError}, {3725, "", Util::kTimeFormatError},
      {3725.456, "H:m:S.C", "01:02:05.45"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Util::SecondToStringWithFormat(c.sec, c.format), c.want) << c.sec << " " << c.format;
}

TEST(UtilTextTest, I18NDurationsLeaveOutZeroParts) {
  // The source wraps each key in brackets, so the expected texts show which key was asked for and
  // where its answer went.
  Util::SetTextSource({[] { return true; }, [](const std::string& k) { return "<" + k + ">"; }});
  EXPECT_EQ(Util::GetI18NTimeStr(3600), "1<hour>");
  EXPECT_EQ(Util::GetI18NTimeStr(3605), "1<hour>5<second>");
  EXPECT_EQ(Util::GetI18NTimeStr(3660), "1<hour>1<min>");
  EXPECT_EQ(Util::GetI18NTimeStr(120), "2<min>");
  EXPECT_EQ(Util::GetI18NTimeStr(125), "2<min>5<second>");
  // Zero parts vanish only beside a non-zero one; a duration of 0 still shows its seconds instead
  // of an empty text.
  EXPECT_EQ(Util::GetI18NTimeStr(0), "0<second>");
  // A language without the units: the short plain ones keep the figures apart.
  Util::SetTextSource({[] { return true; }, [](const std::string&) { return std::string(); }});
  EXPECT_EQ(Util::GetI18NTimeStr(3725), "1h2min5s");
  // With no source installed the key itself serves as the unit, hence "second" below but "s" for a
  // source that answers with an empty text.
  Util::SetTextSource({});
  EXPECT_EQ(Util::GetI18NTimeStr(61), "1min1second");
}

// The formats a page shows, filled in each language: durations with the language's units and
// spacing, dates with its month and day names and its own order.
TEST(UtilTextTest, FormatsFollowTheLanguage) {
  // `texts` maps keys to translations, and the other four fields are the results expected from
  // them. Whole date patterns are keys too, which lets a language reorder the parts. The second
  // language has no entry for the countdown pattern, so that key is shown as it stands.
  struct Language {
    std::map<std::string, std::string> texts;
    std::string duration, countdown, date, named;
  };
  const Language languages[] = {
      {{{"hour", " h "}, {"min", " min "}, {"second", " s "}, {"{0}天{1}时{2}分", "{0}d {1}h {2}m"}},
       "1 h 2 min 5 s", "1d 01h 01m", "05/07/2026 09:30 UTC", "Sunday, Jul 5, 9 AM"},
      {{{"hour", "小时"}, {"min", "分钟"}, {"second", "秒"}, {"dd/MM/yyyy HH:mm 'UTC'", "yyyy年M月d日 HH:mm 'UTC'"},
        {"dddd, MMM d, h tt", "M月d日 dddd tt h点"}, {"Sunday", "星期日"}, {"AM", "上午"}},
       "1小时2分钟5秒", "1天01时01分", "2026年7月5日 09:30 UTC", "7月5日 星期日 上午 9点"},
  };
  const DateTime when = DateTime::FromCivil(2026, 7, 5, 9, 30);
  for (const auto& l : languages) {
    // Holds a reference to an element of `languages`, and both sources keep a copy of this lambda.
    // They must therefore be cleared before the function returns, or they would read a dead table.
    auto lookup = [&l](std::string_view key) -> std::optional<std::string> {
      auto it = l.texts.find(std::string(key));
      return it == l.texts.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    engine::texts::SetSource(lookup);
    Util::SetTextSource({[] { return true; }, [lookup](const std::string& k) { return lookup(k).value_or(""); }});
    EXPECT_EQ(Util::GetI18NTimeStr(3725), l.duration);
    // 90061 s = 86400 + 3600 + 60 + 1: one day, one hour and one minute, with the last second
    // dropped.
    EXPECT_EQ(UiUtils::parseTimeSeconds(90061, 1), l.countdown);
    EXPECT_EQ(when.ToShownString(Tr("dd/MM/yyyy HH:mm 'UTC'")), l.date);
    EXPECT_EQ(when.ToShownString(Tr("dddd, MMM d, h tt")), l.named);
    // Dates that are not shown keep the English names whatever the language.
    EXPECT_EQ(when.ToString("ddd MMM"), "Sun Jul");
  }
  engine::texts::SetSource(nullptr);
  Util::SetTextSource({});
}

TEST(UtilTextTest, OrdinalSuffixes) {
  struct Case { int n; const char* suffix; };
  // The last two digits decide before the last one does: 111 and 112 take "th" although they end
  // in 1 and 2, while 101 and 1002 follow their last digit.
  const Case cases[] = {{1, "st"},   {2, "nd"},   {3, "rd"},   {4, "th"},   {11, "th"},  {12, "th"},
                        {13, "th"},  {21, "st"},  {22, "nd"},  {23, "rd"},  {101, "st"}, {111, "th"},
                        {112, "th"}, {0, "th"},   {1002, "nd"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Util::GetSuffix(c.n), c.suffix) << c.n;
    EXPECT_EQ(Util::GetRowSuffix(c.n), std::to_string(c.n) + c.suffix);
  }
}

TEST(UtilTextTest, DistancesMinutesAndUnits) {
  // The unit is chosen before rounding: 999.96 is below 1000, so it stays in metres even though
  // one decimal rounds it up to 1000.0.
  EXPECT_EQ(Util::GetDistanceStr(999.96f), "1000.0 m");
  EXPECT_EQ(Util::GetDistanceStr(1000), "1.0 km");
  EXPECT_EQ(Util::GetDistanceStr(12.34f), "12.3 m");
  EXPECT_EQ(Util::GetDistanceStr(42195), "42.2 km");
  EXPECT_EQ(Util::GetMinFromSec(59), "0 min");
  EXPECT_EQ(Util::GetMinFromSec(3600), "60 min");
  EXPECT_EQ(Util::GetMinFromSec(-61), "-1 min");

  EXPECT_EQ(Util::GetUnit("H"), "Hour");
  EXPECT_EQ(Util::GetUnit("time"), "Duration");
  EXPECT_EQ(Util::GetUnit("W/KG"), "w/kg");
  EXPECT_EQ(Util::GetUnit("H", true), "H");
  engine::Log::StartCapture();
  // An unknown key comes back in its original case, while the log line carries the lower-cased
  // form that was looked up.
  EXPECT_EQ(Util::GetUnit("Furlong"), "Furlong");
  EXPECT_TRUE(engine::Log::CapturedContains("key not foundfurlong"));
  engine::Log::StopCapture();
}

TEST(UtilTextTest, ActivitySymbolPacksModeAndMaskedId) {
  // Mode values: FreeRide 2, Match 4, MusicFreeRide 8, FreeRow 12, ExploreFreeRide 14,
  // RowerRoomMatch 15, FitRoute 17.
  struct Case { int type; uint32_t id; uint32_t want; };
  const Case cases[] = {
      {2, 12, (2u << 24) | 12},
      {14, 777, (14u << 24) | 9},
      {1, 555, 1u << 24},
      {0, 5, 0},
      {12, 5, 0},
      {8, 5, 0},
      {-1, 5, 0},
      {17, 3, (17u << 24) | 3},
      {4, 0x12345678, (4u << 24) | 0x345678},  // an id beyond 24 bits must not reach the mode byte
      {15, 0xFFFFFF, (15u << 24) | 0xFFFFFF},
  };
  for (const auto& c : cases) EXPECT_EQ(Util::GetSymbol(c.type, c.id), c.want) << c.type;

  EXPECT_EQ(Util::GetSymbol(), 0u);
  // The mode returned by the first function is passed to the second, which gives an id only for 7;
  // the result 321 thus proves that the two work together.
  Util::SetActivitySource({[] { return 7; }, [](int t) { return t == 7 ? 321u : 0u; }});
  EXPECT_EQ(Util::GetSymbol(), (7u << 24) | 321);
  Util::SetActivitySource({});
}

// Sets a POSIX zone rule for the test and restores the old one afterwards.
class ZoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TZ");
    // Kept apart from the text because an unset TZ and an empty one are different states. The old
    // value is copied before setenv, which may invalidate the pointer from getenv.
    hadTz_ = old != nullptr;
    if (old) oldTz_ = old;
    // POSIX offsets count westward, so "-1" means one hour ahead of UTC. Summer time runs from the
    // last Sunday of March to the last Sunday of October.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    // Makes the C library read the changed TZ again.
    tzset();
  }
  void TearDown() override {
    if (hadTz_) setenv("TZ", oldTz_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
    Util::SetNowSource({});
  }
  bool hadTz_ = false;
  std::string oldTz_;
};

TEST_F(ZoneTest, LocalTimesUseTheZoneRulesOfTheDateShown) {
  // 2024-07-01 12:00 UTC is 14:00 in summer time, 2024-01-01 12:00 UTC 13:00 in winter time.
  EXPECT_EQ(Util::TimeStampToTimeStr(1719835200, "yyyy.MM.dd HH:mm"), "2024.07.01 14:00");
  EXPECT_EQ(Util::TimeStampToTimeStr(1704110400, "yyyy.MM.dd HH:mm"), "2024.01.01 13:00");
  // Thirteen digits are milliseconds, and so are nine.
  EXPECT_EQ(Util::TimeStampToTimeStr(1719835200123, "HH:mm:ss.fff"), "14:00:00.123");
  // Read as milliseconds this is 999999.999 s, or 11 days 13:46:39 after the epoch; the winter
  // offset adds one hour.
  EXPECT_EQ(Util::TimeStampToTimeStr(999999999, "yyyy-MM-dd HH:mm:ss"), "1970-01-12 14:46:39");
  EXPECT_EQ(StringUtils::getTime(1719835200).ToString("HH:mm"), "14:00");
  // Quoted text and a character after a backslash are copied literally, so the last H is a letter
  // and not the hour.
  EXPECT_EQ(Util::TimeStampToTimeStr(1719835200, "ddd d MMM yy h:mm tt 'at' \\H"), "Mon 1 Jul 24 2:00 PM at H");

  DateTime utc = Util::GetUTCDateTime(1719835200);
  EXPECT_EQ(utc.Hour(), 12);
  EXPECT_EQ(utc.ToString("yyyy-MM-dd"), "2024-07-01");
}

TEST_F(ZoneTest, CalendarLimitsAndTimeLeft) {
  // The clock source delivers milliseconds, while the stamps passed to GetTimeLen below are
  // seconds.
  Util::SetNowSource([] { return int64_t{1719835200} * 1000; });  // 2024-07-01
  EXPECT_EQ(Util::GetMaxMonth("2024"), 7);
  EXPECT_EQ(Util::GetMaxMonth("2023"), 12);
  EXPECT_EQ(Util::GetMaxMonth("year"), std::nullopt);
  EXPECT_EQ(Util::GetMaxDay("2024", "7"), 1);
  EXPECT_EQ(Util::GetMaxDay("2024", "2"), 29);
  EXPECT_EQ(Util::GetMaxDay("2023", "2"), 28);
  // Century years are leap years only when divisible by 400: 1900 has 28 days in February, 2000
  // has 29.
  EXPECT_EQ(Util::GetMaxDay("1900", "2"), 28);
  EXPECT_EQ(Util::GetMaxDay("2000", "2"), 29);
  EXPECT_EQ(Util::GetMaxDay("2023", "9"), 30);
  engine::Log::StartCapture();
  EXPECT_EQ(Util::GetMaxDay("2023", "13"), 0);
  EXPECT_TRUE(engine::Log::CapturedContains("Error month"));
  engine::Log::StopCapture();
  EXPECT_EQ(Util::GetTimeLen(1719835260), 60);
  EXPECT_EQ(Util::GetTimeLen(1719835100), -100);
}

TEST(UtilTextTest, LimitFitsByFontAdvances) {
  // Fixed-advance font: Latin 10 px, ideographs 20 px.
  Util::CharAdvance adv = [](char32_t c) { return StringUtility::IsChinese(c) ? 20.0f : 10.0f; };
  EXPECT_EQ(Util::GetNumString(adv, "abc骑"), 50);
  // The cast picks the widget overload; a bare nullptr would also convert to CharAdvance and make
  // the call ambiguous.
  EXPECT_EQ(Util::GetNumString(static_cast<const engine::ui::Text*>(nullptr), "abc"), 0);
  EXPECT_EQ(Util::GetLimitNumString(adv, "abcde", 51), "abcde");  // one pixel to spare
  // The fourth letter brings the width to 40 and the fifth would reach 50, so "d", the last
  // accepted one, is dropped for the dots.
  EXPECT_EQ(Util::GetLimitNumString(adv, "abcde", 50), "abc...");
  EXPECT_EQ(Util::GetLimitNumString(adv, "abcde", 10), "");        // the first alone reaches it
  EXPECT_EQ(Util::GetLimitNumString(adv, "abcde", 20), "...");     // only one fits
  // Widths run 20, 40, 60, 80: the fourth character passes 70, so the third gives way to the dots.
  EXPECT_EQ(Util::GetLimitNumString(adv, "骑行者们", 70), "骑行...");
  EXPECT_EQ(Util::GetLimitNumString(static_cast<const engine::ui::Text*>(nullptr), "abc", 100), "");

  // A label measures with its own font at its own size (default font: half-width = size / 2).
  auto go = engine::GameObject::Create("label");
  auto* label = go->AddComponent<engine::ui::Text>();
  label->fontSize = 20;
  EXPECT_EQ(Util::GetNumString(label, "ab骑"), 40);
  EXPECT_EQ(Util::GetLimitNumString(label, "abcdef", 51), "abcd...");
  // The e and its combining accent form one cluster of 10 px. J, o, s, é and p make 50, h would
  // reach 60, and p is dropped, leaving the accent on its letter.
  EXPECT_EQ(Util::GetLimitNumString(label, "Jose\u0301ph", 51), "Jose\u0301...");  // a mark is not cut off
  engine::GameObject::DestroyImmediate(go.get());
}

TEST(UtilTextTest, EscapesHexAndRandomLetters) {
  // Well-formed escapes are decoded in either case. Two lines below, incomplete or non-hex ones,
  // and a lone backslash, pass through unchanged.
  EXPECT_EQ(Util::Unicode2String(R"(\u9a91\U884C ok \u00e9)"), "骑行 ok é");
  // The two units are one surrogate pair: 0x10000 + (0x3D << 10) + 0x200 = U+1F600, four bytes in
  // UTF-8.
  EXPECT_EQ(Util::Unicode2String(R"(\ud83d\ude00)"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(Util::Unicode2String(R"(\u12 \uZZZZ \)"), R"(\u12 \uZZZZ \)");
  // The first three bytes form one character, and 41 and 4a are the letters A and J.
  EXPECT_EQ(Util::GetContentFromHexString("e9aa91414a"), "骑AJ");
  EXPECT_EQ(Util::GetContentFromHexString("abc"), std::nullopt);
  EXPECT_EQ(Util::GetContentFromHexString("zz"), std::nullopt);
  EXPECT_EQ(Util::FormatToEvenLength("abc"), "0ABC");
  EXPECT_EQ(Util::FormatToEvenLength("ab"), "AB");
  std::string lower = Util::Str_char(3), upper = Util::Str_char(8, false);
  ASSERT_EQ(lower.size(), 3u);
  ASSERT_EQ(upper.size(), 8u);
  for (char c : lower) EXPECT_TRUE(c >= 'a' && c <= 'z');
  for (char c : upper) EXPECT_TRUE(c >= 'A' && c <= 'Z');
  // Only exact powers of two move up by one; 1 counts as a power (2^0), while 63 stays.
  EXPECT_EQ(Util::UnCeilToTowPower(64), 65);
  EXPECT_EQ(Util::UnCeilToTowPower(1), 2);
  EXPECT_EQ(Util::UnCeilToTowPower(63), 63);
  EXPECT_EQ(Util::UnCeilToTowPower(0), 1);
}

}  // namespace
}  // namespace quorin
