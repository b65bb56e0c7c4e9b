// The rower room's flows against the local rower-room server: the join decision, the refusal
// dialogs by code, the bot toasts, one race entry at a time and its failure, the ranks; the room
// page's seats and notices; the settings panel's defaults and locks.
#include <gtest/gtest.h>

#include "engine/plugins/permission/SimPermissions.h"
#include "engine/plugins/voice/SimVoiceEngine.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/image/Image.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/WarningAlert.h"
#include "net/api/ApiTestSupport.h"
#include "net/api/RoomMessages.h"
#include "net/pictures/AvatarDownload.h"
#include "net/pictures/ImageCache.h"
#include "foundation/StringExtension.h"
#include "foundation/UtilText.h"
#include "rowing/rooms/RowerRoomHallUI.h"
#include "rowing/rooms/RowerRoomManager.h"
#include "rowing/rooms/RowerRoomPanels.h"
#include "rowing/rooms/RowerRoomUI.h"
#include "shell/I18N.h"
#include "services/voice/VoiceManager.h"
#include "local/servers/RowerRoomServer.h"

namespace quorin {
namespace {

using nlohmann::json;
using K = RowerRoomMemberType;

constexpr uint32_t kMe = 7;

class RowerRoomFlowTest : public api_test::ApiTest {
 protected:
  void SetUp() override {
    RowerRoomManager::InstallSlot();
    engine::SimVoiceEngine::Install();
    ManagerSlots::Install(22, "voiceMan", [] { return std::make_unique<VoiceManager>(); });
    ApiTest::SetUp();
    engine::SimPermissions::SetGranted("android.permission.RECORD_AUDIO", true);
    RowerRoomManager::selfId = [] { return kMe; };
    RowerRoomManager::localSeconds = [this] { return static_cast<int64_t>(1'700'000'000 + loop().Time()); };
    server = std::make_unique<testing::RowerRoomServer>(api, [](const std::string& t) -> uint32_t {
      return t.empty() ? 0 : kMe;
    });
    rooms = RowerRoomManager::Instance();
    json dict = json::object();
    for (const char* k : {"RowerRoomDissolved", "RowerRoomNotExist", "RowerRoomInviteNoRoom", "RowerRoomCanNotWatch",
                          "RowerRoomMatchFull", "RowerRoomPasswordWatch", "RowerRoomFull", "RowerRoomRebotAddError",
                          "Error on the server side. Please try again later.", "RowerRoomJoinRoomTip1",
                          "RowerRoomJoinRoomTip2", "RowerRoomJoinRoomTip5", "RowerRoomQuitBecauseOfSetting",
                          "RowerRoomPlayerExit", "RowerRoomOwnerChangeSetting", "Reconnect?",
                          "RowerRoomHallRefresh"})
      dict[k] = std::string("<") + k + ">";
    dict["RowerRoomPlayerExit"] = "<exit {0}>";
    dict["RowerRoomPlayerWatch"] = "<seated {0}>";
    dict["RowerRoomPlayerYou"] = "<you sit>";
    I18N::manager->current_dict = dict;
    RowerRoomRoomUI::toast = [this](const std::string& t) { toasts.push_back(t); };
  }
  void TearDown() override {
    RowerRoomRoomUI::toast = nullptr;
    if (page) engine::GameObject::Destroy(page->gameObject());
    loop().RunFrames(1);
    RowerRoomManager::selfId = nullptr;
    RowerRoomManager::localSeconds = nullptr;
    ApiTest::TearDown();
    server.reset();
    ManagerSlots::Uninstall(22);
    engine::SimVoiceEngine::Uninstall();
  }
  std::string DialogText() { return gc->infoConfirmAlert->IsShown() ? gc->infoConfirmAlert->contentText->text : ""; }
  std::string ToastText() {
    auto* w = gc->fullScreenWarningAlert;
    return w && w->warningText ? w->warningText->text : "";
  }
  // A room answer read into the manager: `seated` members (the first the owner), `limit` seats.
  void Seat(std::vector<uint32_t> seated, int limit, std::vector<uint32_t> watchers = {}) {
    json players = json::array();
    for (size_t i = 0; i < seated.size(); ++i) players.push_back({{"uid", seated[i]}, {"type", i == 0 ? 1 : 2}, {"ready", 1}});
    for (auto w : watchers) players.push_back({{"uid", w}, {"type", 3}, {"ready", 0}});
    json answer = {{"owner", seated.empty() ? 0 : seated[0]}, {"eid", 0}, {"no", 57}, {"code", "770057"},
                   {"room", {{"type", 1}, {"map_id", 9}, {"did", 1}, {"open", 1}, {"watch", 1}, {"limit", limit},
                             {"name", "Morning row"}}},
                   {"players", players}};
    ASSERT_EQ(rooms->ParseRoomInfo(answer), "");
  }
  std::vector<K> SeatKinds() {
    std::vector<K> out;
    for (auto* s : page->rowerRoomRoomUI->Seats()) out.push_back(s->_item.memberType);
    return out;
  }

  std::unique_ptr<testing::RowerRoomServer> server;
  RowerRoomManager* rooms = nullptr;
  RowerRoomUI* page = nullptr;
  std::vector<std::string> toasts;
};

// The decision: running, full and password rows; a typed password only counts as given.
TEST(RowerRoomDecision, TipAndWhetherTheRiderMayJoin) {
  struct Case {
    bool gaming, full;
    int open, watch;
    RoomJoinType join;
    std::string typed, tip;
    bool may;
  };
  const Case cases[] = {
      {true, false, 1, 1, RoomJoinType::Hall, "", "RowerRoomJoinRoomTip2", true},
      {true, false, 1, 2, RoomJoinType::Code, "", "RowerRoomJoinRoomTip3", false},
      {true, false, 1, 2, RoomJoinType::Hall, "", "RowerRoomJoinRoomTip4", false},
      {false, true, 2, 1, RoomJoinType::Hall, "1234", "RowerRoomJoinRoomTip5", true},
      {false, true, 1, 2, RoomJoinType::Hall, "", "RowerRoomJoinRoomTip6", false},
      {false, false, 1, 2, RoomJoinType::Hall, "", "RowerRoomJoinRoomTip1", true},
      {false, false, 2, 2, RoomJoinType::Password, "0420", "RowerRoomJoinRoomTip1", true},
      {false, false, 2, 1, RoomJoinType::Code, "", "RowerRoomJoinRoomTip7", true},
      {false, false, 2, 2, RoomJoinType::Code, "", "RowerRoomJoinRoomTip8", false},
  };
  for (const auto& c : cases) {
    RoomCheckState s;
    s.isGaming = c.gaming, s.full = c.full, s.open = c.open, s.watch = c.watch;
    auto [tip, may] = RowerRoomManager::Decide(c.join, c.typed, s);
    EXPECT_EQ(tip, c.tip) << c.gaming << c.full << c.open << c.watch;
    EXPECT_EQ(may, c.may) << c.tip;
  }
}

// A refused join shows the dialog of its code; a room that is gone reads "dissolved" once the
// rider sat in a room before; codes without a row show nothing.
TEST_F(RowerRoomFlowTest, JoinRefusalsShowTheDialogOfTheirCode) {
  const int no = server->CreateRoom(2001, "Dawn race", "", 1, 1);
  struct Case {
    int code;
    int storedRoom;
    std::string text;
  };
  const Case cases[] = {{404, 0, "<RowerRoomNotExist>"}, {420, 0, "<RowerRoomNotExist>"},
                        {420, 57, "<RowerRoomDissolved>"}, {405, 0, "<RowerRoomInviteNoRoom>"},
                        {421, 0, "<RowerRoomCanNotWatch>"}, {422, 0, "<RowerRoomMatchFull>"},
                        {423, 0, "<RowerRoomPasswordWatch>"}, {499, 0, ""}};
  for (const auto& c : cases) {
    engine::KeyValueStore::Get().SetInt(RowerRoomManager::kRoomIdKey, c.storedRoom);
    server->FailNext("join", c.code);
    RoomCheckState s;
    s.no = no;
    rooms->RequestJoinRoom(RoomJoinType::Hall, no, "", s);
    ASSERT_TRUE(Drain());
    loop().RunFrames(2);
    EXPECT_EQ(DialogText(), c.text) << c.code;
    if (gc->infoConfirmAlert->IsShown()) gc->infoConfirmAlert->confirmBtn->Press();
    loop().RunFrames(2);
  }
  EXPECT_EQ(server->MemberType(no, kMe), 0);
}

// Bots: a full room and other codes toast; a bot that was added is true.
TEST_F(RowerRoomFlowTest, AddingABotToastsTheRefusalsCode) {
  rooms->roomID = server->CreateRoom(kMe, "Mine", "", 1, 1, 2);
  struct Case {
    int failCode;
    bool ok;
    std::string toast;
  };
  const Case cases[] = {{0, true, ""}, {0, false, "<RowerRoomFull>"},  // two seats: the owner and the bot
                        {425, false, "<RowerRoomRebotAddError>"},
                        {422, false, "<Error on the server side. Please try again later.>"}};
  for (const auto& c : cases) {
    if (c.failCode) server->FailNext("addbot", c.failCode);
    std::optional<bool> ok;
    engine::StartDetached([](RowerRoomManager* r, std::optional<bool>* out) -> engine::Task<void> {
      *out = co_await r->RequestAddRebot(1);
    }(rooms, &ok));
    ASSERT_TRUE(Wait([&] { return ok.has_value(); }));
    EXPECT_EQ(*ok, c.ok) << c.failCode;
    if (!c.toast.empty()) {
      EXPECT_EQ(ToastText(), c.toast) << c.failCode;
    }
    loop().RunFor(2.5);  // the toast goes
  }
  EXPECT_EQ(server->Bots(rooms->roomID).size(), 1u);
}

// The race is entered once: a second call while the first runs sends nothing; a race detail
// that fails returns the room to waiting and asks the page to poll again.
TEST_F(RowerRoomFlowTest, OneEntryAtATimeAndAFailedDetailResumesThePoll) {
  int resumed = 0;
  auto token = gc->tinyMsgHub.Subscribe<RowerRoomStartRoomStatus>([&](const auto&) { ++resumed; });
  rooms->roomID = server->CreateRoom(kMe, "Mine", "", 1, 1);
  rooms->roomState = RowerRoomRoomState::StartGame;
  server->FailNext("detail", 500);
  rooms->RequestEnterGame(rooms->roomID, 95001);
  rooms->RequestEnterGame(rooms->roomID, 95001);
  EXPECT_TRUE(rooms->Entering());
  ASSERT_TRUE(Wait([&] { return !rooms->Entering(); }));
  EXPECT_EQ(server->Bodies("detail").size(), 1u);
  EXPECT_EQ(rooms->roomState, RowerRoomRoomState::WaitingStart);
  EXPECT_EQ(resumed, 1);
  EXPECT_FALSE(rooms->isKeepRowerRoom);
  gc->tinyMsgHub.Unsubscribe(token);
}

// An entry that the session's entry guard would drop waits for the guard instead: it is still
// running while the guard holds and ends (here refused: no session) once it is released.
TEST_F(RowerRoomFlowTest, AnEntryWaitsForTheSessionsEntryGuard) {
  rooms->roomID = server->CreateRoom(kMe, "Mine", "", 1, 1);
  server->AddMember(rooms->roomID, 8, true);
  const int eid = server->Start(rooms->roomID);
  rooms->roomState = RowerRoomRoomState::StartGame;
  gc->inRequestEnterRoom = true;
  rooms->RequestEnterGame(rooms->roomID, eid);
  ASSERT_TRUE(Drain());
  loop().RunFor(3);
  EXPECT_TRUE(rooms->Entering());
  EXPECT_EQ(server->Bodies("detail").size(), 1u);
  EXPECT_EQ(rooms->detailInfo.eid, eid);
  EXPECT_EQ(rooms->roomState, RowerRoomRoomState::StartGame);
  gc->inRequestEnterRoom = false;
  ASSERT_TRUE(Wait([&] { return !rooms->Entering(); }));
  EXPECT_NE(rooms->roomState, RowerRoomRoomState::StartGame);  // entered or back to waiting, never stuck
}

// The hall: rows reused, made and removed as the list changes; a racing room shows its state;
// refresh toasts and greys for 2 s; a second tap on one row within a second checks once.
TEST_F(RowerRoomFlowTest, HallRowsFollowTheListRefreshGreysAndRepeatedTapsCheckOnce) {
  std::vector<int> nos;
  for (int i = 0; i < 5; ++i) nos.push_back(server->CreateRoom(2001 + i, "Room " + std::to_string(i), "", 1, 1));
  auto* hall = RowerRoomHallUI::Build(nullptr);
  hall->StartUpdateRoomStatus();
  ASSERT_TRUE(Wait([&] { return hall->Rows().size() == 5; }));
  RowerRoomHallItem* first = hall->Rows()[0];
  for (int i = 3; i < 5; ++i) server->Dissolve(nos[static_cast<size_t>(i)]);
  server->AddMember(nos[1], 8, true);
  server->Start(nos[1]);
  loop().RunFor(10.5);  // the next poll
  ASSERT_TRUE(Wait([&] { return hall->Rows().size() == 3; }));
  EXPECT_EQ(hall->Rows()[0], first);  // reused
  EXPECT_EQ(hall->RowTexts(), (std::vector<std::string>{"个人竞速赛｜500m|Room 0|Rower 2001|1/4",
                                                        "个人竞速赛｜500m|Room 1|Rower 2002|racing",
                                                        "个人竞速赛｜500m|Room 2|Rower 2003|1/4"}));
  // Refresh: the toast, the grey button for 2 s.
  ASSERT_TRUE(hall->refresh->Click());
  EXPECT_EQ(ToastText(), "<RowerRoomHallRefresh>");
  EXPECT_TRUE(hall->refreshDis->activeSelf());
  EXPECT_FALSE(hall->refresh->gameObject()->activeSelf());
  loop().RunFor(2.1);
  EXPECT_FALSE(hall->refreshDis->activeSelf());
  EXPECT_TRUE(hall->refresh->gameObject()->activeSelf());
  // The tabs' highlight slides under the password tab and back, with its corners.
  RowerRoomHallSwitchAnim* anim = hall->switchAnim;
  ASSERT_NE(anim, nullptr);
  EXPECT_EQ(anim->activeToggleIndex, 0);
  ASSERT_TRUE(hall->tabs[2]->Click());
  loop().RunFor(0.3);
  EXPECT_EQ(anim->activeToggleIndex, 2);
  EXPECT_EQ(anim->preActiveToggleIndex, 0);
  EXPECT_EQ(anim->cornerRadii, (std::array<float, 4>{0, 4, 4, 0}));
  EXPECT_FLOAT_EQ(anim->toggleBg->transform().localPosition().x, hall->tabs[2]->gameObject()->transform().localPosition().x);
  EXPECT_EQ(anim->targetTexts[2]->color, anim->targetTextEndColor);
  EXPECT_EQ(anim->targetTexts[0]->color, anim->targetTextStartColor);
  ASSERT_TRUE(hall->tabs[0]->Click());
  loop().RunFor(0.3);
  EXPECT_EQ(anim->cornerRadii, (std::array<float, 4>{4, 0, 0, 4}));
  EXPECT_EQ(anim->slides, 2);
  ASSERT_TRUE(Wait([&] { return hall->Rows().size() == 3; }));
  // Taps: the same row twice half a second apart checks once; another row at once is taken.
  ASSERT_TRUE(Drain());
  const size_t before = server->Bodies("checkinfo").size();
  hall->Rows()[0]->Tap();
  loop().RunFor(0.5);
  hall->Rows()[0]->Tap();
  hall->Rows()[2]->Tap();
  ASSERT_TRUE(Drain());
  loop().RunFrames(3);
  EXPECT_EQ(server->Bodies("checkinfo").size(), before + 2);
  engine::GameObject::Destroy(hall->gameObject());
}

// The ranks: a row without an avatar is kept; without `my` the own row is none.
TEST_F(RowerRoomFlowTest, RanksKeepRowsWithoutAvatarAndNoOwnRowWithoutMy) {
  json answer = {{"ranks", {{{"rank", 1}, {"uid", 8}, {"name", "A"}, {"score", 412.5}, {"strokes", 190}},
                            {{"rank", 2}, {"uid", 7}, {"name", "B"}, {"aid", "P1"}, {"score", 0}, {"strokes", 0}}}}};
  rooms->myRank = UnlimitSceneRankInfo{};
  ASSERT_EQ(rooms->Parse(answer), "");
  ASSERT_EQ(rooms->UnlimitRankList.size(), 2u);
  EXPECT_EQ(rooms->UnlimitRankList[0].aid, "");
  EXPECT_FLOAT_EQ(rooms->UnlimitRankList[0].score, 412.5f);
  EXPECT_EQ(rooms->UnlimitRankList[0].strokeCount, 190);
  EXPECT_FALSE(rooms->myRank.has_value());
  // A row without strokes stops the parse: the rows before it stay.
  answer["ranks"][1].erase("strokes");
  EXPECT_NE(rooms->Parse(answer), "");
  EXPECT_EQ(rooms->UnlimitRankList.size(), 1u);
}

// Seats: max(8, limit) with empty seats up to the limit and unavailable ones after it.
TEST_F(RowerRoomFlowTest, SeatsFillUpToTheLimitThenStandUnavailable) {
  page = RowerRoomUI::Build(nullptr);
  struct Case {
    std::vector<uint32_t> seated;
    int limit;
    std::vector<K> kinds;
  };
  const Case cases[] = {
      {{kMe, 8}, 4, {K::Houseowner, K::Participant, K::WaitBlank, K::WaitBlank, K::Disable, K::Disable, K::Disable, K::Disable}},
      {{kMe, 8, 9}, 10,
       {K::Houseowner, K::Participant, K::Participant, K::WaitBlank, K::WaitBlank, K::WaitBlank, K::WaitBlank,
        K::WaitBlank, K::WaitBlank, K::WaitBlank}},
  };
  for (const auto& c : cases) {
    ASSERT_NO_FATAL_FAILURE(Seat(c.seated, c.limit));
    page->rowerRoomRoomUI->UpdateUI();
    EXPECT_EQ(SeatKinds(), c.kinds) << c.limit;
    const auto& seats = page->rowerRoomRoomUI->Seats();
    EXPECT_EQ(seats[3]->number->text, "4");
    EXPECT_EQ(seats.back()->number->text, c.limit >= 8 ? std::to_string(c.limit) : "");
    EXPECT_EQ(seats.back()->disableGO->activeSelf(), c.limit < 8);
  }
}

// Notices: a rider who lost his seat when the owner lowered the limit is asked to leave, and the
// others get no exit toasts then; a member who leaves otherwise is announced by name.
TEST_F(RowerRoomFlowTest, ASeatLostToALowerLimitAsksToLeaveOthersLeavingAreNamed) {
  page = RowerRoomUI::Build(nullptr);
  RowerRoomRoomUI* room = page->rowerRoomRoomUI;
  ASSERT_NO_FATAL_FAILURE(Seat({2001, kMe, 8}, 4));
  room->preParticipantInfoDic = rooms->participantInfoDic;
  room->UpdateTip();
  // Member 8 leaves: named.
  rooms->memberInfos[8].memberName = "Bo";
  ASSERT_NO_FATAL_FAILURE(Seat({2001, kMe}, 4));
  room->UpdateTip();
  EXPECT_EQ(toasts, (std::vector<std::string>{"<exit Bo>"}));
  // The limit goes down to 1 and the rider watches now: asked to leave, nobody named.
  ASSERT_NO_FATAL_FAILURE(Seat({2001}, 1, {kMe}));
  room->UpdateTip();
  loop().RunFrames(2);
  EXPECT_EQ(DialogText(), "<RowerRoomQuitBecauseOfSetting>");
  EXPECT_EQ(toasts.size(), 1u);
  gc->infoConfirmAlert->confirmBtn->Press();  // (leaving needs a page shown: nothing more here)
  loop().RunFrames(2);
  // Put out of the room altogether: one question for the answer, not one per reason.
  ASSERT_NO_FATAL_FAILURE(Seat({2001, kMe}, 4));
  room->UpdateTip();
  ASSERT_NO_FATAL_FAILURE(Seat({2001}, 4));
  const int shownBefore = gc->infoConfirmAlert->dialogID;
  room->UpdateTip();
  loop().RunFrames(2);
  EXPECT_EQ(DialogText(), "<RowerRoomQuitBecauseOfSetting>");
  EXPECT_EQ(gc->infoConfirmAlert->dialogID, shownBefore + 1);
}

// Without an answer the room page asks for 300 s, then offers to leave once and stops asking.
TEST_F(RowerRoomFlowTest, StatusAnswersThatStopFor300SecondsEndThePollWithTheLeaveQuestion) {
  page = RowerRoomUI::Build(nullptr);
  RowerRoomRoomUI* room = page->rowerRoomRoomUI;
  rooms->roomID = server->CreateRoom(2001, "Not mine", "", 1, 1);  // answered 403: never applied
  rooms->roomState = RowerRoomRoomState::WaitingStart;
  const int shownBefore = gc->infoConfirmAlert->dialogID;
  room->StartUpdateRoomStatus();
  const double t0 = loop().Time();
  // Each second's answer comes over loopback: it is waited for without moving the clock, so how
  // often the page asks does not depend on how fast the machine answers.
  for (int second = 0; second < 298; ++second) {
    loop().RunFor(1);
    ASSERT_TRUE(loop().RunUntilFrozen([] { return engine::WebRequest::PendingCount() == 0; }, 10)) << second;
  }
  EXPECT_TRUE(room->Polling());
  EXPECT_EQ(gc->infoConfirmAlert->dialogID, shownBefore);
  const size_t asked = server->Bodies("status").size();
  // Once a second while no answer is out.
  EXPECT_GE(asked, 250u);
  ASSERT_TRUE(loop().RunUntil([&] { return !room->Polling(); }, 30));
  EXPECT_GE(loop().Time() - t0, 300);
  EXPECT_EQ(DialogText(), "<RowerRoomQuitBecauseOfSetting>");
  EXPECT_EQ(gc->infoConfirmAlert->dialogID, shownBefore + 1);
  ASSERT_TRUE(Drain());
  const size_t total = server->Bodies("status").size();
  loop().RunFor(5);
  EXPECT_EQ(server->Bodies("status").size(), total);
}

// A voice join the service refuses offers to reconnect; a reconnect refused again is not taken
// as joined: the buttons stay disabled and the microphone asks again.
TEST_F(RowerRoomFlowTest, ARefusedVoiceJoinIsNotTakenAsJoinedAfterReconnect) {
  page = RowerRoomUI::Build(nullptr);
  RowerRoomRoomUI* room = page->rowerRoomRoomUI;
  auto* voice = VoiceManager::instance;
  ASSERT_NE(voice, nullptr);
  rooms->roomID = 57;
  voice->gvoice_node = "127.0.0.1:1";  // no voice server answers there
  room->ConnectGVoice();
  ASSERT_TRUE(Wait([&] { return DialogText() == "<Reconnect?>"; }));
  EXPECT_FALSE(room->joinGVoice);
  ASSERT_TRUE(gc->infoConfirmAlert->confirmBtn->Press());  // "OK": the join fails again
  loop().RunFor(3);
  EXPECT_FALSE(room->joinGVoice);
  EXPECT_FALSE(room->micBtn->interactable());
  EXPECT_FALSE(room->speakerBtn->interactable());
  if (gc->infoConfirmAlert->IsShown()) gc->infoConfirmAlert->cancelBtn->Press();
  loop().RunFrames(2);
  room->micBtn->SetInteractable(true);
  ASSERT_TRUE(room->micBtn->Click());  // the microphone without a voice room asks again
  EXPECT_EQ(DialogText(), "<Reconnect?>");
}

// A watcher who takes a seat: the rider himself is told at once, the seated others 2 s after the
// name is known.
TEST_F(RowerRoomFlowTest, AWatcherTakingASeatIsAnnouncedToTheSeatedTwoSecondsLater) {
  page = RowerRoomUI::Build(nullptr);
  RowerRoomRoomUI* room = page->rowerRoomRoomUI;
  rooms->memberInfos[9].memberName = "Cy";
  ASSERT_NO_FATAL_FAILURE(Seat({2001, kMe}, 4, {9}));
  room->preParticipantInfoDic = rooms->participantInfoDic;
  room->preWatchingInfoDic = rooms->watchingInfoDic;
  ASSERT_NO_FATAL_FAILURE(Seat({2001, kMe, 9}, 4));
  room->UpdateTip();
  loop().RunFor(1.5);
  EXPECT_TRUE(toasts.empty());
  loop().RunFor(1);
  EXPECT_EQ(toasts, (std::vector<std::string>{"<seated Cy>"}));
  // The rider himself leaves watching for a seat.
  toasts.clear();
  ASSERT_NO_FATAL_FAILURE(Seat({2001, 9}, 4, {kMe}));
  room->preParticipantInfoDic = rooms->participantInfoDic;
  room->preWatchingInfoDic = rooms->watchingInfoDic;
  ASSERT_NO_FATAL_FAILURE(Seat({2001, 9, kMe}, 4));
  room->UpdateTip();
  EXPECT_EQ(toasts, (std::vector<std::string>{"<you sit>"}));
}

// Settings: creating offers the first map and distance with 1, 1 and 4; changing after a race
// locks public/password and watching; a number of rowers not offered stays as the room has it.
TEST_F(RowerRoomFlowTest, SettingsDefaultsLocksAfterARaceAndAnUnofferedLimitKept) {
  auto* panel = RowerRoomSettingUI::Build(nullptr);
  rooms->roomShowType = RoomShowType::CreateRoom;
  rooms->settingBefore.map_id = 77;  // not offered
  panel->initServerSettingPage();
  ASSERT_TRUE(Wait([&] { return panel->Maps().size() == 2; }));
  const RoomSettingBefore& s = rooms->settingBefore;
  EXPECT_EQ(s.Body(), R"({"type":1,"map_id":9,"did":1,"open":1,"watch":1,"limit":4})");
  EXPECT_TRUE(RowerRoomSettingUI::ToggleOf(panel->peopleNumberToggleGroup, 4)->isOn());
  // After a race of the room: only the number of rowers may change.
  ASSERT_NO_FATAL_FAILURE(Seat({kMe}, 5));
  rooms->roomSettingInfo.did = 3;
  rooms->Eid(95001);
  rooms->roomShowType = RoomShowType::ModifySetting;
  panel->initServerSettingPage();
  ASSERT_TRUE(Wait([&] { return s.did == 3; }));
  EXPECT_EQ(s.limit, 5);
  EXPECT_FALSE(RowerRoomSettingUI::ToggleOf(panel->roomTypeToggleGroup, 1)->interactable());
  EXPECT_FALSE(RowerRoomSettingUI::ToggleOf(panel->watchTypeToggleGroup, 1)->interactable());
  EXPECT_TRUE(RowerRoomSettingUI::ToggleOf(panel->peopleNumberToggleGroup, 6)->interactable());
  for (int v : RowerRoomSettingUI::kLimits) EXPECT_FALSE(RowerRoomSettingUI::ToggleOf(panel->peopleNumberToggleGroup, v)->isOn());
  engine::GameObject::Destroy(panel->gameObject());
}

// Pictures: hall rows download the room's cover; seats and watchers show the member's avatar
// and the name cut to 100 and 160 pixels.
TEST_F(RowerRoomFlowTest, RowsShowCoversAvatarsAndNamesCutToTheirWidths) {
  const std::string png = engine::Image(8, 8, engine::Color32{200, 40, 40, 255}).EncodeToPNG();
  for (const char* path : {"/pictures/cover.png", "/pictures/P50007.png"})
    api.Route("GET", path, [png](const testing::LocalHttpServer::Request&) {
      testing::LocalHttpServer::Reply r;
      r.body = png;
      r.contentType = "image/png";
      return r;
    });
  AvatarDownload::avatarResourceDic["P50007"] = {api.BaseUrl() + "/pictures/P50007.png", StringExtension::ConvertToMD5(png)};
  server->options().coverImage = api.BaseUrl() + "/pictures/cover.png";
  server->CreateRoom(2001, "Lake", "", 1, 1);
  auto* hall = RowerRoomHallUI::Build(nullptr);
  hall->StartUpdateRoomStatus();
  ASSERT_TRUE(Wait([&] { return hall->Rows().size() == 1 && PictureHolder::SpriteOf(hall->Rows()[0]->coverImage); }));
  EXPECT_EQ(PictureHolder::SpriteOf(hall->Rows()[0]->coverImage)->texture->image().GetPixel(2, 2),
            (engine::Color32{200, 40, 40, 255}));
  engine::GameObject::Destroy(hall->gameObject());

  const std::string longName = "Alexandrina Catherine Longfellow";
  rooms->memberInfos[2001] = {.uid = 2001, .memberName = longName, .aid = "P50007"};
  rooms->memberInfos[9] = {.uid = 9, .memberName = longName, .aid = "P50007"};
  rooms->memberInfos[kMe] = {.uid = kMe, .memberName = "Bo", .aid = "P50007"};
  page = RowerRoomUI::Build(nullptr);
  ASSERT_NO_FATAL_FAILURE(Seat({2001, kMe}, 4, {9}));
  page->rowerRoomRoomUI->UpdateUI();
  RowerRoomParticipantItem* owner = page->rowerRoomRoomUI->Seats()[0];
  RowerRoomParticipantItem* me = page->rowerRoomRoomUI->Seats()[1];
  ASSERT_TRUE(Wait([&] { return PictureHolder::SpriteOf(owner->otherAvatar) && PictureHolder::SpriteOf(me->selfAvatar); }));
  const std::string cut = owner->otherName->text;
  EXPECT_LT(cut.size(), longName.size());
  EXPECT_EQ(cut.substr(cut.size() - 3), "...");
  EXPECT_EQ(longName.rfind(cut.substr(0, cut.size() - 3), 0), 0u);
  EXPECT_LT(Util::GetNumString(owner->otherName, cut.substr(0, cut.size() - 3)), RowerRoomRoomUI::kSeatNameWidth);
  EXPECT_EQ(me->selfName->text, "Bo");
  ASSERT_EQ(page->rowerRoomRoomUI->Watchers().size(), 1u);
  RowerRoomWatchingItem* watcher = page->rowerRoomRoomUI->Watchers()[0];
  ASSERT_TRUE(Wait([&] { return PictureHolder::SpriteOf(watcher->otherAvatar) != nullptr; }));
  // The watcher row is wider: more of the name stays.
  EXPECT_GT(watcher->otherName->text.size(), cut.size());
  EXPECT_EQ(watcher->otherName->text.substr(watcher->otherName->text.size() - 3), "...");
}

// The second bot panel adds a bot of the chosen level; the task rows behave as hall rows and,
// never filled, ignore a tap.
TEST_F(RowerRoomFlowTest, TheSecondBotPanelAddsABotAndUnfilledTaskRowsIgnoreTaps) {
  rooms->roomID = server->CreateRoom(kMe, "Mine", "", 1, 1, 4);
  auto* panel = RoomMachineUI::Build(nullptr);
  ASSERT_TRUE(panel->LevelToggle(2)->Click());
  EXPECT_EQ(panel->addRebotLevel, 2);
  ASSERT_TRUE(panel->addButton->Click());
  ASSERT_TRUE(Wait([&] { return server->Bots(rooms->roomID).size() == 1; }));
  ASSERT_TRUE(Wait([&] { return !panel->gameObject()->activeSelf(); }));
  EXPECT_EQ(server->Bodies("addbot").back(), (json{{"level", 2}}));
  EXPECT_EQ(panel->addRebotLevel, 0);  // reset for the next opening
  engine::GameObject::Destroy(panel->gameObject());

  auto row = engine::GameObject::Create("TaskProgressItem");
  auto* item = row->AddComponent<TaskProgressItem>();
  const size_t before = server->Bodies("checkinfo").size();
  item->Tap();
  ASSERT_TRUE(Drain());
  EXPECT_EQ(server->Bodies("checkinfo").size(), before);
  HallItemData data;
  data.no = 42;
  EXPECT_FALSE(item->IsEqual(data));
}

}  // namespace
}  // namespace quorin
