/*
 * Checks the explore manager against replies and maps built by hand: the order of starting points,
 * the paging of a ranking, the rider's own entries and the marking of reached stages. The tests
 * work on the one instance behind mgr(), so ranking state carries over from reply to reply within
 * a test, and the page the manager stands on decides whether a later reply is taken.
 */
#include "explore/ExploreFreeRideMgr.h"

#include <gtest/gtest.h>

#include "explore/ExploreTestSupport.h"

namespace quorin {
namespace {

using json = nlohmann::json;

class ExploreMgrTest : public explore_test::ExploreRootTest {
 protected:
  ExploreFreeRideMgr& mgr() { return *ExploreFreeRideMgr::Instance(); }
  static json Page(int page, int size, int count, int rows, json my = json::array()) {
    json ranks = json::array();
    // The number of rows is independent of `count`, so a reply can announce 250 entries and carry
    // 2. Row i = 2 gets rank 3, uid 102 and score 60002.
    for (int i = 0; i < rows; ++i)
      ranks.push_back({{"rank", i + 1}, {"uid", 100 + i}, {"name", "R"}, {"score", 60000 + i}, {"aid", "a"}});
    return {{"page", page}, {"size", size}, {"count", count}, {"ranks", ranks}, {"my", my}};
  }
};

TEST_F(ExploreMgrTest, StartPointsSortByTypeThenSid) {
  std::vector<api::ExploreFreeRideStartingPoint> pts(3);
  pts[0].type = 1, pts[0].sid = 7;
  pts[1].type = 2, pts[1].sid = 3;
  pts[2].type = 1, pts[2].sid = 2;
  ExploreSort::SorderStartPoints(pts);
  EXPECT_EQ(pts[0].sid, 2);
  EXPECT_EQ(pts[1].sid, 7);
  EXPECT_EQ(pts[2].sid, 3);
  // For the same points this sorter gives sids 2, 3, 7: the type 2 point now stands between the
  // two of type 1.
  ExploreSort::SorderStartPointsDes(pts);
  EXPECT_EQ(pts[0].sid, 2);
  EXPECT_EQ(pts[1].sid, 3);
  EXPECT_EQ(pts[2].sid, 7);
}

TEST_F(ExploreMgrTest, RankPagingFollowsTheCountAndSize) {
  struct Case {
    int size, count;
    std::vector<int> pagesAfter;  // `page` after each accepted reply
  } cases[] = {{100, 250, {2, 3, 4, 4}}, {100, 0, {2, 2}}, {0, 5, {2, 2}}};
  for (const auto& c : cases) {
    mgr().exploreStageRankData = {};
    for (size_t i = 0; i < c.pagesAfter.size(); ++i) {
      // Asks for the page the manager stands on, since a reply for another page would be dropped.
      // With 250 entries at 100 a page there are 3 pages, so `page` climbs to 4 and stays there; a
      // count or size of 0 leaves it at 2.
      const int asked = mgr().exploreStageRankData.page;
      int calls = 0;
      ASSERT_EQ(mgr().ParseRankInfo(Page(asked, c.size, c.count, 2), i > 0, [&] { ++calls; }), "");
      EXPECT_EQ(calls, 1);
      EXPECT_EQ(mgr().exploreStageRankData.page, c.pagesAfter[i]) << c.size << "/" << c.count << " reply " << i;
    }
  }
}

TEST_F(ExploreMgrTest, AReplyForAnotherPageIsDroppedButCallsBack) {
  ASSERT_EQ(mgr().ParseRankInfo(Page(1, 100, 250, 3), false, {}), "");
  int calls = 0;
  ASSERT_EQ(mgr().ParseRankInfo(Page(5, 100, 250, 3), true, [&] { ++calls; }), "");
  EXPECT_EQ(calls, 1);
  // Had the reply for page 5 been appended, there would be 6 rows.
  EXPECT_EQ(mgr().exploreStageRankData.ranks.size(), 3u);
  EXPECT_EQ(mgr().exploreStageRankData.page, 2);
}

TEST_F(ExploreMgrTest, OwnEntriesAndTheRiderAmongThem) {
  ASSERT_EQ(mgr().ParseRankInfo(Page(1, 100, 1, 1), false, {}), "");
  EXPECT_EQ(mgr().GetMyRank(), nullptr);
  json my = json::array({{{"rank", 4}, {"uid", 7}, {"name", "x"}, {"score", 1}, {"aid", ""}},
                         {{"rank", 5}, {"uid", 1001}, {"name", "me"}, {"score", 2}, {"aid", ""}},
                         {{"rank", 6}, {"uid", "bad"}}});
  // An own entry that can't be read does not fail the reply: the error text stays empty.
  ASSERT_EQ(mgr().ParseRankInfo(Page(1, 100, 1, 1, my), false, {}), "");
  EXPECT_EQ(mgr().exploreStageRankData.my.size(), 2u);  // the entries before the bad one stay
  ASSERT_NE(mgr().GetMyRank(), nullptr);
  // The entry with uid 1001 is picked, not the first of the list.
  EXPECT_EQ(mgr().GetMyRank()->rank, 5);
}

TEST_F(ExploreMgrTest, StageLookupsAndReachedStages) {
  HoldMap(Map(json::array({Track(1, 0, 0, 1000)}),
              json::array({Stage(30, 100, 400, 60, {{1, true}}, 300), Stage(31, 500, 900, 60, {{1, true}}, 400)})));
  EXPECT_EQ(mgr().GetExploreFreeRideEventStageByEid(31)->startDistance, 500);
  EXPECT_EQ(mgr().GetExploreFreeRideEventStageByEid(99), nullptr);
  // An unknown stage id is ignored and adds nothing to the reached list.
  mgr().SetExploreFreeRideEventStageStatus(99);
  EXPECT_TRUE(mgr().GetSucceedLegDic().empty());
  mgr().SetExploreFreeRideEventStageStatus(31);
  ASSERT_EQ(mgr().GetSucceedLegDic().size(), 1u);
  EXPECT_EQ(mgr().GetSucceedLegDic()[0].first, 31);
  // The stored form reads back with the server's own reader.
  api::ExploreFreeRideMapDetail back;
  ASSERT_EQ(api::ParseExploreMapDetail(json::parse(ExploreFreeRideMgr::DetailToJson(*mgr().Detail()).dump()), back), "");
  EXPECT_EQ(back.eventStages.size(), 2u);
  EXPECT_EQ(back.eventStages[1].reachStatus, 1);
  EXPECT_EQ(back.eventStages[0].routes[0].lines[0].id, 1);
}

}  // namespace
}  // namespace quorin
