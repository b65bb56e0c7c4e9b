/*
 * Runs the open-room requests and DateRidingManager against a local room server and checks what
 * the rider ends up seeing. A test arranges the room on the server, sends a request through `net`,
 * lets the loop drain and then reads the manager, which sees the reply through the shared room
 * record. Dialogs, toasts, page switches and published messages are gathered by the fixture as
 * evidence. The tables reuse room number 1234, so leftovers of one case must be cleared before the
 * next.
 */
#include "rooms/openroom/DateRidingManager.h"

#include <gtest/gtest.h>

#include "foundation/InfoConfirmAlert.h"
#include "net/api/ApiTestSupport.h"
#include "net/api/RoomMessages.h"
#include "net/http/RequestUrl.h"
#include "shell/I18N.h"
#include "local/servers/OpenRoomServer.h"

namespace quorin {
namespace {

using nlohmann::json;

const char* kKeys[] = {"The game has started in this room. Do you want to enter the game?",
                       "The game has started in this room. Would you like to join us?",
                       "The room is disbanded",
                       "I see",
                       "The room does not exist, please check and rejoin",
                       "I GOT IT! ",
                       "The room is abnormal. Please open a new room",
                       "Room already exists",
                       "The room is full, please try again later",
                       "Route does not exist. Please choose a new route",
                       "Race route is invalid, please reset and start race",
                       "Only the homeowner can start the race",
                       "Only the homeowner can set the content of the ride",
                       "You've left the room",
                       "EnterRoomFailed"};

// Holds the server, the manager and the counters. The tests act as rider 7, so a room created for
// 7 is the rider's own and one created for 9 is another's.
class DateRidingManagerTest : public api_test::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    // The record is static and would carry a room over from the previous test. Assigning to it
    // also keeps the manager's references valid.
    RoomApi::dateRidingMan = {};
    json dict = json::object();
    for (const char* k : kKeys) dict[k] = std::string("<") + k + ">";
    I18N::manager->current_dict = dict;
    // Maps a request's token to a user id: one holding the test token is rider 7, any other is 0.
    server = std::make_unique<testing::OpenRoomServer>(api, [](const std::string& token) -> uint32_t {
      return token.find("api-token") != std::string::npos ? 7 : 0;
    });
    man = std::make_unique<DateRidingManager>();
    DateRidingManager::hooks = {};
    // Counts the loads in place of loading a real scene.
    DateRidingManager::hooks.loadRideScene = [this] { ++rideScenes; };
    RoomApi::switchPage = [this](int hide, int show) { pages.push_back({hide, show}); };
    // The three messages are counted rather than flagged, so a test can tell one publication from
    // two.
    subs.push_back(gc->tinyMsgHub.Subscribe<CloseDateRidingRoomMsg>([this](const auto&) { ++closed; }));
    subs.push_back(gc->tinyMsgHub.Subscribe<DateRidingStopRoomStatus>([this](const auto&) { ++stopped; }));
    subs.push_back(gc->tinyMsgHub.Subscribe<DateRidingStartRoomStatus>([this](const auto&) { ++restarted; }));
  }
  void TearDown() override {
    for (auto& t : subs) gc->tinyMsgHub.Unsubscribe(t);
    man.reset();
    // Hooks and page switcher are static and hold lambdas that capture this fixture; left in place
    // they would point to a destroyed object in the next test.
    DateRidingManager::hooks = {};
    RoomApi::switchPage = nullptr;
    RoomApi::dateRidingMan = {};
    ApiTest::TearDown();
    server.reset();
  }
  // DialogText reads whatever dialog is open, so one left from an earlier case would pass for the
  // next one's result.
  void HideDialog() {
    if (gc->infoConfirmAlert->IsShown()) gc->infoConfirmAlert->Close(gc->infoConfirmAlert->dialogID);
  }
  std::string DialogText() const {
    return gc->infoConfirmAlert->IsShown() ? gc->infoConfirmAlert->contentText->text : std::string();
  }
  // Joins "1234" and waits for the outcome: "join", "enter", or the dialog's text.
  std::string Join() {
    joined = entered = 0;
    net->DateRidingJoinRoom("1234", [this] { ++joined; }, [this] { ++entered; });
    // Exactly which of the three outcomes comes is open, so the wait ends on the first; draining
    // afterwards lets the remaining work finish before the result is read.
    Wait([&] { return joined + entered > 0 || !DialogText().empty(); });
    Drain();
    if (joined) return "join";
    if (entered) return "enter";
    return DialogText();
  }

  std::unique_ptr<testing::OpenRoomServer> server;
  std::unique_ptr<DateRidingManager> man;
  std::vector<std::pair<int, int>> pages;
  std::vector<SubscriptionToken> subs;
  int closed = 0, stopped = 0, restarted = 0, rideScenes = 0, joined = 0, entered = 0;
};

// The join reply by returning flag, stamp and the game running.
TEST_F(DateRidingManagerTest, JoinReplyTable) {
  // `keep` says that the rider has been in this room's ride before. Only then are the remembered
  // stamp and game set up, and the two decide between rejoining, an offer to enter the new game
  // and a refusal.
  struct Case {
    bool keep;
    bool newStamp;  // the number now names a new room
    int game;       // 0 none, 1 the one this rider rode, 2 a new one
    std::string outcome;
  } cases[] = {
      {false, false, 0, "join"},
      {false, false, 2, "<The game has started in this room. Do you want to enter the game?>"},
      {true, true, 1, "<The room is disbanded>"},
      {true, false, 1, "join"},
      {true, false, 2, "<The game has started in this room. Would you like to join us?>"},
      {true, false, 0, "<The room does not exist, please check and rejoin>"},
  };
  for (const auto& c : cases) {
    RoomApi::dateRidingMan = {};
    HideDialog();
    // Made anew for each row, under another owner than the rider.
    const int64_t stamp = server->CreateRoom("1234", 9);
    int rode = 0;
    if (c.game != 0) rode = server->Start("1234");
    // The second start replaces the game the rider rode: `rode` keeps the first number while the
    // server runs the next, which is the "new game" of the table.
    if (c.game == 2 && c.keep) server->Start("1234");
    if (c.keep) {
      man->isKeepDateRiding = true;
      // Being off by one is enough: the stamp is compared for identity, so `stamp - 1` stands for
      // an earlier room with the same number.
      man->createRoomIDTime = c.newStamp ? stamp - 1 : stamp;
      man->Eid(rode);
    }
    EXPECT_EQ(Join(), c.outcome) << c.keep << c.newStamp << c.game;
    // The owner is checked only after a plain join, to show that the reply reached the shared
    // record.
    if (c.outcome == "join") {
      EXPECT_EQ(man->houseownerID(), 9u);
    }
  }
}

// Declining a running game forgets the room; the disbanded room's button ends on quick play.
TEST_F(DateRidingManagerTest, DialogButtons) {
  server->CreateRoom("1234", 9);
  server->Start("1234");
  ASSERT_EQ(Join(), "<The game has started in this room. Do you want to enter the game?>");
  gc->infoConfirmAlert->cancelBtn->Click();
  EXPECT_EQ(man->createRoomIDTime, 0);
  EXPECT_TRUE(man->participantInfoDic().empty());

  const int64_t stamp = server->CreateRoom("1234", 9);
  man->isKeepDateRiding = true;
  // A remembered stamp that differs from the server's makes the reply say the room is gone, as in
  // the join table.
  man->createRoomIDTime = stamp + 5;
  ASSERT_EQ(Join(), "<The room is disbanded>");
  gc->infoConfirmAlert->confirmBtn->Click();
  // The pair is the page hidden, then the page shown. A single entry also proves that the switch
  // happened once.
  EXPECT_EQ(pages, (std::vector<std::pair<int, int>>{{33, 28}}));
  EXPECT_EQ(closed, 1);
}

// The failure codes of the room requests and what the rider is shown.
TEST_F(DateRidingManagerTest, FailureTable) {
  // The same code means different things by action: 421 is an existing room for "create", an
  // abnormal one for "join" and a missing right for "start". The 500 rows show nothing to the
  // rider.
  struct Case {
    std::string action;
    int code;
    std::string shown;  // toast or dialog text
    int stops;          // DateRidingStopRoomStatus published
  } cases[] = {
      {"create", 421, "<Room already exists>", 0},
      {"create", 422, "<The room is full, please try again later>", 0},
      {"create", 423, "<Route does not exist. Please choose a new route>", 0},
      {"create", 500, "", 0},
      {"join", 421, "<The room is abnormal. Please open a new room>", 0},
      {"join", 404, "<The room does not exist, please check and rejoin>", 0},
      {"start", 420, "<The room is disbanded>", 0},
      {"start", 421, "<Only the homeowner can start the race>", 0},
      {"start", 423, "<Race route is invalid, please reset and start race>", 0},
      {"setRoute", 420, "<The room is disbanded>", 0},
      {"setRoute", 421, "<Only the homeowner can set the content of the ride>", 0},
      {"setRoute", 422, "<Race route is invalid, please reset and start race>", 0},
      {"status", 420, "<The room is disbanded>", 1},
      {"status", 421, "<You've left the room>", 1},
      {"status", 500, "", 0},
  };
  server->CreateRoom("1234", 7);
  for (const auto& c : cases) {
    HideDialog();
    gc->fullScreenWarningAlert->Hide();
    stopped = 0;
    // Back to waiting with no last update time, so that neither a state nor a stamp left by an
    // earlier row can affect the status rows.
    man->roomState = DateRidingRoomState::WaitingStart;
    man->curUpdateStatusTime = 0;
    // Arms one failure for the named action; the request sent below uses it up.
    server->FailNext(c.action, c.code);
    bool failed = false;
    if (c.action == "create") net->DateRidingCreateRoom("1234", {}, {});
    if (c.action == "join") net->DateRidingJoinRoom("1234", {}, {});
    if (c.action == "start") net->DateRidingStartGame("1234", {}, [&] { failed = true; });
    if (c.action == "setRoute") net->DateRidingSetRoutes("1234", 3, 1, {});
    if (c.action == "status") net->DateRidingGetRoomStatus("1234", {});
    Drain();
    loop().RunFrames(3);
    // A dialog is preferred to a toast. Both were hidden at the start of the row, so the text
    // belongs to this request.
    const std::string shown = !DialogText().empty() ? DialogText() : ToastText();
    EXPECT_EQ(shown, c.shown) << c.action << " " << c.code;
    EXPECT_EQ(stopped, c.stops) << c.action << " " << c.code;
    // Only the start request is given a failure callback here, and it must run for each of its
    // three codes.
    if (c.action == "start") {
      EXPECT_TRUE(failed);
    }
    EXPECT_FALSE(Overlay()) << c.action << " " << c.code;
  }
}

TEST_F(DateRidingManagerTest, StatusRepliesAndMembers) {
  server->CreateRoom("1234", 7);
  // A rule over all seated members holds when there are none, so an empty room counts as ready.
  EXPECT_TRUE(man->IsReady());  // nobody seated yet
  int refreshed = 0;
  auto poll = [&] {
    net->DateRidingGetRoomStatus("1234", [&] { ++refreshed; });
    Drain();
  };
  poll();
  ASSERT_EQ(refreshed, 1);
  EXPECT_TRUE(man->IsHouseowner());
  EXPECT_EQ(man->roomState, DateRidingRoomState::WaitingStart);
  // A rider who sits down not ready, a watcher.
  server->AddMember("1234", 20, false);
  // The last argument is the member type; 3 puts rider 30 among the watchers, which is why two are
  // seated and not three.
  server->AddMember("1234", 30, true, 3);
  poll();
  EXPECT_EQ(man->participantInfoDic().size(), 2u);
  EXPECT_EQ(man->watchingInfoDic().count(30), 1u);
  EXPECT_FALSE(man->IsReady());
  // A repeated timestamp is dropped without a refresh.
  server->SetReady("1234", 20, true);
  // The server already has rider 20 ready, but the reply carries the former stamp. The count stays
  // at 2 and the rider stays not ready until the next poll brings a new stamp.
  server->RepeatNextStamp("1234");
  poll();
  EXPECT_EQ(refreshed, 2);
  EXPECT_FALSE(man->IsReady());
  poll();
  // The number of players has not changed, only a flag, so this also proves that the member table
  // is rebuilt on content.
  EXPECT_TRUE(man->IsReady());
  // A new game starts the hand-over; later replies change nothing until then.
  const int eid = server->Start("1234");
  poll();
  EXPECT_EQ(man->roomState, DateRidingRoomState::StartGame);
  EXPECT_EQ(man->Eid(), eid);
  // The server now has one seated member fewer, yet the two stay: in StartGame the poll's reply is
  // not applied.
  server->RemoveMember("1234", 20);
  poll();
  EXPECT_EQ(man->participantInfoDic().size(), 2u);
  // A reply repeating a uid is refused; the members stay as they were.
  man->roomState = DateRidingRoomState::WaitingStart;
  // The stamp lies far ahead, so the refusal, reported as -1, comes from uid 7 standing twice in
  // the players and not from an old stamp.
  Reply("POST", "/api/v2/match/openroom/status",
        json({{"code", 200},
              {"data",
               {{"owner", 7}, {"eid", eid}, {"timestamp", 99999999999}, {"room", {{"id", 1}}},
                {"players", {{{"uid", 7}, {"type", 1}, {"ready", 1}}, {{"uid", 7}, {"type", 2}, {"ready", 0}}}}}}})
            .dump());
  int64_t code = 0;
  net->DateRidingGetRoomStatus("1234", [&] { ++refreshed; }, [&](int64_t c) { code = c; });
  Drain();
  EXPECT_EQ(code, -1);
  EXPECT_EQ(man->participantInfoDic().size(), 2u);
}

// A rider who joins another's room sits down not ready and is ready once it asks the room's
// status, as its room page does.
TEST_F(DateRidingManagerTest, AJoinedRiderIsReadyOnceItAsksTheStatus) {
  server->CreateRoom("1234", 9);
  ASSERT_EQ(Join(), "join");
  // Stops the test when the rider is missing, because at() would throw.
  ASSERT_EQ(man->participantInfoDic().count(7), 1u);
  EXPECT_FALSE(man->participantInfoDic().at(7).isReady);
  net->DateRidingGetRoomStatus("1234", [] {});
  Drain();
  ASSERT_EQ(man->participantInfoDic().count(7), 1u);
  EXPECT_TRUE(man->participantInfoDic().at(7).isReady);
}

TEST_F(DateRidingManagerTest, PagingAndNames) {
  struct Case {
    int contents;
    int maxPages;
  } cases[] = {{36, 3}, {5, 1}, {18, 2}};
  // The page size is 18, so 36, 5 and 18 contents give 36/18+1 = 3, 5/18+1 = 1 and 18/18+1 = 2
  // pages. The next page is 2 in each row, since the first page has just been read.
  for (const auto& c : cases) {
    server->options().contents = c.contents;
    bool done = false;
    net->DateRidingGetRideContents(RequestUrl::Format(RequestUrl::dateRidingGetRideContents, man->size, 1), 0,
                                   [&](const json&) {
                                     man->ParseMatchListPaging(false);
                                     done = true;
                                   },
                                   {});
    ASSERT_TRUE(Wait([&] { return done; }));
    EXPECT_EQ(man->maxPageNum, c.maxPages) << c.contents;
    EXPECT_EQ(man->pageIndex, 2);
  }
  EXPECT_EQ(server->Bodies("rideContents").back()["query"], "size=18&&page=1");
  // The number is text, so its leading zero survives into the voice room's id.
  man->roomID = "0420";
  man->createRoomIDTime = 0;
  EXPECT_EQ(man->VoiceRoomId(), "04200");
  man->createRoomIDTime = 1700000001;
  EXPECT_EQ(man->VoiceRoomId(), "04201700000001");
  EXPECT_EQ(man->detailInfo.gvoice_node, DateRidingManager::DefaultVoiceNode());
}

// Every way the hand-over can fail ends with a message, the overlay hidden, the room waiting
// and polling asked to go on.
TEST_F(DateRidingManagerTest, HandOverFailuresPutTheRoomBackToWaiting) {
  // One row for each link of the chain: the detail request, the check for a line and the real-time
  // entry.
  struct Case {
    const char* what;
    std::function<void()> arrange;
  } cases[] = {
      {"detail refused", [this] { server->FailNext("detail", 500); }},
      {"no line", [this] { server->options().lines = {}; }},
      {"real-time entry refused", [this] { server->options().lines = {1, 2}; }},  // no entry route here
  };
  std::vector<std::string> toasts;
  DateRidingManager::hooks.toast = [&](const std::string& t) { toasts.push_back(t); };
  for (const auto& c : cases) {
    RoomApi::dateRidingMan = {};
    server->CreateRoom("1234", 7);
    man->roomID = "1234";
    man->Eid(server->Start("1234"));
    // Set to the state a started game leaves, so that finding WaitingStart afterwards proves the
    // failure put it back.
    man->roomState = DateRidingRoomState::StartGame;
    c.arrange();
    restarted = 0;
    toasts.clear();
    man->EnterGame();
    ASSERT_TRUE(Wait([&] { return restarted == 1; })) << c.what;
    Drain();
    EXPECT_EQ(man->roomState, DateRidingRoomState::WaitingStart) << c.what;
    // One toast exactly: an attempt must not report its failure twice.
    EXPECT_EQ(toasts, (std::vector<std::string>{"<EnterRoomFailed>"})) << c.what;
    EXPECT_FALSE(Overlay()) << c.what;
    EXPECT_FALSE(man->isKeepDateRiding);
    EXPECT_EQ(rideScenes, 0);
  }
  // The entry was reported for the two details that were read.
  EXPECT_EQ(server->Bodies("entry").size(), 2u);
}

}  // namespace
}  // namespace quorin
