// The scenery a map's terrain template carries, built under the placed terrain from the
// template's description: aeroplanes on their circuits, blinking beacons (each starting after a
// random delay), the sky object before the ride camera, the advert boards of partner events,
// the land block grid, the road meshes that take their surface material, and the streamed
// scenery blocks of the catalogue's terrain list.
//
//   {"scenery": {"planes": [{"speed": 40, "points": [[0, 120, 0], [400, 120, 0], ...]}],
//                "beacons": [[200, 30, 0]], "sky": true,
//                "adverts": [{"name": "Board_1", "at": [60, 0, 40], "texture": "advert_1"}],
//                "land": {"baseX": -200, "baseY": -300, "xSize": 200, "ySize": 200,
//                         "xCount": 4, "yCount": 3, "xRevert": false},
//                "roads": [{"roadId": 1, "block": "L_1"}],
//                "streamed": {"loadSize": 750, "unLoadBuffer": 0.2,
//                             "grow": {"from": [150, 150], "seconds": 20}}}}
//
//   auto* s = WorldScenery::Build(terrainObject, description);   // nullptr: no scenery listed
//   s->adverts->partnerMatch = [] { return false; };               // before the next frame
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "foundation/widgets/SlidingWidgets.h"
#include "ride/hud/scene/SceneryScripts.h"
#include "ride/world/LandMaster.h"
#include "ride/world/SceneryStreaming.h"
#include "shell/assets/AddressableThunkLoader.h"

namespace quorin {

// One advert board: the picture it shows.
class AdvertBoard : public engine::Component {
 public:
  std::string texture;
};

class WorldScenery : public engine::Component {
 public:
  std::vector<AirPlaneCruse*> planes;
  std::vector<BlinkLight*> beacons;
  std::vector<RandomStartAnim*> beaconStarts;  // each beacon's delayed start
  ActiveSpace* sky = nullptr;
  AdvertiseControl* adverts = nullptr;
  LandMaster* land = nullptr;
  std::vector<RoadMatLoad*> roads;
  AddressableThunkLoader* streamed = nullptr;
  // The scene's values for the loader camera (-1: keep its own) and the growth of its load
  // square at the start of the ride (none: no growth).
  float loadSize = -1, unLoadBuffer = -1;
  TestJoinGameLoadTerrain* grow = nullptr;

  // Builds what `description`'s "scenery" lists under a new child "Scenery" of `terrain`;
  // nullptr when it lists none (or is not an object). Unknown or malformed entries are skipped
  // with a log line.
  static WorldScenery* Build(engine::GameObject* terrain, const nlohmann::json& description);
  // The same from the template's text (not JSON: no scenery).
  static WorldScenery* Build(engine::GameObject* terrain, const std::string& text);
};

}  // namespace quorin
