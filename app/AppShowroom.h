// The home scene's showroom: the orbit camera rig around the rider's figure (drags turn the
// camera, the pages move it to their presets), the figure (the home page's own) dressed by the
// showroom and drawn into the home page's and the equipment page's pictures, and the pages'
// hooks into it (player creation, user pages, settings, equipment). Also the finish page's
// rider model in the ride scene, drawn into the page's picture.
//
//   InstallAppShowroom();       // once per run, with the app's other scene hooks
//
// Main thread only.
#pragma once

namespace quorin::app {

void InstallAppShowroom();

}  // namespace quorin::app
