// The app's joins of the rowing race course's bank tiles and of the race screen's own parts: the
// streamed banks laid along the course of the race scene, the lane panel on the data panel, the
// room's voice and the finish camera over the last 50 m.
//
//   InstallAppRowBanks();   // with the app's services, after InstallAppRowRace
//
// Main thread only.
#pragma once

namespace quorin::app {

void InstallAppRowBanks();

}  // namespace quorin::app
