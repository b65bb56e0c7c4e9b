// The spectator's top-down live view: the ride scene's top-down map camera taken over and shown
// in a raw image. While shown the camera stops following and frames the whole race route (half
// the largest span plus 70 m); the view adds, for that camera, the route as a wide 3D line, a
// start and a finish gate, a marker at each member of the watched rider's pack and avatar
// badges on the map icons of the riders followed. A shift of the floating origin redraws the
// line at once and the whole view three times after. Hidden or destroyed, it gives the camera
// back as it was before the view and the map icons without their badges.
//
//   auto* view = ObServerRawImage::Build(uiLayer);   // takes the camera and frames the race
//   engine::GameObject::Destroy(view->gameObject()); // the camera follows again
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/Image.h"
#include "spectator/ObMiniMapUI.h"

namespace quorin {

class FocusCamera;

class ObServerRawImage : public ObMiniMapUI {
 public:
  // Makes one object under a parent (a gate, a pack marker, a badge).
  using Template = std::function<std::shared_ptr<engine::GameObject>(engine::GameObject* parent)>;
  static constexpr float kMargin = 70;
  static constexpr const char* kLayerName = "MinMap";
  static constexpr int kPlainIconLayer = 9;  // map icons without a badge while the view is shown

  // The view under `parent`, made and shown (it finds the scene's top-down camera).
  static ObServerRawImage* Build(engine::GameObject* parent);

  engine::ui::RawImage* rawImage = nullptr;
  engine::render::Camera* focusCamera = nullptr;
  FocusCamera* focusCameraComponent = nullptr;
  engine::render::LineRenderer* lineRenderer = nullptr;
  float lineWidth = 80;
  engine::GameObject* lineParent = nullptr;
  Template peopleTemplate;
  engine::GameObject* peopleParent = nullptr;
  Template startIconTemplate, endIconTemplate;
  engine::GameObject* startEndParent = nullptr;
  engine::Vector3 oldCameraPos;
  float oldCameraSize = 0;
  engine::Color lineColor{1.0f, 0.86f, 0.1f, 1};  // the route line's material
  Template iconTemplate;                           // the avatar badge
  engine::GameObject *startDoorIcon = nullptr, *endDoorIcon = nullptr;
  engine::Vector3 offset{0, 5, 0};
  int refreshes = 0;  // whole refreshes so far

  // Creation: the camera, the containers, the route, the hub and the gates.
  void Create();
  void Init();
  void SetLineRender();
  // The route points plus the scene offset plus `extra`.
  std::vector<engine::Vector3> GetOffsetLine(engine::Vector3 extra) const;
  void SetMatchIcon();
  void SetPeople();
  // Stores the camera's state, then frames the route.
  void SetCameraSize();
  void StoreCameraData();
  void RestoreFocusCamera();
  // Frames the route with the camera (nothing without points or without a camera).
  void SetMiniMapCenterPosition();
  void RefreshUi();
  // The badges on the followed riders' map icons.
  void UpdateOtherPlayerIconPos();
  void RestoreAllLayersAndRecycle();
  // The floating origin moved: the line now, the whole view after 20 frames, 1 s and 2 s.
  void OnSceneShift();
  bool shown() const { return shown_; }

  void Start() override {}
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  int layer_ = 0;
  bool created_ = false, shown_ = false, stored_ = false;
  engine::Vector3 storedOffset_;  // the scene offset when the camera state was stored
  std::vector<SubscriptionToken> viewTokens_;
};

}  // namespace quorin
