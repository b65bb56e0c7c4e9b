/*
 * Drives RoomApi with canned server replies and checks what a caller or rider would notice:
 * callbacks, dialog and toast texts, hub messages, request bodies and the room records. A test
 * installs a reply for a path, calls the method, uses Wait until an expected effect shows, then
 * checks the rest. Where an answer should have no effect, Drain takes the place of Wait. The room
 * records and EventApi::raceData are static and outlive a test, so the fixture clears them before
 * and after it. A reply stays in place until replaced, so one can serve several calls.
 */
#include "net/api/RoomApi.h"

#include <gtest/gtest.h>

#include "foundation/InfoConfirmAlert.h"
#include "foundation/WarningAlert.h"
#include "net/api/ApiTestSupport.h"
#include "net/api/EventApi.h"
#include "net/api/RoomMessages.h"
#include "shell/I18N.h"
#include "shell/LoadingUI.h"

namespace quorin {
namespace {

using nlohmann::json;

// Adds the RoomApi under test, a log of hub messages and callback counters to ApiTest. GoogleTest
// builds a new fixture object for each test, so the log and counters start empty without a reset,
// unlike the static records.
class RoomApiTest : public api_test::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    RoomApi::dateRidingMan = {};
    RoomApi::roomManager = {};
    RoomApi::rowerRoomManager = {};
    EventApi::raceData = {};
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use these
    // dialogs without checking the pointers again.
    ASSERT_NE(gc->infoConfirmAlert, nullptr);
    ASSERT_NE(gc->fullScreenWarningAlert, nullptr);
    // Language texts shown as "<key>" so that tests can tell which text came.
    ASSERT_NE(I18N::manager, nullptr);
    // This dictionary replaces the current one. A test that compares another translated text needs
    // its key added to the list, or the bracketed form will not exist for it.
    json dict = json::object();
    for (const char* k : {"The game has started in this room. Do you want to enter the game?",
                          "The game has started in this room. Would you like to join us?", "The room is disbanded",
                          "The room does not exist, please check and rejoin", "I see", "I GOT IT! ",
                          "Only the homeowner can start the race", "You've left the room", "RoomDissolved",
                          "RoomQuitBecauseOfSetting", "RowerRoomQuitBecauseOfSetting", "RowerRoomDissolved",
                          "Room already exists", "The room is abnormal. Please open a new room"})
      dict[k] = std::string("<") + k + ">";
    I18N::manager->current_dict = dict;
    // Each handler appends a short tag to one shared vector, so a test can check the order of
    // messages as well as their presence. Rower room messages are not logged here; the test that
    // needs them subscribes on its own.
    subs.push_back(gc->tinyMsgHub.Subscribe<CloseDateRidingRoomMsg>([this](const auto&) { messages.push_back("close"); }));
    subs.push_back(gc->tinyMsgHub.Subscribe<DateRidingStopRoomStatus>([this](const auto&) { messages.push_back("stop"); }));
    subs.push_back(gc->tinyMsgHub.Subscribe<RoomStopRoomStatus>([this](const auto&) { messages.push_back("room-stop"); }));
    subs.push_back(gc->tinyMsgHub.Subscribe<CloseRoomRoomMsg>([this](const auto&) { messages.push_back("room-close"); }));
  }
  void TearDown() override {
    // The handlers capture `this`, so the tokens are dropped first, before the records are cleared
    // and the base fixture is taken down.
    subs.clear();
    RoomApi::dateRidingMan = {};
    RoomApi::roomManager = {};
    RoomApi::rowerRoomManager = {};
    EventApi::raceData = {};
    ApiTest::TearDown();
  }
  // A hidden dialog reads as "", whatever text it last held. An expected "" therefore means that
  // no dialog is open.
  std::string DialogText() const {
    return gc->infoConfirmAlert->IsShown() ? gc->infoConfirmAlert->contentText->text : std::string();
  }

 public:
  // These members are public because the start table further down reaches them through a
  // RoomApiTest&. C++ does not let a derived test class use protected members through a reference
  // to its base.
  RoomApi rooms;
  std::vector<std::string> messages;
  std::vector<SubscriptionToken> subs;
  // Nothing resets these between the steps of a test, so later waits name running totals, such as
  // succ == 3 for the third success, unless the test sets them back itself.
  int joined = 0, entered = 0, succ = 0, fail = 0;
};

// Every branch of the date-riding join answer.
TEST_F(RoomApiTest, JoinAnswerFollowsTheRoomTheRiderKnew) {
  // knownTag and knownEid are what the record holds before the call; tag and eid are what the
  // server answers. The tag is compared before the race: known 4 against 5 means disbanded
  // although both eids are 9. With equal tags, eid 9 against 9 rejoins at once, while 9 against 10
  // asks the rider first.
  struct Case {
    const char* name;
    bool keep;
    int64_t knownTag, knownEid;
    int64_t tag, eid;
    int expectJoined;
    std::string expectDialog;
  } cases[] = {
      {"first join, no race", false, 0, 0, 5, 0, 1, ""},
      {"first join, race running", false, 0, 0, 5, 9, 0, "<The game has started in this room. Would you like to join us?>"},
      {"returning, new tag", true, 4, 9, 5, 9, 0, "<The room is disbanded>"},
      {"returning, no race", true, 5, 9, 5, 0, 0, "<The room does not exist, please check and rejoin>"},
      {"returning, same race", true, 5, 9, 5, 9, 1, ""},
      {"returning, new race", true, 5, 9, 5, 10, 0, "<The game has started in this room. Would you like to join us?>"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    // A dialog left open by the previous case would satisfy the Wait below at once, and its old
    // text would be checked in place of the new one.
    gc->infoConfirmAlert->Close(gc->infoConfirmAlert->dialogID);
    joined = entered = 0;
    // The whole record is replaced before the three known values are set, so nothing parsed from
    // the previous case's answer leaks into this one.
    RoomApi::dateRidingMan = {};
    RoomApi::dateRidingMan.isKeepDateRiding = tc.keep;
    RoomApi::dateRidingMan.createRoomIDTime = tc.knownTag;
    RoomApi::dateRidingMan.Eid = tc.knownEid;
    // The extra braces around the player matter: they make "players" an array holding one object,
    // not an object.
    ReplyData("POST", "/api/v2/match/openroom/join",
              {{"tag", tc.tag}, {"eid", tc.eid}, {"owner", 3}, {"players", {{{"uid", 7}, {"type", 3}}}}});
    rooms.DateRidingJoinRoom("1234", [&] { ++joined; }, [&] { ++entered; });
    // Either outcome ends the wait, so a wrong branch shows up as a clear mismatch below and not
    // as a timeout.
    ASSERT_TRUE(Wait([&] { return joined > 0 || gc->infoConfirmAlert->IsShown(); }));
    EXPECT_EQ(joined, tc.expectJoined);
    EXPECT_EQ(DialogText(), tc.expectDialog);
    EXPECT_FALSE(Overlay());
    // The request carries the tag known before the call, not the one in the answer: 0 for a first
    // join, 4 for the "new tag" case. The raw text is compared, so the order of the members counts
    // too.
    EXPECT_EQ(LastBodyText("/api/v2/match/openroom/join"),
              R"({"room_no":"1234","tag":)" + std::to_string(tc.knownTag) + "}");
  }
  // The last case: "YES" parses the answer and enters the new race.
  gc->infoConfirmAlert->confirmBtn->Click();
  // The loop closes dialogs only at the start of a case, so the last one is still open for this
  // click. `entered` was zeroed in that case, and Eid moves from the known 9 to the answered 10.
  EXPECT_EQ(entered, 1);
  EXPECT_EQ(RoomApi::dateRidingMan.Eid, 10);

  // First join with a running race: "NO" forgets the room.
  RoomApi::dateRidingMan = {};
  ReplyData("POST", "/api/v2/match/openroom/join", {{"tag", 5}, {"eid", 9}});
  rooms.DateRidingJoinRoom("1234", [&] { ++joined; }, [&] { ++entered; });
  ASSERT_TRUE(Wait([&] { return gc->infoConfirmAlert->IsShown(); }));
  // The answered tag is already in the record while the question is open; declining sets it back
  // to 0, so a later join counts as a first one again.
  EXPECT_EQ(RoomApi::dateRidingMan.createRoomIDTime, 5);
  gc->infoConfirmAlert->cancelBtn->Click();
  EXPECT_EQ(RoomApi::dateRidingMan.createRoomIDTime, 0);
}

// Covers the ways a join or create can end without entering the room, then the create answer that
// finds a race already running.
TEST_F(RoomApiTest, JoinAndCreateFailuresAndUnreadableAnswers) {
  Reply("POST", "/api/v2/match/openroom/join", R"({"code":404})");
  rooms.DateRidingJoinRoom("1234", [&] { ++joined; }, [&] { ++entered; });
  ASSERT_TRUE(Wait([&] { return !ToastText().empty(); }));
  EXPECT_EQ(ToastText(), "<The room does not exist, please check and rejoin>");
  // The toast comes first and the close message is checked only after the loop has run on for a
  // while. Comparing the whole vector also proves that it was sent exactly once.
  loop().RunFor(2.5);
  EXPECT_EQ(messages, std::vector<std::string>{"close"});

  // A join answer without its tag is a failure, not a join.
  ReplyData("POST", "/api/v2/match/openroom/join", {{"eid", 0}});
  Reply("POST", "/api/v2/match/openroom/create", R"({"code":421})", 421);  // HTTP status, same toast
  rooms.DateRidingJoinRoom("1234", [&] { ++joined; }, [&] { ++entered; });
  rooms.DateRidingCreateRoom("1234", [&] { ++joined; }, [&] { ++entered; });
  // The toast of the earlier 404 may still be there, so the wait names the exact new text and not
  // just a non-empty one.
  ASSERT_TRUE(Wait([&] { return ToastText() == "<Room already exists>"; }));
  // The unreadable join answer has no toast of its own to wait for here, so Drain lets both
  // requests finish before the counters are read.
  Drain();
  EXPECT_EQ(joined + entered, 0);
  EXPECT_FALSE(Overlay());

  // Create with a running race offers the race; the participant gets the "enter" text.
  ReplyData("POST", "/api/v2/match/openroom/create", {{"tag", 8}, {"eid", 4}, {"players", {{{"uid", 7}, {"type", 1}}}}});
  rooms.DateRidingCreateRoom("1234", [&] { ++joined; }, [&] { ++entered; });
  ASSERT_TRUE(Wait([&] { return gc->infoConfirmAlert->IsShown(); }));
  // The wording depends on the rider's own player entry: type 1 for uid 7 gives this text, while
  // type 3 in the join cases gives "Would you like to join us?".
  EXPECT_EQ(DialogText(), "<The game has started in this room. Do you want to enter the game?>");
  EXPECT_EQ(joined, 0);
  gc->infoConfirmAlert->confirmBtn->Click();
  EXPECT_EQ(entered, 1);
}

TEST_F(RoomApiTest, StatusAnswersApplyOnlyWhenNewer) {
  auto& room = RoomApi::dateRidingMan;
  // With 100 as the last applied time, an answer stamped 100 is dropped and one stamped 101 is
  // applied.
  room.curUpdateStatusTime = 100;
  ReplyData("POST", "/api/v2/match/openroom/status", {{"timestamp", 100}, {"eid", 0}});
  std::vector<int64_t> codes;
  rooms.DateRidingGetRoomStatus("1234", [&] { ++succ; }, [&](int64_t c) { codes.push_back(c); });
  // A dropped answer does not call `succ`, so there is no effect to wait for.
  Drain();
  EXPECT_EQ(succ, 0);  // equal: dropped
  ReplyData("POST", "/api/v2/match/openroom/status", {{"timestamp", 101}, {"eid", 6}, {"owner", 7}});
  rooms.DateRidingGetRoomStatus("1234", [&] { ++succ; });
  ASSERT_TRUE(Wait([&] { return succ == 1; }));
  // The non-zero eid in the answer is what moves the room to StartGame; the same answer also
  // replaces the owner.
  EXPECT_EQ(room.roomState, api::DateRidingRoomState::StartGame);
  EXPECT_EQ(room.Eid, 6);
  EXPECT_TRUE(room.IsHouseowner(7));

  // 421 in state None shows nothing and keeps polling; 420 stops it and shows the dialog.
  room.roomState = api::DateRidingRoomState::None;
  Reply("POST", "/api/v2/match/openroom/status", R"({"code":421})");
  rooms.DateRidingGetRoomStatus("1234", [&] { ++succ; }, [&](int64_t c) { codes.push_back(c); });
  // Although the rider sees nothing, the code still reaches the failure callback, and that is the
  // only sign that the answer was handled.
  ASSERT_TRUE(Wait([&] { return !codes.empty(); }));
  EXPECT_TRUE(messages.empty());
  EXPECT_FALSE(gc->infoConfirmAlert->IsShown());
  Reply("POST", "/api/v2/match/openroom/status", R"({"code":420})");
  rooms.DateRidingGetRoomStatus("1234", [&] { ++succ; });
  ASSERT_TRUE(Wait([&] { return gc->infoConfirmAlert->IsShown(); }));
  // The stop message goes out with the dialog, before the rider reacts; the close message follows
  // only on confirm.
  EXPECT_EQ(messages, std::vector<std::string>{"stop"});
  EXPECT_EQ(DialogText(), "<The room is disbanded>");
  gc->infoConfirmAlert->confirmBtn->Click();
  EXPECT_EQ(messages.back(), "close");
}

TEST_F(RoomApiTest, OnlineRoomStatusPollAndDissolution) {
  auto& room = RoomApi::roomManager;
  room.roomID = 88;
  room.roomState = api::RoomRoomState::WaitingStart;
  // The online room keeps its last applied time in its own field, under the same rule: 50 is
  // dropped, 51 is applied and becomes the new value.
  room.serverStatusTime = 50;
  ReplyData("POST", "/api/v2/match/room/88/status", {{"timestamp", 50}, {"eid", 3}});
  rooms.RoomGetRoomStatus("88", [&] { ++succ; });
  Drain();
  EXPECT_EQ(succ, 0);
  ReplyData("POST", "/api/v2/match/room/88/status", {{"timestamp", 51}, {"eid", 3}, {"players", {{{"uid", 7}}}}});
  rooms.RoomGetRoomStatus("88", [&] { ++succ; });
  ASSERT_TRUE(Wait([&] { return succ == 1; }));
  EXPECT_EQ(room.roomState, api::RoomRoomState::StartGame);
  EXPECT_EQ(room.serverStatusTime, 51);

  // Removed from the room: polling stops and the dialog dissolves it.
  room.roomState = api::RoomRoomState::WaitingStart;
  Reply("POST", "/api/v2/match/room/88/status", R"({"code":421})");
  rooms.RoomGetRoomStatus("88", [&] { ++succ; });
  ASSERT_TRUE(Wait([&] { return gc->infoConfirmAlert->IsShown(); }));
  EXPECT_EQ(DialogText(), "<RoomQuitBecauseOfSetting>");
  gc->infoConfirmAlert->confirmBtn->Click();
  // Order matters: polling stops when the dialog appears, and the page closes once the rider
  // confirms.
  EXPECT_EQ(messages, (std::vector<std::string>{"room-stop", "room-close"}));
  // In LeaveRoom the same answer shows nothing.
  room.roomState = api::RoomRoomState::LeaveRoom;
  std::vector<int64_t> codes;
  rooms.RoomGetRoomStatus("88", [&] { ++succ; }, [&](int64_t c) { codes.push_back(c); });
  ASSERT_TRUE(Wait([&] { return !codes.empty(); }));
  // The two entries are those of the previous step, so the 421 in LeaveRoom added neither a stop
  // nor a close message.
  EXPECT_EQ(messages.size(), 2u);

  // The rower room: 421 and 420 each stop the poll and show their dialog, which dissolves it.
  auto& rower = RoomApi::rowerRoomManager;
  std::vector<std::string> rowerMessages;
  // These handlers capture a local vector by reference, so they are unsubscribed by hand below,
  // before that vector goes out of scope.
  auto stopSub = gc->tinyMsgHub.Subscribe<RowerRoomStopRoomStatus>([&](const auto&) { rowerMessages.push_back("stop"); });
  auto closeSub = gc->tinyMsgHub.Subscribe<CloseRowerRoomRoomMsg>([&](const auto&) { rowerMessages.push_back("close"); });
  for (auto [code, text] : {std::pair{421, "<RowerRoomQuitBecauseOfSetting>"}, std::pair{420, "<RowerRoomDissolved>"}}) {
    SCOPED_TRACE(code);
    rowerMessages.clear();
    // The state is set again in each round because the dissolution confirmed in the round before
    // may have changed it.
    rower.roomState = api::RoomRoomState::WaitingStart;
    Reply("POST", "/api/v2/match/row/room/9/status", nlohmann::json({{"code", code}}).dump());
    rooms.RowerRoomGetRoomStatus("9", [&] { ++succ; });
    ASSERT_TRUE(Wait([&] { return gc->infoConfirmAlert->IsShown(); }));
    EXPECT_EQ(DialogText(), text);
    gc->infoConfirmAlert->confirmBtn->Click();
    EXPECT_EQ(rowerMessages, (std::vector<std::string>{"stop", "close"}));
  }
  gc->tinyMsgHub.Unsubscribe(stopSub);
  gc->tinyMsgHub.Unsubscribe(closeSub);

  // Member info of the room adds unknown riders once.
  ReplyData("POST", "/api/v2/match/room/88/usersInfo", {{"u_info", {{{"uid", 3}, {"username", "Ann"}}}}});
  rooms.RoomGetUserInfo(3, [&] { ++succ; });
  rooms.RoomGetUserInfo(3, [&] { ++succ; });
  // `succ` is already 1 from the status answer stamped 51, so 3 means that both member requests
  // succeeded. The repeated rider still leaves a single member.
  ASSERT_TRUE(Wait([&] { return succ == 3; }));
  EXPECT_EQ(room.members.size(), 1u);
  EXPECT_EQ(LastBody("/api/v2/match/room/88/usersInfo"), json::parse(R"({"uids":[3]})"));
}

// Runs the start methods of the three room kinds through server refusals, then one online start
// that succeeds.
TEST_F(RoomApiTest, StartFailuresCallFailThenToast) {
  // `start` takes the fixture as a parameter because the rows call different methods while sharing
  // one set of checks. An empty `toast` means that none may be shown: code 424 gives a text for an
  // online room but is silent for a date-riding room.
  struct Case {
    const char* name;
    std::function<void(RoomApiTest&)> start;
    const char* path;
    int code;
    std::string toast;
  } cases[] = {
      {"online 424", [](RoomApiTest& t) { t.rooms.RoomStartGame("88", [&t](int) { ++t.succ; }, [&t] { ++t.fail; }); },
       "/api/v2/match/room/88/start", 424, "网络超时，请稍后再试"},
      {"date-riding 424",
       [](RoomApiTest& t) { t.rooms.DateRidingStartGame("1234", [&t](int) { ++t.succ; }, [&t] { ++t.fail; }); },
       "/api/v2/match/openroom/start", 424, ""},
      {"date-riding 421",
       [](RoomApiTest& t) { t.rooms.DateRidingStartGame("1234", [&t](int) { ++t.succ; }, [&t] { ++t.fail; }); },
       "/api/v2/match/openroom/start", 421, "<Only the homeowner can start the race>"},
      {"rower 422", [](RoomApiTest& t) { t.rooms.RowerRoomStartGame("9", [&t](int) { ++t.succ; }, [&t] { ++t.fail; }); },
       "/api/v2/match/row/room/9/start", 422, ""},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    // Without this, the toast of the first row would still be up when the second row expects an
    // empty text.
    gc->fullScreenWarningAlert->Hide();
    succ = fail = 0;
    Reply("POST", tc.path, nlohmann::json({{"code", tc.code}}).dump());
    tc.start(*this);
    // There is no second wait for the toast, so it has to be up by the time this one returns.
    ASSERT_TRUE(Wait([&] { return fail == 1; }));
    EXPECT_EQ(succ, 0);
    EXPECT_EQ(ToastText(), tc.toast);
    EXPECT_FALSE(Overlay());
  }
  int eid = 0;
  ReplyData("POST", "/api/v2/match/room/88/start", {{"eid", 31}});
  RoomApi::roomManager.basicRoomSettingInfo.type = 12;
  rooms.RoomStartGame("88", [&](int e) { eid = e; }, [&] { ++fail; });
  ASSERT_TRUE(Wait([&] { return eid == 31; }));
  // The type comes from the room's stored settings, not from an argument, and follows room_no in
  // the body.
  EXPECT_EQ(LastBodyText("/api/v2/match/room/88/start"), R"({"room_no":"88","type":12})");
}

TEST_F(RoomApiTest, BodiesAndSilentFailuresNowReachTheCaller) {
  ReplyData("POST", "/api/v2/match/room/88/leave", json::object());
  ReplyData("POST", "/api/v2/match/openroom/leave", json::object());
  rooms.RoomLeaveRoom(88, [&] { ++succ; });
  rooms.DateRidingLeaveRoom("0042", [&] { ++succ; });
  ASSERT_TRUE(Wait([&] { return succ == 2; }));
  // The online method takes an int and sends a bare number; the date-riding one takes a string and
  // sends it quoted, which keeps the leading zeros of "0042".
  EXPECT_EQ(LastBodyText("/api/v2/match/room/88/leave"), R"({"room_no":88})");
  EXPECT_EQ(LastBodyText("/api/v2/match/openroom/leave"), R"({"room_no":"0042"})");

  std::vector<int64_t> codes;
  Reply("POST", "/api/v2/match/openroom/leave", R"({"code":403})");
  rooms.DateRidingLeaveRoom("0042", [&] { ++succ; }, [&](int64_t c) { codes.push_back(c); });
  ASSERT_TRUE(Wait([&] { return codes.size() == 1; }));
  EXPECT_EQ(codes[0], 403);
  EXPECT_EQ(succ, 2);

  // Entry bodies carry the member type: the owner 0, a rider 1, a watcher 2.
  ReplyData("POST", "/api/v2/match/room/88/entry", json::object());
  // The tests treat uid 7 as the rider itself, so owner 7 yields member_type 0. The id 5 and type
  // 11 come from the stored settings; the date-riding body below has neither.
  RoomApi::roomManager.owner = 7;
  RoomApi::roomManager.basicRoomSettingInfo = {};
  RoomApi::roomManager.basicRoomSettingInfo.id = 5;
  RoomApi::roomManager.basicRoomSettingInfo.type = 11;
  rooms.RoomEntryGame("88", 31, [&] { ++succ; }, [&] { ++fail; });
  ASSERT_TRUE(Wait([&] { return succ == 3; }));
  EXPECT_EQ(LastBodyText("/api/v2/match/room/88/entry"), R"({"room_no":"88","eid":31,"member_type":0,"id":5,"type":11})");
  ReplyData("POST", "/api/v2/match/openroom/entry", json::object());
  // The 3 stored for this player goes out as member_type 2, so the stored number is mapped and not
  // passed through.
  RoomApi::dateRidingMan.players = {{7, 3, 0}};
  rooms.DateRidingEntryGame("1234", 31);
  // This entry method has no success callback, so the test waits for the request itself to be
  // recorded.
  ASSERT_TRUE(Wait([&] { return api.LastRequest("/api/v2/match/openroom/entry").has_value(); }));
  EXPECT_EQ(LastBodyText("/api/v2/match/openroom/entry"), R"({"room_no":"1234","eid":31,"member_type":2})");

  ReplyData("POST", "/api/v2/match/openroom/usersInfo", {{"u_info", {{{"uid", 4}}}}});
  rooms.DateRidingGetUserInfo(4, [&] { ++succ; });
  ASSERT_TRUE(Wait([&] { return succ == 4; }));
  EXPECT_EQ(LastBody("/api/v2/match/openroom/usersInfo"), json::parse(R"({"uids":[4]})"));

  // Visit record: server code to the optional callback; transport to the session's handler.
  Reply("POST", "/api/v2/match/homepage/stratPageVisit", R"({"code":500})");
  rooms.DateRidingClickBtn([&] { ++succ; }, [&](int64_t c) { codes.push_back(c); });
  // The first code is the 403 from the leave request above, so a size of 2 means that the 500 has
  // arrived.
  ASSERT_TRUE(Wait([&] { return codes.size() == 2; }));
  Reply("POST", "/api/v2/match/homepage/stratPageVisit", "", 502);
  rooms.DateRidingClickBtn([&] { ++succ; }, [&](int64_t c) { codes.push_back(c); });
  // An HTTP 502 with an empty body carries no server code, and it goes to the session's handler
  // even though a failure callback was passed.
  ASSERT_TRUE(Wait([&] { return defaultFailures.size() == 1; }));
  EXPECT_EQ(defaultFailures[0], 502);
  EXPECT_EQ(LastBody("/api/v2/match/homepage/stratPageVisit"), json::parse(R"({"type":7})"));

  // Members in the order the server expects; the rower room's entry and start send no body.
  ReplyData("POST", "/api/v2/match/openroom/setRoute", json::object());
  rooms.DateRidingSetRoutes("0042", 5, 2, [&] { ++succ; });
  ASSERT_TRUE(Wait([&] { return succ == 5; }));
  EXPECT_EQ(LastBodyText("/api/v2/match/openroom/setRoute"), R"({"room_no":"0042","id":5,"type":2})");
  ReplyData("POST", "/api/v2/match/row/room/9/entry", json::object());
  ReplyData("POST", "/api/v2/match/row/room/9/start", {{"eid", 8}});
  int eid = 0;
  rooms.RowerRoomEntryGame("9", 8);
  rooms.RowerRoomStartGame("9", [&](int e) { eid = e; }, [&] { ++fail; });
  // Both requests are in flight together and only the start has a callback, so the wait covers
  // each before the bodies are read.
  ASSERT_TRUE(Wait([&] { return eid == 8 && api.LastRequest("/api/v2/match/row/room/9/entry").has_value(); }));
  EXPECT_EQ(LastBodyText("/api/v2/match/row/room/9/entry"), "");
  EXPECT_EQ(LastBodyText("/api/v2/match/row/room/9/start"), "");
}

TEST_F(RoomApiTest, RoomDetailFetchesTheWorkoutOnlyWhenNeeded) {
  auto detail = json({{"eid", 31}, {"type", "room_regiment"}, {"regiment", {{"wid", 5}}}});
  ReplyData("GET", "/api/v2/match/event/31", detail);
  // The cached workout has 4 steps, so the detail call needs no second request.
  EventApi::raceData.workoutDict[5] = {5, 4, json()};
  rooms.RoomGetDetail(31, [&] { ++succ; }, [&] { ++fail; });
  ASSERT_TRUE(Wait([&] { return succ == 1; }));
  EXPECT_EQ(api.RequestsTo("/api/v2/match/workout/5").size(), 0u);
  EXPECT_EQ(RoomApi::roomManager.detailInfo.wid, 5);

  // An entry with no steps counts as not cached, even though its key exists. The fetched answer
  // has one step, so the count goes from 0 to 1 before `succ` runs.
  EventApi::raceData.workoutDict[5].stepCount = 0;
  ReplyData("GET", "/api/v2/match/workout/5", {{"wid", 5}, {"steps", {json::object()}}});
  rooms.RoomGetDetail(31, [&] { ++succ; }, [&] { ++fail; });
  ASSERT_TRUE(Wait([&] { return succ == 2; }));
  EXPECT_EQ(EventApi::raceData.workoutDict[5].stepCount, 1u);

  // A failed workout fetch reaches `error`.
  EventApi::raceData.workoutDict.clear();
  // The event detail still succeeds here, from the reply installed at the start of the test; only
  // the follow-up workout request fails.
  Reply("GET", "/api/v2/match/workout/5", R"({"code":500})");
  rooms.RoomGetDetail(31, [&] { ++succ; }, [&] { ++fail; });
  ASSERT_TRUE(Wait([&] { return fail == 1; }));
  EXPECT_FALSE(Overlay());

  // Ride contents: the list is paged; an unreadable page is a failure.
  ReplyData("GET", "/api/v2/match/openroom/rideContents",
            {{"count", 3}, {"size", 18}, {"list", {{{"id", 1}, {"name", "Loop"}}, {{"id", 2}}}}});
  json got;
  rooms.DateRidingGetRideContents("/api/v2/match/openroom/rideContents?size=18&&page=1", 0,
                                  [&](const json& d) { got = d; }, [&] { ++fail; });
  ASSERT_TRUE(Wait([&] { return !got.is_null(); }));
  EXPECT_EQ(RoomApi::dateRidingMan.routeList.size(), 2u);
  // Reading the first page leaves `page` at 2, the number the next request uses in its URL. The
  // reply is installed under the path alone, without the query.
  EXPECT_EQ(RoomApi::dateRidingMan.page, 2);
  ReplyData("GET", "/api/v2/match/openroom/rideContents", {{"list", "none"}});
  rooms.DateRidingGetRideContents("/api/v2/match/openroom/rideContents?size=18&&page=2", 1,
                                  [&](const json& d) { got = d; }, [&] { ++fail; });
  // A "list" that is a string cannot be read as a page: the failure arrives as -1 and the two
  // routes already loaded stay untouched. Waiting for exactly one entry also shows that the
  // earlier workout failure did not go to this handler.
  ASSERT_TRUE(Wait([&] { return defaultFailures.size() == 1; }));
  EXPECT_EQ(RoomApi::dateRidingMan.routeList.size(), 2u);
  EXPECT_EQ(defaultFailures[0], -1);
}

}  // namespace
}  // namespace quorin
