// The cameras that follow a bike by their own rules: the high camera behind the rider
// (`FixedUpperCamera`), the rider's own eyes (`FirstPersonCamera`) and the map's top-down
// camera (`FocusCamera`); plus the small camera scripts: keeping the camera out of bikes
// (`BikeCameraCollisionAvoid`), per-layer cull distances and the showroom orbit parameters.
//
//   fixed->SetTarget(&eyePosition);        // 8 m up, 6 m behind the bike, looking at its eyes
//   first->targetPt = &eyeCameraPos;       // copies that pose every late step
//
// Main thread only.
#pragma once

#include <array>
#include <functional>

#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/render/Camera.h"

namespace quorin {

class MBike;

class FixedUpperCamera : public engine::Component {
 public:
  engine::Transform* target = nullptr;
  engine::Transform* targetPar = nullptr;
  float height = 8, distance = 6, lrOffset = 0;
  bool spectator = false;

  // Follows `t` (the bike's eye point; its parent is the bike) and takes its place at once.
  void SetTarget(engine::Transform* t);
  void LateUpdate() override { Place(); }
  void Place();
};

class FirstPersonCamera : public engine::Component {
 public:
  engine::Transform* targetPt = nullptr;
  void OnEnable() override { Place(); }
  void LateUpdate() override { Place(); }
  void Place();
};

class FocusCamera : public engine::Component {
 public:
  engine::render::Camera* camera = nullptr;
  engine::Vector3 cameraDelta{0, 1300, 0};
  // The followed bike (none: the camera stays).
  std::function<MBike*()> followed;
  void LateUpdate() override;
};

class BikeCameraCollisionAvoid : public engine::Component {
 public:
  engine::Transform* target = nullptr;
  engine::Vector3 originPos{0, 0, 0};
  engine::Vector3 upperPos{0, 0.4f, 0};
  engine::Vector3 targetPos;
  float speed = 0.2f;
  bool shouldMove = false;

  // The trigger on this object started or stopped touching a collider.
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void Update() override;
  void Step(float dt);
};

// Per-layer cull distances (0: the camera's far plane) given to the camera on the same object
// when it starts; the 3D world leaves out what lies further along the view in that layer.
class CameraLayerCullingSetter : public engine::Component {
 public:
  std::array<float, 32> distances{};
  engine::render::Camera* targetCamera = nullptr;
  void Start() override;
};

class CameraLayerCullHelper : public engine::Component {
 public:
  std::array<float, 32> distances{};
  bool applied = false;  // a camera on the object took the table
  void Start() override;
};

// The showroom orbit camera's limits and sensitivity.
struct CameraParameter {
  bool limitXAngle = false;
  float minXAngle = 0, maxXAngle = 0;
  bool limitYAngle = false;
  float minYAngle = 0, maxYAngle = 0;
  float orbitSensitive = 1;
  float mouseMoveRatio = 1;
  CameraParameter() = default;
  CameraParameter(bool limitX, float minX, float maxX, bool limitY, float minY, float maxY, float sensitive,
                  float moveRatio)
      : limitXAngle(limitX), minXAngle(minX), maxXAngle(maxX), limitYAngle(limitY), minYAngle(minY),
        maxYAngle(maxY), orbitSensitive(sensitive), mouseMoveRatio(moveRatio) {}
};

}  // namespace quorin
