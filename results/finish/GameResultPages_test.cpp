#include <gtest/gtest.h>

#include "ride/hud/scene/SceneryMotion.h"

#include "engine/ui/EventSystem.h"

#include <functional>

#include <nlohmann/json.hpp>

#include "engine/text/Texts.h"
#include "engine/image/Image.h"
#include "engine/QualitySettings.h"
#include "engine/media/ScreenCapture.h"
#include "engine/ui/Canvas.h"
#include "foundation/UtilText.h"
#include "engine/ui/UiTestSupport.h"
#include "engine/storage/KeyValueStore.h"
#include "home/previews/ScreenshortTool.h"
#include "records/upload/RidingRecord.h"
#include "testing/TempDataDir.h"
#include "results/finish/ElectricResultAnim.h"
#include "results/finish/GameResultAnalysisUI.h"
#include "results/finish/GameResultChartUI.h"
#include "results/finish/GameResultDataUI.h"
#include "results/finish/GameResultShareWith3rdUI.h"
#include "engine/ui/EventSystem.h"
#include "results/finish/GameResultUI.h"
#include "results/finish/ResultSources.h"
#include "shell/I18N.h"
#include "results/finish/ResultUIAnim.h"
#include "results/finish/ResultWidgets.h"
#include "shell/GameController.h"
#include "home/previews/IndexPlayer.h"
#include "ride/hud/scene/MBikeStyle.h"

namespace quorin {
namespace {

using M = MatchType;

class ResultPagesTest : public engine::ui::test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    auto& s = ResultSources::Get();
    s.stats = [this] { return &stats; };
    s.uploads = [this] { return &uploads; };
    s.matchType = [this] { return mode; };
    s.connectMode = [this] { return connect; };
    s.user = [this] { return user; };
    s.pedalAnalysis = [this] { return pedals; };
    s.distance = [] { return 12345.0f; };
    s.totalRidingTime = [] { return 75.5f; };
    s.np = [] { return 210.0f; };
    s.online = [] { return true; };
    GameResultUI::hooks = {};
    GameResultUI::hooks.leave = [this] { ++leaves; };
    GameResultDataUI::hooks = {};
    canvas = MakeCanvas("Canvas");
  }
  void TearDown() override {
    ResultSources::Reset();
    GameResultUI::hooks = {};
    GameResultDataUI::hooks = {};
    UiTest::TearDown();
  }
  // The ride: `n` one-second samples at `power` W after `idle` samples at 0.
  void Ride(int n, float power, int idle = 0, uint32_t balance = 178) {
    for (int i = 0; i < idle + n; ++i) {
      float p = i < idle ? 0 : power;
      stats.powerlst.push_back(p);
      stats.heartlst.push_back(i < idle ? 0 : 140);
      stats.cadencelst.push_back(i < idle ? 0 : 85);
      stats.timelst.push_back(1000000 + 1000LL * i);
      PowerData d;
      d.LeftPedalSmoothness = 60, d.RightPedalSmoothness = 64, d.LeftRightBalance = i < idle ? 0u : balance;
      stats.powerDataList.push_back(d);
      stats.maxPower = std::max(stats.maxPower, p);
    }
    stats.maxHeart = 140;
    stats.maxCadence = 85;
  }
  GameResultUI* MakePage() {
    auto go = engine::GameObject::Create("GameResultUI", canvas);
    go->SetActive(false);
    auto* page = go->AddComponent<GameResultUI>();
    page->Build();  // as the app builds it: hidden, reachable by the result replies
    return page;
  }
  // As the display shows it: visible, then Show.
  void ShowPage(GameResultUI* page) {
    page->gameObject()->SetActive(true);
    page->Show();
    loop().RunFrames(3);
  }

  RidingStatusData stats;
  RecordUploadMan uploads;
  M mode = M::FreeRide;
  ConnectMode connect = ConnectMode::Bicycle;
  sync_messages::UserInfo user;
  bool pedals = false;
  int leaves = 0;
  engine::GameObject* canvas = nullptr;
};

TEST_F(ResultPagesTest, EachModeShowsItsPanelAndPages) {
  struct Case {
    M mode;
    bool pedals;
    std::string panel;  // the object shown, "" for the cycling pages
    GameResultUI::ResultType type;
    size_t pages;
  } cases[] = {
      {M::FreeRide, false, "", GameResultUI::ResultType::Normal, 2},
      {M::Workout, true, "", GameResultUI::ResultType::Normal, 3},
      {M::MusicFreeRide, false, "", GameResultUI::ResultType::Normal, 2},
      {M::FreeRow, false, "FreeRowResultUI", GameResultUI::ResultType::Normal, 0},
      {M::RowerRoomMatch, false, "UnlimitSceneResultUI", GameResultUI::ResultType::Normal, 0},
      {M::ExploreFreeRide, false, "ExploreResultUI", GameResultUI::ResultType::Normal, 2},
      {M::MusicWorkout, false, "MusicResultUI", GameResultUI::ResultType::Music, 0},
      {M::MusicMatch, false, "MusicMatchResultUI", GameResultUI::ResultType::MusicMatch, 0},
  };
  Ride(60, 200);
  for (const auto& c : cases) {
    mode = c.mode;
    pedals = c.pedals;
    GameResultUI* page = MakePage();
    ShowPage(page);
    const char* panels[] = {"FreeRowResultUI", "UnlimitSceneResultUI", "ExploreResultUI", "MusicResultUI",
                            "MusicMatchResultUI"};
    for (const char* p : panels)
      EXPECT_EQ(page->gameObject()->Find(p)->activeSelf(), c.panel == p) << static_cast<int>(c.mode) << " " << p;
    EXPECT_EQ(page->normalResultObj->activeSelf(), c.panel.empty()) << static_cast<int>(c.mode);
    EXPECT_EQ(page->resultType, c.type) << static_cast<int>(c.mode);
    if (c.pages) {
      EXPECT_EQ(page->resultUIAnim->totalPage, static_cast<int>(c.pages)) << static_cast<int>(c.mode);
      // The pager takes its page positions in every mode (a share waits for them).
      loop().RunFrames(2);
      EXPECT_TRUE(page->resultUIAnim->PositionsRecorded()) << static_cast<int>(c.mode);
    }
    EXPECT_EQ(page->showAnalysisToggle->gameObject()->activeSelf(), c.pedals && c.panel.empty());
    engine::GameObject::Destroy(page->gameObject());
    loop().RunFrames(1);
  }
  // A music free ride with class results shows the music pages.
  mode = M::MusicFreeRide;
  GameResultUI::hooks.musicFreeRideResults = [] { return true; };
  GameResultUI* page = MakePage();
  ShowPage(page);
  EXPECT_EQ(page->resultType, GameResultUI::ResultType::Music);
}

TEST_F(ResultPagesTest, EnergyPanelInWattHours) {
  struct Case {
    int e;    // generated, watt-minutes
    float u;  // idle, watt-seconds
    bool energyShown, unusedShown, trees;
    std::string energy, unused, co2;
  } cases[] = {
      {0, 0, false, false, false, "0.00W·h", "0.00", "0.00g"},
      {0, 7200, false, true, false, "0.00W·h", "2.00", "0.00g"},
      {3009, 0, true, false, false, "50.15W·h", "0.00", "50.00g"},   // 49.9996 g: no trees
      {3010, 0, true, false, true, "50.17W·h", "0.00", "50.02g"},    // 50.016 g
  };
  for (const auto& c : cases) {
    stats = RidingStatusData{};
    stats.totalElectricEnergy = c.e;
    stats.totalUnusedElectricEnergy = c.u;
    GameResultUI* page = MakePage();
    ShowPage(page);
    EXPECT_EQ(page->electricEnergyObj->activeSelf(), c.energyShown) << c.e;
    EXPECT_EQ(page->unuesdElectricEnergyObj->activeSelf(), c.unusedShown) << c.u;
    EXPECT_EQ(page->isElectricStatus, c.e >= 1);
    // The share button shows the energy picture once there is energy.
    ASSERT_NE(page->shareButtonImage, nullptr);
    EXPECT_EQ(page->shareButtonImage->sprite == page->ecosprite, c.e >= 1);
    EXPECT_EQ(page->electricEnergyText->text, c.energy);
    EXPECT_EQ(page->unusedElectricEnergyText->text, "您刚刚丢失了<color=#00FF06>" + c.unused + "W·h</color>闲置电量");
    EXPECT_EQ(page->co2Text->text, c.co2);
    EXPECT_EQ(page->treeText->gameObject()->activeSelf(), c.trees) << c.e;
    if (c.trees) {
      EXPECT_EQ(page->treeText->text, "1棵树1天");
    }
    engine::GameObject::Destroy(page->gameObject());
    loop().RunFrames(1);
  }
}

// Idle energy is summed in watt-seconds: the finish page shows it as U / 60 / 60 W·h and the
// ride summary stores "unusedElectirc" in W·h, so one ride reads the same in both.
TEST_F(ResultPagesTest, IdleEnergyReadsTheSameOnThePageAndInTheStoredSummary) {
  for (float u : {7234.6f, 3600.0f, 95.0f, 18000.4f}) {
    stats = RidingStatusData{};
    stats.totalUnusedElectricEnergy = u;
    GameResultUI* page = MakePage();
    ShowPage(page);
    RidingRecord record;
    RidingRecord::Inputs in;
    in.totalUnusedElectricEnergy = stats.TotalUnusedElectricEnergy();
    auto stored = nlohmann::json::parse(record.Generate(in));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", stored["unusedElectirc"].get<double>());
    EXPECT_EQ(page->unusedElectricEnergyText->text, std::string("您刚刚丢失了<color=#00FF06>") + buf + "W·h</color>闲置电量")
        << u;
    engine::GameObject::Destroy(page->gameObject());
    loop().RunFrames(1);
  }
}

// The energy panel's entrance: reset one frame after the page shows, the 1.2 s timeline one
// frame later; a second start stops the first and starts again from the start positions.
TEST_F(ResultPagesTest, EnergyPanelEntranceTimeline) {
  stats.totalElectricEnergy = 600;
  GameResultUI* page = MakePage();
  page->gameObject()->SetActive(true);
  page->Show();
  ElectricResultAnim* anim = page->electricResultAnim;
  loop().RunFrames(4);
  ASSERT_NE(anim->sequence, nullptr);
  EXPECT_EQ(anim->starts, 1);
  engine::Vector3 start = anim->co2RectInitialPos, end = anim->co2RectFinishPoint->transform().localPosition();
  loop().RunFor(0.3);  // the CO2 block starts at 0.36 s
  EXPECT_FLOAT_EQ(anim->co2Group->alpha, 0);
  EXPECT_FLOAT_EQ(anim->lightImage->color.a, 1);  // 0.12 s
  loop().RunFor(0.95);
  EXPECT_EQ(anim->sequence, nullptr);
  EXPECT_FLOAT_EQ(anim->co2Group->alpha, 1);
  EXPECT_FLOAT_EQ(anim->bg->color.a, 0.7f);
  EXPECT_FLOAT_EQ(anim->closebutton->color.a, 1);
  EXPECT_FLOAT_EQ(anim->co2Rect->transform().localPosition().y, end.y);
  anim->StartAnim();
  anim->StartAnim();
  EXPECT_FLOAT_EQ(anim->co2Rect->transform().localPosition().y, start.y);
  EXPECT_FLOAT_EQ(anim->closebutton->color.a, 0);
  loop().RunFrames(2);
  EXPECT_EQ(anim->starts, 2);  // the second start replaced the first before it ran
  loop().RunFor(1.3);
  EXPECT_FLOAT_EQ(anim->co2Group->alpha, 1);
}

TEST_F(ResultPagesTest, LeaveButtonWiredOnceAndShareBarByMode) {
  GameResultUI* page = MakePage();
  ShowPage(page);
  page->Show();
  EXPECT_EQ(page->initRuns, 1);
  EXPECT_TRUE(page->completeBtn->Press());
  EXPECT_EQ(leaves, 1);
  EXPECT_TRUE(page->shareWith3Rd->gameObject()->activeSelf());
  EXPECT_FALSE(page->shareWith3RdTop->gameObject()->activeSelf());
  auto pos = engine::ui::RectTransform::Of(page->shareWith3Rd->gameObject())->anchoredPosition();
  EXPECT_FLOAT_EQ(pos.y, 31);
  // On a rower every mode uses the top bar.
  connect = ConnectMode::Rower;
  GameResultUI* rowing = MakePage();
  ShowPage(rowing);
  EXPECT_TRUE(rowing->shareWith3RdTop->gameObject()->activeSelf());
  EXPECT_FALSE(rowing->shareWith3Rd->gameObject()->activeSelf());
  // The top bar stands on the card's top edge, as wide as the card.
  const engine::Rect bar = engine::ui::RectTransform::WorldRectOf(rowing->shareWith3RdTop->gameObject());
  const engine::Rect card = engine::ui::RectTransform::WorldRectOf(rowing->normalResultObj);
  EXPECT_NEAR(bar.y, card.y + card.height + 12, 0.5f) << "12 above the card (canvas space, y up)";
  EXPECT_NEAR(bar.x, card.x, 0.5f);
  EXPECT_NEAR(bar.width, card.width, 0.5f);
}

TEST_F(ResultPagesTest, HighlightVideoOnlyForRankedRaces) {
  GameResultUI* page = MakePage();
  ShowPage(page);
  mode = M::Match;
  GameResultUI::hooks.selfRank = [] { return 0; };
  EXPECT_FALSE(page->GenerateRecShowState());
  mode = M::FreeRide;
  GameResultUI::hooks.selfRank = [] { return 3; };
  EXPECT_FALSE(page->GenerateRecShowState());
}

TEST_F(ResultPagesTest, DataPageTotalsWithoutFtpOrWeightReadDashes) {
  Ride(600, 200);
  stats.calorie = 88.25f;
  stats.totalElevation = 12.34f;
  stats.NP = 210;
  uploads.recordRidingTime = 75.5;
  uploads.rank = 3;
  GameResultUI* page = MakePage();
  ShowPage(page);
  GameResultDataUI* d = page->resultDataUI;
  EXPECT_EQ(d->distanceText->text, "12.3");
  EXPECT_EQ(d->ifText->text, "--");
  EXPECT_EQ(d->wkgText->text, "--");
  EXPECT_EQ(d->apText->text, "200.0");
  EXPECT_EQ(d->kcalText->text, "88.2");  // 88.25 as a float lies just below the half
  EXPECT_EQ(d->climbText->text, "12.3");
  EXPECT_EQ(d->resultTimeText->text, "01:15.50");
  EXPECT_EQ(d->bestRankText->text, "3");  // rankable, no stored rank: this ride's rank
  EXPECT_EQ(d->rankRec, 3);
  EXPECT_TRUE(d->newRankImage->activeSelf());

  user.FTP = 250;
  user.weight = 80;
  d->Fill();
  EXPECT_EQ(d->ifText->text, "0.84");
  EXPECT_EQ(d->wkgText->text, "2.5");
}

TEST_F(ResultPagesTest, DataPageTipAndStoredRouteRank) {
  Ride(60, 200);
  uploads.recordRidingTime = 100;
  uploads.rank = 2;
  GameResultDataUI::hooks.routeRank = [] { return std::optional<std::pair<int, double>>({{5, 90.0}}); };
  GameResultUI* page = MakePage();
  // A spinning-bike result is not rankable even when faster.
  page->resultDataUI->SetFinishTipString(false, "", 6);
  ShowPage(page);
  GameResultDataUI* d = page->resultDataUI;
  EXPECT_FALSE(d->canRank);
  EXPECT_TRUE(d->noFinishGo->activeSelf());
  EXPECT_EQ(d->bestRankText->text, "5");
  EXPECT_EQ(d->bestResultTimeText->text, "01:30.00");
  EXPECT_EQ(d->rankRec, 5);
  // No line closed (no rank from the server): the ride's own time and the stored best; the
  // spinning bike's reason is still told.
  uploads.rank = 0;
  d->Fill();
  EXPECT_EQ(d->resultTimeText->text, "01:40.00");
  EXPECT_EQ(d->bestRankText->text, "5");
  EXPECT_TRUE(d->noFinishGo->activeSelf());
  EXPECT_EQ(d->noFinishText->text, Tr("ResultFinishTipSpinningBike"));
  // Without a reason and without a stored best, a ride on the open world is told nothing.
  GameResultDataUI::hooks.routeRank = nullptr;
  d->SetFinishTipString(false, "", -1);
  d->Fill();
  EXPECT_FALSE(d->noFinishGo->activeSelf());
  EXPECT_EQ(d->resultTimeText->text, "01:40.00");
  EXPECT_EQ(d->bestRankText->text, "--");
  EXPECT_EQ(d->bestResultTimeText->text, "--");
}

TEST_F(ResultPagesTest, FtpOfferAfterAStrongerRideOnly) {
  Ride(600, 260);
  stats.avgPowerDict[480] = 260;
  user.FTP = 200;
  GameResultUI* page = MakePage();
  ShowPage(page);
  EXPECT_EQ(page->resultDataUI->offeredFtp, 234);  // 260 x 0.9
  user.FTP = 230;
  GameResultDataUI* d = page->resultDataUI;
  d->offeredFtp = 0;
  d->CheckFTP();
  EXPECT_EQ(d->offeredFtp, 0);  // 230 + 10 > 234
}

// A race's totals come from its saved summary; a summary of another event is deleted.
TEST_F(ResultPagesTest, RaceTotalsFromTheSavedSummaryOfThisEventOnly) {
  testing::TempDataDir data;
  Ride(60, 200);
  mode = M::Match;
  user.FTP = 250;
  auto& store = engine::KeyValueStore::Get();
  store.SetString("matchResultData", R"({"distance":20150,"climb":12.5,"cal":300,"avgPower":220,"tss":55.5,"np":230})");
  store.SetInt("curMatchResultIndex", -1);  // no selected event: the id is -1
  GameResultUI* page = MakePage();
  ShowPage(page);
  GameResultDataUI* d = page->resultDataUI;
  EXPECT_EQ(d->distanceText->text, "20.1");  // 20.15 lies just below the half as a double
  EXPECT_EQ(d->ifText->text, "0.92");
  EXPECT_EQ(d->tssText->text, "55.50");
  EXPECT_EQ(d->apText->text, "220.0");
  EXPECT_TRUE(store.HasKey("matchResultData"));
  store.SetInt("curMatchResultIndex", 42);
  d->Fill();
  EXPECT_EQ(d->distanceText->text, "12.3");  // the ride's own
  EXPECT_FALSE(store.HasKey("matchResultData"));
  EXPECT_FALSE(store.HasKey("curMatchResultIndex"));
}

// The race block: the rider's row of the rank list, the server's time and points.
TEST_F(ResultPagesTest, RaceBlockShowsTheRidersRowAndPoints) {
  Ride(60, 200);
  mode = M::DateRidingMatch;
  GameResultDataUI::hooks.raceRank = [] { return std::optional<std::pair<std::string, double>>({{"4", 3725.5}}); };
  GameResultUI* page = MakePage();
  page->resultDataUI->SetBestTime(-1, 3720.25);
  page->resultDataUI->SetIntegral(12);
  ShowPage(page);
  GameResultDataUI* d = page->resultDataUI;
  EXPECT_EQ(d->bestRankText->text, "4");
  EXPECT_TRUE(d->bestRankGo->activeSelf());
  EXPECT_FALSE(d->noFinishGo->activeSelf());
  EXPECT_EQ(d->integralText->text, "+12");
  EXPECT_TRUE(d->integralGo->activeSelf());
  EXPECT_EQ(d->timeRec, 3720.25);
  // Not in the list and no time: the not-finished tip, no rank block.
  GameResultDataUI::hooks.raceRank = [] { return std::optional<std::pair<std::string, double>>(); };
  d->SetBestTime(-1, -1);
  d->SetIntegral(0);
  d->Fill();
  EXPECT_FALSE(d->bestRankGo->activeSelf());
  EXPECT_TRUE(d->noFinishGo->activeSelf());
  EXPECT_EQ(d->bestResultTimeText->text, "--");
  EXPECT_FALSE(d->integralGo->activeSelf());
}

// After an FTP test workout the test's own rule decides, never the general one.
TEST_F(ResultPagesTest, FtpTestWorkoutsUseTheirOwnRule) {
  struct Case {
    int workout;
    bool finished;
    int offered;
  } cases[] = {{32438, true, 225}, {32438, false, 0}, {46580, false, 281}};
  for (const auto& c : cases) {
    stats = RidingStatusData{};
    stats.avgPowerDict[480] = 250;    // the general rule would offer 225
    stats.avgPowerDict[240] = 281.7f;
    user.FTP = 200;
    mode = M::Workout;
    uploads.activityFinish = c.finished;
    GameResultDataUI::hooks.ftpTestWorkout = [&c] { return std::optional<int>(c.workout); };
    GameResultUI* page = MakePage();
    ShowPage(page);
    EXPECT_EQ(page->resultDataUI->offeredFtp, c.offered) << c.workout << " " << c.finished;
    engine::GameObject::Destroy(page->gameObject());
    loop().RunFrames(1);
  }
}

// Pixel probes: the power line (orange) is drawn inside the chart area at the height of its
// value, nothing orange outside it.
TEST_F(ResultPagesTest, ChartPngHoldsThePowerLineInTheChartArea) {
  Ride(600, 200, 10);
  stats.keyPointIndexes = {15, 300};
  GameResultUI* page = MakePage();
  ShowPage(page);
  GameResultChartUI* chart = page->resultChartUI;
  ASSERT_TRUE(chart->drawn);
  auto& pts = chart->powerChart->series[0]->points;
  ASSERT_FALSE(pts.empty());
  EXPECT_FLOAT_EQ(pts.front().x, 0);  // the first sample above 0 (index 10)
  EXPECT_FLOAT_EQ(chart->powerChart->yAxis.max, 220);
  EXPECT_EQ(chart->xLabels[0].front(), "0");
  EXPECT_EQ(chart->power5SecText->text, "--");  // no window filled in this fixture: no best
  std::string png = chart->RenderPng(400, 200);
  engine::Image img;
  ASSERT_EQ(engine::Image::Decode(png, img), engine::ImageError::None);
  // Chart area: x 40..380, y 20..170; 200 of 220 sits at y = 20 + 150 x (20 / 220) = 33.6.
  auto orange = [](engine::Color32 c) { return c.r > 200 && c.g > 80 && c.g < 130 && c.b < 100; };
  int onLine = 0, outside = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      if (!orange(img.GetPixel(x, y))) continue;
      if (x >= 38 && x <= 382 && y >= 31 && y <= 37) ++onLine;
      else if (x < 38 || x > 382 || y < 18 || y > 172) ++outside;
    }
  EXPECT_GT(onLine, 300);
  EXPECT_EQ(outside, 0);
}

TEST_F(ResultPagesTest, AnalysisPngShowsRingsAndTheBalanceLine) {
  pedals = true;
  Ride(300, 200);
  PowerPhase ph;
  ph.leftStartPeakAngle = 30, ph.leftEndPeakAngle = 150, ph.rightStartPeakAngle = 210, ph.rightEndPeakAngle = 330;
  stats.powerPhaseList.assign(300, ph);
  GameResultUI* page = MakePage();
  ShowPage(page);
  GameResultAnalysisUI* a = page->resultAnalysisUI;
  ASSERT_TRUE(a->drawn);
  EXPECT_EQ(a->balanceTitle->text, "左：50%         右：50%");
  EXPECT_EQ(a->rightPowerText->text, "100");
  EXPECT_EQ(a->leftPowerText->text, "100");
  EXPECT_FLOAT_EQ(a->leftPowerRingChart->value, 120);
  // Three frames later the balance line drops to 0 after its last sample.
  ASSERT_FALSE(a->balanceList.empty());
  EXPECT_FLOAT_EQ(a->banlanceChart->series[0]->points.back().y, 50);
  loop().RunFrames(3);
  EXPECT_FLOAT_EQ(a->banlanceChart->series[0]->points.back().y, 0);
  EXPECT_EQ(a->smoothTitle->text, "踏频平顺度");
  EXPECT_FLOAT_EQ(a->cadenceChart->series[0]->points.front().y, 30);
  EXPECT_EQ(a->balanceLabels.front(), "00:00:00");
  std::string png = a->RenderPng(400, 300);
  engine::Image img;
  ASSERT_EQ(engine::Image::Decode(png, img), engine::ImageError::None);
  auto orange = [](engine::Color32 c) { return c.r > 200 && c.g > 80 && c.g < 130 && c.b < 100; };
  // The rings fill the top 120 rows; the balance line (50 of 100) lies in the chart below them:
  // y = 120 + 20 + 130 x 0.5 = 205.
  int ring = 0, line = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      if (!orange(img.GetPixel(x, y))) continue;
      if (y < 120) ++ring;
      else if (y >= 202 && y <= 208) ++line;
    }
  EXPECT_GT(ring, 100);
  EXPECT_GT(line, 300);
}

TEST_F(ResultPagesTest, PagerWaitsForPositionsAndSlidesOnePageAtATime) {
  pedals = true;
  Ride(60, 200);
  GameResultUI* page = MakePage();
  page->gameObject()->SetActive(true);
  page->Show();
  ResultUIAnim* pager = page->resultUIAnim;
  // Asked before the positions exist: it waits for them instead of reading missing keys.
  bool done = false;
  pager->SwitchNextPage([&] { done = true; });
  EXPECT_FALSE(pager->PositionsRecorded());
  loop().RunFor(0.5);
  EXPECT_TRUE(pager->PositionsRecorded());
  EXPECT_TRUE(done);
  EXPECT_EQ(pager->curPageIndex, 1);
  EXPECT_FLOAT_EQ(page->resultDataUI->gameObject()->transform().localPosition().x, -812);
  EXPECT_FLOAT_EQ(page->resultChartUI->gameObject()->transform().localPosition().x, 0);

  int events = 0;
  pager->sendAnalysisEvent = [&] { ++events; };
  auto swipe = [&](float from, float to) {
    engine::ui::PointerEventData e;
    e.position.x = from;
    pager->OnPointerDown(e);
    e.position.x = to;
    pager->OnPointerUp(e);
    loop().RunFor(0.5);
  };
  swipe(500, 300);  // left: the analysis page
  EXPECT_EQ(pager->curPageIndex, 2);
  EXPECT_TRUE(page->showAnalysisToggle->isOn());
  // One dot lights: the page shown's.
  EXPECT_FALSE(page->showDataToggle->isOn());
  EXPECT_FALSE(page->showChartToggle->isOn());
  swipe(500, 300);  // left on the last page: nothing
  EXPECT_EQ(pager->curPageIndex, 2);
  swipe(300, 500);
  EXPECT_EQ(pager->curPageIndex, 1);
  EXPECT_TRUE(page->showChartToggle->isOn());
  swipe(500, 300);
  EXPECT_EQ(events, 1);  // the analysis event once
  swipe(300, 330);       // too short
  EXPECT_EQ(pager->curPageIndex, 2);
  // Sharing slides back to the first page before it captures.
  pager->SwitchPrePage(nullptr);
  loop().RunFor(0.5);
  pager->SwitchPrePage(nullptr);
  loop().RunFor(0.5);
  EXPECT_EQ(pager->curPageIndex, 0);
  EXPECT_FLOAT_EQ(page->resultDataUI->gameObject()->transform().localPosition().x, 0);
  EXPECT_FLOAT_EQ(page->resultAnalysisUI->gameObject()->transform().localPosition().x, 1624);
}

// A tap on a page's dot turns to that page, one slide at a time; a tap on the lit dot keeps it.
TEST_F(ResultPagesTest, ATapOnAPagesDotTurnsToIt) {
  pedals = true;
  Ride(60, 200);
  GameResultUI* page = MakePage();
  ShowPage(page);
  ResultUIAnim* pager = page->resultUIAnim;
  loop().RunFor(0.5);
  ASSERT_TRUE(page->showAnalysisToggle->gameObject()->activeInHierarchy());
  auto tap = [&](engine::ui::Toggle* dot) {
    const engine::Vector2 at = engine::ui::EventSystem::CenterOf(dot->gameObject());
    engine::ui::EventSystem::PointerDown(at);
    engine::ui::EventSystem::PointerUp(at);
    loop().RunFor(1);
  };
  tap(page->showAnalysisToggle);
  EXPECT_EQ(pager->curPageIndex, 2);
  EXPECT_TRUE(page->showAnalysisToggle->isOn());
  EXPECT_FALSE(page->showDataToggle->isOn());
  tap(page->showAnalysisToggle);
  EXPECT_EQ(pager->curPageIndex, 2);
  EXPECT_TRUE(page->showAnalysisToggle->isOn());
  tap(page->showDataToggle);
  EXPECT_EQ(pager->curPageIndex, 0);
  EXPECT_TRUE(page->showDataToggle->isOn());
  EXPECT_FALSE(page->showAnalysisToggle->isOn());
  EXPECT_FLOAT_EQ(page->resultDataUI->gameObject()->transform().localPosition().x, 0);
}

// Sharing from the chart page slides back to the data page first, then captures with the share
// decoration shown and the buttons hidden, then hands the file to the share sheet.
TEST_F(ResultPagesTest, ShareSlidesBackToTheFirstPageThenCaptures) {
  testing::TempDataDir data;
  Ride(60, 200);
  GameResultUI* page = MakePage();
  ShowPage(page);
  ResultUIAnim* pager = page->resultUIAnim;
  pager->SwitchNextPage(nullptr);
  loop().RunFor(0.5);
  ASSERT_EQ(pager->curPageIndex, 1);
  std::string shared;
  int pageAtCapture = -1;
  bool decorated = false, buttonsHidden = false;
  GameResultUI::hooks.shareImage = [&](const std::string& file, std::function<void()> done) {
    shared = file;
    done();
  };
  page->shareBtn->Press();
  EXPECT_TRUE(page->duringShare);
  for (int i = 0; i < 40 && !page->shareImg->activeSelf(); ++i) loop().RunFrames(1);
  pageAtCapture = pager->curPageIndex;
  decorated = page->shareImg->activeSelf();
  buttonsHidden = !page->completeBtn->gameObject()->activeSelf();
  loop().RunFor(1.5);
  EXPECT_EQ(pageAtCapture, 0);
  EXPECT_TRUE(decorated);
  EXPECT_TRUE(buttonsHidden);
  EXPECT_FLOAT_EQ(page->shareWith3Rd->cg->alpha, 1);  // the bar is back after the capture
  EXPECT_FALSE(page->duringShare);
  EXPECT_FALSE(page->shareImg->activeSelf());
  EXPECT_TRUE(page->completeBtn->gameObject()->activeSelf());
  EXPECT_EQ(shared, ScreenshortTool::FileName());
  EXPECT_NE(shared.find("shareimgs"), std::string::npos);
}

// The series race's marks: every condition must hold (hand-picked cases around each limit).
TEST_F(ResultPagesTest, SeriesRaceMarksNeedEveryCondition) {
  GameResultDataUI::CompetitionMarkInputs ok;
  ok.duration = 3600, ok.endAtS = 1'700'000'100, ok.serverNowMs = 1'700'000'000'000, ok.storedScore = 1900;
  struct Case {
    const char* what;
    std::function<void(GameResultDataUI::CompetitionMarkInputs&)> change;
    double time;
    bool marks;
  } cases[] = {
      {"all hold", [](auto&) {}, 1800, true},
      {"speed device not allowed", [](auto& i) { i.speedDeviceUsed = true; }, 1800, false},
      {"speed device allowed", [](auto& i) { i.speedDeviceUsed = i.speedDeviceAllowed = true; }, 1800, true},
      {"at the time limit", [](auto& i) { i.storedScore = 4000; }, 3600, true},
      {"over the time limit", [](auto& i) { i.storedScore = 4000; }, 3600.5, false},
      {"event ended", [](auto& i) { i.serverNowMs = 1'700'000'101'000; }, 1800, false},
      {"ends this second", [](auto& i) { i.serverNowMs = 1'700'000'100'999; }, 1800, true},
      {"power locks", [](auto& i) { i.powerLocks = 1; }, 1800, false},
      {"not faster than stored", [](auto&) {}, 1900, false},
  };
  for (const auto& c : cases) {
    auto in = ok;
    c.change(in);
    EXPECT_EQ(GameResultDataUI::CompetitionMarks(in, c.time), c.marks) << c.what;
  }
  // On the page: a finished series race shows both marks only when the rule holds.
  Ride(60, 200);
  mode = M::Competition;
  uploads.activityFinish = true;
  uploads.recordRidingTime = 1800;
  GameResultDataUI::hooks.competitionMarks = [&] { return std::optional(ok); };
  GameResultUI* page = MakePage();
  ShowPage(page);
  EXPECT_TRUE(page->resultDataUI->newRecordImage->activeSelf());
  EXPECT_TRUE(page->resultDataUI->newRankImage->activeSelf());
  ok.powerLocks = 2;
  page->resultDataUI->Fill();
  EXPECT_FALSE(page->resultDataUI->newRecordImage->activeSelf());
  EXPECT_FALSE(page->resultDataUI->newRankImage->activeSelf());
}

// The replies reach the page through its setters; what the summary reads is set by mode before
// the page shows, and the national badge follows the event.
TEST_F(ResultPagesTest, RepliesFillThePageAndTheSummarysResultInfo) {
  Ride(60, 200);
  GameResultDataUI::Replies replies;
  replies.best = std::make_pair(-1, 1805.5);
  replies.integral = 40;
  replies.result = std::make_pair(3, 1802.25);
  GameResultDataUI::hooks.replies = [&] { return replies; };
  bool national = true;
  GameResultDataUI::hooks.nationalEvent = [&] { return national; };
  struct Case {
    M mode;
    int rank;
    double time;
  } cases[] = {
      {M::Match, 3, 1802.25},       // the rank reply's own row
      {M::Competition, 3, 1802.25},
      {M::Workout, 0, 75.5},        // the riding time, no rank
      {M::TeamWorkout, 0, 75.5},
  };
  for (const auto& c : cases) {
    mode = c.mode;
    GameResultUI* page = MakePage();
    GameResultDataUI* d = page->resultDataUI;
    d->PrepareResultInfo();
    EXPECT_EQ(d->rankRec, c.rank) << static_cast<int>(c.mode);
    EXPECT_DOUBLE_EQ(d->timeRec, c.time) << static_cast<int>(c.mode);
    EXPECT_EQ(d->integral, 40);
    engine::GameObject::Destroy(page->gameObject());
  }
  // Shown: the race's best time and points come from the replies; the badge for a national race.
  mode = M::Match;
  GameResultDataUI::hooks.raceRank = [] { return std::optional<std::pair<std::string, double>>({{"3", 1802.25}}); };
  GameResultUI* page = MakePage();
  ShowPage(page);
  GameResultDataUI* d = page->resultDataUI;
  EXPECT_EQ(d->resultTimeText->text, "30:05.50");
  EXPECT_EQ(d->bestResultTimeText->text, "30:02.25");
  EXPECT_EQ(d->bestRankText->text, "3");
  EXPECT_EQ(d->integralText->text, "+40");
  EXPECT_TRUE(d->isCountry->activeSelf());
  national = false;
  d->Fill();
  EXPECT_FALSE(d->isCountry->activeSelf());
  // A free ride never shows it.
  national = true;
  mode = M::FreeRide;
  d->Fill();
  EXPECT_FALSE(d->isCountry->activeSelf());
}

// The sponsor's background and link, and the pending satisfaction survey, at the first show.
TEST_F(ResultPagesTest, SponsorBackgroundLinkAndSurvey) {
  struct Case {
    std::string url, link, survey;
    bool loaded, linkShown, surveyShown;
  } cases[] = {
      {"", "", "", false, false, false},
      {"http://127.0.0.1/ad.png", "http://127.0.0.1/sponsor", "rec-9", true, true, true},
  };
  for (const auto& c : cases) {
    std::vector<std::string> downloads, opened;
    int surveys = 0;
    GameResultUI::hooks.sponsorImageUrl = [&] { return c.url; };
    GameResultUI::hooks.sponsorLink = [&] { return c.link; };
    GameResultUI::hooks.downloadImage = [&](const std::string& url, engine::ui::Image*, std::function<void(bool)> done) {
      downloads.push_back(url);
      done(true);
    };
    GameResultUI::hooks.openUrl = [&](const std::string& url) { opened.push_back(url); };
    GameResultUI::hooks.surveyRecordId = [&] { return c.survey; };
    GameResultUI::hooks.showSurvey = [&] { ++surveys; };
    GameResultUI* page = MakePage();
    ShowPage(page);
    EXPECT_EQ(page->isLoadedAdPage, c.loaded) << c.url;
    EXPECT_EQ(downloads.size(), c.url.empty() ? 0u : 1u);
    EXPECT_EQ(page->adClickJumpBtn->gameObject()->activeSelf(), c.linkShown);
    if (c.linkShown) {
      EXPECT_TRUE(page->adClickJumpBtn->Click());
      EXPECT_EQ(opened, std::vector<std::string>{c.link});
    }
    EXPECT_EQ(surveys, c.surveyShown ? 1 : 0);
    engine::GameObject::Destroy(page->gameObject());
  }
}

// The course evaluation entry: shown by the pattern, with the share group for a ranked race
// (picture and highlight video folded behind one button), the invitation when it pops up, and
// the evaluation page's result in its text. A failed request hides all of it.
TEST_F(ResultPagesTest, CourseEvaluationEntryShareGroupAndInvitation) {
  // A first start of the app on its own store: the root takes the machine's highest graphics
  // level, which the highlight video needs.
  testing::TempDataDir data;
  auto gcRoot = engine::GameObject::Create("GameController");
  auto* gc = gcRoot->AddComponent<GameController>();
  mode = M::Match;
  Ride(60, 200);
  GameResultUI::hooks.selfRank = [] { return 2; };
  std::function<void(std::optional<EvaluationInfo>)> answer;
  GameResultUI::hooks.requestEvaluation = [&](MatchType, std::function<void(std::optional<EvaluationInfo>)> done) {
    answer = std::move(done);
  };
  int opened = 0;
  bool lastSuccess = false;
  GameResultUI::hooks.openEvaluation = [&](bool success) { ++opened, lastSuccess = success; };
  std::vector<bool> resizes;
  GameResultUI::hooks.fillInvite = [&](engine::GameObject*, const nlohmann::json& d, bool resize) {
    EXPECT_EQ(d, nlohmann::json({{"id", 1}}));
    resizes.push_back(resize);
  };
  int records = 0;
  GameResultUI::hooks.startRecord = [&](int) { ++records; };
  GameResultUI* page = MakePage();
  ShowPage(page);
  ASSERT_TRUE(answer);
  ASSERT_TRUE(page->GenerateRecShowState());
  EXPECT_TRUE(page->generateRecBtn->gameObject()->activeSelf());
  EvaluationInfo info;
  ASSERT_TRUE(EvaluationInfo::FromJson(nlohmann::json::parse(R"({"is_show":1,"is_popup":1,"ecid":5,"dimensions":[{"id":1}]})"), info));
  answer(info);
  EXPECT_TRUE(page->evaluationObj->activeSelf());
  EXPECT_FALSE(page->shareBtn->gameObject()->activeSelf());
  EXPECT_FALSE(page->generateRecBtn->gameObject()->activeSelf());
  EXPECT_TRUE(page->shareGroup->gameObject()->activeSelf());
  EXPECT_FALSE(page->shareExpand->activeSelf());
  EXPECT_TRUE(page->evaluationInvite->activeSelf());
  EXPECT_EQ(resizes, std::vector<bool>{false});  // the share group stands beside it
  // The group unfolds and folds; its highlight button starts the video.
  EXPECT_TRUE(page->shareGroup->Click());
  EXPECT_TRUE(page->shareExpand->activeSelf());
  EXPECT_TRUE(page->shareGroupRecButton->Click());
  EXPECT_EQ(records, 1);
  EXPECT_TRUE(page->shareGroup->Click());
  EXPECT_FALSE(page->shareExpand->activeSelf());
  // The evaluation page's outcome reaches the entry; the entry opens the page with it.
  gc->tinyMsgHub.Publish(SubmitEvaluationResult{{nullptr}, true});
  EXPECT_TRUE(page->evaluationSuccess);
  EXPECT_TRUE(page->evaluationBtn->Click());
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(lastSuccess);
  EXPECT_FALSE(page->evaluationInvite->activeSelf());
  // While a picture is captured the entry and the group hide; after it the group returns.
  page->HideBtnForShare(false);
  EXPECT_FALSE(page->evaluationObj->activeSelf());
  EXPECT_FALSE(page->shareGroup->gameObject()->activeSelf());
  page->HideBtnForShare(true);
  EXPECT_TRUE(page->evaluationObj->activeSelf());
  EXPECT_TRUE(page->shareGroup->gameObject()->activeSelf());
  EXPECT_FALSE(page->shareBtn->gameObject()->activeSelf());
  // A second show whose request fails: no entry, no group; the first answer arriving late is ignored.
  auto first = answer;
  page->Show();
  answer(std::nullopt);
  EXPECT_FALSE(page->evaluationObj->activeSelf());
  EXPECT_FALSE(page->shareGroup->gameObject()->activeSelf());
  first(info);
  EXPECT_FALSE(page->evaluationObj->activeSelf());
  engine::GameObject::Destroy(page->gameObject());
  engine::GameObject::Destroy(gcRoot.get());
}

// A mode whose owner fills no panel shows the ride's plain summary on it; an owner's hook
// takes the panel instead.
TEST_F(ResultPagesTest, ModePanelsWithoutTheirOwnerShowThePlainSummary) {
  Ride(60, 200);
  stats.calorie = 12.3f;
  auto text = [](engine::GameObject* panel, const char* name) {
    engine::GameObject* go = panel->Find(name);
    return go && go->activeSelf() ? go->GetComponent<engine::ui::Text>()->text : std::string("(none)");
  };
  mode = M::MusicWorkout;
  GameResultUI* page = MakePage();
  ShowPage(page);
  EXPECT_EQ(text(page->musicResultUI, "SummaryDistance"), "12.35");  // 12345 m
  EXPECT_EQ(text(page->musicResultUI, "SummaryTime"), Util::SecondToStringWithFormat(75.5, "m:s:c"));
  EXPECT_EQ(text(page->musicResultUI, "SummaryPower"), "200");
  EXPECT_EQ(text(page->musicResultUI, "SummaryCalories"), "12.3");
  EXPECT_EQ(text(page->musicResultUI, "SummaryStrokes"), "(none)");  // not on a rower
  EXPECT_EQ(text(page->musicResultUI, "SummaryTitle"), "RESULT");
  engine::GameObject::Destroy(page->gameObject());
  // A rower's free row counts its strokes.
  mode = M::FreeRow;
  connect = ConnectMode::Rower;
  stats.strokeCountlst = {10, 250};
  page = MakePage();
  ShowPage(page);
  EXPECT_EQ(text(page->freeRowResultUI, "SummaryStrokes"), "250");
  engine::GameObject::Destroy(page->gameObject());
  // The owner's panel.
  std::vector<std::pair<MatchType, engine::GameObject*>> filled;
  GameResultUI::hooks.showModePanel = [&](MatchType t, engine::GameObject* panel) {
    filled.emplace_back(t, panel);
    // The owner's own row, as a rower's section writes it.
    ResultWidgets::MakeText(panel, "OwnerRow")->SetText("Row 250");
  };
  page = MakePage();
  ShowPage(page);
  ASSERT_EQ(filled.size(), 1u);
  EXPECT_EQ(filled[0].first, M::FreeRow);
  EXPECT_EQ(filled[0].second, page->freeRowResultUI);
  EXPECT_TRUE(page->freeRowResultUI->activeSelf());
  EXPECT_EQ(text(page->freeRowResultUI, "OwnerRow"), "Row 250");
  // No plain summary beside the owner's panel.
  for (const char* name : {"SummaryTitle", "SummaryDistance", "SummaryStrokes"})
    EXPECT_EQ(page->freeRowResultUI->Find(name), nullptr) << name;
}

// The share button of the rowing modes and of an explore ride takes the leave button's look,
// and two frames after the page is set up the rowing modes and the rower room label it "分享".
TEST_F(ResultPagesTest, TheShareButtonTakesTheLeaveButtonsLookAndLabelByMode) {
  struct Case {
    M mode;
    bool leaveLook;
    const char* label;
  } cases[] = {
      {M::FreeRow, true, "分享"},         {M::RowMusicWorkout, true, "分享"},
      {M::RowerRoomMatch, false, "分享"}, {M::ExploreFreeRide, true, "Share"},
      {M::FreeRide, false, "Share"},      {M::Match, false, "Share"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    mode = c.mode;
    GameResultUI* page = MakePage();
    auto* leave = page->completeBtn->gameObject()->GetComponent<engine::ui::Image>();
    leave->sprite = "Buttons/leave";
    leave->color = {0.2f, 0.4f, 0.6f, 1};
    page->completeBtn->transition = engine::ui::Transition::SpriteSwap;
    page->gameObject()->SetActive(true);
    page->Show();
    auto* share = page->shareBtn->gameObject()->GetComponent<engine::ui::Image>();
    EXPECT_EQ(share->sprite == "Buttons/leave", c.leaveLook);
    EXPECT_EQ(page->shareBtn->transition == engine::ui::Transition::SpriteSwap, c.leaveLook);
    auto label = [&] {
      auto* t = page->shareBtn->gameObject()->GetComponentInChildren<engine::ui::Text>(true);
      return t ? t->text : std::string();
    };
    EXPECT_EQ(label(), "Share");  // not yet in the set-up's frame (the keys: no tables here)
    loop().RunFrames(3);
    EXPECT_EQ(label(), c.label);
    engine::GameObject::Destroy(page->gameObject());
    loop().RunFrames(1);
  }
}

// The shared picture's rectangle is the card's, in the frame's pixels from the top-left; at a
// lower screen resolution the frame is smaller and so is the rectangle.
TEST_F(ResultPagesTest, TheCaptureRectangleIsTheCardInFramePixels) {
  engine::ui::Canvas::SetScreenSize(1920, 1080);
  GameResultUI* page = MakePage();
  ShowPage(page);
  engine::Rect r = page->CaptureRect();
  EXPECT_FLOAT_EQ(r.x, 554);  // (1920 - 812) / 2
  EXPECT_FLOAT_EQ(r.y, 220);  // (1080 - 600) / 2 - 20
  EXPECT_FLOAT_EQ(r.width, 812);
  EXPECT_FLOAT_EQ(r.height, 600);
  engine::QualitySettings::SetResolution(960, 540, false);
  r = page->CaptureRect();
  engine::QualitySettings::Reset();
  engine::ScreenCapture::Reset();
  EXPECT_FLOAT_EQ(r.x, 277);
  EXPECT_FLOAT_EQ(r.y, 110);
  EXPECT_FLOAT_EQ(r.width, 406);
  EXPECT_FLOAT_EQ(r.height, 300);
}

// The rider's picture: the model is loaded once per page; until it is there every raw image
// that asked for the picture waits, and a failed load leaves them all empty. A loaded figure is
// dressed as the rider (the bike of the rider's sex, the worn pieces), seen whole at 20 degrees
// and drawn into the 1024 x 1024 picture that the page's own image and the askers show.
TEST_F(ResultPagesTest, TheRiderPictureWaitsForTheModelAndShowsItsRender) {
  testing::TempDataDir data;
  auto gcRoot = engine::GameObject::Create("GameController");
  auto* gc = gcRoot->AddComponent<GameController>();
  gc->userInfo.sex = 1;
  int loads = 0;
  std::function<void(bool)> loaded;
  GameResultUI::hooks.loadRiderModel = [&](std::function<void(bool)> done) {
    ++loads;
    loaded = std::move(done);
  };
  Ride(60, 200);
  GameResultUI* page = MakePage();
  auto* asker = engine::GameObject::Create("Asker", canvas)->AddComponent<engine::ui::RawImage>();
  ShowPage(page);
  page->SetRenderTexture(asker);
  page->Show();  // a second show does not load again
  loop().RunFrames(2);
  EXPECT_EQ(loads, 1);
  ASSERT_TRUE(loaded);
  ASSERT_EQ(page->playerImages.size(), 1u);
  EXPECT_TRUE(page->player->activeSelf()) << "no sponsor background";

  // Failed: nothing shows, the asker keeps waiting.
  loaded(false);
  loop().RunFrames(3);
  EXPECT_EQ(page->rendertexture, nullptr);
  EXPECT_TRUE(asker->texture.empty());
  EXPECT_TRUE(page->playerImages[0]->texture.empty());

  // The next show loads again; the figure comes a few frames after the load ends.
  page->Show();
  ASSERT_EQ(loads, 2);
  loaded(true);
  loop().RunFrames(3);
  EXPECT_EQ(page->rendertexture, nullptr) << "no figure yet";
  auto figureRoot = engine::GameObject::Create("Figure");
  auto* figure = figureRoot->AddComponent<IndexPlayer>();
  auto pivot = engine::GameObject::Create("CameraRoot", figureRoot.get());
  figure->selfCamera = engine::GameObject::Create("Camera", pivot.get())->AddComponent<engine::render::Camera>();
  figure->selfCamera->SetEnabled(false);
  for (const char* n : {"BikeFemale", "BikeMale"}) {
    engine::GameObject* bike = engine::GameObject::Create(n, figureRoot.get()).get();
    figure->normalBikeWhole.push_back(bike);
    figure->bikeTransList.push_back(bike);
  }
  loop().RunFrames(3);
  ASSERT_NE(page->rendertexture, nullptr);
  EXPECT_EQ(page->rendertexture->width(), 1024);
  EXPECT_EQ(page->rendertexture->height(), 1024);
  EXPECT_EQ(page->rendertexture->depth(), 16);
  EXPECT_EQ(figure->selfCamera->targetTexture, page->rendertexture);
  EXPECT_TRUE(figure->selfCamera->enabled());
  EXPECT_NEAR(figure->selfCamera->fieldOfView, 20, 1e-4f);
  EXPECT_FALSE(figure->normalBikeWhole[0]->activeSelf());
  EXPECT_TRUE(figure->normalBikeWhole[1]->activeSelf()) << "the bike of the rider's sex";
  EXPECT_NE(figure->normalBikeWhole[1]->GetComponent<MBikeStyle>(), nullptr);
  for (engine::ui::RawImage* img : {asker, page->playerImages[0]}) {
    EXPECT_EQ(img->texture, page->rendertexture->name);
    EXPECT_FLOAT_EQ(img->color.a, 1);
  }
  // A drag across the page's picture turns the camera round the rider: half a degree a pixel.
  loop().RunFrame();
  ASSERT_TRUE(engine::ui::EventSystem::DragBy(page->player, {-60, 0}))
      << engine::ui::EventSystem::WhyNotClickable(page->player);
  EXPECT_NEAR(YawDegrees(pivot->transform().localRotation()), -30, 0.5f);
  // Its figure gone (another scene's), a drag turns nothing.
  engine::GameObject::DestroyImmediate(figureRoot.get());
  EXPECT_TRUE(engine::ui::EventSystem::DragBy(page->player, {-60, 0}));
}

}  // namespace
}  // namespace quorin
