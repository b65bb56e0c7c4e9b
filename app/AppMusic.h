// The app's joins of the music classes: the music download on the root, the class entry of the
// quick jumps and the spinning-class entries (download, then the room entry), and the download
// the class fetch of the API asks for.
//
//   InstallMusic();       // once, with the app's scenes (before the root is made)
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>

namespace quorin::app {

// Installs the joins above; safe to call more than once.
void InstallMusic();

// The music download page on the root's canvas (made once, bound to the download manager).
void EnsureMusicDownloadPage();

// Starts a music free ride on map `mapId`: the room entered in the free ride's mode, then the
// loading scene; `done(false)` when nobody is signed in or the entry is refused.
void StartMusicFreeRide(uint32_t mapId, std::function<void(bool entered)> done);

}  // namespace quorin::app
