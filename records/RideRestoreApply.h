// Puts a ride read back from its unfinished stream into the running ride: the samples, laps
// and energy seconds into the ride statistics, the restored racing time and the racing clock,
// the bike back on its road at its place with its distance and riding times, and the route
// guide on the restored road.
//
//   RestoredRide back = recorder.Start(now, ctx);
//   RideRestoreApply::Apply(back, *BikeManager::manager);
//
// Main thread only.
#pragma once

#include "records/RideRestore.h"

namespace quorin {

class BikeManager;

namespace RideRestoreApply {

// Applies `back` to `bm` when it holds a restored ride; false (nothing changed) otherwise.
bool Apply(const RestoredRide& back, BikeManager& bm);

}  // namespace RideRestoreApply
}  // namespace quorin
