#include "ride/hud/panels/PanelKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>
#include <limits>
#include <random>
#include <cstring>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "foundation/UtilColor.h"
#include "ride/samples/RidingStatusData.h"
#include "shell/I18N.h"
#include "testing/EngineTest.h"

namespace quorin::panels {
namespace {

// The panels' number format, asked again and again as a panel does each frame, with the same
// value at other widths in between: every answer is the text of its own value and width.
TEST(PanelKitTest, FixedFormatsEachValueAtItsWidthHowEverOftenAsked) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {215.4, 0, "215"},   {215.5, 0, "216"},  {-215.5, 0, "-216"}, {21.25, 1, "21.3"}, {21.25, 0, "21"},
      {21.25, 2, "21.25"}, {-0.04, 1, "0.0"},  {-0.4, 0, "0"},      {0, 0, "0"},        {0, 2, "0.00"},
      {1, 0, "1"},         {1, 1, "1.0"},      {1, 2, "1.00"},      {99.95, 1, "100.0"}, {1234567.0, 0, "1234567"},
      {std::numeric_limits<double>::quiet_NaN(), 0, "0"}, {std::numeric_limits<double>::infinity(), 1, "0.0"},
  };
  for (int round = 0; round < 3; ++round)
    for (const Case& c : cases) EXPECT_EQ(Fixed(c.value, c.decimals), c.text) << c.value << " at " << c.decimals;
  // A value drifting under a steady shown figure, then crossing to the next one.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(Fixed(30.0 + i * 0.004, 0), "30");
  EXPECT_EQ(Fixed(30.6, 0), "31");
  // Many distinct values in a row (more than any memo of recent texts holds).
  for (int w = 0; w < 500; ++w) EXPECT_EQ(Fixed(w + 0.25, 1), std::to_string(w) + ".3") << w;
  for (int w = 0; w < 500; ++w) EXPECT_EQ(Fixed(w, 0), std::to_string(w)) << w;
}

// Each width's text is what the C library prints for the value rounded at that width, over a
// sweep of values around zero, at half-steps and far from it.
TEST(PanelKitTest, FixedPrintsWhatPrintfPrintsForTheRoundedValue) {
  auto printed = [](double v, int d) {
    double scale = std::pow(10.0, d);
    double r = std::round(v * scale) / scale;
    if (r == 0) r = 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", d, r);
    return std::string(buf);
  };
  std::vector<double> values;
  for (int i = -3000; i <= 3000; ++i) values.push_back(i * 0.0137);
  for (int i = -200; i <= 200; ++i) values.push_back(i * 0.005);
  for (double big : {9.99e14, 1e15, 1.5e15, 123456789.987654, -98765432.125, 4503599627370495.5})
    values.push_back(big);
  for (int d = 0; d <= 6; ++d)
    for (double v : values) ASSERT_EQ(Fixed(v, d), printed(v, d)) << v << " at " << d;
}

// The kept colours are the colour texts' own, with and without an alpha, over more texts than
// are kept, asked again and again in a shuffled order; alphas of one hundredth (read from one
// table) and their exact bits; texts that read as no colour are reported at every ask.
TEST(PanelKitTest, ColorOfReadsWhatTheColourTextsRead) {
  std::vector<std::string> texts = {"#C0FF35", "#989DA3", "#89A92E", "#FFDB14", "#c0ff35", "#00000080",
                                    "#252935FF", "#12", "", "#GG0000", "red", "#C0FF3"};
  for (int i = 0; i < 24; ++i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%06X", static_cast<unsigned>(i * 0x0A0B0C));
    texts.push_back(buf);
  }
  const float alphas[] = {0.9f, 0.905f, 0.6f, 1.0f, 0.0f, 0.3f};
  auto same = [](engine::Color a, engine::Color b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  std::mt19937 random(3);
  engine::Log::StartCapture();
  size_t unreadable = 0;
  for (int round = 0; round < 40; ++round) {
    for (size_t n = 0; n < texts.size(); ++n) {
      const std::string& t = texts[random() % texts.size()];
      const float a = alphas[random() % std::size(alphas)];
      if (!Util::TryGetColorFromString(t)) unreadable += 2;
      // Each pair is asked in turn of the plain read and of the kept one, in both orders.
      if (round % 2) {
        ASSERT_TRUE(same(ColorOf(t), Util::GetColorFromString(t))) << t;
        ASSERT_TRUE(same(ColorOf(t, a), Util::GetColorFromString(t, a))) << t << " " << a;
      } else {
        ASSERT_TRUE(same(Util::GetColorFromString(t, a), ColorOf(t, a))) << t << " " << a;
        ASSERT_TRUE(same(Util::GetColorFromString(t), ColorOf(t))) << t;
      }
    }
  }
  size_t reported = 0;
  for (const std::string& line : engine::Log::Captured()) reported += line.find("not a colour text") != std::string::npos;
  engine::Log::StopCapture();
  EXPECT_GT(unreadable, 0u);
  EXPECT_EQ(reported, 2 * unreadable);  // the plain reads' reports and the kept ones'
}

// SameText answers what == answers: texts of every length up to past the in-place ones, the
// same, or differing at each single place (the first, the middle, the last and every other),
// texts of other lengths with a common start, and texts of a view into a longer one.
TEST(PanelKitTest, SameTextAnswersWhatEqualityAnswers) {
  std::mt19937 random(5);
  int compared = 0;
  for (size_t n = 0; n <= 40; ++n) {
    std::string a;
    for (size_t i = 0; i < n; ++i) a += static_cast<char>('0' + random() % 60);
    ASSERT_TRUE(SameText(a, std::string(a))) << a;
    for (size_t at = 0; at < n; ++at)
      for (char delta : {'\x01', '\x80'}) {
        std::string b = a;
        b[at] = static_cast<char>(b[at] ^ delta);
        ASSERT_FALSE(SameText(a, b)) << a << " at " << at;
        ASSERT_FALSE(SameText(b, a)) << a << " at " << at;
        ++compared;
      }
    for (size_t m = 0; m <= 40; ++m) {
      std::string b = a.substr(0, std::min(n, m)) + std::string(m > n ? m - n : 0, 'x');
      ASSERT_EQ(SameText(a, b), a == b) << a << " | " << b;
    }
    const std::string longer = "#" + a + "#";
    ASSERT_TRUE(SameText(std::string_view(longer).substr(1, n), a)) << a;
  }
  EXPECT_GT(compared, 0);
}

// The kept zone colours are the zone colours of the ratio asked, over ratios asked a few
// frames running, the machine and the heart-rate reference switched under the same ratio, and
// the power tables' texts changed while asked (to another colour, a colour of another slot, a
// text that is no colour, which is reported at every ask).
TEST(PanelKitTest, ZoneColoursKeptFollowTheRatioTheTableAndItsTexts) {
  auto& bike = RidingStatusData::FtpBikeColorStr();
  auto& spin = RidingStatusData::FtpSpinColorStr();
  const auto bikeWas = bike, spinWas = spin;
  const std::vector<std::string> texts = {"#999999FF", "#3EBFFFFF", "#12345678", "#FF8A1AFF", "#ABCDEF", "#GG0000"};
  auto same = [](engine::Color a, engine::Color b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  std::mt19937 random(12);
  ZoneMemo power, heart;
  float r = 0;
  engine::Log::StartCapture();
  size_t unreadable = 0;
  for (int i = 0; i < 20000; ++i) {
    if (random() % 4 == 0) r = static_cast<float>(random() % 1800) / 1000.0f;  // else the same ratio again
    if (random() % 9 == 0) {
      auto& table = random() % 2 ? bike : spin;
      table[random() % table.size()] = texts[random() % texts.size()];
    }
    const ConnectMode mode = random() % 3 ? ConnectMode::Bicycle : ConnectMode::SpinningBike;
    sync_messages::UserInfo u;
    u.mhrMode = random() % 3 ? sync_messages::HeartRateType::LactateThresholdHeartRate
                             : sync_messages::HeartRateType::MaxHeartRate;
    const auto& table = mode == ConnectMode::Bicycle ? bike : spin;
    const size_t zone = static_cast<size_t>(std::clamp(RidingStatusData::FtpZone(r, mode), 0, static_cast<int>(table.size()) - 1));
    if (!Util::TryGetColorFromString(table[zone])) unreadable += 2;
    ASSERT_TRUE(same(FtpColor(power, r, mode), RidingStatusData::GetFTPColor(r, mode))) << r << " " << i;
    ASSERT_TRUE(same(HeartRateColor(heart, u, r), RidingStatusData::GetHeartRateColor(u, r))) << r << " " << i;
  }
  size_t reported = 0;
  for (const std::string& line : engine::Log::Captured()) reported += line.find("not a colour text") != std::string::npos;
  engine::Log::StopCapture();
  bike = bikeWas, spin = spinWas;
  EXPECT_GT(unreadable, 0u);
  EXPECT_EQ(reported, unreadable);  // the kept reads' reports and the plain ones'
}

// A label kept by SetFixed always reads Fixed's text of the latest value: the same rounded
// figure again, a new one, another width, and after another path wrote "--" into the label.
TEST(PanelKitTest, SetFixedKeepsTheLabelAtFixedsTextOfTheLatestValue) {
  std::string label;
  FixedMemo memo;
  struct Step {
    double value;
    int decimals;
    const char* overwrite;  // written into the label by someone else first, or nullptr
  } steps[] = {{0, 0, nullptr},       {0.2, 0, nullptr},    {0.2, 0, "--"},        {0.4, 0, nullptr},
               {0.6, 0, nullptr},      {0.6, 1, nullptr},    {-0.04, 1, nullptr},  {0.04, 1, nullptr},
               {215.5, 0, "215"},      {215.5, 0, "215"},    {std::nan(""), 0, nullptr}, {0, 0, ""},
               {30.004, 2, nullptr},   {30.004, 2, nullptr}, {99.95, 1, "--"},     {99.95, 1, nullptr}};
  for (const Step& s : steps) {
    if (s.overwrite) label = s.overwrite;
    SetFixed(label, memo, s.value, s.decimals);
    EXPECT_EQ(label, Fixed(s.value, s.decimals)) << s.value << " at " << s.decimals;
  }
  // Figures moving on a little each frame (a speed, a share, a distance), up and down, across
  // the half-steps between figures and around zero, at each width, with the label now and then
  // written by another path: always Fixed's text of the latest value.
  for (int decimals = 0; decimals <= 4; ++decimals)
    for (double step : {0.0137, -0.00731, 0.25, -0.5, 0.00005}) {
      double v = step > 0 ? -2.0 : 40.0;
      for (int frame = 0; frame < 6000; ++frame, v += step) {
        if (frame % 613 == 7) label = Fixed(v + 1, decimals);
        SetFixed(label, memo, v, decimals);
        ASSERT_EQ(label, Fixed(v, decimals)) << v << " at " << decimals;
      }
    }
  // Half-steps themselves (ties round away from zero) and the values next to them.
  for (double tie : {0.5, 1.5, -0.5, -2.5, 0.05, 0.25, 2.675, 1e8 + 0.5})
    for (int decimals = 0; decimals <= 2; ++decimals)
      for (double v : {std::nextafter(tie, -1e300), tie, std::nextafter(tie, 1e300), tie}) {
        SetFixed(label, memo, v, decimals);
        ASSERT_EQ(label, Fixed(v, decimals)) << v << " at " << decimals;
      }
}

// The in-place language text gives what Tr gives, whatever the label held before: with no
// table, a missing key, a value that is no text or an empty one, and a text (also after the
// table changed in place).
class PanelKitTextTest : public testing::EngineTest {};

TEST_F(PanelKitTextTest, SetTrWritesWhatTrReturns) {
  const std::vector<std::string> keys = {"Rider Ahead", "Missing", "Number", "Empty"};
  auto same = [&](const char* when) {
    for (const std::string& k : keys) {
      std::string out = "an old label text longer than any of these";
      SetTr(out, k, "fallback " + k);
      EXPECT_EQ(out, Tr(k, "fallback " + k)) << k << " " << when;
    }
  };
  same("without a language object");
  auto root = engine::GameObject::Create("I18N");
  auto* i18n = root->AddComponent<I18N>();
  same("without a table");
  i18n->current_dict = nlohmann::json{{"Rider Ahead", "前方骑手"}, {"Number", 3}, {"Empty", ""}};
  same("with a table");
  std::string out;
  SetTr(out, "Rider Ahead", "Rider Ahead");
  EXPECT_EQ(out, "前方骑手");
  (*i18n->current_dict)["Rider Ahead"] = "Ahead";
  SetTr(out, "Rider Ahead", "Rider Ahead");
  EXPECT_EQ(out, "Ahead");
  SetTr(out, "Empty", "Rider Ahead");
  EXPECT_EQ(out, "Rider Ahead");
  engine::GameObject::DestroyImmediate(root.get());
}

// A label set every frame through a memo keeps its text only while nothing it came from
// changed: the key, the language, the table in place or the label itself.
TEST_F(PanelKitTextTest, SetTrThroughAMemoFollowsTheKeyTheLanguageTheTableAndOtherWriters) {
  static const std::string kAhead = "Rider Ahead", kBehind = "Rider Behind";
  auto root = engine::GameObject::Create("I18N");
  auto* i18n = root->AddComponent<I18N>();
  i18n->trans["en"] = nlohmann::json{{kAhead, "Ahead"}, {kBehind, "Behind"}};
  i18n->trans["zh-cn"] = nlohmann::json{{kAhead, "前方骑手"}, {kBehind, "后方骑手"}};
  ASSERT_TRUE(i18n->ChangeLang("en"));
  std::string out;
  TrMemo memo;
  struct Step {
    const char* when;
    std::function<void()> change;
    const std::string& key;
    const char* shown;
  };
  const std::vector<Step> steps = {
      {"first", [] {}, kAhead, "Ahead"},
      {"again", [] {}, kAhead, "Ahead"},
      {"another key", [] {}, kBehind, "Behind"},
      {"another language", [&] { ASSERT_TRUE(i18n->ChangeLang("zh-cn")); }, kBehind, "后方骑手"},
      {"written by another path", [&] { out = "elsewhere"; }, kBehind, "后方骑手"},
      {"a smaller table in its place", [&] { i18n->current_dict = nlohmann::json{{kBehind, "B"}}; }, kBehind, "B"},
      {"no table", [&] { i18n->current_dict.reset(); }, kBehind, "Rider Behind"},
  };
  for (const Step& step : steps) {
    step.change();
    SetTr(out, memo, step.key, step.key);
    EXPECT_EQ(out, step.shown) << step.when;
  }
  engine::GameObject::DestroyImmediate(root.get());
}

}  // namespace
}  // namespace quorin::panels
