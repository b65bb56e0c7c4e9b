// The graphics level in use: the level applied last and the engine-wide switches it decides.
// The drawing layer installs `apply` to set its preset, resolution and detail for a level.
//
//   GameController::manager->gameQualitySetting->SetQualityValue(settings.graphQuality, true);
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>

namespace quorin {

class GameQualitySetting {
 public:
  int32_t qualityIndex = 0;  // the level applied last (0 low, 1 middle, 2 high)
  bool fogOn = false;        // fog is on at the high level only

  // Applies a level: remembers it, sets the fog switch and hands it to the drawing layer.
  void SetQualityValue(int32_t level, bool isUpdateScreen) {
    qualityIndex = level;
    fogOn = level == 2;
    if (apply) apply(level, isUpdateScreen);
  }

  static inline std::function<void(int32_t level, bool isUpdateScreen)> apply;
};

}  // namespace quorin
