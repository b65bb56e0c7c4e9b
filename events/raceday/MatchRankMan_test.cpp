#include "events/raceday/MatchRankMan.h"

#include <gtest/gtest.h>

namespace quorin {
namespace {

using json = nlohmann::json;

class RankStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MatchRankMan::hooks = {};
    MatchRankMan::hooks.selfId = [] { return 7u; };
    MatchRankMan::hooks.text = [](const std::string& k) { return k; };
    MatchRankMan::hooks.raceClosed = [this] { return closed; };
    MatchRankMan::hooks.raceComplete = [] { return false; };
    MatchRankMan::hooks.selfInfo = [] {
      MatchRankInfo me;
      me.name = "Me";
      return me;
    };
  }
  void TearDown() override { MatchRankMan::hooks = {}; }
  static json Row(int rank, int id, double score, int limit = 0) {
    return {{"rank", rank},
            {"id", id},
            {"score", score},
            {"limit", limit},
            {"username", "R" + std::to_string(id)}};
  }
  std::vector<std::pair<int, std::string>> Shown() const {
    std::vector<std::pair<int, std::string>> out;
    for (const auto& r : ranks.rows) out.emplace_back(r.rank, r.name);
    return out;
  }
  bool closed = false;
  MatchRankMan ranks;
};

TEST_F(RankStoreTest, GapsArePlaceholdersAndTiedRidersAllStay) {
  ranks.ParseEventRankInfos(json::array({Row(1, 3, 100), Row(2, 7, 110), Row(5, 9, 150),
                                         Row(2, 8, 110), Row(0, 4, 1), Row(1001, 5, 1)}));
  using V = std::vector<std::pair<int, std::string>>;
  // Rank 3 is the place the tie at 2 skips; rank 4 is a rider whose result is still missing.
  EXPECT_EQ(Shown(), (V{{1, "R3"}, {2, "R7"}, {2, "R8"}, {4, "Getting results..."}, {5, "R9"}}));
  EXPECT_EQ(ranks.maxRank, 5);
  ASSERT_TRUE(ranks.selfRankInfo);
  EXPECT_EQ(ranks.GetRank(), "2");
  EXPECT_EQ(ranks.rows[3].secs, -1);
  // Without ties every missing rank waits: 1, 2, 5 gives placeholders at 3 and 4.
  ranks.ParseEventRankInfos(json::array({Row(1, 3, 100), Row(2, 7, 110), Row(5, 9, 150)}));
  EXPECT_EQ(
      Shown(),
      (V{{1, "R3"}, {2, "R7"}, {3, "Getting results..."}, {4, "Getting results..."}, {5, "R9"}}));
  // Two riders tied first: the rider ranked 3 follows them directly.
  ranks.ParseEventRankInfos(json::array({Row(1, 3, 100), Row(1, 4, 100), Row(3, 7, 120)}));
  EXPECT_EQ(Shown(), (V{{1, "R3"}, {1, "R4"}, {3, "R7"}}));
}

TEST_F(RankStoreTest, OwnRowAfterTheCloseAndCappedRides) {
  // A capped own ride is not the rider's row.
  ranks.ParseEventRankInfos(json::array({Row(1, 3, 100), Row(2, 7, 110, 2)}));
  EXPECT_FALSE(ranks.selfRankInfo);
  EXPECT_EQ(ranks.GetRank(), "--");
  // After the close, a rider who has not finished follows the last rank as a placeholder.
  closed = true;
  ranks.ParseEventRankInfos(json::array({Row(1, 3, 100)}));
  ASSERT_EQ(ranks.rows.size(), 2u);
  EXPECT_EQ(ranks.rows[1].rank, -1);
  EXPECT_EQ(ranks.rows[1].name, "Me");
  EXPECT_EQ(ranks.rows[1].secs, -1);
  // Not a list: an empty store.
  ranks.ParseEventRankInfos(json{{"ranks", 1}});
  EXPECT_TRUE(ranks.rows.empty());
}

}  // namespace
}  // namespace quorin
