// The app's device pages: the home device page in the page table (the home page's device
// entries, the side menu and the device check open it), its links to the help centre and the
// browser.
//
//   InstallAppDevicePages();      // with the other page installs, on every run
//
// Main thread only.
#pragma once

namespace quorin::app {

// Registers the device pages and their links (again on each call).
void InstallAppDevicePages();

}  // namespace quorin::app
