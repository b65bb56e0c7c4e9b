#include "app/AppCamps.h"

#include <memory>
#include <string>

#include "app/AppMusic.h"
#include "app/AppRide.h"
#include "engine/Log.h"
#include "events/camps/TrainingCampDetailUI.h"
#include "events/camps/TrainingCampManager.h"
#include "events/camps/TrainingCampUI.h"
#include "records/QuorinSTManager.h"
#include "records/upload/RideUploads.h"
#include "ride/hud/GameUIControl.h"
#include "shell/GameController.h"
#include "shell/ManagerSlots.h"
#include "shell/Resources.h"
#include "shell/SceneFlow.h"
#include "workouts/music/ScoreManager.h"

namespace quorin::app {
namespace {

// The course of the running camp ride, when the ride is one.
const CampWorkoutInfo* RunningCourse() {
  auto* gc = GameController::manager;
  TrainingCampManager* store = TrainingCampManager::Instance();
  if (!gc || !gc->isCamp || !store || !store->selectedCampWorkout) return nullptr;
  return &*store->selectedCampWorkout;
}

void OnRideBuilt(RideComposition& ride) {
  // A resumed camp ride gets its course back from the manifest it was saved in.
  auto* gc = GameController::manager;
  const RideManifest& saved = QuorinSTManager::savedManifest;
  if (gc && gc->isCamp && QuorinSTManager::restoreLastUnfinish && saved.isCamp)
    if (TrainingCampManager* store = TrainingCampManager::Instance()) {
      store->selectedCampWorkout = CampWorkoutInfo::FromJson(saved.campWorkoutInfo);
      if (!store->selectedCampWorkout) engine::Log::Warning("[Camp] the saved ride's camp course could not be read");
    }
  // A camp course ends on the completion toast when the class counts as done.
  if (ride.display)
    ride.display->campSessionComplete = [] {
      ScoreManager* s = ScoreManager::Current();
      return s && s->GetCampIsFinish();
    };
}

}  // namespace

void InstallAppCamps() {
  ManagerSlots::Install(TrainingCampManager::kSlot, "campManager", [] { return std::make_unique<TrainingCampManager>(); });
  Resources::RegisterTemplate("Pages/TrainingCampUI", [](engine::GameObject* parent) {
    return TrainingCampUI::Build(parent)->gameObject()->shared_from_this();
  });
  Resources::AddPageNames({{"TrainingCampUI", "TrainingCampUI"}});
  TrainingCampDetailUI::hooks.prepareDownloadPage = [] { EnsureMusicDownloadPage(); };
  // Leaving a camp ride returns to its camp.
  SceneFlow::campClassId = []() -> std::string {
    const CampWorkoutInfo* c = RunningCourse();
    return c ? std::to_string(c->tc_id) : std::string();
  };
  // Joined on every install (a composition rebuilt since keeps one join, the newest: an older
  // join still in a chain passes on without acting again).
  static int generation = 0;
  const int mine = ++generation;
  auto priorSummary = RideUploads::completeSummary;
  RideUploads::completeSummary = [priorSummary, mine](RidingRecord::Inputs& in) {
    if (priorSummary) priorSummary(in);
    if (mine != generation) return;
    if (const CampWorkoutInfo* c = RunningCourse()) in.camp = std::pair<int64_t, int64_t>{c->tc_id, c->index};
  };
  auto priorManifest = QuorinSTManager::hooks.manifestState;
  QuorinSTManager::hooks.manifestState = [priorManifest, mine] {
    RideManifest m = priorManifest ? priorManifest() : DefaultManifestState();
    if (mine != generation) return m;
    if (const CampWorkoutInfo* c = RunningCourse()) {
      m.isCamp = true;
      m.campWorkoutInfo = c->ToJson();
    }
    return m;
  };
  auto priorBuilt = RideComposition::onBuilt;
  RideComposition::onBuilt = [priorBuilt, mine](RideComposition& ride) {
    if (priorBuilt) priorBuilt(ride);
    if (mine == generation) OnRideBuilt(ride);
  };
}

}  // namespace quorin::app
