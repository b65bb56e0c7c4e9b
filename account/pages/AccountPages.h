// Puts the account pages where a rider opens them: the account tab of the settings container,
// the body data, player-creation and real-name verification pages in the page table, and the
// account security dialog's links to the account requests; the erase forgets the remembered account
// as well.
//
//   InstallAccountPages();   // again after every reset of the page templates
//
// Main thread only.
#pragma once

namespace quorin {

void InstallAccountPages();

}  // namespace quorin
