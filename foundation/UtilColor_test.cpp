/*
 * Checks the colour helpers by comparing parsed components, or colours turned back into text by
 * ColorToHex, with fixed expectations. Malformed texts, range edges and the per-hundredth alpha
 * cache are covered, and the contrast helpers are measured against known ratios. The caches
 * outlive a single test, so an expectation about a cached alpha depends on which call asked for
 * that text first.
 */
#include "foundation/UtilColor.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/Log.h"
#include "foundation/UtilTables.h"

namespace quorin {
namespace {

TEST(UtilColorTest, ColourTexts) {
  auto c = Util::TryGetColorFromString("#FF6849");
  ASSERT_TRUE(c);
  EXPECT_FLOAT_EQ(c->r, 1.0f);
  EXPECT_FLOAT_EQ(c->g, 0x68 / 255.0f);
  EXPECT_FLOAT_EQ(c->b, 0x49 / 255.0f);
  EXPECT_FLOAT_EQ(c->a, 1.0f);
  // Lower-case digits parse too, and the alpha pair 80 is 128 of 255, about 0.5.
  EXPECT_FLOAT_EQ(Util::GetColorFromString("#ff684980").a, 128 / 255.0f);
  EXPECT_FLOAT_EQ(Util::GetColorFromString("#FF6849ZZ").a, 1.0f);    // bad alpha pair
  EXPECT_FLOAT_EQ(Util::GetColorFromString("#FF68498").a, 1.0f);     // half an alpha pair
  EXPECT_EQ(Util::GetColorFromString("xFF6849"), Util::GetColorFromString("#FF6849"));  // first char unchecked
  EXPECT_EQ(Util::TryGetColorFromString("#FF68"), std::nullopt);
  EXPECT_EQ(Util::TryGetColorFromString("#GG6849"), std::nullopt);
  // The error is logged during the parse, so the capture has to be running before the bad text is
  // passed in.
  engine::Log::StartCapture();
  EXPECT_EQ(Util::GetColorFromString("#FF68"), engine::Color::White());
  EXPECT_TRUE(engine::Log::CapturedContains("not a colour text"));
  engine::Log::StopCapture();
  for (const auto& skin : Util::skinColorsList) {
    auto parsed = Util::TryGetColorFromString(skin);
    ASSERT_TRUE(parsed) << skin;
    // The round trip is exact only for nine-character upper-case entries; a six-digit entry would
    // come back with FF appended and fail here.
    EXPECT_EQ(Util::ColorToHex(*parsed, true), skin);
  }
}

TEST(UtilColorTest, ExplicitAlphaIsCachedPerHundredth) {
  // 0.051 and 0.059 both truncate to key 5, so the second call gets the first one's 0.051, while
  // 0.061 has key 6. Swapping the first two calls would change the result.
  EXPECT_FLOAT_EQ(Util::GetColorFromString("#112233", 0.051f).a, 0.051f);
  EXPECT_FLOAT_EQ(Util::GetColorFromString("#112233", 0.059f).a, 0.051f);
  EXPECT_FLOAT_EQ(Util::GetColorFromString("#112233", 0.061f).a, 0.061f);
  EXPECT_FLOAT_EQ(Util::GetColorFromString("#112233FF", 0.5f).a, 0.5f);  // alpha digits ignored
}

TEST(UtilColorTest, FixedColoursAndSteps) {
  EXPECT_EQ(Util::ColorToHex(Util::GetColorQuickPlay(true)), Util::AccentHex());
  EXPECT_EQ(Util::ColorToHex(Util::GetColorQuickPlay(false)), "#C1C4C9");
  // The rates sit on the thresholds themselves, which shows that each lower bound is inclusive;
  // 0.79 falls through to the last colour.
  EXPECT_EQ(Util::ColorToHex(Util::GetColorForOrder(2.0f)), "#FFD836");
  EXPECT_EQ(Util::ColorToHex(Util::GetColorForOrder(1.0f)), "#FF4B5F");
  EXPECT_EQ(Util::ColorToHex(Util::GetColorForOrder(0.8f)), "#FF7436");
  EXPECT_EQ(Util::ColorToHex(Util::GetColorForOrder(0.79f)), "#2AE575");
  EXPECT_EQ(Util::DifficultyColorText(0), "#989DA3");
  EXPECT_EQ(Util::DifficultyColorText(3), "#FFDB14");
  EXPECT_EQ(Util::DifficultyColorText(9), "#FF6849");
  // The target is only 2 away, so a step of 5 stops at 12; the next case steps downward, 10 - 2 =
  // 8.
  EXPECT_FLOAT_EQ(Util::LerpToTarget(10, 12, 5), 12);
  EXPECT_FLOAT_EQ(Util::LerpToTarget(10, 4, 2), 8);
  EXPECT_FLOAT_EQ(Util::LerpToTarget(10, 10, 2), 10);
}

TEST(UtilColorTest, InkOnAPlateIsTheOneThatStandsOutMore) {
  struct Case {
    const char* ground;
    const char* ink;
  } cases[] = {
      {"#FF6849", "#12141B"},  // white on the orange tag measures 2.9:1, the dark ink 6.4:1
      {"#11B664", "#12141B"}, {"#44CC77", "#12141B"}, {"#FFDB14", "#12141B"}, {"#C1FF3A", "#12141B"},
      {"#1B1E27", "#FFFFFF"}, {"#4477CC", "#FFFFFF"}, {"#000000", "#FFFFFF"},
  };
  for (const Case& c : cases) EXPECT_EQ(Util::ColorToHex(Util::InkOn(Util::GetColorFromString(c.ground))), c.ink) << c.ground;
  // A designed colour stays where it reads; where it does not, the ink that does replaces it.
  const engine::Color grey = Util::GetColorFromString("#C1C4C9");
  // This pair measures about 4.4:1, above the default 3:1, so the grey is kept; white on the
  // orange below stays under 3:1 and is replaced.
  EXPECT_EQ(Util::ColorToHex(Util::ReadableOn(grey, Util::GetColorFromString("#4C5462"))), "#C1C4C9");
  EXPECT_EQ(Util::ColorToHex(Util::ReadableOn(engine::Color::White(), Util::GetColorFromString("#FF6849"))), "#12141B");
  // White over black is (1 + 0.05) / (0 + 0.05) = 21, the top of the range.
  EXPECT_NEAR(Util::ContrastRatio(engine::Color::White(), Util::GetColorFromString("#000000")), 21.0, 1e-6);
}

// White captions on the accent (tabs, main buttons) stand out at 3:1 or better: the relative
// luminances of the two, as a person's eye weighs them.
TEST(UtilColorTest, WhiteReadsOnTheAccent) {
  auto linear = [](float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); };
  engine::Color a = Util::AccentColor();
  float lum = 0.2126f * linear(a.r) + 0.7152f * linear(a.g) + 0.0722f * linear(a.b);
  // 1.05 is white's luminance of 1 plus the 0.05 offset, so the accent's own luminance may be at
  // most about 0.278.
  EXPECT_GE(1.05f / (lum + 0.05f), 3.2f) << Util::AccentHex();
  EXPECT_EQ(Util::GetColorFromString(Util::AccentHex()), a);
  EXPECT_GT(a.r, a.g + 0.3f) << "the accent stays orange";
  EXPECT_GT(a.g, a.b);
}

}  // namespace
}  // namespace quorin
