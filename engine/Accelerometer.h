// The device's acceleration in g along its three axes, as the motion sensor reports it (a
// phone lying still reads about (0, 0, -1)). Headless, tests and simulated devices set it.
//
//   engine::Accelerometer::acceleration = {2.5f, 0, -1};   // a shake
//
// Main thread only.
#pragma once

#include "engine/Math.h"

namespace quorin::engine {

struct Accelerometer {
  static inline Vector3 acceleration{0, 0, -1};
};

}  // namespace quorin::engine
