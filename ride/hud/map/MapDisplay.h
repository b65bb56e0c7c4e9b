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

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "ride/hud/map/ElevationMap.h"
#include "ride/hud/map/MapIcons.h"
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
  // The ids of the peers linked, rising (walked along the peers whenever they changed).
  std::vector<uint32_t> linked;
  uint32_t ownLinked = 0;
  SubscriptionToken reports;
  bool ownsSceneIndex = false;  // the mini-map's scene index came from the set-up

  void Update() override;
  void OnDestroy() override;

 private:
  // `id` taken out of the links.
  void Unlink(uint32_t id);
  // The link of `id` broken on the mini-map and on its marker.
  void BreakLink(uint32_t id, BikeMapIconManager::MarkerIndex& markerOf);
  // A new peer's icons: the message for the mini-map's dot and its marker.
  void LinkPeer(uint32_t id, MBike* bike, BikeMapIconManager* markers, BikeMapIconManager::MarkerIndex& markerOf);
  // Breaks the links above `after` whose peer is gone, each looked at as the peers stand then.
  void BreakLinksFrom(const class BikeManager& bm, uint32_t after, BikeMapIconManager::MarkerIndex& markerOf);
  // Links the peers from id `from` on (all of them when `all`) that take a link and have none.
  void LinkPeersFrom(const class BikeManager& bm, uint32_t from, bool all, BikeMapIconManager* markers,
                     BikeMapIconManager::MarkerIndex& markerOf);
  // The frame's links whose peer left and peers new to the links (kept for their room).
  std::vector<uint32_t> gone_;
  std::vector<std::pair<uint32_t, MBike*>> fresh_;
  // The peers as the links were last matched to them (nothing to walk while they stand).
  const class BikeManager* matchedDriver_ = nullptr;
  const class MBike* matchedOwn_ = nullptr;
  uint64_t matchedPeers_ = 0;
};

// Builds the maps into `display` and joins them to the ride (the chooser's applied roads rebuild
// the strip).
MapDisplay* InstallRideMaps(GameUIControl& display, const RideMapsSetup& setup);

}  // namespace quorin
