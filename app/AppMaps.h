// The maps of the app's ride scenes: the map panel, the mini-map, the elevation strip, the
// junction chooser's road buttons and the riders' map icons, joined to one ride composition
// (its junction chooser, the free ride's line length and road list).
//
//   InstallAppMaps(*ride);      // once the ride's driver and display are set up
//
// Main thread only.
#pragma once

namespace quorin {
class MapDisplay;
}

namespace quorin::app {

class RideComposition;

// Builds the maps into the ride's display; nullptr without a display.
MapDisplay* InstallAppMaps(RideComposition& ride);

}  // namespace quorin::app
