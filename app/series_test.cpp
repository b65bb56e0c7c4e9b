// Series legs entered through the app on the local services: the series list and detail read
// into the series store, a leg refused for the rider's team (the server's text and the team
// invitation copy), the event-race leg on a real route entered (loading scene, series flag,
// route profile), and the competition leg on a real route's file entered with its profile.
#include <gtest/gtest.h>

#include <algorithm>

#include <ctime>
#include <sstream>

#include "app/AppEvents.h"
#include "app/AppResults.h"
#include "local/LocalHistory.h"
#include "net/api/EventApi.h"
#include "app/AppRide.h"
#include "local/LocalSeries.h"
#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "engine/Clipboard.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "events/store/EventManager.h"
#include "foundation/InfoConfirmAlert.h"
#include "ride/realroute/CompRouteDataMan.h"
#include "results/finish/GameResultDataUI.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/map/CompetitionElevation.h"
#include "ride/hud/map/GameMapUI.h"
#include "ride/hud/panels/MatchRankRows.h"
#include "ride/hud/panels/NearByUI.h"
#include "series/SeriesJump.h"
#include "series/SeriesLegEntry.h"
#include "services/QuickJumpManager.h"
#include "series/SeriesManager.h"
#include "ride/gates/RaceGates.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

class SeriesAppTest : public testing::DataDirTest {
 protected:
  engine::MainLoop& loop() { return engine::MainLoop::Get(); }
  // Signs in, connects the devices and reads the series list and the series' detail.
  void OpenSeries(SignedInRider& rider) {
    ASSERT_NO_FATAL_FAILURE(rider.SignIn("signin; connect", kAlone));
    auto* sm = SeriesManager::Instance();
    bool listed = false, detailed = false;
    sm->GetEntranceData([&] { listed = true; });
    ASSERT_TRUE(loop().RunUntil([&] { return listed; }, 30));
    ASSERT_EQ(sm->seriesEntranceInfoList.size(), 2u);
    EXPECT_TRUE(sm->seriesEntranceInfoList[0].vudu_enrolled);
    EXPECT_FALSE(sm->seriesEntranceInfoList[1].vudu_enrolled);
    sm->Select(sm->seriesEntranceInfoList[0]);
    sm->GetDetailData([&] { detailed = true; });
    ASSERT_TRUE(loop().RunUntil([&] { return detailed; }, 30));
    ASSERT_NE(sm->CurrentDetail(), nullptr);
    ASSERT_EQ(sm->CurrentDetail()->seriesEventInfoList.size(), 3u);
  }
  SeriesLegPtr LegOf(int meid) {
    auto* sm = SeriesManager::Instance();
    return SeriesManager::GetSeriesEventInfo(*sm->CurrentDetail(), meid);
  }
};

TEST_F(SeriesAppTest, ARefusedLegShowsTheServersTextAndCopiesTheTeamInvitation) {
  SignedInRider rider;
  LocalServices& services = rider.services;
  ASSERT_NO_FATAL_FAILURE(OpenSeries(rider));
  using S = LocalSeriesFixture;
  bool done = false;
  engine::Clipboard::SetText("");
  SeriesLegEntry::Enter(LegOf(S::kLinesLeg), [&] { done = true; });
  ASSERT_TRUE(loop().RunUntil([&] { return done; }, 30));
  auto* alert = GameController::manager->infoConfirmAlert;
  ASSERT_TRUE(loop().RunUntil([&] { return alert->IsShown(); }, 5));
  EXPECT_EQ(alert->contentText->text, S::kRefusal);
  EXPECT_EQ(services.Http().RequestsTo("/api/v2/match/series/access/" + std::to_string(S::kLinesLeg)).size(), 1u);
  alert->confirmBtn->Click();
  loop().RunFrames(2);
  EXPECT_NE(engine::Clipboard::GetText().find(S::kTeamName), std::string::npos) << engine::Clipboard::GetText();
  // No ride was entered.
  EXPECT_FALSE(GameController::manager->isSeries);
  EXPECT_EQ(engine::SceneManager::ActiveScene().buildIndex(), SceneFlow::kHomeScene);
}

TEST_F(SeriesAppTest, TheEventRaceLegOnARealRouteIsEnteredWithItsProfile) {
  using S = LocalSeriesFixture;
  {
    SignedInRider rider;
    ASSERT_NO_FATAL_FAILURE(OpenSeries(rider));
    CompRouteDataMan::Instance().ResetData();
    LocalRealRouteFixture::startAt = static_cast<int64_t>(std::time(nullptr)) + 60;
    bool done = false;
    SeriesLegEntry::Enter(LegOf(S::kRaceLeg), [&] { done = true; });
    ASSERT_TRUE(loop().RunUntil([&] { return done; }, 30));
    auto* gc = GameController::manager;
    EXPECT_TRUE(gc->isSeries);
    ASSERT_TRUE(loop().RunUntil([] {
      return engine::SceneManager::ActiveScene().buildIndex() >= SceneFlow::kRideLoadingScene;
    }, 30));
    EXPECT_EQ(gc->CurMatchType(), MatchType::Match);
    EventManager* em = EventManager::Instance();
    ASSERT_TRUE(em && em->selectedInfo);
    EXPECT_EQ(em->selectedInfo->eid, LocalRealRouteFixture::kRaceId);
    EXPECT_EQ(CompRouteDataMan::Instance().Count(), LocalRealRouteFixture::Points().size());
    EXPECT_TRUE(CompRouteDataMan::IsRealRouteRide(MatchType::Match));
    engine::MainLoop::Reset();
  }
}

TEST_F(SeriesAppTest, TheCompetitionLegOnARealRouteLoadsItsFileAndEnters) {
  using S = LocalSeriesFixture;
  SignedInRider rider;
  LocalServices& services = rider.services;
  ASSERT_NO_FATAL_FAILURE(OpenSeries(rider));
  CompRouteDataMan::Instance().ResetData();
  bool done = false;
  SeriesLegEntry::Enter(LegOf(S::kRouteLeg), [&] { done = true; });
  ASSERT_TRUE(loop().RunUntil([&] { return done; }, 30));
  EXPECT_EQ(services.Http().RequestsTo("/routes/7002.pb").size(), 1u);
  EXPECT_EQ(CompRouteDataMan::Instance().Count(), LocalRealRouteFixture::Points().size());
  auto* gc = GameController::manager;
  ASSERT_TRUE(gc->rideSelections.seriesEvent);
  EXPECT_TRUE(gc->rideSelections.seriesEvent->isfitLine);
  EXPECT_TRUE(CompRouteDataMan::IsRealRouteRide(MatchType::Competition));
  EXPECT_TRUE(gc->isSeries);
  // The ride on the leg's route shows the race's elevation view with the route's profile.
  ASSERT_TRUE(loop().RunUntil([] { return BikeManager::manager && BikeManager::manager->finishInit; }, 60));
  EXPECT_EQ(BikeManager::manager->matchType, MatchType::Competition);
  loop().RunFrames(5);
  ASSERT_TRUE(GameUIControl::instance);
  auto* view = GameUIControl::instance->gameObject()->GetComponentInChildren<CompetitionElevation>(true);
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->hidden);
  EXPECT_TRUE(view->gameObject()->activeInHierarchy());
  EXPECT_FALSE(view->normalizedElevation.empty());
  // The leg's finishers ride beside the rider by their recorded rides: each row of them on the
  // board has its gap (none reads "--", as a row without a recorded ride would).
  ASSERT_TRUE(loop().RunUntil([] {
    NearByUI* board = NearByUI::instance;
    if (!board) return false;
    const std::vector<MatchRankItem*> rows = board->MatchRows();
    return !rows.empty() && std::all_of(rows.begin(), rows.end(), [](MatchRankItem* r) {
      return !r->distanceText->text.empty() && r->distanceText->text != "--";
    });
  }, 20));
  // The map panel counts down the leg's distance.
  auto* mapPanel = GameUIControl::instance->gameObject()->GetComponentInChildren<GameMapUI>(true);
  ASSERT_NE(mapPanel, nullptr);
  EXPECT_TRUE(loop().RunUntil([&] { return mapPanel->surplusDisText->text != "--"; }, 5)) << mapPanel->surplusDisText->text;
  // Both gates of the leg stand on its roads: the start 10 m along the first road from the
  // leg's start, the finish at the leg's distance.
  BikeManager* bm = BikeManager::manager;
  const api::SeriesEventInfo& leg = *SeriesManager::Instance()->selectedSeriesEventInfo;
  ASSERT_FALSE(leg.lines.empty());
  auto* start = bm->gameObject()->GetComponentInChildren<OriginPoint>();
  auto* finish = bm->gameObject()->GetComponentInChildren<FinalPoint>();
  ASSERT_TRUE(start && finish);
  ASSERT_TRUE(loop().RunUntil([&] { return start->placed; }, 10));
  auto tracker = bm->routeNet->GetInitTracker(0, static_cast<int>(leg.lines.front()));
  ASSERT_TRUE(tracker);
  const float gateAt = static_cast<float>(leg.startDistance) + (leg.directions.front() ? 10.0f : -10.0f);
  const engine::Vector3 expected = bm->routeNet->GetPointToDistance(*tracker, gateAt, 0, true);
  EXPECT_NEAR(start->position.x, expected.x, 0.01);
  EXPECT_NEAR(start->position.z, expected.z, 0.01);
  std::optional<RaceCourse> course = RaceCourseOfMode();
  ASSERT_TRUE(course);
  EXPECT_FLOAT_EQ(course->distance, leg.distance);
  auto [road, at] = FinishPlace(*bm->routeNet, *course,
                                [bm](int rd, bool dir) { return bm->primaryBike->GetNextRoute(rd, dir); });
  // The finish gate appears once a tenth of the leg is ridden.
  ASSERT_TRUE(loop().RunUntil([&] { return finish->appeared; }, 180)) << bm->statsData.AccumulateDistance();
  EXPECT_TRUE(finish->visible);
  EXPECT_FLOAT_EQ(finish->allDis, leg.distance);
  EXPECT_EQ(finish->finishRoad, road);
  EXPECT_FLOAT_EQ(finish->finishDistance, at);
  engine::MainLoop::Reset();
}

// Series links: a link to the running leg of an enrolled series enters it; one to a series the
// rider is not enrolled in opens its detail; an unknown series is told; only the newest link acts.
TEST_F(SeriesAppTest, ASeriesLinkEntersTheRunningLegOrOpensTheDetail) {
  using S = LocalSeriesFixture;
  {
    SignedInRider rider;
    LocalServices& services = rider.services;
    ASSERT_NO_FATAL_FAILURE(OpenSeries(rider));
    auto saved = SeriesJump::hooks;
    std::vector<std::string> toasts;
    int detailOpened = 0;
    SeriesJump::hooks.toast = [&](const std::string& t) { toasts.push_back(t); };
    SeriesJump::hooks.openDetail = [&] { ++detailOpened; };
    auto* jumps = GameController::manager->Get<QuickJumpManager>();
    ASSERT_NE(jumps, nullptr);
    jumps->Jump(4, 0, "2101", 99, 0);  // an unknown series
    ASSERT_TRUE(loop().RunUntil([&] { return !toasts.empty(); }, 30));
    EXPECT_EQ(toasts[0], "This series does not exist");
    jumps->Jump(4, 0, std::to_string(S::kRaceLeg), S::kOpenSeriesId, 0);
    ASSERT_TRUE(loop().RunUntil([&] { return detailOpened == 1; }, 30));
    EXPECT_EQ(SeriesManager::Instance()->selectedEntranceEventInfo->mid, S::kOpenSeriesId);
    EXPECT_EQ(SeriesManager::Instance()->selectedSeriesEventInfo->meid, S::kRaceLeg);
    EXPECT_FALSE(GameController::manager->isSeries);
    // Two links at once: the first (to the refused leg) is dropped, the newest enters its leg.
    LocalRealRouteFixture::startAt = static_cast<int64_t>(std::time(nullptr)) + 60;
    jumps->Jump(4, 0, std::to_string(S::kLinesLeg), S::kSeriesId, 0);
    jumps->Jump(4, 0, std::to_string(S::kRaceLeg), S::kSeriesId, 0);
    ASSERT_TRUE(loop().RunUntil([] { return GameController::manager->isSeries; }, 30));
    ASSERT_TRUE(loop().RunUntil([] {
      return engine::SceneManager::ActiveScene().buildIndex() >= SceneFlow::kRideLoadingScene;
    }, 30));
    EXPECT_EQ(services.Http().RequestsTo("/api/v2/match/series/access/" + std::to_string(S::kLinesLeg)).size(), 0u);
    EXPECT_EQ(GameController::manager->CurMatchType(), MatchType::Match);
    EXPECT_EQ(detailOpened, 1);
    SeriesJump::hooks = saved;
    engine::MainLoop::Reset();
  }
}

// A series race's finish page marks a new best from the selected leg of the series store (its
// time limit, end, speed-device rule and the rider's stored time), the ride's speed device and
// the server's clock: a finish of 3000 s against a stored 3700 s shows both marks; each rule
// broken hides them.
TEST_F(SeriesAppTest, ASeriesLegsNewBestShowsBothMarks) {
  using S = LocalSeriesFixture;
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(OpenSeries(rider));
  auto* sm = SeriesManager::Instance();
  SeriesLegPtr leg = LegOf(S::kLinesLeg);
  ASSERT_NE(leg, nullptr);
  sm->Select(leg);
  ASSERT_TRUE(GameResultDataUI::hooks.competitionMarks);
  const api::SeriesEventInfo served = *leg;  // duration 3600 s, running for a day, no speed device
  auto* gc = GameController::manager;
  struct Case {
    const char* what;
    std::function<void(api::SeriesEventInfo&, GameController&)> change;
    bool marks;
  };
  const Case cases[] = {
      {"a new best", [](api::SeriesEventInfo&, GameController&) {}, true},
      {"slower than the stored time", [](api::SeriesEventInfo& l, GameController&) { l.score = 2900; }, false},
      {"no stored time", [](api::SeriesEventInfo& l, GameController&) { l.score = 0; }, false},
      {"over the time limit", [](api::SeriesEventInfo& l, GameController&) { l.duration = 2999; }, false},
      {"the leg has ended", [](api::SeriesEventInfo& l, GameController&) { l.end_at = std::time(nullptr) - 60; }, false},
      {"a speed device the leg refuses", [](api::SeriesEventInfo&, GameController& g) { g.connectedSpeedDev = true; }, false},
      {"a speed device the leg allows",
       [](api::SeriesEventInfo& l, GameController& g) {
         g.connectedSpeedDev = true;
         l.allow_speed_device = true;
       },
       true},
  };
  for (const Case& c : cases) {
    *leg = served;
    leg->score = 3700;  // the rider's stored time on the leg
    gc->connectedSpeedDev = false;
    c.change(*leg, *gc);
    auto in = GameResultDataUI::hooks.competitionMarks();
    ASSERT_TRUE(in) << c.what;
    EXPECT_EQ(in->powerLocks, 0) << c.what;  // no ride, no locks
    EXPECT_EQ(GameResultDataUI::CompetitionMarks(*in, 3000), c.marks) << c.what;
  }
  // Without a selected leg there is nothing to mark.
  sm->selectedSeriesEventInfo = nullptr;
  EXPECT_FALSE(GameResultDataUI::hooks.competitionMarks());
  gc->connectedSpeedDev = false;
  engine::MainLoop::Reset();
}


// A competition leg ridden to its line: the server takes its result and answers the rider's
// place among the leg's riders, the result page shows it, the ride reaches the history; after
// the app and its services start again on the same data folder, the series detail gives the
// leg's place, time and points, and the leg's ranks still know the rider's best.
TEST_F(SeriesAppTest, ACompetitionLegsResultIsShownAndKeptAcrossARestart) {
  using S = LocalSeriesFixture;
  const std::string path = "/api/v3/challenge/rank/" + std::to_string(S::kRouteLegEvent);
  double secs = 0;
  {
    SignedInRider rider;
    rider.services.KeepDatabase(true);
    LocalServices& services = rider.services;
    ASSERT_NO_FATAL_FAILURE(OpenSeries(rider));
    CompRouteDataMan::Instance().ResetData();
    bool done = false;
    SeriesLegEntry::Enter(LegOf(S::kRouteLeg), [&] { done = true; });
    ASSERT_TRUE(loop().RunUntil([&] { return done; }, 30));
    auto shown = [] { return GameUIControl::instance && GameUIControl::instance->isShowGameResult; };
    ASSERT_TRUE(loop().RunUntil(shown, 600)) << "no result page";
    // One result, answered: no re-upload dialog.
    std::vector<std::string> posts;
    for (const auto& r : services.Http().RequestsTo(path))
      if (r.method == "POST") posts.push_back(r.body);
    ASSERT_EQ(posts.size(), 1u);
    secs = nlohmann::json::parse(posts[0]).value("ridingTime", 0.0);
    ASSERT_GT(secs, 300.0);  // 2 km with its climb at 200 W
    ASSERT_LT(secs, 330.0);
    EXPECT_FALSE(GameController::manager->infoConfirmAlert->IsShown());
    // Third of the leg's riders (270 s, 300 s, the rider, 330 s, ...).
    EXPECT_EQ(EventApi::raceData.resultInfo.first, 3);
    EXPECT_NEAR(EventApi::raceData.resultInfo.second, secs, 1e-6);
    EXPECT_EQ(EventApi::raceData.integral, S::PointsOf(3));
    const auto texts = ResultPageTexts();
    ASSERT_TRUE(texts.count("BestRankText"));
    EXPECT_NE(texts.at("BestRankText").find('3'), std::string::npos) << texts.at("BestRankText");
    // The ride is in the history.
    ASSERT_TRUE(loop().RunUntil([&] { return !HistoryStandIns(services.Http())->Keys().empty(); }, 30));
    EXPECT_TRUE(services.Unrouted().empty()) << services.Unrouted().front();
    engine::MainLoop::Reset();
  }
  {
    SignedInRider rider;
    rider.services.KeepDatabase(true);
    ASSERT_NO_FATAL_FAILURE(OpenSeries(rider));
    EXPECT_EQ(HistoryStandIns(rider.services.Http())->Keys().size(), 1u);
    SeriesLegPtr leg = LegOf(S::kRouteLeg);
    ASSERT_NE(leg, nullptr);
    EXPECT_EQ(leg->rank, 3);
    EXPECT_NEAR(leg->score, secs, 1e-6);
    EXPECT_EQ(leg->integral, S::PointsOf(3));
    // The leg's ranks as the ride asks them.
    SeriesManager::Instance()->Select(leg);
    GameController::manager->CurMatchType(MatchType::Competition);
    EventApi::raceData.resultInfo = {-1, -1};
    bool read = false;
    EventApi ranks;
    ranks.FetchEventRank([&] { read = true; });
    ASSERT_TRUE(loop().RunUntil([&] { return read; }, 10));
    EXPECT_EQ(EventApi::raceData.bestRank, 3);
    EXPECT_NEAR(EventApi::raceData.bestScore, secs, 1e-6);
    GameController::manager->CurMatchType(MatchType::None);
    engine::MainLoop::Reset();
  }
}

}  // namespace
}  // namespace quorin::app
