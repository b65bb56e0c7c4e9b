// The activity history in the app: the history's data holder in its root slot, the history
// page as page type Activities (the home page's activities entry opens it), the Strava binding
// page for the finish page's upload bar and the settings page, and the language texts and the
// connected trainer the history reads; the activity-file routes page and its FitRoute rides on
// the route profile.
//
//   InstallAppHistory();   // from InstallAppServices
//
// Main thread only.
#pragma once

namespace quorin {

// Installs the above; safe to call more than once.
void InstallAppHistory();
// Opens the activity-file routes page through the page manager (as the free-ride page's button
// does); false when it did not open.
bool OpenFitRoutes();

}  // namespace quorin
