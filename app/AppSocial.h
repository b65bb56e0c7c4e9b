// The app's joins of the social pages: the user page overlay behind every tappable rider name,
// the follows page in the page table and its starting tab from the rider's profile page.
//
//   InstallAppSocial();   // once with the app's services (before the root is made)
//
// Main thread only.
#pragma once

namespace quorin::app {

// Installs the joins above; safe to call more than once.
void InstallAppSocial();

}  // namespace quorin::app
