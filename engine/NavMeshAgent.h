// A walker of the 3D scene that moves its object toward a destination on the ground plane at a
// steady speed each frame (headless scenes have no navigation mesh: the way is straight).
//
//   auto* agent = walker->AddComponent<engine::NavMeshAgent>();
//   agent->SetDestination({10, 0, 5});
//
// Main thread only.
#pragma once

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace quorin::engine {

class NavMeshAgent final : public Component {
 public:
  float speed = 3.5f;  // metres a second

  void SetDestination(Vector3 target) {
    destination_ = target;
    hasDestination_ = true;
  }
  Vector3 destination() const { return destination_; }
  bool hasPath() const { return hasDestination_; }

  void Update() override;

 private:
  Vector3 destination_;
  bool hasDestination_ = false;
};

}  // namespace quorin::engine
