/*
 * Moves the object straight toward its destination in x and z each frame, leaving its height as it
 * is.
 */
#include "engine/NavMeshAgent.h"

#include "engine/MainLoop.h"

namespace quorin::engine {

void NavMeshAgent::Update() {
  if (!hasDestination_) return;
  Transform& t = transform();
  Vector3 at = t.localPosition();
  Vector3 to{destination_.x - at.x, 0, destination_.z - at.z};
  float left = to.Magnitude();
  float step = speed * static_cast<float>(MainLoop::Get().DeltaTime());
  // Snapping on arrival prevents overshoot and keeps zero out of the division below.
  if (left <= step || left < 1e-4f) {
    t.SetLocalPosition({destination_.x, at.y, destination_.z});
    return;
  }
  t.SetLocalPosition(at + to * (step / left));
}

}  // namespace quorin::engine
