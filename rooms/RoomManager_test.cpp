#include "rooms/RoomManager.h"

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "rooms/RoomRoomUI.h"

#include <gtest/gtest.h>

#include "engine/Reachability.h"

#include "engine/Clipboard.h"
#include "engine/storage/KeyValueStore.h"
#include "foundation/InfoConfirmAlert.h"
#include "net/api/ApiTestSupport.h"
#include "net/api/RoomMessages.h"
#include "shell/I18N.h"
#include "shell/UIManager.h"
#include "local/servers/OnlineRoomServer.h"

namespace quorin {
namespace {

using nlohmann::json;

class RoomManagerTest : public api_test::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    RoomApi::roomManager = {};
    json dict = json::object();
    for (const char* k : {"RoomJoinRoomTip1", "RoomJoinRoomTip2", "RoomJoinRoomTip3", "RoomJoinRoomTip4",
                          "RoomJoinRoomTip5", "RoomJoinRoomTip6", "RoomJoinRoomTip7", "RoomJoinRoomTip8",
                          "RoomDissolved", "RoomNotExist", "RoomInviteNoRoom", "RoomCanNotWatch", "RoomMatchFull",
                          "RoomPasswordWatch", "RoomPasswordInput", "I see", "YES", "NO", "NetworkError"})
      dict[k] = std::string("<") + k + ">";
    dict["RoomInviteTitleJoin"] = "join {0}: {1}";
    dict["RoomInviteTitleNoJoin"] = "cannot join {0}: {1}";
    I18N::manager->current_dict = dict;
    server = std::make_unique<testing::OnlineRoomServer>(
        api, [](const std::string& token) -> uint32_t { return token.find("api-token") != std::string::npos ? 7 : 0; });
    rooms = std::make_unique<RoomManager>();
    RoomManager::hooks = {};
    RoomManager::hooks.showPage = [this](int page) { shown.push_back(page); };
    RoomManager::hooks.pageActive = [this](int page) { return !shown.empty() && shown.back() == page; };
    RoomManager::hooks.loadRideScene = [this] { ++rideScenes; };
    subs.push_back(gc->tinyMsgHub.Subscribe<RoomStartRoomStatus>([this](const auto&) { ++resumed; }));
    subs.push_back(gc->tinyMsgHub.Subscribe<ShowRoomRoomMsg>([this](const auto&) { ++roomShown; }));
    subs.push_back(gc->tinyMsgHub.Subscribe<RoomHallStatusClose>([this](const auto&) { ++hallClosed; }));
    subs.push_back(gc->tinyMsgHub.Subscribe<CloseRoomRoomMsg>([this](const auto&) { ++roomClosed; }));
  }
  void TearDown() override {
    subs.clear();
    rooms.reset();
    RoomManager::hooks = {};
    RoomApi::roomManager = {};
    ApiTest::TearDown();
    server.reset();
  }
  std::string DialogText() const {
    return gc->infoConfirmAlert->IsShown() ? gc->infoConfirmAlert->contentText->text : std::string();
  }
  bool TwoButtons() const { return gc->infoConfirmAlert->cancelBtn->gameObject()->activeSelf(); }
  json RoomAnswer(std::vector<std::pair<int, int>> players, int eid = 0, int64_t ts = 10) {
    json list = json::array();
    for (auto [uid, type] : players) list.push_back({{"uid", uid}, {"type", type}, {"ready", 1}});
    return {{"owner", 7}, {"eid", eid}, {"no", 1234}, {"open", 0}, {"watch", 1}, {"limit", 8},
            {"password", "0420"}, {"code", "881234"}, {"ownername", "Me"}, {"timestamp", ts},
            {"room", {{"type", 11}, {"id", 3}, {"title", "Race"}, {"duration", 600}}}, {"players", list}};
  }

  std::unique_ptr<testing::OnlineRoomServer> server;
  std::unique_ptr<RoomManager> rooms;
  std::vector<int> shown;
  int rideScenes = 0, resumed = 0, roomShown = 0, hallClosed = 0, roomClosed = 0;
  std::vector<SubscriptionToken> subs;
};

// The two decision tables, row by row: race rooms by running, full, watch and password; other
// rooms by full, watch and password only.
TEST_F(RoomManagerTest, DecisionTables) {
  struct Case {
    int type;
    bool gaming, full;
    int watch, open;
    const char* password;  // what the rider gives (nullptr: none)
    RoomJoinType join;
    const char* message;
    bool joinable;
  } cases[] = {
      {11, true, false, 1, 0, nullptr, RoomJoinType::Hall, "RoomJoinRoomTip2", true},
      {11, true, false, 0, 1, nullptr, RoomJoinType::Code, "RoomJoinRoomTip3", false},
      {11, true, true, 0, 1, nullptr, RoomJoinType::Hall, "RoomJoinRoomTip4", false},
      {11, false, true, 1, 1, "0420", RoomJoinType::Hall, "RoomJoinRoomTip5", true},
      {11, false, true, 0, 1, "0420", RoomJoinType::Hall, "RoomJoinRoomTip6", false},
      {11, false, false, 0, 1, nullptr, RoomJoinType::Hall, "RoomJoinRoomTip1", true},
      {11, false, false, 0, 0, "0420", RoomJoinType::Password, "RoomJoinRoomTip1", true},
      {11, false, false, 1, 0, "1111", RoomJoinType::Password, "RoomJoinRoomTip7", true},
      {11, false, false, 0, 0, nullptr, RoomJoinType::Password, "RoomJoinRoomTip8", false},
      // A running group workout that is not full only looks at the password.
      {12, true, false, 0, 0, "0420", RoomJoinType::Hall, "是否加入训练?", true},
      {12, false, true, 1, 0, nullptr, RoomJoinType::Hall, "训练人数已满，是否加入观战?", true},
      {12, false, true, 0, 0, "0420", RoomJoinType::Hall, "训练人数已满，不允许观战，无法加入", false},
      {12, false, false, 1, 0, "9", RoomJoinType::Hall, "未识别到正确的参训密码，是否加入观战？", true},
      {14, false, false, 0, 0, "", RoomJoinType::Hall, "未识别到正确的参训密码，且不允许观战，无法加入", false},
  };
  for (const Case& c : cases) {
    BasicRoomCheckState s;
    s.type = c.type, s.isGaming = c.gaming, s.full = c.full, s.watch = c.watch, s.open = c.open;
    s.password = "0420";
    std::optional<std::string> given;
    if (c.password) given = c.password;
    auto [message, joinable] = RoomManager::Decide(c.join, given, s);
    EXPECT_EQ(message, c.message) << c.type << " " << c.gaming << c.full << c.watch << c.open;
    EXPECT_EQ(joinable, c.joinable) << message;
  }
}

// Room answers fill the member tables and the rider's seat; a repeated uid refuses the answer
// and leaves everything as it was; the status answer's event id is the hand-over signal.
TEST_F(RoomManagerTest, RoomAnswersAndStatus) {
  ASSERT_EQ(rooms->ParseRoomInfo(RoomAnswer({{9, 1}, {8, 2}, {7, 2}, {6, 3}})), "");
  EXPECT_EQ(rooms->seat, 3);
  EXPECT_EQ(rooms->roomID, 1234);
  EXPECT_EQ(RoomApi::roomManager.roomID, 1234);  // one record
  EXPECT_TRUE(rooms->IsSelfParticipant());
  EXPECT_TRUE(rooms->IsHouseowner());
  EXPECT_EQ(rooms->participantInfoDic.size(), 3u);
  ASSERT_EQ(rooms->watchingInfoList.size(), 1u);
  EXPECT_EQ(rooms->watchingInfoList[0].order, 3);
  EXPECT_EQ(rooms->VoiceRoomId(), "12340");
  EXPECT_FALSE(rooms->basicRoomSettingInfo.shopname.has_value());

  EXPECT_NE(rooms->ParseRoomInfo(RoomAnswer({{9, 1}, {5, 2}, {9, 2}})), "");
  EXPECT_EQ(rooms->participantInfoDic.size(), 3u);
  // A list without the rider keeps the seat.
  ASSERT_EQ(rooms->ParseRoomInfo(RoomAnswer({{9, 1}})), "");
  EXPECT_EQ(rooms->seat, 3);
  EXPECT_FALSE(rooms->IsSelfParticipant());

  rooms->roomState = RoomRoomState::WaitingStart;
  ASSERT_EQ(rooms->ParseRoomState(RoomAnswer({{7, 1}}, 0, 11)), "");
  EXPECT_EQ(rooms->roomState, RoomRoomState::WaitingStart);
  ASSERT_EQ(rooms->ParseRoomState(RoomAnswer({{7, 1}}, 555, 12)), "");
  EXPECT_EQ(rooms->roomState, RoomRoomState::StartGame);
  EXPECT_EQ(rooms->Eid(), 555);
  ASSERT_EQ(rooms->ParseRoomState(RoomAnswer({{7, 1}, {8, 2}}, 556, 13)), "");
  EXPECT_EQ(rooms->Eid(), 555);  // ignored while starting
  EXPECT_EQ(rooms->participantInfoDic.size(), 1u);
  // The status stamp is kept in whole seconds, exactly.
  EXPECT_EQ(engine::KeyValueStore::Get().GetString(RoomManager::kRoomTimeStamp), std::to_string(rooms->localStatusTime));
  EXPECT_TRUE(rooms->CanRejoinRoom());
}

// The detail: a group workout's lead car is eid mod 1000 even without a "regiment"; a later race
// detail keeps that record but nobody is coach in a race.
TEST_F(RoomManagerTest, DetailOfGroupAndRace) {
  json d = {{"eid", 123456}, {"rid", 3}, {"name", "Group"}, {"type", "room_regiment"}, {"room", {{"duration", 60}}},
            {"start_at", 100}, {"allow_speed_device", true}, {"map_id", 601}, {"gvoice_node", "udp://v:1"},
            {"lines", {{{"id", 4}, {"dir", false}}}}};
  ASSERT_EQ(rooms->ParseDetail(d), "");
  ASSERT_TRUE(rooms->detailInfo.regimentInfo);
  EXPECT_EQ(rooms->detailInfo.regimentInfo->virtualCoachID, 456u);
  EXPECT_EQ(rooms->detailInfo.regimentInfo->coach, 0u);
  EXPECT_EQ(rooms->detailInfo.lines, std::vector<int32_t>{4});
  EXPECT_EQ(rooms->detailInfo.directions, std::vector<bool>{false});
  d["type"] = "room_match";
  d["regiment"] = {{"coach", 7}};
  d["eid"] = 1007;
  ASSERT_EQ(rooms->ParseDetail(d), "");
  EXPECT_TRUE(rooms->detailInfo.regimentInfo);
  EXPECT_FALSE(rooms->IsCoach());
  d.erase("map_id");
  EXPECT_NE(rooms->ParseDetail(d), "");
  EXPECT_EQ(rooms->detailInfo.map_id, 601u);
}

// Forgetting the room: the listed fields survive, the keys are zero and the heartbeat stops.
TEST_F(RoomManagerTest, CleanDataKeepsTheSurvivors) {
  ASSERT_EQ(rooms->ParseRoomInfo(RoomAnswer({{7, 1}})), "");
  rooms->clickRoomId = 44;
  rooms->hallItemList.resize(2);
  rooms->isKeepRoom = true;
  rooms->Recover(1234, 9);
  rooms->StartHeartBeatCor();
  ASSERT_TRUE(rooms->HeartBeatRunning());
  rooms->CleanData();
  EXPECT_FALSE(rooms->HeartBeatRunning());
  EXPECT_EQ(rooms->roomID, 0);
  EXPECT_EQ(rooms->seat, 1);
  EXPECT_EQ(rooms->clickRoomId, 44);
  EXPECT_EQ(rooms->hallItemList.size(), 2u);
  EXPECT_FALSE(rooms->isKeepRoom);
  EXPECT_TRUE(rooms->participantInfoDic.empty());
  EXPECT_TRUE(rooms->IsReady());
  auto& kv = engine::KeyValueStore::Get();
  EXPECT_EQ(kv.GetInt(RoomManager::kRoomId, -1), 0);
  EXPECT_EQ(kv.GetInt(RoomManager::kRoomEid, -1), 0);
  // The beat that was in flight is the only one: none goes to room 0.
  Drain();
  loop().RunFor(61);
  Drain();
  EXPECT_TRUE(api.RequestsTo("/api/v2/match/room/0/heartbeat").empty());
}

// Joining through the hall: an open race room asks with the first message; the join posts the
// stored event id, no password and cmd 0, and shows the room page. A protected room opens the
// keypad; a wrong password offers watching, and the server makes the rider a watcher.
TEST_F(RoomManagerTest, HallAndKeypadJoins) {
  const int open = server->CreateRoom(9, 11, "Open race", "1111", 1, 1);
  rooms->ClickRoomHall(open);
  ASSERT_TRUE(Wait([&] { return gc->infoConfirmAlert->IsShown(); }));
  EXPECT_EQ(DialogText(), "<RoomJoinRoomTip1>");
  EXPECT_TRUE(TwoButtons());
  gc->infoConfirmAlert->confirmBtn->Click();
  ASSERT_TRUE(Wait([&] { return roomShown == 1; }));
  auto joins = server->Bodies("join");
  ASSERT_EQ(joins.size(), 1u);
  EXPECT_EQ(joins[0].dump(), R"({"cmd":0,"eid":0,"password":""})");  // parsed: keys sorted
  EXPECT_EQ(api.LastRequest("/api/v2/match/room/" + std::to_string(open) + "/join")->body,
            R"({"eid":0,"password":"","cmd":0})");
  EXPECT_EQ(rooms->roomState, RoomRoomState::WaitingStart);
  EXPECT_EQ(engine::KeyValueStore::Get().GetInt(RoomManager::kRoomId), open);
  EXPECT_EQ(hallClosed, 1);
  EXPECT_EQ(server->MemberType(open, 7), 2);
  rooms->CleanData();

  const int locked = server->CreateRoom(9, 11, "Locked race", "0420", 0, 1);
  rooms->ClickRoomHall(locked);
  ASSERT_TRUE(Wait([&] { return rooms->roomShowType == RoomShowType::InputPassword; }));
  EXPECT_EQ(rooms->clickRoomId, locked);
  EXPECT_TRUE(server->Bodies("join").size() == 1u);
  rooms->ClickRoomInputPassword(locked, "1111");
  ASSERT_TRUE(Wait([&] { return DialogText() == "<RoomJoinRoomTip7>"; }));
  gc->infoConfirmAlert->confirmBtn->Click();
  ASSERT_TRUE(Wait([&] { return server->MemberType(locked, 7) != 0; }));
  Drain();
  EXPECT_EQ(server->MemberType(locked, 7), 3);
  EXPECT_TRUE(rooms->IsWatchingPeople());
  // A watcher is not told the password; the check's password was never sent.
  EXPECT_EQ(rooms->basicRoomSettingInfo.password, "");
  for (const auto& body : server->Bodies("join")) EXPECT_NE(body.value("password", ""), "0420");
}

// Errors of the check and the join: the dialog by code (nothing for codes without a row); a
// dissolved room closes the room page with the dialog's button.
TEST_F(RoomManagerTest, JoinErrorCodes) {
  struct Case {
    int code;
    bool stored;
    const char* text;
  } cases[] = {{404, true, "<RoomDissolved>"}, {420, false, "<RoomNotExist>"}, {405, false, "<RoomInviteNoRoom>"},
               {421, false, "<RoomCanNotWatch>"}, {422, false, "<RoomMatchFull>"}, {423, false, "<RoomPasswordWatch>"},
               {500, false, ""}};
  const int no = server->CreateRoom(9, 11, "Race", "0420", 1, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    gc->infoConfirmAlert->Close(gc->infoConfirmAlert->dialogID);
    engine::KeyValueStore::Get().SetInt(RoomManager::kRoomId, c.stored ? no : 0);
    server->FailNext("checkinfo", c.code);
    const size_t before = api.RequestsTo("/api/v2/match/room/" + std::to_string(no) + "/checkinfo").size();
    rooms->ClickRoomHall(no);
    ASSERT_TRUE(Wait([&] {
      return api.RequestsTo("/api/v2/match/room/" + std::to_string(no) + "/checkinfo").size() > before;
    }));
    Drain();
    loop().RunFrames(2);
    EXPECT_EQ(DialogText(), c.text);
  }
  // The dissolved dialog's button takes a rider on the room page back to the hall.
  shown.push_back(static_cast<int>(UIPageType::RoomUI));
  engine::KeyValueStore::Get().SetInt(RoomManager::kRoomId, no);
  rooms->JoinRoomErrorCode(RoomJoinType::Hall, false, 404, "gone");
  ASSERT_EQ(DialogText(), "<RoomDissolved>");
  gc->infoConfirmAlert->confirmBtn->Click();
  EXPECT_EQ(roomClosed, 1);
}

// An invitation: a rower gets the switch toast and no check; a bicycle rider is asked with the
// invitation's wording and joins with the invitation's password (cmd 1).
TEST_F(RoomManagerTest, InvitationCode) {
  const int no = server->CreateRoom(9, 11, "Invited", "0420", 0, 0);
  const std::string check = "/api/v2/match/room/" + std::to_string(no) + "/checkinfo";
  SceneFlow::connectMode = [] { return ConnectMode::Rower; };
  rooms->CheckCode(RoomJoinType::Code, "881234", "0420", {{"type", 11}, {"no", no}});
  Drain();
  EXPECT_TRUE(api.RequestsTo(check).empty());
  EXPECT_NE(ToastText().find("请切换至自行车模式"), std::string::npos);
  SceneFlow::connectMode = [] { return ConnectMode::Bicycle; };
  rooms->CheckCode(RoomJoinType::Code, "881234", "0420", {{"type", 11}, {"no", no}});
  ASSERT_TRUE(Wait([&] { return gc->infoConfirmAlert->IsShown(); }));
  EXPECT_EQ(DialogText(), "join Invited: <RoomJoinRoomTip1>");
  gc->infoConfirmAlert->confirmBtn->Click();
  ASSERT_TRUE(Wait([&] { return server->MemberType(no, 7) != 0; }));
  EXPECT_EQ(server->MemberType(no, 7), 2);
  EXPECT_EQ(server->Bodies("join").back().value("cmd", -1), 1);
  SceneFlow::connectMode = nullptr;
}

// The entry chain's failures all bring the room back to waiting with the poll resumed once:
// a refused detail, a detail without a route line, and a real-time entry refused twice (the
// retry runs first; the room resumes only after it).
TEST_F(RoomManagerTest, EntryFailuresReturnToWaiting) {
  const int no = server->CreateRoom(7, 11, "Mine", "0420", 0, 1);
  rooms->ClickRoomHall(no);
  ASSERT_TRUE(Wait([&] { return roomShown == 1; }));
  const int eid = server->Start(no);
  rooms->Eid(eid);
  rooms->roomState = RoomRoomState::StartGame;

  server->FailNext("detail", 500);
  rooms->RequestEnterGame();
  EXPECT_TRUE(Overlay());
  ASSERT_TRUE(Wait([&] { return resumed == 1; }));
  EXPECT_EQ(rooms->roomState, RoomRoomState::WaitingStart);
  EXPECT_FALSE(Overlay());

  server->options().lines.clear();
  rooms->roomState = RoomRoomState::StartGame;
  rooms->RequestEnterGame();
  ASSERT_TRUE(Wait([&] { return resumed == 2; }));
  EXPECT_EQ(rooms->roomState, RoomRoomState::WaitingStart);
  EXPECT_TRUE(server->Bodies("entry").empty());
  server->options().lines = {1, 2};

  api.Route("POST", "/api/v3/room/entry", [](const auto&) { return testing::LocalHttpServer::Reply::Json(R"({"code":503})"); });
  rooms->roomState = RoomRoomState::StartGame;
  rooms->RequestEnterGame();
  ASSERT_TRUE(Wait([&] { return api.RequestsTo("/api/v3/room/entry").size() == 2; }));
  ASSERT_TRUE(Wait([&] { return resumed == 3; }));
  loop().RunFor(RoomManager::kEntryGuardSeconds + 1);
  EXPECT_EQ(resumed, 3);
  EXPECT_EQ(rooms->roomState, RoomRoomState::WaitingStart);
  EXPECT_EQ(rideScenes, 0);
  EXPECT_FALSE(Overlay());
}

// The resume manifest's room records: kept by field name, the password only encrypted; a restore
// gives the same room back, and a record that cannot be read changes nothing.
TEST_F(RoomManagerTest, ManifestRecordsRoundTrip) {
  ASSERT_EQ(rooms->ParseRoomInfo(RoomAnswer({{7, 1}, {8, 2}})), "");
  ASSERT_EQ(rooms->ParseDetail({{"eid", 91002}, {"rid", 3}, {"name", "Race"}, {"type", "room_match"},
                                {"room", {{"duration", 60}}}, {"start_at", 100}, {"allow_speed_device", true},
                                {"map_id", 601}, {"gvoice_node", "udp://v:1"},
                                {"lines", {{{"id", 4}, {"dir", true}}}},
                                {"match", {{"distance", 2000}, {"least_time", 900}}}}),
            "");
  rooms->isKeepRoom = true;
  const json detail = rooms->DetailJson(), settings = rooms->SettingsJson(), members = rooms->ParticipantsJson();
  EXPECT_EQ(detail["start_at"], 100);
  EXPECT_EQ(detail["matchInfo"]["leastTime"], 900.0);
  EXPECT_EQ(settings["open"], 0);
  EXPECT_EQ(members["8"]["memberType"], 2);
  EXPECT_EQ((detail.dump() + settings.dump() + members.dump()).find("0420"), std::string::npos);
  rooms->CleanData();
  ASSERT_EQ(rooms->Restore(detail, settings, members, true, 1234, 55, 7), "");
  EXPECT_EQ(rooms->basicRoomSettingInfo.password, "0420");
  EXPECT_EQ(rooms->detailInfo.lines, std::vector<int32_t>{4});
  EXPECT_EQ(rooms->participantInfoDic.size(), 2u);
  EXPECT_EQ(rooms->VoiceRoomId(), "123455");
  EXPECT_TRUE(rooms->IsHouseowner());
  EXPECT_NE(rooms->Restore(json::object(), settings, members, false, 9, 0, 0), "");
  EXPECT_EQ(rooms->roomID, 1234);
  // A number past 64 bits (held as a double) where an integer belongs is refused too.
  for (const char* where : {"/detail/eid", "/detail/rid", "/detail/lines/0", "/settings/limit", "/members/8/uid"}) {
    SCOPED_TRACE(where);
    json records = {{"detail", detail}, {"settings", settings}, {"members", members}};
    records[json::json_pointer(where)] = json::parse("9111111111111111111111");
    EXPECT_NE(rooms->Restore(records["detail"], records["settings"], records["members"], false, 9, 0, 0), "");
    EXPECT_EQ(rooms->roomID, 1234);
    EXPECT_EQ(rooms->participantInfoDic.size(), 2u);
  }
}

// The keypad: a fifth digit is ignored, three digits only toast, four digits join the clicked
// room with the typed password.
TEST_F(RoomManagerTest, PasswordKeypad) {
  const int no = server->CreateRoom(9, 11, "Locked", "0420", 0, 0);
  rooms->clickRoomId = no;
  auto* page = RoomRoomUI::Build(nullptr);
  RoomPasswordUI* pad = page->passwordUI;
  rooms->roomShowType = RoomShowType::InputPassword;
  gc->tinyMsgHub.Publish(ShowRoomRoomMsg{});
  ASSERT_TRUE(pad->gameObject()->activeSelf());
  EXPECT_FALSE(page->roomView->activeSelf());
  for (int d : {0, 4, 2}) ASSERT_TRUE(pad->numButs[d]->Click());
  ASSERT_TRUE(pad->joinBtn->Click());
  EXPECT_EQ(ToastText(), "<RoomPasswordInput>");
  Drain();
  EXPECT_TRUE(server->Bodies("checkinfo").empty());
  for (int d : {0, 9}) ASSERT_TRUE(pad->numButs[d]->Click());
  EXPECT_EQ(pad->Digits(), "0420");
  EXPECT_EQ(pad->showTexts[3]->text, "0");
  ASSERT_TRUE(pad->delBtn->Click());
  ASSERT_TRUE(pad->numButs[0]->Click());
  ASSERT_TRUE(pad->joinBtn->Click());
  ASSERT_TRUE(Wait([&] { return DialogText() == "<RoomJoinRoomTip1>"; }));
  gc->infoConfirmAlert->confirmBtn->Click();
  ASSERT_TRUE(Wait([&] { return server->MemberType(no, 7) != 0; }));
  EXPECT_EQ(server->MemberType(no, 7), 2);
  engine::GameObject::Destroy(page->gameObject());
}

// Seat delays: seats 0 to 2 wait 0.2 s, 3 to 5 1.2 s, 9 waits 3.2 s.
TEST_F(RoomManagerTest, SeatDelays) {
  for (auto [seat, delay] : {std::pair{0, 0.2}, {2, 0.2}, {3, 1.2}, {5, 1.2}, {6, 2.2}, {9, 3.2}})
    EXPECT_DOUBLE_EQ(RoomManager::EnterDelay(seat), delay) << seat;
}

// Leaving: answered with 421 the room is forgotten all the same; a leave that gets no answer
// keeps the room data in LeaveRoom; the heartbeat stops with every leave.
TEST_F(RoomManagerTest, LeaveOutcomes) {
  const int no = server->CreateRoom(9, 11, "Race", "0420", 1, 1);
  rooms->ClickRoomHall(no);
  ASSERT_TRUE(Wait([&] { return gc->infoConfirmAlert->IsShown(); }));
  gc->infoConfirmAlert->confirmBtn->Click();
  ASSERT_TRUE(Wait([&] { return roomShown == 1; }));
  rooms->StartHeartBeatCor();
  server->FailNext("leave", 421);
  rooms->RequestLeaveRoom();
  EXPECT_FALSE(rooms->HeartBeatRunning());
  ASSERT_TRUE(Wait([&] { return rooms->roomState == RoomRoomState::None; }));
  EXPECT_EQ(rooms->roomID, 0);

  ASSERT_EQ(rooms->ParseRoomInfo(RoomAnswer({{7, 1}})), "");
  api.Route("POST", "/api/v2/match/room/1234/leave", [](const auto&) { return testing::LocalHttpServer::Reply::Text("<html>", 502); });
  rooms->RequestLeaveRoom();
  Drain();
  loop().RunFrames(2);
  EXPECT_EQ(rooms->roomState, RoomRoomState::LeaveRoom);
  EXPECT_EQ(rooms->roomID, 1234);
}

// The room page as a seated member sees it: members joining, a watcher taking a seat (told 2 s
// later), a member leaving; the leave question by role; removed from the room: the dialog,
// whose confirmation closes the room.
TEST_F(RoomManagerTest, RoomPageToastsAndLeaving) {
  json dict = *I18N::manager->current_dict;
  dict["RoomPlayerJoin"] = "join {0}";
  dict["RoomPlayerExit"] = "exit {0}";
  dict["RoomPlayerWatch"] = "sits {0}";
  for (const char* k : {"RoomQuitBecauseOfSetting", "Do you want to exit the room?",
                        "If you quit the room, you will lose your seat. Do you want to quit the room?"})
    dict[k] = std::string("<") + k + ">";
  I18N::manager->current_dict = dict;
  std::vector<std::string> toasts;
  RoomRoomUI::toast = [&](const std::string& t) { toasts.push_back(t); };
  auto* page = RoomRoomUI::Build(nullptr);
  const int no = server->CreateRoom(9, 11, "Race", "", 1, 1);
  rooms->ClickRoomHall(no);
  ASSERT_TRUE(Wait([&] { return gc->infoConfirmAlert->IsShown(); }));
  gc->infoConfirmAlert->confirmBtn->Click();
  ASSERT_TRUE(Wait([&] { return roomShown == 1 && page->Polling(); }));
  // The server's stamp moves with a change: the first answer applied takes the snapshot.
  server->SetReady(no, 7, true);
  ASSERT_TRUE(Wait([&] { return !page->preParticipantInfoDic.empty(); }));
  auto poll = [&](double seconds) {
    for (int i = 0; i < seconds * 10; ++i) {
      loop().RunFor(0.1);
      Drain();
    }
  };
  EXPECT_TRUE(toasts.empty());
  server->AddMember(no, 20, false);
  server->AddMember(no, 30, true, 3);
  poll(2);
  EXPECT_EQ(toasts, (std::vector<std::string>{"join Rider 20"}));
  toasts.clear();
  server->RemoveMember(no, 30);
  server->AddMember(no, 30, true, 2);
  poll(1.2);
  EXPECT_TRUE(toasts.empty());
  poll(2);
  EXPECT_EQ(toasts, (std::vector<std::string>{"sits Rider 30"}));
  toasts.clear();
  server->RemoveMember(no, 20);
  poll(2);
  EXPECT_EQ(toasts, (std::vector<std::string>{"exit Rider 20"}));
  // The leave question of a seated member; NO keeps the room.
  page->backBtn->Click();
  EXPECT_EQ(DialogText(), "<If you quit the room, you will lose your seat. Do you want to quit the room?>");
  gc->infoConfirmAlert->cancelBtn->Click();
  EXPECT_TRUE(server->Bodies("leave").empty());
  // The seat is lost (the server moved the rider to the watchers): the dialog; confirming
  // closes the room without a request.
  server->RemoveMember(no, 7);
  server->AddMember(no, 7, false, 3);
  poll(2);
  EXPECT_EQ(DialogText(), "<RoomQuitBecauseOfSetting>");
  gc->infoConfirmAlert->confirmBtn->Click();
  EXPECT_GE(roomClosed, 1);
  EXPECT_FALSE(page->Polling());
  EXPECT_TRUE(server->Bodies("leave").empty());
  RoomRoomUI::toast = nullptr;
  engine::GameObject::Destroy(page->gameObject());
}

// Back while the network is unreachable: no question and no request, the room closes at once.
TEST_F(RoomManagerTest, WithoutTheNetworkBackLeavesTheRoomAtOnce) {
  auto* page = RoomRoomUI::Build(nullptr);
  const int no = server->CreateRoom(9, 11, "Race", "", 1, 1);
  rooms->ClickRoomHall(no);
  ASSERT_TRUE(Wait([&] { return gc->infoConfirmAlert->IsShown(); }));
  gc->infoConfirmAlert->confirmBtn->Click();
  ASSERT_TRUE(Wait([&] { return roomShown == 1 && page->Polling(); }));
  const int closedBefore = roomClosed;
  engine::Reachability::SetReachable(false);
  page->backBtn->Click();
  engine::Reachability::SetReachable(true);
  EXPECT_FALSE(gc->infoConfirmAlert->IsShown());
  EXPECT_GT(roomClosed, closedBefore);
  EXPECT_FALSE(page->Polling());
  Drain();
  EXPECT_TRUE(server->Bodies("leave").empty());
  engine::GameObject::Destroy(page->gameObject());
}

}  // namespace
}  // namespace quorin

namespace quorin {
namespace {

// A real route's file read only while its entry still wants it: one that comes after the entry
// ended replaces no route data and calls neither the entry nor its failure.
TEST_F(RoomManagerTest, ARouteFileThatComesAfterItsEntryEndedIsNotRead) {
  const auto saved = EventApi::eventHooks;
  Util::ByteParamFunction deliver;
  int reads = 0;
  EventApi::eventHooks.getEventFitData = [&](int64_t, const std::string&, const std::string&,
                                             Util::ByteParamFunction succ, Util::NoneParamFunction) {
    deliver = std::move(succ);
  };
  EventApi::eventHooks.parseRouteData = [&](const std::vector<uint8_t>&) {
    ++reads;
    return std::string();
  };
  rooms->detailInfo.isFitLine = true;
  for (bool stillWanted : {false, true}) {
    int loaded = 0, failed = 0;
    bool wanted = true;
    rooms->LoadRoute([&] { ++loaded; }, [&] { ++failed; }, [&] { return wanted; });
    ASSERT_TRUE(deliver);
    wanted = stillWanted;  // the entry ended (its guard ran out, or the rider left) meanwhile
    deliver({1, 2, 3});
    EXPECT_EQ(reads, stillWanted ? 1 : 0);
    EXPECT_EQ(loaded, stillWanted ? 1 : 0);
    EXPECT_EQ(failed, 0);
    deliver = nullptr;
  }
  EventApi::eventHooks = saved;
}

}  // namespace
}  // namespace quorin
