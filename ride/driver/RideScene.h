// The content of a ride scene: the "BikeManager" object with the ride driver, filled from the
// root state object (mode, rider, route, start values) when one exists, and the start and
// finish gates in race modes. The scene flow registers the ride scenes and calls this.
//
//   engine::SceneManager::Register(5, "Map6", [] { BuildRideScene({.routeNet = net}); });
//
// Main thread only.
#pragma once

#include <functional>
#include <optional>

#include "ride/gates/RaceGates.h"

namespace quorin {

class BikeManager;
class RouteNet;
class IRideSession;
class IRideRecord;
class IRideDevices;

struct RideSceneSetup {
  RouteNet* routeNet = nullptr;    // built-in worlds; downloaded maps set it before Init
  int sceneBuildIndex = 5;
  IRideSession* session = nullptr;  // none: the app's session
  IRideRecord* record = nullptr;    // the record stream's hooks
  IRideDevices* devices = nullptr;  // none: the device hub
  // The race course of the mode's race record (gates are made only with one).
  std::function<std::optional<RaceCourse>()> raceCourse;
};

// Makes the ride driver object (and the gates in races). Returns the driver.
BikeManager* BuildRideScene(const RideSceneSetup& setup);

}  // namespace quorin
