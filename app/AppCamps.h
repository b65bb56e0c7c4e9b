// The training camps in the app: the camp store in its root slot, the camp page (page 30), the
// camp course as the ride record, the resume manifest and the return after the ride know it,
// and the end of a camp course ride.
//
//   InstallAppCamps();   // with the app's services (before the root is made)
#pragma once

namespace quorin::app {

void InstallAppCamps();

}  // namespace quorin::app
