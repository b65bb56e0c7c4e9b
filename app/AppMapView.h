// The real-route competition map view joined to the app: one view in each real-route ride
// scene (inactive outside Competition), fed by the real-time mini-map reports and the rider
// profiles, following the focused rider, its start animation and name tags timed from the
// moment the ride scene is shown.
//
//   InstallAppMapView();
//
// Main thread only.
#pragma once

namespace quorin {

void InstallAppMapView();

}  // namespace quorin
