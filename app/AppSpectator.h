// The app's joins of spectator mode: the spectator screen as the in-ride display's template,
// the event page's watch action switching the spectator state on, the live rider list of the
// poll, the real-time groups and positions and a lost link reaching the spectator state, and
// each watched ride: own bike hidden with zero speed naming the watched rider, six camera views,
// the watched rider's states stamped, the record dropped on leaving and the flag cleared when
// the ride ends; the resume manifest keeps the flag, and a crashed watch resumes as a watch.
//
//   InstallSpectator();   // once, with the app's scenes
//
// Main thread only.
#pragma once

#include "records/RideManifest.h"

namespace quorin::app {

void InstallSpectator();

// Goes back to watching the race of a saved ride that was watched (`m.inObserverMode`): the
// spectator flag is set, the event read again and entered as a watcher. False when `m` is no
// watched race.
bool ResumeObservedRide(const RideManifest& m);

}  // namespace quorin::app
