/*
 * Calls the library's rule functions with plain values and compares what they return; no widget,
 * scene or engine loop is set up. Most tests walk a table of inputs and wanted results, or check a
 * few calls one by one, and the cases sit on the edges where a rule changes its answer. The widget
 * tests rely on the same rules through the panels, so a failure here narrows a fault to the
 * arithmetic rather than the drawing.
 */
#include "workouts/library/LibraryRules.h"

#include <gtest/gtest.h>

namespace quorin::library {
namespace {

// An Empty flywheel on a spinning bike returns the previous type, so its two rows pass different
// previous values, 2 and 0. In the other rows the previous type differs from the wanted one, so a
// value merely carried over would fail.
TEST(LibraryRules, CatalogueTypeByMachineAndFlywheel) {
  struct Row {
    ConnectMode machine;
    DeviceFlywheel flywheel;
    int previous, want;
  };
  for (auto [machine, flywheel, previous, want] : std::vector<Row>{
           {ConnectMode::Bicycle, DeviceFlywheel::LiveFly, 2, 0},
           {ConnectMode::SpinningBike, DeviceFlywheel::DeadFly, 0, 1},
           {ConnectMode::SpinningBike, DeviceFlywheel::LiveFly, 0, 2},
           {ConnectMode::SpinningBike, DeviceFlywheel::Empty, 2, 2},  // keeps the previous type
           {ConnectMode::SpinningBike, DeviceFlywheel::Empty, 0, 0},
           {ConnectMode::Rower, DeviceFlywheel::LiveFly, 1, 4}})
    EXPECT_EQ(CatalogueType(machine, flywheel, previous), want)
        << static_cast<int>(machine) << "/" << static_cast<int>(flywheel);
}

TEST(LibraryRules, TabWidthIsWideOnlyForTwoCategories) {
  EXPECT_EQ(TabWidth(1), 200.f);
  EXPECT_EQ(TabWidth(2), 366.f);
  // Three categories fall back to the narrow width, so the width does not grow with the count.
  EXPECT_EQ(TabWidth(3), 200.f);
  EXPECT_EQ(TabWidth(0), 200.f);
}

// The position is the content's x, negative once the bar has moved left, while the result is a
// positive distance. The end of the layout wins over the boundary: 900 = 4 x 210 + 60 goes back to
// 840, but only 1500 - 1000 = 500 can be scrolled, so the result is 500 although it is no multiple
// of 210.
TEST(LibraryRules, SnapGoesToTheNearerBoundaryWithinTheLayout) {
  struct Row {
    float position, unit, layout, view, want;
  };
  for (auto [position, unit, layout, view, want] : std::vector<Row>{
           {-430, 210, 3000, 1000, 420},   // 430 = 2 x 210 + 10: back to 420
           {-530, 210, 3000, 1000, 630},   // remainder 110 > 105: on to 630
           {-525, 210, 3000, 1000, 420},   // remainder 105 is not more than half
           {-900, 210, 1500, 1000, 500},   // 840 would pass the end of the layout (500)
           {-100, 210, 800, 1000, 0},      // a layout narrower than the view: no limit
           {-0.1f, 210, 3000, 1000, 0}})
    EXPECT_FLOAT_EQ(SnapDistance(position, unit, layout, view), want) << position;
}

TEST(LibraryRules, DifficultyColoursOnBothBases) {
  // A class of difficulty 3: three marks in the level's colour, the rest in the base.
  std::vector<std::string> row;
  // Marks count from 0, so difficulty 3 lights marks 0, 1 and 2.
  for (int i = 0; i < 5; ++i) row.push_back(DifficultyColour(i, 3, kRowBaseColour));
  EXPECT_EQ(row, (std::vector<std::string>{"#FFDB14", "#FFDB14", "#FFDB14", "#4C5462", "#4C5462"}));
  EXPECT_EQ(DifficultyColour(0, 1, kViewBaseColour), "#00A8D3");
  EXPECT_EQ(DifficultyColour(1, 1, kViewBaseColour), "#989DA3");
  // Out of range: clamped to 0..5.
  EXPECT_EQ(DifficultyColour(4, 9, kRowBaseColour), "#FF6849");
  // Clamped to 0, a negative difficulty lights no mark, so even the first one takes the base
  // colour.
  EXPECT_EQ(DifficultyColour(0, -2, kRowBaseColour), "#4C5462");
}

// The rows stand on both sides of each change of unit. Counts are cut to whole units, so 3599 s is
// 59 minutes and 3600 s is 1 hour, but 0 s is raised to 1 minute. Past 99 days the key changes and
// the count stays at 99.
TEST(LibraryRules, LastTrainedTag) {
  struct Row {
    long long s;
    std::string key;
    int n;
  };
  for (const auto& [s, key, n] : std::vector<Row>{{30, "minutes ago", 1},
                                                  {0, "minutes ago", 1},
                                                  {3599, "minutes ago", 59},
                                                  {3600, "hours ago", 1},
                                                  {7200, "hours ago", 2},
                                                  {86399, "hours ago", 23},
                                                  {86400, "day ago", 1},
                                                  {2 * 86400, "days ago", 2},
                                                  {99 * 86400 + 5, "days ago", 99},
                                                  {150 * 86400, "days +", 99}}) {
    ElapsedTag t = LastTrainedTag(s);
    EXPECT_EQ(t.key, key) << s;
    EXPECT_EQ(t.n, n) << s;
  }
}

TEST(LibraryRules, ScrollRate) {
  // Three headers, entry 2 of week 2 with 5 entries: (2 + 2) / (5 + 3 + 1).
  EXPECT_FLOAT_EQ(ScrollRate(2, 2, 5, 3), 4.f / 9.f);
  // A flat list of 4 entries: index / (count + 1).
  EXPECT_FLOAT_EQ(ScrollRate(1, 3, 4, 0), 3.f / 5.f);
  // The first entry of a flat list gives 0, the very start of the scroll range. Without headers
  // the first argument adds nothing: the case above is 3 / 5, not 4 / 5.
  EXPECT_FLOAT_EQ(ScrollRate(1, 0, 4, 0), 0.f);
}

TEST(LibraryRules, ChartLabelsFromTheHighestCadence) {
  // Six asks for five labels. The highest cadence is cut to 96, the step is 96 / 5 cut to 19, and
  // the labels run down from 96: 77, 58, 39, 20.
  EXPECT_EQ(ChartLabels({80, 96.7f, 70}, 6), (std::vector<std::string>{"96", "77", "58", "39", "20"}));
  EXPECT_EQ(ChartLabels({}, 3), (std::vector<std::string>{"0", "0"}));
  // Negative cadences count as a highest of 0, the same as an empty list.
  EXPECT_EQ(ChartLabels({-1, -1}, 2), (std::vector<std::string>{"0"}));
  EXPECT_TRUE(ChartLabels({90}, 1).empty());
}

// Whole numbers are pulled into 30..180, and the bounds themselves pass unchanged. Spaces around
// the number are ignored, and one too long for a 64-bit integer still counts as too high. nullopt
// is kept for text that is no whole number, so callers can tell a refusal from a clamped value.
TEST(LibraryRules, AbilityBounds) {
  struct Row {
    std::string in;
    std::optional<std::string> out;
  };
  for (const auto& [in, out] : std::vector<Row>{{"25", "30"},
                                                {"200", "180"},
                                                {"95", "95"},
                                                {"30", "30"},
                                                {"180", "180"},
                                                {" 120 ", "120"},
                                                {"-5", "30"},
                                                {"99999999999999999999", "180"},
                                                {"abc", std::nullopt},
                                                {"12a", std::nullopt},
                                                {"9.5", std::nullopt},
                                                {"", std::nullopt}})
    EXPECT_EQ(ClampAbility(in), out) << "\"" << in << "\"";
}

// The row at an index needs 4 units for each index step plus 80 for each row up to and including
// itself. An index of -1 needs its own answer, since the sum would give -4 and seem to fit.
TEST(LibraryRules, OwnRowInView) {
  // A viewport of 620 units with 80-unit rows: 2nd place (index 1) needs 4 + 160.
  EXPECT_TRUE(OwnRowInView(1, 620, 80));
  EXPECT_TRUE(OwnRowInView(6, 620, 80));    // 24 + 560 = 584
  EXPECT_FALSE(OwnRowInView(7, 620, 80));   // 28 + 640 = 668
  EXPECT_FALSE(OwnRowInView(39, 620, 80));  // 40th
  EXPECT_FALSE(OwnRowInView(-1, 620, 80));  // not ranked
}

// Numbers on either side of the named postures give an empty name.
TEST(LibraryRules, RowerPostureNames) {
  const std::pair<int, const char*> cases[] = {{0, ""}, {1, "直臂半程划船"}, {3, "反握直腿半程划船"},
                                               {5, "全程慢划慢回桨划船"}, {6, ""}, {-1, ""}};
  for (auto [posture, name] : cases) EXPECT_EQ(library::GetRowerPostureString(posture), name) << posture;
}

TEST(LibraryRules, TwoDecimals) {
  EXPECT_EQ(TwoDecimals(0.756), "0.76");
  // Whole values are padded to two decimals, and longer fractions are rounded, not cut.
  EXPECT_EQ(TwoDecimals(45), "45.00");
  EXPECT_EQ(TwoDecimals(0), "0.00");
}

}  // namespace
}  // namespace quorin::library
