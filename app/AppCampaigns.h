// The app's joins of the campaign activities: the activity store and the activity-ride store in
// their slots, the activity page and the task centre in the page table, the banner carousel on
// the home page, and the activity ride's manifest flag and record "comp_id".
//
//   InstallAppCampaigns();   // once with the app's services (before the root is made)
//
// Main thread only.
#pragma once

namespace quorin::app {

// Installs the joins above; safe to call more than once.
void InstallAppCampaigns();

}  // namespace quorin::app
