// The new-rider guide as the app composes it: the guide engine in its root slot, the guide
// overlay as the root's "Pages/GuideUI", the step files, the home guide on the home page, the
// guide result page, and the in-ride set-up when a guide ride's display starts.
//
//   InstallAppGuide();   // after the shell's and the home scene's templates are registered
//
// Main thread only.
#pragma once

namespace quorin::app {

void InstallAppGuide();

}  // namespace quorin::app
