// Series races joined to the app: the series store's slot, the series leg's fit-line flag and
// the leg entry's links (device check, event race entry, route files, competition room entry,
// dialogs).
//
//   InstallAppSeries();
//
// Main thread only.
#pragma once

namespace quorin {

void InstallAppSeries();

}  // namespace quorin
