// FreeRowerMan: the free-rowing course the rower has chosen (root slot 12, "freeRowerMan"),
// course 1 on map 9 until another is chosen.
//
//   FreeRowerMan::InstallSlot();                       // with the app's managers
//   const FreeRowInfo& c = FreeRowerMan::Instance()->selectedInfo;
//
// Main thread only.
#pragma once

#include "shell/ManagerSlots.h"
#include "shell/RideTypes.h"

namespace quorin {

class FreeRowerMan : public RootManager {
 public:
  static constexpr int kSlot = 12;
  FreeRowInfo selectedInfo{1, 9};

  // The root's manager, or nullptr without one.
  static FreeRowerMan* Instance();
  static void InstallSlot();
};

}  // namespace quorin
