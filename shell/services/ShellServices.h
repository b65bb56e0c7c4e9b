// Installs the shell services into the root: the quick-jump manager and the clipboard
// invitations (read when the app comes back to the foreground), the frame-rate governor (its
// configuration read after each sign-in) and the simulated permission
// service of the headless platform.
//
//   InstallShellServices();   // before the root object is made
//
// Main thread only.
#pragma once

namespace quorin {

// Installs the managers and hooks above; safe to call more than once.
void InstallShellServices();

}  // namespace quorin
