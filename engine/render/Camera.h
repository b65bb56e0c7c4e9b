// A camera of the 3D scene: its object's transform is the eye (looking along the transform's
// forward, y up), with a vertical field of view and clip planes. The world view draws what the
// main camera sees.
//
//   auto* cam = engine::GameObject::Create("RideCamera")->AddComponent<render::Camera>();
//   cam->fieldOfView = 60;
//   cam->transform().SetLocalPosition({0, 3, -8});
//   render::Camera* main = render::Camera::Main();   // the enabled camera of highest depth
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace quorin::engine::render {

class RenderTexture;
class WorldView;

class Camera final : public Component {
 public:
  Camera();
  ~Camera() override;

  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 3000;
  int depth = 0;  // the camera of highest depth is the main one
  // The object layers the camera draws (bit n for layer n) and whether it keeps the colour of
  // the cameras below it (clearing depth only).
  int cullingMask = -1;
  bool clearDepthOnly = false;
  // How far along the view each object layer is drawn (0: to the far plane).
  std::array<float, 32> layerCullDistances{};
  // An orthographic camera sees `orthographicSize` world units from the middle of its picture to
  // its top edge, whatever the distance.
  bool orthographic = false;
  float orthographicSize = 5;
  // The picture the camera draws into instead of the screen (none: the screen). Such cameras are
  // never the main one; the renderer draws them before each frame (RenderTexture.h).
  std::shared_ptr<RenderTexture> targetTexture;
  // The world this camera draws into its target texture (none: the renderer's world view; not
  // owned, it must outlive the camera or be cleared first). Such a picture is drawn again only
  // when what it would show changed: the world (WorldView::Digest), the camera's pose and
  // lens, the picture's size or the graphics settings.
  const WorldView* world = nullptr;

  // The active and enabled camera of highest depth (the first made among equals) among those
  // that draw the world; an overlay camera only when no other is enabled; or nullptr.
  static Camera* Main();
  // Counts the cameras made and destroyed: a camera pointer kept since a count stays valid while
  // the count stands.
  static uint64_t Generation();
  // The active and enabled cameras that draw into a texture, in the order made.
  static std::vector<Camera*> TextureCameras();
  // The world point on a screen (screen units, origin top-left, y down) of the given size; false
  // when the point is behind the near plane. `distance` gets the depth along the view.
  bool WorldToScreen(Vector3 world, Rect screen, Vector2* out, float* distance = nullptr) const;
  // The point in the camera's own axes (x right, y up, z forward).
  Vector3 ToView(Vector3 world) const;
  // Screen position of a point given in the camera's axes (z > 0).
  Vector2 ViewToScreen(Vector3 view, Rect screen) const;
  // Whether any of the ball of `radius` about the world point lies between the camera's clip
  // planes and within the sides of a picture of the given width-to-height ratio.
  bool SeesBall(Vector3 world, float radius, float aspect) const;
  // The same for the camera standing at `eye` turned by `turn` (its pose, worked out once for
  // many looks).
  bool SeesBallFrom(Vector3 eye, Quaternion turn, Vector3 world, float radius, float aspect) const;

 private:
  // The tangent of half the field of view, kept for the angle it was worked out for.
  mutable float tanFor_ = -1, halfTan_ = 0;
};

}  // namespace quorin::engine::render
