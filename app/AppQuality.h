// The graphics level in the running app: every ride world gets a terrain that follows the level
// (grass and hill detail), every in-ride display the offer of a lower level when the frame
// rate stays low, and the root's dialog check learns when that offer is on the screen; the
// performance page learns where the rider's bike is, and the console how to move it.
//
//   InstallAppQuality();   // with the app's other services; safe to call again
//
// Main thread only.
#pragma once

namespace quorin {

// Installs the wiring above (the scene hook again after an engine reset).
void InstallAppQuality();

}  // namespace quorin
