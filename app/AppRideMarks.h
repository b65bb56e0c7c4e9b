// The marks a ride keeps about itself: whether the event's warm-up or the room's wait is still
// running (those seconds enter the ride's statistics but not its record), whether the chosen
// free-ride line was ridden turned or left at a junction (kept in the resume manifest), and the
// quit flow's reset of these marks and of the music part's entry.
//
//   InstallRideMarks(ride);   // from the ride's companions, once the driver is set up
//
// Main thread only.
#pragma once

#include "shell/RideTypes.h"

namespace quorin::app {

class RideComposition;

// Installs the driver's pre-start and turned-line hooks, the junction choice's changed-line
// mark and the quit flow's reset of the marks for this ride.
void InstallRideMarks(RideComposition& ride);

// Whether a ride of mode `mode` is before its start: an event's warm-up (Match, TeamWorkout,
// MusicTeam) or a room's wait (DateRidingMatch, DateRidingWorkout); false in other modes.
bool RideBeforeStart(MatchType mode);

// Clears the per-ride marks: the music part's entry and the selected free-ride line's changed
// and turned marks.
void ResetRideMarks();

}  // namespace quorin::app
