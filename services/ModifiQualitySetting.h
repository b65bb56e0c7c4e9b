// Test-scene components for comparing graphics levels while a walker goes round way points:
// WaypointWalker sends a navigation agent from one child of `targetTrans` to the next (checked
// every 20th frame, within 1 m on the ground plane, back to the first after the last);
// ModifiQualitySetting adds a drop-down of the engine's quality presets that sets the preset
// alone.
//
//   auto* m = panel->AddComponent<ModifiQualitySetting>();
//   m->dropdown = presets;  m->targetTrans = points;  m->agent = walker;
//
// Main thread only.
#pragma once

#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/NavMeshAgent.h"
#include "engine/ui/Dropdown.h"

namespace quorin {

class WaypointWalker : public engine::Component {
 public:
  engine::GameObject* targetTrans = nullptr;  // its children mark the way points
  std::vector<engine::Vector3> targetVecs;
  engine::NavMeshAgent* agent = nullptr;
  int32_t targetIndex = 0;

  void Start() override;
  void Update() override;

 protected:
  // Collects the way points and sends the agent to the current one; false without points.
  bool StartWalking();

 private:
  int frames_ = 0;
  bool walking_ = false;
};

class ModifiQualitySetting : public WaypointWalker {
 public:
  engine::ui::Dropdown* dropdown = nullptr;
  void Start() override;
};

}  // namespace quorin
