// The scenery a map's terrain template carries, built under the placed terrain from the
// template's description: aeroplanes on their circuits, blinking beacons (each starting after a
// random delay), the sky object before the ride camera, the advert boards of partner events,
// the land block grid, the road meshes that take their surface material, and the streamed
// scenery blocks of the catalogue's terrain list; objects turning about their axis (always, or
// only while seen), three-armed sweeps swinging in step, billboards facing the camera, flags
// waving by their own values, banners and water whose picture scrolls, floating buoys bobbing by
// their own values of one shared material, fountains whose sprays grow with their scale, the
// palette that colours flags, buoys and sweeps, and the menu asset the scene logs. The 3D world
// draws what stands at the scenery's own places: the planes, the beacons with their halos while
// lit, the boards with their sponsor material's picture, the billboards, turning objects, sweeps,
// flags, banners, buoys and sprays.
//
//   {"scenery": {"planes": [{"speed": 40, "points": [[0, 120, 0], [400, 120, 0], ...]}],
//                "beacons": [[200, 30, 0]], "sky": true,
//                "adverts": [{"name": "Board_1", "at": [60, 0, 40], "texture": "advert_1"}],
//                "land": {"baseX": -200, "baseY": -300, "xSize": 200, "ySize": 200,
//                         "xCount": 4, "yCount": 3, "xRevert": false},
//                "roads": [{"roadId": 1, "block": "L_1"}],
//                "streamed": {"loadSize": 750, "unLoadBuffer": 0.2,
//                             "grow": {"from": [150, 150], "seconds": 20}}},
//                "turning": [{"at": [30, 0, 80], "speed": 45, "whileSeen": false}],
//                "billboards": [{"at": [-20, 4, 60], "size": [4, 3], "picture": "sign"}],
//                "flags": [{"at": [15, 0, 10], "colour": [0.2, 0.4, 0.9]}],
//                "scrolling": [{"at": [0, 3, 120], "size": [8, 1], "picture": "banner", "speed": 0.25,
//                               "direction": false, "keyOn": true, "facing": [0, 0, -1]}],
//                "sweeps": [{"at": [-18, 0, 150], "speed": 0.05}],
//                "floats": [{"at": [6, 0, 40], "range": 0.3, "ratioRot": 1, "ratioMov": 0.8, "offset": 0}],
//                "sprays": [{"at": [-25, 0, 20], "scale": 0.6, "jets": 3}],
//                "palette": {"key": [0.2, 0.45, 0.85], "colours": 4, "hue": 0.08, "saturation": 0.2,
//                            "value": 0.15},
//                "holders": "resource"}}
//
//   auto* s = WorldScenery::Build(terrainObject, description);   // nullptr: no scenery listed
//   s->adverts->partnerMatch = [] { return false; };               // before the next frame
//
// Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/render/WorldMaterial.h"
#include "engine/render/WorldView.h"
#include "foundation/widgets/SlidingWidgets.h"
#include "ride/hud/scene/ReadHolders.h"
#include "ride/hud/scene/SceneryMotion.h"
#include "ride/hud/scene/SceneryScripts.h"
#include "ride/hud/scene/ScriptablePalette.h"
#include "ride/world/LandMaster.h"
#include "ride/world/SceneryStreaming.h"
#include "shell/assets/AddressableThunkLoader.h"

namespace quorin {

// One advert board: the sponsor material it shows (its MeshRenderer's material of that name).
class AdvertBoard : public engine::Component {
 public:
  std::string texture;
};

// A flat picture standing in the world (a billboard, a banner): its size in metres.
class SceneryPanel : public engine::Component {
 public:
  engine::Vector2 size{4, 3};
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
  std::vector<engine::Component*> turning;  // Rotateobject or Rotation_
  std::vector<BillBoard*> billboards;
  FlagRandom* flags = nullptr;
  std::vector<UVScroll*> scrolling;
  ReadHolders* holders = nullptr;
  std::vector<Rotation_HXS*> sweeps;
  std::vector<VertUpDownInstanceSetup*> floats;
  std::vector<ParticleScale*> sprays;
  // The scenery's colours drawn from the description's key colour (none listed: no colours).
  ScriptablePalette palette;
  // The picture named in the description (none: the app's picture of that name, if any).
  static inline std::function<std::shared_ptr<engine::Texture2D>(const std::string& name)> pictureNamed;

  void OnEnable() override;
  void OnDisable() override;
  // What the 3D world stands for this scenery, seen by `camera`: a picture's look, which first
  // moves the planes, sweeps and turning objects (they move only for pictures) through the
  // frames run since the last one, turns the billboards to the main camera, scrolls the
  // scrolling pictures and sizes the sprays' jets.
  void Boxes(const engine::render::Camera& camera, std::vector<engine::render::WorldBox>& out);

  // Builds what `description`'s "scenery" lists under a new child "Scenery" of `terrain`;
  // nullptr when it lists none (or is not an object). Unknown or malformed entries are skipped
  // with a log line.
  static WorldScenery* Build(engine::GameObject* terrain, const nlohmann::json& description);
  // The same from the template's text (not JSON: no scenery).
  static WorldScenery* Build(engine::GameObject* terrain, const std::string& text);

 private:
  std::optional<int> source_;
};

}  // namespace quorin
