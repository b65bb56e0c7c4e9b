/*
 * Keeps the state of a ride that can hold several goal classes in turn: the chosen goal, whether
 * one is running, and a list of results that grows until Reset. GenerateResultInfo reads the
 * current ScoreManager and the selected workout, so call it while the running flag is on and
 * before either is cleared or replaced. It leaves the flag on; the caller turns it off.
 */
#include "workouts/music/MusicFreeRideManager.h"

#include "engine/Log.h"
#include "shell/GameController.h"
#include "workouts/model/TrainingMan.h"
#include "workouts/music/MusicTrainingResultItem.h"
#include "workouts/music/ScoreManager.h"

namespace quorin {
namespace {
MusicFreeRideManager* testInstance = nullptr;
}

MusicFreeRideManager* MusicFreeRideManager::Instance() {
  // An instance given to SetInstance wins over the root's. With neither, the result is null and
  // callers must check for it.
  if (testInstance) return testInstance;
  return GameController::manager ? GameController::manager->Get<MusicFreeRideManager>() : nullptr;
}

void MusicFreeRideManager::SetInstance(MusicFreeRideManager* m) { testInstance = m; }

void MusicFreeRideManager::Install() {
  ManagerSlots::Install(kSlot, "musicFreeRideMan",
                        [] { return std::make_unique<MusicFreeRideManager>(); });
}

int MusicFreeRideManager::ClassIdFor(int index, DeviceFlywheel fly) {
  if (index < 0 || index > 2) return -1;
  // Any flywheel other than DeadFly takes the live list, Empty included: index 1 gives 18 for
  // DeadFly and 42 otherwise.
  return fly == DeviceFlywheel::DeadFly ? musicFreeRideDeadIdList[index]
                                        : musicFreeRideLiveIdList[index];
}

void MusicFreeRideManager::Reset() {
  infoList.clear();
  curIndex = 0;
  hasEnteredMusicFreeRide = false;
  duringMusicFreeRide_ = false;
}

void MusicFreeRideManager::DuringMusicFreeRide(bool on) {
  engine::Log::Warning("[MusicFreeRide] set ", on);
  duringMusicFreeRide_ = on;
}

void MusicFreeRideManager::GenerateResultInfo(float seconds, float kcal) {
  engine::Log::Info("[MusicFreeRide] running ", duringMusicFreeRide_);
  ScoreManager* score = ScoreManager::Current();
  // Makes the call harmless when no goal class runs, so Confirm can call it every time.
  if (!duringMusicFreeRide_ || !score) return;
  TrainingMan* tm = TrainingMan::Instance();
  MusicFreeRideInfo info;
  info.trainingName = tm && tm->selectedMusicWorkout ? tm->selectedMusicWorkout->name : "";
  info.totalScore = static_cast<float>(score->GetTotalScore());
  info.powerScore = static_cast<float>(score->powerScore);
  info.heartScore = static_cast<float>(score->heartScore);
  info.cadenceScore = static_cast<float>(score->GetCadenceScore());
  info.cadenceHold = static_cast<float>(score->GetMaxStableCount());
  // Kept as an int because the evaluation is chosen from the same value that is stored as a float.
  const int completion = score->GetCompletion();
  info.completion = static_cast<float>(completion);
  info.time = seconds;
  info.rank = -1;
  info.kcal = kcal;
  info.evaluate = GetMusicTrainingEvaluation(completion);
  infoList.push_back(std::move(info));
  engine::Log::Info("[MusicFreeRide] addinfo ", infoList.size());
}

}  // namespace quorin
