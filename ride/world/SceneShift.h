// The floating origin: every 2 s of real time the whole map is moved back by whole kilometres
// so that the followed bike stays within 1 km of the world origin on the ground plane. Anything
// that works in map coordinates from world positions subtracts the offset the world stands at,
// `StandingOffset()` (bike states, records and the road network already work in map
// coordinates: the bikes sit under the map).
//
//   auto* shift = ride->AddComponent<SceneShift>();
//   shift->mapBase = &bikesHolder->transform();   // the map's root: the bikes and what rides on it
//   loop.RunFor(2.1);                            // a bike at map x 4735 -> offset x -4000
//   engine::Vector3 world = mapPoint + SceneShift::StandingOffset();
//
// Main thread only.
#pragma once

#include <functional>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Task.h"
#include "shell/MessageHub.h"

namespace quorin {

class BikeManager;
class LandMaster;
class MBike;

// Published after every shift of the map.
struct SceneShiftMoveMessage : HubMessage {
  const void* Sender() const { return sender; }
};

class SceneShift : public engine::Component {
 public:
  static SceneShift* instance;

  engine::Transform* mapBase = nullptr;
  engine::Transform* miniMapT = nullptr;
  LandMaster* landM = nullptr;
  engine::Vector3 baseV{4735, 0, 5570};
  engine::Vector3 currentOffset{0, 0, 0};
  // Set by the shift check (ResetWorld), which wakes the update that applies it.
  bool shouldOffset = false;
  // The length of one shift step (the offset moves in whole steps on x and z).
  float step = 1000;
  // The terrain's anchor as last set ("_Anchor": baseV + currentOffset).
  engine::Vector3 terrainAnchor{4735, 0, 5570};
  // Sets the terrain material's anchor; false when the material cannot be found or set (none:
  // only `terrainAnchor` is kept).
  std::function<bool(engine::Vector3 anchor)> setTerrainAnchor;
  BikeManager* driver = nullptr;  // none: the scene's ride driver
  // The hub the shift message goes to (none: the root's).
  MessageHub* hub = nullptr;
  int shifts = 0;  // applied shifts
  // Runs once, after the first shift check.
  std::function<void()> finishCb;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

  // Streams the land around the followed bike's map position.
  void MoveLand();
  // Computes a new offset from the followed bike's world position.
  void ResetWorld();
  // A map point's world position, and back.
  engine::Vector3 ToWorld(engine::Vector3 map) const { return map + currentOffset; }
  engine::Vector3 ToMap(engine::Vector3 world) const { return world - currentOffset; }
  // The offset to add to map coordinates (zero without a shift in the scene).
  static engine::Vector3 Offset() { return instance ? instance->currentOffset : engine::Vector3{}; }
  // The offset the world stands at now: `currentOffset`, but for a shift checked and not yet
  // applied, the one the map's root was last moved to (a world position taken then is still
  // where the last shift put it).
  static engine::Vector3 StandingOffset() {
    if (!instance) return {};
    if (instance->shouldOffset && instance->mapBase) return instance->mapBase->Position();
    return instance->currentOffset;
  }

 private:
  MBike* Followed() const;
  void Apply();
  engine::Task<void> MoveLandRoutine();
  bool started_ = false;
};

}  // namespace quorin
