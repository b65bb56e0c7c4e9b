#include "app/AppWorkouts.h"

#include <optional>

#include "app/AppLibrary.h"
#include "app/AppRide.h"
#include "engine/GameObject.h"
#include "net/api/BootConfigApi.h"
#include "ride/driver/BikeManager.h"
#include "shell/GameController.h"
#include "shell/ManagerSlots.h"
#include "workouts/launch/JoinEventManager.h"
#include "workouts/links/WorkoutJumpHandler.h"
#include "workouts/model/TrainingMan.h"
#include "workouts/page/NormalTrainingUI.h"

namespace quorin::app {
namespace {

// A ride's link to the training session: every frame the current step's targets go to the
// driver, which answers the trainer control loop with them.
class WorkoutRideLink : public engine::Component {
 public:
  RideComposition* ride = nullptr;
  void Update() override {
    TrainingMan* tm = TrainingMan::Instance();
    if (!ride || !ride->driver || !tm) return;
    RideContext& c = ride->driver->context;
    const MatchType mode = tm->Mode();
    if (IsStepWorkoutMode(mode) && tm->selectedNormalWorkout) {
      c.targetPower = tm->TargetPower();
      float cadence = tm->TargetCadence();
      c.stepTargetCadence = cadence > 0 ? std::optional<float>(cadence) : std::nullopt;
    }
  }
};

void OnRideBuilt(RideComposition& ride) {
  TrainingMan* tm = TrainingMan::Instance();
  if (!tm || !ride.driver) return;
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

}  // namespace

void InstallWorkouts() {
  ManagerSlots::Install(14, "trainingMan", [] { return std::make_unique<TrainingMan>(); });
  ManagerSlots::Install(15, "joinEventManager", [] { return std::make_unique<JoinEventManager>(); });
  WorkoutJumpHandler::Install();
  NormalTrainingUI::Register();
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
