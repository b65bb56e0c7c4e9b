// The maps of the ride display joined to a ride: a canvas under the display root's map object
// with the map panel (top right: the mini-map in scene 7, else the top-down view, and the
// ride's figures), the elevation strip (bottom centre), the junction chooser's road buttons
// (top centre), the map panel's markers under the bikes' parent, and the feed that gives every
// bike of the ride its icons and hands the real-time server's mini-map reports to the markers.
//
//   RideMapsSetup setup;
//   setup.changer = &ride->routeChanger;
//   MapDisplay* maps = InstallRideMaps(*display, setup);
//
// Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <set>

#include "engine/GameObject.h"
#include "ride/hud/map/ElevationMap.h"
#include "shell/MessageHub.h"

namespace quorin {

class ChooseRoadPanel;
class GameMapUI;
class GameUIControl;
class RouteChanger;

struct RideMapsSetup {
  RouteChanger* changer = nullptr;                        // the ride's junction chooser
  std::function<std::optional<float>()> routeLength;      // the remaining figure's route length (m)
  std::function<bool(ElevationMap::RoadList&)> roadList;  // the ride's fixed road list, if any
  std::function<int()> sceneBuildIndex;  // the ride scene the maps are in (none: the active scene)
};

// Gives the ride's bikes their icons: the own marker, linked dots and markers for each new peer
// or bot, links broken when a bike leaves; mini-map reports go to the markers.
class MapDisplay : public engine::Component {
 public:
  GameMapUI* panel = nullptr;
  ElevationMap* strip = nullptr;
  ChooseRoadPanel* roads = nullptr;
  class CompetitionElevation* race = nullptr;  // the race elevation view (hidden outside races)
  std::set<uint32_t> linked;
  uint32_t ownLinked = 0;
  SubscriptionToken reports;
  bool ownsSceneIndex = false;  // the mini-map's scene index came from the set-up

  void Update() override;
  void OnDestroy() override;

 private:
  bool LinksMatchPeers(const class BikeManager& bm) const;
  // The peers as the links were last matched to them (nothing to walk while they stand).
  const class BikeManager* matchedDriver_ = nullptr;
  const class MBike* matchedOwn_ = nullptr;
  uint64_t matchedPeers_ = 0;
};

// Builds the maps into `display` and joins them to the ride (the chooser's applied roads rebuild
// the strip).
MapDisplay* InstallRideMaps(GameUIControl& display, const RideMapsSetup& setup);

}  // namespace quorin
