// The rowing boat's water: the wake shown while the boat moves, the splash of each stroke, and
// for the own boat the sound and splash of the blades entering the water, at the environment
// volume; the rower figure's own receiver of the same stroke events.
//
//   auto* boat = bike->gameObject()->AddComponent<SaitAnim>();
//   boat->player = bike->bikeController;  boat->water = wake;  boat->leftWater = splashL; ...
//   boat->RowingAnimEvent();   // from the stroke animation
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "engine/media/AudioSource.h"

namespace quorin {

class FixRouteControl;
class SaitManAnim;

class SaitAnim : public engine::Component {
 public:
  FixRouteControl* player = nullptr;
  engine::GameObject* water = nullptr;
  engine::ParticleSystem *leftWater = nullptr, *rightWater = nullptr, *leftWaterIn = nullptr, *rightWaterIn = nullptr;
  engine::AudioSource* audio = nullptr;
  // The sound of the blades entering the water (none: a quiet clip of its length).
  static inline std::function<std::shared_ptr<engine::AudioClip>()> bladeSound;

  void Update() override;
  void OnEnable() override;
  void OnDisable() override;
  // The stroke: both blades' splashes.
  void RowingAnimEvent();
  // The blades enter the water: the sound and entry splashes, for the own boat only.
  void InWaterEvent();

  // Puts the boat's water on `bike`'s object: the wake, the four splashes, the blades' sound,
  // this component and the stroke events that drive it; the 3D world draws the wake while it is
  // shown and each splash while it plays.
  static SaitAnim* Attach(engine::GameObject* boat, FixRouteControl* player);

 private:
  std::optional<int> source_;
};

// Sends the rower animation's events at each stroke of the boat (a stroke counted by the rower,
// or a one-stroke start of its animation): the blades enter the water (`InWaterEvent`), then the
// drive (`RowingAnimEvent`), to the boat's water and the rower figure.
class RowingStrokeEvents : public engine::Component {
 public:
  FixRouteControl* player = nullptr;
  SaitAnim* boat = nullptr;
  SaitManAnim* figure = nullptr;
  void Update() override;

 private:
  int seen_ = -1;
};

// The rower figure's receiver of the stroke events (they change nothing on the figure).
class SaitManAnim : public engine::Component {
 public:
  void RowingAnimEvent() {}
  void InWaterEvent() {}
};

}  // namespace quorin
