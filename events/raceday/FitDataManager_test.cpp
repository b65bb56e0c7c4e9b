/*
 * Feeds small hand-worked recordings through the parser and compares the per-metre tables, the
 * gaps and the error results with expected values. Each case uses a manager of its own, so no
 * curve carries over.
 */
#include "events/raceday/FitDataManager.h"

#include <gtest/gtest.h>

namespace quorin {
namespace {

using json = nlohmann::json;

// Pairs are (seconds, metres), the reverse of the order in Table. The integer type of t matters,
// because the parser refuses a time stored as a fraction.
json Records(std::initializer_list<std::pair<int, double>> samples) {
  json r = json::array();
  for (auto [t, d] : samples) r.push_back({{"t", t}, {"d", d}});
  return {{"records", r}};
}

// A rider without a table gives an empty list, which is how the single-sample case is compared.
std::vector<std::pair<float, int>> Table(const FitDataManager& f, uint32_t uid) {
  std::vector<std::pair<float, int>> out;
  auto it = f.normalizedFitData.find(uid);
  if (it == f.normalizedFitData.end()) return out;
  for (const auto& e : it->second) out.emplace_back(e.distance, e.time);
  return out;
}

// Times are truncated, and each segment starts from the last table entry, not from the raw sample.
// In the lead-in case metre 2 has 49 s, so the way to (52 s, 12.5 m) takes 3 / 10.5 s per metre
// and metre 9 gets 49 + 2 = 51.
TEST(CompetitorCurves, PerMetreTablesOfTheWorkedCurves) {
  using T = std::vector<std::pair<float, int>>;
  struct Case {
    const char* name;
    json reply;
    T table;
  } cases[] = {
      {"zero start, two segments", Records({{100, 0}, {101, 3.5}, {102, 8}}),
       T{{0, 100}, {1, 100}, {2, 100}, {3, 100}, {4, 100}, {5, 100}, {6, 101}, {7, 101}}},
      {"lead-in from the first positive sample", Records({{50, 2.5}, {52, 12.5}}),
       T{{0, 49}, {1, 49}, {2, 49}, {3, 49}, {4, 49}, {5, 49}, {6, 50}, {7, 50}, {8, 50}, {9, 51},
         {10, 51}, {11, 51}, {12, 51}}},
      {"negative samples before the zero sample", Records({{10, -3}, {11, -1}, {12, 0}, {14, 4}}),
       T{{0, 12}, {1, 12}, {2, 13}, {3, 13}}},
      {"a sample at the entry's time adds nothing", Records({{5, 0}, {5, 3}, {7, 5}}),
       T{{0, 5}, {1, 5}, {2, 5}, {3, 6}, {4, 6}}},
      {"a single positive sample gives no table", Records({{5, 3}}), T{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FitDataManager f;
    ASSERT_EQ(f.ParseCompetitionHistoryData(9, c.reply), "");
    EXPECT_TRUE(f.IsHaveFitDataByUid(9));
    EXPECT_EQ(Table(f, 9), c.table);
  }
}

TEST(CompetitorCurves, GapsInSecondsAndMetres) {
  FitDataManager f;
  ASSERT_EQ(f.ParseCompetitionHistoryData(9, Records({{100, 0}, {101, 3.5}, {102, 8}})), "");
  EXPECT_FLOAT_EQ(f.GetTimeDifference(1, 6.7f, 9), 0);      // 101 - 1 - 100
  EXPECT_FLOAT_EQ(f.GetTimeDifference(0, 100.0f, 9), 1);    // beyond the end: the last entry
  EXPECT_FLOAT_EQ(f.GetTimeDifference(0, -5.0f, 9), 0);     // below 0: entry 0
  EXPECT_FLOAT_EQ(f.GetDistanceDifference(1, 2.0f, 9), 1.5f);  // (101, 3.5) is 1 s in
  EXPECT_FLOAT_EQ(f.GetDistanceDifference(0.5f, 2.0f, 9), 1.5f);  // no interpolation
  EXPECT_FLOAT_EQ(f.GetDistanceDifference(3, 2.0f, 9), -1);
  // The ride lasted 2 s: exactly one second past it is not yet past the end.
  EXPECT_FALSE(f.IsOverEnd(9, 3.0f));
  EXPECT_TRUE(f.IsOverEnd(9, 3.01f));
  // Without a curve, or with a curve but no table.
  EXPECT_FALSE(f.IsHaveFitDataByUid(8));
  EXPECT_FLOAT_EQ(f.GetTimeDifference(1, 1, 8), -1);
  EXPECT_FLOAT_EQ(f.GetDistanceDifference(1, 1, 8), -1);
  EXPECT_FALSE(f.IsOverEnd(8, 100));
  // Rider 8 now has a curve but no table, since one positive sample gives no pace; the gap in
  // seconds stays -1.
  ASSERT_EQ(f.ParseCompetitionHistoryData(8, Records({{5, 3}})), "");
  EXPECT_FLOAT_EQ(f.GetTimeDifference(1, 1, 8), -1);
  f.Clearfitdata();
  EXPECT_FALSE(f.IsHaveFitData());
}

TEST(CompetitorCurves, MalformedRepliesStoreNothing) {
  // In order: no records, records that are not an array, a missing distance, a fractional time and
  // a distance given as text.
  const json bad[] = {
      json::object(),
      {{"records", "x"}},
      {{"records", json::array({{{"t", 1}}})}},
      {{"records", json::array({{{"t", 1.5}, {"d", 2}}})}},
      {{"records", json::array({{{"t", 1}, {"d", "2"}}})}},
  };
  for (const json& b : bad) {
    FitDataManager f;
    EXPECT_NE(f.ParseCompetitionHistoryData(3, b), "") << b.dump();
    EXPECT_FALSE(f.IsHaveFitDataByUid(3));
  }
}

}  // namespace
}  // namespace quorin
