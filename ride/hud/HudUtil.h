// Display helpers of the ride's data panels and power chart: the colour band of a power value
// relative to the rider's threshold, and the reference heart rate of the signed-in rider.
//
//   int band = Util::GetFTPColorIdx(power / ftp, ConnectMode::Bicycle);   // 0..6
//   float ref = Util::GetStandardHeartRate(uid);                          // 0 for another rider
//
// Main thread only (GetStandardHeartRate reads the root state object).
#pragma once

#include <cstdint>

#include "shell/RideTypes.h"

namespace quorin::Util {

// The colour band of `r` = power / threshold, tried from the top with strict comparisons:
// 0..6 on a bicycle, 0..8 on a spinning bike or a rower. `r` is compared as it is.
int GetFTPColorIdx(float r, ConnectMode mode);
// The machine of the device hub (bicycle when there is none).
int GetFTPColorIdx(float r);
// The signed-in rider's reference heart rate (LTHR in lactate-threshold mode, else MHR, else
// 220 - age); 0 when `uid` is not the signed-in rider.
float GetStandardHeartRate(uint32_t uid);

}  // namespace quorin::Util
