// The view switcher: moves the one ride camera between the pivots of the rig. The near views
// (behind, beside, in front) keep the camera on the rig, which glides to its pivot and turns by
// yaw towards the rider; the far views (high fixed, first person, the spectators' scene view)
// hand the camera to a pivot of its own. The field of view widens with the bike's speed.
//
//   switcher->SetTarget(eyePosition, bike);
//   switcher->ActiveCam(1);                // glide to the side pivot
//   switcher->ChangeCameraAfterEnd();      // the finish: oblique view, back to view 0 after 3 s
//
// Main thread only.
#pragma once

#include <functional>

#include "engine/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Tween.h"

namespace quorin {

class MBike;
class InputMan;

// Where the rider hears the world from: one per listening object, on or off.
class SceneAudioListener : public engine::Component {};

class InertiaCameraSwitcher : public engine::Component {
 public:
  bool smoothRotation = true;
  engine::Transform* target = nullptr;
  MBike* bike = nullptr;
  engine::render::Camera* cameraMain = nullptr;
  float minZ = 55, maxZ = 70;
  float minSpeed = 2, maxSpeed = 15;
  engine::Transform *backPivot = nullptr, *sidePivot = nullptr, *frontPivot = nullptr;
  engine::Transform *fixedPivot = nullptr, *firstPivot = nullptr;
  engine::Transform* ObliquFrontPivot = nullptr;
  engine::Vector3 frontPivotAnotherVec{0, -1.6f, 7.5f};
  engine::Vector3 obverrBackPivotVec{0, -0.5f, -1};
  engine::Transform* observerScenePivot = nullptr;
  bool frontPivotFar = true;
  engine::GameObject* handledCamera = nullptr;
  float smoothTime = 1;
  int pos = 1;
  engine::Transform* targetPivot = nullptr;
  bool lockLateUpdateChangeCameraFOV = false;
  int curIdx = 0;
  SceneAudioListener* nearbyListener = nullptr;
  SceneAudioListener* viewListener = nullptr;

  // Spectator mode (the views and pivots of the spectators).
  bool spectator = false;
  // The key queue the finish operations queue view 0 on (none: view 0 at once).
  std::function<InputMan*()> input;
  // The bike's speed in m/s (none: MBike::Speed).
  std::function<float(const MBike&)> speedOf;

  void Start() override;
  void OnDestroy() override;

  void ActiveCam(int idx);
  void SetTarget(engine::Transform* t, MBike* b);
  void ActivateBack();
  void ActivateSide();
  void ActivateFront();
  void ActiveObliquFrontSide();
  void DeactiveCam() { pos = 3; }
  void ActiveObserverSceneCam() {}
  void LockCameraFOVChange(bool v) { lockLateUpdateChangeCameraFOV = v; }
  // View 0 (through the key queue) and the field of view tweened to `fov` over 1.5 s.
  void ChangeCameraLittleFOV(float fov);
  // The oblique front-side view now; view 0 three seconds later.
  void ChangeCameraAfterEnd();
  // The per-frame glide, orientation and field of view; the chase camera calls it.
  void FollowStep(float dt);

 private:
  void Jump();
  void LookAtTarget();
  void SwitchListeners(int idx);
  void ShowPivots(bool fixed, bool first, bool scene);
  void Reparent(engine::Transform* to);
  void QueueViewZero();
  float BikeSpeed() const;
  engine::ui::TweenPtr fovTween_, afterEnd_;
};

}  // namespace quorin
