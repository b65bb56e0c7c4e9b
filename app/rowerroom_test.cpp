// Rower rooms end to end on the local services, as rowers would: a rower creates a password room
// from the hall, a scripted rower joins and gets ready, a bot is chosen, the owner starts, the
// race is rowed on the simulated rower in the rowing race scene in the lane the entry handed
// out with a heartbeat every 30 s, the rower comes home into the room and leaves it; a password
// room admits only the right password; an invitation on the clipboard brings the decision.
#include <gtest/gtest.h>

#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <atomic>
#include <sstream>

#include "app/RowRaceTestSupport.h"
#include "app/SignedInRider.h"
#include "app/SimRowerKit.h"
#include "app/AppRide.h"
#include "local/LocalRowerRooms.h"
#include "local/LocalServices.h"
#include "local/LocalWorkouts.h"
#include "app/RideScript.h"
#include "devices/bridge/BLEBridge.h"
#include "engine/Clipboard.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/plugins/sim/SimBluetooth.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/UtilText.h"
#include "home/HomepageUI.h"
#include "net/api/RoomApi.h"
#include "net/pictures/AvatarDownload.h"
#include "net/pictures/PictureHolder.h"
#include "net/session/NetworkController.h"
#include "net/session/SessionExit.h"
#include "ride/bike/MBike.h"
#include "ride/bike/RideContext.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/RideQuit.h"
#include "rowing/rooms/RowerRoomHallUI.h"
#include "rowing/rooms/RowerRoomManager.h"
#include "rowing/rooms/RowerRoomPanels.h"
#include "rowing/rooms/RowerRoomUI.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/SceneFlow.h"
#include "shell/UIManager.h"
#include "services/QuickJumpManager.h"
#include "services/SystemCopyBuffer.h"
#include "services/voice/VoiceManager.h"
#include "engine/plugins/permission/SimPermissions.h"
#include "local/servers/RoomInviteServer.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

using namespace rowrace;

class RowerRoomTest : public RowRaceTest {
 protected:
  void TearDown() override {
    RowerRoomRoomUI::toast = nullptr;
    RowRaceTest::TearDown();
  }

  // Signs in, picks the rowing machine and connects the simulated rower; the room pages' toasts
  // are collected and their texts known.
  void SignInAsRower(LocalServices& services, float power, float strokeRate) {
    ASSERT_NO_FATAL_FAILURE(RowRaceTest::SignInAsRower(services, power, strokeRate));
    // The room tests grant the microphone themselves where the voice is the point.
    engine::SimPermissions::SetGranted("android.permission.RECORD_AUDIO", false);
    RowerRoomRoomUI::toast = [this](const std::string& t) { toasts_.push_back(t); };
    // The room texts the rower reads.
    nlohmann::json texts = {{"RoomInviteCode", "Room code:"},
                            {"RoomInvitePassword", ", password:"},
                            {"RowerRoomInviteCode", "Room code:"},
                            {"RowerRoomInvitePassword", ", password:"},
                            {"RowerRoomInvite", "Row with me in {0} [{1}]"},
                            {"RowerRoomPassword", "Password {0}"},
                            {"RowerRoomPlayerJoin", "{0} joined"},
                            {"RowerRoomJoinRoomTip1", "Join this room?"},
                            {"RowerRoomInviteTitleJoin", "Invited to {0}: {1}"},
                            {"RowerRoomPasswordWatch", "Wrong password"},
                            {"RowerRoomPasswordInput", "Enter four digits"},
                            {"Room", "Rower rooms"},
                            {"RowerRoomNotExist", "No such room"},
                            {"I see", "I see"},
                            {"After you leave the room, you will be dismissed. Do you want to dismiss the room?",
                             "Dismiss the room?"},
                            {"If you quit the room, you will lose your seat. Do you want to quit the room?",
                             "Give up your seat?"}};
    if (!I18N::manager->current_dict) I18N::manager->current_dict = nlohmann::json::object();
    I18N::manager->current_dict->update(texts);
  }

  RowerRoomRoomUI* Room() { return RowerRoomUI::instance ? RowerRoomUI::instance->rowerRoomRoomUI : nullptr; }
  std::vector<RowerRoomMemberType> SeatKinds() {
    std::vector<RowerRoomMemberType> out;
    for (auto* s : Room()->Seats()) out.push_back(s->_item.memberType);
    return out;
  }

  std::vector<std::string> toasts_;
};

TEST_F(RowerRoomTest, ARowerCreatesAPasswordRoomRacesWithAMemberAndABotComesHomeIntoTheRoomAndLeaves) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  ASSERT_NO_FATAL_FAILURE(SignInAsRower(services, 300, 26));
  RowerRoomManager* rooms = RowerRoomManager::Instance();
  testing::RowerRoomServer* server = LocalRowerRoomServer();
  ASSERT_TRUE(rooms && server);
  const uint32_t me = services.RiderId();
  const uint32_t peer = 2002;
  engine::SimPermissions::SetGranted("android.permission.RECORD_AUDIO", true);

  // The hall, empty; create opens the settings panel with the offered maps and distances.
  HomepageUI::hooks.entries[UIPageType::RowerRoomHallUI]();
  ASSERT_TRUE(loop().RunUntil([] { return RowerRoomHallUI::instance && RowerRoomHallUI::instance->noContent->activeSelf(); }, 10));
  EXPECT_EQ(RowerRoomHallUI::instance->title->text, "Rower rooms");
  ASSERT_TRUE(RowerRoomHallUI::instance->createRoomButton->Click());
  ASSERT_TRUE(loop().RunUntil([&] { return Room() && Room()->rowerRoomSettingUI->Maps().size() == 2; }, 10));
  RowerRoomSettingUI* settings = Room()->rowerRoomSettingUI;
  EXPECT_EQ(settings->DistanceChoices().size(), 3u);
  EXPECT_TRUE(settings->saveBtn->gameObject()->activeSelf());
  EXPECT_EQ(rooms->settingBefore.limit, 4);
  // A password room of 4 rowers on the first map at 1000 m.
  ASSERT_TRUE(RowerRoomSettingUI::ToggleOf(settings->roomTypeToggleGroup, 2)->Click());
  settings->DistanceChoices()[1]->Click();
  ASSERT_TRUE(settings->saveBtn->Click());
  ASSERT_TRUE(settings->saveBtn->Click());  // a second press within 2 s sends nothing
  ASSERT_TRUE(loop().RunUntil([&] { return rooms->roomID != 0 && Room()->Polling(); }, 10));
  ASSERT_EQ(server->Bodies("create").size(), 1u);
  EXPECT_EQ(services.Http().LastRequest("/api/v2/match/row/room/create")->body,
            R"({"type":1,"map_id":9,"did":2,"open":2,"watch":1,"limit":4})");
  const int no = rooms->roomID;
  const std::string password = server->Password(no);
  ASSERT_EQ(password.size(), 4u);
  EXPECT_EQ(rooms->roomState, RowerRoomRoomState::WaitingStart);
  EXPECT_TRUE(Room()->startBtn->gameObject()->activeSelf());
  EXPECT_FALSE(Room()->waitingGO->activeSelf());
  EXPECT_EQ(Room()->passwordText->text, "Password " + password);  // the owner sees it
  EXPECT_EQ(Room()->routeName->text, "Rowing Lake");
  EXPECT_EQ(Room()->routeDistance->text, "1000 m");
  EXPECT_TRUE(Room()->lockImage->activeSelf());
  // The course picture of the chosen water, downloaded (the cover is another colour).
  ASSERT_TRUE(loop().RunUntil([&] { return PictureHolder::SpriteOf(Room()->routeImage) != nullptr; }, 10));
  EXPECT_EQ(PictureHolder::SpriteOf(Room()->routeImage)->texture->image().GetPixel(4, 4),
            (engine::Color32{40, 160, 90, 255}));
  // The wheel zooms the picture about the pointer, up to three times; a drag moves it and it
  // comes back into its frame when let go.
  {
    engine::GameObject* picture = Room()->routeImage->gameObject();
    auto* rt = engine::ui::RectTransform::Of(picture);
    const engine::Rect before = rt->WorldRect();
    // A point of the picture clear of the seats and texts around it.
    const engine::Vector2 at{before.x + before.width * 0.3f, before.y + before.height * 0.25f};
    engine::ui::EventSystem::Scroll(at, {0, 1});
    const engine::Rect zoomed = rt->WorldRect();
    EXPECT_NEAR(zoomed.width, before.width * 1.1f, 0.5f);
    // The part of the course under the pointer stays about under it.
    EXPECT_NEAR((at.x - zoomed.x) / zoomed.width, 0.3f, 0.03f);
    EXPECT_NEAR((at.y - zoomed.y) / zoomed.height, 0.25f, 0.03f);
    for (int i = 0; i < 30; ++i) engine::ui::EventSystem::Scroll(at, {0, 1});
    EXPECT_FLOAT_EQ(picture->transform().localScale().x, 3);
    EXPECT_NEAR(rt->WorldRect().width, before.width * 3, 0.5f);
    for (int i = 0; i < 30; ++i) engine::ui::EventSystem::Scroll(at, {0, -1});
    EXPECT_FLOAT_EQ(picture->transform().localScale().x, 1);
    const engine::Vector2 home = rt->anchoredPosition();
    engine::ui::EventSystem::PointerDown(at);
    engine::ui::EventSystem::PointerHeldMove({at.x - 40, at.y});
    engine::ui::EventSystem::PointerHeldMove({at.x - 80, at.y - 20});
    EXPECT_LT(rt->anchoredPosition().x, home.x - 30);  // it follows the pointer
    engine::ui::EventSystem::PointerUp({at.x - 80, at.y - 20});
    EXPECT_EQ(rt->anchoredPosition(), (engine::Vector2{0, 0}));
  }
  // Four usable seats (the owner's and three empty ones) and four not available.
  using K = RowerRoomMemberType;
  EXPECT_EQ(SeatKinds(), (std::vector<K>{K::Houseowner, K::WaitBlank, K::WaitBlank, K::WaitBlank, K::Disable,
                                         K::Disable, K::Disable, K::Disable}));
  EXPECT_EQ(Room()->Seats()[3]->number->text, "4");
  EXPECT_EQ(Room()->Seats()[4]->number->text, "");

  // The scripted rower joins; the start opens once everybody is ready.
  server->AddMember(no, peer, false);
  ASSERT_TRUE(loop().RunUntil([&] { return rooms->participantInfoDic.size() == 2; }, 10));
  loop().RunFor(1.5);
  EXPECT_FALSE(Room()->startBtn->interactable());
  EXPECT_TRUE(Room()->Seats()[1]->participatingGO->activeSelf());  // not ready yet
  // The name, cut to the seat's 100 pixels.
  EXPECT_EQ(Room()->Seats()[1]->otherName->text,
            Util::GetLimitNumString(Room()->Seats()[1]->otherName, "Rower 2002", RowerRoomRoomUI::kSeatNameWidth));
  EXPECT_EQ(Room()->Seats()[1]->otherName->text.rfind("Rower", 0), 0u);
  // Both rowers wear their catalogue avatars.
  ASSERT_TRUE(loop().RunUntil([&] {
    return PictureHolder::SpriteOf(Room()->Seats()[0]->selfAvatar) && PictureHolder::SpriteOf(Room()->Seats()[1]->otherAvatar);
  }, 10));
  EXPECT_EQ(PictureHolder::SpriteOf(Room()->Seats()[1]->otherAvatar), AvatarDownload::GetCachedAvatar(
                                                                          LocalLibraryFixture::kAvatarIds[peer % 3]));
  EXPECT_NE(std::find(toasts_.begin(), toasts_.end(), "Rower 2002 joined"), toasts_.end())
      << ::testing::PrintToString(toasts_);
  server->SetReady(no, peer, true);
  ASSERT_TRUE(loop().RunUntil([&] { return Room()->startBtn->interactable(); }, 10));

  // The owner chooses a bot of level 2.
  ASSERT_TRUE(Room()->machineBtn->Click());
  RowerRoomMachineUI* bots = Room()->rowerRoomMachineUI;
  ASSERT_TRUE(bots->gameObject()->activeInHierarchy());
  ASSERT_TRUE(bots->LevelToggle(2)->Click());
  EXPECT_EQ(bots->addRebotLevel, 2);
  ASSERT_TRUE(bots->addButton->Click());
  ASSERT_TRUE(loop().RunUntil([&] { return !bots->gameObject()->activeSelf(); }, 10));
  EXPECT_EQ(bots->addRebotLevel, 0);
  ASSERT_EQ(server->Bodies("addbot").size(), 1u);
  EXPECT_EQ(server->Bodies("addbot")[0], nlohmann::json({{"level", 2}}));
  ASSERT_EQ(server->Bots(no).size(), 1u);
  const uint32_t bot = server->Bots(no)[0];
  ASSERT_TRUE(loop().RunUntil([&] { return rooms->participantInfoDic.count(bot) == 1; }, 10));
  loop().RunFor(1.5);
  EXPECT_TRUE(Room()->Seats()[2]->delMachine->gameObject()->activeSelf());  // the owner may take it away
  EXPECT_FALSE(Room()->Seats()[1]->delMachine->gameObject()->activeSelf());

  // The start: the race detail, the room entry and the ride room of type 15 in the rider's lane.
  ASSERT_TRUE(Room()->startBtn->Click());
  ASSERT_TRUE(loop().RunUntil([&] { return rooms->roomState == RowerRoomRoomState::Gaming; }, 20))
      << static_cast<int>(rooms->roomState);
  const int eid = server->Eid(no);
  ASSERT_GE(eid, testing::RowerRoomServer::kFirstEid);
  EXPECT_EQ(server->Bodies("entry").size(), 1u);
  auto entry = nlohmann::json::parse(services.Http().LastRequest("/api/v3/room/entry")->body, nullptr, false);
  EXPECT_EQ(entry["type"], 15);
  EXPECT_EQ(entry["map"], 9);
  EXPECT_EQ(entry["cid"], eid);
  EXPECT_EQ(entry["rid"], eid);
  EXPECT_TRUE(rooms->isKeepRowerRoom);
  EXPECT_EQ(engine::KeyValueStore::Get().GetInt(RowerRoomManager::kRoomIdKey), no);
  EXPECT_EQ(RoomApi::rowerRoomManager.detailInfo.eid, eid);  // the race result's upload names this race
  EXPECT_EQ(engine::KeyValueStore::Get().GetInt(RowerRoomManager::kEidKey), eid);
  ASSERT_TRUE(NetworkController::manager);
  EXPECT_EQ(NetworkController::manager->playerRowRoomRoadDic[static_cast<int32_t>(me)], server->Track(no, me));
  EXPECT_EQ(server->Track(no, me), 1);
  ASSERT_TRUE(loop().RunUntil([] { return InScene(SceneFlow::kRowerRoomScene) && BikeManager::manager &&
                                          BikeManager::manager->finishInit; }, 60));
  BikeManager* bm = BikeManager::manager;
  EXPECT_EQ(bm->matchType, MatchType::RowerRoomMatch);
  ASSERT_TRUE(bm->primaryBike);
  EXPECT_FLOAT_EQ(bm->GetStartOffset(me), 1 * 13.5f + 8.0f);

  // The race is rowed on the simulated rower; the heartbeat goes at once and every 30 s.
  ASSERT_TRUE(loop().RunUntil([&] { return server->Heartbeats(no, me) >= 1; }, 5));
  const int beatsAtEntry = server->Heartbeats(no, me);
  const double t0 = loop().Time();
  ASSERT_TRUE(loop().RunUntil([&] { return server->Heartbeats(no, me) == beatsAtEntry + 2; }, 70));
  EXPECT_GE(loop().Time() - t0, 55);  // two more, 30 s apart
  EXPECT_TRUE(rooms->HeartBeatRunning());
  EXPECT_GT(bm->primaryBike->AccumulateDistance(), 50.0f);

  // Back home the room page shows the room again: the heartbeat stops and the rejoin carries no
  // password.
  Util::ExitGame();
  ASSERT_TRUE(loop().RunUntil([] { return InScene(SceneFlow::kHomeScene); }, 30));
  ASSERT_TRUE(loop().RunUntil([&] { return server->Bodies("rejoin").size() == 1 && Room() && Room()->Polling(); }, 20));
  EXPECT_FALSE(rooms->HeartBeatRunning());
  EXPECT_EQ(server->Bodies("rejoin")[0], nlohmann::json({{"eid", eid}, {"password", ""}, {"cmd", 0}}));
  EXPECT_EQ(rooms->roomState, RowerRoomRoomState::WaitingStart);
  // The room's voice on the race's voice node: joined, and the microphone opened as a new room's is.
  ASSERT_TRUE(loop().RunUntil([&] { return Room()->joinGVoice && Room()->micBtn->interactable(); }, 10));
  ASSERT_NE(VoiceManager::instance, nullptr);
  EXPECT_TRUE(VoiceManager::instance->MicOpen());
  EXPECT_TRUE(Room()->micOpenGO->activeSelf());
  EXPECT_TRUE(rooms->micOpen);
  loop().RunFor(1);
  const int beatsHome = server->Heartbeats(no, me);
  loop().RunFor(31);
  EXPECT_EQ(server->Heartbeats(no, me), beatsHome);

  // Leaving: the owner's dialog, the leave request, the hall.
  ASSERT_TRUE(Room()->backBtn->Click());
  ASSERT_TRUE(Answer("Dismiss the room?", true));
  ASSERT_TRUE(loop().RunUntil([&] { return server->Leaves(no, me) == 1 && rooms->roomID == 0; }, 10));
  EXPECT_FALSE(rooms->isKeepRowerRoom);
  EXPECT_EQ(engine::KeyValueStore::Get().GetInt(RowerRoomManager::kRoomIdKey), 0);
  ASSERT_TRUE(loop().RunUntil([] { return RowerRoomHallUI::instance && RowerRoomHallUI::instance->gameObject()->activeInHierarchy(); }, 5));
  EXPECT_EQ(UIManager::instance->GetPage(UIPageType::RowerRoomUI), nullptr);
}

TEST_F(RowerRoomTest, APasswordRoomAdmitsOnlyTheRightPasswordAndAnInvitationBringsTheDecision) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  ASSERT_NO_FATAL_FAILURE(SignInAsRower(services, 250, 24));
  RowerRoomManager* rooms = RowerRoomManager::Instance();
  testing::RowerRoomServer* server = LocalRowerRoomServer();
  ASSERT_TRUE(rooms && server);
  const uint32_t me = services.RiderId();
  const int locked = server->CreateRoom(2001, "Dawn race", "0420", 2, 1);
  const int open = server->CreateRoom(2003, "Open water", "", 1, 1);

  // The hall lists both; the password tab only the password room.
  HomepageUI::hooks.entries[UIPageType::RowerRoomHallUI]();
  RowerRoomHallUI* hall = nullptr;
  ASSERT_TRUE(loop().RunUntil([&] { return (hall = RowerRoomHallUI::instance) && hall->Rows().size() == 2; }, 10));
  EXPECT_EQ(hall->RowTexts()[0], "Solo race | 500 m|Dawn race|Rower 2001|1/4");
  // Each row downloads the room's cover.
  ASSERT_TRUE(loop().RunUntil([&] {
    return PictureHolder::SpriteOf(hall->Rows()[0]->coverImage) && PictureHolder::SpriteOf(hall->Rows()[1]->coverImage);
  }, 10));
  ASSERT_TRUE(hall->tabs[2]->Click());
  ASSERT_TRUE(loop().RunUntil([&] { return hall->Rows().size() == 1; }, 5));
  EXPECT_TRUE(hall->Rows()[0]->openImage->activeSelf());

  // A tap on the password room opens the keypad without a check dialog.
  hall->Rows()[0]->Tap();
  ASSERT_TRUE(loop().RunUntil([] { return RowerRoomUI::instance && RowerRoomUI::instance->roomPasswordUI->gameObject()->activeInHierarchy(); }, 10));
  EXPECT_FALSE(hall->Polling());
  RowerRoomPasswordUI* pad = RowerRoomUI::instance->roomPasswordUI;
  // Three digits are not enough; five keep the first four.
  for (int d : {1, 2, 3}) ASSERT_TRUE(pad->numButs[static_cast<size_t>(d)]->Click());
  ASSERT_TRUE(pad->joinRoomBtn->Click());
  loop().RunFor(0.5);
  EXPECT_TRUE(server->Bodies("join").empty());
  EXPECT_TRUE(server->Bodies("checkinfo").size() == 1u);  // the hall tap's check only
  for (int d : {4, 5}) ASSERT_TRUE(pad->numButs[static_cast<size_t>(d)]->Click());
  EXPECT_EQ(pad->GetNum(), "1234");
  // A wrong password: the decision asks, the server refuses it.
  ASSERT_TRUE(pad->joinRoomBtn->Click());
  ASSERT_TRUE(Answer("Invited to Dawn race: Join this room?", true));
  ASSERT_TRUE(Answer("Wrong password", true));
  ASSERT_EQ(server->Bodies("join").size(), 1u);
  EXPECT_EQ(server->Bodies("join")[0], nlohmann::json({{"eid", 0}, {"password", "1234"}, {"cmd", 0}}));
  EXPECT_EQ(server->MemberType(locked, me), 0);
  // The right one, with its leading zero: seated, and the room page shows it.
  ASSERT_TRUE(pad->cleanBtn->Click());
  for (int d : {0, 4, 2, 0}) ASSERT_TRUE(pad->numButs[static_cast<size_t>(d)]->Click());
  ASSERT_TRUE(pad->joinRoomBtn->Click());
  ASSERT_TRUE(Answer("Invited to Dawn race: Join this room?", true));
  ASSERT_TRUE(loop().RunUntil([&] { return Room() && Room()->Polling(); }, 10));
  EXPECT_EQ(server->Bodies("join")[1]["password"], "0420");
  EXPECT_EQ(server->MemberType(locked, me), 2);
  EXPECT_FALSE(Room()->startBtn->gameObject()->activeSelf());
  EXPECT_TRUE(Room()->waitingGO->activeSelf());
  EXPECT_EQ(Room()->passwordText->text, "Password 0420");
  // A seated member's invitation carries the password.
  ASSERT_TRUE(Room()->inviteBtn->Click());
  EXPECT_EQ(engine::Clipboard::GetText(), "Row with me in Dawn race [Room code:" + server->Code(locked) + ", password:0420]");

  // The rider leaves and finds an invitation to the open room on the clipboard at home.
  ASSERT_TRUE(Room()->backBtn->Click());
  ASSERT_TRUE(Answer("Give up your seat?", true));
  ASSERT_TRUE(loop().RunUntil([&] { return rooms->roomID == 0; }, 10));
  services.RoomInvites().AddRoom(server->Code(open), 15, {{"no", open}});
  engine::Clipboard::SetText("[" + I18N::GetText("RoomInviteCode") + server->Code(open) + "]");
  ASSERT_TRUE(loop().RunUntil([] { return !Alert()->IsShown(); }, 5));
  GameController::manager->Get<SystemCopyBuffer>()->CopyBuffer();
  ASSERT_TRUE(Answer("Invited to Open water: Join this room?", true, 10)) << Alert()->contentText->text;
  ASSERT_TRUE(loop().RunUntil([&] { return server->MemberType(open, me) == 2; }, 10));
  EXPECT_EQ(server->Bodies("join").back(), nlohmann::json({{"eid", 0}, {"password", ""}, {"cmd", 1}}));
  EXPECT_EQ(engine::Clipboard::GetText(), "");
}

// A room link (jump type 11) runs the check and the decision as a hall row would; a link whose
// id is not a whole number asks for room 0, which does not exist.
TEST_F(RowerRoomTest, ARoomLinkChecksTheRoomAndAsksAsAHallRowWould) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  ASSERT_NO_FATAL_FAILURE(SignInAsRower(services, 250, 24));
  testing::RowerRoomServer* server = LocalRowerRoomServer();
  auto* jumps = GameController::manager->Get<QuickJumpManager>();
  ASSERT_TRUE(server && jumps);
  const int no = server->CreateRoom(2003, "Open water", "", 1, 1);
  jumps->Jump(11, 0, "57x", 0, 0);
  ASSERT_TRUE(Answer("No such room", true));
  ASSERT_EQ(services.Http().RequestsTo("/api/v2/match/row/room/0/checkinfo").size(), 1u);
  jumps->Jump(11, 0, std::to_string(no), 0, 0);
  ASSERT_TRUE(Answer("Join this room?", true));
  ASSERT_TRUE(loop().RunUntil([&] { return server->MemberType(no, services.RiderId()) == 2; }, 10));
  EXPECT_EQ(server->Bodies("join").back(), nlohmann::json({{"eid", 0}, {"password", ""}, {"cmd", 0}}));
  ASSERT_TRUE(loop().RunUntil([&] { return Room() && Room()->Polling(); }, 10));
  // The room knows the rower by the account's nickname, the owner by the room's own name.
  RowerRoomManager* rooms = RowerRoomManager::Instance();
  ASSERT_TRUE(loop().RunUntil([&] { return rooms->memberInfos.count(services.RiderId()) == 1; }, 10));
  EXPECT_EQ(rooms->memberInfos.at(services.RiderId()).memberName, LocalServices::kRiderNickname);
}

}  // namespace
}  // namespace quorin::app

namespace quorin::app {
namespace {

// The ride room answers the race entry only after the entry ended: its 20 s guard ran out
// (the room waits again), or the rider left the room meanwhile. The late answer's connection
// is closed: no race loads behind the room page or the hall, and no connection stays open.
class RowerRoomLateEntryTest : public RowerRoomTest {
 protected:
  void AnswerLate(bool leave) {
    SignedInRider rider;
    ASSERT_NO_FATAL_FAILURE(rider.Start());
    LocalServices& services = rider.services;
    ASSERT_NO_FATAL_FAILURE(SignInAsRower(services, 300, 26));
    engine::Log::StartCapture();
    RowerRoomManager* rooms = RowerRoomManager::Instance();
    testing::RowerRoomServer* server = LocalRowerRoomServer();
    ASSERT_TRUE(rooms && server);
    const uint32_t me = services.RiderId();
    const int no = server->CreateRoom(2001, "Late row", "", 1, 1);
    GameController::manager->Get<QuickJumpManager>()->Jump(11, 0, std::to_string(no), 0, 0);
    ASSERT_TRUE(Answer("Join this room?", true));
    ASSERT_TRUE(loop().RunUntil([&] { return server->MemberType(no, me) == 2 && Room() && Room()->Polling(); }, 20));
    auto& http = services.Http();
    http.Hold("/api/v3/room/entry");
    server->Start(no);
    ASSERT_TRUE(loop().RunUntil([&] { return http.HeldRequests() == 1; }, 30));
    if (leave) {
      ASSERT_TRUE(Room()->backBtn->Click());
      ASSERT_TRUE(Answer("Give up your seat?", true));
      ASSERT_TRUE(loop().RunUntil([&] { return rooms->roomID == 0; }, 10));
    } else {
      loop().RunFor(RowerRoomManager::kEntryGuardSeconds + 1);
      EXPECT_NE(rooms->roomState, RowerRoomRoomState::Gaming);
    }
    http.Release("/api/v3/room/entry");
    ASSERT_TRUE(loop().RunUntil([] { return engine::Log::CapturedContains("answered after the entry had ended"); }, 20));
    ASSERT_TRUE(loop().RunUntil([&] { return http.HeldRequests() == 0 && services.Realtime().ConnectedPeers() == 0; }, 10));
    if (leave) {
      // Nothing enters a race for a rider who left.
      loop().RunFor(10);
      EXPECT_EQ(services.Realtime().ConnectedPeers(), 0);
      EXPECT_FALSE(InScene(SceneFlow::kRowerRoomScene));
      EXPECT_NE(rooms->roomState, RowerRoomRoomState::Gaming);
    }
    engine::Log::StopCapture();
  }
};

TEST_F(RowerRoomLateEntryTest, AnEntryAnsweredAfterItsGuardClosesItsConnection) { AnswerLate(false); }

TEST_F(RowerRoomLateEntryTest, AnEntryAnsweredAfterTheRiderLeftClosesItsConnection) { AnswerLate(true); }

}  // namespace
}  // namespace quorin::app
