// What the phone's memory allows: the highest graphics level and the levels the rider may not
// choose, by memory class. On the very first start it also sets the settings record's level.
//
//   auto* devices = GameController::manager->Get<UserDeviceMan>();
//   devices->ExecuteDisplayRule(*GameController::manager->settingsInfo);
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "shell/ManagerSlots.h"
#include "shell/SystemSettingsInfo.h"

namespace quorin {

class UserDeviceMan : public RootManager {
 public:
  static constexpr int kSlot = 2;
  int32_t graphicsMemorySize = 0;  // MB, recorded only
  int32_t systemMemorySize = 0;    // MB
  int32_t highestQuality = 0;
  std::vector<int32_t> disableIndex;

  // The memory sizes the platform reports (MB): system and graphics. The default reads the
  // machine's physical memory and reports no graphics memory.
  static inline std::function<int32_t()> systemMemoryMB;
  static inline std::function<int32_t()> graphicsMemoryMB;

  // Classifies the phone (below 1200 MB: level 0, levels 1 and 2 refused; below 3200 MB: level 1,
  // level 2 refused; else level 2) and, on the first start of the app (no "isFristOpenGame" or 0
  // there), sets the record's graphics level to the highest and stores 1 under that key.
  void ExecuteDisplayRule(SystemSettingsInfo& record);

  // Installs the manager in its root slot (the root does it when nobody else has).
  static void Install();
};

}  // namespace quorin
