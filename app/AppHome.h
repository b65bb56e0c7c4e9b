// The app's home pages: the home scene with its controller and pages, the home data store's
// slot, and the links of the home pages to the parts the app has: the start entry starts the
// free ride on the fixture world the way the home scene does (until the quick-play and
// free-ride pages exist), the restore offer of an unfinished ride, and the new-rider challenge
// id from the boot configuration.
//
//   InstallAppHome();                       // after the shell's scenes are registered
//   ...  HomepageUI::instance->startBtn->Click();
//   if (app::HomeFreeRideState() == app::FreeRideEntry::Entered) ...
//
// Main thread only.
#pragma once

namespace quorin::app {

// Where the free ride of the home page's start entry stands.
enum class FreeRideEntry { None, Waiting, Entered, Refused };
FreeRideEntry HomeFreeRideState();

// Registers the home scene and installs the links above (again on each call).
void InstallAppHome();

}  // namespace quorin::app
