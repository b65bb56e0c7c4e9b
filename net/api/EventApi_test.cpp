#include "net/api/EventApi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "net/api/ApiTestSupport.h"
#include "shell/LoadingUI.h"

namespace quorin {
namespace {

using api_test::LocalHttpServer;
using nlohmann::json;

class EventApiTest : public api_test::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    EventApi::raceData = {};
    EventApi::eventHooks = {};
  }
  void TearDown() override {
    EventApi::raceData = {};
    EventApi::eventHooks = {};
    ApiTest::TearDown();
  }

  EventApi events;
  int succ = 0, fail = 0;
};

// The event detail loads what its type needs; every failure on the way reaches `fail`.
TEST_F(EventApiTest, EventDetailLoadsWhatTheEventNeeds) {
  const std::string kFile = "route-bytes";
  struct Case {
    const char* name;
    json event;
    std::function<void(EventApiTest&)> prepare;
    int workoutStatus;  // reply code of the follow-up request
    bool expectSucc;
    size_t expectWorkoutRequests;
  } cases[] = {
      {"plain match", {{"eid", 42}, {"type", "match"}}, nullptr, 200, true, 0},
      {"regiment, workout cached with steps",
       {{"eid", 42}, {"type", "regiment"}, {"regimentInfo", {{"wid", 5}}}},
       [](EventApiTest&) { EventApi::raceData.workoutDict[5] = {5, 3, json()}; }, 200, true, 0},
      {"regiment, cached without steps", {{"eid", 42}, {"type", "regiment"}, {"regimentInfo", {{"wid", 5}}}},
       [](EventApiTest&) { EventApi::raceData.workoutDict[5] = {5, 0, json()}; }, 200, true, 1},
      {"regiment, workout fetch refused", {{"eid", 42}, {"type", "regiment"}, {"regimentInfo", {{"wid", 5}}}},
       nullptr, 500, false, 1},
      {"music class fetch refused", {{"eid", 42}, {"type", "music_regiment"}, {"regimentInfo", {{"mwid", 9}}}},
       nullptr, 500, false, 0},
      // The server's own member names: "regiment" and "spinning_regiment", "is_fit_line" 1.
      {"server regiment, workout fetched", {{"eid", 42}, {"type", "regiment"}, {"regiment", {{"wid", 5}}}},
       nullptr, 200, true, 1},
      {"spinning class as a group workout", {{"eid", 42}, {"type", "spinning_regiment"}, {"regiment", {{"wid", 5}}}},
       nullptr, 200, true, 1},
      {"server route file lost", {{"eid", 42}, {"type", "match"}, {"is_fit_line", 1}, {"fit_line_url", "http://g"}},
       [](EventApiTest&) {
         EventApi::eventHooks.getEventFitData = [](int64_t, const std::string&, const std::string& url,
                                                   Util::ByteParamFunction, Util::NoneParamFunction bad) {
           EXPECT_EQ(url, "http://g");
           bad();
         };
       },
       200, false, 0},
      {"is_fit_line other than 1 is a plain route", {{"eid", 42}, {"type", "match"}, {"is_fit_line", 2}},
       [](EventApiTest&) {
         EventApi::eventHooks.getEventFitData = [](int64_t, const std::string&, const std::string&,
                                                   Util::ByteParamFunction, Util::NoneParamFunction bad) { bad(); };
       },
       200, true, 0},
      {"route file read", {{"eid", 42}, {"type", "match"}, {"isFitLine", true}, {"fitLineUrl", "http://f"}},
       [&](EventApiTest&) {
         EventApi::eventHooks.getEventFitData = [&](int64_t, const std::string&, const std::string& url,
                                                    Util::ByteParamFunction ok, Util::NoneParamFunction) {
           EXPECT_EQ(url, "http://f");
           ok(std::vector<uint8_t>(kFile.begin(), kFile.end()));
         };
       },
       200, true, 0},
      {"route file lost", {{"eid", 42}, {"type", "match"}, {"isFitLine", 1}},
       [](EventApiTest&) {
         EventApi::eventHooks.getEventFitData = [](int64_t, const std::string&, const std::string&,
                                                   Util::ByteParamFunction, Util::NoneParamFunction bad) { bad(); };
       },
       200, false, 0},
      {"event without eid", {{"type", "match"}}, nullptr, 200, false, 0},
      {"eid of the wrong kind", {{"eid", "x"}}, nullptr, 200, false, 0},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    EventApi::raceData = {};
    EventApi::eventHooks = {};
    succ = fail = 0;
    api.ClearLog();
    if (tc.prepare) tc.prepare(*this);
    ReplyData("GET", "/api/v2/match/event/42", tc.event);
    json workout = {{"wid", 5}, {"steps", json::array({json::object(), json::object()})}};
    Reply("GET", "/api/v2/match/workout/5",
          tc.workoutStatus == 200 ? json({{"code", 200}, {"data", workout}}).dump() : R"({"code":500})");
    Reply("GET", "/api/v2/match/workout/music/9", R"({"code":500})");
    events.GetEventInfo(42, [&] { ++succ; }, [&] { ++fail; });
    ASSERT_TRUE(Wait([&] { return succ + fail > 0; }));
    Drain();
    EXPECT_EQ(succ, tc.expectSucc ? 1 : 0);
    EXPECT_EQ(fail, tc.expectSucc ? 0 : 1);
    EXPECT_EQ(api.RequestsTo("/api/v2/match/workout/5").size(), tc.expectWorkoutRequests);
    EXPECT_EQ(EventApi::raceData.selectedInfo.has_value(), tc.expectSucc);
    EXPECT_FALSE(Overlay());
    EXPECT_TRUE(defaultFailures.empty());
  }
  EXPECT_TRUE(EventApi::raceData.routeFile.empty());  // the last case lost its file
}

// Two reads of one event on their way at once, the earlier one's reply coming last (a page
// refreshing the event while the rider selects it again): the later read's detail stays.
TEST_F(EventApiTest, AnEarlierReadsReplyComingLastLeavesTheLaterDetail) {
  struct Held {
    std::atomic<int> calls{0};
    std::atomic<bool> release{false};
  };
  auto held = std::make_shared<Held>();
  api.Route("GET", "/api/v2/match/event/42", [held](const auto&) {
    const bool first = held->calls.fetch_add(1) == 0;
    // The first read's reply waits until the test has taken in the second's (at most 10 s).
    for (int i = 0; first && !held->release.load() && i < 10000; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const json detail = {{"eid", 42}, {"type", "match"}, {"name", first ? "earlier" : "later"}};
    return LocalHttpServer::Reply::Json(json({{"code", 200}, {"data", detail}}).dump());
  });
  struct Release {
    std::shared_ptr<Held> h;
    ~Release() { h->release = true; }
  } release{held};
  int first = 0, second = 0;
  events.GetEventInfo(42, [&] { first = 1; }, [&] { first = -1; });
  ASSERT_TRUE(Wait([&] { return held->calls.load() == 1; }));
  events.GetEventInfo(42, [&] { second = 1; }, [&] { second = -1; });
  ASSERT_TRUE(Wait([&] { return second != 0; }));
  ASSERT_EQ(first, 0) << "the earlier read was answered before the later one";
  EXPECT_EQ(EventApi::raceData.selectedInfo->raw.value("name", ""), "later");
  held->release = true;
  ASSERT_TRUE(Wait([&] { return first != 0; }));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(EventApi::raceData.globalEventDict[42].raw.value("name", ""), "later");
  EXPECT_EQ(EventApi::raceData.selectedInfo->raw.value("name", ""), "later");
  // A read after both stores its reply as ever.
  ReplyData("GET", "/api/v2/match/event/42", {{"eid", 42}, {"type", "match"}, {"name", "newest"}});
  int third = 0;
  events.GetEventInfo(42, [&] { third = 1; }, [&] { third = -1; });
  ASSERT_TRUE(Wait([&] { return third != 0; }));
  EXPECT_EQ(EventApi::raceData.selectedInfo->raw.value("name", ""), "newest");
}

TEST_F(EventApiTest, EventDetailServerCodeAndRouteBytesReachTheirPlaces) {
  Reply("GET", "/api/v2/match/event/7", R"({"code":404,"data":null})");
  events.GetEventInfo(7, [&] { ++succ; }, [&] { ++fail; });
  ASSERT_TRUE(Wait([&] { return fail == 1; }));
  EXPECT_EQ(succ, 0);

  ReplyData("GET", "/api/v2/match/event/8", {{"eid", 8}, {"isFitLine", true}});
  EventApi::eventHooks.getEventFitData = [](int64_t, const std::string&, const std::string&, Util::ByteParamFunction ok,
                                            Util::NoneParamFunction) { ok({1, 2, 3}); };
  events.GetEventInfo(8, [&] { ++succ; }, [&] { ++fail; });
  ASSERT_TRUE(Wait([&] { return succ == 1; }));
  EXPECT_EQ(EventApi::raceData.routeFile, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(EventApi::raceData.selectedInfo->eid, 8);
}

TEST_F(EventApiTest, ChallengesPassDataCodesAndTransportFailures) {
  std::vector<json> data;
  std::vector<int> codes;
  auto ok = [&](const json& d) { data.push_back(d); };
  auto bad = [&](int c) { codes.push_back(c); };
  ReplyData("GET", "/api/v2/match/riding/challenge", {{"list", {1, 2}}});
  ReplyData("GET", "/api/v2/match/spinning/challenge/4/tasks", {{"tasks", 1}});
  ReplyData("POST", "/api/v2/match/riding/challenge/4/start", {{"started", true}});
  ReplyData("POST", "/api/v2/match/riding/challenge/4/receive/2", {{"got", 1}});
  Reply("POST", "/api/v2/match/boat/challenge/4/complete", R"({"code":422,"data":null})");
  events.OnRequestChallengeList("riding", ok, bad);
  events.OnRequestChallengeTaskList("spinning", 4, ok, bad);
  events.OnRequestStartChallengeTask("riding", 4, ok, bad);
  events.OnRequestClaimRewardChallenge("riding", 4, 2, ok, bad);
  events.OnRequestFinishChallengeTask("boat", 4, ok, bad);
  ASSERT_TRUE(Wait([&] { return data.size() + codes.size() == 5; }));
  EXPECT_EQ(codes, std::vector<int>{422});
  EXPECT_FALSE(Overlay());
  EXPECT_TRUE(defaultFailures.empty());
  // The three challenge POSTs carry no body at all.
  for (const char* path : {"/api/v2/match/riding/challenge/4/start", "/api/v2/match/riding/challenge/4/receive/2",
                           "/api/v2/match/boat/challenge/4/complete"}) {
    ASSERT_TRUE(api.LastRequest(path)) << path;
    EXPECT_EQ(api.LastRequest(path)->body, "") << path;
  }

  // HTTP failure: the session's handler, not `fail`.
  Reply("GET", "/api/v2/match/riding/challenge", "oops", 503);
  events.OnRequestChallengeList("riding", ok, bad);
  ASSERT_TRUE(Wait([&] { return !defaultFailures.empty(); }));
  EXPECT_EQ(defaultFailures[0], 503);
  EXPECT_EQ(codes.size(), 1u);
}

TEST_F(EventApiTest, TeamRankPagesAddOnceAndStopOnAnEmptyPage) {
  auto page = [](int p, int rows) {
    json list = json::array();
    for (int i = 0; i < rows; ++i) list.push_back({{"team_name", "T" + std::to_string(p * 10 + i)}, {"rank", i + 1}});
    return json({{"page", p}, {"team_rank", list}, {"my_team", {{"team_name", "Mine"}, {"integral", 3}}}});
  };
  auto run = [&](int add) {
    succ = fail = 0;
    events.GetEventTeamRank(3, add, [&] { ++succ; }, [&] { ++fail; });
    Wait([&] { return succ + fail > 0; });
  };
  ReplyData("GET", "/api/v3/event/team/rank/3", page(1, 2));
  run(0);
  EXPECT_EQ(api.LastRequest("/api/v3/event/team/rank/3")->Param("page"), "1");
  auto& list = EventApi::raceData.eventTeamRank;
  EXPECT_EQ(list.rows.size(), 2u);
  EXPECT_EQ(list.page, 2);
  EXPECT_EQ(list.own->teamName, "Mine");
  // A late answer for page 1 while page 2 is due adds nothing but still calls success.
  run(1);
  EXPECT_EQ(succ, 1);
  EXPECT_EQ(list.rows.size(), 2u);
  EXPECT_EQ(list.page, 2);
  // An empty page leaves the counter.
  ReplyData("GET", "/api/v3/event/team/rank/3", json({{"page", 2}, {"team_rank", json::array()}}));
  run(1);
  EXPECT_EQ(list.page, 2);
  // Rows of the wrong kind are a failure; the list keeps its rows.
  ReplyData("GET", "/api/v3/event/team/rank/3", json({{"page", 2}, {"team_rank", {{{"team_name", 5}}}}}));
  run(1);
  EXPECT_EQ(fail, 1);
  EXPECT_EQ(list.rows.size(), 2u);
  // Server code: fail.
  Reply("GET", "/api/v3/event/team/rank/3", R"({"code":500,"error":"down"})");
  run(1);
  EXPECT_EQ(fail, 1);

  // Series team ranks: the own team's score stays 0 without a rank.
  ReplyData("GET", "/api/v2/match/series/team/ranks/7/?page=1",
            {{"page", 1}, {"has_integral", true}, {"my_team_rank", {{"team_name", "Me"}, {"score", 9}, {"rank", 0}}}});
  api.RoutePrefix("GET", "/api/v2/match/series/team/ranks/7/", [](const auto&) {
    return LocalHttpServer::Reply::Json(
        R"({"code":200,"data":{"page":1,"has_integral":true,"my_team_rank":{"team_name":"Me","score":9,"rank":0}}})");
  });
  succ = 0;
  events.GetSeriesTeamRank("/api/v2/match/series/team/ranks/7/?page=1", 0, [&] { ++succ; }, [&] { ++fail; });
  ASSERT_TRUE(Wait([&] { return succ == 1; }));
  EXPECT_TRUE(EventApi::raceData.seriesTeamRank.hasIntegral);
  EXPECT_EQ(EventApi::raceData.seriesTeamRank.own->score, 0);
}

TEST_F(EventApiTest, EnrolmentListsTeamsAndNumberCards) {
  std::vector<int> rows;
  ReplyData("POST", "/api/v2/match/series/enrolls/m1",
            {{"page", {{"page", 1}, {"total", 3}}}, {"list", {1, 2, 3}}, {"me", {{"uid", 7}}}});
  events.GetSeriesEnrollList("m1", 1, 2, 1, 0, [&](int n) { rows.push_back(n); }, [&] { ++fail; });
  ASSERT_TRUE(Wait([&] { return rows.size() == 1; }));
  EXPECT_EQ(rows[0], 3);
  EXPECT_EQ(LastBody("/api/v2/match/series/enrolls/m1"), json::parse(R"({"type":1,"id_type":2,"page":1,"size":50})"));
  EXPECT_EQ(EventApi::raceData.enrollList.me["uid"], 7);
  ReplyData("POST", "/api/v2/match/series/enrolls/m1", {{"page", "one"}});
  events.GetSeriesEnrollList("m1", 2, 2, 1, 0, [&](int n) { rows.push_back(n); }, [&] { ++fail; });
  ASSERT_TRUE(Wait([&] { return fail == 1; }));
  EXPECT_EQ(rows.size(), 1u);  // unreadable: a failure, not an empty page
  fail = 0;

  // A team name with an ampersand and spaces reaches the server intact.
  ReplyData("GET", "/api/v1/blue/team/info", json::array({{{"name", "A"}, {"sex", 1}, {"avatar", "a"}}, {{"name", 3}}}));
  succ = fail = 0;
  events.GetTeamInfo("o1", "Fast & Loud", [&] { ++succ; }, [&] { ++fail; });
  ASSERT_TRUE(Wait([&] { return succ + fail > 0; }));
  EXPECT_EQ(api.LastRequest("/api/v1/blue/team/info")->Param("team_name"), "Fast & Loud");
  EXPECT_EQ(fail, 1);  // the second member is unreadable
  EXPECT_EQ(EventApi::raceData.teamUserInfoList.size(), 1u);

  ReplyData("GET", "/api/v2/match/series/enrolls/cards/5", {{"nums", {{{"uid", 7}, {"card", 101}}}}});
  succ = fail = 0;
  engine::StartDetached(events.GetNumberCards(5, [&] { ++succ; }, [&] { ++fail; }));
  ASSERT_TRUE(Wait([&] { return succ + fail > 0; }));
  EXPECT_EQ(succ, 1);
  EXPECT_EQ(EventApi::raceData.numberCards.cards.at(7), "101");
  Reply("GET", "/api/v2/match/series/enrolls/cards/5", R"({"code":200,"data":{"nums":"none"}})");
  engine::StartDetached(events.GetNumberCards(5, [&] { ++succ; }, [&] { ++fail; }));
  ASSERT_TRUE(Wait([&] { return fail == 1; }));
  EXPECT_EQ(EventApi::raceData.numberCards.cards.size(), 1u);  // kept

  auto leg = std::make_shared<api::SeriesEventInfo>();
  leg->eid = 11;
  ReplyData("GET", "/api/v2/match/event/11/lines",
            {{"lines", {{{"id", 3}, {"dir", true}}, {{"id", 4}, {"dir", 0}}}}, {"start_distance", 250}});
  succ = 0;
  events.GetCompetitionLine(leg, [&] { ++succ; }, [&] { ++fail; });
  ASSERT_TRUE(Wait([&] { return succ == 1; }));
  EXPECT_EQ(leg->lines, (std::vector<int64_t>{3, 4}));
  EXPECT_EQ(leg->directions, (std::vector<bool>{true, false}));
  EXPECT_DOUBLE_EQ(leg->startDistance, 250);
  ReplyData("GET", "/api/v2/match/event/11/lines", {{"lines", {{{"dir", true}}}}});
  fail = 0;
  events.GetCompetitionLine(leg, [&] { ++succ; }, [&] { ++fail; });
  ASSERT_TRUE(Wait([&] { return fail == 1; }));
  EXPECT_EQ(leg->lines.size(), 2u);  // kept
}

TEST_F(EventApiTest, SpectatorPollIsSingleFlightAndAlwaysEnds) {
  net->roomMan.roomId = 77;
  api.Route("GET", "/api/v1/live/data/77", [](const auto&) {
    auto r = LocalHttpServer::Reply::Json(
        R"({"code":200,"data":{"live_data":[{"id":3,"username":"Ann","power":210}],"team_list":[{"badge":"b","team_name":"T"}]}})");
    r.delaySeconds = 0.2;
    return r;
  });
  events.GetOBNearByData([&] { ++succ; }, [&] { ++fail; });
  events.GetOBNearByData([&] { ++succ; }, [&] { ++fail; });  // skipped while the first runs
  ASSERT_TRUE(Wait([&] { return succ + fail > 0; }));
  Drain();
  EXPECT_EQ(succ, 1);
  EXPECT_EQ(api.RequestsTo("/api/v1/live/data/77").size(), 1u);
  EXPECT_EQ(EventApi::raceData.observerData.riders.at(0).username, "Ann");
  EXPECT_EQ(EventApi::raceData.observerData.badges.at("T"), "b");
  // A failure also frees the next poll.
  Reply("GET", "/api/v1/live/data/77", "", 500);
  events.GetOBNearByData([&] { ++succ; }, [&] { ++fail; });
  ASSERT_TRUE(Wait([&] { return fail == 1; }));
  EXPECT_FALSE(EventApi::raceData.obRequesting);
}

TEST_F(EventApiTest, RaceResultsFollowTheRideMode) {
  gc->SetCurMatchTypeDirectly(MatchType::Match);
  EventApi::raceData.selectedInfo = api::EventInfo{};
  EventApi::raceData.selectedInfo->eid = 42;
  bool firstPlace = false;
  EventApi::eventHooks.checkMatchOverPopMedal = [&](bool first) { firstPlace = first; };
  ReplyData("GET", "/api/v3/event/rank/42",
            {{"currUser", {{"integral", 12}}}, {"ranks", {{{"uid", 3}, {"rank", 2}, {"secs", 99.5}},
                                                          {{"id", 7}, {"rank", 1}, {"score", 90}}}}});
  events.FetchEventRank([&] { ++succ; });
  ASSERT_TRUE(Wait([&] { return succ == 1; }));
  EXPECT_EQ(EventApi::raceData.integral, 12);
  EXPECT_TRUE(firstPlace);
  EXPECT_EQ(EventApi::raceData.resultInfo, (std::pair<int64_t, double>{1, 90}));

  // A spectator of a date-riding room: the result page is left alone.
  gc->SetCurMatchTypeDirectly(MatchType::DateRidingMatch);
  EventApi::eventHooks.roomEventId = [] { return int64_t{43}; };
  EventApi::eventHooks.isSelfParticipant = [] { return false; };
  ReplyData("GET", "/api/v3/event/rank/43", {{"ranks", json::array()}});
  events.FetchEventRank([&] { ++succ; });
  ASSERT_TRUE(Wait([&] { return succ == 2; }));
  EXPECT_EQ(EventApi::raceData.integral, 12);

  // A series leg: best rank and time; a server code is logged and reaches the failure callback.
  gc->SetCurMatchTypeDirectly(MatchType::Competition);
  EventApi::raceData.selectedSeriesLegEid = 5;
  ReplyData("GET", "/api/v3/challenge/rank/5", {{"best_rank", 3}, {"best_score", 612.5}});
  events.FetchEventRank([&] { ++succ; });
  ASSERT_TRUE(Wait([&] { return succ == 3; }));
  EXPECT_EQ(EventApi::raceData.bestRank, 3);
  std::vector<int64_t> codes;
  Reply("GET", "/api/v3/challenge/rank/5", R"({"code":500})");
  events.FetchEventRank([&] { ++succ; }, [&](int64_t c) { codes.push_back(c); });
  ASSERT_TRUE(Wait([&] { return !codes.empty(); }));
  EXPECT_EQ(codes[0], 500);
  // No race to ask about: a failure, not silence.
  gc->SetCurMatchTypeDirectly(MatchType::FreeRide);
  events.FetchEventRank([&] { ++succ; });
  ASSERT_TRUE(Wait([&] { return !defaultFailures.empty(); }));

  // Free-ride rank data: a reason below 1 becomes -1.
  json got;
  ReplyData("GET", "/api/v2/match/line/rank/6", {{"notListReason", 0}, {"limit", 1}});
  events.GetRankData(6, [&](const json& d) { got = d; });
  ASSERT_TRUE(Wait([&] { return !got.is_null(); }));
  EXPECT_EQ(EventApi::raceData.finishTip.notListReason, -1);
  EXPECT_TRUE(EventApi::raceData.finishTip.limit);
  EXPECT_EQ(api.LastRequest("/api/v2/match/line/rank/6")->Param("score"), "0");

  // Rank pages: 0 replaces, another start rank appends.
  int pages = 0;
  // (one page at a time: two requests in flight may be answered in either order)
  events.GetRankListInRankUI(6, 0, [&] { ++pages; }, [&] { ++fail; });
  ASSERT_TRUE(Wait([&] { return pages == 1; }));
  events.GetRankListInRankUI(6, 20, [&] { ++pages; }, [&] { ++fail; });
  ASSERT_TRUE(Wait([&] { return pages == 2; }));
  EXPECT_EQ(EventApi::raceData.lineRanks[6].size(), 2u);
  events.GetRankListInRankUI(6, 0, [&] { ++pages; }, [&] { ++fail; });
  ASSERT_TRUE(Wait([&] { return pages == 3; }));
  EXPECT_EQ(EventApi::raceData.lineRanks[6].size(), 1u);
}

TEST_F(EventApiTest, AwaitableResultsAreStoredOrRefused) {
  ReplyData("POST", "/api/v2/match/line/fitToJson", {{"records", {{{"a", 1}, {"d", 2}}}}});
  EXPECT_TRUE(Run(events.FetchApiData("k1")));
  EXPECT_EQ(LastBody("/api/v2/match/line/fitToJson")["key"], "k1");
  ReplyData("POST", "/api/v2/match/line/fitToJson", {{"records", "none"}});
  EXPECT_FALSE(Run(events.FetchApiData("k1")));
  EXPECT_EQ(EventApi::raceData.routeJson["records"].size(), 1u);

  ReplyData("GET", "/api/v1/ranks/4", json::array({1}));
  EXPECT_TRUE(Run(events.FetchMatchComplete(4)));
  Reply("POST", "/api/v1/parse/pb", R"({"code":403})");
  EXPECT_FALSE(Run(events.FetchCompetitionFit(3, "k")));

  ReplyData("GET", "/api/v3/mevent/result/8", {{"result", 1}, {"info", "bad"}});
  events.FetchMusicMatchResult(8, [&] { ++succ; }, [&] { ++fail; });
  ASSERT_TRUE(Wait([&] { return fail == 1; }));
  EXPECT_EQ(succ, 0);

  ReplyData("POST", "/api/v2/match/line/toPb", json::object());
  events.YourApiMethod("fk", [&] { ++succ; }, [&] { ++fail; });
  ASSERT_TRUE(Wait([&] { return succ == 1; }));
  EXPECT_EQ(LastBody("/api/v2/match/line/toPb")["fileKey"], "fk");
  Reply("GET", "/api/v1/blue/getUserJoinInfo", R"({"code":500})");
  events.GetUserJoinInfo(1, [&] { ++succ; }, [&] { ++fail; });
  ASSERT_TRUE(Wait([&] { return fail == 2; }));
}

}  // namespace
}  // namespace quorin
