#include "app/AppMaps.h"

#include "app/AppRide.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/map/MapDisplay.h"
#include "shell/GameController.h"

namespace quorin::app {

MapDisplay* InstallAppMaps(RideComposition& ride) {
  if (!ride.display) return nullptr;
  RideMapsSetup setup;
  setup.changer = &ride.routeChanger;
  RideComposition* r = &ride;
  setup.routeLength = [r]() -> std::optional<float> {
    if (r->goalDistance > 0) return r->goalDistance;
    return std::nullopt;
  };
  // A free ride follows its line's roads while it stays in the free-ride mode.
  setup.roadList = [r](ElevationMap::RoadList& list) {
    auto* gc = GameController::manager;
    if (!gc || !r->driver || gc->predefinedLines.empty()) return false;
    if (gc->CurMatchType() != MatchType::FreeRide ||
        r->driver->context.matchType != MatchType::FreeRide)
      return false;
    list.ids = gc->predefinedLines;
    list.directions.assign(list.ids.size(), true);
    return true;
  };
  // The mini-map and the map panel follow the ride scene this composition was built for.
  setup.sceneBuildIndex = [r] { return r->sceneBuildIndex; };
  return InstallRideMaps(*ride.display, setup);
}

}  // namespace quorin::app
