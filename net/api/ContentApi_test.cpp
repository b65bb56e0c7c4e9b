/*
 * Runs ContentApi's requests against canned replies: a test installs a reply for a method and
 * path, calls the request, lets the loop run, then checks which continuations ran, what was
 * stored, whether the overlay is gone and what was logged. A reply stays installed until another
 * replaces it, so one can answer several calls. Results land in static state,
 * ContentApi::contentData and EventApi::raceData, which the fixture clears around each test and
 * table loops clear again where one row could hide another. Wait is used where a continuation or a
 * toast is expected, Settle where the point may be that nothing happens.
 */
#include "net/api/ContentApi.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/Log.h"
#include "engine/storage/KeyValueStore.h"
#include "foundation/WarningAlert.h"
#include "net/api/ApiTestSupport.h"
#include "shell/I18N.h"
#include "shell/LoadingUI.h"
#include "shell/SceneFlow.h"

namespace quorin {
namespace {

using nlohmann::json;

// The default json type keeps object members sorted by key, so these bytes need not follow the
// order in which a test wrote them. Use the text overload where the order counts.
std::vector<uint8_t> Bytes(const json& j) {
  std::string s = j.dump();
  return {s.begin(), s.end()};
}
// Passes the text on byte for byte. Callers wrap a std::string in a string_view themselves,
// because a std::string converts to json as well and the call would be ambiguous.
std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// The true flag and the title "Climb" both differ from what a cleared contentData holds, so they
// show whether a reply was stored. The challenge's cid and process vary because the new-rider
// check depends on them.
json HomeData(int64_t cid = 5, int64_t process = 40) {
  return {{"show_training_camp", true},
          {"need_complete_profile", false},
          {"status",
           {{"challenge", {{"star", 3}, {"title", "Climb"}, {"cid", cid}, {"process", process},
                           {"need_receive_reward", false}}},
            {"avatar", {{"has_new", true}}},
            {"medal", {{"has_new", false}}}}}};
}

// Builds a workout reply whose `steps` count is what the tests later expect as stepCount. Starting
// from json::array() keeps "steps" a list even for a count of 0, where a plain json would stay
// null.
json Workout(int64_t id, int steps) {
  json s = json::array();
  for (int i = 0; i < steps; ++i) s.push_back({{"intensity", 1}, {"duration", 60}});
  return {{"wid", id}, {"name", "W"}, {"steps", s}};
}

class ContentApiTest : public api_test::ApiTest {
 protected:
  // The base set-up comes first because the checks below already use gc. A failed ASSERT here
  // makes gtest skip the test body, so no test runs without the alert or the translation manager.
  void SetUp() override {
    ApiTest::SetUp();
    Reset();
    ASSERT_NE(gc->fullScreenWarningAlert, nullptr);
    ASSERT_NE(I18N::manager, nullptr);
    // The dictionary holds a single key, and its bracketed text is what the start page test looks
    // for in the toast.
    I18N::manager->current_dict = json({{"SendNetReqError", "<SendNetReqError>"}});
    engine::Log::StartCapture();
  }
  // By now the locals of the test body are gone, while hooks it installed may still hold
  // references to them. Reset drops those hooks before the base class tears down.
  void TearDown() override {
    engine::Log::StopCapture();
    Reset();
    ApiTest::TearDown();
  }
  // gtest builds a new fixture for each test, but these are statics and would carry data, hooks,
  // machine and clock over into the next one. A new static hook used by a test belongs in this
  // list.
  static void Reset() {
    ContentApi::contentData = {};
    ContentApi::contentHooks = {};
    EventApi::raceData = {};
    EventApi::eventHooks = {};
    SceneFlow::connectMode = nullptr;
    NetworkController::localClock = nullptr;
  }
  // connectMode is a function that is asked for the machine, not a stored value. Calling SetMode
  // again between a request and its reply therefore changes what the reply's handling sees.
  void SetMode(ConnectMode m) {
    SceneFlow::connectMode = [m] { return m; };
  }
  // Steps until the requests are answered and nothing more is pending.
  void Settle() {
    // Meant for outcomes with no counter to wait on. The two further frames give a late or surplus
    // continuation the chance to run, so that the checks afterwards would notice it.
    Drain();
    loop().RunFrames(2);
  }

  ContentApi content;
  // Continuations raise succ and fail by reference. They start at zero in each test, and loops
  // that wait for an exact value set them back first.
  int succ = 0, fail = 0, other = 0;
};

// --- home page -----------------------------------------------------------------------------------

TEST_F(ContentApiTest, HomeStatusChoosesThePageOfTheProfileStep) {
  using sync_messages::CreatePlayerState;
  // In each row exactly one of the three continuations is expected. The third row is the odd one:
  // code 200 with data that can't be read still leads to success, but nothing is stored.
  struct Case {
    const char* name;
    CreatePlayerState step;
    std::string reply;
    int status;
    int expectComplete, expectSuccess, expectFail;
    // Drives two checks, the challenge title and the training camp flag, so a partly applied reply
    // shows up as well.
    bool expectStored;
    const char* expectLog;
  } cases[] = {
      {"complete profile", CreatePlayerState::CompleteInfo, json({{"code", 200}, {"data", HomeData()}}).dump(), 200,
       0, 1, 0, true, nullptr},
      {"incomplete profile", CreatePlayerState::HaveRigestered, json({{"code", 200}, {"data", HomeData()}}).dump(),
       200, 1, 0, 0, true, nullptr},
      {"status unreadable: the way on is kept", CreatePlayerState::CompleteInfo,
       R"({"code":200,"data":{"status":{"challenge":{"star":"x"}}}})", 200, 0, 1, 0, false, "++++++  "},
      {"server code", CreatePlayerState::CompleteInfo, R"({"code":500,"error":"busy"})", 200, 0, 0, 1, false,
       "RequestHomepageMsg code--->500 ,error--->busy"},
      {"HTTP failure", CreatePlayerState::CompleteInfo, "{}", 502, 0, 0, 1, false, nullptr},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    // Without this the title stored by an earlier row would still be there, and the rows that
    // expect nothing stored would fail.
    ContentApi::contentData = {};
    engine::Log::StartCapture();
    int complete = 0, success = 0, failed = 0;
    gc->userInfo.completeStep = tc.step;
    Reply("GET", "/api/v2/match/home", tc.reply, tc.status);
    content.RequestHomepageMsg([&] { ++complete; }, [&] { ++success; }, [&] { ++failed; });
    // Waits for whichever continuation comes first. The Settle after it leaves room for a wrong
    // second one, and only then are the exact counts compared.
    ASSERT_TRUE(Wait([&] { return complete + success + failed > 0; }));
    Settle();
    EXPECT_EQ(complete, tc.expectComplete);
    EXPECT_EQ(success, tc.expectSuccess);
    EXPECT_EQ(failed, tc.expectFail);
    EXPECT_EQ(ContentApi::contentData.homepageMsgInfo.curChallengeTitle, tc.expectStored ? "Climb" : "");
    EXPECT_EQ(ContentApi::contentData.showTrainingCamp, tc.expectStored);
    if (tc.expectLog) {
      EXPECT_TRUE(engine::Log::CapturedContains(tc.expectLog));
    }
  }
  // The new-rider challenge, untouched.
  ContentApi::contentHooks.newUserChallengeId = [] { return 9; };
  // The challenge's cid 9 equals the id the hook returns and its process is 0, which together set
  // the flag. completeStep is still CompleteInfo from the last row, so success is the continuation
  // to wait for.
  Reply("GET", "/api/v2/match/home", json({{"code", 200}, {"data", HomeData(9, 0)}}).dump());
  content.RequestHomepageMsg({}, [&] { ++succ; }, {});
  ASSERT_TRUE(Wait([&] { return succ == 1; }));
  EXPECT_TRUE(ContentApi::contentData.homepageMsgInfo.isNewbieChallengeNotFinish);
  // Even the 502 row went to the failure continuation passed in, so the network default was not
  // called.
  EXPECT_TRUE(defaultFailures.empty());
}

// An exception from the profile page continuation is caught and logged with its text. It must not
// be taken for a failed request, so neither success nor failure may follow.
TEST_F(ContentApiTest, AThrowingProfilePageCallbackRunsNothingElse) {
  gc->userInfo.completeStep = sync_messages::CreatePlayerState::HaveRigestered;
  ReplyData("GET", "/api/v2/match/home", HomeData());
  bool threw = false;
  content.RequestHomepageMsg(
      [&] {
        // Set before the throw, since nothing after it would run and the Wait below depends on
        // this flag.
        threw = true;
        throw std::runtime_error("page gone");
      },
      [&] { ++succ; }, [&] { ++fail; });
  ASSERT_TRUE(Wait([&] { return threw; }));
  Settle();
  EXPECT_EQ(succ, 0);
  EXPECT_EQ(fail, 0);
  EXPECT_TRUE(engine::Log::CapturedContains("the completeInfo callback failed: page gone"));
  // Missing callbacks are skipped.
  gc->userInfo.completeStep = sync_messages::CreatePlayerState::CompleteInfo;
  content.RequestHomepageMsg({}, {}, {});
  Settle();
  // One request from the throwing call and one from the call with three empty continuations, which
  // shows that the second really went out.
  EXPECT_EQ(api.RequestsTo("/api/v2/match/home").size(), 2u);
}

TEST_F(ContentApiTest, NoticesAskForTheMachineAndNeverLeaveTheOverlay) {
  json notices = {{"order_activity", {{{"type", 0}, {"name", "Race"}, {"id", "12"}, {"time", 30}}}},
                  {"notice", {{{"_id", "n1"}, {"type", 11}, {"id", 4}, {"pic", {"a.png"}}}}}};
  // The machine decides the "type" parameter, which is compared as text: Bicycle gives "0",
  // SpinningBike "1" and Rower "2".
  for (auto [mode, type] : {std::pair{ConnectMode::Bicycle, "0"}, {ConnectMode::SpinningBike, "1"},
                            {ConnectMode::Rower, "2"}}) {
    SetMode(mode);
    ReplyData("GET", "/api/v2/match/homepage/getNoticeMsg", notices);
    succ = 0;
    content.RequestHomepageNoticeMsg([&] { ++succ; }, [&] { ++fail; });
    // Checked before the loop has run again, so the overlay has to be raised by the call itself
    // and not by the reply.
    EXPECT_TRUE(Overlay());
    ASSERT_TRUE(Wait([&] { return succ == 1; }));
    EXPECT_EQ(api.LastRequest("/api/v2/match/homepage/getNoticeMsg")->Param("type"), type);
    EXPECT_FALSE(Overlay());
  }
  // A reference into the static data, so the checks after the failures below read what is held at
  // that time and not a copy.
  const auto& held = ContentApi::contentData.homepageNoticeData;
  ASSERT_EQ(held.notice.size(), 1u);
  // The reply carries both "_id" and a numeric "id". The stored id is the second, turned into
  // text.
  EXPECT_EQ(held.notice[0].id, "4");
  EXPECT_EQ(held.orderActivity[0].name, "Race");
  EXPECT_TRUE(ContentApi::contentData.isHasFirstCourse);

  // A transport failure and an unreadable reply: `fail`, no overlay, the notices kept.
  for (std::string reply : {std::string("{}"), std::string(R"({"code":200,"data":{"notice":[{"type":"x"}]}})")}) {
    fail = 0;
    // The body "{}" marks the transport failure and is sent with status 500. The other body comes
    // with 200 but has a text where the notice type should be a number.
    Reply("GET", "/api/v2/match/homepage/getNoticeMsg", reply, reply == "{}" ? 500 : 200);
    content.RequestHomepageNoticeMsg([&] { ++succ; }, [&] { ++fail; });
    ASSERT_TRUE(Wait([&] { return fail == 1; }));
    EXPECT_FALSE(Overlay());
    EXPECT_EQ(held.notice.size(), 1u);
  }
  Drain();
  EXPECT_EQ(ErrorReports(), 1u);  // the unreadable reply
}

// A list is dropped only when the opposite machine is active on arrival: the bicycle list on
// SpinningBike, the class list on Bicycle. Rower accepts both.
TEST_F(ContentApiTest, RecommendationsForAnotherMachineAreDropped) {
  struct Case {
    bool bicycleList;
    ConnectMode atArrival;
    bool taken;
  } cases[] = {
      {true, ConnectMode::Bicycle, true},       {true, ConnectMode::SpinningBike, false},
      {true, ConnectMode::Rower, true},         {false, ConnectMode::Bicycle, false},
      {false, ConnectMode::SpinningBike, true}, {false, ConnectMode::Rower, true},
  };
  // One body serves both paths. Its single class entry makes "taken" visible as a classArr of size
  // 1 against 0 after the clearing at the start of each row.
  json index = {{"match", {{"local", json::array()}, {"global", {{{"eid", 1}}}}}}, {"classArr", {{{"cid", 2}}}}};
  ReplyData("GET", "/api/v2/match/homepage/getRecommendMatch", index);
  ReplyData("GET", "/api/v2/match/homepage/getRecommendClass", index);
  for (const auto& tc : cases) {
    SCOPED_TRACE(std::string(tc.bicycleList ? "bicycle list, " : "class list, ") +
                 std::to_string(static_cast<int>(tc.atArrival)));
    ContentApi::contentData = {};
    succ = 0;
    // The machine at the time of the request. No frame runs until the mode is changed below, so
    // the reply is handled under the second mode.
    SetMode(tc.bicycleList ? ConnectMode::Bicycle : ConnectMode::SpinningBike);
    if (tc.bicycleList) content.GetBicycleIndexInfo([&] { ++succ; });
    else content.GetSpinBikeIndexInfo([&] { ++succ; }, 2);
    SetMode(tc.atArrival);  // the rider switched machines before the reply came
    // A dropped list calls nothing, so there is no event to wait for, and the taken and dropped
    // rows share this path.
    Settle();
    EXPECT_EQ(succ, tc.taken ? 1 : 0);
    EXPECT_EQ(ContentApi::contentData.homePageIndexData.classArr.size(), tc.taken ? 1u : 0u);
  }
  EXPECT_EQ(api.LastRequest("/api/v2/match/homepage/getRecommendClass")->Param("type"), "2");

  // Failures are only logged (not in the machine whose list it is not).
  Reply("GET", "/api/v2/match/homepage/getRecommendMatch", R"({"code":403})");
  SetMode(ConnectMode::Bicycle);
  content.GetBicycleIndexInfo([&] { ++succ; });
  Settle();
  EXPECT_TRUE(engine::Log::CapturedContains("GetBicycleIndexInfo  code : 403"));
  // An unreadable list keeps the one held.
  ReplyData("GET", "/api/v2/match/homepage/getRecommendMatch", {{"classArr", 3}});
  content.GetBicycleIndexInfo([&] { ++succ; });
  Settle();
  // The one entry comes from the last row of the table, a class list taken on Rower. Neither the
  // 403 nor the number in place of "classArr" may clear it.
  EXPECT_EQ(ContentApi::contentData.homePageIndexData.classArr.size(), 1u);
  EXPECT_TRUE(defaultFailures.empty());
}

TEST_F(ContentApiTest, StartPageCardsAndItsFailureToast) {
  json page = {{"mains",
                {{{"name", "Ride now"},
                  {"list",
                   {{{"name", "Challenge"}, {"type", 6}, {"detail", {{"title", "T"}, {"star", 2}, {"cid", 8},
                                                                     {"process", 50}, {"need_receive_reward", true}}}},
                    {{"name", "Music race"}, {"type", 5}, {"detail", {{"mid", 77}, {"allowed_time", {30, 10, 20}}}},
                     {"social", {{"ol_total_num", 12}, {"ol_friend_num", 1}}}}}}}}},
               {"subs", {{{"name", "Sub"}, {"type", 1}}}}};
  ReplyData("GET", "/api/v2/match/homepage/getStartPage", page);
  // Raised by the test, so that the check after the reply shows the request's end taking the
  // overlay down.
  gc->loadingUI->ShowWithText("", 0);
  content.GetStratPageInfo([&] { ++succ; });
  ASSERT_TRUE(Wait([&] { return succ == 1; }));
  const auto& p = ContentApi::contentData.quickPlayPage;
  ASSERT_EQ(p.mainGroup.size(), 1u);
  ASSERT_EQ(p.mainGroup[0].list.size(), 2u);
  // Values nested under "detail" and "social" in the reply end up directly on the card.
  EXPECT_EQ(p.mainGroup[0].list[0].cid, 8);
  EXPECT_TRUE(p.mainGroup[0].list[0].needReceiveReward);
  EXPECT_EQ(p.mainGroup[0].list[1].olTotalNum, 12);
  // The music card's "mid" and "allowed_time" are lifted out to the page itself, and the times are
  // sorted on the way: 30, 10, 20 becomes 10, 20, 30.
  EXPECT_EQ(p.musicMatchMwid.value_or(0), 77);
  EXPECT_EQ(p.allowedTimeList, (std::vector<int64_t>{10, 20, 30}));
  EXPECT_EQ(p.subPageInfoList.size(), 1u);
  EXPECT_FALSE(Overlay());

  // A challenge card without its progress is unreadable: toast, the cards held stay.
  for (auto [reply, status] : {std::pair{std::string(R"({"code":200,"data":{"subs":[{"type":6,"detail":{}}]}})"), 200},
                               {std::string("{}"), 500}}) {
    // Both passes expect the same toast text. If the first toast stayed up, the second Wait would
    // succeed before its reply had arrived.
    gc->fullScreenWarningAlert->Hide();
    gc->loadingUI->ShowWithText("", 0);
    Reply("GET", "/api/v2/match/homepage/getStartPage", reply, status);
    content.GetStratPageInfo([&] { ++succ; });
    ASSERT_TRUE(Wait([&] { return ToastText() == "<SendNetReqError>"; }));
    EXPECT_FALSE(Overlay());
    EXPECT_EQ(succ, 1);
    EXPECT_EQ(p.subPageInfoList.size(), 1u);
  }
}

TEST_F(ContentApiTest, BroadcastsReplaceTheQueueOrFail) {
  // An entry from before the request. A reply of two must leave a queue of 2; if it were appended,
  // the size would be 3.
  ContentApi::contentData.broadcastList.push_back({});
  ReplyData("GET", "/api/v2/match/homepage/broadcastRankMsg",
            {{{"time", 100}, {"id", 3}, {"type", 2}, {"uid", 9}, {"user_name", "Ann"}, {"achievement", 1.5}},
             {{"time", 200}, {"id", "s7"}, {"type", 4}}});
  content.GetBroadcastMsg([&] { ++succ; }, [&] { ++fail; }, 2);
  ASSERT_TRUE(Wait([&] { return succ == 1; }));
  EXPECT_EQ(api.LastRequest("/api/v2/match/homepage/broadcastRankMsg")->Param("type"), "2");
  const auto& q = ContentApi::contentData.broadcastList;
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].userName, "Ann");
  // Ids may arrive as numbers or texts and are held as text, so 3 becomes "3" while "s7" stays.
  // The second entry also lacks the user and achievement members and is still accepted.
  EXPECT_EQ(q[0].id, "3");
  EXPECT_EQ(q[1].id, "s7");

  // An object where a list is due and a server code both end in `fail`, and both leave the two
  // queued broadcasts in place.
  for (std::string reply : {std::string(R"({"code":200,"data":{"list":[]}})"), std::string(R"({"code":401})")}) {
    fail = 0;
    Reply("GET", "/api/v2/match/homepage/broadcastRankMsg", reply);
    content.GetBroadcastMsg([&] { ++succ; }, [&] { ++fail; }, 0);
    ASSERT_TRUE(Wait([&] { return fail == 1; }));
    EXPECT_EQ(q.size(), 2u);
  }
  EXPECT_TRUE(engine::Log::CapturedContains("GetBroadcastMsg  code : 401"));
  EXPECT_EQ(succ, 1);
}

TEST_F(ContentApiTest, ActivitiesStoreTheVisitTimeOnlyWhenRead) {
  auto& kv = engine::KeyValueStore::Get();
  // The key-value store is not cleared by the fixture, so a known value is written first. It must
  // survive the failed request below.
  kv.SetString("activityLastClickTime", "old");
  // The clock gives milliseconds and the visit time is stored as whole seconds in text:
  // 1700000000123 becomes "1700000000".
  NetworkController::localClock = [] { return int64_t{1700000000123}; };
  Reply("GET", "/api/v2/match/activities", R"({"code":500})");
  content.RequestActivity([&] { ++succ; });
  Settle();
  EXPECT_EQ(kv.GetString("activityLastClickTime"), "old");
  EXPECT_FALSE(Overlay());

  json list = json::array();
  // Ten entries are offered and kMaxActivityCount of them are kept, keyed by "aid". Only a1 is of
  // type "text", so the type mapping can be told apart from its neighbours.
  for (int i = 0; i < 10; ++i)
    list.push_back({{"aid", "a" + std::to_string(i)}, {"title", "T"}, {"type", i == 1 ? "text" : "image"},
                    {"link_id", i}, {"link_type", 1}, {"start_at", 5}, {"end_at", 6},
                    {"image", {{"url", "big"}}}, {"jump", {{"type", 1}, {"id", 4}, {"mode", 0}, {"cat_id", 2}}}});
  ReplyData("GET", "/api/v2/match/activities", list);
  content.RequestActivity([&] { ++succ; });
  EXPECT_TRUE(Overlay());
  ASSERT_TRUE(Wait([&] { return succ == 1; }));
  EXPECT_FALSE(Overlay());
  EXPECT_EQ(kv.GetString("activityLastClickTime"), "1700000000");
  const auto& dic = ContentApi::contentData.activeDic;
  EXPECT_EQ(dic.size(), api::kMaxActivityCount);
  EXPECT_EQ(dic.at("a0").detailImageUrl, "big");
  EXPECT_EQ(dic.at("a1").activeType, api::ActiveType::Text);
  EXPECT_EQ(dic.at("a1").endTime, 6);
  ASSERT_TRUE(dic.at("a2").jump.has_value());
  // The jump target's numeric id 4 is held as text, like the ids of notices and broadcasts.
  EXPECT_EQ(dic.at("a2").jump->id, "4");
}

// --- help centre ---------------------------------------------------------------------------------

TEST_F(ContentApiTest, HelpMessagesCountThisReplyAndRouteFailures) {
  json page = {{{"uid", 7}, {"content", "hi"}, {"timestamp", 10}, {"replyer", 0}},
               {{"uid", 1}, {"content", "hello"}, {"timestamp", 11}, {"replyer", 3}}};
  ReplyData("GET", "/api/v2/customer/service", page);
  std::vector<int> counts;
  // The continuation receives the number of messages in this reply, not the size of the list held.
  content.RequestHelpMsg([&](int n) { counts.push_back(n); }, 0);
  ASSERT_TRUE(Wait([&] { return counts.size() == 1; }));
  content.RequestHelpMsg([&](int n) { counts.push_back(n); }, 10);
  ASSERT_TRUE(Wait([&] { return counts.size() == 2; }));
  // The same page of two arrives twice: the count is 2 each time, while the stored list grows to 4
  // because messages are appended without removing repeats.
  EXPECT_EQ(counts, (std::vector<int>{2, 2}));
  EXPECT_EQ(ContentApi::contentData.helpUIMsgList.size(), 4u);
  EXPECT_EQ(api.LastRequest("/api/v2/customer/service")->query, "timestamp=10");
  EXPECT_FALSE(Overlay());

  // Server code: the overlay goes, nothing else; transport failure: the network default.
  Reply("GET", "/api/v2/customer/service", R"({"code":403})");
  content.RequestHelpMsg([&](int n) { counts.push_back(n); }, 0);
  Settle();
  EXPECT_FALSE(Overlay());
  EXPECT_TRUE(defaultFailures.empty());
  Reply("GET", "/api/v2/customer/service", "{}", 503);
  content.RequestHelpMsg([&](int n) { counts.push_back(n); }, 0);
  ASSERT_TRUE(Wait([&] { return !defaultFailures.empty(); }));
  EXPECT_EQ(defaultFailures, std::vector<int64_t>{503});
  // Still the two counts from the successful calls, so neither the 403 nor the 503 reached the
  // continuation.
  EXPECT_EQ(counts.size(), 2u);
}

TEST_F(ContentApiTest, HelpQuestionAndMessageAreSent) {
  ReplyData("POST", "/api/v2/customer/faq/new", json::object());
  // The page's bytes go out as they stand, members in the page's order.
  const std::string page = R"({"qid":2,"pics":["k1"],"content":"broken"})";
  // The members stand as qid, pics, content. Parsing and dumping them again would sort them to
  // content, pics, qid, so the comparison below fails if the body is rebuilt on the way.
  content.SendHelpIndex(Bytes(std::string_view(page)), [&] { ++succ; });
  ASSERT_TRUE(Wait([&] { return succ == 1; }));
  EXPECT_EQ(LastBodyText("/api/v2/customer/faq/new"), page);

  ReplyData("POST", "/api/v2/customer/service",
            {{"uid", 7}, {"content", "thanks"}, {"timestamp", 12}, {"replyer", 0}, {"from", "app"}});
  content.SendHelpMsg(Bytes({{"content", "thanks"}}), [&] { ++succ; });
  ASSERT_TRUE(Wait([&] { return succ == 2; }));
  auto sent = api.LastRequest("/api/v2/customer/service");
  // Sending uses the same path as reading, and the timestamp parameter is present but has no
  // value.
  EXPECT_EQ(sent->query, "timestamp=");
  EXPECT_EQ(json::parse(sent->body), json({{"content", "thanks"}}));
  EXPECT_EQ(ContentApi::contentData.currentPostMsg.from, "app");

  // 422: the format warning in the log, and nothing is called.
  Reply("POST", "/api/v2/customer/service", R"({"code":422})");
  content.SendHelpMsg(Bytes({{"content", ""}}), [&] { ++succ; });
  Settle();
  EXPECT_TRUE(engine::Log::CapturedContains("The message was incorrectly formatted!"));
  EXPECT_EQ(succ, 2);
  EXPECT_TRUE(defaultFailures.empty());
  // A body that is not JSON is not sent.
  api.ClearLog();
  content.SendHelpMsg({'{', 'x'}, [&] { ++succ; });
  Settle();
  // The request log was cleared just before the call, so the messages posted earlier in this test
  // don't count here.
  EXPECT_TRUE(api.RequestsTo("/api/v2/customer/service").empty());
}

// --- workouts, classes and videos ----------------------------------------------------------------

TEST_F(ContentApiTest, MusicClassFetchConsultsTheMusicClassStore) {
  // Counts how often the player is prepared. A fetched class raises it, while one that is already
  // held must not.
  int players = 0;
  EventApi::eventHooks.prepareMusicClass = [&](const api::WorkoutRecord& w) {
    EXPECT_EQ(w.stepCount, 2u);
    ++players;
  };
  // A structured workout with the same number says nothing about the class: it is fetched.
  EventApi::raceData.workoutDict[4] = {4, 3, json()};
  ReplyData("GET", "/api/v2/match/workout/music/4", Workout(4, 2));
  content.GetMusicCourseInfo(4, [&] { ++succ; });
  ASSERT_TRUE(Wait([&] { return succ == 1; }));
  EXPECT_EQ(api.RequestsTo("/api/v2/match/workout/music/4").size(), 1u);
  // The fetched class goes into musicWorkoutDict. The entry numbered 4 in workoutDict is a
  // separate store and did not prevent the request.
  EXPECT_EQ(EventApi::raceData.musicWorkoutDict.at(4).stepCount, 2u);
  EXPECT_EQ(players, 1);

  // Held with steps now: at once, no request, the player left as it was.
  gc->loadingUI->ShowWithText("", 0);
  content.GetMusicCourseInfo(4, [&] { ++succ; });
  // Checked without stepping the loop: for a held class the continuation runs inside the call.
  // Callers must be ready for it before the call returns.
  EXPECT_EQ(succ, 2);
  EXPECT_FALSE(Overlay());
  Settle();
  EXPECT_EQ(api.RequestsTo("/api/v2/match/workout/music/4").size(), 1u);
  EXPECT_EQ(players, 1);

  Reply("GET", "/api/v2/match/workout/music/5", R"({"code":404})");
  content.GetMusicCourseInfo(5, [&] { ++succ; });
  Settle();
  EXPECT_TRUE(engine::Log::CapturedContains("Get Music Course Fail code : 404"));
  EXPECT_EQ(succ, 2);
  content.GetMusicCourseInfo(5, {});  // an empty continuation is skipped
  Settle();
}

TEST_F(ContentApiTest, WorkoutLaunchEntersTheRideOrReportsTheFailure) {
  std::vector<std::pair<int64_t, int>> entered;
  ContentApi::contentHooks.enterNormalWorkout = [&](const api::WorkoutRecord& w, int roomId,
                                                    Util::NoneParamFunction cb) {
    entered.push_back({w.id, roomId});
    EXPECT_EQ(w.stepCount, 3u);
    EXPECT_EQ(w.cid, 12);  // the library entry's class
    if (cb) cb();
  };
  // The record passed to JoinNormalWorkout carries no class, so the 12 the hook sees can only come
  // from this library entry. Replacing the entry with the fetched one must not lose it.
  EventApi::raceData.workoutDict[6] = {6, 0, json(), 12};
  ReplyData("GET", "/api/v2/match/workout/6", Workout(6, 3));
  std::vector<int> codes;
  content.JoinNormalWorkout({6, 0, json()}, 31, [&] { ++succ; }, [&](int c) { codes.push_back(c); });
  ASSERT_TRUE(Wait([&] { return succ == 1; }));
  // The room number 31 reaches the launcher hook unchanged, together with the workout's id.
  EXPECT_EQ(entered, (std::vector<std::pair<int64_t, int>>{{6, 31}}));
  EXPECT_EQ(EventApi::raceData.workoutDict.at(6).stepCount, 3u);

  // Server code, HTTP failure, reply without steps: the failure continuation with the code.
  struct Case {
    std::string reply;
    int status;
    // What the failure continuation receives: the server's code if the reply has one for the
    // error, the HTTP status if the transfer failed, and -1 if the reply is accepted but has no
    // steps.
    int code;
  } cases[] = {{R"({"code":404})", 200, 404}, {"{}", 500, 500}, {R"({"code":200,"data":{"wid":6}})", 200, -1}};
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.code);
    codes.clear();
    Reply("GET", "/api/v2/match/workout/6", tc.reply, tc.status);
    content.JoinNormalWorkout({6, 0, json()}, 31, [&] { ++succ; }, [&](int c) { codes.push_back(c); });
    ASSERT_TRUE(Wait([&] { return !codes.empty(); }));
    EXPECT_EQ(codes, std::vector<int>{tc.code});
  }
  EXPECT_EQ(entered.size(), 1u);
  EXPECT_EQ(succ, 1);
  EXPECT_EQ(EventApi::raceData.workoutDict.at(6).stepCount, 3u);  // the steps held stay
  // Without a failure continuation the failure is logged only.
  content.JoinNormalWorkout({6, 0, json()}, 31, [&] { ++succ; });
  Settle();
  EXPECT_TRUE(engine::Log::CapturedContains("code : 500"));
  EXPECT_TRUE(defaultFailures.empty());
}

TEST_F(ContentApiTest, MusicClassLaunchByMachineWithItsClassAndDownload) {
  // Hooks and continuations append to one list, so a single comparison checks both that each ran
  // and in what order.
  std::vector<std::string> steps;
  EventApi::eventHooks.prepareMusicClass = [&](const api::WorkoutRecord&) { steps.push_back("player"); };
  ContentApi::contentHooks.startToDownload = [&](const api::WorkoutRecord& w, Util::NoneParamFunction done) {
    steps.push_back("download " + std::to_string(w.id));
    if (done) done();
  };
  struct Case {
    ConnectMode mode;
    const char* path;
    // The class id travels in the record passed in, not in the reply, and must be found on the
    // stored workout. A 0 has to stay 0.
    int64_t cid;
  } cases[] = {{ConnectMode::Rower, "/api/v2/match/workout/boatmusic/8", 3},
               {ConnectMode::SpinningBike, "/api/v2/match/workout/music/8", 0},
               {ConnectMode::Bicycle, "/api/v2/match/workout/music/8", 5}};
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.path);
    steps.clear();
    // Empties the store, so the step count and class id checked below were written by this row.
    EventApi::raceData.musicWorkoutDict.clear();
    SetMode(tc.mode);
    ReplyData("GET", tc.path, Workout(8, 4));
    content.JoinMusicWorkout({8, 0, json(), tc.cid}, [&] { steps.push_back("fetched"); },
                             [&] { steps.push_back("downloaded"); }, [&](int) { steps.push_back("failed"); });
    ASSERT_TRUE(Wait([&] { return steps.size() == 4; }));
    // The caller's fetched continuation runs before the player is prepared, and the download
    // starts last. The final entry appears because the hook calls the continuation it was given.
    EXPECT_EQ(steps, (std::vector<std::string>{"fetched", "player", "download 8", "downloaded"}));
    EXPECT_EQ(EventApi::raceData.musicWorkoutDict.at(8).stepCount, 4u);
    EXPECT_EQ(EventApi::raceData.musicWorkoutDict.at(8).cid, tc.cid);
  }
  // A failure reaches the failure continuation only.
  steps.clear();
  // The last row left the machine on Bicycle, so this launch asks for the plain music path.
  Reply("GET", "/api/v2/match/workout/music/8", R"({"code":410})");
  std::vector<int> codes;
  content.JoinMusicWorkout({8, 0, json()}, [&] { steps.push_back("fetched"); }, [&] { steps.push_back("downloaded"); },
                           [&](int c) { codes.push_back(c); });
  ASSERT_TRUE(Wait([&] { return !codes.empty(); }));
  EXPECT_EQ(codes, std::vector<int>{410});
  EXPECT_TRUE(steps.empty());

  // Without the launcher's hooks the launch is logged.
  EventApi::eventHooks = {};
  ContentApi::contentHooks = {};
  ReplyData("GET", "/api/v2/match/workout/music/8", Workout(8, 1));
  content.JoinMusicWorkout({8, 0, json()}, [&] { ++succ; }, {});
  // The workout was fetched, so its continuation still runs although no hook is installed; only
  // the download step is replaced by a log entry.
  ASSERT_TRUE(Wait([&] { return succ == 1; }));
  EXPECT_TRUE(engine::Log::CapturedContains("no music download is installed"));
}

TEST_F(ContentApiTest, QuestionnaireRecommendation) {
  ReplyData("POST", "/api/v2/match/workout/user/recommend",
            {{"msgType", 2}, {"classArr", {{{"name", "Spin"}, {"difficulty", 1}, {"cid", 40}, {"type", "music"}}}}});
  // The spaces and the order of the members would not survive parsing and dumping, so equality
  // below shows that the answers go out untouched.
  const std::string answers = R"({"type":0, "tag":2, "difficulty":1})";
  content.SendGameTest(Bytes(std::string_view(answers)), [&] { ++succ; }, [&] { ++fail; });
  ASSERT_TRUE(Wait([&] { return succ == 1; }));
  EXPECT_EQ(LastBodyText("/api/v2/match/workout/user/recommend"), answers);
  ASSERT_EQ(ContentApi::contentData.recommendCats.workouts.size(), 1u);
  EXPECT_EQ(ContentApi::contentData.recommendCats.workouts[0].classid, 40);

  // A server code and a reply without "classArr" both end in `fail`. The recommendation read
  // before stays, as the size check after the loop shows.
  for (std::string reply : {std::string(R"({"code":500})"), std::string(R"({"code":200,"data":{"msgType":2}})")}) {
    fail = 0;
    Reply("POST", "/api/v2/match/workout/user/recommend", reply);
    content.SendGameTest(Bytes(json::object()), [&] { ++succ; }, [&] { ++fail; });
    ASSERT_TRUE(Wait([&] { return fail == 1; }));
  }
  EXPECT_EQ(ContentApi::contentData.recommendCats.workouts.size(), 1u);
  EXPECT_TRUE(defaultFailures.empty());
}

TEST_F(ContentApiTest, VideoDetailAwaitsItsOutcome) {
  auto run = [&](std::string id) {
    bool done = false;
    // The lambda captures nothing and takes everything as parameters. The closure is a temporary
    // that is gone once this statement ends, whereas parameters live in the coroutine's frame. The
    // id is taken by value for the same reason; the references point to objects that `run` or the
    // test keeps.
    engine::StartDetached([](ContentApi& c, std::string v, int& s, int& f, bool& d) -> engine::Task<void> {
      engine::Task<void> t = c.GetVideoDetail(v, [&s] { ++s; }, [&f] { ++f; });
      co_await t;
      // Reached only once the request's task has finished. The counters can therefore be compared
      // directly after run(), without settling first.
      d = true;
    }(content, std::move(id), succ, fail, done));
    EXPECT_TRUE(Wait([&] { return done; }));
  };
  ReplyData("POST", "/api/v1/video/play",
            {{"Code", 0}, {"Recommend", {{"Definition", "SD"}, {"PlayURL", "http://v/sd"}}},
             {"List", {{{"Definition", "LD"}, {"PlayURL", "http://v/ld"}, {"Width", 640}}}}});
  run("vid-1");
  EXPECT_EQ(succ, 1);
  EXPECT_EQ(LastBody("/api/v1/video/play"), json({{"video_id", "vid-1"}}));
  ASSERT_TRUE(ContentApi::contentData.videoDetailData.has_value());
  EXPECT_EQ(ContentApi::contentData.videoDetailData->Recommend->PlayURL, "http://v/sd");
  EXPECT_EQ(ContentApi::contentData.videoDetailData->List.at(0).Width, 640);

  struct Case {
    std::string reply;
    int status;
    const char* log;
  } cases[] = {{R"({"code":404})", 200, "code: 404"},
               {"{}", 500, "Request Error: "},
               {R"({"code":200,"data":{"List":{}}})", 200, "unreadable reply"}};
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.log);
    fail = 0;
    Reply("POST", "/api/v1/video/play", tc.reply, tc.status);
    run("vid-2");
    EXPECT_EQ(fail, 1);
    EXPECT_TRUE(engine::Log::CapturedContains(tc.log));
  }
  EXPECT_EQ(succ, 1);
  // The detail from "vid-1" is still held after three failed requests for "vid-2".
  EXPECT_EQ(ContentApi::contentData.videoDetailData->Recommend->PlayURL, "http://v/sd");
}

// --- explore -------------------------------------------------------------------------------------

TEST_F(ContentApiTest, ExploreMapDetailAndStageSeen) {
  // The map's "name" is the number 5, which reads as an empty text and does not make the reply
  // fail. A missing "routes" further down does.
  json map = {{"map", {{"id", 9}, {"name", 5}, {"desc", "d"}, {"stage_reach_num", 2}, {"explore_percent", 0.5},
                       {"map_distance", 100}, {"riding_distance", 10.5}, {"explore_distance", 3}}},
              {"starting_points",
               {{{"sid", 1}, {"name", "A"}, {"desc", ""}, {"lid", 4}, {"dir", true}, {"type", 2}, {"distance", 1.5}}}},
              {"event_stages",
               {{{"eid", 30}, {"name", "S"}, {"start_distance", 0}, {"end_distance", 500}, {"target", 1},
                 {"reach_status", 1}, {"tip_status", 0}, {"status", 1},
                 {"routes", {{{"distance", 500}, {"sel", true}, {"lines", {{{"id", 4}, {"dir", false}}}}}}}}}},
              {"tracks", {{{"lid", 4}, {"forward_distance", 1}, {"backward_distance", 2}, {"clear", false},
                           {"total_distance", 3}}}},
              {"steeringFeel", "on"}};
  ReplyData("GET", "/api/v3/explore/9", map);
  ContentApi::contentData.curSid = 4;
  content.GetExploreMapDetail([&] { ++succ; }, [&] { ++fail; }, "9");
  // The selection is reset to -1 by the call itself, before the reply has arrived, so the earlier
  // 4 is gone even if the request then fails.
  EXPECT_EQ(ContentApi::contentData.curSid, -1);
  EXPECT_TRUE(Overlay());
  ASSERT_TRUE(Wait([&] { return succ == 1; }));
  EXPECT_FALSE(Overlay());
  const auto& d = *ContentApi::contentData.exploreMapDetail;
  EXPECT_EQ(d.map.name, "");  // not a text
  EXPECT_DOUBLE_EQ(d.map.ridingDistance, 10.5);
  EXPECT_EQ(d.eventStages.at(0).routes.at(0).lines.at(0).id, 4);
  EXPECT_EQ(d.steeringFeel.value_or(""), "on");

  // A stage without its routes: `fail`, no overlay, the map held stays whole.
  json bad = map;
  // Only this member is removed from a copy of the good map. The detail held must still have its
  // one route afterwards, so a reply is taken whole or not at all.
  bad["event_stages"][0].erase("routes");
  ReplyData("GET", "/api/v3/explore/9", bad);
  content.GetExploreMapDetail([&] { ++succ; }, [&] { ++fail; }, "9");
  ASSERT_TRUE(Wait([&] { return fail == 1; }));
  EXPECT_FALSE(Overlay());
  EXPECT_EQ(ContentApi::contentData.exploreMapDetail->eventStages.at(0).routes.size(), 1u);
  EXPECT_TRUE(engine::Log::CapturedContains("GetExploreMapDetail  code : -1"));

  ReplyData("POST", "/api/v3/explore/9/event/30/read", json::object());
  content.ReadExploreMapDetail(30, [&] { ++succ; }, "9");
  ASSERT_TRUE(Wait([&] { return succ == 2; }));
  // The stage number goes out twice, in the path and as "eid" in the body.
  EXPECT_EQ(LastBody("/api/v3/explore/9/event/30/read"), json({{"eid", 30}}));
  Reply("POST", "/api/v3/explore/9/event/31/read", R"({"code":420})");
  content.ReadExploreMapDetail(31, [&] { ++succ; }, "9");
  Settle();
  EXPECT_TRUE(defaultFailures.empty());
  // This method takes no failure continuation. A transport failure therefore goes to the network
  // default, while the server code 420 above reached neither that nor the success continuation.
  Reply("POST", "/api/v3/explore/9/event/32/read", "{}", 500);
  content.ReadExploreMapDetail(32, [&] { ++succ; }, "9");
  ASSERT_TRUE(Wait([&] { return !defaultFailures.empty(); }));
  EXPECT_EQ(succ, 2);
}

}  // namespace
}  // namespace quorin
