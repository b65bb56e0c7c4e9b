#include "ride/hud/scene/InertiaCameraSwitcher.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "ride/bike/MBike.h"
#include "ride/hud/scene/CameraTurns.h"
#include "services/InputMan.h"

namespace quorin {

using engine::Vector3;

namespace {

// `t.Position()` without bringing `t`'s own kept world place up to date when its parent turns:
// the parent's world point of the local position, in the operations that update uses (the
// parent's place plus its turn of the local position, taken by the parent's scale unless that is
// one throughout), while `t`'s kept rotation and scale are left for whoever asks for them. Under
// an unturned parent (where the update adds the local position as it is) and at the root it is
// Position() itself. The switcher's target, an eye point on the turned bike, is asked so every
// frame, and its world rotation is not wanted.
Vector3 WorldPoint(const engine::Transform& t) {
  const engine::GameObject* parent = t.gameObject()->parent();
  if (!parent) return t.localPosition();
  Vector3 at;
  engine::Quaternion r;
  parent->transform().Pose(at, r);
  if (Unturned(r)) return t.Position();
  const Vector3& s = parent->transform().WorldScale();
  return at + r * (ScaleOne(s) ? t.localPosition() : Vector3::Scale(s, t.localPosition()));
}

}  // namespace

void InertiaCameraSwitcher::Start() {
  if (spectator) {
    smoothRotation = false;
    if (backPivot) backPivot->SetLocalPosition(obverrBackPivotVec);
    if (sidePivot) sidePivot->SetLocalPosition({-2.8f, -0.8f, 4.85f});
  } else if (sidePivot) {
    sidePivot->SetLocalPosition({-2.5f, -0.6f, 4.9f});
  }
  targetPivot = backPivot;
  if (!handledCamera && gameObject()->ChildCount() > 0) handledCamera = gameObject()->Child(0);
  nearbyListener = nullptr;
  viewListener = handledCamera ? handledCamera->GetComponent<SceneAudioListener>() : nullptr;
}

void InertiaCameraSwitcher::OnDestroy() {
  if (fovTween_) fovTween_->Kill();
  if (afterEnd_) afterEnd_->Kill();
}

float InertiaCameraSwitcher::BikeSpeed() const {
  if (!bike) return 0;
  return speedOf ? speedOf(*bike) : bike->Speed();
}

void InertiaCameraSwitcher::SetTarget(engine::Transform* t, MBike* b) {
  target = t;
  bike = b;
  if (t) transform().SetRotation(engine::Quaternion::LookRotation(t->Position() - transform().Position()));
}

void InertiaCameraSwitcher::ShowPivots(bool fixed, bool first, bool scene) {
  if (fixedPivot) fixedPivot->gameObject()->SetActive(fixed);
  if (firstPivot) firstPivot->gameObject()->SetActive(first);
  if (observerScenePivot) observerScenePivot->gameObject()->SetActive(scene);
}

void InertiaCameraSwitcher::Reparent(engine::Transform* to) {
  if (handledCamera && to) handledCamera->SetParent(to->gameObject());
}

void InertiaCameraSwitcher::SwitchListeners(int idx) {
  if (auto* go = nearbyListener ? nearbyListener->gameObject() : nullptr) {
    go->SetActive(false);
  } else {
    auto made = engine::GameObject::Create("nearbyListener", gameObject());
    made->transform().SetLocalPosition({});
    nearbyListener = made->AddComponent<SceneAudioListener>();
  }
  bool far = idx == 3 || idx == 5;
  nearbyListener->gameObject()->SetActive(far);
  if (viewListener) viewListener->SetEnabled(!far);
}

void InertiaCameraSwitcher::ActiveCam(int idx) {
  if (!target) return;
  engine::Log::Info("ActiveCam------->>>> idx:", idx);
  SwitchListeners(idx);
  curIdx = idx;
  switch (idx) {
    case 0:
    case 1:
    case 2:
      Reparent(&transform());
      if (idx == 0) ActivateBack();
      else if (idx == 1) ActivateSide();
      else ActivateFront();
      ShowPivots(false, false, false);
      break;
    case 3:
      pos = 3;
      ShowPivots(true, false, false);
      Reparent(fixedPivot);
      break;
    case 4:
      pos = 3;
      ShowPivots(false, true, false);
      Reparent(firstPivot);
      break;
    case 5:
      pos = 3;
      ShowPivots(false, false, true);
      Reparent(observerScenePivot);
      break;
    default:
      break;
  }
}

void InertiaCameraSwitcher::LookAtTarget() {
  if (!target) return;
  engine::Transform& self = transform();
  const engine::GameObject* parent = gameObject()->parent();
  if (!parent) {
    Vector3 to = target->Position() - self.localPosition();
    if (smoothRotation) to.y = 0;
    if (to.SqrMagnitude() > 1e-10f) self.SetLocalRotation(LookTurn(to));
    return;
  }
  // Every frame: the parent's kept world place and scale are read once, both for this object's
  // world position (the parent's point of the local position) and for turning the world
  // rotation into the local one, with the operations of Position() and SetRotation().
  Vector3 parentAt;
  engine::Quaternion parentRotation;
  parent->transform().Pose(parentAt, parentRotation);
  const Vector3 scale = parent->transform().WorldScale();
  const Vector3 at = parentAt + parentRotation * Vector3::Scale(scale, self.localPosition());
  Vector3 to = WorldPoint(*target) - at;
  if (smoothRotation) to.y = 0;
  if (to.SqrMagnitude() <= 1e-10f) return;
  const engine::Quaternion& r = parentRotation;
  self.SetLocalRotation(engine::Quaternion{-r.x, -r.y, -r.z, r.w} * LookTurn(to));
}

void InertiaCameraSwitcher::Jump() {
  if (targetPivot) transform().SetLocalPosition(targetPivot->localPosition());
  LookAtTarget();
}

void InertiaCameraSwitcher::ActivateBack() {
  targetPivot = backPivot;
  if (pos == 3 || pos == 0) Jump();
  else if (spectator) LookAtTarget();
  pos = 1;
}

void InertiaCameraSwitcher::ActivateSide() {
  targetPivot = sidePivot;
  if (pos == 3) Jump();
  pos = 2;
}

void InertiaCameraSwitcher::ActivateFront() {
  targetPivot = frontPivot;
  if (pos == 1 || pos == 3) Jump();
  pos = 0;
}

void InertiaCameraSwitcher::ActiveObliquFrontSide() {
  Reparent(&transform());
  targetPivot = ObliquFrontPivot;
  if (pos == 1 || pos == 3) Jump();
  pos = 4;
  ShowPivots(false, false, false);
}

void InertiaCameraSwitcher::FollowStep(float dt) {
  if (!target) return;
  if (targetPivot) {
    const Vector3 p = transform().localPosition();
    transform().SetLocalPosition(p + (targetPivot->localPosition() - p) * std::clamp(smoothTime * dt, 0.0f, 1.0f));
  }
  LookAtTarget();
  if (!bike) return;
  float speed = BikeSpeed();
  if (cameraMain && !lockLateUpdateChangeCameraFOV) {
    float t = maxSpeed != 0 ? std::clamp((speed - minSpeed) / maxSpeed, 0.0f, 1.0f) : 0.0f;
    cameraMain->fieldOfView = std::lerp(minZ, maxZ, t);
  }
  if (frontPivot && ((speed <= 0 && frontPivotFar) || (speed > 0 && !frontPivotFar))) {
    const Vector3 was = frontPivot->localPosition();
    frontPivot->SetLocalPosition(frontPivotAnotherVec);
    frontPivotAnotherVec = was;
    frontPivotFar = !frontPivotFar;
  }
}

void InertiaCameraSwitcher::QueueViewZero() {
  if (InputMan* in = input ? input() : nullptr) in->InvokeInput(KeyCode::Alpha1);
  else ActiveCam(0);
}

void InertiaCameraSwitcher::ChangeCameraLittleFOV(float fov) {
  QueueViewZero();
  if (!cameraMain) return;
  if (fovTween_) fovTween_->Kill();
  engine::render::Camera* cam = cameraMain;
  fovTween_ = engine::ui::Tween::To([cam] { return cam->fieldOfView; }, [cam](float v) { cam->fieldOfView = v; }, fov,
                                    1.5)
                  ->SetLink(cam->gameObject());
}

void InertiaCameraSwitcher::ChangeCameraAfterEnd() {
  ActiveObliquFrontSide();
  if (afterEnd_) afterEnd_->Kill();
  afterEnd_ = engine::ui::Tween::DelayedCall(3, [this] { QueueViewZero(); })->SetLink(gameObject());
}

}  // namespace quorin
