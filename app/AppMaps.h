// The maps of the app's ride scenes: the map panel, the mini-map, the elevation strip, the
// junction chooser's road buttons and the riders' map icons, joined to one ride composition
// (its junction chooser, the free ride's line length and road list).
//
//   InstallAppMaps(*ride);      // once the ride's driver and display are set up
//
// Main thread only.
#pragma once

#include <functional>

namespace quorin {
class MapDisplay;
}

namespace quorin::app {

class RideComposition;

// Builds the maps into the ride's display; nullptr without a display.
MapDisplay* InstallAppMaps(RideComposition& ride);

// The build index the maps take as the active scene's (none: the active scene's); tests ride the
// fixture world as the mini-map's scene with it.
inline std::function<int()> mapsSceneIndexForTests;

}  // namespace quorin::app
