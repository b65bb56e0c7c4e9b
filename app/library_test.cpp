// The workout library as a rider meets it on the local services: a bicycle rider browses the
// catalogue, the bought view and a two-week class, reads a workout and rides it; on a spinning
// bike with a live flywheel the catalogue is the live-class one, a class's ranking pins the
// rider's row and GO without an ability score warns; a recommendation opens its class directly.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "engine/text/Texts.h"
#include "foundation/UtilColor.h"
#include "account/pages/BodyDataUI.h"
#include "app/AppDisplay.h"
#include "app/AppRide.h"
#include "local/LocalHistory.h"
#include "local/LocalMusic.h"
#include "local/LocalServices.h"
#include "local/LocalWorkouts.h"
#include "events/store/EventManager.h"
#include "local/LocalEvents.h"
#include "local/servers/LocalPictures.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "devices/bridge/BLEBridge.h"
#include "engine/GameObject.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/media/ScreenCapture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "foundation/InfoConfirmAlert.h"
#include "home/GameTestUI.h"
#include "home/HomepageUI.h"
#include "home/RecentDevelopmentsUI.h"
#include "home/guide/HomeGuideUI.h"
#include "net/api/ContentApi.h"
#include "net/pictures/PictureHolder.h"
#include "ride/driver/BikeManager.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"
#include "shell/UIManager.h"
#include "local/servers/HomeContentServer.h"
#include "testing/TempDataDir.h"
#include "workouts/library/RecommendUI.h"
#include "workouts/library/SportsAbilityUI.h"
#include "workouts/library/WorkoutCatalogPanel.h"
#include "workouts/library/WorkoutDetailPanel.h"
#include "workouts/library/WorkoutTrainingViews.h"
#include "workouts/library/WorkoutUI.h"
#include "workouts/model/TrainingMan.h"

namespace quorin::app {
namespace {

using LF = LocalLibraryFixture;

// A rider's steps through pages, one a frame once the previous one is done: each step returns
// true when it has done its part.
class RiderSteps : public engine::Component {
 public:
  std::vector<std::function<bool()>> steps;
  size_t at = 0;
  void Update() override {
    if (at < steps.size() && steps[at]()) ++at;
  }
};

bool AtHomeWithDevices() {
  auto* gc = GameController::manager;
  auto* hub = BLEBridge::manager;
  return gc && gc->logined && hub && hub->GetDeviceInfoByType(BLEType::Heart) && UIManager::instance &&
         engine::SceneManager::ActiveScene().buildIndex() == SceneFlow::kHomeScene;
}

// The colour drawn at a point of a widget (fractions of its width and height from its top-left
// corner), read from a screen capture.
engine::Color32 DrawnAt(const engine::GameObject* go, float fx = 0.5f, float fy = 0.5f) {
  engine::Rect screen = engine::ui::Canvas::ScreenRect();
  engine::Rect r = engine::ui::RectTransform::WorldRectOf(go);
  engine::Image shot = engine::ScreenCapture::CaptureScreenshotAsImage();
  float sx = screen.width > 0 ? shot.width() / screen.width : 1.f, sy = screen.height > 0 ? shot.height() / screen.height : 1.f;
  int x = static_cast<int>((r.x + r.width * fx - screen.x) * sx);
  int y = static_cast<int>((screen.y + screen.height - (r.y + r.height * (1 - fy))) * sy);
  return shot.GetPixel(x, y);
}

void ExpectColour(engine::Color32 got, uint32_t rgb, const std::string& what) {
  EXPECT_NEAR(got.r, (rgb >> 16) & 0xFF, 3) << what;
  EXPECT_NEAR(got.g, (rgb >> 8) & 0xFF, 3) << what;
  EXPECT_NEAR(got.b, rgb & 0xFF, 3) << what;
}

WorkoutCatalogPanel* Catalogue() { return WorkoutUI::Instance ? WorkoutUI::Instance->workoutCatalogPanel : nullptr; }
WorkoutDetailPanel* Detail() { return WorkoutUI::Instance ? WorkoutUI::Instance->workoutDetailPanel : nullptr; }

class LibraryTest : public testing::DataDirTest {
 protected:
  void TearDown() override {
    steps_.reset();
    engine::ScreenCapture::Reset();
    engine::ui::Canvas::SetScreenSize(1920, 1080);
    engine::MainLoop::Reset();
    SceneFlow::rideMaps.workoutMapId = 6;
    DataDirTest::TearDown();
  }
  RiderSteps* MakeSteps() {
    steps_ = engine::GameObject::Create("RiderSteps");
    steps_->DontDestroyOnLoad();
    return steps_->AddComponent<RiderSteps>();
  }
  // The local rider signed in on the home page with the simulated devices connected.
  static void SignInAndConnect(LocalServices& services) {
    RideScriptOptions opt;
    std::string error;
    ASSERT_TRUE(RideScript::Parse("signin; connect", &opt.actions, &error)) << error;
    std::ostringstream out;
    RideResult r = RideScript::Run(services, opt, out);
    ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
  }
  // The home page's machine choice set to the spinning bike, and the devices following it.
  static void ChooseSpinningBike() {
    auto* home = HomepageUI::instance;
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(home->sportTypeBtn->Click());
    ASSERT_TRUE(home->selectSpinBikeBtn->Click());
    ASSERT_TRUE(engine::MainLoop::Get().RunUntil(
        [] { return BLEBridge::manager && BLEBridge::manager->connectMode() == ConnectMode::SpinningBike; }, 10));
  }
  // A copy of the local feed's first notice as `id` with `fields` set, added to `notices`.
  static void AddNotice(nlohmann::json& notices, const std::string& id, const nlohmann::json& fields) {
    auto notice = notices["notice"][0];
    notice["_id"] = id;
    notice.update(fields);
    notices["notice"].push_back(notice);
  }
  // The home feed's row of notice `id` once it is listed (nullptr after 10 s).
  static RecentDevelopmentsItem* Notice(const std::string& id) {
    RecentDevelopmentsItem* found = nullptr;
    engine::MainLoop::Get().RunUntil([&] {
      auto* home = HomepageUI::instance;
      if (!home) return false;
      for (auto* it : home->recentDevelopmentsUI->items)
        if (it->data && it->data->noticeId == id) found = it;
      return found != nullptr;
    }, 10);
    return found;
  }
  std::shared_ptr<engine::GameObject> steps_;
};

TEST_F(LibraryTest, BicycleRiderBrowsesTheCatalogueOpensTwoWeeksAndRidesWeekTwosSecondWorkout) {
  SignedInRider signedIn;
  ASSERT_NO_FATAL_FAILURE(signedIn.Start());
  LocalServices& services = signedIn.services;
  std::string error;
  SceneFlow::rideMaps.workoutMapId = LocalServices::kFixtureMapId;
  RiderSteps* rider = MakeSteps();
  double since = -1;
  std::vector<float> tabWidths;
  std::vector<std::string> rowsTab1, boughtRows, weekNames;
  bool boughtHiddenOnTab1 = false, lastMarkOnWeek1 = false, descriptionFirst = false, catalogueAgain = false;
  size_t catalogueRequests = 0;
  int rebuilds = 0;
  std::string title, ifText, tssText;
  bool tssExplained = false, coachEnlarged = false;
  engine::Color32 coachPixel{}, coverPixel{}, chartWarmUp{}, chartEffort{};
  bool coverShown = false;
  std::vector<std::string> stepTexts;
  auto rowNames = [] {
    std::vector<std::string> names;
    for (auto* r : Catalogue()->_workoutClassItems) names.push_back(r->nameText->text);
    return names;
  };
  const std::string catalogue0 = "/api/v2/match/workout/catalog";
  rider->steps = {
      [&] {
        if (!AtHomeWithDevices()) return false;
        if (since < 0) since = engine::MainLoop::Get().Time();
        if (engine::MainLoop::Get().Time() - since < 1.5) return false;
        UIManager::instance->ShowPage(UIPageType::Workout);  // the page as the home entries open it
        return true;
      },
      [&] {
        auto* c = Catalogue();
        if (!c || c->_workoutCatalogItems.size() != 3 || c->_workoutClassItems.size() != 2) return false;
        // The class without a coach shows its own cover, downloaded as a server's picture.
        auto cover = PictureHolder::SpriteOf(c->_workoutClassItems[0]->coachHeader);
        if (!cover || !cover->texture) return false;
        coverShown = c->_workoutClassItems[0]->coachGo->activeSelf();
        coverPixel = cover->texture->image().GetPixel(2, 2);
        for (auto* t : c->_workoutCatalogItems)
          tabWidths.push_back(engine::ui::RectTransform::Of(t->gameObject())->sizeDelta.x);
        return c->_workoutCatalogItems[1]->toggle->Click();
      },
      [&] {
        if (Catalogue()->index != 1) return false;
        rowsTab1 = rowNames();
        boughtHiddenOnTab1 = !Catalogue()->purchasedToggle->gameObject()->activeSelf();
        return Catalogue()->_workoutCatalogItems[0]->toggle->Click();
      },
      [&] {
        auto* c = Catalogue();
        if (c->index != 0 || c->_workoutClassItems.size() != 2 || !c->purchasedToggle->gameObject()->activeSelf())
          return false;
        return c->purchasedToggle->Click();
      },
      [&] {
        auto* c = Catalogue();
        if (!c->purchasedToggle->isOn() || c->_workoutClassItems.size() != 1) return false;
        boughtRows = rowNames();
        return c->_workoutClassItems[0]->button->Click();
      },
      [&] {
        auto* d = Detail();
        if (!d->gameObject()->activeSelf() || !d->planBuilt || !PictureHolder::SpriteOf(d->coachHeader)) return false;
        // The coach's photo arrived; pressed, it shows enlarged.
        d->coachButton->Click();
        auto photo = PictureHolder::SpriteOf(d->lookDetailImage);
        coachEnlarged = d->lookDetailUI->activeSelf() && photo && photo->texture;
        if (coachEnlarged) coachPixel = photo->texture->image().GetPixel(4, 4);
        d->closeLookDetailButton->Click();
        title = WorkoutUI::Instance->titleText->text;
        for (auto* h : d->_workoutClassDetailRootItems) weekNames.push_back(h->nameText->text);
        lastMarkOnWeek1 = !d->_workoutClassDetailRootItems.empty() && d->_workoutClassDetailRootItems[0]->lastWorkoutGo->activeSelf();
        descriptionFirst = d->descGObj->activeSelf() && !d->detailGObj->activeSelf();
        catalogueRequests = services.Http().RequestsTo(catalogue0).size();
        rebuilds = Catalogue()->rebuilds;
        return WorkoutUI::Instance->backButton->Click();
      },
      [&] {
        auto* c = Catalogue();
        // Showing the catalogue and switching the pair back to all each ask for it again; the
        // rider taps once both answers are in.
        if (!c->gameObject()->activeSelf() || services.Http().RequestsTo(catalogue0).size() < catalogueRequests + 2 ||
            c->rebuilds < rebuilds + 2 || c->_workoutClassItems.size() != 2)
          return false;
        catalogueAgain = !Detail()->gameObject()->activeSelf() && WorkoutUI::Instance->myWorkoutButton->gameObject()->activeSelf();
        return c->_workoutClassItems[1]->button->Click();
      },
      [&] {
        auto* d = Detail();
        if (!d->gameObject()->activeSelf() || !d->planBuilt || d->GetRootCount() != 2) return false;
        return d->_workoutClassDetailRootItems[1]->button->Click();
      },
      [&] {
        auto* d = Detail();
        if (d->_rIndex != 2 || d->GetDetailCount(2) != 2) return false;
        return d->_workoutClassDetailItems[2][1]->button->Click();
      },
      [&] {
        auto* d = Detail();
        auto* v = d->workoutNormalTrainingView;
        TrainingMan* tm = TrainingMan::Instance();
        auto it = tm->workoutDict.find(LF::kWeek2Second);
        // Its steps arrived (the step list is made in the same answer).
        if (!v->gameObject()->activeInHierarchy() || it == tm->workoutDict.end() || it->second->stepList.size() != 4)
          return false;
        // The chart picture drawn from its steps: the warm-up's block (50 %) and the effort's (80 %).
        auto chart = PictureHolder::SpriteOf(v->chartImage);
        if (!chart || !chart->texture) return false;
        const engine::Image& img = chart->texture->image();
        chartWarmUp = img.GetPixel(img.width() / 8, img.height() - 12);
        chartEffort = img.GetPixel(img.width() * 3 / 8, img.height() - 12);
        ifText = v->ftpText->text;
        tssText = v->tssText->text;
        // The TSS's explanation opens beside it and closes on its confirm button.
        auto* tss = GameController::manager->tssDescriptionGo;
        tssExplained = tss && !tss->activeSelf() && v->tssTipButton->Click() && tss->activeSelf();
        if (tss) tss->GetComponent<TSSDataAlert>()->confirmBtn->Click();
        tssExplained = tssExplained && !tss->activeSelf();
        for (auto* r : d->workoutDetailsView->rows) stepTexts.push_back(r->normalFTPText->text);
        return v->startButton->Click();
      }};
  RideScriptOptions opt;
  ASSERT_TRUE(RideScript::Parse("signin; connect; start; ride 0.25", &opt.actions, &error)) << error;
  opt.printSeconds = false;
  opt.peers = false;
  opt.bots = false;
  int workoutId = 0;
  MatchType mode = MatchType::None;
  opt.eachSecond = [&](int) {
    if (BikeManager::manager) mode = BikeManager::manager->matchType;
    if (TrainingMan* tm = TrainingMan::Instance(); tm && tm->selectedNormalWorkout) workoutId = tm->selectedNormalWorkout->id;
  };
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  EXPECT_TRUE(r.ok) << "rider step " << rider->at << ": " << r.failedStep << ": " << r.error;
  EXPECT_EQ(rider->at, rider->steps.size());
  // Three categories (the third of music classes): narrow tabs; the second has one class and
  // nothing bought.
  EXPECT_EQ(tabWidths, (std::vector<float>{200, 200, 200}));
  EXPECT_EQ(services.Http().RequestsTo(catalogue0).empty() ? "" : services.Http().RequestsTo(catalogue0)[0].Param("type"), "0");
  EXPECT_EQ(rowsTab1, std::vector<std::string>{"Climbing"});
  EXPECT_TRUE(boughtHiddenOnTab1);
  EXPECT_EQ(boughtRows, std::vector<std::string>{"Two weeks"});
  // The class: two closed weeks, no last-trained mark (the rider never rode it), the
  // description first.
  EXPECT_EQ(title, "Two weeks");
  EXPECT_EQ(weekNames, (std::vector<std::string>{"Week 1", "Week 2"}));
  EXPECT_FALSE(lastMarkOnWeek1);
  EXPECT_TRUE(descriptionFirst);
  EXPECT_TRUE(coachEnlarged);
  ExpectColour(coachPixel, LF::kCoachColour, "coach photo");
  ASSERT_FALSE(services.Http().RequestsTo(LF::kCoachPhoto).empty());
  EXPECT_EQ(services.Http().RequestsTo(LF::kCoachPhoto)[0].Header("Authorization"), "");
  EXPECT_TRUE(catalogueAgain);
  // The cover of the class without a coach: its colour, as the local services draw it.
  EXPECT_TRUE(coverShown);
  const engine::Color cover = testing::LocalPictures::ColourOf("Local class");
  ExpectColour(coverPixel, static_cast<uint32_t>(std::lround(cover.r * 255)) << 16 |
                               static_cast<uint32_t>(std::lround(cover.g * 255)) << 8 |
                               static_cast<uint32_t>(std::lround(cover.b * 255)),
               "class cover");
  // The workout's chart: each step in its zone's colour.
  auto zone = [](int percent) {
    engine::Color c = testing::LocalPictures::ZoneColour(percent);
    return static_cast<uint32_t>(std::lround(c.r * 255)) << 16 | static_cast<uint32_t>(std::lround(c.g * 255)) << 8 |
           static_cast<uint32_t>(std::lround(c.b * 255));
  };
  ExpectColour(chartWarmUp, zone(50), "the chart's warm-up");
  ExpectColour(chartEffort, zone(80), "the chart's effort");
  // Week 2's second workout: its load is what its four steps make, the intensity the
  // fourth-power mean of 50, 80, 55 and 45 % (0.62) and four minutes of it 2.56 TSS.
  EXPECT_EQ(ifText, "IF: 0.62");  // the English table spaces its caption
  EXPECT_EQ(tssText, "TSS: 2.56");
  EXPECT_TRUE(tssExplained);
  EXPECT_EQ(stepTexts, (std::vector<std::string>{"50% FTP", "80% FTP", "55% FTP", "45% FTP"}));
  // GO rode it: a structured workout (mode 1) of that workout.
  EXPECT_EQ(workoutId, LF::kWeek2Second);
  EXPECT_EQ(mode, MatchType::Workout);
}

TEST_F(LibraryTest, SpinningRiderOnALiveFlywheelGetsLiveClassesTheRankingPinAndTheAbilityWarning) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  // The rider's earlier ride of class 66's workout: its total (6,000) places the rider 40th.
  HistoryStandIns(services.Http())->AddStoredRide({{"type", 19}, {"mwid", 601}, {"scores", {4000, 1000, 1000}}});
  std::string error;
  ASSERT_NO_FATAL_FAILURE(SignInAndConnect(services));
  auto& loop = engine::MainLoop::Get();
  ASSERT_NO_FATAL_FAILURE(ChooseSpinningBike());
  BLEBridge::manager->deviceFlywheel = DeviceFlywheel::LiveFly;
  GameController::manager->userInfo.spinAbility = 0;
  loop.RunUntil([] { return UIManager::instance != nullptr; }, 10);
  UIManager::instance->ShowPage(UIPageType::Workout);
  // The catalogue answers twice (shown, then the all toggle switched on); the rider taps after.
  ASSERT_TRUE(loop.RunUntil([] { return Catalogue() && Catalogue()->rebuilds >= 2 && Catalogue()->_workoutClassItems.size() == 2; }, 10));
  auto asked = services.Http().RequestsTo("/api/v2/match/workout/catalog");
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back().Param("type"), "2");
  EXPECT_FALSE(WorkoutUI::Instance->myWorkoutButton->gameObject()->activeSelf());  // bicycles only
  ASSERT_TRUE(Catalogue()->_workoutClassItems[0]->button->Click());  // class 66
  ASSERT_TRUE(loop.RunUntil([] { return Detail()->planBuilt; }, 10));
  auto* d = Detail();
  // A music class: the training, introduction and ranking tabs.
  std::vector<bool> tabs;
  for (auto* t : d->detailTopToggles) tabs.push_back(t->gameObject()->activeSelf());
  EXPECT_EQ(tabs, (std::vector<bool>{true, true, true, false, false, false, false}));
  ASSERT_EQ(d->GetDetailCount(1), 1);
  ASSERT_TRUE(d->_workoutClassDetailItems[1][0]->button->Click());
  auto* ranking = d->workoutMusicRankingView;
  ASSERT_TRUE(loop.RunUntil([&] { return ranking->rows.size() == static_cast<size_t>(LF::kRankRows); }, 10));
  EXPECT_EQ(ranking->selfIndex, LF::kRiderRank - 1);
  // The class's steps: the chart labels from its highest cadence (100).
  ASSERT_TRUE(loop.RunUntil([&] { return d->workoutMusicTrainingView->chartTexts[0]->text == "100"; }, 10));
  EXPECT_EQ(d->workoutMusicTrainingView->chartTexts[1]->text, "80");
  // The ranking tab: 40th is out of view, so the rider's row is pinned below the list.
  ASSERT_TRUE(d->detailTopToggles[2]->Click());
  loop.RunFrames(4);
  EXPECT_TRUE(ranking->workoutMusicRankingItem->gameObject()->activeSelf());
  EXPECT_EQ(ranking->workoutMusicRankingItem->numText->text, "40");
  // Each row wears its rider's avatar from the catalogue the home page fetched: the first two
  // riders the third and second pictures; the rider's own avatar is not in it, so the pinned
  // row shows the default (first) one.
  auto* pinned = ranking->workoutMusicRankingItem;
  ASSERT_TRUE(loop.RunUntil(
      [&] {
        return PictureHolder::SpriteOf(ranking->rows[0]->headerImage) && PictureHolder::SpriteOf(ranking->rows[1]->headerImage) &&
               PictureHolder::SpriteOf(pinned->headerImage);
      },
      10));
  AppDisplay pictures;
  ASSERT_TRUE(pictures.Start(DisplayOptions{}, false, &error)) << error;
  loop.RunFrames(1);
  ExpectColour(DrawnAt(ranking->rows[0]->headerImage->gameObject(), 0.12f, 0.5f), LF::kAvatarColours[2], "1st rider's avatar");
  ExpectColour(DrawnAt(ranking->rows[1]->headerImage->gameObject(), 0.12f, 0.5f), LF::kAvatarColours[1], "2nd rider's avatar");
  ExpectColour(DrawnAt(pinned->headerImage->gameObject(), 0.12f, 0.5f), LF::kAvatarColours[0], "own avatar (default)");
  ExpectColour(DrawnAt(pinned->headerImageBg->gameObject(), 0.02f, 0.5f), Util::kAccentRgb, "own avatar frame");
  // GO without an ability score: the test warning, no device check and no download.
  ASSERT_TRUE(d->detailTopToggles[0]->Click());
  size_t files = services.Http().RequestsTo(std::string(LocalMusicFixture::kFilePrefix) + LocalMusicFixture::kTracks[0]).size();
  ASSERT_TRUE(d->workoutMusicTrainingView->startButton->Click());
  auto* warn = SportsAbilityUI::instance;
  ASSERT_NE(warn, nullptr);
  EXPECT_TRUE(warn->IsShown());
  EXPECT_TRUE(warn->sportsTestWarn->activeSelf());
  EXPECT_FALSE(warn->sportsInputTip->activeSelf());
  loop.RunFor(1);
  EXPECT_EQ(services.Http().RequestsTo(std::string(LocalMusicFixture::kFilePrefix) + LocalMusicFixture::kTracks[0]).size(), files);
  // With a score, GO runs the device check (no spinning bike is connected: the rider chooses
  // to watch) and the class entry downloads its music and enters the class's ride.
  warn->Hide();
  GameController::manager->userInfo.spinAbility = 120;
  ASSERT_TRUE(d->workoutMusicTrainingView->startButton->Click());
  auto* alert = GameController::manager->infoConfirmAlert;
  ASSERT_TRUE(alert && alert->IsShown());
  ASSERT_TRUE(alert->cancelBtn->Press());  // "Ignore, just watch"
  EXPECT_TRUE(loop.RunUntil(
      [&] {
        return services.Http().RequestsTo(std::string(LocalMusicFixture::kFilePrefix) + LocalMusicFixture::kTracks[0]).size() > files;
      },
      20));
  EXPECT_TRUE(loop.RunUntil(
      [] { return engine::SceneManager::IsLoading() || engine::SceneManager::ActiveScene().buildIndex() != SceneFlow::kHomeScene; },
      30));
  EXPECT_EQ(GameController::manager->CurMatchType(), MatchType::MusicWorkout);
}

TEST_F(LibraryTest, RowerRiderOpensARowingClassReadsItsPosturesAndStartsItAsARowingClass) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  // The rider's earlier ride of the rowing class: its total (6,000) places the rider 40th.
  HistoryStandIns(services.Http())->AddStoredRide({{"mwid", LF::kRowWorkoutId}, {"scores", {4000, 1000, 1000}}});
  ASSERT_NO_FATAL_FAILURE(SignInAndConnect(services));
  auto& loop = engine::MainLoop::Get();
  auto* home = HomepageUI::instance;
  ASSERT_NE(home, nullptr);
  ASSERT_TRUE(home->sportTypeBtn->Click());
  ASSERT_TRUE(home->selectRowerBtn->Click());
  ASSERT_TRUE(loop.RunUntil([] { return BLEBridge::manager && BLEBridge::manager->connectMode() == ConnectMode::Rower; }, 10));
  UIManager::instance->ShowPage(UIPageType::Workout);
  ASSERT_TRUE(loop.RunUntil([] { return Catalogue() && Catalogue()->rebuilds >= 2 && Catalogue()->_workoutClassItems.size() == 1; }, 10));
  auto asked = services.Http().RequestsTo("/api/v2/match/workout/catalog");
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back().Param("type"), "4");
  ASSERT_EQ(Catalogue()->_workoutCatalogItems.size(), 1u);
  EXPECT_EQ(Catalogue()->_workoutCatalogItems[0]->nameText->text, "Rowing");
  auto* row = Catalogue()->_workoutClassItems[0];
  EXPECT_EQ(row->nameText->text, "Row basics");
  EXPECT_FALSE(row->lastTrainGo->activeSelf());  // never rowed: not marked as rowed last
  EXPECT_FALSE(WorkoutUI::Instance->myWorkoutButton->gameObject()->activeSelf());
  ASSERT_TRUE(row->button->Click());
  ASSERT_TRUE(loop.RunUntil([] { return Detail() && Detail()->gameObject()->activeSelf() && Detail()->planBuilt; }, 10));
  EXPECT_FALSE(services.Http().RequestsTo("/api/v2/match/workout/boatmclass/" + std::to_string(LF::kRowClassId)).empty());
  auto* d = Detail();
  std::vector<bool> tabs;
  for (auto* t : d->detailTopToggles) tabs.push_back(t->gameObject()->activeSelf());
  EXPECT_EQ(tabs, (std::vector<bool>{false, false, false, false, false, true, true}));
  ASSERT_EQ(d->GetDetailCount(1), 1);
  ASSERT_TRUE(d->_workoutClassDetailItems[1][0]->button->Click());
  // The step list: the rower's rows, each naming its rowing posture and its stroke rate.
  auto* steps = d->workoutDetailsView;
  ASSERT_TRUE(loop.RunUntil([&] { return steps->rows.size() == std::size(LF::kRowPostures); }, 10));
  EXPECT_TRUE(steps->rowerMusicTopBar->activeSelf());
  EXPECT_FALSE(steps->musicTopBar->activeSelf());
  std::vector<std::string> postures, rates;
  for (auto* s : steps->rows) {
    EXPECT_EQ(s->gameObject()->name(), "RowerWorkoutStageItem");
    postures.push_back(s->musicPositionText->text);
    rates.push_back(s->musicCadanceText->text);
  }
  EXPECT_EQ(postures, (std::vector<std::string>{Tr("直臂半程划船"), Tr("直腿半程划船"), Tr("全程快划慢回桨划船")}));
  EXPECT_EQ(rates, (std::vector<std::string>{"22", "26", "20"}));
  EXPECT_FLOAT_EQ(steps->bottomOffset, 46);
  // The ranking comes from the rowing path; the rider is 40th.
  auto* ranking = d->workoutMusicRankingView;
  ASSERT_TRUE(loop.RunUntil([&] { return ranking->rows.size() == static_cast<size_t>(LF::kRankRows); }, 10));
  EXPECT_FALSE(services.Http().RequestsTo("/api/v2/match/workout/boatmusic/" + std::to_string(LF::kRowWorkoutId) + "/rank").empty());
  EXPECT_EQ(ranking->selfIndex, LF::kRiderRank - 1);
  // GO sits in the introduction view; the device check asks for the rower (none is connected:
  // the rider chooses to watch) and the class is entered as a rowing class.
  EXPECT_TRUE(d->startInIntroduction);
  auto* go = d->workoutMusicTrainingView->startButton;
  ASSERT_EQ(engine::ui::EventSystem::WhyNotClickable(go->gameObject()), "");
  ASSERT_TRUE(go->Click());
  auto* alert = GameController::manager->infoConfirmAlert;
  ASSERT_TRUE(alert && alert->IsShown());
  ASSERT_TRUE(alert->cancelBtn->Press());  // "Ignore, just watch"
  EXPECT_TRUE(loop.RunUntil([] { return GameController::manager->CurMatchType() == MatchType::RowMusicWorkout; }, 20));
}

TEST_F(LibraryTest, ARecommendationOpensItsClassDirectlyAndBackClosesTheLibrary) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  ASSERT_NO_FATAL_FAILURE(SignInAndConnect(services));
  auto& loop = engine::MainLoop::Get();
  // A spinning-bike rider back home from the first class: the questionnaire, answered; its
  // result page turns to the recommended classes.
  ASSERT_TRUE(HomepageUI::instance->sportTypeBtn->Click());
  ASSERT_TRUE(HomepageUI::instance->selectSpinBikeBtn->Click());
  GameController::manager->isEnterGuideTest = true;
  auto op = engine::SceneManager::LoadSceneAsync(SceneFlow::kHomeScene);
  ASSERT_TRUE(loop.RunUntil(
      [&] { return op->isDone && UIManager::instance && UIManager::instance->GetPage(UIPageType::GameGuideResult); }, 20));
  auto* q = UIManager::instance->GetPage(UIPageType::GameGuideResult)->GetComponent<GameTestUI>();
  ASSERT_NE(q, nullptr);
  ASSERT_TRUE(q->toggles1[2]->Click());
  ASSERT_TRUE(q->toggles2[0]->Click());
  loop.RunFrames(1);
  ASSERT_TRUE(q->commitBtn->Click());
  RecommendUI* page = nullptr;
  ASSERT_TRUE(loop.RunUntil(
      [&] {
        auto* go = UIManager::instance->GetPage(UIPageType::GameGuideResult);
        auto* found = go ? go->GetComponentInChildren<RecommendUI>() : nullptr;
        page = found && !found->rows.empty() ? found : nullptr;
        return page != nullptr;
      },
      10));
  EXPECT_EQ(page->tip->text, Tr("According to the evaluation, the following courses are recommended for you"));
  EXPECT_EQ(page->rows[0]->nameText->text, "Easy spin");
  EXPECT_FALSE(page->rows[0]->lastTrainGo->activeSelf());
  const std::string event = "/quorin/event/RecommendUI/RecommendClass";
  ASSERT_TRUE(loop.RunUntil([&] { return !services.Logs().RequestsTo(event).empty(); }, 10));
  EXPECT_EQ(services.Logs().RequestsTo(event)[0].body, R"({"content":[301]})");
  ASSERT_TRUE(page->rows[0]->button->Click());
  ASSERT_TRUE(loop.RunUntil([] { return Detail() && Detail()->gameObject()->activeSelf() && Detail()->planBuilt; }, 10));
  EXPECT_EQ(WorkoutUI::Instance->titleText->text, "Easy spin");
  EXPECT_FALSE(Catalogue()->gameObject()->activeSelf());
  // The tap closes the page (and the button with it).
  ASSERT_EQ(engine::ui::EventSystem::WhyNotClickable(WorkoutUI::Instance->backButton->gameObject()), "");
  WorkoutUI::Instance->backButton->Click();
  loop.RunFrames(2);
  EXPECT_EQ(WorkoutUI::Instance, nullptr);
  EXPECT_EQ(UIManager::instance->GetPage(UIPageType::Workout), nullptr);
}

TEST_F(LibraryTest, NoticeEntryMyWorkoutsAndARefusedEntryLeaveTheLibraryUsable) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  std::string error;
  // The feed carries a notice of the climbing class (a bicycle class).
  auto notices = nlohmann::json::parse(testing::HomeContentServer::DefaultNotices(services.ApiBaseUrl()));
  AddNotice(notices, "n-climb",
            {{"type", 5}, {"mode", 0}, {"id", std::to_string(LF::kClimbClassId)}, {"desc", "A new climbing class"}});
  services.Home().SetNotices(notices.dump());
  ASSERT_NO_FATAL_FAILURE(SignInAndConnect(services));
  auto& loop = engine::MainLoop::Get();
  // The notice, pressed in the home feed, opens the library directly on its class.
  auto* home = HomepageUI::instance;
  ASSERT_NE(home, nullptr);
  RecentDevelopmentsItem* item = Notice("n-climb");
  ASSERT_NE(item, nullptr);
  item->OnJumpClick();
  ASSERT_TRUE(loop.RunUntil([] { return Detail() && Detail()->gameObject()->activeSelf() && Detail()->planBuilt; }, 10));
  int failed = 0;
  EXPECT_TRUE(WorkoutUI::Instance->isJumpFromActivities);
  EXPECT_EQ(WorkoutUI::Instance->titleText->text, "Climbing");
  EXPECT_FALSE(WorkoutUI::Instance->myWorkoutButton->gameObject()->activeSelf());
  // Its one plan list is empty: the description shows, nothing else is selected.
  EXPECT_EQ(Detail()->GetDetailCount(1), 0);
  EXPECT_TRUE(Detail()->descGObj->activeSelf());
  // A class id the catalogue lacks fails the entry.
  RecentDevelopmentsItem::hooks.jumpWorkout(0, 0, 4242, [&] { ++failed; });
  ASSERT_TRUE(loop.RunUntil([&] { return failed == 1; }, 10));
  // Back closes the directly opened page.
  WorkoutUI::Instance->backButton->Click();
  loop.RunFrames(2);
  EXPECT_EQ(WorkoutUI::Instance, nullptr);

  // The catalogue again; my workouts open as class 0, without difficulty marks.
  UIManager::instance->ShowPage(UIPageType::Workout);
  ASSERT_TRUE(loop.RunUntil([] { return Catalogue() && Catalogue()->rebuilds >= 2; }, 10));
  ASSERT_TRUE(WorkoutUI::Instance->myWorkoutButton->Click());
  ASSERT_TRUE(loop.RunUntil([] { return Detail()->gameObject()->activeSelf() && Detail()->planBuilt; }, 10));
  EXPECT_EQ(WorkoutUI::Instance->titleText->text, "My workouts");
  EXPECT_FALSE(Detail()->descDiffImagesGroup->activeSelf());
  ASSERT_EQ(Detail()->GetDetailCount(1), 1);
  ASSERT_TRUE(Detail()->_workoutClassDetailItems[1][0]->button->Click());
  auto* v = Detail()->workoutNormalTrainingView;
  ASSERT_TRUE(loop.RunUntil([&] { return v->gameObject()->activeInHierarchy() && !v->nameText->text.empty(); }, 10));
  EXPECT_EQ(v->nameText->text, "My sweet spot");
  EXPECT_FALSE(v->diffImagesGroup->activeSelf());
  // The chart picture arrives through the picture cache, without the rider's token.
  const std::string chart = std::string(LF::kChartPrefix) + std::to_string(LF::kOwnWorkoutId) + ".png";
  ASSERT_TRUE(loop.RunUntil([&] { return !v->chartImage->sprite.empty() && v->workout && !v->workout->workoutChartSp.empty(); }, 10));
  ASSERT_FALSE(services.Http().RequestsTo(chart).empty());
  EXPECT_EQ(services.Http().RequestsTo(chart)[0].Header("Authorization"), "");
  // The picture drawn at full colour over the chart's area: its second step (70 %, the highest)
  // in its zone's colour near the foot, the dark ground at the upper right beside the title.
  {
    AppDisplay pictures;
    ASSERT_TRUE(pictures.Start(DisplayOptions{}, false, &error)) << error;
    loop.RunFrames(1);
    const engine::Color zone = testing::LocalPictures::ZoneColour(70);
    ExpectColour(DrawnAt(v->chartImage->gameObject(), 0.375f, 0.9f),
                 static_cast<uint32_t>(std::lround(zone.r * 255)) << 16 | static_cast<uint32_t>(std::lround(zone.g * 255)) << 8 |
                     static_cast<uint32_t>(std::lround(zone.b * 255)),
                 "chart bars");
    ExpectColour(DrawnAt(v->chartImage->gameObject(), 0.9f, 0.05f), 0x14161E, "chart ground");
  }
  // A room entry still pending refuses this one: after the passed device check the button is
  // usable again and no ride starts.
  ASSERT_TRUE(loop.RunUntil([] { return TrainingMan::Instance()->workoutDict[LF::kOwnWorkoutId]->stepList.size() == 4; }, 10));
  GameController::manager->inRequestEnterRoom = true;
  ASSERT_TRUE(v->startButton->Click());
  EXPECT_TRUE(loop.RunUntil([&] { return v->startButton->interactable(); }, 10));
  loop.RunFrames(3);
  EXPECT_EQ(engine::SceneManager::ActiveScene().buildIndex(), SceneFlow::kHomeScene);
  EXPECT_FALSE(engine::SceneManager::IsLoading());
  GameController::manager->inRequestEnterRoom = false;
  // Reselecting the workout shows the cached chart without a second download.
  ASSERT_TRUE(Detail()->_workoutClassDetailItems[0][0]->button->Click());
  ASSERT_TRUE(Detail()->_workoutClassDetailItems[1][0]->button->Click());
  loop.RunFrames(5);
  EXPECT_EQ(services.Http().RequestsTo(chart).size(), 1u);
}

// The first-course notice on a spinning bike starts its class's first workout as the rider's
// first class; a notice of a class the server lacks starts nothing.
TEST_F(LibraryTest, TheFirstCourseNoticeStartsItsClassAsTheFirstClass) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  auto notices = nlohmann::json::parse(testing::HomeContentServer::DefaultNotices(services.ApiBaseUrl()));
  AddNotice(notices, "n-lost", {{"type", 11}, {"status", 1}, {"id", "4242"}});
  AddNotice(notices, "n-first", {{"type", 11}, {"status", 1}, {"id", std::to_string(LF::kRecommendedClassId)}});
  services.Home().SetNotices(notices.dump());
  ASSERT_NO_FATAL_FAILURE(SignInAndConnect(services));
  auto& loop = engine::MainLoop::Get();
  ASSERT_NO_FATAL_FAILURE(ChooseSpinningBike());
  auto* gc = GameController::manager;
  gc->userInfo.spinAbility = 60;
  const std::string entry = "/api/v3/room/entry";
  // The unknown class: its fetch fails, nothing is entered.
  RecentDevelopmentsItem* lost = Notice("n-lost");
  ASSERT_NE(lost, nullptr);
  lost->OnJumpClick();
  const std::string lostPath = "/api/v2/match/workout/mclass/4242";
  ASSERT_TRUE(loop.RunUntil([&] { return !services.Http().RequestsTo(lostPath).empty(); }, 10));
  loop.RunFor(2);
  EXPECT_TRUE(services.Http().RequestsTo(entry).empty());
  EXPECT_FALSE(gc->bEnterFirstRidingClass);
  // The recommended class: its first workout is entered as a music class.
  RecentDevelopmentsItem* first = Notice("n-first");
  ASSERT_NE(first, nullptr);
  first->OnJumpClick();
  ASSERT_TRUE(loop.RunUntil([&] { return !services.Http().RequestsTo(entry).empty(); }, 60));
  auto body = nlohmann::json::parse(services.Http().RequestsTo(entry).back().body, nullptr, false);
  ASSERT_TRUE(body.is_object());
  EXPECT_EQ(body.value("type", -1), static_cast<int>(MatchType::MusicWorkout));
  EXPECT_TRUE(gc->bEnterFirstRidingClass);
  ASSERT_TRUE(loop.RunUntil([] { return TrainingMan::Instance()->selectedMusicWorkout != nullptr; }, 10));
  EXPECT_EQ(TrainingMan::Instance()->selectedMusicWorkout->id, LF::kMusicWorkoutId);
}

// An event notice for an event the store does not hold: the earlier selection goes at once,
// and the page opens on the notice's event once it is read.
TEST_F(LibraryTest, AnEventNoticeOfAnUnheldEventDropsTheEarlierSelection) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  auto notices = nlohmann::json::parse(testing::HomeContentServer::DefaultNotices(services.ApiBaseUrl()));
  AddNotice(notices, "n-race", {{"type", 2}, {"status", 1}, {"id", std::to_string(LocalEventFixture::kRaceId)}});
  services.Home().SetNotices(notices.dump());
  ASSERT_NO_FATAL_FAILURE(SignInAndConnect(services));
  auto& loop = engine::MainLoop::Get();
  EventManager* em = EventManager::Instance();
  ASSERT_NE(em, nullptr);
  ASSERT_EQ(em->GetEventInfoById(LocalEventFixture::kRaceId), nullptr);
  EventInfo earlier;
  earlier.eid = 4711;
  em->selectedInfo = earlier;
  const std::string detail = "/api/v2/match/event/" + std::to_string(LocalEventFixture::kRaceId);
  services.Http().Hold(detail);
  RecentDevelopmentsItem* item = Notice("n-race");
  ASSERT_NE(item, nullptr);
  item->OnJumpClick();
  EXPECT_FALSE(em->selectedInfo.has_value());
  ASSERT_TRUE(loop.RunUntil([&] { return services.Http().HeldRequests() == 1; }, 10));
  services.Http().Release(detail);
  ASSERT_TRUE(loop.RunUntil([&] { return em->selectedInfo && UIManager::instance->IsPage(UIPageType::MatchDetailUI); }, 10));
  EXPECT_EQ(em->selectedInfo->eid, LocalEventFixture::kRaceId);
}

TEST_F(LibraryTest, BodyDataPageOpensTheAbilityInputAndTakesItsBoundedValue) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  RideScriptOptions opt = rider.Script("signin");
  opt.printSeconds = true;
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  ASSERT_NE(BodyDataUI::hooks.showSportsAbility, nullptr);
  std::string taken;
  BodyDataUI::hooks.showSportsAbility(0, [&](const std::string& a) { taken = a; }, "95");
  auto* d = SportsAbilityUI::instance;
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->sportsInputTip->activeSelf());
  EXPECT_EQ(d->GetAbility(), "95");
  d->sportsAbilityInput->SetText("200");
  d->sportsAbilityInput->onEndEdit.Invoke(d->sportsAbilityInput->text());
  engine::MainLoop::Get().RunFrames(1);
  ASSERT_TRUE(d->inputConfirmBtn->Click());
  EXPECT_EQ(taken, "180");
  EXPECT_FALSE(d->IsShown());
  // Without a score the page asks for the warning instead.
  BodyDataUI::hooks.showSportsAbility(1, nullptr, "0");
  EXPECT_TRUE(d->IsShown());
  EXPECT_TRUE(d->sportsTestWarn->activeSelf());
}

}  // namespace
}  // namespace quorin::app
