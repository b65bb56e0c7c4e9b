// The app's joins of the challenges and the spinning-bike competitions: the challenge page
// (page 12) and the competition page (page 16) in the page table; a challenge task's free ride
// through the app's free-ride entry; the class download page before a challenge or competition
// class; the task centre's jump to a challenge (and to one of its tasks); the guide's wait for
// the task pages; the competition mark of a competition class ride in the ride's manifest; and
// the refresh of an open challenge page after the avatar or help page reported the guide's task
// done.
//
//   InstallAppChallenges();   // with the app's services (each call: tests reset the tables)
//
// Main thread only.
#pragma once

namespace quorin::app {

void InstallAppChallenges();

// Whether the ride entered last is a spinning-bike competition ride (until the home scene is
// back). The campaign store will keep this flag; until then the composition does.
bool CompetitionRideMarked();

}  // namespace quorin::app
