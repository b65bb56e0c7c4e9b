// The app's joins of race day: the pre-race panel, the finish camera, the podium finishers with
// their curves, the own result view and the podium view of every race ride, on the ride's
// display, cameras, session and the event store.
//
//   InstallRaceDay();   // once, from InstallEvents
//
// Main thread only.
#pragma once

namespace quorin::app {

// Installs the joins above; safe to call more than once.
void InstallRaceDay();

}  // namespace quorin::app
