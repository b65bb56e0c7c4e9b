// Free rides on chosen routes and the explore map as the app composes them, on the local
// services with the simulated trainer: the free-ride page from the home page (routes, detail,
// rank pages) and a ride on route 2; the explore page's default starting point (the last ride's
// end), a ride through a timed stage with its ready tip, clock and success panel, the stage
// result and the summary's coverage; the links of types 1 and 10.
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>
#include <map>
#include <set>
#include <sstream>

#include "app/AppExplore.h"
#include "app/AppRide.h"
#include "local/LocalExplore.h"
#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "engine/MainLoop.h"
#include "explore/ExploreFreeRideMgr.h"
#include "foundation/InfoConfirmAlert.h"
#include "explore/ExploreFreeRideUI.h"
#include "explore/ExploreGameUI.h"
#include "explore/FreeRideRankUI.h"
#include "explore/FreeRideMan.h"
#include "explore/FreeRideUI.h"
#include "engine/ui/RectTransform.h"
#include "explore/LegUpdateStatus.h"
#include "explore/MapAdventureStatus.h"
#include "explore/ExploreRoadNet.h"
#include "explore/StageMark.h"
#include "ride/driver/BikeManager.h"
#include "home/HomepageUI.h"
#include "records/QuorinSTManager.h"
#include "ride/hud/GameUIControl.h"
#include "shell/GameController.h"
#include "shell/UIManager.h"
#include "services/QuickJumpManager.h"
#include "testing/TempDataDir.h"
#include "workouts/launch/JoinEventManager.h"

namespace quorin::app {
namespace {

using nlohmann::json;

class AppExploreTest : public testing::DataDirTest {
 protected:
  engine::MainLoop& loop() { return engine::MainLoop::Get(); }
  RideScriptOptions Options(const std::string& script) {
    RideScriptOptions opt;
    std::string error;
    EXPECT_TRUE(RideScript::Parse(script, &opt.actions, &error)) << error;
    opt.printSeconds = false;
    opt.peers = false;
    opt.bots = false;
    return opt;
  }
};

TEST_F(AppExploreTest, ARouteFromTheFreeRidePageIsRiddenAndKeptInTheManifest) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  RideScriptOptions opt = Options("signin; connect; route 2; start; ride 0.5; finish");
  json manifestRoute;
  std::vector<int> lines;
  opt.eachSecond = [&](int second) {
    if (second != 10) return;
    RideManifest m = QuorinSTManager::hooks.manifestState();
    manifestRoute = m.freeRideInfo;
    lines = GameController::manager->predefinedLines;
  };
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
  EXPECT_NE(out.str().find("free ride on route 2 (Quarry Climb, 3 roads, 20 ranks listed)"), std::string::npos) << out.str();
  EXPECT_EQ(lines, (std::vector<int>{1, 4, 3}));
  ASSERT_TRUE(manifestRoute.is_object()) << manifestRoute.dump();
  EXPECT_EQ(manifestRoute["lid"], "2");
  EXPECT_EQ(manifestRoute["lines"], json::array({1, 4, 3}));
  EXPECT_EQ(manifestRoute["mapId"], LocalServices::kFixtureMapId);
  auto entries = services.Http().RequestsTo("/api/v2/match/line/2");
  ASSERT_FALSE(entries.empty());
}

TEST_F(AppExploreTest, TheFreeRidePageListsDetailsAndPagesRanks) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  RideScriptOptions opt = Options("signin");
  std::ostringstream out;
  ASSERT_TRUE(RideScript::Run(services, opt, out).ok) << out.str();
  ASSERT_TRUE(HomepageUI::instance->freeRideBtn->Click());
  FreeRideUI* page = nullptr;
  ASSERT_TRUE(loop().RunUntil([&] {
    auto* go = UIManager::instance->GetPage(UIPageType::FreeRide);
    page = go ? go->GetComponent<FreeRideUI>() : nullptr;
    return page && page->Rows().size() == 2u && page->distanceText->text == "1.5km";
  }, 10));
  // The routes hang one under the other from the list's top, each on its plate.
  const engine::Rect first = engine::ui::RectTransform::Of(page->Rows()[0]->gameObject())->WorldRect();
  const engine::Rect second = engine::ui::RectTransform::Of(page->Rows()[1]->gameObject())->WorldRect();
  EXPECT_GT(first.height, 0);
  EXPECT_GE(std::fabs(first.y - second.y), first.height) << "the rows overlap";
  EXPECT_EQ(std::fabs(first.x - second.x), 0);
  // The first route is selected by default and its detail shown.
  EXPECT_EQ(FreeRideUI::selectedItem, page->Rows()[0]);
  // The climb is what the route's roads give over its length.
  EXPECT_EQ(page->heightText->text, std::to_string(LocalExplore::loopClimb.load()) + "m");
  EXPECT_FALSE(page->Rows()[0]->roadTag->activeSelf());
  EXPECT_TRUE(page->Rows()[1]->roadTag->activeSelf());
  ASSERT_TRUE(page->Rows()[1]->button->Click());
  ASSERT_TRUE(loop().RunUntil([&] { return page->distanceText->text == "1.8km"; }, 10));
  EXPECT_EQ(page->desText->text, "Along the lake, then up the quarry.");
  // Ranks: a first page of 20, the next pages from the last rank held, paging stops at the end.
  ASSERT_TRUE(page->rankingToggle->Click());
  FreeRideRankUI* ranks = page->freeRideRankUI;
  ASSERT_TRUE(loop().RunUntil([&] { return ranks->Rows().size() == 20u; }, 10));
  EXPECT_EQ(ranks->selfItem->rankText->text, "--");
  EXPECT_EQ(ranks->selfItem->nicknameText->text, LocalServices::kRiderNickname);
  EXPECT_EQ(ranks->Rows()[0]->scoreText->text, "00:03:07.50");
  for (int i = 0; i < 6; ++i) {
    ranks->OnRowShown(static_cast<int>(ranks->Rows().size()) - 1);
    loop().RunUntil([&] { return !ranks->requestData; }, 2);
  }
  EXPECT_EQ(ranks->Rows().size(), 45u);
  auto asked = services.Http().RequestsTo("/api/v2/match/line/rank/2");
  ASSERT_GE(asked.size(), 3u);
  EXPECT_EQ(asked[1].Param("score"), "20");
  EXPECT_EQ(asked[2].Param("score"), "40");
  const size_t sent = asked.size();
  ranks->OnRowShown(44);
  loop().RunFor(0.5);
  EXPECT_EQ(services.Http().RequestsTo("/api/v2/match/line/rank/2").size(), sent);  // paging has ended
}

TEST_F(AppExploreTest, AnExploreRideRidesAStageAndReportsItsCoverage) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  RideScriptOptions opt = Options("signin; connect; explore; start; ride 1.6; finish");
  bool readyShown = false, clockShown = false, successShown = false;
  float readyAt = -1;
  float startGateOff = -1, endGateOff = -1;  // the armed stage's gates from their road points
  std::string rankText;
  opt.eachSecond = [&](int) {
    auto* ui = GameUIControl::instance;
    auto* screen = ui && ui->exploreGameUI ? ui->exploreGameUI->GetComponent<ExploreGameUI>() : nullptr;
    if (!screen) return;
    if (screen->ReadyTipObj->activeSelf() && !readyShown) {
      readyShown = true;
      readyAt = LegUpdateStatus::Instance()->DeltaStartDistance();
      EXPECT_EQ(screen->readyNameText->text, "Shore Sprint starts in");
      EXPECT_EQ(screen->readyDistanceText->text, std::to_string(static_cast<int>(readyAt)) + " m");
      // Both gates stand in the ride's scene where the stage starts and ends on road 1.
      auto* start = engine::GameObject::FindObject("StageStartGate");
      auto* end = engine::GameObject::FindObject("StageEndGate");
      if (start && end && MapAdventureStatus::roads && start->GetComponent<StageMark>()) {
        startGateOff = engine::Vector3::Distance(start->transform().Position(), MapAdventureStatus::roads->PointAt(1, 700));
        endGateOff = engine::Vector3::Distance(end->transform().Position(), MapAdventureStatus::roads->PointAt(1, 1000));
      }
    }
    if (screen->challengeingObj->activeSelf() && !screen->usedTimeingText->text.empty()) clockShown = true;
    if (screen->challengeSuccessObj->activeSelf()) {
      successShown = true;
      rankText = screen->ranksucceedText->text;
    }
  };
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
  EXPECT_NE(out.str().find("explore ride on Quarry Hills"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("from Last ride"), std::string::npos) << out.str();
  EXPECT_TRUE(readyShown);
  EXPECT_GE(startGateOff, 0.f);
  EXPECT_LT(startGateOff, 0.01f);
  EXPECT_GE(endGateOff, 0.f);
  EXPECT_LT(endGateOff, 0.01f);
  EXPECT_GT(readyAt, 40.f);  // within the 50 m look-ahead, the rider seconds away from the start
  EXPECT_LE(readyAt, 50.f);
  EXPECT_TRUE(clockShown);
  EXPECT_TRUE(successShown);
  LocalExplore* stand = ExploreStandIns(services.Http());
  ASSERT_NE(stand, nullptr);
  ASSERT_EQ(stand->StageBodies().size(), 1u);
  json body = json::parse(stand->StageBodies()[0]);
  EXPECT_EQ(body["eid"], 31);
  // 300 m at the scripted rider's pace; the stand-in ranks below its 30 s and 90 s riders.
  const int duration = body["duration"].get<int>();
  EXPECT_GT(duration, 15000);
  EXPECT_LT(duration, 120000 + 10);
  EXPECT_EQ(rankText, std::string("No. ") + (duration > 30000 ? "2" : "1"));
  EXPECT_NEAR(body["distance"].get<double>(), 300, 15);
  // The summary carries the coverage and the stage passed.
  auto summaries = services.Http().RequestsTo("/api/v2/riding/record");
  ASSERT_FALSE(summaries.empty());
  json summary = json::parse(summaries.back().body);
  ASSERT_TRUE(summary.contains("riding_routes")) << summary.dump();
  EXPECT_EQ(summary["riding_routes"][0]["lid"], 1);
  EXPECT_NEAR(summary["riding_routes"][0]["minDistance"].get<double>(), 300, 15);
  EXPECT_EQ(summary["exploreEids"], json::array({31}));
  ASSERT_TRUE(summary["ExploreFreeRide"].is_array());
  EXPECT_GT(MapAdventureStatus::Instance()->AdventuredDistance(), 100.f + 500.f);
}

TEST_F(AppExploreTest, ALinkOfTypeOneStartsItsRoute) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  RideScriptOptions opt = Options("signin; connect");
  std::ostringstream out;
  ASSERT_TRUE(RideScript::Run(services, opt, out).ok) << out.str();
  auto* jumps = GameController::manager->Get<QuickJumpManager>();
  ASSERT_NE(jumps, nullptr);
  jumps->Jump(1, 2, "7", 0, 0);  // a route the list lacks: no ride
  loop().RunFor(1);
  EXPECT_EQ(FreeRideMan::Instance()->selectedInfo, nullptr);
  jumps->Jump(1, 2, "2", 0, 0);
  ASSERT_TRUE(loop().RunUntil([] { return RideComposition::current != nullptr; }, 30));
  EXPECT_EQ(FreeRideMan::Instance()->selectedInfo->Lid(), "2");
  EXPECT_EQ(GameController::manager->CurMatchType(), MatchType::FreeRide);
  EXPECT_EQ(GameController::manager->predefinedLines, (std::vector<int>{1, 4, 3}));
}

TEST_F(AppExploreTest, ALinkOfTypeTenStartsFromTheLastRidePoint) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  RideScriptOptions opt = Options("signin; connect");
  std::ostringstream out;
  ASSERT_TRUE(RideScript::Run(services, opt, out).ok) << out.str();
  GameController::manager->Get<QuickJumpManager>()->Jump(10, 14, "", 0, 0);
  ASSERT_TRUE(loop().RunUntil([] { return RideComposition::current != nullptr; }, 30));
  EXPECT_EQ(GameController::manager->CurMatchType(), MatchType::ExploreFreeRide);
  EXPECT_EQ(ExploreFreeRideMgr::Instance()->CurSid(), LocalExplore::kLastPointSid);
  EXPECT_EQ(GameController::manager->predefinedLines, (std::vector<int>{1}));
}

// A killed explore ride is offered again at the next start; going back into it replays its
// stored positions, which rebuild the same coverage.
// A saved relaxed ride on a route resumes as a relaxed ride: the entry says it resumes and
// names the route, its roads left free, and the ride goes on in the relaxed world (here the
// fixture world); a free ride that starts afresh it is not.
TEST_F(AppExploreTest, ASavedRelaxedRideResumesOnItsRoute) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  std::ostringstream out;
  ASSERT_TRUE(RideScript::Run(services, Options("signin; connect"), out).ok) << out.str();
  auto* home = HomepageUI::instance;
  ASSERT_TRUE(home && home->freeRideBtn->Click());
  ASSERT_TRUE(loop().RunUntil([] {
    auto selected = FreeRideMan::Instance()->selectedInfo;
    return selected && !selected->lines.empty();
  }, 10));
  FreeRideItemPtr route = FreeRideMan::Instance()->selectedInfo;
  UIManager::instance->HidePage(UIPageType::FreeRide);
  FreeRideMan::Instance()->selectedInfo = nullptr;
  // Without its route the saved relaxed ride is not resumed (and never as a free ride).
  RideManifest saved;
  saved.matchType = MatchType::Relax;
  EXPECT_FALSE(resumeModeRide(saved));
  loop().RunFor(1);
  EXPECT_TRUE(services.Http().RequestsTo("/api/v3/room/entry").empty());
  GameController::manager->predefinedLines = {9, 9};
  saved.freeRideInfo = json::parse(route->ToJson().dump());
  ASSERT_TRUE(resumeModeRide && resumeModeRide(saved));
  ASSERT_TRUE(loop().RunUntil([&] { return !services.Http().RequestsTo("/api/v3/room/entry").empty(); }, 10));
  auto entry = json::parse(services.Http().RequestsTo("/api/v3/room/entry").back().body, nullptr, false);
  ASSERT_TRUE(entry.is_object());
  EXPECT_EQ(entry.value("type", -1), static_cast<int>(MatchType::Relax));
  EXPECT_EQ(entry.value("map", -1), static_cast<int>(route->mapId));
  EXPECT_EQ(entry.value("lid", -1), route->lines.front());
  EXPECT_EQ(entry.value("direction", false), route->directions.empty() || route->directions.front());
  EXPECT_EQ(entry.value("rid", -1), 0);
  EXPECT_EQ(entry.value("sid", -1), 0);
  EXPECT_EQ(entry.value("cid", -1), static_cast<int>(route->sid));
  EXPECT_EQ(entry.value("recover", -1), 1);
  EXPECT_EQ(entry.value("observer", -1), 0);
  EXPECT_EQ(FreeRideMan::Instance()->selectedInfo->sid, route->sid);
  // The relaxed ride rides on, its roads as the restore left them: free.
  ASSERT_TRUE(loop().RunUntil([] { return RideComposition::current && BikeManager::manager && BikeManager::manager->finishInit; }, 60));
  EXPECT_EQ(GameController::manager->CurMatchType(), MatchType::Relax);
  EXPECT_EQ(BikeManager::manager->matchType, MatchType::Relax);
  EXPECT_TRUE(GameController::manager->predefinedLines.empty());
  engine::MainLoop::Reset();
}

TEST_F(AppExploreTest, AKilledExploreRideRestoresTheSameCoverage) {
  std::string error;
  std::ostringstream out;
  std::vector<MapAdventureStatus::LineData> spans;
  float explored = 0;
  {
    LocalServices services;
    ASSERT_TRUE(services.Start(&error)) << error;
    RideScriptOptions opt = Options("signin; connect; explore; start; ride 1.2");
    RideResult r = RideScript::Run(services, opt, out);
    ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
    spans = MapAdventureStatus::Instance()->roadListByTime;
    explored = MapAdventureStatus::Instance()->AdventuredDistance();
    engine::MainLoop::Reset();  // the app ends with the ride under way
  }
  ASSERT_FALSE(spans.empty());
  LocalServices services;
  ASSERT_TRUE(services.Start(&error)) << error;
  RideScriptOptions opt = Options("signin; connect");
  ASSERT_TRUE(RideScript::Run(services, opt, out).ok) << out.str();
  auto* alert = GameController::manager->infoConfirmAlert;
  ASSERT_TRUE(alert && loop().RunUntil([&] { return alert->IsShown(); }, 10)) << "no resume question on the home page";
  alert->confirmBtn->Press();
  auto* cov = MapAdventureStatus::Instance();
  ASSERT_TRUE(loop().RunUntil([&] { return RideComposition::current && !cov->roadListByTime.empty(); }, 30))
      << "the saved ride was not replayed";
  EXPECT_EQ(GameController::manager->CurMatchType(), MatchType::ExploreFreeRide);
  EXPECT_EQ(ExploreFreeRideMgr::Instance()->CurSid(), LocalExplore::kLastPointSid);
  // The resumed entry names its starting point and says it resumes.
  auto entries = services.Http().RequestsTo("/api/v3/room/entry");
  ASSERT_FALSE(entries.empty());
  auto entry = nlohmann::json::parse(entries.back().body, nullptr, false);
  ASSERT_TRUE(entry.is_object()) << entries.back().body;
  EXPECT_EQ(entry.value("type", -1), static_cast<int>(MatchType::ExploreFreeRide));
  EXPECT_EQ(entry.value("sid", -1), static_cast<int>(LocalExplore::kLastPointSid));
  EXPECT_EQ(entry.value("cid", -1), static_cast<int>(ExploreFreeRideMgr::kMapId));
  EXPECT_EQ(entry.value("recover", -1), 1);
  ASSERT_EQ(cov->roadListByTime.size(), spans.size());
  EXPECT_EQ(cov->roadListByTime[0].lid, spans[0].lid);
  EXPECT_NEAR(cov->roadListByTime[0].minDistance, spans[0].minDistance, 1);
  EXPECT_NEAR(cov->roadListByTime.back().maxDistance, spans.back().maxDistance, 12);
  EXPECT_NEAR(cov->AdventuredDistance(), explored, 12);
  EXPECT_FALSE(cov->replaying);
  engine::MainLoop::Reset();
}

}  // namespace
}  // namespace quorin::app
