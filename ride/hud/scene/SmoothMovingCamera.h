// The chase camera behind the followed bike: its distance grows with the own bike's speed in
// steps and eases towards the chosen step; on steep stretches the slope setting raises or
// lowers it (height and target tweens of two seconds). At the end of its late step it runs the
// view switcher's follow step, so the pivots under it move with it.
//
//   auto* chase = go->AddComponent<SmoothMovingCamera>();
//   chase->SetTarget(&bike->gameObject()->Find("TargetEyePosition")->transform());
//   chase->SetCameraType(1);                  // the side view's distance table
//   chase->SetCameraDis(true, -7);            // a 7 % descent: raised setting, ratio 1.2
//
// Main thread only.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Tween.h"

namespace quorin {

class InertiaCameraSwitcher;

class SmoothMovingCamera : public engine::Component {
 public:
  engine::Transform* target = nullptr;
  engine::Transform* pivot = nullptr;
  float height = 3;
  float cameraHeight = 3;
  float distance = 3;
  float real_distance = 3;
  float finalDistance = 0;
  bool followBehind = true;
  bool hasChangedCamera = true;
  float smoothing = 0.05f;
  float changeSpeed = 0.01f;
  int curType = 0;
  std::vector<float> speedLimitArr{0, 8.3f, 16.6f};
  std::vector<float> disLimitArr{3, 5, 7};
  // Thresholds and distances of the view types 0, 1 and 2 (back, side, front).
  std::vector<float> speedLimitArr1{0, 8.3f, 16.6f}, speedLimitArr2{0, 8.3f, 16.6f}, speedLimitArr3{0, 8.3f, 16.6f};
  std::vector<float> disLimitArr1{3, 5, 7}, disLimitArr2{3, 3.5f, 4}, disLimitArr3{3, 4, 5};
  std::array<float, 3> changeSpeedArr{0.01f, 0.02f, 0.02f};
  bool rote = false;
  float roteSpeed = 2;
  float cameradistance = 7;
  float tempRatio = 1;
  float ratio = 0;
  float upDisLimitValue = 4;
  float downDisLimitValue = 3;
  float upHeight = 2.9f;
  float downHeight = 0.875f;
  float upPosRatio = 2;
  float downPosRatio = 1;
  int status = 0;
  float duration = 2;
  engine::Vector3 oldTargetPos;

  // The own bike's speed in m/s (none: 0).
  std::function<float()> ownSpeed;
  // The switcher whose follow step runs after each placement (none: nothing).
  InertiaCameraSwitcher* switcher = nullptr;

  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override { KillTweens(); }

  // Follows `t` and jumps to the place behind and above it. A new target's local position is
  // kept as its resting position (the slope tweens move it and return it there).
  void SetTarget(engine::Transform* t);
  // Takes the distance table of view 0, 1 or 2; other or unchanged types are ignored.
  void SetCameraType(int type);
  void SetArrayValue(const std::vector<float>& distances, const std::vector<float>& thresholds);
  // Slope setting: `raise` on descents and level road, lowered on climbs.
  void SetCameraDis(bool raise, float slope);
  void SetNormalCamera();
  void RestoreDisLimitArr();
  void SetDisLimitArr(float value);
  void KillTweens();
  void SetCameraHeightTween(float value);
  void SetTargetPositionTween(engine::Vector3 value);
  // The slope ratio: (min(|slope|, 12) - 5) / 10 / tempRatio + 1 (also stored in `ratio`).
  float GetRatio(float slope);
  int GetStatus() const { return status; }
  void SetCameraStatus(int s) { status = s; }
  float Height() const { return cameraHeight; }
  // The orbit toggle of the keyboard aid.
  void Step() { rote = !rote; }
  // The distance step for a speed (m/s), moving `distance` by at most `changeSpeed`.
  float DistanceStep(float speed);
  // One placement with frame time `dt` (LateUpdate runs it with the engine's frame time).
  void Place(float dt);

 private:
  const std::vector<float>& DistancesOf(int type) const;
  const std::vector<float>& ThresholdsOf(int type) const;
  engine::ui::TweenPtr heightTween_, targetTween_;
  int orbitArmFrames_ = -1;
};

}  // namespace quorin
