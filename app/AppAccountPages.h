// Joins the account pages to the app (the settings' account tab, the body data page, the
// account security dialog).
//
//   InstallAppAccountPages();   // on every call of the app's services
//
// Main thread only.
#pragma once

namespace quorin {

void InstallAppAccountPages();

}  // namespace quorin
