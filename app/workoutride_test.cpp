// A structured workout ridden end to end on the local services: the rider follows a friend's
// workout link from the home scene, the class and the workout are fetched, the room is entered,
// and the simulated trainer is steered in ERG to each step's target (FTP 200 W) by the app's own
// trainer control loop; the rider's taps on the step panel change the multiplier and the ERG
// switch; the ride ends by itself at the workout's length with one lap per step in the record.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <tuple>

#include <nlohmann/json.hpp>

#include "app/AppRide.h"
#include "engine/text/Texts.h"
#include "local/LocalServices.h"
#include "local/LocalWorkouts.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
#include "net/api/BootConfigApi.h"
#include "engine/plugins/sim/SimBluetooth.h"
#include "engine/ui/EventSystem.h"
#include "records/RecordInspector.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/scene/RidingWidgets.h"
#include "services/QuickJumpManager.h"
#include "foundation/WarningAlert.h"
#include "shell/GameController.h"
#include "shell/LoadingUI.h"
#include "testing/TempDataDir.h"
#include "workouts/launch/JoinEventManager.h"
#include "workouts/model/TrainingMan.h"
#include "workouts/page/NormalTrainingUI.h"
#include "workouts/page/WorkoutLeftUI.h"

namespace quorin::app {
namespace {

class WorkoutRideTest : public testing::DataDirTest {};

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(WorkoutRideTest, AFriendsWorkoutLinkIsRiddenInErgStepByStep) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  std::string error;
  RideScriptOptions opt;
  ASSERT_TRUE(RideScript::Parse("signin; connect; workout 501; start; ride 4.5; finish", &opt.actions, &error)) << error;
  opt.printSeconds = false;
  opt.peers = false;
  opt.bots = false;

  using F = LocalWorkoutFixture;
  struct Second {
    int step = -1;
    float clock = 0;
    int target = 0;
    engine::sim::SimTrainerMode mode = engine::sim::SimTrainerMode::Free;
    float multiplier = 1;
  };
  std::map<int, Second> seconds;
  bool ergOfferedByTaps = false, ergOfferedBefore = true, resultShown = false;
  // The settings bar's ERG switch: drawn until the step panel offers its own, then not drawn
  // while it still follows the mode the rider set in the panel (-1: not seen).
  int barErgDrawnBefore = -1, barErgDrawnAfter = -1, barErgOnAfterPanelOff = -1;
  auto barErg = [] {
    auto* hud = GameUIControl::instance;
    engine::GameObject* go = hud && hud->ridingSetting ? hud->ridingSetting->FindDeep("ToggleSwitchErg") : nullptr;
    return go ? go->GetComponent<ToggleSwitchErg>() : nullptr;
  };
  float multiplierAfterTaps = 0;
  int phase = 0, taps = 0;
  float ergOffAt = 0, ergOnAt = 0, pressAt = 0;
  std::string trainer;
  auto click = [](engine::GameObject* go) { return engine::ui::EventSystem::Click(go); };
  opt.eachSecond = [&](int s) {
    TrainingMan* tm = TrainingMan::Instance();
    auto* sim = engine::sim::SimBluetooth::Instance();
    auto* page = GameUIControl::instance && GameUIControl::instance->normalTrainingUI
                     ? GameUIControl::instance->normalTrainingUI->GetComponent<NormalTrainingUI>()
                     : nullptr;
    if (!tm || !sim || !page || !page->leftUI) return;
    if (trainer.empty() && BLEBridge::manager)
      if (auto d = BLEBridge::manager->GetDeviceInfoByType(BLEType::Fec)) trainer = d->UUID;
    WorkoutLeftUI* panel = page->leftUI;
    Second& x = seconds[s];
    x.step = tm->selectedNormalWorkout ? tm->StepIndex() : -1;
    x.clock = RideComposition::current && RideComposition::current->driver && RideComposition::current->driver->primaryBike
                  ? RideComposition::current->driver->primaryBike->PowerRidingTime()
                  : 0;
    auto st = sim->Trainer(trainer);
    x.target = st.targetPower;
    x.mode = st.mode;
    x.multiplier = tm->MultiParam();
    // The rider taps when no full-screen toast (the low-target warning) covers the panel.
    auto* gc = GameController::manager;
    if (gc->fullScreenWarningAlert && gc->fullScreenWarningAlert->IsShown()) return;
    if (phase == 0 && x.clock >= 20) {
      // Five quick down-taps offer the switch out of ERG; the rider takes it.
      ergOfferedBefore = panel->ErgOffered();
      if (ToggleSwitchErg* bar = barErg()) barErgDrawnBefore = bar->ergToggle->gameObject()->activeInHierarchy();
      for (int i = 0; i < 5; ++i) taps += click(panel->powerDownBtn->gameObject());
      ergOfferedByTaps = panel->ErgOffered();
      multiplierAfterTaps = tm->MultiParam();
      taps += click(panel->ergToggle->gameObject());
      ergOffAt = x.clock;
      phase = 1;
    } else if (phase == 1 && x.clock >= ergOffAt + 8) {
      if (ToggleSwitchErg* bar = barErg()) {
        barErgDrawnAfter = bar->ergToggle->gameObject()->activeInHierarchy();
        barErgOnAfterPanelOff = bar->ergToggle->isOn();
      }
      // ERG on again, and the multiplier back at 100 %.
      taps += click(panel->ergToggle->gameObject());
      for (int i = 0; i < 5; ++i) taps += click(panel->powerUpBtn->gameObject());
      ergOnAt = x.clock;
      phase = 2;
    } else if (phase == 2 && x.clock >= 70) {
      // Ten up-presses in the second step.
      for (int i = 0; i < 10; ++i) taps += click(panel->powerUpBtn->gameObject());
      pressAt = x.clock;
      phase = 3;
    }
    if (GameUIControl::instance && GameUIControl::instance->isShowGameResult) resultShown = true;
  };
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();

  // The link went through the class detail and the workout, and the room entry carried the
  // workout's fields in order.
  EXPECT_EQ(services.Http().RequestsTo("/api/v2/match/workout/class/88").size(), 1u);
  EXPECT_EQ(services.Http().RequestsTo("/api/v2/match/workout/501").size(), 1u);
  auto entries = services.Http().RequestsTo("/api/v3/room/entry");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].body, R"({"type":1,"map":6,"lid":1,"direction":true,"rid":0,"sid":501,"cid":88,"recover":0,"observer":0})");

  // Each step's target reached the trainer in ERG: 10 s into each step (the loop sends once a
  // second), the target of the step's percent of 200 W times the multiplier.
  EXPECT_FALSE(ergOfferedBefore);
  EXPECT_TRUE(ergOfferedByTaps);
  EXPECT_EQ(barErgDrawnBefore, 1);
  EXPECT_EQ(barErgDrawnAfter, 0);
  EXPECT_EQ(barErgOnAfterPanelOff, 0);
  EXPECT_NEAR(multiplierAfterTaps, 0.95f, 1e-4);
  const int expected[] = {100, 150, 242, 165, 242, 88};  // the first two are checked below
  int start = 0;
  for (int i = 0; i < 6; ++i) {
    int probe = 0;
    for (auto& [s, x] : seconds)
      if (x.clock >= start + 10 && x.step == i) {
        probe = s;
        break;
      }
    ASSERT_NE(probe, 0) << "step " << i << " was never ridden";
    if (i > 1) {
      EXPECT_EQ(seconds[probe].mode, engine::sim::SimTrainerMode::Erg) << "step " << i;
      EXPECT_EQ(seconds[probe].target, expected[i]) << "step " << i << " at second " << probe;
    }
    start += F::kStepSeconds[i];
  }
  // The first step: 100 W, then grade while ERG was off, then 100 W again; ten up-presses in
  // the second step make its 150 W 165 W.
  ASSERT_EQ(phase, 3);
  EXPECT_EQ(taps, 22);
  auto at = [&](float from, float to, int step) -> const Second* {
    for (auto& [sec, x] : seconds)
      if (x.clock >= from && x.clock < to && x.step == step) return &x;
    return nullptr;
  };
  for (auto [from, to, step, mode, target] :
       {std::tuple{10.0f, 20.0f, 0, engine::sim::SimTrainerMode::Erg, 100},
        std::tuple{ergOffAt + 3, ergOffAt + 6, 0, engine::sim::SimTrainerMode::Simulation, -1},
        std::tuple{ergOnAt + 3, 60.0f, 0, engine::sim::SimTrainerMode::Erg, 100},
        std::tuple{62.0f, pressAt, 1, engine::sim::SimTrainerMode::Erg, 150},
        std::tuple{pressAt + 3, 100.0f, 1, engine::sim::SimTrainerMode::Erg, 165}}) {
    const Second* x = at(from, to, step);
    ASSERT_TRUE(x) << "no second of step " << step << " between " << from << " and " << to;
    EXPECT_EQ(x->mode, mode) << "clock " << x->clock;
    if (target >= 0) {
      EXPECT_EQ(x->target, target) << "clock " << x->clock;
    }
  }

  // The ride ended at the workout's length, on its result page, the record uploaded with one
  // lap a step; the rider left the result page for home.
  EXPECT_TRUE(resultShown) << out.str();
  EXPECT_TRUE(r.resultShown);
  EXPECT_EQ(r.scenes.back(), "home");
  EXPECT_EQ(services.Storage().CompletedCount(r.recordKey), 1);
  auto summaries = services.Http().RequestsTo("/api/v2/riding/record");
  ASSERT_EQ(summaries.size(), 1u);
  auto summary = nlohmann::json::parse(summaries[0].body, nullptr, false);
  ASSERT_TRUE(summary.is_object());
  std::string key = summary.value("fitUrl", "");
  auto object = services.Storage().Object(key);
  ASSERT_TRUE(object) << key;
  std::istringstream in(*object);
  std::ostringstream rows;
  EXPECT_TRUE(RecordInspector::Print(in, rows)) << rows.str();
  EXPECT_EQ(Count(rows.str(), "LAP_START"), 6u) << rows.str();
  EXPECT_EQ(Count(rows.str(), "LAP_END"), 6u);
  size_t samples = Count(rows.str(), "  RECORD  ");
  EXPECT_NEAR(static_cast<double>(samples), F::kLength, 3);
}

// A friend riding a spinning-bike class: the rider on a bicycle sees the link's toast and
// nothing is fetched or entered.
TEST_F(WorkoutRideTest, ALinkForAnotherMachineShowsItsToastAndSendsNothing) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  RideScriptOptions opt = rider.Script("signin; connect");
  opt.peers = false;
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  auto* gc = GameController::manager;
  ASSERT_TRUE(gc && gc->fullScreenWarningAlert);
  auto* jumps = gc->Get<QuickJumpManager>();
  ASSERT_TRUE(jumps);
  jumps->Jump(0, 1, "501", LocalWorkoutFixture::kClassId, 1);
  engine::MainLoop::Get().RunFrames(30);
  EXPECT_TRUE(gc->fullScreenWarningAlert->IsShown());
  EXPECT_EQ(gc->fullScreenWarningAlert->warningText->text, Tr("你不是动感单车死飞模式，无法加入"));
  EXPECT_TRUE(services.Http().RequestsTo("/api/v2/match/workout/class/88").empty());
  EXPECT_TRUE(services.Http().RequestsTo("/api/v3/room/entry").empty());
}

// The link's failures end in their toasts with the busy overlay gone and no room entry; a launch
// while another entry is pending reaches the caller's failure path.
TEST_F(WorkoutRideTest, LinkAndLaunchFailuresReachTheRider) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  RideScriptOptions opt = rider.Script("signin; connect");
  opt.peers = false;
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  auto* gc = GameController::manager;
  auto* jumps = gc->Get<QuickJumpManager>();
  ASSERT_TRUE(jumps && gc->fullScreenWarningAlert && gc->loadingUI);
  auto& loop = engine::MainLoop::Get();
  struct Case {
    int cid;
    const char* workout;
    const char* toast;
  } cases[] = {
      {LocalWorkoutFixture::kClassId, "999", "该课程不存在"},  // not in the class
      {77, "501", "该课程不存在"},                             // no such class
      {LocalWorkoutFixture::kClassId, "502", "该课程详情异常"}, // steps unreadable
  };
  for (const Case& c : cases) {
    jumps->Jump(0, 1, c.workout, c.cid, 0);
    ASSERT_TRUE(loop.RunUntil([&] { return gc->fullScreenWarningAlert->IsShown(); }, 10)) << c.workout;
    EXPECT_EQ(gc->fullScreenWarningAlert->warningText->text, Tr(c.toast)) << c.cid << "/" << c.workout;
    EXPECT_FALSE(gc->loadingUI->Visible()) << c.workout;
    loop.RunFor(2.5);
  }
  EXPECT_TRUE(services.Http().RequestsTo("/api/v3/room/entry").empty());

  // The 6 s entry guard of a pending entry: the launch is refused to its caller at once.
  TrainingMan* tm = TrainingMan::Instance();
  ASSERT_TRUE(tm && tm->workoutDict.count(LocalWorkoutFixture::kBrokenWorkoutId));
  auto w = std::make_shared<NormalWorkout>();
  w->id = 9;
  w->stepList.push_back(std::make_shared<WorkoutStep>());
  gc->inRequestEnterRoom = true;
  bool failed = false, entered = false;
  JoinEventManager::Instance()->EnterNormalWorkout(w, 0, [&] { entered = true; }, [&] { failed = true; });
  EXPECT_TRUE(failed);
  EXPECT_FALSE(entered);
  EXPECT_TRUE(services.Http().RequestsTo("/api/v3/room/entry").empty());
  gc->inRequestEnterRoom = false;

  // A workout known only by its summary: its steps are fetched, then the room is entered.
  tm->workoutDict.erase(LocalWorkoutFixture::kWorkoutId);
  auto summary = std::make_shared<NormalWorkout>();
  summary->id = LocalWorkoutFixture::kWorkoutId;
  summary->cid = LocalWorkoutFixture::kClassId;
  bool joinFailed = false;
  JoinEventManager::Instance()->JoinNormalWorkout(summary, 0, true, {}, [&] { joinFailed = true; });
  ASSERT_TRUE(loop.RunUntil([&] { return !services.Http().RequestsTo("/api/v3/room/entry").empty() || joinFailed; }, 10));
  EXPECT_FALSE(joinFailed);
  EXPECT_TRUE(tm->isWorkoutInfoJoin);
  ASSERT_TRUE(tm->workoutDict.count(LocalWorkoutFixture::kWorkoutId));
  EXPECT_EQ(tm->workoutDict.at(LocalWorkoutFixture::kWorkoutId)->stepList.size(), 6u);
  EXPECT_EQ(services.Http().RequestsTo("/api/v3/room/entry")[0].body,
            R"({"type":1,"map":6,"lid":1,"direction":true,"rid":0,"sid":501,"cid":88,"recover":0,"observer":0})");

  // The boot configuration's live group workout table reaches the workout library.
  api::BootConfig cfg;
  cfg.teamWorkoutQuota = {{5, 100}, {10, 200}};
  ASSERT_TRUE(BootConfigApi::receivers.adopt);
  BootConfigApi::receivers.adopt(cfg);
  EXPECT_EQ(tm->teamWorkoutParamDict, (std::map<int, int>{{5, 100}, {10, 200}}));
}

}  // namespace
}  // namespace quorin::app
