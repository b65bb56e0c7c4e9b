// The ride world's scenery as the map's terrain template describes it, joined to the ride: the
// scenery moves with the map (the floating origin), the sky object stands before the ride's
// camera, the advert boards know a partner event's race, the land blocks stream around the
// followed bike, and the loader camera on the camera rig's back pivot takes the streamed block
// list and its scene values, with the load square growing at the ride's start.
//
//   InstallAppScenery();      // once per run, with the app's other scene hooks
//
// Main thread only.
#pragma once

namespace quorin {
class WorldScenery;
class BikeManager;
}  // namespace quorin

namespace quorin::app {

void InstallAppScenery();
// The race number cards of the ride's bikes come from the event's cards (asked for when a rider's
// card is missing).
void InstallNumberCards(BikeManager& driver);
// Joins a built scenery to the ride of `driver` (what the terrain hook does after building).
void JoinSceneryToRide(WorldScenery& scenery, BikeManager& driver);
// Whether the ride is a race of a partner event (a Match ride of an event with match_from 2).
bool PartnerMatchRide();

}  // namespace quorin::app
