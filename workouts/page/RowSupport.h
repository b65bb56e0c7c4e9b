// What the step rows read of the ride: the rider's references, the machine, the mode, the own
// bike's riding time with power and the skipped time, and the video autoplay setting.
#pragma once

#include "devices/DeviceTypes.h"
#include "engine/GameObject.h"
#include "shell/RideTypes.h"

namespace quorin::page {

ConnectMode Machine();
MatchType Mode();
float Ftp();
int SpinAbility();
// The own bike's riding time with power plus the skipped time (s); 0 without a bike.
float WorkoutClock();
bool VideoAutoPlay();
}  // namespace quorin::page
