// The app's joins between the explore result pages and the social pages: the riders-met rows
// share the rider pages' like locks (in the social clock), the explore result panel hears of
// follow-list changes, and the finish page's share picture hides the panel's back button and
// scroll bar.
//
//   InstallAppExploreSocial();   // once with the app's services
//
// Main thread only.
#pragma once

namespace quorin::app {

// Installs the joins above; safe to call more than once.
void InstallAppExploreSocial();

}  // namespace quorin::app
