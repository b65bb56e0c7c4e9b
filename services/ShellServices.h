// Installs the shell services into the root: the quick-jump manager, the clipboard invitations
// (read when the app comes back to the foreground), the key-command queue, the device's graphics
// rule and level, the frame-rate governor (its configuration read after each sign-in), the
// diagnostics console's gate, and the simulated permission and system services of the headless
// platform.
//
//   InstallShellServices();   // before the root object is made
//
// Main thread only.
#pragma once

namespace quorin {

// Installs the managers and hooks above; safe to call more than once.
void InstallShellServices();
// The simulated permission and system services, where no other is installed now (a desktop's
// go with the window run that installed them).
void InstallPlatformStandIns();

}  // namespace quorin
