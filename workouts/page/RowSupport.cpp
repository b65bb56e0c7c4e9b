/*
 * Reads ride values from the global managers for the step rows and falls back to a fixed default
 * when a manager is absent, so callers need no null tests.
 */
#include "workouts/page/RowSupport.h"

#include "devices/bridge/BLEBridge.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "shell/GameController.h"
#include "workouts/model/TrainingMan.h"

namespace quorin::page {

ConnectMode Machine() { return BLEBridge::manager ? BLEBridge::manager->connectMode() : ConnectMode::Bicycle; }
MatchType Mode() { return GameController::manager ? GameController::manager->CurMatchType() : MatchType::Relax; }
float Ftp() { return GameController::manager ? GameController::manager->userInfo.FTP : 0; }
int SpinAbility() { return GameController::manager ? GameController::manager->userInfo.spinAbility : 0; }

// Skipped seconds move the clock on like ridden ones: 100 s ridden and 30 s skipped give 130.
// Without a bike, the skipped time alone is returned.
float WorkoutClock() {
  float skipped = TrainingMan::Instance() ? TrainingMan::Instance()->skipedTime : 0;
  auto* bm = BikeManager::manager;
  return (bm && bm->primaryBike ? bm->primaryBike->PowerRidingTime() : 0) + skipped;
}

bool VideoAutoPlay() {
  auto* gc = GameController::manager;
  return gc && gc->settingsInfo && gc->settingsInfo->GetVideoAutoPlay();
}

}  // namespace quorin::page
