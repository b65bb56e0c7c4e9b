// The guide's demo activities as the app composes them, on the local services: a new rider's
// first-workout task rides the demo workout (course 8888) with its guide steps on the pedalling
// clock and ends with one task report; the demo race is filed in the event store.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "app/AppRide.h"
#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "devices/bridge/BLEBridge.h"
#include "engine/GameObject.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "events/store/EventManager.h"
#include "home/guide/GuideManager.h"
#include "net/session/NetworkController.h"
#include "ride/driver/BikeManager.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"
#include "testing/TempDataDir.h"
#include "workouts/guide/GuideDemoWorkouts.h"
#include "workouts/launch/JoinEventManager.h"
#include "workouts/model/TrainingMan.h"

namespace quorin::app {
namespace {

// The task centre's start of a first-workout task once the rider's devices are connected:
// the task marked in the guide, then the demo workout entered.
class GuideTaskStarter : public engine::Component {
 public:
  int cid = 0;
  std::string condition = "newguy-workout";
  // The entry of the task (default: the demo workout).
  std::function<void(GuideTaskStarter&)> enter;
  bool entered = false, refused = false;
  double heartSeen = -1;
  void Update() override {
    auto* gc = GameController::manager;
    auto* gm = GuideManager::Get();
    auto* hub = BLEBridge::manager;
    if (entered || refused || !gc || !gc->logined || !gm || !hub) return;
    if (engine::SceneManager::ActiveScene().buildIndex() != SceneFlow::kHomeScene) return;
    if (!hub->GetDeviceInfoByType(BLEType::Heart)) return;
    double now = engine::MainLoop::Get().Time();
    if (heartSeen < 0) heartSeen = now;
    if (now - heartSeen < 1.5f) return;  // the connect step finishes first
    gm->StartTask(cid, condition);
    entered = true;
    if (enter) return enter(*this);
    JoinEventManager::Instance()->EnterNormalWorkout(GuideDemoWorkouts::Get().normalWorkoutInfo, 0,
                                                     {}, [this] { refused = true; });
  }
};

class AppGuideWorkoutTest : public testing::DataDirTest {
 protected:
  void TearDown() override {
    starter_.reset();
    engine::MainLoop::Reset();
    SceneFlow::rideMaps.workoutMapId = 6;
    SceneFlow::rideMaps.eventMapId = 6;
    DataDirTest::TearDown();
  }
  GuideTaskStarter* MakeStarter(int cid) {
    starter_ = engine::GameObject::Create("GuideTaskStarter");
    starter_->DontDestroyOnLoad();
    auto* s = starter_->AddComponent<GuideTaskStarter>();
    s->cid = cid;
    return s;
  }
  std::shared_ptr<engine::GameObject> starter_;
};

TEST_F(AppGuideWorkoutTest, FirstWorkoutTaskRidesTheDemoWorkoutWithItsStepsAndReportsOnce) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  std::string error;
  SceneFlow::rideMaps.workoutMapId = LocalServices::kFixtureMapId;
  GuideTaskStarter* starter = MakeStarter(91);
  RideScriptOptions opt;
  ASSERT_TRUE(RideScript::Parse("signin; connect; start; ride 3", &opt.actions, &error)) << error;
  opt.printSeconds = false;
  opt.peers = false;
  opt.bots = false;
  std::vector<int> shown;
  int workoutCid = 0;
  std::string workoutName;
  opt.eachSecond = [&](int) {
    auto* gm = GuideManager::Get();
    if (TrainingMan* tm = TrainingMan::Instance(); tm && tm->selectedNormalWorkout) {
      workoutCid = tm->selectedNormalWorkout->cid;
      workoutName = tm->selectedNormalWorkout->name;
    }
    if (gm && (shown.empty() || shown.back() != gm->curStep)) shown.push_back(gm->curStep);
  };
  std::ostringstream out;
  RideScript::Run(services, opt, out);
  ASSERT_TRUE(starter->entered) << out.str();
  EXPECT_FALSE(starter->refused);
  EXPECT_EQ(workoutCid, 8888);
  EXPECT_EQ(workoutName, "First workout");
  // The thirteen steps of the first-workout file in order, then the end command.
  std::vector<int> steps;
  for (int s : shown)
    if (s != -1 || !steps.empty()) steps.push_back(s);
  std::vector<int> expected;
  for (int i = 0; i <= 12; ++i) expected.push_back(i);
  expected.push_back(-1);
  EXPECT_EQ(steps, expected) << out.str();
  auto& loop = engine::MainLoop::Get();
  const std::string path = "/api/v2/match/riding/challenge/91/complete";
  loop.RunUntil([&] { return !services.Http().RequestsTo(path).empty(); }, 10);
  loop.RunFor(2);
  EXPECT_EQ(services.Http().RequestsTo(path).size(), 1u);
  EXPECT_FALSE(GuideManager::Get()->isInGuide);
}

// A new rider's FTP task ridden as a workout: the task is reported once, when the workout has
// reached its end (its upload started), and the guide closes with its last step.
TEST_F(AppGuideWorkoutTest, TheFtpTaskIsReportedWhenItsWorkoutEnds) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  SceneFlow::rideMaps.workoutMapId = LocalServices::kFixtureMapId;
  RideScriptOptions opt = rider.Script("signin; connect; workout 501; start; ride 4.5; finish", kAlone);
  opt.afterAction = [](size_t index) {
    if (index == 1) GuideManager::Get()->StartTask(92, "riding-ftp");
    return true;
  };
  const std::string path = "/api/v2/match/riding/challenge/92/complete";
  bool reported = false, finishedAtReport = false;
  int reportSecond = -1;
  opt.eachSecond = [&](int second) {
    if (reported || services.Http().RequestsTo(path).empty()) return;
    reported = true;
    reportSecond = second;
    finishedAtReport = RideComposition::current && RideComposition::current->uploads.man.activityFinish;
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  EXPECT_TRUE(rider.result.resultShown);
  ASSERT_TRUE(reported) << rider.out.str();
  EXPECT_TRUE(finishedAtReport) << "reported at second " << reportSecond;
  EXPECT_EQ(services.Http().RequestsTo(path).size(), 1u) << rider.out.str();
  EXPECT_EQ(GuideManager::Get()->curStep, -3);
  EXPECT_FALSE(GuideManager::Get()->isInGuide);
}

TEST_F(AppGuideWorkoutTest, DemoRaceIsFiledInTheEventStoreStartingSeventySecondsLater) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  RideScriptOptions opt = rider.Script("signin");
  opt.printSeconds = true;
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  auto* gm = GuideManager::Get();
  ASSERT_NE(gm, nullptr);
  // The demo workouts were loaded when the root made the guide.
  ASSERT_NE(GuideDemoWorkouts::Get().ergWorkoutInfo, nullptr);
  EXPECT_EQ(GuideDemoWorkouts::Get().ergWorkoutInfo->cid, 8888);
  int64_t before = NetworkController::manager->GetServerTime();
  ASSERT_EQ(gm->InitMatch(), "");
  const EventInfo* filed = EventManager::Instance()->GetEventInfoById(8888);
  ASSERT_NE(filed, nullptr);
  EXPECT_EQ(filed->type, "match");
  EXPECT_GE(filed->start_at, (before + 70000) / 1000);
  EXPECT_LE(filed->start_at, (before + 70000) / 1000 + 1);
  ASSERT_TRUE(filed->matchInfo.has_value());
  EXPECT_FLOAT_EQ(filed->matchInfo->distance, 5000.f);
}

TEST_F(AppGuideWorkoutTest, DemoRaceTimesItsGuideStepsOnTheRaceClockOnceTheRaceIsUp) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  std::string error;
  SceneFlow::rideMaps.eventMapId = LocalServices::kFixtureMapId;  // the demo race's world here
  GuideTaskStarter* starter = MakeStarter(93);
  starter->condition = "newguy-match";
  int64_t filedStart = 0;
  // The task centre's bicycle start of the demo race: filed, selected and entered.
  starter->enter = [&](GuideTaskStarter& s) {
    auto* gm = GuideManager::Get();
    EventManager* em = EventManager::Instance();
    if (!gm->InitMatch().empty() || !em->GetEventInfoById(8888)) {
      s.refused = true;
      return;
    }
    em->selectedInfo = *em->GetEventInfoById(8888);
    filedStart = em->selectedInfo->start_at;
    JoinEventManager::Instance()->EnterMatch(8888, {}, [&s] { s.refused = true; });
  };
  RideScriptOptions opt;
  ASSERT_TRUE(RideScript::Parse("signin; connect; start; ride 0.75", &opt.actions, &error)) << error;
  opt.printSeconds = false;
  opt.peers = false;
  opt.bots = false;
  std::vector<int> shown;
  MatchType mode = MatchType::None;
  int64_t startAt = 0, firstServerMs = 0;
  opt.eachSecond = [&](int) {
    auto* gm = GuideManager::Get();
    if (BikeManager::manager) mode = BikeManager::manager->matchType;
    if (!firstServerMs) firstServerMs = NetworkController::manager->GetServerTime();
    if (gm && (shown.empty() || shown.back() != gm->curStep)) shown.push_back(gm->curStep);
    if (gm) startAt = gm->matchStartAt;
  };
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  ASSERT_TRUE(starter->entered) << out.str();
  ASSERT_FALSE(starter->refused) << out.str();
  EXPECT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str().substr(0, 3000);
  EXPECT_EQ(mode, MatchType::Match);
  EXPECT_GT(filedStart, 0);
  // The start was set again when the race came up, 70 s after that moment.
  EXPECT_GE(startAt, filedStart);
  // The first steps in order on the race clock (tips from 2 s, one every 10 s).
  std::vector<int> steps;
  for (int s : shown)
    if (s >= 0) steps.push_back(s);
  ASSERT_GE(steps.size(), 3u) << out.str();
  for (size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(steps[i], static_cast<int>(i));
}

TEST_F(AppGuideWorkoutTest, FirstClassTaskRidesTheFlywheelsDemoClassWithItsGuideSteps) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  std::string error;
  GuideTaskStarter* starter = MakeStarter(94);
  MusicWorkoutPtr demo;
  // The task centre's start of a first class: the flywheel's demo class, held by the workout
  // library, through the app's class entry.
  starter->enter = [&](GuideTaskStarter& s) {
    // The simulated devices pedal as a trainer; the class follows the flywheel setting.
    BLEBridge::manager->deviceFlywheel = DeviceFlywheel::DeadFly;
    demo = GuideDemoWorkouts::Get().GetMusicWorkout();
    TrainingMan* tm = TrainingMan::Instance();
    if (!demo || !tm || !GameController::joinMusicWorkout) {
      s.refused = true;
      return;
    }
    tm->musicWorkoutDict[demo->id] = demo;
    GameController::manager->CurMatchType(MatchType::MusicWorkout);
    MusicWorkoutInfo info{demo->name, demo->id, demo->cid};
    GameController::joinMusicWorkout(info, [info] { GameController::enterMusicWorkout(info, {}); });
  };
  RideScriptOptions opt;
  ASSERT_TRUE(RideScript::Parse("signin; connect; start; ride 0.75", &opt.actions, &error)) << error;
  opt.printSeconds = false;
  opt.peers = false;
  opt.bots = false;
  std::vector<int> shown;
  MatchType mode = MatchType::None;
  opt.eachSecond = [&](int) {
    auto* gm = GuideManager::Get();
    if (BikeManager::manager) mode = BikeManager::manager->matchType;
    if (gm && (shown.empty() || shown.back() != gm->curStep)) shown.push_back(gm->curStep);
  };
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  ASSERT_TRUE(starter->entered) << out.str();
  ASSERT_FALSE(starter->refused);
  EXPECT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str().substr(0, 3000);
  ASSERT_NE(demo, nullptr);
  EXPECT_EQ(demo, GuideDemoWorkouts::Get().musicWorkoutDeadInfo);
  EXPECT_EQ(mode, MatchType::MusicWorkout);
  // The first-class steps on the pedalling clock: from 5 s, one every 15 s.
  std::vector<int> steps;
  for (int s : shown)
    if (s >= 0) steps.push_back(s);
  ASSERT_GE(steps.size(), 3u) << out.str().substr(0, 3000);
  for (size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(steps[i], static_cast<int>(i));
}

}  // namespace
}  // namespace quorin::app
