/*
 * Chooses and dresses the rider figures of the showroom and podium, and makes touch or mouse drags
 * turn a figure or the camera rig. PlayerControl (30 frames after it is enabled) and
 * UserPlayerControl (when given a user) both go through PlayerInit::Dress, which shows the model
 * for the user's sex and hands back the transform to turn; both then keep the result in statics.
 * PodiumPlayer takes similar steps on its own list, with a skin colour added. Of the two
 * singletons, the first CmeraOrbit stays, while the latest PlayerInit takes over.
 */
#include "ride/hud/scene/Showroom.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Ease.h"
#include "engine/ui/Input.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/scene/MBikeStyle.h"
#include "shell/GameController.h"

namespace quorin {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using engine::ui::Input;

namespace {
// Blends the components in a straight line and scales the result back to length one: halfway
// between no turn and 90 degrees lies 45, though the speed in between is not quite even. A result
// of zero length cannot be scaled, so b stands in for it.
Quaternion Nlerp(Quaternion a, Quaternion b, float t) {
  float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  if (dot < 0) b = {-b.x, -b.y, -b.z, -b.w};  // the shortest way
  Quaternion q{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
  float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  return n > 0 ? Quaternion{q.x / n, q.y / n, q.z / n, q.w / n} : b;
}

// The primary pointer: the first touch, else mouse button 0.
bool PointerDown(Vector2* at) {
  if (Input::touchCount() > 0) {
    auto t = Input::GetTouch(0);
    *at = t.position;
    return t.phase == engine::ui::TouchPhase::Began;
  }
  *at = Input::mousePosition();
  return Input::GetMouseButtonDown(0);
}

bool PointerHeld(Vector2* at) {
  if (Input::touchCount() > 0) {
    auto t = Input::GetTouch(0);
    *at = t.position;
    return t.phase != engine::ui::TouchPhase::Ended && t.phase != engine::ui::TouchPhase::Canceled;
  }
  *at = Input::mousePosition();
  return Input::GetMouseButton(0);
}
}  // namespace

// --- orbit rig -------------------------------------------------------------------------------

CmeraOrbit* CmeraOrbit::manager = nullptr;
bool CmeraOrbit::IsFreeze = true;
bool CmeraOrbit::IsReceive = true;
bool CmeraOrbit::IsMyInfo = false;
bool CmeraOrbit::IsInfoScroll = false;

// The first rig stays and a later one removes its whole object. The later one's OnDestroy then
// leaves manager alone, because manager does not point to it.
void CmeraOrbit::Awake() {
  if (manager && manager != this) {
    engine::GameObject::Destroy(gameObject());
    return;
  }
  manager = this;
}

void CmeraOrbit::OnDestroy() {
  if (manager == this) manager = nullptr;
  // The tween's callback holds this, so it must not outlive the rig.
  if (move_) move_->Kill();
}

void CmeraOrbit::Start() {
  if (!cameraRootTf) cameraRootTf = &transform();
  originalRotate = cameraRootTf->localRotation();
  if (cameraTf) cameraDistance = targetCameraDistance = cameraTf->localPosition().z;
  cureentCameraParameter = freeOrbitParameter;
  eulerAngle = {};
}

void CmeraOrbit::Update() {
  // The orbit runs only while IsFreeze is true. When it is false the angles go to zero, but the
  // root keeps the rotation last applied, as nothing sets it here.
  if (!IsFreeze) {
    targetEulerAngle = eulerAngle = {};
    return;
  }
  if (Input::touchCount() > 0) {
    auto t = Input::GetTouch(0);
    // Decided at the press and kept for the whole drag, so a drag that began on the UI does not
    // turn the rig even after leaving it.
    if (t.phase == engine::ui::TouchPhase::Began)
      touchUI = overUI ? overUI(t.position) : engine::ui::EventSystem::IsPointerOverGameObject(t.fingerId);
  } else if (Input::GetMouseButtonDown(0)) {
    Vector2 p = Input::mousePosition();
    touchUI = overUI ? overUI(p) : engine::ui::EventSystem::IsPointerOverGameObject(-1);
  }
  if (!touchUI) Oribit();
}

void CmeraOrbit::Oribit() {
  // IsMyInfo works once: it starts the orbit again from the original rotation and is cleared here.
  if (IsMyInfo) {
    targetEulerAngle = eulerAngle = {};
    IsMyInfo = false;
  }
  Vector2 at;
  // The press sets the reference point, so the first frame of a drag moves by nothing instead of
  // jumping from the last drag's end.
  if (PointerDown(&at)) lastMousePos = at;
  if (!PointerHeld(&at)) return;
  const CameraParameter& p = cureentCameraParameter;
  targetEulerAngle.x += (lastMousePos.y - at.y) * p.mouseMoveRatio;
  targetEulerAngle.y += (at.x - lastMousePos.x) * p.mouseMoveRatio;
  if (p.limitXAngle) targetEulerAngle.x = std::clamp(targetEulerAngle.x, p.minXAngle, p.maxXAngle);
  if (p.limitYAngle) targetEulerAngle.y = std::clamp(targetEulerAngle.y, p.minYAngle, p.maxYAngle);
  lastMousePos = at;
  if (Input::touchCount() > 1) return;
  // The share of the remaining angle covered per call: at 0.1 a gap of 30 degrees closes by 3,
  // then 2.7. The cap at 1 keeps a high sensitivity from overshooting. The easing stops when the
  // pointer is released.
  float t = std::clamp(static_cast<float>(engine::MainLoop::kFixedDelta) * p.orbitSensitive, 0.0f, 1.0f);
  eulerAngle = Vector3::Lerp(eulerAngle, targetEulerAngle, t);
  if (cameraRootTf) cameraRootTf->SetLocalRotation(originalRotate * Quaternion::Euler(eulerAngle.x, eulerAngle.y, eulerAngle.z));
}

void CmeraOrbit::Zoom() {
  if (Input::touchCount() < 2 || !cameraTf) return;
  auto t0 = Input::GetTouch(0), t1 = Input::GetTouch(1);
  float spread = (t0.position - t1.position).Magnitude();
  // The spread at the second finger's press is the zero point of the pinch. With a distance of 5,
  // a ratio of 0.01 and fingers 50 pixels further apart, the target is 4.5, so spreading brings
  // the camera nearer.
  if (t1.phase == engine::ui::TouchPhase::Began) lastTouchDistance = spread;
  if (t0.phase == engine::ui::TouchPhase::Moved || t1.phase == engine::ui::TouchPhase::Moved) {
    cameraDistance = -cameraTf->localPosition().z;
    targetCameraDistance = cameraDistance - (spread - lastTouchDistance) * mouseScroollRatio;
    lastMousePos = t0.position;
  }
  if (std::fabs(targetCameraDistance - cameraDistance) > 0.1f) {
    float k = static_cast<float>(engine::MainLoop::kFixedDelta) * zoomSensitive;
    cameraDistance += (targetCameraDistance - cameraDistance) * std::clamp(k, 0.0f, 1.0f);
    cameraTf->SetLocalPosition({0, 0, -cameraDistance});
  }
}

void CmeraOrbit::MoveTo(engine::Transform* preset, bool animate) {
  if (!preset) return;
  // An earlier move would go on writing the same transform, so it ends first. The preset's pose is
  // read once below; if the preset moves later, the tween does not follow.
  if (move_) move_->Kill();
  Vector3 toPos = preset->Position();
  Quaternion toRot = preset->Rotation();
  if (!animate) {
    transform().SetPosition(toPos);
    transform().SetRotation(toRot);
    return;
  }
  Vector3 fromPos = transform().Position();
  Quaternion fromRot = transform().Rotation();
  move_ = engine::ui::Tween::Float(0, 1, animTime, [this, fromPos, toPos, fromRot, toRot](float t) {
            transform().SetPosition(Vector3::Lerp(fromPos, toPos, t));
            transform().SetRotation(Nlerp(fromRot, toRot, t));
          })
              ->SetEase(engine::ui::Ease::InOutQuad)
              ->SetLink(gameObject());
}

// --- touch rotation --------------------------------------------------------------------------

void ShowroomTouchRotate::Update() {
  // Exactly one finger; without any, the mouse held down, moved since the last frame.
  Vector2 at, moved;
  bool one = false;
  if (Input::touchCount() == 1) {
    auto t = Input::GetTouch(0);
    at = t.position;
    moved = t.deltaPosition;
    one = true;
    mouseHeld_ = false;
  } else if (Input::touchCount() == 0 && Input::GetMouseButton(0)) {
    at = Input::mousePosition();
    // The first frame of a mouse press has no earlier point to compare with and counts as no
    // movement; a finger or a release clears mouseHeld_ for the same reason.
    moved = mouseHeld_ ? at - lastMouse_ : Vector2{};
    lastMouse_ = at;
    mouseHeld_ = one = true;
  } else {
    mouseHeld_ = false;
  }
  engine::Transform* target = Target();
  if (!one || !target || !isTouch || !MayTurn()) return;
  float line = engine::ui::Canvas::ScreenRect().width * LineShare();
  // With a width of 1000 and a share of 0.4, x must be above 400. The current point is tested, so
  // a drag that crosses to the left of the line stops turning the figure.
  if (at.x <= line || moved.x == 0) return;
  float degrees = moved.x * kDegreesPerPixel;
  // The yaw is multiplied from the left, so the figure turns about its parent's vertical axis even
  // when it is tilted.
  target->SetLocalRotation(Quaternion::Euler(0, degrees, 0) * target->localRotation());
}

engine::Transform* PlayerControl::targetTransform = nullptr;
MBikeStyle* PlayerControl::player = nullptr;
engine::Transform* UserPlayerControl::targetTransform = nullptr;
MBikeStyle* UserPlayerControl::player = nullptr;

void PlayerControl::OnEnable() { StartCoroutine(DressLater()); }

void PlayerControl::OnDestroy() {
  if (targetTransform && targetTransform->gameObject() && targetTransform->gameObject()->destroyed()) targetTransform = nullptr;
}

engine::Task<void> PlayerControl::DressLater() {
  co_await engine::WaitFrames{30};
  auto* gc = GameController::manager;
  if (!gc) co_return;
  engine::Transform* turned = nullptr;
  MBikeStyle* model = PlayerInit::Dress(gc->userInfo, shouldInit, &turned);
  if (!model) co_return;  // the first failure stops the set-up
  player = model;
  targetTransform = turned;
}

void UserPlayerControl::OnEnable() {
  if (lastUser) SetUserInfo(lastUser());
}

void UserPlayerControl::OnDestroy() {}

void UserPlayerControl::SetUserInfo(const std::optional<sync_messages::UserInfo>& u) {
  selectedUser = u;
  if (!u) return;  // no user: the showroom stays as it was
  engine::Transform* turned = nullptr;
  MBikeStyle* model = PlayerInit::Dress(*u, shouldInit, &turned);
  if (!model) return;
  player = model;
  targetTransform = turned;
}

// --- the home page's model -------------------------------------------------------------------

PlayerInit* PlayerInit::Instance = nullptr;
std::function<ShowroomModels*()> PlayerInit::indexPlayer;

void PlayerInit::Awake() {
  if (Instance && Instance != this) engine::GameObject::Destroy(Instance->gameObject());
  Instance = this;
}

void PlayerInit::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

MBikeStyle* PlayerInit::Dress(const sync_messages::UserInfo& u, bool dress, engine::Transform** turned) {
  ShowroomModels* models = indexPlayer ? indexPlayer() : nullptr;
  if (!models) return nullptr;
  const auto& list = models->normalBikeWhole;
  // Checked before anything is switched, so an unusable sex leaves the figures as they were.
  if (u.sex < 0 || static_cast<size_t>(u.sex) >= list.size() || !list[static_cast<size_t>(u.sex)]) {
    engine::Log::Warning("[Showroom] no model for sex ", u.sex);
    return nullptr;
  }
  // One figure may stand in several slots: it stays shown when it is the chosen one.
  for (size_t i = 0; i < list.size(); ++i) {
    if (!list[i]) continue;
    list[i]->gameObject()->SetActive(list[i] == list[static_cast<size_t>(u.sex)]);
    list[i]->InitAccessoryDict();
  }
  if (models->changeRowerRole) models->changeRowerRole(false);
  MBikeStyle* player = list[static_cast<size_t>(u.sex)];
  if (dress) {
    player->ChangeSingleEquip(u);
    player->ChangeFashionEquip(u, u.dressInfo.visible);
  }
  if (turned) {
    // bikeTransList may be shorter than the model list; the caller then gets null and has nothing
    // to turn.
    size_t i = static_cast<size_t>(u.sex);
    *turned = i < models->bikeTransList.size() ? models->bikeTransList[i] : nullptr;
  }
  return player;
}

void PlayerInit::FreshView() {
  std::optional<sync_messages::UserInfo> u = rider ? rider() : std::nullopt;
  if (!u && GameController::manager) u = GameController::manager->userInfo;
  if (!u) return;
  if (MBikeStyle* model = Dress(*u, true, nullptr)) player = model;
}

// --- podium and figures ----------------------------------------------------------------------

std::string PodiumSkinColor(int skin) {
  static const char* kColors[] = {"#53361EFF", "#8D5524FF", "#C68642FF", "#E0AC69FF", "#F1C27DFF", "#F3D9B3FF"};
  if (skin < 0 || skin >= static_cast<int>(std::size(kColors))) return "";
  return kColors[skin];
}

void PodiumPlayer::InitUI(const sync_messages::UserInfo& u) {
  for (size_t i = 0; i < normalBikeWhole.size() && i < 2; ++i)
    if (normalBikeWhole[i]) normalBikeWhole[i]->gameObject()->SetActive(false);
  // A skin above the int range could turn negative in the cast; capped at 2^30 it is still outside
  // the six colours and reaches the warning.
  std::string color = PodiumSkinColor(static_cast<int>(std::min<uint32_t>(u.skin, 1u << 30)));
  if (color.empty()) {
    engine::Log::Warning("[Podium] skin ", u.skin, " is outside the colour table");
    return;
  }
  for (std::string* m : u.sex != 0 ? maleMaterial : femaleMaterial)
    if (m) *m = color;
}

void PodiumPlayer::OnEnable() {
  std::optional<sync_messages::UserInfo> u = rider ? rider() : std::nullopt;
  if (!u && GameController::manager) u = GameController::manager->userInfo;
  if (!u) return;
  InitUI(*u);
  // InitUI has already hidden the first two models, so with an unusable sex those stay hidden.
  if (u->sex < 0 || static_cast<size_t>(u->sex) >= normalBikeWhole.size() || !normalBikeWhole[static_cast<size_t>(u->sex)]) {
    engine::Log::Warning("[Podium] no model for sex ", u->sex);
    return;
  }
  for (size_t i = 0; i < normalBikeWhole.size(); ++i)
    if (normalBikeWhole[i]) {
      normalBikeWhole[i]->gameObject()->SetActive(normalBikeWhole[i] == normalBikeWhole[static_cast<size_t>(u->sex)]);
      normalBikeWhole[i]->InitAccessoryDict();
    }
  player = normalBikeWhole[static_cast<size_t>(u->sex)];
  player->ChangeSingleEquip(*u);
  // The outfit replaces the model only once it has loaded; a failed load leaves the plain one.
  if (u->dressInfo.visible) player->ChangeFashionEquip(*u, true);
}

int IdelStateMachine::Pick(double uniform) {
  // The minimum is for a uniform of exactly 1: with four entries 0.5 gives index 2, and 1.0 gives
  // 4, brought back to 3.
  size_t i = std::min(kIdle.size() - 1, static_cast<size_t>(std::clamp(uniform, 0.0, 1.0) * kIdle.size()));
  return kIdle[i];
}

void AnimatorSpeedTumble::Start() {
  static std::mt19937 rng(std::random_device{}());
  speed = Pick(std::uniform_real_distribution<double>(0, 1)(rng));
}

void PlayerIconController::Update() {
  BikeManager* bm = driver ? driver : BikeManager::manager;
  // Only the position is copied; without a primary bike the icon stays where it last was.
  if (bm && bm->primaryBike) transform().SetPosition(bm->primaryBike->transform().Position());
}

}  // namespace quorin
