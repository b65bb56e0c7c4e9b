// The ride's camera rig: the chase camera with the view switcher and its pivots under it, the
// high fixed camera and the first-person camera, and the view selector. `Build` lays the rig out
// under a ride object; `AssignCameraTarget` points every camera at a bike; a routine re-attaches
// the rig each second when the followed bike got more than 50 m away (a teleport, a new focus).
//
//   CameraGroupInit* rig = CameraGroupInit::Build(rideRoot, {.driver = bm});
//   rig->AssignCameraTarget(bm->primaryBike);
//   engine::render::Camera* main = rig->iCSwitch->cameraMain;   // the ride's main camera
//
// Main thread only.
#pragma once

#include <functional>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/render/Camera.h"

namespace quorin {

class BikeManager;
class MBike;
class InputMan;
class SmoothMovingCamera;
class InertiaCameraSwitcher;
class FixedUpperCamera;
class FirstPersonCamera;
class CameraSwitch;

struct CameraRigSetup {
  BikeManager* driver = nullptr;  // none: the ride driver of the scene
  bool spectator = false;
  std::function<InputMan*()> input;  // none: the root's input manager
  int depth = 10;                    // above any camera of the app's own
};

class CameraGroupInit : public engine::Component {
 public:
  SmoothMovingCamera* iCrig = nullptr;
  InertiaCameraSwitcher* iCSwitch = nullptr;
  FixedUpperCamera* fixC = nullptr;
  FirstPersonCamera* personCamera = nullptr;
  CameraSwitch* cameraSwitch = nullptr;
  BikeManager* driver = nullptr;
  // Bikes without model points get "EyePosition", "TargetEyePosition" and "EyeCameraPos".
  bool addEyePoints = true;
  static constexpr float kReattachDistance = 50;

  // Makes the rig under `parent` (the main camera stays off until a bike is assigned).
  static CameraGroupInit* Build(engine::GameObject* parent, const CameraRigSetup& setup);
  // Adds the three camera points a rider model carries, where missing.
  static void AddEyePoints(engine::GameObject* bike);

  void Start() override;
  void Update() override;

  // Points every camera at `bike`.
  void AssignCameraTarget(MBike* bike);
  // The routine's check: re-attaches to the focus bike when the chase camera is over 50 m away.
  void CheckTarget();

 private:
  BikeManager* Driver() const;
  engine::Task<void> ReattachRoutine();
  bool scenePivotPlaced_ = false;
};

}  // namespace quorin
