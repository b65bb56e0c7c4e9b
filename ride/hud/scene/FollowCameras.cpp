/*
 * Places cameras relative to ride objects: a raised chase view, a view locked to a point, a fixed
 * offset from a followed bike, and a trigger-driven slide between two local positions. Placement
 * returns early when its target is missing, leaving the transform untouched. The two culling
 * components copy their distances once, at Start.
 */
#include "ride/hud/scene/FollowCameras.h"

#include <algorithm>
#include <map>

#include "engine/MainLoop.h"
#include "ride/bike/MBike.h"

namespace quorin {

using engine::Vector3;

void FixedUpperCamera::SetTarget(engine::Transform* t) {
  target = t;
  // A target without a parent serves as its own frame; a null target stays null, which Place()
  // checks.
  targetPar = t && t->gameObject()->parent() ? &t->gameObject()->parent()->transform() : t;
  if (spectator) {
    height = 4.3f;
    distance = 8;
    lrOffset = -3;
  } else {
    height = 8;
    distance = 6;
    lrOffset = 0;
  }
  Place();
}

void FixedUpperCamera::Place() {
  if (!target || !targetPar) return;
  engine::Quaternion r = targetPar->Rotation();
  Vector3 up = r * Vector3::Up(), fwd = r * Vector3::Forward(), right = r * Vector3::Right();
  // The flattened axes are not renormalised, so tilt shortens the offsets: pitched 60 degrees, a
  // distance of 8 becomes 4.
  Vector3 at = targetPar->Position() + Vector3{0, height * up.y, 0} - Vector3{fwd.x, 0, fwd.z} * distance +
               Vector3{right.x, 0, right.z} * lrOffset;
  transform().SetPosition(at);
  Vector3 to = target->Position() - at;
  // A near-zero vector gives no direction to look in, so the old rotation stays.
  if (to.SqrMagnitude() > 1e-10f) transform().SetRotation(engine::Quaternion::LookRotation(to));
}

void FirstPersonCamera::Place() {
  if (!targetPt) return;
  transform().SetPosition(targetPt->Position());
  transform().SetRotation(targetPt->Rotation());
}

void FocusCamera::LateUpdate() {
  MBike* b = followed ? followed() : nullptr;
  if (!b || !camera) return;
  camera->transform().SetPosition(b->transform().Position() + cameraDelta);
}

void BikeCameraCollisionAvoid::OnTriggerEnter(engine::Collider&) {
  targetPos = upperPos;
  shouldMove = true;
}

void BikeCameraCollisionAvoid::OnTriggerExit(engine::Collider&) {
  targetPos = originPos;
  shouldMove = true;
}

void BikeCameraCollisionAvoid::Update() { Step(static_cast<float>(engine::MainLoop::Get().DeltaTime())); }

void BikeCameraCollisionAvoid::Step(float dt) {
  if (!shouldMove || !target) return;
  Vector3 p = target->localPosition();
  // The clamp prevents overshoot on long frames; speed 5 with dt 0.02 covers a tenth of the
  // remaining gap.
  p = p + (targetPos - p) * std::clamp(speed * dt, 0.0f, 1.0f);
  target->SetLocalPosition(p);
  if (Vector3::Distance(p, targetPos) < 0.1f) shouldMove = false;
}

void CameraLayerCullingSetter::Start() {
  targetCamera = gameObject()->GetComponent<engine::render::Camera>();
  if (targetCamera) targetCamera->layerCullDistances = distances;
}

void CameraLayerCullHelper::Start() {
  auto* camera = gameObject()->GetComponent<engine::render::Camera>();
  applied = camera != nullptr;
  if (camera) camera->layerCullDistances = distances;
}

}  // namespace quorin
