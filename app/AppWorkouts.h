// The app's joins of the workouts: the workout library and the ride launcher on the root, the
// workout links of the quick jumps, the structured workout page of the in-ride display, and
// each ride of a structured workout: the driver's targets (the trainer control loop reads them
// once a second) and lap flags from the training session, and the finish at the workout's length;
// the settings bar's skip on the session's clock, and a live group workout's step panel on the
// virtual coach's riding time.
//
//   InstallWorkouts();       // once, with the app's scenes (before the root is made)
//
// Main thread only.
#pragma once

namespace quorin::app {

// Installs the joins above; safe to call more than once.
void InstallWorkouts();

}  // namespace quorin::app
