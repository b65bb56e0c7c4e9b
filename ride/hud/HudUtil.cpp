/*
 * Both helpers fall back to a fixed value when the global manager they read is absent.
 */
#include "ride/hud/HudUtil.h"

#include "ride/driver/BikeManager.h"
#include "shell/GameController.h"

namespace quorin::Util {

int GetFTPColorIdx(float r, ConnectMode mode) {
  static constexpr float kBicycle[] = {1.5f, 1.2f, 1.05f, 0.9f, 0.75f, 0.55f};
  static constexpr float kOther[] = {1.05f, 0.98f, 0.9f, 0.83f, 0.75f, 0.65f, 0.55f, 0.44f};
  // Needs descending limits, as the first one passed decides: 1.0 on a bicycle stops at index 3
  // (0.9), giving 6 - 3 = 3.
  auto band = [r](const float* limits, int n) {
    for (int i = 0; i < n; ++i)
      if (r > limits[i]) return n - i;
    // NaN also ends here, since it fails each comparison.
    return 0;
  };
  return mode == ConnectMode::Bicycle ? band(kBicycle, 6) : band(kOther, 8);
}

int GetFTPColorIdx(float r) {
  ConnectMode mode = BikeManager::manager ? BikeManager::manager->connectMode : ConnectMode::Bicycle;
  return GetFTPColorIdx(r, mode);
}

float GetStandardHeartRate(uint32_t uid) {
  auto* gc = GameController::manager;
  // Without the zero test, uid 0 would match a userInfo whose id is still 0.
  if (!gc || uid == 0 || gc->userInfo.id != uid) return 0;
  return static_cast<float>(gc->userInfo.GetHeartRate());
}

}  // namespace quorin::Util
