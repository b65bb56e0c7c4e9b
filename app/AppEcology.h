// The app's device ecosystems: the health ecosystem's bridge joined to the device hub, the
// trainer control, the ride entry, the boot configuration and the ride display (its page in
// rides), and the user survey joined to the home page and the finish page.
//
//   InstallAppEcology();      // with the device pages, on every run
//
// Main thread only.
#pragma once

namespace quorin::app {

void InstallAppEcology();

}  // namespace quorin::app
