#include "ride/hud/scene/SmoothMovingCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/MainLoop.h"
#include "engine/ui/Input.h"
#include "foundation/UtilColor.h"
#include "ride/hud/scene/CameraTurns.h"
#include "ride/hud/scene/InertiaCameraSwitcher.h"

namespace quorin {

using engine::Vector3;

namespace {

bool IsUnder(const engine::GameObject* go, const engine::GameObject* ancestor) {
  for (const engine::GameObject* g = go; g; g = g->parent())
    if (g == ancestor) return true;
  return false;
}

// Transform::SetPosition(world) then SetRotation(rotation), with the parent's kept world place
// and scale read once.
void SetWorldPlace(engine::Transform& t, Vector3 world, engine::Quaternion rotation) {
  const engine::GameObject* p = t.gameObject()->parent();
  if (!p) {
    t.SetLocalPosition(world);
    t.SetLocalRotation(rotation);
    return;
  }
  // The parent's world rotation and position in one walk (the same figures as each alone).
  engine::Quaternion r;
  Vector3 at;
  p->transform().Pose(at, r);
  const engine::Quaternion inv{-r.x, -r.y, -r.z, r.w};
  const Vector3 s = p->transform().WorldScale();
  const Vector3 from = world - at;
  // Under an unturned parent of scale one (the camera group) the inverse turn's figures are
  // zeros and a one: each of its products then adds or takes only zeros to a figure, and the
  // scale divides by one, which leaves every figure that is neither a zero nor beyond the finite
  // as it is. So a place and a turn whose figures all are such are the local ones themselves.
  if (Unturned(r) && ScaleOne(s) &&
      FiniteNonZero(from.x * from.y * from.z * rotation.x * rotation.y * rotation.z * rotation.w)) {
    t.SetLocalPose(from, rotation);
    return;
  }
  const Vector3 d = inv * from;
  t.SetLocalPose({s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : 0}, inv * rotation);
}

// The world place and rotation of `t` as Pose() gives them, for an object of scale one under a
// turned parent of scale one throughout (the chase camera's eye point on the bike), without
// bringing `t`'s own kept world place up to date: the parent's place plus its turn of the local
// position, and its turn times the local one, the operations of that update. Its world scale is
// one. False (nothing set) for any other object.
bool PoseUnderTurnedParent(const engine::Transform& t, Vector3& at, engine::Quaternion& rotation) {
  const engine::GameObject* parent = t.gameObject()->parent();
  if (!parent || !ScaleOne(t.localScale())) return false;
  Vector3 parentAt;
  engine::Quaternion r;
  parent->transform().Pose(parentAt, r);
  if (Unturned(r) || !ScaleOne(parent->transform().WorldScale())) return false;
  at = parentAt + r * t.localPosition();
  rotation = r * t.localRotation();
  return true;
}

}  // namespace

void SmoothMovingCamera::Start() {
  SetArrayValue(disLimitArr1, speedLimitArr1);
  distance = disLimitArr.empty() ? 3 : disLimitArr.front();
  cameraHeight = height;
}

const std::vector<float>& SmoothMovingCamera::DistancesOf(int type) const {
  return type == 1 ? disLimitArr2 : type == 2 ? disLimitArr3 : disLimitArr1;
}

const std::vector<float>& SmoothMovingCamera::ThresholdsOf(int type) const {
  return type == 1 ? speedLimitArr2 : type == 2 ? speedLimitArr3 : speedLimitArr1;
}

void SmoothMovingCamera::SetTarget(engine::Transform* t) {
  if (t != target && t) oldTargetPos = t->localPosition();
  target = t;
  if (!t) return;
  Vector3 up = t->Rotation() * Vector3::Up();
  transform().SetPosition(t->Position() + up * cameraHeight - t->Forward() * distance);
}

void SmoothMovingCamera::SetCameraType(int type) {
  if (type > 2 || type < 0 || type == curType) return;
  curType = type;
  changeSpeed = changeSpeedArr[static_cast<size_t>(type)];
  SetArrayValue(DistancesOf(type), ThresholdsOf(type));
  hasChangedCamera = true;
}

void SmoothMovingCamera::SetArrayValue(const std::vector<float>& distances, const std::vector<float>& thresholds) {
  for (size_t i = 0; i < disLimitArr.size() && i < distances.size(); ++i) disLimitArr[i] = distances[i];
  for (size_t i = 0; i < speedLimitArr.size() && i < thresholds.size(); ++i) speedLimitArr[i] = thresholds[i];
}

float SmoothMovingCamera::GetRatio(float slope) {
  ratio = (std::min(std::fabs(slope), 12.0f) - 5) / 10 / tempRatio + 1;
  return ratio;
}

void SmoothMovingCamera::SetCameraDis(bool raise, float slope) {
  float r = GetRatio(slope);
  KillTweens();
  if (!target) return;
  Vector3 up = target->Rotation() * Vector3::Up();
  if (raise) {
    SetDisLimitArr(upDisLimitValue);
    status = 1;
    SetCameraHeightTween(upHeight * r);
    SetTargetPositionTween(oldTargetPos - up * (r * upPosRatio));
  } else {
    SetDisLimitArr(downDisLimitValue);
    status = 2;
    SetCameraHeightTween(downHeight * (2 - r));
    SetTargetPositionTween(oldTargetPos + up * ((2 - r) * (2 - downPosRatio)));
  }
}

void SmoothMovingCamera::SetNormalCamera() {
  status = 0;
  KillTweens();
  SetCameraHeightTween(height);
  SetTargetPositionTween(oldTargetPos);
  RestoreDisLimitArr();
}

void SmoothMovingCamera::RestoreDisLimitArr() {
  const auto& d = DistancesOf(curType);
  for (size_t i = 0; i < disLimitArr.size() && i < d.size(); ++i) disLimitArr[i] = d[i];
}

void SmoothMovingCamera::SetDisLimitArr(float value) { std::fill(disLimitArr.begin(), disLimitArr.end(), value); }

void SmoothMovingCamera::KillTweens() {
  if (heightTween_) heightTween_->Kill();
  if (targetTween_) targetTween_->Kill();
  heightTween_.reset();
  targetTween_.reset();
}

void SmoothMovingCamera::SetCameraHeightTween(float value) {
  heightTween_ = engine::ui::Tween::To([this] { return cameraHeight; }, [this](float v) { cameraHeight = v; }, value,
                                       duration)
                     ->SetLink(gameObject());
}

void SmoothMovingCamera::SetTargetPositionTween(Vector3 value) {
  if (!target) return;
  engine::Transform* t = target;
  std::weak_ptr<engine::GameObject> alive = t->gameObject()->Handle();
  targetTween_ = engine::ui::Tween::To(
                     [t, alive] { return alive.expired() ? Vector3{} : t->localPosition(); },
                     [t, alive](Vector3 v) {
                       if (!alive.expired()) t->SetLocalPosition(v);
                     },
                     value, duration)
                     ->SetLink(t->gameObject());
}

float SmoothMovingCamera::DistanceStep(float speed) {
  if (speedLimitArr.empty() || disLimitArr.empty()) return 3;
  size_t top = std::min(speedLimitArr.size(), disLimitArr.size());
  for (size_t i = top; i-- > 0;) {
    if (speed >= speedLimitArr[i]) {
      distance = Util::LerpToTarget(distance, disLimitArr[i], changeSpeed);
      finalDistance = disLimitArr[i];
      return distance;
    }
  }
  return distance;
}

void SmoothMovingCamera::LateUpdate() { Place(static_cast<float>(engine::MainLoop::Get().DeltaTime())); }

void SmoothMovingCamera::Place(float dt) {
  if (!target) return;
  using engine::ui::Input;
  using engine::ui::KeyCode;
  const bool keys = Input::KeysMayBeDown();  // most frames no key went down
  if (keys && Input::GetKeyDown(KeyCode::L)) {
    transform().SetPosition(target->Position());
    real_distance = cameradistance;
    orbitArmFrames_ = 3;
  }
  if (orbitArmFrames_ >= 0 && orbitArmFrames_-- == 0) Step();
  if (keys && Input::GetKeyDown(KeyCode::P)) roteSpeed += 0.5f;
  if (rote) {
    // Turns about the target's up axis through the target's position.
    Vector3 up = target->Rotation() * Vector3::Up();
    float a = roteSpeed * dt * engine::kDeg2Rad;
    Vector3 r = transform().Position() - target->Position();
    Vector3 turned = r * std::cos(a) + Vector3::Cross(up, r) * std::sin(a) + up * (Vector3::Dot(up, r) * (1 - std::cos(a)));
    transform().SetPosition(target->Position() + turned);
    transform().SetRotation(engine::Quaternion::LookRotation(target->Position() - transform().Position()));
    return;
  }
  distance = DistanceStep(ownSpeed ? ownSpeed() : 0.0f);
  real_distance = std::lerp(real_distance, distance, std::clamp(smoothing * dt * 50, 0.0f, 1.0f));
  float d;
  if (hasChangedCamera) {
    d = finalDistance;
    distance = real_distance = finalDistance;
    hasChangedCamera = false;
    d = -d;
  } else {
    d = followBehind ? -real_distance : real_distance;
  }
  if (IsUnder(target->gameObject(), gameObject())) {  // moving the camera moves the target
    Vector3 at = target->TransformPoint({0, cameraHeight, d});
    transform().SetPosition(at);
    Vector3 tf = target->Forward();
    float pitch = -std::asin(std::clamp(tf.Normalized().y, -1.0f, 1.0f)) * engine::kRad2Deg;
    Vector3 to = target->Position() - at;
    float yaw = (to.x * to.x + to.z * to.z) > 1e-10f ? ArcTangent2(to.x, to.z) * engine::kRad2Deg
                                                      : ArcTangent2(tf.x, tf.z) * engine::kRad2Deg;
    transform().SetRotation(engine::Quaternion::Euler(pitch, yaw, 0));
  } else {
    // The target's world place, rotation and scale are read once for the point behind it, its
    // heading and the look at it (an eye point on the turned bike's holder straight from the
    // holder's); the camera's parent's once for placing and turning it.
    Vector3 targetAt;
    engine::Quaternion targetRotation;
    Vector3 targetScale = Vector3::One();
    if (!PoseUnderTurnedParent(*target, targetAt, targetRotation)) {
      target->Pose(targetAt, targetRotation);
      targetScale = target->WorldScale();
    }
    Vector3 at = targetAt + targetRotation * Vector3::Scale(targetScale, {0, cameraHeight, d});
    Vector3 tf = targetRotation * Vector3::Forward();
    float pitch = -std::asin(std::clamp(tf.Normalized().y, -1.0f, 1.0f)) * engine::kRad2Deg;
    Vector3 to = targetAt - at;
    float yaw = (to.x * to.x + to.z * to.z) > 1e-10f ? ArcTangent2(to.x, to.z) * engine::kRad2Deg
                                                      : ArcTangent2(tf.x, tf.z) * engine::kRad2Deg;
    SetWorldPlace(transform(), at, PitchYawTurn(pitch, yaw));
  }
  if (switcher) switcher->FollowStep(dt);
}

}  // namespace quorin
