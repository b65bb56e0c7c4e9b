// The app's joins of the stored rowing race result: the activity history page gets a rowing race
// result view that shows each rower-room race record a history row opens (its figures, then the
// race's ranking from the server), with its pager and its share.
//
//   InstallAppRowRaceResult();   // with the app's services, after InstallAppRowing
//
// Main thread only.
#pragma once

namespace quorin::app {

void InstallAppRowRaceResult();

}  // namespace quorin::app
