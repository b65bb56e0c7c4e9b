// The app's joins of the rowing race (rower-room races, mode 15): the course laid out in the
// race scene, the standings and the race control made with the ride (the race-day control
// starts it), the finisher banner on message 4611, the watcher list of message 280, the finish
// (upload of the race, then the finish page) and the race result with the server's ranking on
// the finish page.
//
//   InstallAppRowRace();   // with the app's services, after InstallAppRowing
//
// Main thread only.
#pragma once

namespace quorin::app {

void InstallAppRowRace();

}  // namespace quorin::app
