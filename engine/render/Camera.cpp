#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/render/RenderTexture.h"

namespace quorin::engine::render {
namespace {
std::vector<Camera*>& Registry() {
  static std::vector<Camera*> all;
  return all;
}
uint64_t g_generation = 0;

// A world point in the axes of a camera standing at `eye` turned by `turn`.
Vector3 ViewOf(Vector3 eye, Quaternion turn, Vector3 world) {
  return Quaternion{-turn.x, -turn.y, -turn.z, turn.w} * (world - eye);
}
}  // namespace

Camera::Camera() {
  Registry().push_back(this);
  ++g_generation;
}

Camera::~Camera() {
  auto& all = Registry();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  ++g_generation;
}

uint64_t Camera::Generation() { return g_generation; }

Camera* Camera::Main() {
  // Overlay cameras (clearing depth only) draw over the world, never instead of it.
  Camera* best = nullptr;
  Camera* overlay = nullptr;
  for (Camera* c : Registry()) {
    // The target first: most cameras draw into textures, and the field is cheaper to read. Then
    // IsActiveAndEnabled's test written out (asked of every camera every frame).
    const GameObject* go = c->gameObject();
    if (c->targetTexture || !go || !c->enabled() || c->destroyed() || !go->activeInHierarchy()) continue;
    Camera*& slot = c->clearDepthOnly ? overlay : best;
    if (!slot || c->depth > slot->depth) slot = c;
  }
  return best ? best : overlay;
}

std::vector<Camera*> Camera::TextureCameras() {
  std::vector<Camera*> out;
  for (Camera* c : Registry())
    if (c->gameObject() && c->IsActiveAndEnabled() && c->targetTexture) out.push_back(c);
  return out;
}

Vector3 Camera::ToView(Vector3 world) const {
  Vector3 at;
  Quaternion q;
  gameObject()->transform().Pose(at, q);  // one walk up the parents for both
  return ViewOf(at, q, world);
}

Vector2 Camera::ViewToScreen(Vector3 v, Rect screen) const {
  if (orthographic) {
    const float k = screen.height / 2 / std::max(orthographicSize, 1e-3f);
    return {screen.x + screen.width / 2 + v.x * k, screen.y + screen.height / 2 - v.y * k};
  }
  float f = screen.height / 2 / std::tan(std::clamp(fieldOfView, 1.0f, 179.0f) * kDeg2Rad / 2);
  return {screen.x + screen.width / 2 + v.x * f / v.z, screen.y + screen.height / 2 - v.y * f / v.z};
}

bool Camera::WorldToScreen(Vector3 world, Rect screen, Vector2* out, float* distance) const {
  Vector3 v = ToView(world);
  if (distance) *distance = v.z;
  if (v.z < nearClipPlane) return false;
  *out = ViewToScreen(v, screen);
  return true;
}

bool Camera::SeesBall(Vector3 world, float radius, float aspect) const {
  Vector3 eye;
  Quaternion turn;
  gameObject()->transform().Pose(eye, turn);
  return SeesBallFrom(eye, turn, world, radius, aspect);
}

bool Camera::SeesBallFrom(Vector3 eye, Quaternion turn, Vector3 world, float radius, float aspect) const {
  const Vector3 v = ViewOf(eye, turn, world);
  if (v.z < nearClipPlane - radius || v.z > farClipPlane + radius) return false;
  if (orthographic) {
    const float h = std::max(orthographicSize, 1e-3f) + radius;
    return std::fabs(v.y) <= h && std::fabs(v.x) <= orthographicSize * aspect + radius;
  }
  // A side plane through the eye at the half angle a: the ball is outside when its centre lies
  // farther than the radius beyond it, (|x| - z tan a) cos a > radius.
  if (fieldOfView != tanFor_) {
    tanFor_ = fieldOfView;
    halfTan_ = std::tan(std::clamp(fieldOfView, 1.0f, 179.0f) * kDeg2Rad / 2);
  }
  const float tanV = halfTan_;
  const float tanH = tanV * std::max(aspect, 1e-3f);
  auto inside = [&](float across, float tanA) {
    return (std::fabs(across) - v.z * tanA) / std::sqrt(1 + tanA * tanA) <= radius;
  };
  return inside(v.x, tanH) && inside(v.y, tanV);
}

}  // namespace quorin::engine::render
