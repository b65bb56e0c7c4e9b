// The app's join of the rider's own music player (see AppMusicPlayer.cpp).
//
//   InstallMusicPlayer();   // with the music classes, before the root is made
//
// Main thread only.
#pragma once

namespace quorin::app {

// The panel on each ride's display (GameUIControl.musicPlayerUI) and the file picker.
void InstallMusicPlayer();

}  // namespace quorin::app
