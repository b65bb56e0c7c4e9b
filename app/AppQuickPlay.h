// The app's joins of the quick-play start page and the open rooms: their stores on the root,
// the two pages from their templates, the dispatcher's ways into modes built after the rooms
// (free rowing, the rower-room hall), the running ride's record for leaving an open room over a
// ride, and the home page's return into an open room after its ride.
//
//   InstallQuickPlay();   // once, with the app's scenes (before the root is made)
//
// Main thread only.
#pragma once

namespace quorin::app {

// Installs the joins above; safe to call more than once.
void InstallQuickPlay();

}  // namespace quorin::app
