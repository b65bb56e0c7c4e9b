// Tests of the string families: StringExtension, StringUtility, StringUtils, TextUtil, UiUtils,
// and the input patterns of the shared tables.
#include <gtest/gtest.h>

#include <thread>

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "foundation/StringExtension.h"
#include "foundation/StringUtility.h"
#include "foundation/StringUtils.h"
#include "foundation/TextUtil.h"
#include "foundation/UiUtils.h"
#include "foundation/UtilTables.h"

namespace quorin {
namespace {

TEST(StringsTest, InputPatterns) {
  struct Case { const char* pattern; const char* text; bool match; };
  const Case cases[] = {
      {Util::nicknameRegex, "Rider_01", true},
      {Util::nicknameRegex, "骑手01", false},
      {Util::nicknameRegexCN, "骑手01", true},
      {Util::nicknameRegexCN, "骑手_a", true},
      {Util::nicknameRegex, "", false},
      {Util::nicknameRegexCN, "", false},
      {Util::nicknameRegex, "a b", false},
      {Util::nicknameRegexCN, "骑 手", false},
      {Util::nicknameRegexCN, "\xE9\xBE\xA6", false},  // U+9FA6, just past the range
      {Util::emailRegex, "  rider@mail.example.com ", true},
      {Util::emailRegex, "rider@mail.abcdef", false},
      {Util::emailRegex, "rider@mailcom", false},
      {Util::verificationCodeRegex, "12345", false},
      {Util::verificationCodeRegex, "12ab5Z", true},
      {Util::verificationCodeRegex, "验证码六个字", true},
      {Util::verificationCodeRegex, "1234567", false},
      {StringExtension::kEmailPattern, "a.b+c@x-y.org", true},
      {StringExtension::kEmailPattern, "a@b", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Util::IsMatch(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;
}

TEST(StringsTest, MobilePhoneClassesHoldDigitsOnly) {
  struct Case { const char* text; bool match; };
  const Case cases[] = {
      {"13800138000", true},  {"14512345678", true}, {"14712345678", true},  {"14612345678", false},
      {"15012345678", true},  {"15412345678", false}, {"18412345678", false}, {"18912345678", true},
      {"14|12345678", false}, {"15|12345678", false}, {"18|12345678", false}, {"1380013800", false},
      {"12800138000", false},
  };
  for (const auto& c : cases) EXPECT_EQ(StringExtension::IsMobilePhone(c.text), c.match) << c.text;
}

TEST(StringsTest, MalformedPatternIsAnErrorNotACrash) {
  engine::Log::StartCapture();
  EXPECT_FALSE(StringExtension::RegexMatch("abc", "(unclosed"));
  EXPECT_TRUE(engine::Log::CapturedContains("bad pattern"));
  engine::Log::StopCapture();
  EXPECT_TRUE(StringExtension::RegexMatch("xxabcxx", "abc"));
}

TEST(StringsTest, UrlSafeBase64) {
  // These texts encode to "Pz8+" and "Pz8/" in the standard alphabet.
  EXPECT_EQ(StringUtils::Encode(std::string_view("?\?>")), "Pz8-");
  EXPECT_EQ(StringUtils::ToBase64URLSafe("?\?\?"), "Pz8_");
  EXPECT_EQ(StringUtils::Encode(std::string_view("ab")), "YWI=");
  EXPECT_EQ(StringUtils::Encode(std::string_view("")), "");
  EXPECT_EQ(StringUtils::Encode(std::vector<uint8_t>{0xFB, 0xFF}), "-_8=");
  EXPECT_EQ(StringUtils::FromBase64URLSafe("Pz8-"), "?\?>");
  EXPECT_EQ(StringUtils::FromBase64URLSafe("6aqR6KGM"), "骑行");
  EXPECT_EQ(StringUtils::FromBase64URLSafe("YWI="), "ab");
  EXPECT_EQ(StringUtils::FromBase64URLSafe("YW*="), std::nullopt);
  EXPECT_EQ(StringUtils::FromBase64URLSafe("YWI"), std::nullopt);
  EXPECT_TRUE(StringUtils::isEmpty(" \t\n"));
  EXPECT_TRUE(StringUtils::isEmpty(""));
  EXPECT_FALSE(StringUtils::isEmpty(" a "));
}

TEST(StringsTest, DisplayWidthTruncation) {
  EXPECT_EQ(StringUtility::TruncateByDisplayWidth("骑行者", 5), "骑行");
  EXPECT_EQ(StringUtility::TruncateByDisplayWidth("ab骑c", 3), "ab");
  EXPECT_EQ(StringUtility::TruncateByDisplayWidth("㐀a", 2), "㐀");  // Extension A counts 2
  EXPECT_EQ(StringUtility::TruncateByDisplayWidth("アイウ", 5), "アイ");  // kana is as wide
  EXPECT_EQ(StringUtility::TruncateByDisplayWidth("Jose\u0301x", 4), "Jose\u0301");  // the mark stays
  EXPECT_EQ(StringUtility::TruncateWithOverflowEllipsis("骑行者Alice", 6), "骑行者...");
  EXPECT_EQ(StringUtility::TruncateWithOverflowEllipsis("Alice", 5), "Alice");
  EXPECT_TRUE(StringUtility::IsChinese(U'\u4E00'));
  EXPECT_FALSE(StringUtility::IsChinese(U'\u3041'));
}

TEST(StringsTest, CompositeFormats) {
  struct Case { const char* format; std::vector<FormatArg> args; const char* want; };
  const std::vector<Case> cases = {
      {"{0} {1:F}M / {2:F}M", {"Downloaded", 1.5, 20.0 / 3}, "Downloaded 1.50M / 6.67M"},
      {"{0}.{1:x8}.dat", {"map", 255}, "map.000000ff.dat"},
      {"{0:x8}", {-1}, "ffffffff"},
      {"{0:X2}{1:x2}", {171, 10}, "AB0a"},
      {"{0:D3}|{1,5}|{2,-4}|", {7, "ab", 1}, "007|   ab|1   |"},
      {"{0:0.0}", {999.96}, "1000.0"},
      {"{0:0.0}", {-0.04}, "0.0"},
      {"{0:00}", {5}, "05"},
      {"{0:#,##0.00}", {1234567.891}, "1,234,567.89"},
      {"{0:N1}", {-1234.56}, "-1,234.6"},
      {"{0:P0}", {0.25}, "25 %"},
      {"{{{0}}}", {true}, "{True}"},
      {"{0} {1}", {nullptr, 2.5}, " 2.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(TextUtil::Format(c.format, c.args), c.want) << c.format;
  EXPECT_EQ(TextUtil::Format("{0}-{1}", 1, "a"), "1-a");
  EXPECT_EQ(StringExtension::Format("{1}{0}", {"a", "b"}), "ba");

  std::string error;
  EXPECT_EQ(TextUtil::TryFormat(nullptr, nullptr, &error), std::nullopt);
  EXPECT_EQ(error, "Format is invalid.");
  EXPECT_EQ(TextUtil::TryFormat("{0}", nullptr, &error), std::nullopt);
  EXPECT_EQ(error, "Args is invalid.");
  std::vector<FormatArg> one = {1};
  EXPECT_EQ(TextUtil::TryFormat("{1}", &one, &error), std::nullopt);
  EXPECT_EQ(TextUtil::TryFormat("{0", &one, &error), std::nullopt);
  EXPECT_EQ(TextUtil::TryFormat("0}", &one, &error), std::nullopt);
  EXPECT_EQ(TextUtil::TryFormat("{0,1000000}", &one, &error), std::nullopt);  // no giant padding
  EXPECT_EQ(TextUtil::TryFormat("{0,999}", &one, &error)->size(), 999u);
  engine::Log::StartCapture();
  EXPECT_EQ(TextUtil::Format("{3}", 1), "");
  EXPECT_TRUE(engine::Log::CapturedContains("[FORMAT]"));
  engine::Log::StopCapture();
}

TEST(StringsTest, TextUtilKeepsOneBuilderPerThread) {
  std::vector<std::thread> threads;
  std::atomic<int> bad{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t, &bad] {
      for (int i = 0; i < 2000; ++i)
        if (TextUtil::Format("{0}:{1}", t, i) != std::to_string(t) + ":" + std::to_string(i)) ++bad;
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(bad.load(), 0);
}

TEST(StringsTest, ConcatNestsAndMd5) {
  EXPECT_EQ(StringExtension::Concat("a", StringExtension::Concat("b", "c"), "d"), "abcd");
  EXPECT_EQ(StringExtension::Concat("1", "2", "3", "4", "5", "6", "7", "8"), "12345678");
  EXPECT_EQ(StringExtension::ConvertToMD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(StringExtension::ConvertToMD5("abc", "X2"), "900150983CD24FB0D6963F7D28E17F72");
}

TEST(StringsTest, UnitCharacterDurations) {
  EXPECT_EQ(UiUtils::Two(7), "07");
  EXPECT_EQ(UiUtils::Two(10), "10");
  EXPECT_EQ(UiUtils::parseTimeSeconds(5, 0), "05秒");
  EXPECT_EQ(UiUtils::parseTimeSeconds(65, 1), "01分05秒");
  EXPECT_EQ(UiUtils::parseTimeSeconds(3725, 1), "01时02分");
  EXPECT_EQ(UiUtils::parseTimeSeconds(3725, 0), "1时2分5秒");
  EXPECT_EQ(UiUtils::parseTimeSeconds(90061, 1), "1天01时01分");
  EXPECT_EQ(UiUtils::parseTimeSeconds(90061, 0), "1天1时1分1秒");
}

TEST(StringsTest, OrganiserPageOpensOnlyWithAnId) {
  int stored = 0, opened = 0, user = 0;
  UiUtils::SetPageJumps({[&](int u) { user = u; }, [&](int id) { stored = id; }, [&] { return stored; },
                         [&] { ++opened; }});
  UiUtils::jumpToRuzoRMainPage();
  EXPECT_EQ(opened, 0);
  UiUtils::setRuzoRId(42);
  UiUtils::jumpToRuzoRMainPage();
  EXPECT_EQ(opened, 1);
  UiUtils::jumpToUserMainPage(7);
  EXPECT_EQ(user, 7);
  UiUtils::SetPageJumps({});
  UiUtils::jumpToRuzoRMainPage();
  UiUtils::jumpToUserMainPage(8);
  EXPECT_EQ(user, 7);
}

TEST(StringsTest, SharedTablesAndBootOverwrites) {
  EXPECT_EQ(Util::sceneDict.at(Util::defaultMapId), 5);
  EXPECT_EQ(Util::sceneDict.at(Util::newMapId), 7);
  EXPECT_EQ(Util::sceneDict.at(Util::competitonMapId), 8);
  EXPECT_EQ(Util::mapPrefixDict.at(9), "JJ");
  EXPECT_EQ(Util::unitPairs().size(), 14u);
  auto limits = Util::power_limit_stand;
  EXPECT_EQ(Util::OverwritePrefix(limits, nlohmann::json::parse("[20, 19, 18, 17]")), 4u);
  EXPECT_FLOAT_EQ(limits[3], 17);
  const float rest[] = {6.9f, 5.4f, 4.3f, 3.8f, 3.5f, 3.2f};
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(limits[4 + i], rest[i]);
  EXPECT_EQ(Util::OverwritePrefix(limits, nlohmann::json::parse(R"({"a":1})")), 0u);
  std::vector<int> many(20, 1);
  EXPECT_EQ(Util::OverwritePrefix(limits, nlohmann::json(many)), 10u);

  engine::AppConfig::Unset("credential_key");
  EXPECT_EQ(Util::CredentialCipherKey(), "qertolmafuvkznpw");
  engine::AppConfig::Set("credential_key", "short");
  EXPECT_EQ(Util::CredentialCipherKey(), "qertolmafuvkznpw");
  engine::AppConfig::Set("credential_key", "abcdefghijklmnop");
  EXPECT_EQ(Util::CredentialCipherKey(), "abcdefghijklmnop");
  engine::AppConfig::Unset("credential_key");
  engine::AppConfig::Set("credential_iv", "000102030405060708090a0b0c0d0e0f");
  EXPECT_EQ(Util::CredentialCipherIv()[15], 15);
  engine::AppConfig::Unset("credential_iv");
  EXPECT_EQ(Util::CredentialCipherIv(), Util::CredentialCipherIv());
}

}  // namespace
}  // namespace quorin
