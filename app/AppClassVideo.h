// The app's class videos: the class video manager in the root's slot, with the in-ride video
// player page in the display's template, the step rows' video marks and the settings' video
// volume joined to it.
//
//   InstallAppClassVideo();   // with the app's ride joins, before the root is made
//
// Main thread only.
#pragma once

namespace quorin::app {

// Installs the joins above; safe to call more than once.
void InstallAppClassVideo();

}  // namespace quorin::app
