#include "app/AppWorkouts.h"

#include <algorithm>
#include <optional>

#include "app/AppLibrary.h"
#include "app/AppRide.h"
#include "engine/GameObject.h"
#include "net/api/BootConfigApi.h"
#include "events/store/EventManager.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/panels/RealTimePowerChart.h"
#include "ride/hud/scene/RidingSetting.h"
#include "shell/GameController.h"
#include "shell/ManagerSlots.h"
#include "workouts/launch/JoinEventManager.h"
#include "workouts/links/WorkoutJumpHandler.h"
#include "workouts/model/TrainingMan.h"
#include "rooms/RoomManager.h"
#include "workouts/page/NormalTrainingUI.h"
#include "workouts/page/WorkoutLeftUI.h"

namespace quorin::app {
namespace {

// The live power chart of the display draws the workout's steps by their targets under the
// ride's columns; false while the display has no chart yet.
bool JoinPowerChart(TrainingMan& tm) {
  auto* ui = GameUIControl::instance;
  RealTimePowerChart* chart = ui && ui->powerChart ? ui->powerChart->GetComponent<RealTimePowerChart>() : nullptr;
  Workout* w = tm.CurrentWorkout();
  if (!chart || !w) return false;
  chart->steps.clear();
  float total = 0;
  for (const WorkoutStepPtr& step : w->stepList) {
    if (!step) continue;
    chart->steps.push_back({static_cast<float>(step->duration), std::max(0.0f, step->targetPower), step->unit.value_or("%")});
    total += static_cast<float>(step->duration);
  }
  const float length = w->duration > 0 ? static_cast<float>(w->duration) : total;
  if (length > 0) chart->duration = length;
  chart->skipedTime = [] {
    TrainingMan* t = TrainingMan::Instance();
    return t ? t->skipedTime : 0.0f;
  };
  chart->started = false;  // scaled anew to the steps at its next frame
  return true;
}

// A ride's link to the training session: every frame the current step's targets go to the
// driver, which answers the trainer control loop with them.
class WorkoutRideLink : public engine::Component {
 public:
  RideComposition* ride = nullptr;
  bool chartJoined = false;
  void Update() override {
    TrainingMan* tm = TrainingMan::Instance();
    if (!ride || !ride->driver || !tm) return;
    if (!chartJoined) chartJoined = JoinPowerChart(*tm);
    RideContext& c = ride->driver->context;
    const MatchType mode = tm->Mode();
    if (IsStepWorkoutMode(mode) && tm->selectedNormalWorkout) {
      c.targetPower = tm->TargetPower();
      float cadence = tm->TargetCadence();
      c.stepTargetCadence = cadence > 0 ? std::optional<float>(cadence) : std::nullopt;
    }
  }
};

// The training session's clock as the settings bar's skip sees it: the current step of the
// workout or class being ridden, with what was skipped so far (none without a step).
WorkoutSkipClock* SessionClock() {
  static WorkoutSkipClock clock;
  TrainingMan* tm = TrainingMan::Instance();
  Workout* w = tm ? tm->CurrentWorkout() : nullptr;
  WorkoutStep* step = tm ? tm->CurStep() : nullptr;
  if (!w || !step) return nullptr;
  clock.stepIndex = tm->StepIndex();
  clock.stepCount = static_cast<int>(w->stepList.size());
  clock.endTime = static_cast<float>(step->endTime);
  clock.skipedTime = tm->skipedTime;
  clock.skipedTraining = tm->skipedTraining;
  return &clock;
}

// The settings bar's skip and workout clock read and write the training session.
void JoinSkip(RideComposition& ride) {
  RidingSetting* bar = ride.display && ride.display->ridingSetting
                           ? ride.display->ridingSetting->GetComponentInChildren<RidingSetting>(true)
                           : nullptr;
  if (!bar) return;
  bar->hooks.workout = [] { return SessionClock(); };
  bar->hooks.workoutSkipped = [](const WorkoutSkipClock& c) {
    if (TrainingMan* tm = TrainingMan::Instance()) {
      tm->skipedTime = c.skipedTime;
      tm->skipedTraining = c.skipedTraining;
    }
  };
  bar->hooks.workoutDuration = [] {
    TrainingMan* tm = TrainingMan::Instance();
    Workout* w = tm ? tm->CurrentWorkout() : nullptr;
    return w ? static_cast<float>(w->duration) : 0.0f;
  };
}

void OnRideBuilt(RideComposition& ride) {
  TrainingMan* tm = TrainingMan::Instance();
  if (!tm || !ride.driver) return;
  JoinSkip(ride);
  const MatchType mode = tm->Mode();
  if (!IsStepWorkoutMode(mode)) return;
  // The step flags become the laps of the ride record.
  ride.driver->workout = tm;
  ride.gameObject()->AddComponent<WorkoutRideLink>()->ride = &ride;
  auto goals = std::move(ride.uploads.finishGoals);
  ride.uploads.finishGoals = [goals](RecordUploadMan::FinishInputs& in) {
    if (goals) goals(in);
    if (TrainingMan* t = TrainingMan::Instance()) {
      if (t->selectedNormalWorkout) in.workoutDuration = static_cast<float>(t->selectedNormalWorkout->duration);
      if (t->selectedMusicWorkout) in.musicWorkoutDuration = static_cast<float>(t->selectedMusicWorkout->duration);
      in.skipedTime = t->skipedTime;
    }
  };
}

// The live group workout's virtual coach: the event's in TeamWorkout, the room's in
// DateRidingWorkout (0: none).
uint32_t VirtualCoachId() {
  auto* gc = GameController::manager;
  const MatchType mode = gc ? gc->CurMatchType() : MatchType::None;
  if (mode == MatchType::TeamWorkout) {
    EventManager* em = EventManager::Instance();
    return em && em->selectedInfo && em->selectedInfo->regimentInfo ? em->selectedInfo->regimentInfo->virtualCoachID : 0;
  }
  if (mode == MatchType::DateRidingWorkout) {
    RoomManager* rm = RoomManager::Instance();
    return rm && rm->detailInfo.regimentInfo ? rm->detailInfo.regimentInfo->virtualCoachID : 0;
  }
  return 0;
}

// The coach's riding time from its latest real-time state (none while its bike is not there).
std::optional<float> CoachRidingTime() {
  const uint32_t id = VirtualCoachId();
  BikeManager* bm = BikeManager::manager;
  MBike* coach = id != 0 && bm ? bm->GetPlayerById(id) : nullptr;
  if (!coach || !coach->recentRidingInfo) return std::nullopt;
  return static_cast<float>(coach->recentRidingInfo->ridingtime());
}

bool RiderIsVirtualCoach() {
  auto* gc = GameController::manager;
  const MatchType mode = gc ? gc->CurMatchType() : MatchType::None;
  if (mode == MatchType::DateRidingWorkout) {
    RoomManager* rm = RoomManager::Instance();
    return rm && rm->IsVirtualCoach();
  }
  EventManager* em = EventManager::Instance();
  return em && em->IsVirtualCoach();
}

}  // namespace

void InstallWorkouts() {
  ManagerSlots::Install(14, "trainingMan", [] { return std::make_unique<TrainingMan>(); });
  ManagerSlots::Install(15, "joinEventManager", [] { return std::make_unique<JoinEventManager>(); });
  WorkoutJumpHandler::Install();
  NormalTrainingUI::Register();
  // A late joiner's step panel follows the virtual coach's clock.
  WorkoutLeftUI::coach.ridingTime = CoachRidingTime;
  WorkoutLeftUI::coach.riderIsCoach = RiderIsVirtualCoach;
  InstallLibrary();
  // Each ride scene joins the training session (after any other subsystem's join), and the
  // boot configuration's live group workout table goes to the workout library. Joined once;
  // again when a hook was reset.
  static bool rideJoined = false, bootJoined = false;
  if (!rideJoined || !RideComposition::onBuilt) {
    rideJoined = true;
    auto prior = RideComposition::onBuilt;
    RideComposition::onBuilt = [prior](RideComposition& ride) {
      if (prior) prior(ride);
      OnRideBuilt(ride);
    };
  }
  if (!bootJoined || !BootConfigApi::receivers.adopt) {
    bootJoined = true;
    auto prior = BootConfigApi::receivers.adopt;
    BootConfigApi::receivers.adopt = [prior](const api::BootConfig& cfg) {
      if (prior) prior(cfg);
      TrainingMan* tm = TrainingMan::Instance();
      if (!tm) return;
      tm->teamWorkoutParamDict.clear();
      for (auto [riders, metres] : cfg.teamWorkoutQuota)
        tm->teamWorkoutParamDict[static_cast<int>(riders)] = static_cast<int>(metres);
    };
  }
}

}  // namespace quorin::app
