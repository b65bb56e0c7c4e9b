// The app's joins of the online rooms: the room store on the root, the home page's return into
// a kept room (or the leave), the clipboard invitations and room links, the room race's record
// for the race control, the group workout of a room ride, and the room ride's page switches.
//
//   InstallRooms();       // once, with the app's scenes (before the root is made)
//
// Main thread only.
#pragma once

namespace quorin::app {

// Installs the joins above; safe to call more than once.
void InstallRooms();

}  // namespace quorin::app
