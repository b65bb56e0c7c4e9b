// Two small views of spectator mode: the orbit camera `ObserverCam` around a target (wheel
// zooms between 5 and 15, the right button turns it, keys 1-8 jump to eight fixed directions,
// its height is the target's clamped to 2..10), and the rider icon `ObserverBikeMapIcon` of the
// spectator mini-map and top-down view (the rider's avatar in a ring, lime for the watched one).
//
//   auto* cam = cameraObject->AddComponent<ObserverCam>();
//   cam->target = &bike->gameObject()->transform();
//
// Main thread only.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "ride/hud/map/MapIcons.h"

namespace quorin {

class ObserverCam : public engine::Component {
 public:
  engine::Transform* target = nullptr;
  float minHeight = 2, maxHeight = 10, minDistance = 5, maxDistance = 15;
  float currentDistance = 0;
  float rotationSpeed = 5;
  float currentRotationAngle = 0;
  float zoomSpeed = 5;
  std::array<float, 8> fixedAngles{0, 45, 90, 135, 180, 225, 270, 315};
  // The wheel movement of this frame (the platform's wheel; none: no wheel).
  std::function<float()> wheel;

  void Start() override;
  void LateUpdate() override;

 private:
  float lastMouseX_ = 0;
  bool dragging_ = false;
};

class ObserverBikeMapIcon : public OtherBikeMapIcon {
 public:
  engine::ui::Image* headImage = nullptr;
  engine::ui::Image* headLineImage = nullptr;
  std::string preMusicAvatar;
  int avatarLoads = 0;  // avatar pictures asked for

  // The icon's rectangle becomes 8 x 8.
  void SetContent();
  // Shows the avatar of `avatar` (loaded once per key) and rings the watched rider in lime.
  void SetAvatarContent(const std::string& avatar, bool isFoucsPlayer);
};

}  // namespace quorin
