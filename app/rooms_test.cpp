// An online room ridden end to end on the local services: the rider's race room created from the
// hall, a
// scripted member who joins and readies, the owner's start, the entry after the seat delay into
// the room race on the fixture world with the scripted member riding beside, heartbeats every
// 30 s, the return into the kept room after the ride, and leaving (heartbeat and voice stop).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <vector>

#include "app/AppRide.h"
#include "rooms/RoomCards.h"
#include "engine/ui/RectTransform.h"
#include "engine/render/LayoutCheck.h"
#include "engine/media/ScreenCapture.h"
#include "app/AppDisplay.h"
#include "local/LocalRooms.h"
#include "local/LocalSeries.h"
#include "local/LocalServices.h"
#include "local/LocalWorkouts.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/SettleChecks.h"
#include "engine/WebRequest.h"
#include "engine/plugins/permission/SimPermissions.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "events/live/LiveClassDetail.h"
#include "events/live/LiveClassPages.h"
#include "events/raceday/ActivityCtrlMan.h"
#include "events/raceday/MatchCameraMgr.h"
#include "events/store/EventManager.h"
#include "foundation/WarningAlert.h"
#include "shell/I18N.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/UtilColor.h"
#include "net/api/EventApi.h"
#include "net/proto/RidingState.pb.h"
#include "net/realtime/Message.h"
#include "net/realtime/MsgRidingStateOps.h"
#include "net/realtime/NetManager.h"
#include "net/session/NetworkController.h"
#include "records/QuorinSTManager.h"
#include "ride/driver/BikeManager.h"
#include "ride/bike/MBike.h"
#include "ride/realroute/CompRouteDataMan.h"
#include "rooms/RoomHallUI.h"
#include "rooms/RoomManager.h"
#include "rooms/RoomRidePanels.h"
#include "rooms/RoomRoomUI.h"
#include "rooms/RoomSeatRows.h"
#include "rooms/RoomSettingUI.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/scene/RidingSetting.h"
#include "workouts/model/TrainingMan.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"
#include "shell/UIManager.h"
#include "services/voice/VoiceManager.h"
#include "engine/AppConfig.h"
#include "engine/plugins/voice/SimVoiceEngine.h"
#include "engine/voice/OpusVoice.h"
#include "engine/voice/Microphone.h"
#include "local/servers/LocalVoiceRoom.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

class RoomRideTest : public testing::DataDirTest {
 protected:
  // Room rides store their workouts in the session's race store: later tests start without them.
  void TearDown() override {
    EventApi::raceData = {};
    RoomManager::clockMs = nullptr;
    ActivityCtrlMan::serverNow = nullptr;
    testing::DataDirTest::TearDown();
  }
};

bool InScene(int index) {
  return engine::SceneManager::ActiveScene().buildIndex() == index && !engine::SceneManager::IsLoading();
}

TEST_F(RoomRideTest, TwoRidersRaceInOneRoomAndLeave) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  engine::Log::StartCapture();
  // The rider's microphone is a WAV file: six seconds of a tone sequence (beside the data, whose
  // files are searched for the room's password below).
  const std::string micFile = data().CachePath() + "/mic.wav";
  {
    std::vector<float> tones(6 * engine::kVoiceRate);
    for (size_t i = 0; i < tones.size(); ++i)
      tones[i] = static_cast<float>(0.5 * std::sin(2 * 3.14159265 * (300 + 100 * (i / 9600 % 5)) * i / engine::kVoiceRate));
    std::ofstream(micFile, std::ios::binary) << engine::WavMono16(tones, engine::kVoiceRate);
  }
  engine::AppConfig::Set("voice_mic_file", micFile);
  // The rooms' whole seconds follow the virtual time of the run.
  const int64_t clockBase = NetManager::GetTime();
  const double virtualBase = engine::Time::time();
  RoomManager::clockMs = [clockBase, virtualBase] { return clockBase + static_cast<int64_t>((engine::Time::time() - virtualBase) * 1000); };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(rider.Script("signin; connect", kAlone)));
  auto& loop = engine::MainLoop::Get();
  engine::SimPermissions::SetGranted("android.permission.RECORD_AUDIO", true);
  RoomManager* rooms = RoomManager::Instance();
  testing::OnlineRoomServer* server = LocalRoomServer();
  ASSERT_TRUE(rooms && server);
  const uint32_t me = services.RiderId();
  const uint32_t peer = 2001;
  server->options().voiceNode = services.Voice().Node();

  // The rider creates a password race room from the hall: the settings panel offers the local
  // route; the body names no password, the server picks it.
  UIManager::instance->ShowPage(UIPageType::RoomHallUI);
  ASSERT_TRUE(loop.RunUntil([] { return RoomHallUI::instance && RoomHallUI::instance->Rows().empty(); }, 10));
  ASSERT_TRUE(RoomHallUI::instance->createRoomButton->Click());
  ASSERT_TRUE(loop.RunUntil([] { return RoomRoomUI::instance && RoomRoomUI::instance->roomSettingUI->hasMatch; }, 10));
  RoomSettingUI* settings = RoomRoomUI::instance->roomSettingUI;
  EXPECT_EQ(settings->cardText->text, "Local loop");
  ASSERT_TRUE(settings->SetOpen(2));
  ASSERT_TRUE(settings->saveBtn->Click());
  ASSERT_TRUE(loop.RunUntil([] { return RoomRoomUI::instance->Polling(); }, 10));
  auto created = server->Bodies("create");
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(services.Http().LastRequest("/api/v2/match/room/create")->body.substr(0, 40),
            R"({"type":11,"id":1,"open":2,"watch":1,"ba)");
  EXPECT_FALSE(created[0].contains("password"));
  const int no = rooms->roomID;
  const std::string password = server->Password(no);
  ASSERT_EQ(password.size(), 4u);
  // The hall lists the new room.
  ASSERT_TRUE(RoomHallUI::instance);
  RoomHallUI::instance->RequestRoomListData();
  ASSERT_TRUE(loop.RunUntil([] { return RoomHallUI::instance->Rows().size() == 1; }, 10));
  EXPECT_TRUE(RoomHallUI::instance->Rows()[0]->openImage->activeSelf());
  RoomRoomUI* page = RoomRoomUI::instance;
  EXPECT_EQ(rooms->roomState, RoomRoomState::WaitingStart);
  EXPECT_TRUE(page->startBtn->gameObject()->activeSelf());
  EXPECT_EQ(page->passwordText->text, Tr("RoomPassword", password));  // the owner sees it

  // The scripted member sits down, then readies: the start opens only then.
  server->AddMember(no, peer, false);
  ASSERT_TRUE(loop.RunUntil([&] { return rooms->participantInfoDic.size() == 2; }, 10));
  EXPECT_FALSE(page->startBtn->interactable());
  EXPECT_TRUE(page->startHint->gameObject()->activeSelf());  // why the start waits
  ASSERT_EQ(page->Seats().size(), 8u);
  EXPECT_EQ(page->Seats()[2]->number->text, "3");
  EXPECT_TRUE(page->Seats()[2]->nobodyGO->activeSelf());
  server->SetReady(no, peer, true);
  ASSERT_TRUE(loop.RunUntil([&] { return page->startBtn->interactable(); }, 10));
  EXPECT_FALSE(page->startHint->gameObject()->activeSelf());

  // The owner starts; the entry follows the seat delay and the room race is entered.
  ASSERT_TRUE(page->startBtn->Click());
  ASSERT_TRUE(loop.RunUntil([&] { return rooms->roomState == RoomRoomState::Gaming; }, 30)) << (int)rooms->roomState;
  const int eid = server->Eid(no);
  ASSERT_GE(eid, testing::OnlineRoomServer::kFirstEid);
  auto entries = server->Bodies("entry");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["member_type"], 0);
  EXPECT_EQ(entries[0]["type"], 11);
  auto rt = nlohmann::json::parse(services.Http().LastRequest("/api/v3/room/entry")->body, nullptr, false);
  EXPECT_EQ(rt["type"], static_cast<int>(MatchType::DateRidingMatch));
  EXPECT_EQ(rt["cid"], eid);
  EXPECT_EQ(rt["map"], LocalServices::kFixtureMapId);
  EXPECT_TRUE(rooms->isKeepRoom);
  EXPECT_EQ(engine::KeyValueStore::Get().GetInt(RoomManager::kRoomEid), eid);
  ASSERT_TRUE(loop.RunUntil([] { return BikeManager::manager && BikeManager::manager->finishInit; }, 60));
  BikeManager* bm = BikeManager::manager;
  EXPECT_EQ(bm->matchType, MatchType::DateRidingMatch);
  // A room held at no shop: no shop badge on the settings bar.
  {
    loop.RunFrames(3);
    auto* bar = GameUIControl::instance ? GameUIControl::instance->gameObject()->GetComponentInChildren<RidingSetting>(true)
                                        : nullptr;
    ASSERT_TRUE(bar && bar->tiyandianObj);
    EXPECT_FALSE(bar->tiyandianObj->activeSelf());
  }

  // The scripted member rides beside; a heartbeat goes at once and every 30 s.
  {
    sync_messages::UserInfo u;
    u.id = peer;
    u.nickname = "Rider 2001";
    u.weight = 70;
    GameController::manager->UpdateUser(u);
  }
  ASSERT_TRUE(loop.RunUntil([&] { return server->Heartbeats(no, me) >= 1; }, 10));
  loop.RunFrames(5);
  const int beatsAtStart = server->Heartbeats(no, me);
  float distance = 0;
  for (int s = 0; s < 60; ++s) {
    proto::MsgRidingState st;
    proto::Clear(st);
    st.set_id(peer);
    st.set_power(200);
    proto::SetSpeed(st, 8);
    proto::SetDistance(st, distance);
    proto::SetServerTime(st, NetworkController::manager->GetServerTime());
    proto::SetRoadInfo(st, 1, 1, 2, 1);
    distance += 8;
    services.Realtime().SendToAll(quorinnet::Message::MSG_RIDING_INFO_SYNC, st.SerializeAsString(), false);
    loop.RunFor(1.0);
  }
  EXPECT_TRUE(loop.RunUntil([&] { return bm->GetPlayerById(peer) != nullptr; }, 10));
  loop.RunFrames(5);
  EXPECT_TRUE(loop.RunUntil([&] { return server->Heartbeats(no, me) >= beatsAtStart + 2; }, 10));
  EXPECT_LE(server->Heartbeats(no, me), beatsAtStart + 3);

  // The resume manifest of the room ride keeps the room by name, the password encrypted.
  RideManifest saved = QuorinSTManager::hooks.manifestState();
  EXPECT_EQ(saved.matchType, MatchType::DateRidingMatch);
  EXPECT_EQ(saved.roomID, no);
  EXPECT_TRUE(saved.isKeepRoom);
  EXPECT_EQ(saved.dateRidingDetailInfo["eid"], eid);
  EXPECT_EQ(saved.ToText().find(password), std::string::npos);

  // The race over, home brings the rider back into the kept room.
  engine::SceneManager::LoadSceneAsync(SceneFlow::kHomeScene);
  ASSERT_TRUE(loop.RunUntil([] { return InScene(SceneFlow::kHomeScene); }, 30));
  ASSERT_TRUE(loop.RunUntil([&] { return server->Bodies("rejoin").size() == 1; }, 20));
  EXPECT_FALSE(rooms->HeartBeatRunning());
  ASSERT_TRUE(loop.RunUntil([&] { return RoomRoomUI::instance && RoomRoomUI::instance->Polling(); }, 10));
  page = RoomRoomUI::instance;
  EXPECT_EQ(rooms->roomState, RoomRoomState::WaitingStart);
  EXPECT_EQ(rooms->roomID, no);
  // The room's voice channel, joined by the page.
  auto* voice = VoiceManager::instance;
  ASSERT_NE(voice, nullptr);
  const std::string voiceRoom = rooms->VoiceRoomId();
  ASSERT_TRUE(loop.RunUntil([&] { return page->joinGVoice; }, 10));
  ASSERT_TRUE(loop.RunUntil([&] { return services.Voice().Room()->RoleOf(voiceRoom, std::to_string(me)) == 1; }, 10));

  // A second rider in the voice channel hears the rider's microphone (the run's WAV file) while
  // the microphone button has it open, and nothing once the button closed it.
  engine::SimVoiceEngine other;
  other.SetAppInfo(LocalVoice::kAppId, LocalVoice::kAppKey, std::to_string(peer));
  other.SetServerInfo(services.Voice().Node(), "");
  ASSERT_EQ(other.Init(), 0);
  ASSERT_EQ(other.JoinNationalRoom(voiceRoom, engine::VoiceEngine::kRoleAnchor, 1000), 0);
  other.OpenSpeaker();
  auto heardLevel = [&] {
    other.Poll();
    auto stream = other.Heard(std::to_string(me));
    if (!stream) return 0;
    std::vector<float> pcm(engine::kVoiceFrameSamples);
    stream->Pull(pcm.data(), pcm.size());
    return engine::VoiceLevel(pcm.data(), pcm.size());
  };
  ASSERT_TRUE(loop.RunUntil([&] { return page->micBtn->IsInteractable(); }, 10));
  // The home scene's offer of the ride left unfinished earlier is no matter of this test (either
  // answer leaves the room): it is withdrawn.
  if (auto* ask = GameController::manager->infoConfirmAlert; ask->IsShown()) ask->Close(ask->dialogID);
  if (voice->MicOpen()) {
    ASSERT_TRUE(page->micBtn->Click());
  }
  ASSERT_FALSE(voice->MicOpen());
  ASSERT_TRUE(page->micBtn->Click());
  ASSERT_TRUE(voice->MicOpen());
  ASSERT_TRUE(loop.RunUntil([&] { return heardLevel() > 30; }, 10));
  EXPECT_GT(voice->GetSpeakerLevel(false), 0.3f);  // the rider's own meter follows the file
  ASSERT_TRUE(page->micBtn->Click());
  EXPECT_FALSE(voice->MicOpen());
  int quiet = 0;
  ASSERT_TRUE(loop.RunUntil([&] { return (quiet = heardLevel() == 0 ? quiet + 1 : 0) >= 10; }, 10));
  // A frame sent just before the button closed may still be on its way to the room on a busy
  // machine (silence heard says only that nothing more came out of it): the count is read once
  // it stands, and then nothing more may come.
  int relayed = services.Voice().Room()->FramesRelayed();
  for (int i = 0; i < 50; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    loop.RunFrame();
    const int now = services.Voice().Room()->FramesRelayed();
    if (now == relayed) break;
    relayed = now;
  }
  loop.RunFor(1);
  EXPECT_EQ(services.Voice().Room()->FramesRelayed(), relayed);
  ASSERT_EQ(other.QuitRoom(voiceRoom, 1000), 0);

  // Leaving: the server no longer counts the rider, no heartbeat, the voice room left.
  const int beats = server->Heartbeats(no, me);
  ASSERT_TRUE(page->backBtn->Click());
  auto* alert = GameController::manager->infoConfirmAlert;
  ASSERT_TRUE(alert->IsShown());  // the owner is asked first
  ASSERT_TRUE(alert->confirmBtn->Click());
  ASSERT_TRUE(loop.RunUntil([&] { return rooms->roomState == RoomRoomState::None; }, 10));
  EXPECT_FALSE(server->IsMember(no, me));
  ASSERT_TRUE(loop.RunUntil([&] { return services.Voice().Room()->RoleOf(voiceRoom, std::to_string(me)) == 0; }, 10));
  loop.RunFor(61);
  EXPECT_EQ(server->Heartbeats(no, me), beats);
  EXPECT_TRUE(services.Http().RequestsTo("/api/v2/match/room/0/heartbeat").empty());

  // The room's password is in no store and no log line.
  auto& kv = engine::KeyValueStore::Get();
  for (const auto& key : kv.Keys()) EXPECT_EQ(kv.GetString(key, "").find(password), std::string::npos) << key;
  EXPECT_FALSE(engine::Log::CapturedContains(password));
  for (const auto& f : std::filesystem::recursive_directory_iterator(data().Path())) {
    if (!f.is_regular_file() || f.file_size() > (1 << 20)) continue;
    std::ifstream in(f.path(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find(password), std::string::npos) << f.path();
  }
  engine::Log::StopCapture();
  engine::AppConfig::Unset("voice_mic_file");
  RoomManager::clockMs = nullptr;
  engine::MainLoop::Reset();
}

// A rider who joins another's room is ready once the room page shows it: the server marks the
// seated member whose page asks the room's status, and the own seat loses its not-ready badge;
// a member seated on the server's side who has not asked stays not ready, so the owner cannot
// start until that one is. The server names the rider by the account's nickname.
TEST_F(RoomRideTest, AJoinedRiderIsReadyOnceTheRoomPageShows) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.SignIn("signin; connect", kAlone));
  LocalServices& services = rider.services;
  auto& loop = engine::MainLoop::Get();
  engine::SimPermissions::SetGranted("android.permission.RECORD_AUDIO", true);
  RoomManager* rooms = RoomManager::Instance();
  testing::OnlineRoomServer* server = LocalRoomServer();
  ASSERT_TRUE(rooms && server);
  const uint32_t me = services.RiderId();
  const int no = server->CreateRoom(2001, 11, "Evening race", "", 1, 1);
  server->AddMember(no, 2002, false);
  rooms->ClickRoomHall(no);
  auto* alert = GameController::manager->infoConfirmAlert;
  bool asked = false;
  ASSERT_TRUE(loop.RunUntil([&] {
    if (!asked && alert->IsShown()) asked = alert->confirmBtn->Click();
    RoomRoomUI* p = RoomRoomUI::instance;
    return p && p->Polling() && p->Seats().size() == 8 && p->Seats()[2]->selfGO->activeSelf() &&
           rooms->participantInfoDic.count(me) && rooms->participantInfoDic.at(me).isReady;
  }, 15));
  loop.RunFor(1.5);
  RoomRoomUI* page = RoomRoomUI::instance;
  EXPECT_FALSE(page->Seats()[2]->participatingGO->activeSelf());  // the rider: ready
  EXPECT_TRUE(page->Seats()[1]->participatingGO->activeSelf());   // 2002: not yet
  EXPECT_FALSE(rooms->IsReady());
  EXPECT_TRUE(page->waitingGO->activeSelf());
  EXPECT_EQ(page->roomNameText->text, Tr("{0}的房间", "Rider 2001"));
  ASSERT_TRUE(rooms->memberInfos.count(me));
  EXPECT_EQ(rooms->memberInfos.at(me).memberName, LocalServices::kRiderNickname);
  server->SetReady(no, 2002, true);
  ASSERT_TRUE(loop.RunUntil([&] { return rooms->IsReady() && !page->Seats()[1]->participatingGO->activeSelf(); }, 10));
  // A watcher asks the status too, and is never counted among the riders to be ready.
  server->AddMember(no, 2003, false, 3);
  ASSERT_TRUE(loop.RunUntil([&] { return rooms->watchingInfoDic.size() == 1; }, 10));
  EXPECT_TRUE(rooms->IsReady());
  engine::MainLoop::Reset();
}

// A group workout room: the rider and the scripted member ride the room's workout (mode 16)
// with the voice panel in the room's channel and the workout panel below; the finish sends
// the finish event; back home the rider, not kept by a workout room, leaves it.
// The owner's room as the window draws it: the owner's seat edged and crowned, a rider not
// ready yet with the badge, free seats with their plus, the watcher's row with a name, and the
// route card with the route's name and figures.
TEST_F(RoomRideTest, TheRoomPageDrawsItsSeatsWatchersAndRouteCard) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  std::string error;
  DisplayOptions o;
  AppDisplay pictures;
  ASSERT_TRUE(pictures.Start(o, false, &error)) << error;
  ASSERT_NO_FATAL_FAILURE(rider.SignIn("signin; connect", kAlone));
  auto& loop = engine::MainLoop::Get();
  UIManager::instance->ShowPage(UIPageType::RoomHallUI);
  ASSERT_TRUE(loop.RunUntil([] { return RoomHallUI::instance && RoomHallUI::instance->gameObject()->activeInHierarchy(); }, 10));
  ASSERT_TRUE(RoomHallUI::instance->createRoomButton->Click());
  ASSERT_TRUE(loop.RunUntil([] { return RoomRoomUI::instance && RoomRoomUI::instance->roomSettingUI->hasMatch; }, 10));
  ASSERT_TRUE(RoomRoomUI::instance->roomSettingUI->saveBtn->Click());
  RoomManager* rooms = RoomManager::Instance();
  RoomRoomUI* page = RoomRoomUI::instance;
  ASSERT_TRUE(loop.RunUntil([&] { return page->Polling() && !rooms->participantInfoDic.empty(); }, 10));
  testing::OnlineRoomServer* server = LocalRoomServer();
  server->AddMember(rooms->roomID, 2002, false);
  server->AddMember(rooms->roomID, 2003, false, 3);
  ASSERT_TRUE(loop.RunUntil([&] {
    return page->Seats().size() == 8 && page->Watchers().size() == 1 && page->Seats()[1]->otherGO->activeSelf() &&
           page->Watchers()[0]->otherGO->activeSelf();
  }, 10));
  loop.RunFor(0.5);
  engine::Image shot = engine::ScreenCapture::CaptureScreenshotAsImage();
  auto rect = [](const engine::GameObject* go) {
    engine::Rect r = engine::ui::RectTransform::WorldRectOf(go);
    return engine::Rect{r.x, 1080 - r.y - r.height, r.width, r.height};
  };
  // Pixels of a colour inside an object's rectangle.
  auto count = [&](const engine::GameObject* go, auto is) {
    engine::Rect r = rect(go);
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) n += is(shot.GetPixel(x, y));
    return n;
  };
  auto gold = [](engine::Color32 c) { return c.r > 220 && c.g > 170 && c.g < 215 && c.b < 90; };
  auto accent = [](engine::Color32 c) { return c.r > 210 && c.g > 80 && c.g < 120 && c.b > 50 && c.b < 90; };
  auto grey = [](engine::Color32 c) { return c.r > 120 && c.r < 150 && std::abs(c.r - c.b) < 20; };
  RoomParticipantItem* mine = page->Seats()[0];
  RoomParticipantItem* other = page->Seats()[1];
  RoomParticipantItem* free = page->Seats()[2];
  EXPECT_GT(count(mine->houseownerGO, gold), 30);           // the owner's crown
  EXPECT_EQ(count(other->houseownerGO, gold), 0);
  EXPECT_GT(count(mine->gameObject(), accent), 400);        // the own seat's edge
  EXPECT_EQ(count(other->gameObject(), accent), 0);
  EXPECT_GT(count(other->participatingGO, gold), 1000);     // the not-ready badge
  EXPECT_EQ(count(mine->participatingGO, gold), 0);
  EXPECT_GT(count(free->nobodyGO->Child(0), grey), 60);     // a free seat's plus
  EXPECT_EQ(other->otherName->text, "Rider 2002");
  EXPECT_TRUE(engine::render::LayoutCheck::ShowsItself(shot, other->otherName->gameObject()));
  EXPECT_TRUE(engine::render::LayoutCheck::ShowsItself(shot, page->Watchers()[0]->otherName->gameObject()));
  EXPECT_EQ(page->Watchers()[0]->otherName->text, "Rider 2003");
  // The route card: the route's name and its figures.
  RoomRouteItem* card = page->curRoomRouteItem;
  EXPECT_EQ(card->routeName->text, "Local loop");
  EXPECT_EQ(card->distance->text, "2.0 km");
  for (auto* t : {card->routeName, card->distance, card->climb, card->duration})
    EXPECT_TRUE(engine::render::LayoutCheck::ShowsItself(shot, t->gameObject())) << t->gameObject()->name();
  EXPECT_FALSE(page->curRoomWorkoutItem->gameObject()->activeSelf());
}

TEST_F(RoomRideTest, GroupWorkoutPanelsAndFinish) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.SignIn("signin; connect", kAlone));
  LocalServices& services = rider.services;
  auto& loop = engine::MainLoop::Get();
  engine::SimPermissions::SetGranted("android.permission.RECORD_AUDIO", true);
  RoomManager* rooms = RoomManager::Instance();
  testing::OnlineRoomServer* server = LocalRoomServer();
  ASSERT_TRUE(rooms && server);
  const uint32_t me = services.RiderId();
  server->options().workoutId = LocalWorkoutFixture::kWorkoutId;
  server->options().voiceNode = services.Voice().Node();
  server->options().shopName = "Velo Hall";  // the room is held at a shop
  const int no = server->CreateRoom(me, 12, "Morning spin", "2580", 1, 1, 8, LocalWorkoutFixture::kWorkoutId);
  server->AddMember(no, 2001, true);
  rooms->ClickRoomHall(no);
  ASSERT_TRUE(loop.RunUntil([] { return RoomRoomUI::instance && RoomRoomUI::instance->Polling(); }, 10));
  ASSERT_TRUE(loop.RunUntil([&] { return RoomRoomUI::instance->startBtn->interactable(); }, 10));
  ASSERT_TRUE(RoomRoomUI::instance->startBtn->Click());
  ASSERT_TRUE(loop.RunUntil([&] { return rooms->roomState == RoomRoomState::Gaming; }, 30));
  EXPECT_FALSE(rooms->isKeepRoom);
  EXPECT_TRUE(rooms->IsTeamWorkout());
  ASSERT_TRUE(loop.RunUntil([] { return BikeManager::manager && BikeManager::manager->finishInit; }, 60));
  EXPECT_EQ(BikeManager::manager->matchType, MatchType::DateRidingWorkout);
  TrainingMan* tm = TrainingMan::Instance();
  ASSERT_TRUE(tm && tm->selectedNormalWorkout);
  EXPECT_EQ(tm->selectedNormalWorkout->id, LocalWorkoutFixture::kWorkoutId);

  // Both panels: the voice panel in the room's channel, the workout panel under the display.
  ASSERT_TRUE(loop.RunUntil([] { return GameUIControl::instance && GameUIControl::instance->dateridingWorkoutUI; }, 20));
  auto* panel = GameUIControl::instance->dateridingWorkoutUI->GetComponent<DateRidingWorkoutUI>();
  ASSERT_NE(panel, nullptr);
  // The settings bar names the shop.
  auto* bar = GameUIControl::instance->gameObject()->GetComponentInChildren<RidingSetting>(true);
  ASSERT_TRUE(bar && bar->tiyandianObj);
  ASSERT_TRUE(loop.RunUntil([&] { return bar->tiyandianObj->activeInHierarchy(); }, 5));
  EXPECT_EQ(bar->tiyandianText->text, "Velo Hall");
  const std::string voiceRoom = rooms->VoiceRoomId();
  ASSERT_TRUE(loop.RunUntil(
      [&] { return services.Voice().Room()->RoleOf(voiceRoom, std::to_string(me)) == 1; }, 10));

  // The finish: the tip for 3 s and the event with the room's facts.
  ASSERT_TRUE(GameUIControl::roomWorkoutFinish);
  GameUIControl::roomWorkoutFinish();
  EXPECT_TRUE(panel->gameFinishText->gameObject()->activeSelf());
  ASSERT_TRUE(loop.RunUntil([&] { return !services.Logs().RequestsTo("/quorin/event/RoomWorkout/Finish").empty(); }, 10));
  auto body = nlohmann::json::parse(services.Logs().RequestsTo("/quorin/event/RoomWorkout/Finish")[0].body, nullptr, false);
  EXPECT_EQ(body["room_no"], no);
  EXPECT_EQ(body["eid"], server->Eid(no));
  EXPECT_EQ(body["member_type"], 0);
  EXPECT_EQ(body["type"], 12);
  EXPECT_EQ(body["id"], LocalWorkoutFixture::kWorkoutId);

  // Home again: a workout room is left, the voice channel with the ride.
  engine::SceneManager::LoadSceneAsync(SceneFlow::kHomeScene);
  ASSERT_TRUE(loop.RunUntil([] { return InScene(SceneFlow::kHomeScene); }, 30));
  ASSERT_TRUE(loop.RunUntil([&] { return rooms->roomState == RoomRoomState::None; }, 20));
  EXPECT_FALSE(server->IsMember(no, me));
  EXPECT_FALSE(rooms->HeartBeatRunning());
  ASSERT_TRUE(loop.RunUntil(
      [&] { return services.Voice().Room()->RoleOf(voiceRoom, std::to_string(me)) == 0; }, 10));
  engine::MainLoop::Reset();
}


// A group workout room's ride opens on the pre-start panel: the room's class (name, length,
// difficulty), its participants and the countdown to the room's start; the panel goes at the
// start.
TEST_F(RoomRideTest, AGroupWorkoutRoomCountsDownOnThePreStartPanelUntilItsStart) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.SignIn("signin; connect", kAlone));
  LocalServices& services = rider.services;
  auto& loop = engine::MainLoop::Get();
  engine::SimPermissions::SetGranted("android.permission.RECORD_AUDIO", true);
  RoomManager* rooms = RoomManager::Instance();
  testing::OnlineRoomServer* server = LocalRoomServer();
  ASSERT_TRUE(rooms && server);
  const uint32_t me = services.RiderId();
  server->options().workoutId = LocalWorkoutFixture::kWorkoutId;
  server->options().voiceNode = services.Voice().Node();
  server->options().startInSeconds = 12;
  const int no = server->CreateRoom(me, 12, "Morning spin", "2580", 1, 1, 8, LocalWorkoutFixture::kWorkoutId);
  server->AddMember(no, 2001, true);
  server->AddMember(no, 2002, true);
  rooms->ClickRoomHall(no);
  ASSERT_TRUE(loop.RunUntil([] { return RoomRoomUI::instance && RoomRoomUI::instance->Polling(); }, 10));
  ASSERT_TRUE(loop.RunUntil([&] { return RoomRoomUI::instance->startBtn->interactable(); }, 10));
  ASSERT_TRUE(RoomRoomUI::instance->startBtn->Click());
  ASSERT_TRUE(loop.RunUntil([&] { return rooms->roomState == RoomRoomState::Gaming; }, 30));
  ASSERT_TRUE(loop.RunUntil([] { return BikeManager::manager && BikeManager::manager->finishInit; }, 60));
  ASSERT_EQ(BikeManager::manager->matchType, MatchType::DateRidingWorkout);

  auto panel = [] {
    auto* ui = GameUIControl::instance;
    engine::GameObject* go = ui && ui->uiLayerParent ? ui->uiLayerParent->Find("TeamWorkoutPre") : nullptr;
    return go ? go->GetComponent<TeamWorkoutPre>() : nullptr;
  };
  ASSERT_TRUE(loop.RunUntil([&] { return panel() && panel()->gameObject()->activeSelf(); }, 10));
  TeamWorkoutPre* pre = panel();
  loop.RunFor(1.5);  // the rider count's first refresh
  EXPECT_EQ(pre->nameText->text, "Morning spin");
  EXPECT_EQ(pre->timeText->text, Tr("{0} min", 30));  // the room's 1800 s
  EXPECT_EQ(pre->sportTypeText->text, "ftp");
  // Difficulty 2: two marks in its colour, the rest in the base colour.
  EXPECT_EQ(pre->diffImages[1]->color, Util::GetColorFromString("#11B664"));
  EXPECT_EQ(pre->diffImages[2]->color, Util::GetColorFromString("#989DA3"));
  // The room's participants: the rider and the two members.
  EXPECT_EQ(pre->orderText->text, std::to_string(rooms->participantInfoDic.size()));
  EXPECT_EQ(rooms->participantInfoDic.size(), 3u);
  const int64_t leftMs = rooms->detailInfo.start_at * 1000 - EventManager::ServerNow();
  ASSERT_GT(leftMs, 0);
  EXPECT_EQ(pre->countdownText->text, TeamWorkoutPre::CountdownText(leftMs)) << leftMs;
  EXPECT_NE(pre->countdownText->text.find(Tr("{0} until the start", "")), std::string::npos);

  // The room's start (on the servers' clock): the panel goes.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (pre->gameObject()->activeSelf() && std::chrono::steady_clock::now() < deadline) loop.RunFrames(5);
  EXPECT_FALSE(pre->gameObject()->activeSelf());
  EXPECT_GE(EventManager::ServerNow(), rooms->detailInfo.start_at * 1000 - 1000);

  engine::SceneManager::LoadSceneAsync(SceneFlow::kHomeScene);
  ASSERT_TRUE(loop.RunUntil([] { return InScene(SceneFlow::kHomeScene); }, 30));
  engine::MainLoop::Reset();
}

}  // namespace
}  // namespace quorin::app

namespace quorin::app {
namespace {

// The rider signed in with the simulated devices, in the own race room with one ready member,
// started from the room page (the entry follows).
::testing::AssertionResult EnterOwnRaceRoom(LocalServices& services, int& no, int routeId = 1, int power = 200) {
  RideScriptOptions opt;
  std::string error;
  if (!RideScript::Parse("signin; connect", &opt.actions, &error)) return ::testing::AssertionFailure() << error;
  opt.rider = {RiderStep{0, power}};
  opt.printSeconds = false;
  opt.peers = false;
  opt.bots = false;
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  if (!r.ok) return ::testing::AssertionFailure() << r.failedStep << ": " << r.error << "\n" << out.str();
  auto& loop = engine::MainLoop::Get();
  engine::SimPermissions::SetGranted("android.permission.RECORD_AUDIO", true);
  RoomManager* rooms = RoomManager::Instance();
  testing::OnlineRoomServer* server = LocalRoomServer();
  if (!rooms || !server) return ::testing::AssertionFailure() << "no room store or room server";
  server->options().voiceNode = services.Voice().Node();
  no = server->CreateRoom(services.RiderId(), 11, "Evening race", "", 1, 1, 8, routeId);
  server->AddMember(no, 2001, true);
  rooms->ClickRoomHall(no);
  if (!loop.RunUntil([] { return RoomRoomUI::instance && RoomRoomUI::instance->Polling(); }, 10))
    return ::testing::AssertionFailure() << "the room page did not open";
  if (!loop.RunUntil([] { return RoomRoomUI::instance->startBtn->interactable(); }, 10))
    return ::testing::AssertionFailure() << "the start stayed closed";
  if (!RoomRoomUI::instance->startBtn->Click()) return ::testing::AssertionFailure() << "start not clickable";
  return ::testing::AssertionSuccess();
}

bool RideReady() { return BikeManager::manager && BikeManager::manager->finishInit; }

// A saved room race on a real route whose route file cannot be had again: the rider, still at
// home, is told so, and nothing enters the room.
TEST_F(RoomRideTest, AResumedRoomRaceWhoseRouteFileFailsTellsTheRider) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  ASSERT_NO_FATAL_FAILURE(rider.SignIn("signin; connect", kAlone));
  RoomManager* rooms = RoomManager::Instance();
  ASSERT_NE(rooms, nullptr);
  // The records a room race on a real route leaves in its manifest.
  auto& d = rooms->detailInfo;
  d.eid = testing::OnlineRoomServer::kFirstEid, d.map_id = LocalServices::kFixtureMapId, d.type = "room_match";
  d.lines = {1}, d.directions = {true};
  d.isFitLine = true, d.fitLineUrl = services.Http().BaseUrl() + "/routes/gone.pb", d.fitLineHash = "gone";
  rooms->basicRoomSettingInfo.type = 11;
  RideManifest saved;
  saved.matchType = MatchType::DateRidingMatch;
  saved.dateRidingDetailInfo = rooms->DetailJson();
  saved.basicRoomSettingInfo = rooms->SettingsJson();
  saved.participantInfoDic = rooms->ParticipantsJson();
  saved.roomID = 1201;
  rooms->CleanData();
  ASSERT_TRUE(resumeModeRide && resumeModeRide(saved));
  auto& loop = engine::MainLoop::Get();
  WarningAlert* toast = GameController::manager->fullScreenWarningAlert;
  EXPECT_TRUE(loop.RunUntil([&] { return toast->IsShown() && toast->warningText->text == Tr("The route could not be loaded. Please try again."); }, 10))
      << toast->warningText->text;
  loop.RunFor(2);
  EXPECT_TRUE(services.Http().RequestsTo("/api/v3/room/entry").empty());
  EXPECT_TRUE(InScene(SceneFlow::kHomeScene));
  EXPECT_EQ(rooms->detailInfo.eid, 0);  // the saved ride is let go
  EXPECT_FALSE(rooms->detailInfo.reConnect);
}

// A room race with a closing time of an hour: the warning five minutes before the close, the
// close after it; a ride of 500 m or less is not kept (record closed and its file deleted, the
// ride left), a longer one fetches the room's ranks and ends with its upload.
TEST_F(RoomRideTest, ARoomRaceWarnsBeforeItsCloseAndKeepsOnlyRidesOverFiveHundredMetres) {
  struct Case {
    float ridden;  // metres before the closing steps
    bool kept;
  } cases[] = {{400, false}, {600, true}};
  struct Row {
    int64_t afterStartMs;
    bool warned, closed;
  } rows[] = {{3'299'999, false, false}, {3'300'000, true, false}, {3'600'000, true, false}, {3'600'001, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ridden);
    SignedInRider rider;
    ASSERT_NO_FATAL_FAILURE(rider.Start());
    LocalServices& services = rider.services;
    const int64_t clockBase = NetManager::GetTime();
    const double virtualBase = engine::Time::time();
    RoomManager::clockMs = [clockBase, virtualBase] {
      return clockBase + static_cast<int64_t>((engine::Time::time() - virtualBase) * 1000);
    };
    LocalRoomServer()->options().leastTimeSeconds = 3600;
    int no = 0;
    ASSERT_TRUE(EnterOwnRaceRoom(services, no));
    auto& loop = engine::MainLoop::Get();
    ASSERT_TRUE(loop.RunUntil(RideReady, 90));
    BikeManager* bm = BikeManager::manager;
    ASSERT_EQ(bm->matchType, MatchType::DateRidingMatch);
    auto* ctl = ActivityCtrlMan::Instance();
    ASSERT_NE(ctl, nullptr);
    ASSERT_TRUE(loop.RunUntil([&] { return ctl->Mode() == MatchType::DateRidingMatch && ctl->Record(); }, 10));
    ASSERT_FLOAT_EQ(ctl->Record()->leastTime, 3600);
    // The race control's clock: just after the start, then the rows' moments.
    const int64_t S = ctl->Record()->start_at * 1000;
    int64_t at = 1000;
    ActivityCtrlMan::serverNow = [&at, S] { return S + at; };
    ASSERT_TRUE(loop.RunUntil([&] { return ctl->matchStart; }, 5));
    ASSERT_TRUE(loop.RunUntil([&] { return bm->primaryBike->AccumulateDistance() >= c.ridden; }, 300));
    const std::string recordPath = RideComposition::current->record.man.FullName();
    ASSERT_TRUE(std::filesystem::exists(recordPath)) << recordPath;
    WarningAlert* toast = GameController::manager->fullScreenWarningAlert;
    ASSERT_NE(toast, nullptr);
    const std::string warning = I18N::GetText("5 minutes before closing time, please save the data as soon as possible");
    const size_t rankReads = services.Http().RequestsTo("/api/v3/event/rank/" + std::to_string(LocalRoomServer()->Eid(no))).size();
    float atClose = 0;  // the bike's distance at the closing step (the ride goes with it)
    for (const Row& row : rows) {
      SCOPED_TRACE(row.afterStartMs);
      atClose = bm->primaryBike->AccumulateDistance();
      at = row.afterStartMs;
      loop.RunFor(0.6);  // one step of the race control
      EXPECT_EQ(ctl->matchFiveMinClose, row.warned);
      EXPECT_EQ(ctl->matchClose, row.closed);
      if (row.afterStartMs == 3'300'000) {
        EXPECT_TRUE(toast->IsShown());
        EXPECT_EQ(toast->warningText->text, warning);
      }
    }
    EXPECT_EQ(atClose > 500, c.kept) << atClose;
    if (c.kept) {
      // The room's ranks were read and the ride ended with its upload: the record is kept, on
      // the storage (its file here goes once it is there).
      const std::string ranks = "/api/v3/event/rank/" + std::to_string(LocalRoomServer()->Eid(no));
      EXPECT_TRUE(loop.RunUntil([&] { return services.Http().RequestsTo(ranks).size() > rankReads; }, 10));
      const std::string key = std::filesystem::path(recordPath).filename().string();
      EXPECT_TRUE(loop.RunUntil([&] { return services.Storage().CompletedCount(key) == 1; }, 10)) << key;
    } else {
      // Not kept: the record's file is gone and the ride is left.
      EXPECT_FALSE(std::filesystem::exists(recordPath));
      EXPECT_TRUE(loop.RunUntil([] { return InScene(SceneFlow::kHomeScene); }, 30));
    }
    ActivityCtrlMan::serverNow = nullptr;
    RoomManager::clockMs = nullptr;
    engine::MainLoop::Reset();
  }
}

// The rider's ranks row of a room race as the services answer them with the rider's token
// (null when there is none).
nlohmann::json OwnRoomRankRow(LocalServices& services, int eid) {
  engine::WebRequest::Request req;
  req.url = services.ApiBaseUrl() + "/api/v3/event/rank/" + std::to_string(eid);
  req.headers = {{"Authorization", services.Accounts().TokenOf(LocalServices::kRiderAccount)}};
  std::optional<engine::WebRequest::Response> got;
  engine::WebRequest::Send(req, [&](const engine::WebRequest::Response& r) { got = r; });
  EXPECT_TRUE(engine::MainLoop::Get().RunUntil([&] { return got.has_value(); }, 10));
  if (!got) return nullptr;
  nlohmann::json reply = nlohmann::json::parse(got->body, nullptr, false);
  if (!reply.is_object() || reply.value("code", 0) != 200) return nullptr;
  for (const auto& row : reply["data"].value("ranks", nlohmann::json::array()))
    if (row.value("id", 0u) == services.RiderId()) return row;
  return nullptr;
}

// A room race ridden over its line: its result is taken and ranked, the closing ranks are the
// room's, and they are still answered after the room has raced again and after the app and its
// services started again on the same data folder.
TEST_F(RoomRideTest, ARoomRacesResultIsRankedAndKeptPastASecondRaceAndARestart) {
  int eid = 0;
  double secs = 0;
  {
    SignedInRider rider;
    rider.services.KeepDatabase(true);
    ASSERT_NO_FATAL_FAILURE(rider.Start());
    LocalServices& services = rider.services;
    int no = 0;
    ASSERT_TRUE(EnterOwnRaceRoom(services, no));
    auto& loop = engine::MainLoop::Get();
    ASSERT_TRUE(loop.RunUntil(RideReady, 90));
    auto* ctl = ActivityCtrlMan::Instance();
    ASSERT_TRUE(loop.RunUntil([&] { return ctl->Mode() == MatchType::DateRidingMatch && ctl->Record(); }, 10));
    // The race control's clock runs from just after the start with the ride's own.
    const int64_t start = ctl->Record()->start_at * 1000;
    const double base = engine::Time::time();
    ActivityCtrlMan::serverNow = [start, base] { return start + 1000 + static_cast<int64_t>((engine::Time::time() - base) * 1000); };
    eid = LocalRoomServer()->Eid(no);
    const std::string ranks = "/api/v3/event/rank/" + std::to_string(eid);
    auto posted = [&] {
      for (const auto& r : services.Http().RequestsTo(ranks))
        if (r.method == "POST") return true;
      return false;
    };
    ASSERT_TRUE(loop.RunUntil(posted, 600)) << BikeManager::manager->primaryBike->AccumulateDistance();
    // First of the room's finishers, with the time it posted.
    ASSERT_TRUE(loop.RunUntil([] { return EventApi::raceData.resultInfo.first == 1; }, 30));
    for (const auto& r : services.Http().RequestsTo(ranks))
      if (r.method == "POST") secs = nlohmann::json::parse(r.body).value("ridingTime", 0.0);
    ASSERT_GT(secs, 0);
    EXPECT_NEAR(EventApi::raceData.resultInfo.second, secs, 1e-6);
    EXPECT_FALSE(GameController::manager->infoConfirmAlert->IsShown()) << "a re-upload dialog";
    // The room races again: the first race's ranks stay its own.
    const int second = LocalRoomServer()->Start(no);
    EXPECT_NE(second, eid);
    nlohmann::json row = OwnRoomRankRow(services, eid);
    ASSERT_TRUE(row.is_object());
    EXPECT_EQ(row.value("rank", 0), 1);
    EXPECT_TRUE(OwnRoomRankRow(services, second).is_null());
    EXPECT_TRUE(services.Unrouted().empty()) << services.Unrouted().front();
    ActivityCtrlMan::serverNow = nullptr;
    engine::MainLoop::Reset();
  }
  {
    SignedInRider rider;
    rider.services.KeepDatabase(true);
    ASSERT_NO_FATAL_FAILURE(rider.SignIn("signin", kAlone));
    nlohmann::json row = OwnRoomRankRow(rider.services, eid);
    ASSERT_TRUE(row.is_object()) << "the race's ranks were lost with the restart";
    EXPECT_EQ(row.value("rank", 0), 1);
    EXPECT_NEAR(row.value("score", 0.0), secs, 1e-6);
    engine::MainLoop::Reset();
  }
}

// The real-time entry that answers 25 s after the seat delay: its step's own guard has run out,
// so the room goes back to waiting and the connection the late answer opened is closed.
// Slow steps that each answer within the guard still enter the ride.
TEST_F(RoomRideTest, TheEntryGuardTimesEachStepAndLeavesNoConnectionBehind) {
  struct Case {
    double detailHold, realtimeHold;  // s each step waits for its answer
    bool enters;
  } cases[] = {{15, 15, true}, {0, 25, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.realtimeHold);
    SignedInRider rider;
    ASSERT_NO_FATAL_FAILURE(rider.Start());
    LocalServices& services = rider.services;
    const int64_t clockBase = NetManager::GetTime();
    const double virtualBase = engine::Time::time();
    RoomManager::clockMs = [clockBase, virtualBase] {
      return clockBase + static_cast<int64_t>((engine::Time::time() - virtualBase) * 1000);
    };
    engine::Log::StartCapture();
    auto& http = services.Http();
    auto& loop = engine::MainLoop::Get();
    RoomManager* rooms = nullptr;
    int no = 0;
    // The holds: the room's ride detail (the first started room's event), then the real-time
    // entry.
    const std::string detailPath =
        std::string("/api/v2/match/event/") + std::to_string(testing::OnlineRoomServer::kFirstEid);
    if (c.detailHold > 0) http.Hold(detailPath);
    http.Hold("/api/v3/room/entry");
    ASSERT_TRUE(EnterOwnRaceRoom(services, no));
    rooms = RoomManager::Instance();
    // Only the holds count against a step's guard, however slowly this machine carries requests
    // and answers: while a request, its answer or the real-time link's handshake and packets
    // are on their way (the settle checks' work) the frames take next to no virtual time;
    // otherwise (the app's own waits between the steps) each frame is as long as the wall clock
    // took for the last one, at most a frame of the app's.
    auto slowly = [&](const std::function<bool()>& done) {
      using Clock = std::chrono::steady_clock;
      const auto start = Clock::now();
      auto last = start;
      while (!done()) {
        const auto now = Clock::now();
        if (now - start > std::chrono::seconds(30)) return false;
        const double took = std::chrono::duration<double>(now - last).count();
        last = now;
        const bool onItsWay = engine::WebRequest::PendingCount() > 0 || !engine::SettleChecks::Settled();
        loop.RunFrame(onItsWay ? 0.0001 : std::clamp(took, 0.0001, loop.FrameInterval()));
      }
      return true;
    };
    auto release = [&](const std::string& path, double hold) {
      if (!slowly([&] { return http.HeldRequests() == 1; })) return false;
      loop.RunFor(hold);
      http.Release(path);
      // The server's thread lets the held request go when it wakes: until then it still counts
      // as held, and the next step's wait must not take it for its own.
      return slowly([&] { return http.HeldRequests() == 0; });
    };
    if (c.detailHold > 0) {
      ASSERT_TRUE(release(detailPath, c.detailHold));
    }
    ASSERT_TRUE(release("/api/v3/room/entry", c.realtimeHold));
    if (c.enters) {
      ASSERT_TRUE(slowly([&] { return services.Realtime().ConnectedPeers() > 0; }));  // the entry's answer is in
      ASSERT_TRUE(loop.RunUntil(RideReady, 90));
      EXPECT_EQ(rooms->roomState, RoomRoomState::Gaming);
      EXPECT_GT(services.Realtime().ConnectedPeers(), 0);
      EXPECT_EQ(http.RequestsTo("/api/v3/room/entry").size(), 1u);
    } else {
      // The guard ran out while the entry was held: the room waits again (its page may hand
      // over once more, that entry held as well). Once every held answer is in, either a ride
      // loaded or no connection is left open behind the waiting room.
      EXPECT_TRUE(engine::Log::CapturedContains("an entry step gave no answer"));
      http.Release("/api/v3/room/entry");
      auto settled = [&] {
        return RideReady() || (rooms->roomState == RoomRoomState::WaitingStart && http.HeldRequests() == 0 &&
                               services.Realtime().ConnectedPeers() == 0);
      };
      ASSERT_TRUE(loop.RunUntil(settled, 60));
      // A room waiting again never keeps a connection; a later hand-over that connects enters.
      for (int s = 0; s < 10 && !RideReady(); ++s) {
        loop.RunFor(1.0);
        if (rooms->roomState == RoomRoomState::WaitingStart && http.HeldRequests() == 0) {
          EXPECT_TRUE(loop.RunUntil([&] { return services.Realtime().ConnectedPeers() == 0 ||
                                                 rooms->roomState != RoomRoomState::WaitingStart; }, 2));
        }
      }
      if (rooms->roomState == RoomRoomState::Gaming) {
        EXPECT_TRUE(loop.RunUntil(RideReady, 90));
        EXPECT_GT(services.Realtime().ConnectedPeers(), 0);
      }
    }
    engine::Log::StopCapture();
    RoomManager::clockMs = nullptr;
    engine::MainLoop::Reset();
  }
}

// A room race on the recorded real-world route: its route file is loaded before the entry, the
// bike rides the file's grades and the record's places follow the route, out to its end and
// back (the race is longer than the route).
TEST_F(RoomRideTest, ARoomRaceOnARealRouteRidesTheRouteFileOutAndBack) {
  using F = LocalRealRouteFixture;
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  LocalRoomServer()->options().raceDistance = 2 * F::kRouteLength;
  int no = 0;
  ASSERT_TRUE(EnterOwnRaceRoom(services, no, kRealRouteRoomRoute, 350));
  auto& loop = engine::MainLoop::Get();
  ASSERT_TRUE(loop.RunUntil(RideReady, 90));
  BikeManager* bm = BikeManager::manager;
  ASSERT_EQ(bm->matchType, MatchType::DateRidingMatch);
  RoomManager* rooms = RoomManager::Instance();
  ASSERT_TRUE(rooms->detailInfo.isFitLine);
  // The route file was fetched once, before the room's entry (no token on it).
  const std::string file = "/routes/" + std::to_string(F::kRaceId) + ".pb";
  std::vector<std::string> order;
  for (const auto& req : services.Http().Requests())
    if (req.path == file || req.path.find("/entry") != std::string::npos) order.push_back(req.path);
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(order.front(), file);
  EXPECT_EQ(services.Http().RequestsTo(file).size(), 1u);
  EXPECT_EQ(services.Http().RequestsTo(file)[0].Header("Authorization"), "");
  auto& route = CompRouteDataMan::Instance();
  EXPECT_EQ(route.Count(), F::Points().size());
  // Out: 4 % to 1000 m, -2 % to the route's end; back: the descent climbed at 2 %, north then
  // south again on the same places.
  auto grade = [](float d) {
    if (d < F::kRouteLength) return F::GradeAt(d);
    return -F::GradeAt(2.0f * F::kRouteLength - d);
  };
  auto lat = [](float d) {
    const float along = d <= F::kRouteLength ? d : 2.0f * F::kRouteLength - d;
    return F::kStartLat + along / 111320.0;
  };
  auto& place = RideComposition::current->record.ctx.projection;
  ASSERT_EQ(place.kind, MapProjection::Kind::RealRoute);
  int checked = 0, back = 0;
  const float end = F::kRouteLength + 400.0f;
  for (int s = 0; s < 1200 && bm->primaryBike->AccumulateDistance() < end; ++s) {
    loop.RunFor(1.0);
    const auto [la, lo] = place.location();
    const float d = bm->primaryBike->AccumulateDistance();
    const float g = bm->primaryBike->CurrentSlope();
    // Away from the points where the grade turns (the sample and the bike's step differ); the
    // route's last point keeps its grade ahead of it until the first point of the way back.
    if (d < 20 || std::abs(d - 1000) < 20 || (d > F::kRouteLength - 20 && d < F::kRouteLength + 70)) continue;
    ++checked;
    if (d > F::kRouteLength) ++back;
    EXPECT_NEAR(g, grade(d), 0.01f) << "at " << d << " m";
    EXPECT_NEAR(la, lat(d), 2e-4) << "at " << d << " m";
    EXPECT_NEAR(lo, F::kStartLng, 1e-5) << "at " << d << " m";
  }
  EXPECT_GE(bm->primaryBike->AccumulateDistance(), end);
  EXPECT_GT(checked, 100);
  EXPECT_GT(back, 10);
  EXPECT_GT(route.Count(), F::Points().size());  // a lap was added for the way back
  engine::MainLoop::Reset();
}

// The room's route file cannot be had (not served, or not a route file): the entry stops before
// the room's entry with "Get Route Error"; the room waits again and no ride loads.
TEST_F(RoomRideTest, ARoomRaceWhoseRouteFileFailsStopsItsEntry) {
  using Reply = testing::LocalHttpServer::Reply;
  // A 404, and a route file cut short (its first point announced longer than what follows).
  for (const Reply& reply : {Reply::Status(404), Reply::Text(std::string("\x0a\x0f\x0d\x00", 4))}) {
    SCOPED_TRACE(reply.status);
    SignedInRider rider;
    ASSERT_NO_FATAL_FAILURE(rider.Start());
    LocalServices& services = rider.services;
    const std::string file = "/routes/" + std::to_string(LocalRealRouteFixture::kRaceId) + ".pb";
    services.Http().FailNext(file, reply, 1000);  // every try of the room's page fails alike
    engine::Log::StartCapture();
    int no = 0;
    ASSERT_TRUE(EnterOwnRaceRoom(services, no, kRealRouteRoomRoute));
    auto& loop = engine::MainLoop::Get();
    RoomManager* rooms = RoomManager::Instance();
    ASSERT_TRUE(loop.RunUntil([&] { return !services.Http().RequestsTo(file).empty(); }, 30));
    ASSERT_TRUE(loop.RunUntil([] { return engine::Log::CapturedContains("Get Route Error"); }, 10));
    ASSERT_TRUE(loop.RunUntil([&] { return rooms->roomState == RoomRoomState::WaitingStart; }, 10));
    WarningAlert* toast = GameController::manager->fullScreenWarningAlert;
    ASSERT_NE(toast, nullptr);
    const std::string told = "The route could not be loaded. Please try again.";
    // The rider is told (shown now, or queued behind the toast in view).
    EXPECT_TRUE(loop.RunUntil([&] {
      return toast->warningText->text == told ||
             std::any_of(toast->queue.begin(), toast->queue.end(), [&](const auto& q) { return q.text == told; });
    }, 10)) << toast->warningText->text;
    loop.RunFor(20);
    EXPECT_FALSE(RideReady());
    EXPECT_NE(rooms->roomState, RoomRoomState::Gaming);
    EXPECT_TRUE(LocalRoomServer()->Bodies("entry").empty());
    EXPECT_TRUE(services.Http().RequestsTo("/api/v3/room/entry").empty());
    engine::Log::StopCapture();
    engine::MainLoop::Reset();
  }
}

// The home stretch of a room race: a rider watching another rider is brought back to the own
// bike near the finish, a watcher is not. The race is shorter than the home stretch, so the own
// bike stands on it from the start whether it moves or not (a watcher's never does).
TEST_F(RoomRideTest, OnlyARoomRacesRiderIsBroughtHomeForTheFinishAWatcherKeepsTheRiderWatched) {
  struct Case {
    bool watcher;
  } cases[] = {{false}, {true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.watcher ? "watcher" : "rider");
    SignedInRider rider;
    ASSERT_NO_FATAL_FAILURE(rider.Start());
    LocalServices& services = rider.services;
    std::string error;
    testing::OnlineRoomServer* server = LocalRoomServer();
    ASSERT_NE(server, nullptr);
    server->options().raceDistance = 100;
    server->options().startInSeconds = 20;
    const uint32_t peer = 2001;
    int no = 0;
    if (!c.watcher) {
      ASSERT_TRUE(EnterOwnRaceRoom(services, no));
    } else {
      // The other rider's race has started: joining it makes a watcher, who enters the race.
      RideScriptOptions opt;
      ASSERT_TRUE(RideScript::Parse("signin; connect", &opt.actions, &error)) << error;
      opt.printSeconds = false;
      opt.peers = false;
      opt.bots = false;
      std::ostringstream out;
      RideResult r = RideScript::Run(services, opt, out);
      ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
      server->options().voiceNode = services.Voice().Node();
      engine::SimPermissions::SetGranted("android.permission.RECORD_AUDIO", true);
      no = server->CreateRoom(peer, 11, "Watched race", "", 1, 1);
      server->AddMember(no, 2002, true);
      server->Start(no);
      RoomManager::Instance()->ClickRoomHall(no);
      // The room is racing: the rider is asked to watch.
      auto* alert = GameController::manager->infoConfirmAlert;
      ASSERT_TRUE(engine::MainLoop::Get().RunUntil([&] { return alert->IsShown(); }, 10));
      ASSERT_TRUE(alert->confirmBtn->Click());
    }
    auto& loop = engine::MainLoop::Get();
    ASSERT_TRUE(loop.RunUntil(RideReady, 90));
    BikeManager* bm = BikeManager::manager;
    ASSERT_EQ(bm->matchType, MatchType::DateRidingMatch);
    EXPECT_EQ(server->MemberType(no, services.RiderId()), c.watcher ? 3 : 1);
    EXPECT_EQ(RoomManager::Instance()->IsSelfParticipant(), !c.watcher);
    // The other rider rides beside; the view goes to that rider.
    {
      sync_messages::UserInfo u;
      u.id = peer;
      u.nickname = "Rider 2001";
      u.weight = 70;
      GameController::manager->UpdateUser(u);
    }
    auto sendPeer = [&](float distance) {
      proto::MsgRidingState st;
      proto::Clear(st);
      st.set_id(peer);
      st.set_power(200);
      proto::SetSpeed(st, 8);
      proto::SetDistance(st, distance);
      proto::SetServerTime(st, NetworkController::manager->GetServerTime());
      proto::SetRoadInfo(st, 1, 1, 2, 1);
      services.Realtime().SendToAll(quorinnet::Message::MSG_RIDING_INFO_SYNC, st.SerializeAsString(), false);
    };
    float distance = 0;
    ASSERT_TRUE(loop.RunUntil(
        [&] {
          sendPeer(distance += 1);
          return bm->GetPlayerById(peer) != nullptr;
        },
        10));
    MatchCameraMgr* stage = MatchCameraMgr::Instance;
    ASSERT_NE(stage, nullptr);
    ASSERT_TRUE(loop.RunUntil([&] { return stage->matchDistance > 0; }, 10));
    EXPECT_NEAR(stage->matchDistance, 100, 1);  // with the race's allowance past the line
    // The own bike stands on the home stretch: well inside it, short of the finish camera.
    static_assert(100 < MatchCameraMgr::kHomeWithin);
    EXPECT_LT(bm->primaryBike->AccumulateDistance(), 50.f);
    bm->SwitchPlayerView(bm->GetPlayerById(peer));
    ASSERT_EQ(bm->GetFocusPlayer(), bm->GetPlayerById(peer));
    // A few of the staging's checks (every 0.1 s this near the finish).
    for (int s = 0; s < 4; ++s) {
      sendPeer(distance += 4);
      loop.RunFor(0.5);
    }
    if (c.watcher) {
      EXPECT_FALSE(stage->autoSwitchSelf);
      EXPECT_EQ(bm->GetFocusPlayer(), bm->GetPlayerById(peer)) << "the watcher keeps the rider watched";
    } else {
      EXPECT_TRUE(stage->autoSwitchSelf);
      EXPECT_EQ(bm->GetFocusPlayer(), bm->primaryBike) << "the rider is brought home";
    }
    engine::SceneManager::LoadSceneAsync(SceneFlow::kHomeScene);
    loop.RunUntil([] { return InScene(SceneFlow::kHomeScene); }, 30);
    engine::MainLoop::Reset();
  }
}

}  // namespace
}  // namespace quorin::app
