// Race day ridden end to end on the local services: the pre-race panel counts down with the
// race's figures, the start video plays ten seconds before the start and "GO" falls on it; the
// podium fills from the server's finishers, the finish messages and the leaders; the rider's
// finish brings the narrow view and the finish shot, the own result strip, the podium and the
// card with the rider's figures.
#include <cmath>
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>

#include "ride/bike/MBike.h"
#include "ride/bike/FixRouteControl.h"
#include "net/realtime/MsgRidingStateOps.h"
#include "app/AppRaceReplay.h"
#include "app/AppRide.h"
#include "local/LocalEvents.h"
#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/ui/EventSystem.h"
#include "events/store/EventManager.h"
#include "foundation/InfoConfirmAlert.h"
#include "events/launcher/JoinEventUI.h"
#include "events/raceday/ActivityCtrlMan.h"
#include "events/raceday/EventPreUI.h"
#include "events/raceday/MatchCameraMgr.h"
#include "events/raceday/MatchCompleteRankManager.h"
#include "events/raceday/MatchVideoManager.h"
#include "results/share/GameRecording.h"
#include "ride/hud/GameUIControl.h"
#include "events/raceday/SelfMatchResultView.h"
#include "net/realtime/Message.h"
#include "net/session/NetworkController.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/CountDownAnim.h"
#include "ride/hud/panels/MatchRankRows.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "rooms/RoomManager.h"
#include "shell/UIManager.h"
#include "home/HomepageUI.h"
#include "home/SoonStartUI.h"
#include "services/QuickJumpManager.h"
#include "events/pages/MatchDetailUI.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

class RaceDayTest : public testing::DataDirTest {
 protected:
  void TearDown() override {
    LocalEventFixture::ClearRaceDay();
    DataDirTest::TearDown();
  }
};

TEST_F(RaceDayTest, StartSequencePodiumFinishShotAndOwnResult) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  // One rider had finished first already; the second finishes during the race.
  LocalEventFixture::SetFinishers(
      R"([{"uid":2001,"username":"Rider 2001","score":230.0,"key":"k2001","distance":2000,"rank":1,"header":"a2001"}])");
  RideScriptOptions opt = rider.Script("signin; connect; race; ride 8; finish", kAlone);
  struct Seen {
    std::string name, duration, distance, climb, riders, online, countdown;
    double videoAt = 1e9, countdownAt = 1e9, goAt = 1e9;  // s before the start
    bool windowHiddenAfterStart = false;
    int maxStage = 0, shots = 0;
    bool serverAndPlaceholders = false, secondFinisherMoved = false;
    bool strip = false, podium = false, card = false;
    std::string stripRank, cardRank, cardDistance;
    size_t ownStates = 0, peerStates = 0;
    bool replayFinish = false, replayed = false, showJoined = false;
  } seen;
  bool sentFinish = false;
  int64_t startMs = 0;
  int replayAt = -1, publishedAtReplay = 0, publishedInReplay = -1, ownPlayed = -1;
  opt.eachSecond = [&](int second) {
    auto* gc = GameController::manager;
    auto* net = NetworkController::manager;
    auto* ctl = ActivityCtrlMan::Instance();
    if (!gc || !net || !ctl || !ctl->Record()) return;
    gc->isGaoguang = true;  // the full display: the podium rather than the rank panel
    startMs = ctl->Record()->start_at * 1000;
    const double toStart = (startMs - net->GetServerTime()) / 1000.0;
    if (EventPreUI* pre = EventPreUI::instance) {
      if (seen.name.empty() && !pre->nameText->text.empty()) {
        seen.name = pre->nameText->text;
        seen.duration = pre->durationText->text;
        seen.distance = pre->distanceText->text;
        seen.climb = pre->climbText->text;
        seen.countdown = pre->countdownText->text;
      }
      if (toStart > 30 && toStart < 60) {
        seen.riders = pre->orderText->text;
        auto* bm = BikeManager::manager;
        if (bm && bm->nearByDatas) seen.online = std::to_string(bm->nearByDatas->onlineusersnum());
      }
      if (pre->curStep >= 1 && seen.videoAt > 1e8) seen.videoAt = toStart;
      if (pre->curStep >= 2 && seen.countdownAt > 1e8) seen.countdownAt = toStart;
      if (pre->curStep >= 2 && pre->countDown && pre->countDown->timeText->text == "GO" &&
          seen.goAt > 1e8)
        seen.goAt = toStart;
      if (toStart < -1 && !pre->window->activeSelf()) seen.windowHiddenAfterStart = true;
    }
    // The replay store keeps the last states of the own rider and of the riders around.
    if (MatchVideoManager* replay = CurrentRaceReplay()) {
      for (const auto& [uid, q] : replay->matchVideoDic) {
        if (uid == replay->selfId) seen.ownStates = std::max(seen.ownStates, q.size());
        else seen.peerStates = std::max(seen.peerStates, q.size());
      }
      seen.replayFinish = seen.replayFinish || replay->matchFinish;
      auto* ui = GameUIControl::instance;
      RaceShow* show = ui && ui->gameRecording ? ui->gameRecording->show.get() : nullptr;
      if (show) seen.showJoined = seen.showJoined || show->HaveSelfData();
      // Once the card is up, the highlight video's replay: the last own seconds play again
      // through the ride, which publishes nothing meanwhile.
      auto* bm = BikeManager::manager;
      if (show && bm && seen.card && replayAt < 0 && show->HaveSelfData()) {
        replayAt = second;
        publishedAtReplay = bm->publishedCount;
        show->PreStartPlay();
        show->StartPlay();
        seen.replayed = show->IsMatchVideo();
      } else if (bm && replayAt >= 0 && second == replayAt + 6) {
        publishedInReplay = bm->publishedCount - publishedAtReplay;
        auto played = replay->SendedMsgDic.find(replay->selfId);
        ownPlayed = played == replay->SendedMsgDic.end() ? -1 : played->second;
        if (show) show->StopFeed();
      }
    }
    const MatchFinishers& f = MatchFinishers::Get();
    if (!f.server.empty() && f.server[0].uid == 2001 && !f.nearBy.empty())
      seen.serverAndPlaceholders = true;
    if (toStart < -20 && !sentFinish) {
      sentFinish = true;
      services.Realtime().SendToAll(quorinnet::Message::MSG_MATCH_ACHIEVEMENT,
                                    R"({"id":2002,"rank":2,"score":240,"username":"Rider 2002"})");
    }
    if (sentFinish && f.server.size() == 2 && f.server[1].uid == 2002) {
      bool stillPlaceholder = false;
      for (const auto& d : f.nearBy) stillPlaceholder |= d.uid == 2002;
      seen.secondFinisherMoved = !stillPlaceholder;
    }
    if (MatchCameraMgr* cam = MatchCameraMgr::Instance) {
      seen.maxStage = std::max(seen.maxStage, cam->endPointIndex);
      seen.shots = cam->shots;
    }
    if (SelfMatchResultView* own = SelfMatchResultView::instance) {
      if (own->topGo->activeSelf() && !seen.strip) {
        seen.strip = true;
        seen.stripRank = own->topRank->text;
      }
      if (SelfMatchResultView::hooks.podiumActive && SelfMatchResultView::hooks.podiumActive())
        seen.podium = true;
      if (own->dataGo->activeSelf() && !seen.card) {
        seen.card = true;
        seen.cardRank = own->rank->text;
        seen.cardDistance = own->distance->text;
      }
    }
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  std::ostringstream& out = rider.out;
  const std::string text = out.str();

  // The pre-race panel: the race's figures and the start sequence on time.
  EXPECT_EQ(seen.name, "Local race");
  EXPECT_EQ(seen.duration, "60 min");
  EXPECT_EQ(seen.distance, "2.0 km");
  EXPECT_EQ(seen.climb, std::to_string(LocalEventFixture::raceClimb.load()) + ".0 m");
  EXPECT_NE(seen.countdown.find("until"), std::string::npos) << seen.countdown;
  // The nearby list's online count once the list arrives (three are enrolled).
  EXPECT_FALSE(seen.online.empty());
  EXPECT_EQ(seen.riders, seen.online);
  EXPECT_GT(seen.videoAt, 8.5);
  EXPECT_LT(seen.videoAt, 10.6);
  EXPECT_NEAR(seen.countdownAt, seen.videoAt - 7, 1.1);
  EXPECT_LT(seen.goAt, 1.1);
  EXPECT_GT(seen.goAt, -1.1);
  EXPECT_TRUE(seen.windowHiddenAfterStart);
  // The podium: the finisher list, provisional places from the leaders, the finish message.
  EXPECT_TRUE(seen.serverAndPlaceholders);
  EXPECT_TRUE(seen.secondFinisherMoved);
  EXPECT_EQ(services.Http().RequestsTo("/api/v1/ranks/" + std::to_string(LocalEventFixture::kRaceId)).size(),
            1u);
  // The finish: the narrow view and the shot, the strip, the podium and the card.
  EXPECT_NE(text.find("race finish at"), std::string::npos) << text;
  EXPECT_EQ(seen.maxStage, 3);
  EXPECT_EQ(seen.shots, 1);
  EXPECT_TRUE(seen.strip);
  EXPECT_EQ(seen.stripRank, "A3B");
  EXPECT_TRUE(seen.podium);
  EXPECT_TRUE(seen.card);
  EXPECT_EQ(seen.cardRank, "<size=16>No.</size>3");
  EXPECT_EQ(seen.cardDistance, "2.0");
  // The replay store: five own states at most, kept until the own finish, and the highlight
  // video's show sees them.
  EXPECT_EQ(seen.ownStates, 5u);
  EXPECT_TRUE(seen.replayFinish);
  EXPECT_TRUE(seen.showJoined);
  ASSERT_GE(replayAt, 0) << "the card never showed with the replay's states";
  EXPECT_TRUE(seen.replayed);
  EXPECT_EQ(ownPlayed, 4);  // all five own states, in order, within their five seconds
  EXPECT_EQ(publishedInReplay, 0);
  engine::MainLoop::Reset();
}

// A free ride while an enrolled race opens its entry: the join-now panel comes with the race's
// name and countdown; declining the quit question keeps the ride and no join pending; accepting
// it leaves, lands on the home page and goes straight into the race.
// The finish page makes the finish replay ready a frame after it shows: the race's bikes stand
// at their first saved states and the ride knows it is being replayed.
TEST_F(RaceDayTest, TheFinishPagePreparesTheReplayOnceItShows) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  RideScriptOptions opt = rider.Script("signin; connect; race; ride 8; finish", kAlone);
  bool beforeShow = true, prepared = false;
  float firstDistance = -1, placedAt = -2;
  opt.eachSecond = [&](int) {
    if (auto* gc = GameController::manager) gc->isGaoguang = true;  // the full display, which can record
    if (MatchVideoManager* replay = CurrentRaceReplay()) beforeShow = beforeShow && !replay->isMatchVideo;
  };
  opt.atResultPage = [&] {
    engine::MainLoop::Get().RunFrames(2);  // the frame after the page came up
    MatchVideoManager* replay = CurrentRaceReplay();
    auto* bm = BikeManager::manager;
    if (!replay || !bm || !bm->primaryBike || !replay->GetHaveSelfData()) return;
    prepared = replay->isMatchVideo && bm->hooks.replaying && bm->hooks.replaying();
    firstDistance = std::floor(static_cast<float>(proto::GetDistance(replay->matchVideoDic[replay->selfId].front())));
    placedAt = bm->primaryBike->bikeController->startDistance;
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  EXPECT_TRUE(beforeShow);  // nothing replayed during the ride
  EXPECT_TRUE(prepared);
  EXPECT_FLOAT_EQ(placedAt, firstDistance);
  engine::MainLoop::Reset();
}

TEST_F(RaceDayTest, JoinNowFromAFreeRideIntoTheRemindedRace) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  RideScriptOptions opt = rider.Script("signin; connect; freeride; start; ride 1", kAlone);
  opt.rider = {RiderStep{0, 60}};  // an easy ride: under 500 m, so leaving keeps no record
  int listed = 0, shownAt = -1, declinedAt = -1;
  std::string name, countdown;
  bool pendingWhileAsked = false, pendingAfterDecline = true, rideWentOn = false;
  RideComposition* freeRide = nullptr;
  opt.eachSecond = [&](int second) {
    auto* net = NetworkController::manager;
    EventManager* em = EventManager::Instance();
    auto* alert = GameController::manager ? GameController::manager->infoConfirmAlert : nullptr;
    JoinEventUI* panel = JoinEventUI::instance;
    if (second == 1 && net && em) {
      // The race's entry opens 12 s from now: half an hour before its start.
      LocalEventFixture::startAt = net->GetServerTime() / 1000 + 1800 + 12;
      em->GetMatchList([&] { listed = 1; }, [&] { listed = -1; });
    }
    if (!panel || !alert || !em) return;
    if (shownAt < 0 && panel->panel->activeSelf()) {
      shownAt = second;
      name = panel->nameText->text;
      countdown = panel->timeText->text;
      freeRide = RideComposition::current;
      EXPECT_TRUE(panel->joinButton->Click());
    } else if (shownAt > 0 && declinedAt < 0 && alert->IsShown()) {
      // The ride's quit question: "NO" keeps the ride and drops the pending join.
      pendingWhileAsked = static_cast<bool>(em->joinCallback);
      alert->cancelBtn->Press();
      declinedAt = second;
    } else if (declinedAt > 0 && second == declinedAt + 2) {
      pendingAfterDecline = static_cast<bool>(em->joinCallback);
      rideWentOn = RideComposition::current == freeRide;
    }
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  ASSERT_EQ(listed, 1);
  ASSERT_GE(shownAt, 12) << "the reminder came before the entry opened";
  EXPECT_LE(shownAt, 45);  // the first pass after the entry opened (passes every 30 s)
  EXPECT_EQ(name, "Local race");
  EXPECT_EQ(countdown.substr(0, 3), "29:") << countdown;  // about 29 minutes to go
  EXPECT_NE(countdown.find("until"), std::string::npos);
  EXPECT_GT(declinedAt, shownAt);
  EXPECT_TRUE(pendingWhileAsked);
  EXPECT_FALSE(pendingAfterDecline);
  EXPECT_TRUE(rideWentOn);

  // The script's clock is gone: the race is put half an hour ahead of the servers' clock now,
  // the store reads it again and the panel shows that reminder.
  auto& loop = engine::MainLoop::Get();
  auto* net = NetworkController::manager;
  auto* alert = GameController::manager->infoConfirmAlert;
  EventManager* em = EventManager::Instance();
  JoinEventUI* panel = JoinEventUI::instance;
  ASSERT_TRUE(net && alert && em && panel);
  LocalEventFixture::startAt = net->GetServerTime() / 1000 + 1790;
  listed = 0;
  em->GetMatchList([&] { listed = 1; }, [&] { listed = -1; });
  ASSERT_TRUE(loop.RunUntil([&] { return listed != 0; }, 10));
  RemindEventInfo remind;
  remind.RemindEventID(LocalEventFixture::kRaceId);
  remind.remindEventName = "Local race";
  remind.remindEventTime = LocalEventFixture::startAt;
  panel->SetContent(remind);
  // Accepted: the ride is left, the home page continues straight into the race.
  const size_t entriesBefore = services.Http().RequestsTo("/api/v3/room/entry").size();
  ASSERT_TRUE(panel->joinButton->Click())
      << engine::ui::EventSystem::WhyNotClickable(panel->joinButton->gameObject());
  ASSERT_TRUE(loop.RunUntil([&] { return alert->IsShown(); }, 10));
  alert->confirmBtn->Press();
  ASSERT_TRUE(loop.RunUntil(
      [] {
        auto* ride = RideComposition::current;
        return ride && ride->driver && ride->driver->finishInit &&
               ride->driver->matchType == MatchType::Match;
      },
      60))
      << "the race was not entered after leaving the free ride";
  EXPECT_FALSE(em->joinCallback);
  auto entries = services.Http().RequestsTo("/api/v3/room/entry");
  ASSERT_EQ(entries.size(), entriesBefore + 1);
  auto entry = nlohmann::json::parse(entries.back().body, nullptr, false);
  EXPECT_EQ(entry["type"], static_cast<int>(MatchType::Match));
  EXPECT_EQ(entry["cid"], LocalEventFixture::kRaceId);
  ASSERT_TRUE(em->selectedInfo);
  EXPECT_EQ(em->selectedInfo->eid, LocalEventFixture::kRaceId);
  engine::MainLoop::Reset();
}

// The home page's soon-start row is the enrolled local race's, from the race's own start on
// the servers' clock: half an hour ahead, then under way once it has started, and no row for a
// race the rider quit. A tap opens the race's page.
TEST_F(RaceDayTest, TheHomeRowTellsTheRaceFromItsOwnStart) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.SignIn());
  LocalServices& services = rider.services;
  auto& loop = engine::MainLoop::Get();
  HomepageUI* home = HomepageUI::instance;
  ASSERT_NE(home, nullptr);
  // The home page asks for its notices again, as it does whenever it updates itself.
  auto rows = [&](int64_t startIn) {
    LocalEventFixture::startAt = services.Realtime().ServerTime() / 1000 + startIn;
    const size_t asked = services.Http().RequestsTo("/api/v2/match/homepage/getNoticeMsg").size();
    home->UpdateUI();
    EXPECT_TRUE(loop.RunUntil(
        [&] { return services.Http().RequestsTo("/api/v2/match/homepage/getNoticeMsg").size() > asked; }, 10));
    loop.RunFrames(5);
    std::vector<std::string> shown;
    if (home->soonStartUI->gameObject()->activeInHierarchy())
      for (SoonStartItem* row : home->soonStartUI->items)
        if (row->gameObject()->activeSelf()) shown.push_back(row->tipMsg->text);
    return shown;
  };
  // Half a minute over half an hour, so a slow machine still reads 30 whole minutes.
  EXPECT_EQ(rows(1830), std::vector<std::string>{"Your race begins in 30 min"});
  // The row counts down as the time passes, to the start and past it.
  auto shownNow = [&] { return home->soonStartUI->items[0]->tipMsg->text; };
  ASSERT_EQ(rows(25).size(), 1u);
  const std::string at25 = shownNow();
  loop.RunFor(5);
  const std::string at20 = shownNow();
  EXPECT_NE(at25, at20);
  EXPECT_EQ(at20, "Your race begins in 20 s");
  loop.RunFor(19);
  EXPECT_EQ(shownNow(), "Your race begins in 1 s");
  loop.RunFor(1.5);
  EXPECT_EQ(shownNow(), "Your race has started");
  EXPECT_EQ(rows(-120), std::vector<std::string>{"Your race has started"});
  LocalEventFixture::enrolled = false;
  EXPECT_TRUE(rows(1800).empty());
  LocalEventFixture::enrolled = true;
  // The same line in Chinese takes the Chinese word order and unit, and comes back.
  ASSERT_EQ(rows(1830).size(), 1u);
  SoonStartItem* row = home->soonStartUI->items[0];
  ASSERT_TRUE(I18N::manager->ChangeLang("zh-cn"));
  EXPECT_EQ(row->tipMsg->text, "您报名的比赛30分钟后开始");
  ASSERT_TRUE(I18N::manager->ChangeLang("en"));
  EXPECT_EQ(row->tipMsg->text, "Your race begins in 30 min");
  ASSERT_TRUE(row->bt->Click()) << engine::ui::EventSystem::WhyNotClickable(row->gameObject());
  ASSERT_TRUE(loop.RunUntil(
      [] { return MatchDetailUI::Instance && MatchDetailUI::Instance->gameObject()->activeInHierarchy(); }, 10));
  ASSERT_TRUE(EventManager::Instance()->selectedInfo);
  EXPECT_EQ(EventManager::Instance()->selectedInfo->eid, LocalEventFixture::kRaceId);
  engine::MainLoop::Reset();
}

// A link naming the local race (jump type 2): the detail is read from the server, and a plain
// race opens its event page with the race selected; an unknown id says so and selects nothing.
TEST_F(RaceDayTest, AnEventLinkOpensThePlainRacesPage) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.SignIn());
  LocalServices& services = rider.services;
  auto& loop = engine::MainLoop::Get();
  auto* jump = GameController::manager->Get<QuickJumpManager>();
  ASSERT_NE(jump, nullptr);
  LocalEventFixture::startAt = NetworkController::manager->GetServerTime() / 1000 + 600;
  const std::string detail = "/api/v2/match/event/" + std::to_string(LocalEventFixture::kRaceId);
  EventManager* em = EventManager::Instance();
  em->selectedInfo.reset();
  jump->Jump(2, 0, "9999", 0, 0);  // no such event
  ASSERT_TRUE(loop.RunUntil([&] { return services.Http().RequestsTo("/api/v2/match/event/9999").size() == 1; }, 10));
  loop.RunFrames(5);
  EXPECT_FALSE(em->selectedInfo);
  jump->Jump(2, 0, std::to_string(LocalEventFixture::kRaceId), 0, 0);
  ASSERT_TRUE(loop.RunUntil([&] { return MatchDetailUI::Instance && MatchDetailUI::Instance->gameObject()->activeInHierarchy(); }, 10));
  EXPECT_EQ(services.Http().RequestsTo(detail).size(), 1u);
  ASSERT_TRUE(em->selectedInfo);
  EXPECT_EQ(em->selectedInfo->eid, LocalEventFixture::kRaceId);
  EXPECT_TRUE(services.Http().RequestsTo("/api/v3/room/entry").empty());  // not entered
  engine::MainLoop::Reset();
}


// A race entered directly: the room entry goes out at once with the race's map, first road,
// first direction and id, and the race's ride loads.
TEST_F(RaceDayTest, ADirectRaceEntryPostsTheRoomEntryAndLoadsTheRace) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.SignIn());
  LocalServices& services = rider.services;
  auto& loop = engine::MainLoop::Get();
  EventManager* em = EventManager::Instance();
  ASSERT_TRUE(em && NetworkController::manager);
  LocalEventFixture::startAt = NetworkController::manager->GetServerTime() / 1000 + 600;
  int listed = 0;
  em->GetMatchList([&] { listed = 1; }, [&] { listed = -1; });
  ASSERT_TRUE(loop.RunUntil([&] { return listed != 0; }, 10));
  ASSERT_EQ(listed, 1);
  // The race's detail (its roads and directions) makes it the selected event.
  int detail = 0;
  NetworkController::manager->GetEventInfo(
      LocalEventFixture::kRaceId,
      [&] {
        em->AdoptRaceData(LocalEventFixture::kRaceId);
        detail = 1;
      },
      [&] { detail = -1; });
  ASSERT_TRUE(loop.RunUntil([&] { return detail != 0; }, 10));
  ASSERT_EQ(detail, 1);
  ASSERT_TRUE(em->selectedInfo);
  const EventInfo* race = &*em->selectedInfo;
  ASSERT_FALSE(race->lines.empty());

  // An event without roads is refused before anything is posted.
  EventInfo roadless = *race;
  roadless.lines.clear();
  EXPECT_FALSE(JoinEventUI::JoinEvent(roadless));
  EXPECT_TRUE(services.Http().RequestsTo("/api/v3/room/entry").empty());

  const EventInfo chosen = *race;
  ASSERT_TRUE(JoinEventUI::JoinEvent(chosen));
  ASSERT_TRUE(loop.RunUntil(
      [] {
        auto* ride = RideComposition::current;
        return ride && ride->driver && ride->driver->finishInit && ride->driver->matchType == MatchType::Match;
      },
      60))
      << "the race was not entered";
  auto entries = services.Http().RequestsTo("/api/v3/room/entry");
  ASSERT_EQ(entries.size(), 1u);
  auto entry = nlohmann::json::parse(entries.back().body, nullptr, false);
  EXPECT_EQ(entry["type"], static_cast<int>(MatchType::Match));
  EXPECT_EQ(entry["cid"], LocalEventFixture::kRaceId);
  ASSERT_TRUE(em->selectedInfo);
  EXPECT_EQ(entry["map"], em->selectedInfo->map_id) << entry.dump();
  EXPECT_EQ(entry["lid"], em->selectedInfo->lines.front()) << entry.dump();
  // The race's roads, once for each of the ten laps of its directions.
  const std::vector<int>& lines = em->selectedInfo->lines;
  const std::vector<int>& laid = GameController::manager->predefinedLines;
  ASSERT_EQ(laid.size(), 10 * lines.size());
  EXPECT_TRUE(std::equal(lines.begin(), lines.end(), laid.end() - static_cast<long>(lines.size())));
  engine::MainLoop::Reset();
}


// A room race's pre-race panel reads the room store: the room's name, figures and count of
// participants.
TEST_F(RaceDayTest, ARoomRacesPreRacePanelShowsTheRoomsNameAndParticipants) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.SignIn());
  LocalServices& services = rider.services;
  auto& loop = engine::MainLoop::Get();
  RoomManager* rooms = RoomManager::Instance();
  ASSERT_TRUE(rooms && NetworkController::manager);
  api::RoomDetailInfo& d = rooms->detailInfo;
  d.name = "Harbour room";
  d.start_at = NetworkController::manager->GetServerTime() / 1000 + 600;
  d.enroll_num = 5;
  d.matchInfo = api::DateRidingMatchDetailInfo{};
  d.matchInfo->distance = 12000;
  d.matchInfo->elevation = 150;
  d.matchInfo->leastTime = 5430;
  rooms->participantInfoDic[services.RiderId()] = {};
  rooms->participantInfoDic[2001] = {};
  rooms->participantInfoDic[2002] = {};
  GameController::manager->CurMatchType(MatchType::DateRidingMatch);
  auto display = engine::GameObject::Create("Display");
  auto count = engine::GameObject::Create("CountDown", display.get());
  auto* pre = EventPreUI::Build(display.get());
  pre->countDown = count->AddComponent<CountDownAnim>();
  loop.RunFrames(2);
  EXPECT_EQ(pre->nameText->text, "Harbour room");
  EXPECT_EQ(pre->durationText->text.substr(0, 4), "90.5");
  EXPECT_EQ(pre->distanceText->text.substr(0, 4), "12.0");
  EXPECT_EQ(pre->orderText->text, "5");
  loop.RunFor(1.2);
  EXPECT_EQ(pre->orderText->text, "3");  // no nearby list yet: the room's participants
  display.reset();
  engine::MainLoop::Reset();
}

}  // namespace
}  // namespace quorin::app
