// Quick play and open rooms on the local services: the start page's cards grouped and counted,
// each card type opening its mode (a guest gets the sign-in panel), following a friend into
// an online room from the friend panel; and an open room "0420" opened from the keypad, with a
// scripted member who joins and readies, a route chosen from the paged contents, the start and
// the ride, the return into the room after it and leaving; a refused real-time entry brings a
// message and the room back to waiting.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <algorithm>
#include <functional>
#include <sstream>

#include "local/LocalOpenRooms.h"
#include "local/LocalRooms.h"
#include "local/LocalServices.h"
#include "local/LocalWorkouts.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/WarningAlert.h"
#include "home/HomepageUI.h"
#include "net/http/RequestUrl.h"
#include "net/http/Telemetry.h"
#include "net/pictures/AvatarDownload.h"
#include "net/pictures/PictureHolder.h"
#include "shell/I18N.h"
#include "shell/LoadingUI.h"
#include "records/QuorinSTManager.h"
#include "ride/driver/BikeManager.h"
#include "rooms/RoomHallUI.h"
#include "rooms/RoomManager.h"
#include "rooms/RoomRoomUI.h"
#include "rooms/openroom/DateRidingManager.h"
#include "rooms/openroom/DateRidingSettingUI.h"
#include "rooms/openroom/DateRidingUI.h"
#include "rooms/quickplay/QuickPlayUI.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"
#include "shell/UIManager.h"
#include "testing/TempDataDir.h"
#include "workouts/musicrace/MusicMatchManager.h"

namespace quorin::app {
namespace {

using nlohmann::json;

class OpenRoomTest : public testing::DataDirTest {
 protected:
  // Starts the services (then calls `started`, if any) and signs in.
  void SignIn(SignedInRider& rider, const std::function<void()>& started = {}) {
    ASSERT_NO_FATAL_FAILURE(rider.Start());
    if (started) started();
    ASSERT_NO_FATAL_FAILURE(rider.Ride(rider.Script("signin; connect", kAlone)));
  }
  static bool PageShown(UIPageType type) {
    auto* page = UIManager::instance ? UIManager::instance->GetPage(type) : nullptr;
    return page && page->activeInHierarchy();
  }
  static bool InScene(int index) {
    return engine::SceneManager::ActiveScene().buildIndex() == index && !engine::SceneManager::IsLoading();
  }
};

TEST_F(OpenRoomTest, QuickPlayCardsModesAndFriends) {
  SignedInRider rider;
  LocalServices& services = rider.services;
  SignIn(rider);
  auto& loop = engine::MainLoop::Get();
  auto* gc = GameController::manager;
  testing::OpenRoomServer* server = LocalOpenRoomServer();
  ASSERT_TRUE(server && HomepageUI::instance && HomepageUI::instance->modesBtn);

  // The home page's mode entry opens the start page: groups of cards, small ones paired.
  ASSERT_TRUE(HomepageUI::instance->modesBtn->Click());
  ASSERT_TRUE(loop.RunUntil([] { return QuickPlayUI::instance && QuickPlayUI::instance->loads == 1; }, 10));
  QuickPlayUI* page = QuickPlayUI::instance;
  ASSERT_EQ(page->Groups().size(), 2u);
  QuickPlayGroupItem* together = page->Groups()[0];
  EXPECT_EQ(together->ColumnObjects().size(), 3u);  // styles 2, 2, 1, 1
  auto cards = together->Cards();
  ASSERT_EQ(cards.size(), 4u);
  EXPECT_EQ(cards[0]->totalNumText->text.rfind("120", 0), 0u);
  EXPECT_TRUE(cards[0]->titleObj->activeSelf());
  EXPECT_FALSE(cards[0]->joinButton->gameObject()->activeSelf());
  EXPECT_EQ(cards[2]->friendText->text, "Friends: 1");
  EXPECT_TRUE(cards[2]->joinButton->gameObject()->activeSelf());
  EXPECT_EQ(cards[3]->totalNumText->text.rfind("0", 0), 0u);  // no "social"
  loop.RunFrames(2);
  EXPECT_EQ(cards[3]->preferredHeight, QuickPlayGroupItem::bigHeight);
  auto train = page->Groups()[1]->Cards();
  ASSERT_EQ(train.size(), 3u);
  EXPECT_TRUE(train[1]->gift->activeSelf());        // a challenge with a reward to collect
  EXPECT_FALSE(train[1]->friendObj->activeSelf());  // challenges show no friends
  EXPECT_EQ(page->SubCards().size(), 5u);
  // The music-race card names the race and its allowed times (sorted) for the race's store.
  auto* music = MusicMatchManager::Instance();
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->mwid, 601);
  EXPECT_EQ(music->allowedTimeList, (std::vector<int64_t>{-1, 86400}));
  // The detail button shows the group's description.
  ASSERT_TRUE(together->detailButton->Click());
  EXPECT_TRUE(page->tipUI->gameObject()->activeSelf());
  EXPECT_EQ(page->tipUI->showText->text, "Races, team workouts and rooms with riders from everywhere.");
  page->tipUI->closeButton->Click();

  // A friend in an online room: the card's friends button lists them, join follows into the room.
  testing::OnlineRoomServer* rooms = LocalRoomServer();
  ASSERT_NE(rooms, nullptr);
  const int no = rooms->CreateRoom(2001, 11, "Friends", "1111", 1, 1);
  server->SetFriends(7, {{{"uid", 2001}, {"username", "Ben"}, {"avatar", "a1"}, {"title", "riding in a room"},
                          {"cid", std::to_string(no)}, {"pid", 0}, {"entry_type", 11}, {"mode", 0}}});
  ASSERT_TRUE(cards[2]->joinButton->Click());
  ASSERT_TRUE(loop.RunUntil([&] { return page->friendUI->Rows().size() == 1; }, 10));
  EXPECT_EQ(page->friendUI->topText->text, "Friends in [Online rooms]");
  FriendInfoItem* row = page->friendUI->Rows()[0];
  EXPECT_EQ(row->nameText->text, "Ben");
  ASSERT_TRUE(row->joinButton->Click());
  EXPECT_FALSE(row->joinButton->interactable());
  ASSERT_TRUE(loop.RunUntil([] { return RoomRoomUI::instance && RoomRoomUI::instance->Polling(); }, 15));
  EXPECT_TRUE(rooms->IsMember(no, services.RiderId()));
  EXPECT_TRUE(loop.RunUntil([&] { return row->joinButton->interactable(); }, 3));  // 1 s later
  EXPECT_FALSE(services.Logs().RequestsTo(Telemetry::EventPath("FriendInfoItem", "joinButton")).empty());
  RoomRoomUI::instance->HideRoom();
  if (RoomManager* rm = RoomManager::Instance()) rm->CleanData();

  // Each card type opens its page and records the tap with the rider's machine.
  struct Case {
    int type;
    UIPageType page;
  } modes[] = {{7, UIPageType::RoomHallUI}, {1, UIPageType::FreeRide}, {10, UIPageType::ExploreFreeRide},
               {0, UIPageType::Workout}};
  for (const auto& c : modes) {
    Util::Join(c.type, "card");
    EXPECT_TRUE(loop.RunUntil([&] { return PageShown(c.page); }, 10)) << c.type;
    EXPECT_TRUE(loop.RunUntil(
        [&] {
          return !services.Logs().RequestsTo(Telemetry::ButtonClickPath("QuickPlayUI", Util::JoinButtonName(c.type))).empty();
        },
        10))
        << c.type;
    UIManager::instance->HidePage(c.page);
  }
  EXPECT_EQ(server->Bodies("stratPageVisit").size(), 1u);
  // A guest gets the sign-in panel and nothing else.
  gc->haveGuest = true;
  gc->bGuestLogined = true;
  gc->guestUid = gc->userInfo.id;
  cards[0]->startBtn->onClick.Invoke();
  loop.RunFrames(3);
  EXPECT_FALSE(PageShown(UIPageType::MatchDetailUI));
  EXPECT_TRUE(gc->loginInHomePagePanel && gc->loginInHomePagePanel->activeSelf());
  gc->haveGuest = false;
  gc->bGuestLogined = false;
  engine::MainLoop::Reset();
}

// Waits for the open-room view to be polling, with the keypad's number.
bool RoomViewUp() {
  return DateRidingUI::instance && DateRidingUI::instance->roomUI->gameObject()->activeInHierarchy() &&
         DateRidingUI::instance->roomUI->Polling();
}

TEST_F(OpenRoomTest, OpenRoomRideReturnAndLeave) {
  SignedInRider rider;
  LocalServices& services = rider.services;
  SignIn(rider);
  auto& loop = engine::MainLoop::Get();
  testing::OpenRoomServer* server = LocalOpenRoomServer();
  DateRidingManager* man = DateRidingManager::Instance();
  ASSERT_TRUE(server && man);
  const uint32_t me = services.RiderId();
  const uint32_t peer = 2001;

  // The room hall leads to the open-room keypad; "0420" is opened as text.
  Util::Join(7, "Online rooms");
  ASSERT_TRUE(loop.RunUntil([] { return RoomHallUI::instance && RoomHallUI::instance->gameObject()->activeInHierarchy(); }, 10));
  ASSERT_TRUE(RoomHallUI::instance->openRoomButton->Click());
  ASSERT_TRUE(loop.RunUntil([] { return DateRidingUI::instance != nullptr; }, 5));
  DateRidingUI* page = DateRidingUI::instance;
  for (char d : std::string("0420")) page->createUI->numButs[static_cast<size_t>(d - '0')]->Click();
  ASSERT_TRUE(page->createUI->createRoomBtn->Click());
  ASSERT_TRUE(loop.RunUntil(RoomViewUp, 10));
  DateRidingRoomUI* view = page->roomUI;
  EXPECT_EQ(server->Bodies("create")[0]["room_no"], "0420");
  EXPECT_EQ(man->roomID, "0420");
  EXPECT_EQ(server->MemberType("0420", me), 1);

  // The scripted member joins, then readies: the start opens only then.
  server->AddMember("0420", peer, false);
  ASSERT_TRUE(loop.RunUntil([&] { return man->participantInfoDic().size() == 2; }, 10));
  EXPECT_FALSE(view->startBtn->interactable());
  server->SetReady("0420", peer, true);
  ASSERT_TRUE(loop.RunUntil([&] { return view->startBtn->interactable(); }, 10));
  // The member's seat shows the name the server gave (cut to the seat's width).
  ASSERT_TRUE(loop.RunUntil(
      [&] {
        for (auto* seat : view->participantItems)
          if (seat->memberInfo.uid == peer && seat->ShownName().rfind("Rid", 0) == 0) return true;
        return false;
      },
      10));
  // Both seats wear the avatars the server named, from the avatar catalogue.
  ASSERT_TRUE(loop.RunUntil(
      [&] {
        int shown = 0;
        for (auto* seat : view->participantItems)
          if ((seat->memberInfo.uid == peer && PictureHolder::SpriteOf(seat->otherAvatar) ==
                                                   AvatarDownload::GetCachedAvatar(LocalLibraryFixture::kAvatarIds[peer % 3])) ||
              (seat->memberInfo.uid == me && PictureHolder::SpriteOf(seat->selfAvatar) ==
                                                 AvatarDownload::GetCachedAvatar(LocalLibraryFixture::kAvatarIds[me % 3])))
            ++shown;
        return shown == 2 && AvatarDownload::GetCachedAvatar(LocalLibraryFixture::kAvatarIds[peer % 3]);
      },
      10));

  // The room's questions of its voice channel (the microphone, a reconnect), which come while
  // the rider works the page, are no matter of this test: each tap first withdraws them.
  auto tap = [](engine::ui::Button* button) {
    auto* ask = GameController::manager->infoConfirmAlert;
    for (int n = 0; n < 4 && ask->IsShown(); ++n) ask->Close(ask->dialogID);
    return button->Click();
  };
  // A route from the second page of contents.
  ASSERT_TRUE(tap(view->settingBtn));
  DateRidingSettingUI* settings = view->settingUI;
  ASSERT_TRUE(loop.RunUntil([&] { return settings->matchUI->Rows().size() == 18; }, 10));
  settings->matchUI->OnScroll(0);
  ASSERT_TRUE(loop.RunUntil([&] { return settings->matchUI->Rows().size() == 20; }, 10));
  ASSERT_TRUE(tap(settings->matchUI->Rows()[19]->button));
  loop.RunFrames(2);
  ASSERT_TRUE(tap(settings->saveBtn));
  ASSERT_TRUE(loop.RunUntil([&] { return !settings->gameObject()->activeSelf(); }, 10));
  EXPECT_EQ(server->RouteId("0420"), 20);
  ASSERT_TRUE(loop.RunUntil([&] { return view->routeNameText->text == "Route 20"; }, 10));
  EXPECT_EQ(view->distanceText->text.rfind("20.0", 0), 0u);

  // The owner starts; the ride is entered on the room's lines.
  ASSERT_TRUE(tap(view->startBtn));
  ASSERT_TRUE(loop.RunUntil([&] { return man->roomState == DateRidingRoomState::Gaming; }, 20)) << (int)man->roomState;
  const int eid = server->Eid("0420");
  EXPECT_GE(eid, testing::OpenRoomServer::kFirstEid);
  EXPECT_TRUE(man->isKeepDateRiding);
  ASSERT_EQ(server->Bodies("entry").size(), 1u);
  EXPECT_EQ(server->Bodies("entry")[0], (json{{"room_no", "0420"}, {"eid", eid}, {"member_type", 0}}));
  auto rt = json::parse(services.Http().LastRequest("/api/v3/room/entry")->body, nullptr, false);
  EXPECT_EQ(rt["type"], static_cast<int>(MatchType::DateRidingMatch));
  EXPECT_EQ(rt["cid"], eid);
  EXPECT_EQ(GameController::manager->predefinedLines, (std::vector<int>{1, 2}));
  ASSERT_TRUE(loop.RunUntil([] { return BikeManager::manager && BikeManager::manager->finishInit; }, 60));
  EXPECT_EQ(BikeManager::manager->matchType, MatchType::DateRidingMatch);

  // Home again: the open-room page rejoins the kept room and waits for the next game.
  engine::SceneManager::LoadSceneAsync(SceneFlow::kHomeScene);
  ASSERT_TRUE(loop.RunUntil([] { return InScene(SceneFlow::kHomeScene); }, 30));
  ASSERT_TRUE(loop.RunUntil(RoomViewUp, 20));
  ASSERT_TRUE(loop.RunUntil([&] { return man->roomState == DateRidingRoomState::WaitingStart; }, 10));
  ASSERT_EQ(server->Bodies("join").size(), 1u);
  EXPECT_EQ(server->Bodies("join")[0]["tag"], server->Stamp("0420"));
  EXPECT_EQ(man->roomID, "0420");

  // A leave the server does not take: the rider is told and stays in the polled room.
  view = DateRidingUI::instance->roomUI;
  auto* alert = GameController::manager->infoConfirmAlert;
  auto* warn = GameController::manager->fullScreenWarningAlert;
  server->FailNext("leave", 500);
  ASSERT_TRUE(tap(view->backBtn));
  ASSERT_TRUE(alert->IsShown());
  ASSERT_TRUE(alert->confirmBtn->Click());
  ASSERT_TRUE(loop.RunUntil([&] { return warn->IsShown() && view->Polling(); }, 10));
  EXPECT_EQ(warn->warningText->text, I18N::GetText("SendNetReqError"));
  EXPECT_EQ(man->roomState, DateRidingRoomState::WaitingStart);
  EXPECT_EQ(man->roomID, "0420");
  EXPECT_TRUE(server->Exists("0420"));
  EXPECT_TRUE(PageShown(UIPageType::DateRidingUI));
  EXPECT_FALSE(GameController::manager->loadingUI && GameController::manager->loadingUI->Visible());
  loop.RunFor(3);

  // Leaving as the owner: the dialog, then the room is gone and quick play is shown.
  ASSERT_TRUE(tap(view->backBtn));
  ASSERT_TRUE(alert->IsShown());
  ASSERT_TRUE(alert->confirmBtn->Click());
  ASSERT_TRUE(loop.RunUntil([&] { return !server->Exists("0420"); }, 10));
  ASSERT_TRUE(loop.RunUntil([] { return PageShown(UIPageType::QuickPlayUI); }, 10));
  EXPECT_EQ(man->roomID, "");
  EXPECT_FALSE(man->isKeepDateRiding);
  engine::MainLoop::Reset();
}

TEST_F(OpenRoomTest, RefusedEntryBringsTheRoomBackToWaiting) {
  SignedInRider rider;
  LocalServices& services = rider.services;
  SignIn(rider);
  auto& loop = engine::MainLoop::Get();
  testing::OpenRoomServer* server = LocalOpenRoomServer();
  DateRidingManager* man = DateRidingManager::Instance();
  ASSERT_TRUE(server && man);
  server->CreateRoom("0420", 2001);
  UIManager::instance->ShowPage(UIPageType::DateRidingUI);
  ASSERT_TRUE(loop.RunUntil([] { return DateRidingUI::instance != nullptr; }, 5));
  DateRidingUI* page = DateRidingUI::instance;
  for (char d : std::string("0420")) page->createUI->numButs[static_cast<size_t>(d - '0')]->Click();
  ASSERT_TRUE(page->createUI->joinRoomBtn->Click());
  ASSERT_TRUE(loop.RunUntil(RoomViewUp, 10));
  EXPECT_TRUE(page->roomUI->waitingGO->activeSelf());
  // The owner starts; the real-time entry is refused.
  services.Http().FailNext("/api/v3/room/entry", testing::LocalHttpServer::Reply::Status(502));
  server->Start("0420");
  ASSERT_TRUE(loop.RunUntil([&] { return !server->Bodies("detail").empty(); }, 10));
  ASSERT_TRUE(loop.RunUntil([&] { return man->roomState == DateRidingRoomState::WaitingStart && page->roomUI->Polling(); }, 15));
  auto* warn = GameController::manager->fullScreenWarningAlert;
  EXPECT_TRUE(warn->IsShown());
  EXPECT_FALSE(man->isKeepDateRiding);
  EXPECT_TRUE(InScene(SceneFlow::kHomeScene));
  engine::MainLoop::Reset();
}

// A crash in the middle of an open-room ride: started again, the home page's check of the
// unfinished ride finds the room ride and the open-room page closes the room before anything
// is offered.
TEST_F(OpenRoomTest, AKilledRoomRideIsClosedByTheCrashRestoreAfterARestart) {
  {
    SignedInRider rider;
    SignIn(rider);
    auto& loop = engine::MainLoop::Get();
    testing::OpenRoomServer* server = LocalOpenRoomServer();
    DateRidingManager* man = DateRidingManager::Instance();
    ASSERT_TRUE(server && man);
    Util::Join(7, "Online rooms");
    ASSERT_TRUE(loop.RunUntil([] { return RoomHallUI::instance && RoomHallUI::instance->gameObject()->activeInHierarchy(); }, 10));
    ASSERT_TRUE(RoomHallUI::instance->openRoomButton->Click());
    ASSERT_TRUE(loop.RunUntil([] { return DateRidingUI::instance != nullptr; }, 5));
    DateRidingUI* page = DateRidingUI::instance;
    for (char d : std::string("0420")) page->createUI->numButs[static_cast<size_t>(d - '0')]->Click();
    ASSERT_TRUE(page->createUI->createRoomBtn->Click());
    ASSERT_TRUE(loop.RunUntil(RoomViewUp, 10));
    server->AddMember("0420", 2001, false);
    ASSERT_TRUE(loop.RunUntil([&] { return man->participantInfoDic().size() == 2; }, 10));
    server->SetReady("0420", 2001, true);
    ASSERT_TRUE(loop.RunUntil([&] { return page->roomUI->startBtn->interactable(); }, 10));
    // The room asks once for the microphone: this rider rides without voice.
    if (auto* ask = GameController::manager->infoConfirmAlert; ask->IsShown()) {
      ASSERT_TRUE(ask->cancelBtn->Click());
    }
    ASSERT_TRUE(page->roomUI->startBtn->Click());
    ASSERT_TRUE(loop.RunUntil([&] { return man->roomState == DateRidingRoomState::Gaming; }, 20));
    ASSERT_TRUE(loop.RunUntil([] { return BikeManager::manager && BikeManager::manager->finishInit; }, 60));
    ASSERT_EQ(BikeManager::manager->matchType, MatchType::DateRidingMatch);
    BikeManager::manager->StartFitRecord();
    loop.RunFor(10);
    ASSERT_TRUE(man->isKeepDateRiding);
    ASSERT_EQ(man->roomID, "0420");
    // Killed: the record and its manifest stay.
    engine::MainLoop::Reset();
  }
  auto m = QuorinSTManager::GetManiFestJson();
  ASSERT_TRUE(m.has_value());
  ASSERT_EQ(m->value("matchType", -1), static_cast<int>(MatchType::DateRidingMatch));

  SignedInRider rider;
  LocalServices& services = rider.services;
  // The rejoin of the kept room is answered only after the home page's check (on a slow run
  // the server's answer would otherwise come first and be a refusal of a room still kept).
  const std::string join(RequestUrl::dateRidingJoinRoom);
  SignIn(rider, [&] { services.Http().Hold(join); });
  auto& loop = engine::MainLoop::Get();
  // The home page takes the kept room up again (the session's room record outlived the killed
  // run in this process), then its check of the unfinished ride finds the room ride: the room
  // view lets go of the room before anything is offered.
  ASSERT_TRUE(loop.RunUntil([] { return !QuorinSTManager::GetManiFestJson().has_value(); }, 10));
  DateRidingManager* man = DateRidingManager::Instance();
  ASSERT_NE(man, nullptr);
  ASSERT_NE(DateRidingUI::instance, nullptr);
  EXPECT_FALSE(DateRidingUI::instance->roomUI->gameObject()->activeSelf());
  EXPECT_EQ(man->roomID, "");
  EXPECT_FALSE(man->isKeepDateRiding);
  EXPECT_EQ(man->roomState, DateRidingRoomState::None);
  // The refused rejoin of the gone room asks nothing of the rider: the room was already let go.
  ASSERT_TRUE(loop.RunUntil([&] { return services.Http().HeldRequests() == 1; }, 10));
  services.Http().Release(join);
  ASSERT_TRUE(loop.RunUntil([&] { return services.Http().HeldRequests() == 0; }, 10));
  loop.RunFor(3);
  EXPECT_FALSE(GameController::manager->infoConfirmAlert->IsShown());
  EXPECT_EQ(man->roomID, "");
  engine::MainLoop::Reset();
}

}  // namespace
}  // namespace quorin::app
