// The activity history in the app: the history's data holder in its root slot, the history
// page as page type Activities (the home page's activities entry opens it), the Strava binding
// page for the finish page's upload bar and the settings page, and the language texts and the
// connected trainer the history reads.
//
//   InstallAppHistory();   // from InstallAppServices
//
// Main thread only.
#pragma once

namespace quorin {

// Installs the above; safe to call more than once.
void InstallAppHistory();

}  // namespace quorin
