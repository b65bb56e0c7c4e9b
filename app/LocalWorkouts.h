// The local API server's workout routes: one structured class with its sections and the
// workouts of its fixture (a warm-up, a repeat block with a coach tip, a hard step and a cool
// down, entering the fixture world on its first road; and one whose reply lacks its steps),
// for the rider's token only.
//
//   RouteLocalWorkouts(http, [&](const std::string& t) { return t == riderToken; });
//
// The server answers on its own thread.
#pragma once

#include <functional>
#include <string>

#include "testing/LocalHttpServer.h"

namespace quorin::app {

struct LocalWorkoutFixture {
  static constexpr int kClassId = 88;
  static constexpr int kWorkoutId = 501;
  static constexpr int kBrokenWorkoutId = 502;  // listed in the class; its reply has no steps
  // The fixture's steps after expansion: seconds and percent of FTP.
  static constexpr int kStepSeconds[] = {60, 40, 20, 40, 20, 60};
  static constexpr int kStepPercent[] = {50, 75, 110, 75, 110, 40};
  static constexpr int kLength = 240;
};

// Serves the class detail and the workout; other class or workout ids answer "not found".
void RouteLocalWorkouts(testing::LocalHttpServer& http, std::function<bool(const std::string& token)> tokenValid);

}  // namespace quorin::app
