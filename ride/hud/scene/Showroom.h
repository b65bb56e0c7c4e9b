// The home showroom: the orbit camera rig around the rider's model (`CmeraOrbit`: drags turn
// it within limits, pages move it to preset poses), the touch rotation of a shown model
// (`PlayerCamera`, `PlayerControl`, `UserPlayerControl`: -1.5 degrees per pixel of one finger on
// the right half), the dressing of the home page's model (`PlayerInit`), the podium rider, and
// the small figure scripts (idle variants, speed variation, the own-bike marker).
//
//   PlayerInit::indexPlayer = [] { return &homeModels; };   // the home page's models
//   auto* rotate = model->AddComponent<PlayerControl>();
//   rotate->SetTarget(&model->transform());
//
// Main thread only.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Tween.h"
#include "ride/hud/scene/FollowCameras.h"
#include "shell/UserInfo.h"

namespace quorin {

class MBikeStyle;
class BikeManager;

// The home page's rider models as the showroom uses them (the home page builds them).
struct ShowroomModels {
  std::vector<MBikeStyle*> normalBikeWhole;      // one model per sex value
  std::vector<engine::Transform*> bikeTransList;  // the turned transform of each
  std::function<void(bool rower)> changeRowerRole;
};

class CmeraOrbit : public engine::Component {
 public:
  static CmeraOrbit* manager;
  static bool IsFreeze, IsReceive, IsMyInfo, IsInfoScroll;

  engine::Transform* cameraRootTf = nullptr;
  engine::Transform* cameraTf = nullptr;
  CameraParameter freeOrbitParameter{true, -10, 30, false, 0, 0, 5, 0.2f};
  CameraParameter cureentCameraParameter;
  engine::Vector3 targetEulerAngle, eulerAngle;
  engine::Vector2 lastMousePos;
  bool touchUI = false;
  float animTime = 0.6f;
  engine::Transform *indexScenePos = nullptr, *equipPos = nullptr, *equipWholeBodyPos = nullptr,
                    *equipUpperBodyPos = nullptr, *equipTakePhotoPos = nullptr;
  float cameraDistance = 0, targetCameraDistance = 0, lastTouchDistance = 0;
  float mouseScroollRatio = 1, zoomSensitive = 1;
  engine::Quaternion originalRotate;
  // Whether a screen point is over a UI element (none: the event system's answer).
  std::function<bool(engine::Vector2)> overUI;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void Update() override;
  void Oribit();
  void Zoom();
  void SetAtIndexPos(bool animate) { MoveTo(indexScenePos, animate); }
  void SetAtEquipPos(bool animate) { MoveTo(equipPos, animate); }
  void SetAtEquipWholeBodyPos(bool animate) { MoveTo(equipWholeBodyPos, animate); }
  void SetAtEquipUpperBodyPos(bool animate) { MoveTo(equipUpperBodyPos, animate); }
  void SetAtEquipTakePhotoPos(bool animate) { MoveTo(equipTakePhotoPos, animate); }

 private:
  void MoveTo(engine::Transform* preset, bool animate);
  engine::ui::TweenPtr move_;
};

// Turns a target about the vertical axis by one finger's horizontal movement right of a line
// (the mouse with its button held stands for the finger when none touches).
class ShowroomTouchRotate : public engine::Component,
                            public engine::ui::IPointerEnterHandler,
                            public engine::ui::IPointerExitHandler {
 public:
  static constexpr float kDegreesPerPixel = -1.5f;
  bool isTouch = false;
  void OnPointerEnter(engine::ui::PointerEventData&) override { isTouch = true; }
  void OnPointerExit(engine::ui::PointerEventData&) override { isTouch = false; }
  void Update() override;

 protected:
  virtual engine::Transform* Target() const = 0;
  // The line's x as a share of the screen width.
  virtual float LineShare() const { return 0.5f; }
  virtual bool MayTurn() const { return true; }

 private:
  engine::Vector2 lastMouse_;
  bool mouseHeld_ = false;
};

class PlayerCamera : public ShowroomTouchRotate {
 public:
  engine::Transform* targetTransform = nullptr;
  void SetTarget(engine::Transform* t) { targetTransform = t; }

 protected:
  engine::Transform* Target() const override { return targetTransform; }
};

class PlayerControl : public ShowroomTouchRotate {
 public:
  static engine::Transform* targetTransform;
  static MBikeStyle* player;
  bool canTouch = true;
  bool shouldInit = true;
  void SetTarget(engine::Transform* t) { targetTransform = t; }
  void OnEnable() override;
  void OnDestroy() override;

 protected:
  engine::Transform* Target() const override { return targetTransform; }
  bool MayTurn() const override { return canTouch; }

 private:
  engine::Task<void> DressLater();
};

class UserPlayerControl : public ShowroomTouchRotate {
 public:
  static engine::Transform* targetTransform;
  static MBikeStyle* player;
  float offset = 0;
  bool shouldInit = true;
  std::optional<sync_messages::UserInfo> selectedUser;
  // The user record of the last user-page request (none: no user).
  std::function<std::optional<sync_messages::UserInfo>()> lastUser;
  void SetTarget(engine::Transform* t) { targetTransform = t; }
  void SetUserInfo(const std::optional<sync_messages::UserInfo>& u);
  void OnEnable() override;
  void OnDestroy() override;

 protected:
  engine::Transform* Target() const override { return targetTransform; }
  float LineShare() const override { return 0.5f + offset; }
};

class PlayerInit : public engine::Component {
 public:
  static PlayerInit* Instance;
  // The home page's models (its own install sets it; none: nothing is shown).
  static std::function<ShowroomModels*()> indexPlayer;
  MBikeStyle* player = nullptr;
  // The signed-in rider (none: the root's record).
  std::function<std::optional<sync_messages::UserInfo>()> rider;

  void Awake() override;
  void OnDestroy() override;
  void OnEnable() override { FreshView(); }
  void FreshView();
  // Shows and dresses the model of `u`'s sex; the chosen model and its turned transform, or
  // nullptr for a sex outside the model list.
  static MBikeStyle* Dress(const sync_messages::UserInfo& u, bool dress, engine::Transform** turned);
};

// The podium's skin colour of a skin number ("#RRGGBBAA"); "" for a number outside the table.
std::string PodiumSkinColor(int skin);

// The podium scene's rider: the model of the rider's sex, its skin tint and its outfit.
class PodiumPlayer : public engine::Component {
 public:
  std::vector<MBikeStyle*> normalBikeWhole;                // one model per sex value
  std::vector<std::string*> femaleMaterial, maleMaterial;  // the skin materials' "_Color"
  MBikeStyle* player = nullptr;
  // The rider (none: the root's signed-in rider).
  std::function<std::optional<sync_messages::UserInfo>()> rider;
  void OnEnable() override;
  // Tints the skin materials with the rider's colour; a skin outside the table tints nothing.
  void InitUI(const sync_messages::UserInfo& u);
};

class IdelStateMachine {
 public:
  static constexpr std::array<int, 9> kIdle{0, 0, 0, 0, 0, 1, 1, 1, 2};
  // The "RandomIdle" value for a uniform pick in [0, 1).
  static int Pick(double uniform);
};

class AnimatorSpeedTumble : public engine::Component {
 public:
  float speed = 1;
  // The "speedmul" value for a uniform pick in [0, 1): 0.7 .. 1.2.
  static float Pick(double uniform) { return static_cast<float>(0.7 + uniform * 0.5); }
  void Start() override;
};

class PlayerIconController : public engine::Component {
 public:
  BikeManager* driver = nullptr;  // none: the scene's ride driver
  void Update() override;
};

}  // namespace quorin
