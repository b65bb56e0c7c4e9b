// The app's joins of the music classes: the music download on the root, the class entry of the
// quick jumps and the spinning-class entries (download, then the room entry), and the download
// the class fetch of the API asks for.
//
//   InstallMusic();       // once, with the app's scenes (before the root is made)
//
// Main thread only.
#pragma once

namespace quorin::app {

// Installs the joins above; safe to call more than once.
void InstallMusic();

}  // namespace quorin::app
