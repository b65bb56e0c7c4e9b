// The ends of free and explore rides as the app composes them, on the local services with the
// simulated trainer: the explore result page after a ride through a stage (the server's riding
// data, the stage row, the explored share), the stored explore ride from the history, the
// explored roads painted on the explore page, the last unexplored road ridden to a full map
// (the explore medal), and a route ride ended at its length posting its rank under the route.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/AppRide.h"
#include "local/LocalExplore.h"
#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "engine/MainLoop.h"
#include "engine/ui/RectTransform.h"
#include "explore/ExploreFreeRideMgr.h"
#include "explore/ExploreFreeRideResultForRec.h"
#include "explore/ExploreFreeRideUI.h"
#include "explore/ExploreGameUI.h"
#include "explore/ExploreResultUI.h"
#include "explore/FreeRideMan.h"
#include "explore/FreerideLegRankUI.h"
#include "explore/MapAdventureStatus.h"
#include "home/HomepageUI.h"
#include "home/previews/ScreenshortTool.h"
#include "home/previews/IndexMapCtrl.h"
#include "results/finish/GameResultUI.h"
#include "results/history/GameResultUIForRec.h"
#include "results/history/MyActivityUI.h"
#include "rewards/medals/MedalManager.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/map/GameMapUI.h"
#include "shell/GameController.h"
#include "shell/UIManager.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

using nlohmann::json;

class AppExploreResultsTest : public testing::DataDirTest {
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
  static int YellowPixels(const engine::Image& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        auto p = img.GetPixel(x, y);
        if (p.r > 220 && p.g > 170 && p.g < 230 && p.b < 60) ++n;
      }
    return n;
  }
};

TEST_F(AppExploreResultsTest, AnExploreRideEndsOnItsResultPageAndIsStoredWithItsRoads) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  RideScriptOptions opt = Options("signin; connect; explore; start; ride 1.6; finish");
  std::string fit, rankText, stageName, state, legNum;
  size_t stageRows = 0;
  bool answered = false, rankOpened = false;
  bool backHiddenDuringShare = false, shared = false, backAfterShare = false;
  std::string barPlace = "not seen", details, expectedDetails;  // the upload bar's place on the card, the details tab's figures
  std::string sharedFile;
  size_t rankRows = 0;
  // The success panel's rank button opens the stage's ranking in the ride.
  opt.eachSecond = [&](int) {
    auto* ui = GameUIControl::instance;
    auto* screen =
        ui && ui->exploreGameUI ? ui->exploreGameUI->GetComponent<ExploreGameUI>() : nullptr;
    if (!screen || rankOpened) return;
    if (!screen->challengeSuccessObj->activeSelf()) {
      // The stage's result goes to the server over HTTP: on a fast loop its answer can come after
      // the rest of the ride, so once it is sent the ride waits for the panel it brings.
      bool sent = false;
      for (const auto& q : services.Http().RequestsTo("/api/v3/explore/9/event/31/rank")) sent = sent || q.method == "POST";
      if (!sent || !loop().RunUntil([&] { return screen->challengeSuccessObj->activeSelf(); }, 10)) return;
    }
    rankOpened = screen->rankSucceedButton->Click();
    if (rankOpened)
      loop().RunUntil([&] { return (rankRows = screen->freerideLegRankUI->Rows().size()) > 0; }, 5);
  };
  opt.atResultPage = [&] {
    auto* ui = GameUIControl::instance;
    auto* page = ui && ui->gameResultUI ? dynamic_cast<GameResultUI*>(ui->gameResultUI) : nullptr;
    auto* panel = page ? page->exploreResultUI->GetComponent<ExploreResultUI>() : nullptr;
    if (!panel) return;
    answered = loop().RunUntil([&] { return panel->answered; }, 10);
    if (!answered) return;
    stageRows = panel->LegRows().size();
    if (stageRows == 0) return;
    stageName = panel->LegRows()[0]->nameText->text;
    rankText = panel->LegRows()[0]->rankText->text;
    state = panel->LegRows()[0]->statusText->text;
    legNum = panel->legNumText->text;
    const std::string& full = RideComposition::current->record.man.FullName();
    fit = full.substr(full.find_last_of('/') + 1);
    // The outside platforms' upload bar stands in the card, under the details tab's list; the
    // tab holds the ride's power figures.
    {
      using engine::ui::RectTransform;
      const engine::Rect card = RectTransform::WorldRectOf(panel->gameObject());
      const engine::Rect bar = RectTransform::WorldRectOf(page->shareWith3RdTop->gameObject());
      const engine::Rect list = RectTransform::WorldRectOf(panel->detailScrollObj);
      const bool inside = bar.x >= card.x && bar.x + bar.width <= card.x + card.width && bar.y >= card.y &&
                          bar.y + bar.height <= card.y + card.height;
      barPlace = !page->shareWith3RdTop->gameObject()->activeInHierarchy() ? "hidden"
                 : !inside                                                  ? "outside the card"
                 : bar.y + bar.height > list.y                              ? "over the list"
                                                                            : "in the card";
      details = panel->detailApText->text + " " + panel->detailNpText->text + " " + panel->detailWkgText->text;
      if (!panel->detailScrollObj->activeInHierarchy()) details = "hidden";
      expectedDetails = panel->apText->text + " " + panel->npText->text + " " + panel->wkgText->text;
    }
    // The riding data's share: the picture leaves out the back button and the scroll bar, both
    // come back once the picture is written.
    if (!panel->trainDataButton->Click()) return;
    loop().RunFrames(5);
    if (!page->shareBtn->Click()) return;
    loop().RunFrames(1);
    backHiddenDuringShare = !panel->backButton->gameObject()->activeSelf() && !panel->ver->gameObject()->activeSelf();
    shared = loop().RunUntil([&] { return !page->duringShare; }, 10);
    backAfterShare = panel->backButton->gameObject()->activeSelf() && panel->ver->gameObject()->activeSelf();
    sharedFile = ScreenshortTool::FileName();
  };
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
  ASSERT_TRUE(answered) << "no explore result panel with the riding data\n" << out.str();
  ASSERT_TRUE(rankOpened);
  EXPECT_TRUE(backHiddenDuringShare);
  EXPECT_TRUE(shared) << "the share never finished its page switch";
  EXPECT_TRUE(backAfterShare);
  EXPECT_EQ(barPlace, "in the card");
  EXPECT_EQ(details, expectedDetails);
  EXPECT_NE(details.find("200.0"), std::string::npos) << details;  // the scripted rider's steady 200 W
  EXPECT_TRUE(std::filesystem::is_regular_file(sharedFile)) << sharedFile;
  EXPECT_EQ(rankRows, 3u);  // the stand-in's two ranked riders and the rider, with the stage's time
  auto ranks = services.Http().RequestsTo("/api/v3/explore/9/event/31/rank");
  ASSERT_FALSE(ranks.empty());
  EXPECT_EQ(ranks.back().Param("page"), "1");
  // The stage ridden on the way, as the server ranks its time.
  LocalExplore* stand = ExploreStandIns(services.Http());
  ASSERT_EQ(stand->StageBodies().size(), 1u);
  const int duration = json::parse(stand->StageBodies()[0])["duration"].get<int>();
  ASSERT_EQ(stageRows, 1u);
  EXPECT_EQ(stageName, "Shore Sprint");
  EXPECT_EQ(rankText, std::string("No. ") + (duration > 30000 ? "2" : "1"));
  EXPECT_EQ(state, "Done");
  EXPECT_EQ(legNum, "x 1");
  auto asked = services.Http().RequestsTo("/api/v3/explore/9/riding/data");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_FALSE(fit.empty());
  EXPECT_EQ(asked[0].Param("fit"), fit);

  // The stored ride from the history: its roads and stage count.
  auto* home = HomepageUI::instance;
  ASSERT_TRUE(home && home->recordBtn->Click());
  MyActivityUI* history = nullptr;
  ASSERT_TRUE(loop().RunUntil(
      [&] {
        auto* go = UIManager::instance->GetPage(UIPageType::Activities);
        history = go ? go->GetComponent<MyActivityUI>() : nullptr;
        return history && !history->Rows(history->recordItemParent).empty();
      },
      10));
  ASSERT_TRUE(history->Rows(history->recordItemParent)[0]->jumpBtn->Click());
  GameResultUIForRec* detail = history->gameResult;
  ExploreFreeRideResultForRec* body = nullptr;
  ASSERT_TRUE(loop().RunUntil(
      [&] {
        body = detail->exploreResultUI->GetComponent<ExploreFreeRideResultForRec>();
        return body && detail->exploreResultUI->activeInHierarchy();
      },
      10));
  EXPECT_EQ(body->legNumText->text, "x1");
  EXPECT_EQ(body->selfInfo.RidingRoutes.size(),
            MapAdventureStatus::Instance()->roadListByTime.size());
  EXPECT_EQ(body->selfInfo.RidingRoutes[0].id, 1);
  ASSERT_TRUE(loop().RunUntil([&] { return body->paintsDone == 1; }, 20));
  ASSERT_NE(body->mapController, nullptr);
  EXPECT_GT(YellowPixels(body->mapController->RenderPicture(512, 512)),
            10);  // the ridden stretch of road 1
  // A shared picture of the record leaves the body without its buttons.
  ASSERT_TRUE(body->trainDataButton->gameObject()->activeInHierarchy());
  ASSERT_TRUE(detail->shareBtn->Click());
  EXPECT_TRUE(
      loop().RunUntil([&] { return !body->trainDataButton->gameObject()->activeSelf(); }, 10));
}

TEST_F(AppExploreResultsTest, TheExplorePagePaintsTheExploredRoadsOfTheMap) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  RideScriptOptions opt = Options("signin");
  std::ostringstream out;
  ASSERT_TRUE(RideScript::Run(services, opt, out).ok) << out.str();
  ASSERT_TRUE(HomepageUI::instance->exploreBtn->Click());
  ExploreFreeRideUI* page = nullptr;
  ASSERT_TRUE(loop().RunUntil(
      [&] {
        auto* go = UIManager::instance->GetPage(UIPageType::ExploreFreeRide);
        page = go ? go->GetComponent<ExploreFreeRideUI>() : nullptr;
        return page && page->paintsDone == 1;
      },
      20));
  ASSERT_NE(page->mapController, nullptr);
  EXPECT_FALSE(page->allEnterTipIcons.empty());
  // Road 1's first 100 m are explored: some of the map is lit in the explored colour, and a
  // wider share lights more of it.
  const int lit = YellowPixels(page->mapController->RenderPicture(512, 512));
  EXPECT_GT(lit, 10);
  ExploreStandIns(services.Http())->SetNearlyExplored();
  page->gameObject()->SetActive(false);
  page->gameObject()->SetActive(true);
  ASSERT_TRUE(loop().RunUntil([&] { return page->paintsDone == 2; }, 20));
  EXPECT_GT(YellowPixels(page->mapController->RenderPicture(512, 512)), 3 * lit);
}

// Rides the one road the map still lacks and checks the share and the explore medal; the map's
// length comes as the server gives it (`exactLength`: the sum of its roads, else whole metres).
void RideTheLastUnexploredRoad(LocalServices& services, const RideScriptOptions& base, bool exactLength) {
  ExploreStandIns(services.Http())->SetNearlyExplored(exactLength);
  RideScriptOptions opt = base;
  bool ruleSet = false;
  float shareAtStart = -1;
  std::vector<std::string> shown;  // the map panel's explored figure, second by second
  opt.eachSecond = [&](int second) {
    if (auto* ride = RideComposition::current; ride && ride->display && ride->display->gameMapUI)
      if (auto* panel = ride->display->gameMapUI->GetComponentInChildren<GameMapUI>(true); panel && panel->surplusDisText)
        shown.push_back(panel->surplusDisText->text);
    if (second != 1 || ruleSet) return;
    // The rider still lacks the map's medal.
    auto* mm = MedalManager::Instance();
    ASSERT_NE(mm, nullptr);
    mm->currentRuleDic[api::MedalType::explore] = MedalRule{"explore", 1, 0};
    ruleSet = true;
    shareAtStart = MapAdventureStatus::Instance()->AdventuredRate();
  };
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
  ASSERT_TRUE(ruleSet);
  EXPECT_LT(shareAtStart, 0.6f);
  auto* cov = MapAdventureStatus::Instance();
  EXPECT_TRUE(cov->AllRoadsExplored());
  EXPECT_EQ(cov->AdventuredRate(), 1.f);
  // The panel shows the share from the start and ends on the whole map.
  ASSERT_GE(shown.size(), 2u);
  EXPECT_NE(shown.front(), "--");
  EXPECT_NE(shown.front(), "100%");
  EXPECT_EQ(shown.back(), "100%");
  const RoadStatus* road1 = cov->GetRoadStatusById(1);
  ASSERT_NE(road1, nullptr);
  EXPECT_FLOAT_EQ(road1->adventuredDistance, road1->totalDistance);
  int exploreMedals = 0;
  for (const auto& q : services.Http().RequestsTo("/api/v2/match/medal/release/check")) {
    auto body = json::parse(q.body, nullptr, false);
    if (body.is_object() && body["type"] == "explore") ++exploreMedals;
  }
  EXPECT_EQ(exploreMedals, 1);
}

TEST_F(AppExploreResultsTest, RidingTheLastUnexploredRoadFillsTheMapAndEarnsTheExploreMedal) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  RideTheLastUnexploredRoad(services, Options("signin; connect; explore; start; ride 2.5; finish"), false);
}

// The map's length is the exact sum of its roads' awkward lengths: the share still ends at 1.
TEST_F(AppExploreResultsTest, AMapOfExactlySummedRoadsIsFilledToOneAndEarnsTheMedalOnce) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  RideTheLastUnexploredRoad(services, Options("signin; connect; explore; start; ride 2.5; finish"), true);
}

TEST_F(AppExploreResultsTest, ARouteRideEndsAtTheRouteLengthAndPostsItsRankUnderTheRoute) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  RideScriptOptions opt = Options("signin; connect; route 2; start; ride 5; finish");
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
  EXPECT_TRUE(r.finishedByRoute) << out.str();
  auto posted = services.Http().RequestsTo("/api/v2/match/line/rank");
  ASSERT_EQ(posted.size(), 1u);
  json result = json::parse(posted[0].body);
  EXPECT_EQ(result["lid"], "2");
  // Posted when the route's 1780 m were ridden (not at the fixture line's length).
  EXPECT_GT(result["totalDistance"].get<double>(), 1780);
  EXPECT_LT(result["totalDistance"].get<double>(), 1780 + 60);
}

}  // namespace
}  // namespace quorin::app
