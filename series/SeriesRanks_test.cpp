// The store's rank tables and enrolled lists: paging with its end test, late pages, the own
// rows, the team riders and the enrolled teams as the server layer hands them over.
#include <gtest/gtest.h>

#include "net/api/EventApi.h"
#include "series/SeriesManager.h"

namespace quorin {
namespace {

using json = nlohmann::json;

json RankPage(int page, int size, int count, int rows) {
  json ranks = json::array();
  for (int i = 0; i < rows; ++i)
    ranks.push_back({{"rank", i + 1}, {"uid", 100 + i}, {"username", "R" + std::to_string(i)}, {"weight", 72.5}});
  return {{"page", page}, {"size", size}, {"count", count}, {"has_integral", true}, {"ranks", ranks},
          {"my", {{"rank", 3}, {"original_score", 3723.45}}}};
}

// The pages a ranks page asks for before its end test stops it: page p is asked while
// count / size + 1 is not below p.
std::vector<int> PagesAsked(int size, int count) {
  SeriesManager sm;
  std::vector<int> asked;
  EXPECT_EQ(sm.ParseSeriesRankInfo(RankPage(1, size, count, 1), false), "");
  asked.push_back(1);
  for (int guard = 0; guard < 10; ++guard) {
    const int last = (sm.size > 0 ? sm.count / sm.size : 0) + 1;
    if (last < sm.page) break;
    asked.push_back(sm.page);
    EXPECT_EQ(sm.ParseSeriesRankInfo(RankPage(sm.page, size, count, 1), true), "");
  }
  return asked;
}

TEST(SeriesRanks, PagingStopsAfterTheLastPage) {
  EXPECT_EQ(PagesAsked(10, 25), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(PagesAsked(10, 20), (std::vector<int>{1, 2, 3}));  // page 3 comes back empty
  EXPECT_EQ(PagesAsked(0, 25), (std::vector<int>{1}));         // no size: page 1 is the last
}

TEST(SeriesRanks, ALatePageAddsNothingAndFractionalWeightsStay) {
  SeriesManager sm;
  ASSERT_EQ(sm.ParseSeriesRankInfo(RankPage(1, 10, 25, 2), false), "");
  ASSERT_EQ(sm.seriesRankList.size(), 2u);
  EXPECT_FLOAT_EQ(sm.seriesRankList[0].weight, 72.5f);
  ASSERT_TRUE(sm.SelfSeriesRankInfo);
  EXPECT_EQ(sm.SelfSeriesRankInfo->rank, 3);
  EXPECT_DOUBLE_EQ(sm.SelfSeriesRankInfo->original_score, 3723.45);
  // Page 1 again while page 2 is expected: nothing changes.
  ASSERT_EQ(sm.ParseSeriesRankInfo(RankPage(1, 10, 25, 5), true), "");
  EXPECT_EQ(sm.seriesRankList.size(), 2u);
  EXPECT_EQ(sm.page, 2);
  // A row without its uid stops the page with a reason; the rows before it stay.
  json bad = RankPage(2, 10, 25, 2);
  bad["ranks"][1].erase("uid");
  EXPECT_NE(sm.ParseSeriesRankInfo(bad, true).find("uid"), std::string::npos);
  EXPECT_EQ(sm.seriesRankList.size(), 3u);
}

TEST(SeriesRanks, TeamPagesBringTheirRidersAndTheOwnTeam) {
  SeriesManager sm;
  json page = {{"page", 1}, {"has_integral", true},
               {"team_rank", json::array({{{"team_name", "A"}, {"rank", 1}, {"integral", 9},
                                           {"player_rank", json::array({{{"uid", 1}, {"username", "a1"}, {"WKG", 3.5}}})}}})},
               {"my_team_rank", {{"team_name", "Mine"}, {"integral", 4}, {"rank", 0}, {"score", 99.0}}}};
  std::string err;
  ASSERT_EQ(api::ApplyTeamRankPage(0, page, "my_team_rank", EventApi::raceData.seriesTeamRank, err), 1) << err;
  ASSERT_EQ(sm.AdoptSeriesTeamRank(false), "");
  ASSERT_EQ(sm.addList.size(), 1u);
  ASSERT_EQ(sm.addList[0].player_rank.size(), 1u);
  EXPECT_EQ(sm.addList[0].player_rank[0].username, "a1");
  EXPECT_DOUBLE_EQ(sm.addList[0].player_rank[0].WKG, 3.5);
  EXPECT_TRUE(sm.has_team_integral);
  EXPECT_EQ(sm.teamPage, 2);
  ASSERT_TRUE(sm.myTeamRank);
  EXPECT_EQ(sm.myTeamRank->score, 0);  // not ranked: no score whatever the server says
  // An empty page past the end: no teams added, the page stays, the own team stays.
  json empty = {{"page", 2}, {"has_integral", true}, {"team_rank", json::array()}};
  ASSERT_EQ(api::ApplyTeamRankPage(1, empty, "my_team_rank", EventApi::raceData.seriesTeamRank, err), 0);
  ASSERT_EQ(sm.AdoptSeriesTeamRank(true), "");
  EXPECT_TRUE(sm.addList.empty());
  EXPECT_EQ(sm.seriesTeamRanks.size(), 1u);
  EXPECT_EQ(sm.teamPage, 2);
  EXPECT_EQ(sm.myTeamRank->team_name, "Mine");
  EventApi::raceData = {};
}

TEST(SeriesRanks, EnrolledPagesKeepTheOwnEntryAndFindRidersByList) {
  SeriesManager sm;
  auto member = [](int uid) { return json{{"uid", uid}, {"user_name", "u" + std::to_string(uid)}, {"public", nullptr}}; };
  json riders = {{"page", {{"page", 1}, {"total", 2}}}, {"list", json::array({member(1), member(2)})},
                 {"me", {{"card", "A1"}, {"user_name", "Me"}}}};
  std::string err;
  ASSERT_EQ(api::ApplyEnrollPage(0, riders, EventApi::raceData.enrollList, err), 2) << err;
  EXPECT_EQ(sm.AdoptSeriesEnrollList(1, false), 2);
  EXPECT_EQ(sm.enrollPage, 2);
  EXPECT_EQ(sm.enrollTotal, 2);
  ASSERT_TRUE(sm.noTeamMe);
  EXPECT_EQ((*sm.noTeamMe)["card"], "A1");
  json teams = {{"page", {{"page", 1}, {"total", 1}}},
                {"list", json::array({{{"team_name", "T"}, {"badge", "b.png"}, {"groups", json::array({1, 2})},
                                       {"members", json::array({member(7)})}}})},
                {"me", nullptr}};
  ASSERT_EQ(api::ApplyEnrollPage(0, teams, EventApi::raceData.teamEnrollList, err), 1) << err;
  EXPECT_EQ(sm.AdoptSeriesEnrollList(2, false), 1);
  ASSERT_EQ(sm.addEnrollTeamList.size(), 1u);
  EXPECT_EQ(sm.addEnrollTeamList[0].team_logo, "b.png");
  EXPECT_EQ(sm.addEnrollTeamList[0].groups, (std::vector<int32_t>{1, 2}));
  EXPECT_FALSE(sm.teamMe);
  struct Case {
    int uid, t;
    bool found;
  } cases[] = {{2, 1, true}, {7, 1, false}, {7, 2, true}, {2, 2, false}, {2, 3, false}};
  for (const auto& c : cases)
    EXPECT_EQ(sm.GetSeriesEnrollMemberInfoByUid(c.uid, c.t) != nullptr, c.found) << c.uid << " in " << c.t;
  EventApi::raceData = {};
}

}  // namespace
}  // namespace quorin
