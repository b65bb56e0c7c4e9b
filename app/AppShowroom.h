// The home scene's showroom: the rider's figure (the home page's own) dressed by the showroom
// and turned by one finger on the right half of the screen.
//
//   InstallAppShowroom();       // once per run, with the app's other scene hooks
//
// Main thread only.
#pragma once

namespace quorin::app {

void InstallAppShowroom();

}  // namespace quorin::app
