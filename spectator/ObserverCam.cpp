/*
 * Turns wheel, mouse and number-key input into a distance and an angle, and from these computes
 * the camera's position and view direction anew in LateUpdate. Start puts the distance midway
 * between its limits, 10 with the defaults. The icon part sizes a map icon and asks for an avatar
 * picture only when its key differs from the last one, while the ring colour is set on each call.
 */
#include "spectator/ObserverCam.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "net/pictures/AvatarDownload.h"
#include "net/pictures/PictureHolder.h"

namespace quorin {

void ObserverCam::Start() { currentDistance = (minDistance + maxDistance) / 2; }

void ObserverCam::LateUpdate() {
  using engine::ui::Input;
  if (!target) {
    engine::Log::Warning("No target assigned to the camera.");
    return;
  }
  const float w = wheel ? wheel() : 0;
  currentDistance = std::clamp(currentDistance - w * zoomSpeed, minDistance, maxDistance);
  const float mouseX = Input::mousePosition().x;
  if (Input::GetMouseButton(1)) {
    // The frame of the press only starts the drag; movement counts from the next frame. At speed
    // 5, 10 pixels turn the camera by 50 degrees.
    if (dragging_) currentRotationAngle += (mouseX - lastMouseX_) * rotationSpeed;
    dragging_ = true;
  } else {
    dragging_ = false;
  }
  lastMouseX_ = mouseX;
  static constexpr engine::ui::KeyCode keys[8] = {
      engine::ui::KeyCode::Alpha1, engine::ui::KeyCode::Alpha2, engine::ui::KeyCode::Alpha3,
      engine::ui::KeyCode::Alpha4, engine::ui::KeyCode::Alpha5, engine::ui::KeyCode::Alpha6,
      engine::ui::KeyCode::Alpha7, engine::ui::KeyCode::Alpha8};
  for (int i = 0; i < 8; ++i)
    if (Input::GetKeyDown(keys[i])) currentRotationAngle = fixedAngles[static_cast<size_t>(i)];
  // Degrees to radians. Angle 0 puts the camera on the target's +z side, 90 on its +x side.
  const float a = currentRotationAngle * 0.017453292f;
  const engine::Vector3 t = target->Position();
  engine::Vector3 p{t.x + std::sin(a) * currentDistance, std::clamp(t.y, minHeight, maxHeight),
                    t.z + std::cos(a) * currentDistance};
  engine::Transform& me = gameObject()->transform();
  me.SetPosition(p);
  engine::Vector3 look{t.x - p.x, t.y - p.y, t.z - p.z};
  // A zero vector has no direction, so the last rotation stays.
  if (look.x != 0 || look.y != 0 || look.z != 0) me.SetRotation(engine::Quaternion::LookRotation(look));
}

void ObserverBikeMapIcon::SetContent() {
  engine::ui::RectTransform::Of(gameObject())->sizeDelta = {8, 8};
}

void ObserverBikeMapIcon::SetAvatarContent(const std::string& avatar, bool isFoucsPlayer) {
  if (avatar != preMusicAvatar) {
    preMusicAvatar = avatar;
    if (headImage && AvatarDownload::IsSafeAid(avatar)) {
      ++avatarLoads;
      AvatarDownload::SetAvatarImage(ImageTarget::Of(headImage), avatar);
    } else {
      // Tried again with the next call.
      if (headImage) headImage->sprite.clear();
      preMusicAvatar.clear();
    }
  }
  if (headLineImage)
    headLineImage->color = isFoucsPlayer ? engine::Color{0xC0 / 255.0f, 1.0f, 0x35 / 255.0f, 0.9f} : engine::Color::White();
}

}  // namespace quorin
