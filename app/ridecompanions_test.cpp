// The ride's companions in the running app, on the local services: the smart shifter's
// TurnLeft/TurnRight buttons move the junction choice, the free-ride line is marked when it is
// left at a junction or ridden turned and the quit clears the marks, the road-feel loop sends
// one road-feel page a second and plays the road sound until the finish page, a free ride starts
// without a count-in, and the settings bar's skip moves a structured workout to its next step.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppRide.h"
#include "local/LocalServices.h"
#include "local/LocalWorkouts.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "devices/control/RoadTransMan.h"
#include "devices/zolo/ZoloMessages.h"
#include "engine/MainLoop.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioSource.h"
#include "engine/plugins/sim/SimBluetooth.h"
#include "explore/FreeRideMan.h"
#include "foundation/InfoConfirmAlert.h"
#include "records/QuorinSTManager.h"
#include "ride/bike/MBike.h"
#include "ride/bike/RouteChanger.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/CountDownAnim.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/scene/RidingSetting.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "ride/routes/RouteNet.h"
#include "settings/MediaVolumes.h"
#include "testing/TempDataDir.h"
#include "workouts/model/TrainingMan.h"
#include "workouts/music/MusicFreeRideManager.h"

namespace quorin::app {
namespace {

class RideCompanionsTest : public testing::DataDirTest {
 protected:
  void TearDown() override {
    RoadTransMan::hooks.sceneBuildIndex = nullptr;
    DataDirTest::TearDown();
  }
  // The settings bar of the running ride.
  static RidingSetting* Bar() {
    auto* ride = RideComposition::current;
    if (!ride || !ride->display || !ride->display->ridingSetting) return nullptr;
    return ride->display->ridingSetting->GetComponentInChildren<RidingSetting>(true);
  }
  // The free-ride line the route page would have chosen for the fixture world's ride.
  static std::shared_ptr<FreeRideItemInfo> ChooseLine() {
    auto line = std::make_shared<FreeRideItemInfo>();
    line->lid = "1";
    line->name = "Fixture loop";
    line->distance = kFixtureLineDistance;
    line->mapId = LocalServices::kFixtureMapId;
    FreeRideMan::Instance()->selectedInfo = line;
    return line;
  }
};

// A shifter button event as the shifter's session publishes it: the device's scene maps
// button 1 to TurnLeft (8), button 2 to TurnRight (9) and button 3 to another function (6).
ZoloButtonEventMsg Press(int button) {
  ServerSceneInfo scene;
  scene.SceneId = 1;
  for (auto [index, function] : {std::pair{1, 8}, std::pair{2, 9}, std::pair{3, 6}}) {
    KeyInfo k;
    k.ExternalId = 0;
    k.FuncId = 128;
    k.QuorinId = function;
    k.Buttons = {ButtonInfo{index, 0}};
    scene.Keys.push_back(k);
  }
  ZoloButtonEventMsg m;
  m.currentServerScene = scene;
  m.buttoninfo.address = 0x8C;  // the rear unit: press bit 0 is button 1
  m.buttoninfo.ButtonPress = 1 << (button - 1);
  return m;
}

TEST_F(RideCompanionsTest, ShifterButtonsMoveTheJunctionChoiceAndLeavingTheLineMarksIt) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  RideScriptOptions opt = rider.Script("signin; connect; freeride; start; ride 3; finish");
  opt.rider = {RiderStep{0, 350, 90, 150}};
  std::shared_ptr<FreeRideItemInfo> line;
  opt.afterAction = [&](size_t index) {
    if (index == 0) line = ChooseLine();
    return true;
  };
  // At the junction: the straight connector (road 2) is chosen by default, the left turn to
  // the climb (road 4) lies right of it among the buttons.
  struct Step {
    const char* what;
    int button;  // 0: no press
    int chosen;  // the chosen candidate's connector road afterwards
  } steps[] = {
      {"no press", 0, 2},
      {"another function", 3, 2},
      {"TurnLeft at the first button", 1, 2},
      {"TurnRight", 2, 4},
      {"TurnRight at the last button", 2, 4},
      {"TurnLeft", 1, 2},
      {"TurnRight again", 2, 4},
  };
  bool offered = false, applied = false, climbed = false;
  bool changedAtJunction = false, relaxedAtJunction = false;
  std::vector<int> roads;
  // The buttons' road names: as the tables give them, then after a text was given to the
  // first button's road and the language chosen again.
  std::string nameBefore, renamedKey, nameAfter;
  opt.eachSecond = [&](int) {
    RideComposition* ride = RideComposition::current;
    BikeManager* bm = BikeManager::manager;
    ASSERT_TRUE(ride && bm && bm->primaryBike);
    int road = bm->primaryBike->Tracker()->route->id;
    if (roads.empty() || roads.back() != road) roads.push_back(road);
    if (!renamedKey.empty() && nameAfter.empty() && ride->routeChanger.shown)
      nameAfter = ride->routeChanger.btns[0].roadName;
    if (!offered && ride->routeChanger.shown) {
      offered = true;
      ASSERT_TRUE(ride->routeChanger.btns[0].active);
      nameBefore = ride->routeChanger.btns[0].roadName;
      I18N* texts = I18N::manager;
      ASSERT_TRUE(texts && texts->current_dict);
      renamedKey = RoadNameId::GetRoadNameKeyById(ride->routeChanger.btns[0].candidate.id, ride->sceneBuildIndex);
      texts->trans[texts->currentLang][renamedKey] = "Climbers' Lane";
      ASSERT_TRUE(texts->ChangeLang(texts->currentLang));
      for (const Step& s : steps) {
        if (s.button > 0) GameController::manager->tinyMsgHub.Publish(Press(s.button));
        ASSERT_TRUE(RouteChanger::route) << s.what;
        EXPECT_EQ(RouteChanger::route->passbyId, s.chosen) << s.what;
      }
    }
    if (offered && !applied && !ride->routeChanger.shown) {
      applied = true;
      changedAtJunction = line->isChangedRoute;
      relaxedAtJunction = bm->context.matchType == MatchType::Relax;
    }
    if (applied && road == 3) climbed = true;
  };
  bool markedAtResult = true;
  opt.atResultPage = [&] { markedAtResult = line->isChangedRoute || line->isTurnAround; };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  ASSERT_TRUE(offered);
  ASSERT_TRUE(applied);
  EXPECT_NE(nameBefore, "Climbers' Lane");
  EXPECT_EQ(nameAfter, "Climbers' Lane") << renamedKey;
  // The last choice (the climb) was taken.
  EXPECT_TRUE(climbed) << ::testing::PrintToString(roads);
  // More of the 1500 m line was left than the road had: the line is marked as left and the ride
  // became a relaxed one; the quit cleared the mark.
  EXPECT_TRUE(changedAtJunction);
  EXPECT_TRUE(relaxedAtJunction);
  EXPECT_FALSE(markedAtResult);
  // The ride's end let go of the shifter's buttons.
  EXPECT_EQ(GameController::manager->tinyMsgHub.SubscriberCount<ZoloButtonEventMsg>(), 0u);
}

// Whether a count-in ran at any frame of the ride: the countdown widget shown or one of its
// clips started on the sound manager's common source.
struct CountInWatch : engine::Component {
  bool shown = false, heard = false;
  void Update() override {
    RideComposition* ride = RideComposition::current;
    if (ride && ride->countDown && ride->countDown->gameObject()->activeInHierarchy()) shown = true;
    StaticSoundMan* sound = StaticSoundMan::instance;
    engine::AudioSource* common = sound ? sound->common : nullptr;
    if (common && common->isPlaying() && common->clip && common->clip->name.rfind("countdown_", 0) == 0) heard = true;
  }
};

TEST_F(RideCompanionsTest, AUTurnMarksTheLineTurnedAndTheQuitClearsTheRidesMarks) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  RideScriptOptions opt = rider.Script("signin; connect; freeride; start; ride 1.5; finish", kAlone);
  std::shared_ptr<FreeRideItemInfo> line;
  opt.afterAction = [&](size_t index) {
    if (index == 0) line = ChooseLine();
    return true;
  };
  // A free ride has no count-in: it is under way from the hand-over on.
  CountInWatch* countIn = nullptr;
  auto prior = RideComposition::onBuilt;
  RideComposition::onBuilt = [&](RideComposition& ride) {
    if (prior) prior(ride);
    countIn = ride.gameObject()->AddComponent<CountInWatch>();
  };
  bool countInShown = true, countInHeard = true;
  bool turnedBefore = true, turnedAfter = false, relaxed = false, asked = false;
  opt.eachSecond = [&](int second) {
    if (countIn) countInShown = countIn->shown, countInHeard = countIn->heard;
    if (second != 20) return;
    RidingSetting* bar = Bar();
    ASSERT_TRUE(bar);
    turnedBefore = line->isTurnAround;
    // The music part's mark of an earlier ride is cleared by the quit as well.
    MusicFreeRideManager::Instance()->hasEnteredMusicFreeRide = true;
    bar->OnClickTurnAroundButton();
    InfoConfirmAlert* alert = GameController::manager->infoConfirmAlert;
    asked = alert && alert->IsShown();
    if (asked) alert->confirmBtn->Press();
    turnedAfter = line->isTurnAround;
    relaxed = BikeManager::manager->context.matchType == MatchType::Relax;
  };
  bool markedAtResult = true, musicAtResult = true;
  opt.atResultPage = [&] {
    markedAtResult = line->isTurnAround || line->isChangedRoute;
    musicAtResult = MusicFreeRideManager::Instance()->hasEnteredMusicFreeRide;
  };
  rider.Ride(opt);
  RideComposition::onBuilt = prior;
  ASSERT_FALSE(HasFatalFailure());
  RideResult& r = rider.result;
  EXPECT_FALSE(countInShown);
  EXPECT_FALSE(countInHeard);
  EXPECT_FALSE(turnedBefore);
  EXPECT_TRUE(asked);  // the first U-turn of a free ride asks
  EXPECT_TRUE(turnedAfter);
  EXPECT_TRUE(relaxed);
  EXPECT_TRUE(r.resultShown);
  EXPECT_FALSE(markedAtResult);
  EXPECT_FALSE(musicAtResult);
}

// A route ride turned on becomes a relaxed ride; the manifest's later writes keep the route's
// whole record, so after a restart the relaxed ride resumes from the route with its turned mark
// (its roads free, as the restore leaves them).
TEST_F(RideCompanionsTest, AResumedRelaxedRideKeepsItsRoutesRoadsAndMarks) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  RideScriptOptions opt = rider.Script("signin; connect; route 1; start; ride 0.5", kAlone);
  std::vector<int> lines;
  bool relaxed = false;
  opt.eachSecond = [&](int second) {
    auto* route = FreeRideMan::Instance()->selectedInfo.get();
    ASSERT_TRUE(route);
    if (second == 5) lines.assign(route->lines.begin(), route->lines.end());
    if (second == 10) {
      Bar()->OnClickTurnAroundButton();
      InfoConfirmAlert* alert = GameController::manager->infoConfirmAlert;
      if (alert && alert->IsShown()) alert->confirmBtn->Press();
      relaxed = BikeManager::manager->context.matchType == MatchType::Relax;
    }
    // A later write of the relaxed ride (as a power lock or a device change makes one).
    if (second == 20) RideComposition::current->record.man.StoreManiFest();
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  ASSERT_TRUE(relaxed);
  ASSERT_FALSE(lines.empty());
  auto saved = QuorinSTManager::GetManiFestJson();
  ASSERT_TRUE(saved);
  EXPECT_EQ((*saved)["matchType"], 0);
  auto route = nlohmann::json::parse((*saved)["FreeRideInfo"].get<std::string>(), nullptr, false);
  EXPECT_EQ(route.value("isTurnAround", false), true) << route.dump();
  EXPECT_EQ(route.value("lines", nlohmann::json()), nlohmann::json(lines)) << route.dump();

  // The app starts again: only the manifest knows the route.
  RideScriptOptions again = rider.Script("signin; resume; start; ride 0.2", kAlone);
  again.afterAction = [](size_t index) {
    if (index == 0) FreeRideMan::Instance()->selectedInfo.reset();
    return true;
  };
  std::vector<int> resumedLines, riddenLines;
  bool turned = false;
  MatchType mode = MatchType::None;
  again.eachSecond = [&](int) {
    if (auto* r = FreeRideMan::Instance()->selectedInfo.get()) {
      resumedLines.assign(r->lines.begin(), r->lines.end());
      turned = r->isTurnAround;
    }
    riddenLines = GameController::manager->predefinedLines;  // the roads the entry was given
    mode = GameController::manager->CurMatchType();
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(again));
  EXPECT_NE(rider.out.str().find("unfinished ride resumed"), std::string::npos) << rider.out.str();
  EXPECT_EQ(mode, MatchType::Relax);
  EXPECT_TRUE(turned);
  EXPECT_EQ(resumedLines, lines);
  EXPECT_TRUE(riddenLines.empty());
}

TEST_F(RideCompanionsTest, TheRoadFeelLoopSendsOnePageASecondAndItsSoundStopsOnTheFinishPage) {
  // The fixture world ridden as the main world, whose roads have a feel on page-protocol
  // trainers; the line's roads are all gravel (feel 7, a rough surface).
  RoadTransMan::hooks.sceneBuildIndex = [] { return RoadTransMan::kMainWorldScene; };
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  RideScriptOptions opt = rider.Script("signin; connect; freeride; start; ride 1.5; finish", kAlone);
  opt.pageProtocolTrainer = true;
  opt.afterAction = [&](size_t index) {
    if (index == 0)
      GameController::manager->rideSelections.freeRide =
          FreeRideRouteInfo{"Fixture loop", 1, true, "7,7,7,7,7,7,7,7", 1};
    return true;
  };
  auto feelPages = [] {
    int n = 0;
    for (auto& w : engine::sim::SimBluetooth::Instance()->Writes())
      n += w.method == "BLETBWriteCC05" && w.hex.size() > 10 && w.hex.compare(2, 8, "f211e501") == 0;
    return n;
  };
  std::map<int, int> pagesAt;
  std::map<int, bool> soundAt;
  size_t roadTransMen = 0;
  opt.eachSecond = [&](int second) {
    pagesAt[second] = feelPages();
    StaticSoundMan* sound = StaticSoundMan::instance;
    soundAt[second] = sound && sound->roadBg && sound->roadBg->isPlaying();
    if (second == 30) {
      auto* ride = RideComposition::current;
      roadTransMen = ride->gameObject()->GetComponentsInChildren<RoadTransMan>().size() +
                     ride->driver->gameObject()->GetComponentsInChildren<RoadTransMan>().size();
    }
  };
  bool soundAtResult = true;
  opt.atResultPage = [&] {
    engine::MainLoop::Get().RunFor(2);  // the bike may still roll: the loop stays off
    StaticSoundMan* sound = StaticSoundMan::instance;
    soundAtResult = sound && sound->roadBg && sound->roadBg->isPlaying();
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  RideResult& r = rider.result;
  EXPECT_EQ(roadTransMen, 1u);
  // Once the trainer's session stands the loop's beat (a second and a few frames) sends one
  // road-feel page at most in each ridden second; a climb of more than 4 % sends none.
  ASSERT_TRUE(pagesAt.count(20) && pagesAt.count(40));
  EXPECT_GT(pagesAt[20], 0) << "no road-feel page reached the trainer";
  for (int s = 21; s <= 40; ++s) {
    EXPECT_GE(pagesAt[s] - pagesAt[s - 1], 0) << s;
    EXPECT_LE(pagesAt[s] - pagesAt[s - 1], 1) << "second " << s;
  }
  EXPECT_GE(pagesAt[40] - pagesAt[20], 10);
  // The loop plays while the bike rolls on gravel, and the finish page stops it.
  EXPECT_TRUE(soundAt[30]);
  EXPECT_TRUE(r.resultShown);
  EXPECT_FALSE(soundAtResult);
}

TEST_F(RideCompanionsTest, TheSkipButtonMovesAWorkoutToItsNextStep) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  RideScriptOptions opt = rider.Script("signin; connect; workout 501; start; ride 1.5; finish", kAlone);
  using F = LocalWorkoutFixture;
  struct Seen {
    int stepBefore = -1, stepAfter = -1;
    float ridingTime = 0, skipedTime = 0;
    bool skipped = false;
  } seen;
  bool clicked = false;
  opt.eachSecond = [&](int) {
    TrainingMan* tm = TrainingMan::Instance();
    BikeManager* bm = BikeManager::manager;
    RidingSetting* bar = Bar();
    if (!tm || !bm || !bm->primaryBike || !bar || !tm->CurStep()) return;
    if (!clicked && bm->primaryBike->PowerRidingTime() >= 10) {
      clicked = true;
      seen.stepBefore = tm->StepIndex();
      seen.ridingTime = bm->primaryBike->PowerRidingTime();
      ASSERT_TRUE(bar->trainingSkipBtn->interactable());
      bar->trainingSkipBtn->Click();
      seen.skipedTime = tm->skipedTime;
      seen.skipped = tm->skipedTraining;
      engine::MainLoop::Get().RunFrames(3);  // the step panel moves on its next frame
      seen.stepAfter = tm->StepIndex();
    }
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  ASSERT_TRUE(clicked);
  // The first step ends at its length on the workout clock: the skip takes the clock there.
  EXPECT_EQ(seen.stepBefore, 0);
  EXPECT_TRUE(seen.skipped);
  EXPECT_NEAR(seen.ridingTime + seen.skipedTime, F::kStepSeconds[0], 1e-3);
  EXPECT_EQ(seen.stepAfter, 1);
}

}  // namespace
}  // namespace quorin::app
