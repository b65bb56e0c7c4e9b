// The terrain's part of a graphics level: placed under a terrain object, it sets the parent
// terrain's grass density and heightmap pixel error from the applied level's values, when it
// starts and whenever a level is applied.
//
//   auto child = engine::GameObject::Create("SetQuality", terrainObject);
//   child->AddComponent<SetQuality>();   // the terrain now follows the graphics level
//
// Main thread only.
#pragma once

#include <vector>

#include "engine/GameObject.h"

namespace quorin {

class SetQuality : public engine::Component {
 public:
  SetQuality();
  ~SetQuality() override;

  std::vector<engine::GameObject*> gos;  // kept with the template; not read

  // The level's terrain values on the parent's terrain.
  void InitQualityData();
  void Start() override;

  // The instances in the loaded scenes that are active and enabled.
  static std::vector<SetQuality*> All();
};

}  // namespace quorin
