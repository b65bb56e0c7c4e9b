// The app's joins of the rewards: the medal, avatar and achievement stores in their slots, the
// medal rules of each room entry, the medal presenter and the share card on the root, every
// ride's per-frame medal check and the upload answer's medals, the race check after the ranks,
// the medal wall in the rider's information page, the avatar, medal detail and rider-level
// pages in the page table, and the event-order payment of the web pages.
//
//   InstallAppRewards();   // once with the app's services (before the root is made)
//
// Main thread only.
#pragma once

namespace quorin::app {

// Installs the joins above; safe to call more than once.
void InstallAppRewards();

}  // namespace quorin::app
