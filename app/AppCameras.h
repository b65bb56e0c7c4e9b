// The 3D ride's presentation in a ride scene of the app: the camera rig that follows the focus
// bike (the world view is drawn from its main camera), the steep-stretch camera settings, the
// floating origin and land streaming, and the in-ride settings bar.
//
//   InstallRideCameras(*composition);      // once, when the ride scene's content is built
//
// Main thread only.
#pragma once

namespace quorin::app {

class RideComposition;

// Builds the rig and its companions under the composition's object and links them to its driver.
void InstallRideCameras(RideComposition& ride);

}  // namespace quorin::app
