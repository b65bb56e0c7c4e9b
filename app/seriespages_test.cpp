// The series pages as the app composes them, on the local services: a rider opens the series
// page from the home page, taps the enrolled series, opens the running race leg from the leg
// list and enters it with the start button; the ranks page pages 25 riders by 10 and stops,
// and each team expands to its own riders; the enrolled page lists riders and teams; the
// introduction page of a series the rider is not enrolled in never gets the token in its
// address.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/AppRide.h"
#include "local/LocalSeries.h"
#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/render/RenderTexture.h"
#include "engine/storage/Paths.h"
#include "home/previews/WebViewCommon.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/WarningAlert.h"
#include "home/HomeKit.h"
#include "home/HomepageUI.h"
#include "rooms/quickplay/QuickPlayManager.h"
#include "rooms/quickplay/QuickPlayUI.h"
#include "series/SeriesManager.h"
#include "series/pages/EnrolledInfoUI.h"
#include "series/pages/SeriesDetailUI.h"
#include "series/pages/SeriesEntranceUI.h"
#include "series/pages/SeriesRankUI.h"
#include "series/pages/SeriesUI.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"
#include "shell/UIManager.h"
#include "home/previews/IndexPlayer.h"
#include "ride/driver/BikeManager.h"
#include "ride/bike/MBike.h"
#include "ride/hud/CountDownAnim.h"
#include "events/raceday/ActivityCtrlMan.h"
#include "events/raceday/EventPreUI.h"
#include "engine/media/VideoPlayer.h"
#include "ride/hud/scene/MBikeStyle.h"
#include "ride/hud/scene/Showroom.h"
#include "spectator/ObserverManager.h"
#include "spectator/PlayerInfoCardUI.h"
#include "spectator/RaceInformationUI.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

using S = LocalSeriesFixture;

class SeriesPagesAppTest : public testing::DataDirTest {
 protected:
  engine::MainLoop& loop() { return engine::MainLoop::Get(); }
  void SignIn(SignedInRider& rider) { ASSERT_NO_FATAL_FAILURE(rider.SignIn("signin; connect", kAlone)); }
  // From the home page's modes to the series page with its cards.
  void OpenSeriesPage() {
    ASSERT_TRUE(HomepageUI::instance && HomepageUI::instance->modesBtn);
    ASSERT_TRUE(HomepageUI::instance->modesBtn->Click());
    ASSERT_TRUE(loop().RunUntil([] { return QuickPlayUI::instance != nullptr; }, 10));
    Util::Join(static_cast<int>(QuickPlayItemType::SeriesUI), "card");
    ASSERT_TRUE(loop().RunUntil(
        [] { return SeriesUI::instance && SeriesUI::instance->gameObject()->activeInHierarchy(); }, 10));
    ASSERT_TRUE(loop().RunUntil([] { return SeriesUI::instance->entranceUI->Item(1)->gameObject()->activeSelf(); }, 10));
    loop().RunFrames(2);
  }
  // Waits for the leg panel's map check; a map still to come is downloaded from the panel, and
  // the start button waits for it.
  void EnsureMap(SeriesDetailUI* detail) {
    ASSERT_TRUE(loop().RunUntil(
        [&] { return detail->downloadOver || detail->downloadMapBtn->gameObject()->activeSelf(); }, 10));
    if (detail->downloadOver) return;
    EXPECT_FALSE(detail->startButton->interactable());
    ASSERT_TRUE(detail->downloadMapBtn->Click());
    auto* sizeDialog = GameController::manager->infoConfirmAlert;
    ASSERT_TRUE(loop().RunUntil([&] { return sizeDialog->IsShown(); }, 5));
    ASSERT_TRUE(sizeDialog->confirmBtn->Click());
    ASSERT_TRUE(loop().RunUntil([&] { return detail->downloadOver; }, 20));
  }
  // Taps the enrolled series' card and waits for its leg list.
  SeriesDetailUI* OpenEnrolledSeries() {
    SeriesEntranceItem* card = SeriesUI::instance->entranceUI->Item(0);
    EXPECT_EQ(card->info->mid, S::kSeriesId);
    EXPECT_TRUE(card->clickButton->Click());
    SeriesDetailUI* detail = SeriesUI::instance->detailUI;
    EXPECT_TRUE(loop().RunUntil(
        [&] { return detail->gameObject()->activeInHierarchy() && detail->Rows().size() == 3; }, 10));
    return detail;
  }
};

TEST_F(SeriesPagesAppTest, AnEnrolledRiderEntersTheRunningLegFromItsStartButton) {
  SignedInRider rider;
  LocalServices& services = rider.services;
  ASSERT_NO_FATAL_FAILURE(SignIn(rider));
  ASSERT_NO_FATAL_FAILURE(OpenSeriesPage());
  SeriesEntranceUI* entrance = SeriesUI::instance->entranceUI;
  SeriesEntranceItem* card = entrance->Item(0);
  EXPECT_EQ(card->enrolledTxt->text, "Team · enrolled");
  EXPECT_TRUE(card->enrolledObj->activeSelf());
  EXPECT_FALSE(entrance->Item(1)->enrolledObj->activeSelf());
  EXPECT_EQ(card->enrollNumText->text.rfind("15", 0), 0u);
  EXPECT_NE(card->remainTimeText->text.find("<color=#C0FF35>"), std::string::npos);

  SeriesDetailUI* detail = OpenEnrolledSeries();
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(SeriesUI::instance->pageType, SerisePageType::DetailListUI);
  EXPECT_TRUE(detail->leftEnrollInfoBtn->gameObject()->activeSelf());
  SeriesDetailItem* race = detail->Row(0);
  EXPECT_EQ(race->info->meid, S::kRaceLeg);
  EXPECT_EQ(race->startTypeText->text.rfind("Real route · ", 0), 0u);  // a race on a real route
  // The leg's row: the detail is read again, the panel slides in.
  const size_t reads = services.Http().RequestsTo("/api/v2/match/series/" + std::to_string(S::kSeriesId)).size();
  ASSERT_TRUE(race->clickButton->Click());
  ASSERT_TRUE(loop().RunUntil([&] { return detail->pageType == 1 && detail->animFinish; }, 10));
  EXPECT_GT(services.Http().RequestsTo("/api/v2/match/series/" + std::to_string(S::kSeriesId)).size(), reads);
  EXPECT_TRUE(detail->rightDetail->activeSelf());
  EXPECT_FALSE(detail->rightList->activeSelf());
  EXPECT_NE(detail->scoreText->text.find(": <color=#FFFFFF>" + HomeKit::Text("No result")), std::string::npos);
  EXPECT_TRUE(detail->rightIntegralButton->gameObject()->activeSelf());
  EXPECT_TRUE(detail->teamBtn->gameObject()->activeSelf());
  EXPECT_EQ(detail->teamTxt->text, S::kTeamName);
  // The start button once the leg's map is on the device.
  ASSERT_NO_FATAL_FAILURE(EnsureMap(detail));
  EXPECT_TRUE(detail->startButton->interactable());
  EXPECT_FALSE(detail->startText->text.empty());

  LocalRealRouteFixture::startAt = static_cast<int64_t>(std::time(nullptr)) + 60;
  ASSERT_TRUE(detail->startButton->Click());
  EXPECT_FALSE(detail->StartTouchable());  // one entry at a time
  ASSERT_TRUE(loop().RunUntil([] { return GameController::manager->isSeries; }, 30));
  ASSERT_TRUE(loop().RunUntil(
      [] { return engine::SceneManager::ActiveScene().buildIndex() >= SceneFlow::kRideLoadingScene; }, 30));
  EXPECT_EQ(GameController::manager->CurMatchType(), MatchType::Match);
  EXPECT_EQ(services.Http().RequestsTo("/api/v2/match/series/access/" + std::to_string(S::kRaceLeg)).size(), 1u);
  engine::MainLoop::Reset();
}

// The competition leg entered from its start button starts as a race does: the race control
// holds the bike and asks for the start sequence once the ride is up; the start video plays
// over the ride for 7 s, the display counts 3, 2, 1 and "GO", and the bike is let go 10 s after
// the message, on the "GO". The pre-race panel's own window (a race's countdown to its start
// time) stays hidden.
TEST_F(SeriesPagesAppTest, TheCompetitionLegStartsWithItsVideoAndCountsDownOntoTheRelease) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(SignIn(rider));
  ASSERT_NO_FATAL_FAILURE(OpenSeriesPage());
  SeriesDetailUI* detail = OpenEnrolledSeries();
  ASSERT_NE(detail, nullptr);
  SeriesDetailItem* leg = detail->Row(2);
  ASSERT_EQ(leg->info->meid, S::kRouteLeg);
  ASSERT_TRUE(leg->clickButton->Click());
  ASSERT_TRUE(loop().RunUntil([&] { return detail->pageType == 1 && detail->animFinish; }, 10));
  ASSERT_NO_FATAL_FAILURE(EnsureMap(detail));
  auto* gc = GameController::manager;
  double messageAt = -1;
  SubscriptionToken token = gc->tinyMsgHub.Subscribe<PlayStartGameVideoMessage>(
      [&](const PlayStartGameVideoMessage&) { messageAt = loop().Time(); });
  ASSERT_TRUE(detail->startButton->Click());
  ASSERT_TRUE(loop().RunUntil([] { return BikeManager::manager && BikeManager::manager->finishInit; }, 60));
  BikeManager* bm = BikeManager::manager;
  EXPECT_EQ(bm->matchType, MatchType::Competition);
  ASSERT_TRUE(loop().RunUntil([&] { return bm->primaryBike->lockSpeed; }, 2));  // held from the race control's start
  ASSERT_TRUE(loop().RunUntil([&] { return messageAt >= 0; }, 30));
  gc->tinyMsgHub.Unsubscribe(token);
  EventPreUI* pre = EventPreUI::instance;
  ASSERT_NE(pre, nullptr);
  EXPECT_EQ(pre->curStep, 1);
  ASSERT_NE(pre->vp, nullptr);
  EXPECT_TRUE(pre->vp->gameObject()->activeInHierarchy());
  // What the rider sees from the message on, frame by frame.
  double shownAt = -1, countAt = -1, releasedAt = -1;
  std::vector<std::string> counted;
  bool windowShown = false, movedWhileHeld = false, videoOpaque = false;
  const float heldAt = bm->primaryBike->AccumulateDistance();
  ASSERT_TRUE(loop().RunUntil(
      [&] {
        const double t = loop().Time() - messageAt;
        windowShown = windowShown || pre->window->activeInHierarchy();
        videoOpaque = videoOpaque || (pre->rawImage->color.a == 1 && pre->vp->gameObject()->activeInHierarchy());
        if (pre->vp->isPlaying() && shownAt < 0) shownAt = t;
        if (pre->curStep == 2 && countAt < 0) countAt = t;
        CountDownAnim* count = pre->countDown;
        if (count && count->gameObject()->activeInHierarchy() && !count->timeText->text.empty() &&
            (counted.empty() || counted.back() != count->timeText->text))
          counted.push_back(count->timeText->text);
        if (!bm->primaryBike->lockSpeed && releasedAt < 0) releasedAt = t;
        if (releasedAt < 0 && bm->primaryBike->AccumulateDistance() > heldAt + 0.01f) movedWhileHeld = true;
        return releasedAt >= 0 && t > releasedAt + 5;
      },
      60));
  EXPECT_GE(shownAt, 0);
  EXPECT_TRUE(videoOpaque);
  EXPECT_NEAR(countAt, EventPreUI::VideoPlayDuration, 0.1);
  EXPECT_FALSE(pre->vp->gameObject()->activeSelf());  // the video went when the count began
  EXPECT_EQ(counted, (std::vector<std::string>{"3", "2", "1", "GO"}));
  EXPECT_NEAR(releasedAt, 10, 0.1);
  EXPECT_FALSE(movedWhileHeld);
  EXPECT_GT(bm->primaryBike->AccumulateDistance(), heldAt + 5);  // on its way after the "GO"
  EXPECT_FALSE(windowShown);
  engine::MainLoop::Reset();
}

// The series' countdowns count to fixed days: the deadlines a second visit reads are the first
// visit's (enrolment open to the end of today, the series to the end of tomorrow), so the
// time left shrinks from visit to visit.
TEST_F(SeriesPagesAppTest, TheSeriesCountdownsCountToTheSameDeadlineFromVisitToVisit) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(SignIn(rider));
  ASSERT_NO_FATAL_FAILURE(OpenSeriesPage());
  auto deadlines = [] {
    std::vector<int64_t> out;
    for (int i : {0, 1}) {
      const auto& info = SeriesUI::instance->entranceUI->Item(i)->info;
      if (info) out.insert(out.end(), {info->sign_end_at, info->end_at});
    }
    return out;
  };
  const std::vector<int64_t> first = deadlines();
  ASSERT_EQ(first.size(), 4u);
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
  tm.tm_isdst = -1;
  const int64_t today = static_cast<int64_t>(std::mktime(&tm));
  EXPECT_EQ(first[2], today + 86400);      // the open series takes entries to the end of today
  EXPECT_EQ(first[1], today + 2 * 86400);  // the series runs to the end of tomorrow
  // Two minutes on, the open series' card reads two minutes less.
  const auto& open = *SeriesUI::instance->entranceUI->Item(1)->info;
  const int64_t nowMs = static_cast<int64_t>(now) * 1000;
  if (open.sign_end_at - now > 600) {
    EXPECT_NE(SeriesEntranceItem::Countdown(open, nowMs, nullptr), SeriesEntranceItem::Countdown(open, nowMs + 120000, nullptr));
  }
  // A second visit reads the same deadlines.
  const std::string list = "/api/v2/match/homepage/getSeriesMatchList";
  const size_t asked = rider.services.Http().RequestsTo(list).size();
  SeriesUI::instance->gameObject()->SetActive(false);
  SeriesUI::instance->gameObject()->SetActive(true);
  ASSERT_TRUE(loop().RunUntil([&] { return rider.services.Http().RequestsTo(list).size() > asked; }, 10));
  loop().RunFrames(5);
  EXPECT_EQ(deadlines(), first);
  engine::MainLoop::Reset();
}

TEST_F(SeriesPagesAppTest, TheLegListShowsTheMapLegsPictureAndStripAndFreesThePictureWhenLeft) {
  using engine::render::RenderTexture;
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(SignIn(rider));
  ASSERT_NO_FATAL_FAILURE(OpenSeriesPage());
  const int live = RenderTexture::LiveCount();
  SeriesDetailUI* detail = OpenEnrolledSeries();
  ASSERT_NE(detail, nullptr);
  // The leg map is a downloaded one: its minimap comes from the asset service.
  ASSERT_TRUE(loop().RunUntilFrozen([&] { return detail->GetRenderTextureOver; }, 30));
  // Only the leg on map lines gets a picture; the two on real-world routes get none.
  ASSERT_EQ(detail->renderTextureDic.size(), 1u);
  auto picture = detail->GetRenderTextureByDic(S::kLinesLeg);
  ASSERT_NE(picture, nullptr);
  SeriesDetailItem* lines = detail->Row(1);
  ASSERT_EQ(lines->info->meid, S::kLinesLeg);
  loop().RunFor(1.2);
  EXPECT_EQ(lines->mapImage->texture, picture->name);
  EXPECT_TRUE(lines->mapImage->gameObject()->activeInHierarchy());
  EXPECT_FLOAT_EQ(lines->mapImage->color.a, 1);
  for (int row : {0, 2}) {
    EXPECT_TRUE(detail->Row(row)->mapImage->texture.empty()) << row;
    EXPECT_FALSE(detail->Row(row)->mapImage->gameObject()->activeSelf()) << row;
  }
  // The picture shows the leg's roads lit on the minimap's ground.
  int lit = 0;
  const engine::Image& px = picture->texture()->image();
  for (int y = 0; y < px.height(); ++y)
    for (int x = 0; x < px.width(); ++x) {
      const engine::Color32 c = px.GetPixel(x, y);
      if (c.r + c.g + c.b > 450) ++lit;
    }
  EXPECT_GT(lit, 50);
  // The map leg's row has its elevation strip, one piece per line; the real-route rows none.
  EXPECT_EQ(lines->elevationTransform->ChildCount(), 2);
  EXPECT_EQ(detail->Row(0)->elevationTransform->ChildCount(), 0);
  // Back on the entrance list the pictures are freed.
  ASSERT_TRUE(SeriesUI::instance->backButton->Click());
  loop().RunFrames(2);
  EXPECT_FALSE(detail->gameObject()->activeInHierarchy());
  EXPECT_TRUE(detail->renderTextureDic.empty());
  EXPECT_FALSE(picture->IsCreated());
  EXPECT_EQ(RenderTexture::LiveCount(), live);
}

TEST_F(SeriesPagesAppTest, ARunningCompetitionLegIsWatchedThroughItsRoomAsASpectator) {
  SignedInRider rider;
  LocalServices& services = rider.services;
  ASSERT_NO_FATAL_FAILURE(SignIn(rider));
  ASSERT_NO_FATAL_FAILURE(OpenSeriesPage());
  SeriesDetailUI* detail = OpenEnrolledSeries();
  ASSERT_NE(detail, nullptr);
  SeriesDetailItem* row = detail->Row(1);
  ASSERT_EQ(row->info->meid, S::kLinesLeg);
  ASSERT_TRUE(row->clickButton->Click());
  ASSERT_TRUE(loop().RunUntil([&] { return detail->pageType == 1 && detail->animFinish; }, 10));
  ASSERT_TRUE(detail->ObserverBtn->gameObject()->activeInHierarchy());
  ASSERT_NO_FATAL_FAILURE(EnsureMap(detail));
  ASSERT_TRUE(detail->ObserverBtn->Click());
  ASSERT_TRUE(loop().RunUntil(
      [] { return engine::SceneManager::ActiveScene().buildIndex() >= SceneFlow::kRideLoadingScene; }, 30));
  // The leg's lines, then its room entered as a spectator, without the access check.
  EXPECT_EQ(services.Http().RequestsTo("/api/v2/match/event/7003/lines").size(), 1u);
  EXPECT_TRUE(services.Http().RequestsTo("/api/v2/match/series/access/" + std::to_string(S::kLinesLeg)).empty());
  auto entries = services.Http().RequestsTo("/api/v3/room/entry");
  ASSERT_EQ(entries.size(), 1u);
  const auto body = nlohmann::json::parse(entries[0].body, nullptr, false);
  EXPECT_EQ(body.value("type", -1), static_cast<int>(MatchType::Competition));
  EXPECT_EQ(body.value("observer", -1), 1);
  // The launcher's entry of a leg: the leg's number cards asked for first, then its event as
  // room and race type, no road of its own.
  EXPECT_EQ(services.Http().RequestsTo("/api/v2/match/series/enrolls/cards/7003").size(), 1u);
  EXPECT_EQ(body.value("rid", -1), 7003);
  EXPECT_EQ(body.value("cid", -1), 7003);
  EXPECT_EQ(body.value("sid", -1), 0);
  EXPECT_EQ(body.value("lid", -1), 0);
  EXPECT_EQ(body.value("direction", false), true);
  EXPECT_TRUE(ObserverManager::Instance()->InObserverMode());
  EXPECT_TRUE(GameController::manager->isSeries);
  EXPECT_EQ(GameController::manager->CurMatchType(), MatchType::Competition);
  // The leg's ride comes up with the rider watching, not riding.
  ASSERT_TRUE(loop().RunUntilFrozen(
      [] { return RideComposition::current && RideComposition::current->driver && RideComposition::current->driver->finishInit; },
      60));
  ASSERT_NE(BikeManager::manager, nullptr);
  EXPECT_TRUE(BikeManager::manager->context.spectator);
  EXPECT_EQ(BikeManager::manager->matchType, MatchType::Competition);
  ObserverManager::Instance()->InObserverMode(false);
  engine::MainLoop::Reset();
}

TEST_F(SeriesPagesAppTest, ARefusedLegTellsTheServersTextAndTheButtonTakesTouchesAgain) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(SignIn(rider));
  ASSERT_NO_FATAL_FAILURE(OpenSeriesPage());
  SeriesDetailUI* detail = OpenEnrolledSeries();
  ASSERT_NE(detail, nullptr);
  // The lines leg's elevation: the race information panel takes the detail page's place.
  ASSERT_TRUE(detail->Row(1)->elevationButton->gameObject()->activeSelf());
  EXPECT_FALSE(detail->Row(0)->elevationButton->gameObject()->activeSelf());  // a real route has none
  ASSERT_TRUE(detail->Row(1)->elevationButton->Click());
  auto* info = SeriesUI::instance->gameObject()->GetComponentInChildren<RaceInformationUI>();
  ASSERT_NE(info, nullptr);
  EXPECT_FALSE(detail->gameObject()->activeSelf());
  EXPECT_EQ(GameController::manager->CurMatchType(), MatchType::Competition);
  loop().RunFrames(2);
  ASSERT_TRUE(info->closeButton->Press());
  loop().RunFrames(2);
  EXPECT_TRUE(detail->gameObject()->activeSelf());
  ASSERT_TRUE(detail->Row(1)->clickButton->Click());
  ASSERT_TRUE(loop().RunUntil([&] { return detail->pageType == 1 && detail->animFinish; }, 10));
  ASSERT_NO_FATAL_FAILURE(EnsureMap(detail));
  ASSERT_TRUE(loop().RunUntil([&] { return detail->startButton->interactable(); }, 10));
  ASSERT_TRUE(detail->startButton->Click());
  auto* alert = GameController::manager->infoConfirmAlert;
  ASSERT_TRUE(loop().RunUntil([&] { return alert->IsShown(); }, 10));
  EXPECT_EQ(alert->contentText->text, S::kRefusal);
  EXPECT_TRUE(detail->StartTouchable());
  EXPECT_FALSE(GameController::manager->isSeries);
  alert->confirmBtn->Click();
  // Back: the leg list slides in again, then the entrance list, then the home page.
  ASSERT_TRUE(detail->backButton->Click());
  ASSERT_TRUE(loop().RunUntil([&] { return detail->pageType == 2 && detail->animFinish; }, 10));
  ASSERT_TRUE(SeriesUI::instance->backButton->Click());
  EXPECT_TRUE(SeriesUI::instance->entranceUI->gameObject()->activeSelf());
  ASSERT_TRUE(SeriesUI::instance->backButton->Click());
  EXPECT_FALSE(UIManager::instance->IsPage(UIPageType::SeriesUI));
}

TEST_F(SeriesPagesAppTest, RanksPageByTenStopAfterTheLastAndTeamsExpandToTheirOwnRiders) {
  SignedInRider rider;
  LocalServices& services = rider.services;
  ASSERT_NO_FATAL_FAILURE(SignIn(rider));
  ASSERT_NO_FATAL_FAILURE(OpenSeriesPage());
  SeriesDetailUI* detail = OpenEnrolledSeries();
  ASSERT_NE(detail, nullptr);
  ASSERT_TRUE(detail->leftRankButton->Click());
  SeriesRankUI* rank = SeriesUI::instance->rankUI;
  ASSERT_TRUE(rank->gameObject()->activeInHierarchy());
  EXPECT_EQ(rank->pageType, 3);
  EXPECT_EQ(SeriesUI::instance->titleText->text, "Local series");
  const std::string ranks = "/api/v2/match/series/ranks/" + std::to_string(S::kSeriesId);
  ASSERT_TRUE(loop().RunUntil([&] { return rank->RowCount() == 10 && rank->Row(0)->gameObject()->activeSelf(); }, 10));
  EXPECT_EQ(rank->Row(0)->data->uid, S::kFirstRankedUid);
  EXPECT_TRUE(rank->selfItem->gameObject()->activeSelf());
  EXPECT_EQ(rank->selfItem->rankText->text, "7");
  EXPECT_EQ(SeriesRankUI::selectItemUid, S::kFirstRankedUid);
  // The model beside the table shows the first-ranked rider.
  ASSERT_TRUE(loop().RunUntil([] {
    auto* model = SeriesUI::instance->gameObject()->GetComponent<UserPlayerControl>();
    return model && model->selectedUser && model->selectedUser->id == static_cast<uint32_t>(S::kFirstRankedUid);
  }, 10));
  // Scrolling to the last row asks for the next page until the table is complete.
  for (int expected : {20, 25}) {
    rank->ScrollTo(rank->RowCount());
    ASSERT_TRUE(loop().RunUntil([&] { return rank->RowCount() == expected; }, 10)) << expected;
  }
  loop().RunFrames(3);
  for (int i = 0; i < 3; ++i) {
    rank->ScrollTo(rank->RowCount());
    loop().RunFrames(5);
  }
  EXPECT_EQ(services.Http().RequestsTo(ranks).size(), 3u);
  EXPECT_EQ(rank->RowCount(), S::kRankedRiders);
  EXPECT_EQ(rank->Row(9)->data->uid, S::kFirstRankedUid + 24);
  EXPECT_EQ(rank->Row(9)->weightText->text, "72.5Kg");
  // A rider of the other sex shown on the model beside the table.
  const int other = rank->Row(8)->data->uid;
  ASSERT_TRUE(rank->Row(8)->clickButton->Click());
  ASSERT_TRUE(loop().RunUntil([other] {
    auto* model = SeriesUI::instance->gameObject()->GetComponent<UserPlayerControl>();
    return model && model->selectedUser && model->selectedUser->id == static_cast<uint32_t>(other);
  }, 10));
  EXPECT_NE(SeriesUI::instance->gameObject()->GetComponent<UserPlayerControl>()->selectedUser->sex,
            GameController::manager->userInfo.sex);

  // The team tab: teams come page by page; Charlie shares Alpha's rank but not its riders.
  ASSERT_TRUE(rank->teamRankTitleObj->activeSelf());
  ASSERT_TRUE(rank->teamToggle->Click());
  const std::string teams = "/api/v2/match/series/team/ranks/" + std::to_string(S::kSeriesId) + "/";
  ASSERT_TRUE(loop().RunUntil([&] { return rank->teamDatas.size() == 2; }, 10));
  rank->ScrollTeamTo(0);
  ASSERT_TRUE(loop().RunUntil([&] { return rank->teamDatas.size() == 3; }, 10));
  EXPECT_TRUE(rank->selfItem->gameObject()->activeSelf());
  EXPECT_EQ(rank->selfItem->nameText->text, S::kTeamName);
  ASSERT_TRUE(rank->TeamRow(0)->showBtn->Click());
  ASSERT_EQ(rank->teamDatas.size(), 5u);
  EXPECT_EQ(rank->TeamRow(1)->memberNameTxt->text, "Alpha A");
  EXPECT_EQ(rank->TeamRow(2)->memberNameTxt->text, "Alpha B");
  EXPECT_EQ(rank->TeamRow(4)->teamNameText->text, "Charlie");
  ASSERT_TRUE(rank->TeamRow(4)->showBtn->Click());
  EXPECT_EQ(rank->TeamRow(5)->memberNameTxt->text, "Charlie A");
  ASSERT_TRUE(rank->TeamRow(0)->hideBtn->Click());
  EXPECT_EQ(rank->teamDatas.size(), 5u);
  EXPECT_EQ(rank->TeamRow(1)->teamNameText->text, "Bravo");
  // Past the last team page one empty page comes back; scrolling further asks nothing more.
  rank->ScrollTeamTo(0);
  loop().RunFrames(10);
  const size_t asked = services.Http().RequestsTo(teams).size();
  for (int i = 0; i < 3; ++i) {
    rank->ScrollTeamTo(0);
    loop().RunFrames(5);
  }
  EXPECT_EQ(services.Http().RequestsTo(teams).size(), asked);
  EXPECT_LE(asked, 3u);
  // Back returns to the detail page in the view it had, and the home rider model shows the
  // signed-in rider again.
  ASSERT_TRUE(SeriesUI::instance->backButton->Click());
  EXPECT_TRUE(detail->gameObject()->activeSelf());
  EXPECT_EQ(SeriesUI::instance->pageType, SerisePageType::DetailListUI);
  ASSERT_TRUE(IndexPlayer::manager && !IndexPlayer::manager->normalBikeWhole.empty());
  engine::GameObject* figure = IndexPlayer::manager->normalBikeWhole.front();
  EXPECT_TRUE(figure->activeSelf());
  EXPECT_EQ(PlayerControl::player, figure->GetComponent<MBikeStyle>());
}

TEST_F(SeriesPagesAppTest, TheEnrolledPageListsRidersAndTeamsWithPublicFieldsOnTheCard) {
  SignedInRider rider;
  LocalServices& services = rider.services;
  ASSERT_NO_FATAL_FAILURE(SignIn(rider));
  ASSERT_NO_FATAL_FAILURE(OpenSeriesPage());
  SeriesDetailUI* detail = OpenEnrolledSeries();
  ASSERT_NE(detail, nullptr);
  ASSERT_TRUE(detail->leftEnrollInfoBtn->Click());
  EnrolledInfoUI* page = SeriesUI::instance->enrolledInfoUI;
  ASSERT_TRUE(page->gameObject()->activeInHierarchy());
  ASSERT_TRUE(loop().RunUntil([&] { return page->playerEnrolledInfoList.size() == 3; }, 10));
  EXPECT_TRUE(page->teamRankTitleObj->activeSelf());
  EXPECT_EQ(page->Row(0)->nicknameTxt->text, "Solo 1");
  EXPECT_EQ(page->Row(1)->nicknameTxt->text, "6002");  // no name: the uid
  EXPECT_EQ(page->Row(2)->noTeamBikeNoTxt->text, "A3");
  EXPECT_TRUE(page->bottomItem->gameObject()->activeSelf());
  EXPECT_EQ(page->bottomItem->noTeamBikeNoTxt->text, "A9");
  EXPECT_EQ(page->userNameTxt->text, "Solo 1");  // the first rider is shown
  auto body = services.Http().LastRequest("/api/v2/match/series/enrolls/" + std::to_string(S::kSeriesId));
  ASSERT_TRUE(body);
  EXPECT_EQ(nlohmann::json::parse(body->body)["size"], 50);
  // The rider's card shows the public fields.
  ASSERT_TRUE(page->Row(2)->button->Click());
  ASSERT_TRUE(page->detailBtn->Click());
  auto* card = page->gameObject()->GetComponentInChildren<PlayerInfoCardUI>(true);
  ASSERT_TRUE(card && card->player);
  EXPECT_EQ(card->player->name, "Solo 3 Full");
  EXPECT_EQ(card->player->phone, "555-0101");
  EXPECT_FLOAT_EQ(card->player->weight, 62.5f);
  // The riders list ended: its last row asks for no more pages.
  page->ScrollTo(0);
  ASSERT_TRUE(loop().RunUntil([&] { return !page->inReq; }, 10));
  const size_t riderPages = services.Http().RequestsTo("/api/v2/match/series/enrolls/" + std::to_string(S::kSeriesId)).size();
  page->ScrollTo(0);
  ASSERT_TRUE(loop().RunUntil([&] { return !page->inReq; }, 10));
  EXPECT_EQ(services.Http().RequestsTo("/api/v2/match/series/enrolls/" + std::to_string(S::kSeriesId)).size(), riderPages);

  // Teams: a team without riders has no header; a header expands to its own riders.
  ASSERT_TRUE(page->teamToggle->Click());
  EXPECT_EQ(page->firstRankTxt->text, "Badge");
  ASSERT_TRUE(loop().RunUntil([&] { return SeriesManager::Instance()->teamDatas.size() == 1; }, 10));
  TeamMemberHeader* header = page->Header(0);
  EXPECT_EQ(header->teamName->text, S::kTeamName);
  EXPECT_TRUE(page->bottomHeaderItem->gameObject()->activeSelf());
  ASSERT_TRUE(header->showBtn->Click());
  ASSERT_EQ(header->Members().size(), 2u);
  EXPECT_EQ(header->Members()[1]->nicknameTxt->text, "Wheel Two");
  EXPECT_GT(header->height, 28);
  // Pulling past the end: page 2 brings the late team, whose header shows only its own rider.
  page->OnDraging(20);
  page->OnEndDrag();
  ASSERT_TRUE(loop().RunUntil([&] { return SeriesManager::Instance()->teamDatas.size() == 2; }, 10));
  EXPECT_EQ(page->mLoadingTipStatus2, LoadingTipStatus::None);
  ASSERT_TRUE(page->Header(1)->showBtn->Click());
  ASSERT_EQ(page->Header(1)->Members().size(), 1u);
  EXPECT_EQ(page->Header(1)->Members()[0]->nicknameTxt->text, "Late One");
  ASSERT_TRUE(header->hideBtn->Click());
  EXPECT_FLOAT_EQ(header->height, 28);
  // The next pull brings an empty page; further pulls ask nothing more and stay pullable.
  const std::string enrolls = "/api/v2/match/series/enrolls/" + std::to_string(S::kSeriesId);
  page->OnDraging(20);
  page->OnEndDrag();
  ASSERT_TRUE(loop().RunUntil([&] { return !page->inReq; }, 10));
  const size_t asked = services.Http().RequestsTo(enrolls).size();
  page->OnDraging(20);
  page->OnEndDrag();
  ASSERT_TRUE(loop().RunUntil([&] { return !page->inReq; }, 10));
  EXPECT_EQ(services.Http().RequestsTo(enrolls).size(), asked);
  EXPECT_EQ(page->mLoadingTipStatus2, LoadingTipStatus::None);
  // Back: the detail page's leg list.
  ASSERT_TRUE(SeriesUI::instance->backButton->Click());
  EXPECT_EQ(SeriesUI::instance->pageType, SerisePageType::DetailListUI);
}

TEST_F(SeriesPagesAppTest, OnlyTheNewestJumpToALegActs) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(SignIn(rider));
  ASSERT_NO_FATAL_FAILURE(OpenSeriesPage());
  HomeKit::Publish(JumpToSeriesDetailInfoUI(S::kSeriesId, S::kLinesLeg));
  HomeKit::Publish(JumpToSeriesDetailInfoUI(S::kSeriesId, S::kRaceLeg));
  SeriesDetailUI* detail = SeriesUI::instance->detailUI;
  ASSERT_TRUE(loop().RunUntil([&] { return SeriesUI::instance->pageType == SerisePageType::DetailInfoUI; }, 10));
  loop().RunFrames(3);
  EXPECT_EQ(SeriesManager::Instance()->selectedSeriesEventInfo->meid, S::kRaceLeg);
  EXPECT_TRUE(detail->gameObject()->activeSelf());
  EXPECT_TRUE(detail->rightDetail->activeSelf());
  EXPECT_EQ(detail->rightNameText->text, S::LegName(S::kRaceLeg));
  // A leg the series does not hold is told, and the page stays as it was.
  HomeKit::Publish(JumpToSeriesDetailInfoUI(S::kSeriesId, 9999));
  auto* toast = GameController::manager->fullScreenWarningAlert;
  ASSERT_TRUE(loop().RunUntil([&] { return toast->IsShown(); }, 10));
  EXPECT_EQ(SeriesManager::Instance()->selectedSeriesEventInfo->meid, S::kRaceLeg);
}

TEST_F(SeriesPagesAppTest, TheIntroductionPageOfAnOpenSeriesGetsNoTokenInItsAddress) {
  SignedInRider rider;
  LocalServices& services = rider.services;
  ASSERT_NO_FATAL_FAILURE(SignIn(rider));
  ASSERT_NO_FATAL_FAILURE(OpenSeriesPage());
  SeriesEntranceItem* open = SeriesUI::instance->entranceUI->Item(1);
  ASSERT_EQ(open->info->mid, S::kOpenSeriesId);
  ASSERT_TRUE(open->clickButton->Click());
  ASSERT_TRUE(loop().RunUntil([&] { return services.Http().LastRequest("/series/22/intro").has_value(); }, 15));
  auto load = services.Http().LastRequest("/series/22/intro");
  EXPECT_EQ(load->Param("omid"), std::to_string(S::kOpenSeriesId));
  EXPECT_EQ(load->Param("name"), "Open local series");
  EXPECT_EQ(load->Param("tk"), "");
  EXPECT_EQ(load->query.find("tk="), std::string::npos);
  EXPECT_FALSE(SeriesUI::instance->detailUI->gameObject()->activeSelf());
}

TEST_F(SeriesPagesAppTest, APosterAWebPageSharesIsStoredUnderAPlainNameInTheRidersFolder) {
  SignedInRider rider;
  LocalServices& services = rider.services;
  ASSERT_NO_FATAL_FAILURE(SignIn(rider));
  ASSERT_NO_FATAL_FAILURE(OpenSeriesPage());
  ASSERT_TRUE(WebViewCommon::hooks.sharePoster);
  WebViewCommon::hooks.sharePoster(services.Http().BaseUrl() + "/series/poster.webp");
  const std::string expected = (std::filesystem::path(engine::Paths::PersistentDataPath()) /
                                std::to_string(GameController::manager->userInfo.id) / "poster.jpg")
                                   .string();
  ASSERT_TRUE(loop().RunUntil([&] { return std::filesystem::exists(expected) && std::filesystem::file_size(expected) > 0; }, 10));
  EXPECT_EQ(SeriesUI::instance->lastPosterPath, expected);
  std::ifstream in(expected);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, "poster-bytes");
  EXPECT_EQ(services.Http().LastRequest("/series/poster.webp")->Header("Authorization"), "");  // no token to any host
}

}  // namespace
}  // namespace quorin::app
