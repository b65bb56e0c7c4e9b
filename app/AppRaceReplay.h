// The app's join of the finish replay: a race ride keeps the last states of every rider in
// its replay store, and the highlight video of the finish plays them back through the ride.
#pragma once

namespace quorin {
class MatchVideoManager;
}  // namespace quorin

namespace quorin::app {

class RideComposition;

// Joins the replay store to a race ride's driver and its highlight video; nothing for other
// rides.
void InstallRaceReplay(RideComposition& ride);
// The replay store of the current race ride (nullptr outside race rides).
MatchVideoManager* CurrentRaceReplay();

}  // namespace quorin::app
