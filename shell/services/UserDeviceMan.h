// The device's memory class: which graphics levels the phone may use, and on the very first
// start the level the settings record begins with.
//
//   auto* udm = GameController::manager->Get<UserDeviceMan>();
//   udm->ExecuteDisplayRule(*GameController::manager->settingsInfo);
//
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "shell/ManagerSlots.h"

namespace quorin {

struct SystemSettingsInfo;

class UserDeviceMan : public RootManager {
 public:
  static constexpr int kSlot = 2;
  int32_t graphicsMemorySize = 0;
  int32_t systemMemorySize = 0;
  int32_t highestQuality = 2;
  std::vector<int32_t> disableIndex;

  // Classifies the device (below 1200 MB: level 0 only; below 3200 MB: up to 1; else all) and
  // on the first start sets the record's level to the highest allowed ("isFristOpenGame").
  void ExecuteDisplayRule(SystemSettingsInfo& record);
};

}  // namespace quorin
