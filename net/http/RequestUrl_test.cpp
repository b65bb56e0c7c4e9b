#include "net/http/RequestUrl.h"

#include <gtest/gtest.h>

#include <set>

namespace quorin {
namespace {

TEST(RequestUrlTest, TableHoldsEveryNamedPathOnce) {
  std::set<std::string_view> names;
  for (const auto& e : RequestUrl::All()) {
    EXPECT_TRUE(names.insert(e.name).second) << e.name;
    EXPECT_EQ(e.path.substr(0, 1), "/") << e.name;
  }
  EXPECT_EQ(names.size(), 220u);
  // Paths that are easy to get wrong: shared paths and irregular placeholders are kept as formed.
  EXPECT_EQ(RequestUrl::mailResetCodeUrl, RequestUrl::mailResetCodeCheckUrl);
  EXPECT_EQ(RequestUrl::dateRidingSetRoute, RequestUrl::rowerRoomSetRoute);
  EXPECT_EQ(RequestUrl::getSeriesRankUrl, "/api/v2/match/series/ranks{0}{1}?page={2}");
  EXPECT_EQ(RequestUrl::dateRidingGetRideContents, "/api/v2/match/openroom/rideContents?size={0}&&page={1}");
  EXPECT_EQ(RequestUrl::getEventUrl, "/api/v2/match/event/");
  EXPECT_EQ(RequestUrl::getHelpMsgUrl, "/api/v2/customer/service?timestamp=");
}

TEST(RequestUrlTest, FormatFillsPlaceholdersInOrder) {
  EXPECT_EQ(RequestUrl::Format(RequestUrl::getSeriesRankUrl, "/7", "/3", 2), "/api/v2/match/series/ranks/7/3?page=2");
  EXPECT_EQ(RequestUrl::Format(RequestUrl::dateRidingGetRideContents, 18, 1),
            "/api/v2/match/openroom/rideContents?size=18&&page=1");
  EXPECT_EQ(RequestUrl::Format(RequestUrl::exploreStageRank, 5, int64_t{9000000000}, 0),
            "/api/v3/explore/5/event/9000000000/rank?page=0&size=100");
  // A placeholder without a value stays; braces that are not placeholders stay.
  EXPECT_EQ(RequestUrl::Format("/a/{0}/{1}/{x}", 1), "/a/1/{1}/{x}");
}

TEST(RequestUrlTest, ChallengePaths) {
  EXPECT_EQ(RequestUrl::GetChallengeList("riding"), "/api/v2/match/riding/challenge");
  EXPECT_EQ(RequestUrl::GetChallengeTaskList("spinning", 12), "/api/v2/match/spinning/challenge/12/tasks");
  EXPECT_EQ(RequestUrl::StartChallenge("riding", 3), "/api/v2/match/riding/challenge/3/start");
  EXPECT_EQ(RequestUrl::ReceiveChallengeReward("riding", 3, 2), "/api/v2/match/riding/challenge/3/receive/2");
  EXPECT_EQ(RequestUrl::FinishChallengeTask("spinning", 4), "/api/v2/match/spinning/challenge/4/complete");
  // A device-type text from elsewhere cannot change the path.
  EXPECT_EQ(RequestUrl::GetChallengeList("../x?y"), "/api/v2/match/..%2Fx%3Fy/challenge");
}

TEST(RequestUrlTest, EscapePathText) {
  struct Case {
    std::string_view in;
    bool keepSlashes;
    std::string_view out;
  } cases[] = {
      {"device", false, "device"},
      {"Lock num: 3", false, "Lock%20num%3A%203"},
      {"search/ble", true, "search/ble"},
      {"search/ble", false, "search%2Fble"},
      {"../../api", true, "%2E%2E/%2E%2E/api"},
      {"a/./b", true, "a/%2E/b"},
      {"v1.2_x-y~z", false, "v1.2_x-y~z"},
      {"{\"code\":599}", false, "%7B%22code%22%3A599%7D"},
      {"张", false, "%E5%BC%A0"},
      {"", false, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(RequestUrl::EscapePathText(c.in, c.keepSlashes), c.out) << c.in;
}

}  // namespace
}  // namespace quorin
