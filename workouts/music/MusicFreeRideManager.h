// MusicFreeRideManager: a music free ride's goal classes: the goal lengths and the classes
// behind them (by the spinning bike's flywheel), whether a goal class runs, and the result of
// each goal class ridden, in order.
//
//   auto* m = MusicFreeRideManager::Instance();
//   int id = MusicFreeRideManager::ClassIdFor(1, DeviceFlywheel::DeadFly);   // 30 min: 18
//   m->GenerateResultInfo(...);   // while a goal class runs: its result is appended
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "devices/DeviceTypes.h"
#include "shell/ManagerSlots.h"

namespace quorin {

// One goal class ridden.
struct MusicFreeRideInfo {
  std::string trainingName;
  float totalScore = 0, powerScore = 0, heartScore = 0, cadenceScore = 0, cadenceHold = 0,
        completion = 0;
  float time = 0;  // s
  float rank = -1;
  float kcal = 0;
  std::string evaluate;
};

class MusicFreeRideManager : public RootManager {
 public:
  static constexpr int kSlot = 36;
  static constexpr int musicFreeRideTimeList[3] = {20, 30, 45};
  static constexpr int musicFreeRideLiveIdList[3] = {34, 42, 46};
  static constexpr int musicFreeRideDeadIdList[3] = {14, 18, 20};

  std::vector<MusicFreeRideInfo> infoList;
  int curIndex = 0;
  bool hasEnteredMusicFreeRide = false;

  static MusicFreeRideManager* Instance();
  static void SetInstance(MusicFreeRideManager* m);
  static void Install();
  // The class of goal `index` (0..2) on a bike with flywheel `fly`; -1 for another index.
  static int ClassIdFor(int index, DeviceFlywheel fly);

  // A new ride: no goal class entered, none running, no results.
  void Reset();
  bool DuringMusicFreeRide() const { return duringMusicFreeRide_; }
  void DuringMusicFreeRide(bool on);
  // While a goal class runs, appends its result (`seconds` ridden, `kcal` burnt).
  void GenerateResultInfo(float seconds, float kcal);

 private:
  bool duringMusicFreeRide_ = false;
};

}  // namespace quorin
