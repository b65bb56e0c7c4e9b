/*
 * Checks how ride results become JSON bodies, how they are sent and retried, and how the replies
 * are read. The ResultBodies tests are plain calls: inputs go in, and a body text or a parsed
 * reply is compared. The ResultApiTest cases run whole sends against a local HTTP server: set the
 * match type and race, prepare replies, call a send method, wait for its callbacks. ResultApi,
 * EventApi and RoomApi keep state in static members, so the fixture resets them around each test.
 * A result is known by its text: an accepted one is not sent again, a refused one is sent again
 * unchanged.
 */
#include "net/api/ResultApi.h"

#include <cmath>

#include <gtest/gtest.h>

#include "foundation/InfoConfirmAlert.h"
#include "foundation/WarningAlert.h"
#include "net/api/ApiTestSupport.h"
#include "net/api/EventApi.h"
#include "net/api/RoomApi.h"
#include "net/http/Telemetry.h"

namespace quorin {
namespace {

using api_test::LocalHttpServer;
using nlohmann::json;

// A finished ride as the race builders see it.
api::RaceResultInputs BaseInputs(MatchType mode) {
  api::RaceResultInputs in;
  in.mode = mode;
  in.eid = 42;
  in.allowSpeedDev = false;
  in.allowSpinningDevice = false;
  in.username = "Ann";
  in.ability = "B";
  in.aid = "a1";
  in.weight = 70;
  // The inputs differ so that a mix-up shows: 200 W over 80 kg gives the expected WKG of 2.5,
  // while NP would give about 2.63 and dividing by weight about 2.86.
  in.NP = 210.5f;
  in.avgPower = 200;  // W/kg is the average power's
  in.riderMass = 80;
  in.heartrate = 150;
  in.cal = 321.5f;
  in.device = 2;
  in.limit = 1;
  in.key = "MATCH_1-log.st";
  in.isBlankDevice = false;
  in.recordRidingTime = 1234.5;
  return in;
}

// The rider's own finish plus four peers around a 50 m limit, counted back from the race distance
// of 10000 m, not from the rider's own 10012.5 m. Peers less than 50 m short are expected in the
// debug block: 5 and 7 are in, 6 and 8 are out, so exactly 50 m is too far.
api::MatchDebugInputs FinishNearOthers() {
  api::MatchDebugInputs d;
  d.finishTime = 1766001801000;
  // Half a second before finishTime, so the block's time tells which one is used: 1766001800500 -
  // 1766000000000 = 1800500, while finishTime would give 1801000.
  d.realFinishTime = 1766001800500;
  d.invokeSpeed = 8.25f;
  d.accumulateDistance = 10012.5f;
  d.acceleration = -0.5f;
  d.peers = {{5, 9960, 0.1f, 9.5f, 3, 120.25f, true, 1766001800000},  // 40 m short
             {6, 9940, 0, 0, 0, 0, false, 0},                        // 60 m short
             {7, 9950.1f, 0, 0, 0, 0, false, 0},                     // 49.9 m short
             {8, 9950, 0, 0, 0, 0, false, 0}};                       // 50 m short
  return d;
}

// The run of members after eid that the race cases share. The last case spells its text out,
// because its WKG is 0.0.
const std::string kRider =
    R"("username":"Ann","NP":210.5,"WKG":2.5,"heartrate":150.0,"cal":321.5,"device":2,"limit":1,)"
    R"("key":"MATCH_1-log.st","ability":"B","weight":70.0,"connectedSpeedDev":false,"is_blank_device":false,)";

// Each mode's race body, exact: key order, number forms and the members only some modes carry.
TEST(ResultBodies, RaceBodyOfEachMode) {
  struct Case {
    const char* name;
    std::function<void(api::RaceResultInputs&)> change;
    std::string expected;
  } cases[] = {
      {"event race with riders near the line",
       [](auto& in) {
         // Given in seconds, written in milliseconds. totalDistance is race plus over distance,
         // 10000 + 200 = 10200.0. The recorded 1234.5 s stays as ridingTime even though start and
         // finish would give another value.
         in.startAtS = 1766000000;
         in.raceDistance = 10000;
         in.overDistance = 200;
         in.debug = FinishNearOthers();
       },
       R"({"eid":42,)" + kRider +
           R"("allowSpeedDev":false,"allow_spinning_device":false,"tamper_count":-1,"eventType":1.0,"ridingTime":1234.5,)"
           R"("debuginfo":{"startTime":1766000000000,"finishTime":1766001801000,"realFinishTime":1766001800500,)"
           R"("invokeSpeed":8.25,"time":1800500,"accumulateDistance":10012.5,"acceleration":-0.5,"totalDistance":10200.0,)"
           R"("others":[{"id":5,"accumulateDistance":9960.0,"acceleration":0.1,"speed":9.5,"roadId":3,"curDistance":120.25,)"
           R"("dir":true,"timestamp":1766001800000},{"id":7,"accumulateDistance":9950.1,"acceleration":0.0,"speed":0.0,)"
           R"("roadId":0,"curDistance":0.0,"dir":false,"timestamp":0}]}})"},
      {"series race, riding time filled in",
       [](auto& in) {
         in.mode = MatchType::Match;
         in.isSeries = true;
         // A recorded time of 0 asks for the fill-in: server time minus the ride's start is
         // 1800000 ms, or 1800 s, and the 12.5 s of lastRacingTime make it 1812.5. No startAtS is
         // set, so the ride's own start counts.
         in.recordRidingTime = 0;
         in.serverNowMs = 1766001900000;
         in.startRidingTime = 1766000100000;
         in.lastRacingTime = 12.5;
       },
       R"({"eid":42,)" + kRider +
           R"("allowSpeedDev":false,"allow_spinning_device":false,"tamper_count":-1,"eventType":3.0,"ridingTime":1812.5})"},
      {"late entrant: timed from the race's gun, not from the own ride's start",
       [](auto& in) {
         in.mode = MatchType::Match;
         in.recordRidingTime = 0;
         // With the gun time known, the fill-in is 1766000369 - 1766000000 = 369 s. The rider's
         // own start would give 189 s, or 201.5 s with lastRacingTime, and so favour late
         // entrants.
         in.startAtS = 1766000000;
         in.startRidingTime = 1766000180000;  // entered three minutes after the gun
         in.serverNowMs = 1766000369000;
         in.lastRacingTime = 12.5;  // the gun's clock holds the restored part too
       },
       R"({"eid":42,)" + kRider +
           R"("allowSpeedDev":false,"allow_spinning_device":false,"tamper_count":-1,"eventType":1.0,"ridingTime":369.0})"},
      {"a room race's late entrant too",
       [](auto& in) {
         in.mode = MatchType::DateRidingMatch;
         in.recordRidingTime = 0;
         // 300500 ms after the gun gives 300.5; the rider's own start would give 240.5.
         in.startAtS = 1766000000;
         in.startRidingTime = 1766000060000;
         in.serverNowMs = 1766000300500;
       },
       R"({"eid":42,)" + kRider +
           R"("allowSpeedDev":false,"allow_spinning_device":true,"tamper_count":-1,"eventType":1.0,"ridingTime":300.5})"},
      {"event race before the ride's start is known: no fill-in from a start of 0",
       [](auto& in) {
         in.mode = MatchType::Match;
         // Neither a gun time nor a ride start is set, so the time stays 0.0. Subtracting a start
         // of 0 would send the whole clock value, 1766001900 s.
         in.recordRidingTime = 0;
         in.serverNowMs = 1766001900000;
         in.startRidingTime = 0;
       },
       R"({"eid":42,)" + kRider +
           R"("allowSpeedDev":false,"allow_spinning_device":false,"tamper_count":-1,"eventType":1.0,"ridingTime":0.0})"},
      {"date-riding race allows spinning bikes whatever the room says",
       [](auto& in) { in.mode = MatchType::DateRidingMatch; },
       R"({"eid":42,)" + kRider +
           R"("allowSpeedDev":false,"allow_spinning_device":true,"tamper_count":-1,"eventType":1.0,"ridingTime":1234.5})"},
      {"series leg: no fill-in, no debug block",
       [](auto& in) {
         // Server time and debug data are set although a leg must ignore both: ridingTime stays
         // 0.0 and no debuginfo appears.
         in.mode = MatchType::Competition;
         in.recordRidingTime = 0;
         in.serverNowMs = 1766001900000;
         in.debug = FinishNearOthers();
       },
       R"({"eid":42,)" + kRider +
           R"("allowSpeedDev":false,"allow_spinning_device":false,"tamper_count":-1,"eventType":4.0,"ridingTime":0.0})"},
      {"rower room ends with strokes and avatar",
       [](auto& in) {
         in.mode = MatchType::RowerRoomMatch;
         // Strokes count only with a boat: 321 comes out as 321.0 here, while the next case sets 9
         // without hasBoat and expects 0.0.
         in.hasBoat = true;
         in.strokes = 321;
         in.tamperCount = 3;
       },
       R"({"eid":42,)" + kRider +
           R"("allowSpeedDev":true,"allow_spinning_device":true,"tamper_count":3,"eventType":5.0,"ridingTime":1234.5,)"
           R"("strokes":321.0,"aid":"a1"})"},
      {"rower room without a boat", [](auto& in) { in.mode = MatchType::RowerRoomMatch; in.strokes = 9; },
       R"({"eid":42,)" + kRider +
           R"("allowSpeedDev":true,"allow_spinning_device":true,"tamper_count":-1,"eventType":5.0,"ridingTime":1234.5,)"
           R"("strokes":0.0,"aid":"a1"})"},
      {"other mode: no race, and no mass gives a power-to-weight of 0",
       [](auto& in) {
         // Outside the race modes eid goes out as 0 although the inputs hold 42, and both device
         // flags are true. A riderMass of 0 must not be divided by.
         in.mode = MatchType::FreeRide;
         in.riderMass = 0;
         in.recordRidingTime = 0;
         in.serverNowMs = 1766001900000;
       },
       R"({"eid":0,"username":"Ann","NP":210.5,"WKG":0.0,"heartrate":150.0,"cal":321.5,"device":2,"limit":1,)"
       R"("key":"MATCH_1-log.st","ability":"B","weight":70.0,"connectedSpeedDev":false,"is_blank_device":false,)"
       R"("allowSpeedDev":true,"allow_spinning_device":true,"tamper_count":-1,"eventType":1.0,"ridingTime":0.0})"},
  };
  for (const auto& c : cases) {
    // Fresh inputs for each case, so a change made by one case cannot leak into the next.
    api::RaceResultInputs in = BaseInputs(MatchType::Match);
    c.change(in);
    EXPECT_EQ(ResultApi::GenerateMatchCompeitionResult(in), c.expected) << c.name;
  }
}

TEST(ResultBodies, RouteAndStageBodies) {
  EXPECT_EQ(ResultApi::GenerateFitRouteResult({"r-9", "FIT_1-log.st", 2400}),
            R"({"oid":"r-9","key":"FIT_1-log.st","time":2400.0})");
  api::LegStatus s;
  s.eid = 31;
  s.starttime = 1766000000123;
  s.duration = 95000;
  s.fit = "EXP_1-log.st";
  // distance is the stage's length, end minus start: 1800.5 - 1000 = 800.5. The second argument of
  // GenerateLegResult fills connectedSpeedDev.
  s.startDistance = 1000;
  s.endDistance = 1800.5f;
  EXPECT_EQ(ResultApi::GenerateLegResult(s, true),
            R"({"eid":31,"starttime":1766000000123,"duration":95000,"fit":"EXP_1-log.st","connectedSpeedDev":true,)"
            R"("distance":800.5})");
}

// Accepted replies never fail: missing or ill-typed members give their fallbacks.
TEST(ResultBodies, RepliesReadWithFallbacks) {
  // The score is text where a number is expected and reads as -1, while msg and ranks beside it
  // are still read: one bad member does not spoil the reply.
  auto race = api::ReadRaceReply(json::parse(R"({"msg":"ok","score":"fast","ranks":[{"uid":7,"rank":2,"secs":9.5}]})"));
  EXPECT_EQ(race.msg, "ok");
  EXPECT_DOUBLE_EQ(race.score, -1);
  ASSERT_EQ(race.ranks.size(), 1u);
  EXPECT_EQ(race.ranks[0].rank, 2);
  // An array has no members to look up; it must give a reply without ranks, not an exception.
  EXPECT_FALSE(api::ReadRaceReply(json::array()).hasRanks);
  // The integer 12 is accepted where a double is read, and null counts like a missing member, so
  // integral falls back to -1.
  auto leg = api::ReadLegRankReply(json::parse(R"({"best_rank":3,"best_score":12,"integral":null})"));
  EXPECT_EQ(leg.bestRank, 3);
  EXPECT_DOUBLE_EQ(leg.bestScore, 12);
  EXPECT_EQ(leg.integral, -1);
  // The number 1 is not converted to a bool, so isNewRecord stays false.
  auto route = api::ReadRouteReply(json::parse(R"({"now_time":61.5,"is_new_record":1})"));
  EXPECT_DOUBLE_EQ(route.nowTime, 61.5);
  EXPECT_FALSE(route.isNewRecord);
  // 4.5 is not rounded to an integer, so rank takes its fallback. That fallback is 0 here, while
  // score and integral above fall back to -1.
  auto stage = api::ReadStageReply(json::parse(R"({"rank":4.5,"best_score":900,"new":true})"));
  EXPECT_EQ(stage.rank, 0);
  EXPECT_EQ(stage.bestScore, 900);
  EXPECT_TRUE(stage.newRecord);
  // JSON has no NaN and nlohmann would write null; ResultFloat gives 0.0, so the body keeps a
  // number.
  EXPECT_EQ(api::ResultFloat(std::nanf("")), 0.0);
}

// Fixture of the sending tests. Most of its hooks just count or record that they ran, so a test
// can tell which steps a send took. They capture this, so they must not outlive the test object;
// Reset drops them at teardown.
class ResultApiTest : public api_test::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    Reset();
    ASSERT_NE(gc->infoConfirmAlert, nullptr);
    // Fills the inputs when ResultApi builds a body itself. recordRidingTime is not 0, so no time
    // is filled in from the clock.
    ResultApi::resultHooks.fillRaceInputs = [](api::RaceResultInputs& in) {
      in.NP = 200;
      in.riderMass = 80;
      in.key = "MATCH_7-log.st";
      in.recordRidingTime = 1800;
    };
    ResultApi::resultHooks.lockSpeed = [this] { locks++; };
    ResultApi::resultHooks.showRanks = [this](int t) { shownRanks.push_back(t); };
    ResultApi::resultHooks.leaveRide = [this] { left++; };
    ResultApi::resultHooks.clearManifest = [this] { manifestsCleared++; };
    ResultApi::resultHooks.forceQuit = [this] { forceQuits++; };
    gc->userInfo.nickname = "Ann";
  }
  void TearDown() override {
    // Runs before the base teardown, while the object that the hooks point to is still whole.
    Reset();
    ApiTest::TearDown();
  }
  static void Reset() {
    ResultApi::resultHooks = {};
    ResultApi::finishPage = {};
    // Accepted texts are remembered in static state. If they stayed, a body equal to one from an
    // earlier test would count as sent, and its test would wait for a request that does not come.
    ResultApi::ResetAccepted();
    EventApi::raceData = {};
    EventApi::eventHooks = {};
    RoomApi::dateRidingMan = {};
    RoomApi::rowerRoomManager = {};
  }
  void SelectEvent(int64_t eid) {
    api::EventInfo e;
    e.eid = eid;
    // The raw event uses other names than the body: allowSpeedDevice ends up as allowSpeedDev,
    // allowSpinningDevice as allow_spinning_device. The opposite values reveal a swap.
    e.raw = {{"eid", eid}, {"allowSpeedDevice", false}, {"allowSpinningDevice", true}};
    EventApi::raceData.selectedInfo = e;
  }
  std::string Dialog() const {
    // An empty string means that no dialog is open, so tests can wait for a dialog and check for
    // its absence with the same call.
    return gc->infoConfirmAlert->IsShown() ? gc->infoConfirmAlert->contentText->text : std::string();
  }
  // The callback refers to n itself, so the counter must live until the last callback has run.
  Util::NoneParamFunction Count(int& n) {
    return [&n] { n++; };
  }

  ResultApi results;
  int succ = 0, fail = 0, locks = 0, left = 0, manifestsCleared = 0, forceQuits = 0;
  std::vector<int> shownRanks;
};

// An accepted event race: the finish page gets message and score at once and the ranks 3 s later;
// the stored text is emptied and a second send of it does not reach the server.
TEST_F(ResultApiTest, AcceptedRaceFillsTheFinishPageAndIsNotSentTwice) {
  gc->CurMatchType(MatchType::Match);
  SelectEvent(42);
  // POST and GET share this path: POST takes the result, GET returns the ranks. Once both have
  // run, only the method tells the requests apart.
  ReplyData("POST", "/api/v3/event/rank/42", {{"msg", "well done"}, {"score", 1801.5}});
  ReplyData("GET", "/api/v3/event/rank/42", {{"currUser", {{"integral", 12}}},
                                             {"ranks", json::array({{{"uid", 7}, {"rank", 2}, {"secs", 1801.5}}})}});
  gc->MatchResult = results.GenerateMatchCompeitionResult();
  results.SendMatchResult(Count(succ), Count(fail), gc->MatchResult, 1);
  // Waiting for either callback lets a failed send end at the check of succ below instead of using
  // up the whole wait.
  ASSERT_TRUE(Wait([&] { return succ + fail > 0; }));
  ASSERT_EQ(succ, 1);
  auto sent = api.LastRequest("/api/v3/event/rank/42");
  ASSERT_TRUE(sent);
  json body = json::parse(sent->body);
  EXPECT_EQ(body["allowSpeedDev"], false);
  EXPECT_EQ(body["allow_spinning_device"], true);
  EXPECT_EQ(body["username"], "Ann");
  EXPECT_EQ(ResultApi::finishPage.message, "well done");
  // The reply holds a score but no rank, so bestRank reads -1 while bestScore takes the 1801.5.
  EXPECT_EQ(EventApi::raceData.bestRank, -1);
  EXPECT_DOUBLE_EQ(EventApi::raceData.bestScore, 1801.5);
  EXPECT_TRUE(gc->MatchResult.empty()) << "an accepted text is no longer stored";
  EXPECT_TRUE(api.RequestsTo("/api/v3/event/rank/42").size() == 1u) << "ranks wait 3 s";

  // Takes the loop just past the 3 s delay. The rank request still needs its round trip, hence the
  // wait that follows.
  loop().RunFor(3.1);
  ASSERT_TRUE(Wait([&] { return !shownRanks.empty(); }));
  EXPECT_EQ(shownRanks, std::vector<int>{1});
  // integral comes from currUser, while resultInfo holds rank and seconds from the ranks list.
  EXPECT_EQ(EventApi::raceData.integral, 12);
  EXPECT_EQ(EventApi::raceData.resultInfo, (std::pair<int64_t, double>{2, 1801.5}));

  // The same result again (a retry, the record upload): accepted at once, nothing sent.
  results.SendMatchResult(Count(succ), Count(fail), sent->body, 0);
  // Checked without waiting: the success callback has to run inside the call itself.
  EXPECT_EQ(succ, 2);
  Drain();
  // The rank request went to the same path, so only POSTs are counted.
  size_t posts = 0;
  for (auto& r : api.RequestsTo("/api/v3/event/rank/42")) posts += r.method == "POST";
  EXPECT_EQ(posts, 1u);
}

// The race control and the record upload sending the same result at once: one request, one
// log event, and both hear the outcome.
TEST_F(ResultApiTest, SameResultSentTwiceAtOnceGoesOnce) {
  gc->CurMatchType(MatchType::DateRidingMatch);
  // A date-riding race takes its eid from the room, not from the selected event.
  RoomApi::dateRidingMan.Eid = 61;
  ReplyData("POST", "/api/v3/event/rank/61", {{"score", 12.5}});
  const std::string text = results.GenerateMatchCompeitionResult();
  EXPECT_EQ(json::parse(text)["eid"], 61);
  int succ2 = 0;
  ASSERT_NE(net->enetClient, nullptr);
  // With the connection marked as up, the real-time copy is put into enetClient's queue. The queue
  // may hold something already, so only its growth is checked.
  net->isConnected = true;
  size_t queued = net->enetClient->QueuedCount();
  // Both calls are made before the loop runs again, so the second comes while the first request is
  // open. It must join that request and add just its callback.
  results.SendMatchResult(Count(succ), Count(fail), text, 1);
  results.SendMatchResult(Count(succ2), Count(fail), text, 0);
  ASSERT_TRUE(Wait([&] { return succ == 1 && succ2 == 1; }));
  Drain();
  EXPECT_EQ(api.RequestsTo("/api/v3/event/rank/61").size(), 1u);
  EXPECT_EQ(api.RequestsTo(Telemetry::EventPath("SendMatchResult", "DateRidingMatch")).size(), 1u);
  EXPECT_EQ(net->enetClient->QueuedCount(), queued + 1) << "one real-time copy for the riders of the room";
  EXPECT_EQ(fail, 0);
}

// A ride the power-limit check marked: rank 0 and time 0 on the finish page, no rank request.
TEST_F(ResultApiTest, CheatingRaceGetsNoRanks) {
  gc->CurMatchType(MatchType::Match);
  SelectEvent(42);
  int notices = 0;
  ResultApi::resultHooks.isCheat = [] { return true; };
  ResultApi::resultHooks.showLimitNotice = Count(notices);
  ReplyData("POST", "/api/v3/event/rank/42", {{"msg", "x"}});
  // The last argument is 1, as in the accepted race that did get its ranks, so the cheat mark is
  // what keeps them away here.
  results.SendMatchResult(Count(succ), Count(fail), "", 1);
  ASSERT_TRUE(Wait([&] { return succ > 0; }));
  // 4 s is past the 3 s delay of the rank request, so one sent by mistake would show up below.
  loop().RunFor(4);
  Drain();
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(EventApi::raceData.resultInfo, (std::pair<int64_t, double>{0, 0}));
  EXPECT_DOUBLE_EQ(EventApi::raceData.bestScore, -1) << "no score in the reply";
  for (auto& r : api.RequestsTo("/api/v3/event/rank/42")) EXPECT_EQ(r.method, "POST");
}

// Series legs, routes and rower rooms: where they go and what their replies set.
TEST_F(ResultApiTest, LegRouteAndRowerRepliesFillTheFinishPage) {
  ASSERT_NE(net->enetClient, nullptr);
  net->isConnected = true;
  // Noted once before all three sends: the final check expects one more entry in total, so the leg
  // and the route must add none.
  size_t queued = net->enetClient->QueuedCount();
  EventApi::raceData.selectedSeriesLegEid = 55;
  gc->CurMatchType(MatchType::Competition);
  ReplyData("POST", "/api/v3/challenge/rank/55", {{"best_rank", 4}, {"best_score", 3600.25}, {"msg", "leg"}});
  results.SendMatchResult(Count(succ), Count(fail), "", 0);
  ASSERT_TRUE(Wait([&] { return succ == 1; }));
  EXPECT_EQ(EventApi::raceData.integral, -1) << "no integral in the reply";
  EXPECT_EQ(EventApi::raceData.bestRank, 4);
  // A leg's own reply carries rank and time, so the pair is there as soon as the send succeeds;
  // the event race had to wait for its ranks.
  EXPECT_EQ(EventApi::raceData.resultInfo, (std::pair<int64_t, double>{4, 3600.25}));
  EXPECT_EQ(ResultApi::finishPage.message, "leg");
  // nlohmann compares numbers by value, so a 4 would match as well; the exact form is checked in
  // ResultBodies.
  EXPECT_EQ(json::parse(api.LastRequest("/api/v3/challenge/rank/55")->body)["eventType"], 4.0);

  ReplyData("POST", "/api/v2/match/myLine/end", {{"now_time", 2400.5}, {"max_time", 2300}, {"is_new_record", true}});
  std::string route = R"({"oid":"r-9","key":"FIT_1-log.st","time":2400.5})";
  results.SendFitRouteResult(Count(succ), Count(fail), route, 0);
  ASSERT_TRUE(Wait([&] { return succ == 2; }));
  EXPECT_EQ(api.LastRequest("/api/v2/match/myLine/end")->body, route);
  EXPECT_TRUE(ResultApi::finishPage.isNewRecord);
  EXPECT_DOUBLE_EQ(ResultApi::finishPage.nowTime, 2400.5);
  EXPECT_DOUBLE_EQ(ResultApi::finishPage.maxTime, 2300);
  // One lock from the leg and one from the route.
  EXPECT_EQ(locks, 2);

  RoomApi::rowerRoomManager.detailInfo.eid = 9;
  gc->CurMatchType(MatchType::RowerRoomMatch);
  ReplyData("POST", "/api/v2/match/row/event/9/rank", json::object());
  results.SendRowRoomMatchResult(Count(succ), Count(fail), "");
  ASSERT_TRUE(Wait([&] { return succ == 3; }));
  json row = json::parse(api.LastRequest("/api/v2/match/row/event/9/rank")->body);
  EXPECT_EQ(row["eventType"], 5.0);
  EXPECT_TRUE(row.contains("strokes"));
  EXPECT_EQ(net->enetClient->QueuedCount(), queued + 1) << "only the rower room's result is copied to the peers";
  EXPECT_EQ(fail, 0);
}

// A text stored before a restart goes byte for byte to the race it names, whatever is selected now.
TEST_F(ResultApiTest, RestoredRideSendsItsStoredText) {
  gc->CurMatchType(MatchType::Match);
  SelectEvent(42);
  // Names race 77 while event 42 is selected. The path must follow the eid in the text, or the
  // result would go to the wrong race.
  const std::string stored = R"({"eid":77,"username":"Ann","NP":180.0,"ridingTime":900.5})";
  ReplyData("POST", "/api/v3/event/rank/77", json::object());
  results.SendMatchResult(Count(succ), Count(fail), stored, 0);
  ASSERT_TRUE(Wait([&] { return succ + fail > 0; }));
  EXPECT_EQ(succ, 1);
  ASSERT_TRUE(api.LastRequest("/api/v3/event/rank/77"));
  EXPECT_EQ(api.LastRequest("/api/v3/event/rank/77")->body, stored);
  EXPECT_TRUE(api.RequestsTo("/api/v3/event/rank/42").empty());
}

// An empty text sends the mode's stored one; a body built at sending time is stored until the
// server takes it, so a retry or the offline queue sends that very text.
TEST_F(ResultApiTest, EmptyTextSendsTheStoredOneOrStoresTheBuiltOne) {
  gc->CurMatchType(MatchType::Competition);
  EventApi::raceData.selectedSeriesLegEid = 55;
  // 1700.0 differs from the 1800 that the fillRaceInputs hook supplies, so the body check proves
  // that the stored text was sent and not a new one.
  gc->CompetitionResult = R"({"eid":55,"ridingTime":1700.0})";
  ReplyData("POST", "/api/v3/challenge/rank/55", {{"best_rank", 1}});
  results.SendMatchResult(Count(succ), Count(fail), "", 0);
  ASSERT_TRUE(Wait([&] { return succ == 1; }));
  EXPECT_EQ(api.LastRequest("/api/v3/challenge/rank/55")->body, R"({"eid":55,"ridingTime":1700.0})");
  EXPECT_TRUE(gc->CompetitionResult.empty());

  gc->CurMatchType(MatchType::Match);
  SelectEvent(42);
  Reply("POST", "/api/v3/event/rank/42", R"({"code":500})");
  // With no text stored for this mode, the body is built now. After the refusal, the stored text
  // must equal the body that went out.
  results.SendMatchResult(Count(succ), Count(fail), "", 0);
  ASSERT_TRUE(Wait([&] { return fail == 1; }));
  auto sent = api.LastRequest("/api/v3/event/rank/42");
  ASSERT_TRUE(sent);
  EXPECT_EQ(gc->MatchResult, sent->body);
}

// A refused result opens the re-upload dialog; REUPLOAD sends the same text once more, a second
// refusal brings the dialog back, and "Quit the game" after the ride leaves without the manifest.
TEST_F(ResultApiTest, FailedSendOffersReuploadOfTheSameText) {
  gc->CurMatchType(MatchType::Competition);
  EventApi::raceData.selectedSeriesLegEid = 55;
  gc->CompetitionResult = results.GenerateMatchCompeitionResult();
  const std::string stored = gc->CompetitionResult;
  // Two refusals, after which the reply prepared in the next line takes over.
  api.FailNext("/api/v3/challenge/rank/55", LocalHttpServer::Reply::Json(R"({"code":500})"), 2);
  ReplyData("POST", "/api/v3/challenge/rank/55", {{"best_rank", 1}, {"best_score", 10}});
  int accepted = 0;
  // FailSendResult gets a success callback of its own, so a successful retry counts in accepted
  // and not in succ.
  results.SendMatchResult(Count(succ), [&] { results.FailSendResult(Count(accepted), false); }, stored, 0);
  ASSERT_TRUE(Wait([&] { return !Dialog().empty(); }));
  EXPECT_EQ(Dialog(), "Results Failed to upload. Please try uploading again.");
  EXPECT_EQ(gc->CompetitionResult, stored) << "a refused text stays stored";
  // The selection changes meanwhile: the retry still sends what failed.
  EventApi::raceData.selectedSeriesLegEid = 56;
  gc->infoConfirmAlert->confirmBtn->Click();
  // The second request is awaited first, so the dialog seen next belongs to the second refusal.
  ASSERT_TRUE(Wait([&] { return api.RequestsTo("/api/v3/challenge/rank/55").size() == 2; }));
  ASSERT_TRUE(Wait([&] { return !Dialog().empty(); })) << "the second refusal brings the dialog back";
  gc->infoConfirmAlert->confirmBtn->Click();
  ASSERT_TRUE(Wait([&] { return accepted == 1; }));
  auto sends = api.RequestsTo("/api/v3/challenge/rank/55");
  // Two refusals and one success, all for leg 55 although leg 56 is selected by now.
  ASSERT_EQ(sends.size(), 3u);
  for (auto& r : sends) EXPECT_EQ(r.body, stored);
  EXPECT_EQ(succ, 0) << "the first send's own success never runs";
  EXPECT_TRUE(gc->CompetitionResult.empty());

  // After the ride (record upload): quitting leaves and deletes the manifest.
  gc->FitRouteResult = R"({"oid":"r","key":"k","time":1.0})";
  api.FailNext("/api/v2/match/myLine/end", LocalHttpServer::Reply::Json(R"({"code":500})"));
  // The true marks the ride as over. Quitting then leaves and clears the manifest, and forceQuit
  // must not run.
  results.SendFitRouteResult({}, [&] { results.FailSendFitRouteResult({}, true); }, gc->FitRouteResult, 0);
  ASSERT_TRUE(Wait([&] { return !Dialog().empty(); }));
  gc->infoConfirmAlert->cancelBtn->Click();
  EXPECT_EQ(left, 1);
  EXPECT_EQ(manifestsCleared, 1);
  EXPECT_EQ(forceQuits, 0);
  // Quitting does not drop the result; its text stays stored.
  EXPECT_EQ(gc->FitRouteResult, R"({"oid":"r","key":"k","time":1.0})");
}

// Stage results: the hub message and the tracker reset; a withdrawn stage warns instead of
// failing; a failed stage is retried with its own status even after the tracker moved on.
TEST_F(ResultApiTest, StageResults) {
  auto first = std::make_shared<api::LegStatus>();
  first->eid = 31;
  first->name = "Hill";
  first->duration = 60005;
  first->targetSeconds = 60;
  auto current = first;
  int refreshes = 0;
  // The hook reads current by reference, so assigning another status to it below acts as the
  // tracker moving on.
  ResultApi::resultHooks.legStatus = [&] { return current; };
  ResultApi::resultHooks.refreshLeg = Count(refreshes);
  std::vector<api::ShowLegResult> shown;
  gc->tinyMsgHub.Subscribe<api::ShowLegResult>([&](const api::ShowLegResult& m) { shown.push_back(m); });

  ReplyData("POST", "/api/v3/explore/9/event/31/rank", {{"rank", 3}, {"best_score", 59000}, {"new", true}});
  results.SendLegResult(Count(succ), Count(fail));
  ASSERT_TRUE(Wait([&] { return succ == 1; }));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].rank, 3);
  EXPECT_EQ(shown[0].bestScore, 59000);
  EXPECT_TRUE(shown[0].newRecord);
  EXPECT_TRUE(shown[0].isSucceed) << "60 s target: 60005 ms is within the 10 ms margin";
  // The rank reaches the status object that was sent as well as the hub message.
  EXPECT_EQ(first->rank, 3);
  EXPECT_EQ(refreshes, 1);

  auto gone = std::make_shared<api::LegStatus>(*first);
  gone->eid = 32;
  current = gone;
  // Code 421 means that the stage was withdrawn. It ends with a warning and a refresh; fail must
  // not run, since callers open the re-upload dialog from it.
  Reply("POST", "/api/v3/explore/9/event/32/rank", R"({"code":421})");
  results.SendLegResult(Count(succ), Count(fail));
  ASSERT_TRUE(Wait([&] { return refreshes == 2; }));
  EXPECT_EQ(fail, 0);
  EXPECT_TRUE(Dialog().empty());
  EXPECT_EQ(gc->fullScreenWarningAlert->warningText->text, "该赛段已下线");

  auto failing = std::make_shared<api::LegStatus>(*first);
  failing->eid = 33;
  current = failing;
  // Given without a count, this refuses one send; the retry gets the reply prepared below.
  api.FailNext("/api/v3/explore/9/event/33/rank", LocalHttpServer::Reply::Json(R"({"code":500})"));
  ReplyData("POST", "/api/v3/explore/9/event/33/rank", {{"rank", 8}});
  int accepted = 0;
  results.SendLegResult(Count(succ), [&] { results.FailSendLegResult(Count(accepted), false); });
  ASSERT_TRUE(Wait([&] { return !Dialog().empty(); }));
  auto next = std::make_shared<api::LegStatus>(*first);  // the tracker ended the next stage meanwhile
  next->eid = 34;
  current = next;
  gc->infoConfirmAlert->confirmBtn->Click();
  ASSERT_TRUE(Wait([&] { return accepted == 1; }));
  // The retry writes to the status that failed, not to the one legStatus returns by then.
  EXPECT_EQ(failing->rank, 8);
  EXPECT_EQ(api.RequestsTo("/api/v3/explore/9/event/33/rank").size(), 2u);
  EXPECT_TRUE(api.RequestsTo("/api/v3/explore/9/event/34/rank").empty());
  EXPECT_EQ(refreshes, 2) << "the next stage stays with its tracker";
}

}  // namespace
}  // namespace quorin
