/*
 * Shows a gate or icon through two callbacks registered with the world view: one paints the flat
 * drawing, the other supplies boxes for the 3D picture. OnEnable registers both and OnDisable
 * removes them. Draw and Boxes read the object's transform, look and emission on every call, so a
 * moved, rescaled or relit mark needs no refresh.
 */
#include "explore/StageMark.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/CairoPainter.h"
#include "engine/render/Camera.h"
#include "engine/render/WorldView.h"

namespace quorin {

void StageMark::OnEnable() {
  // A repeated enable would otherwise overwrite the ids, and the first callbacks could no longer
  // be removed.
  if (layer_) return;
  auto handle = gameObject()->Handle();
  StageMark* self = this;
  layer_ = engine::render::WorldView::AddLayer(
      [handle, self](engine::render::CairoPainter& painter, const engine::render::Camera& camera, engine::Rect screen) {
        // Over the 3D world the mark stands in it as boxes instead, but for the maps seen from
        // above, which keep it as a symbol (a box there may be thinner than a pixel).
        if (!handle.expired() && (camera.orthographic || !engine::render::WorldView::OverA3DPicture()))
          self->Draw(painter, camera, screen);
      });
  boxes_ = engine::render::WorldView::AddBoxes(
      [handle, self](const engine::render::Camera& camera, std::vector<engine::render::WorldBox>& out) {
        if (!handle.expired()) self->Boxes(camera, out);
      });
}

void StageMark::OnDisable() {
  if (layer_) engine::render::WorldView::RemoveLayer(*layer_);
  if (boxes_) engine::render::WorldView::RemoveBoxes(*boxes_);
  // Emptied so that the call from OnDestroy after a disable removes nothing twice, and so that
  // OnEnable can register again.
  layer_.reset();
  boxes_.reset();
}

void StageMark::Boxes(const engine::render::Camera& camera, std::vector<engine::render::WorldBox>& out) const {
  const engine::GameObject* go = gameObject();
  // The layer is a shift count into the culling mask, hence the range 0 to 31.
  if (!go || !go->activeInHierarchy() || go->layer < 0 || go->layer > 31 || !(camera.cullingMask & (1 << go->layer)))
    return;
  const engine::Vector3 at = go->transform().Position();
  engine::Vector3 forward = go->transform().Forward();
  // Tilt is dropped to keep the mark upright. An object facing straight up or down leaves almost
  // nothing to normalize, so the world's forward is taken instead.
  forward.y = 0;
  if (forward.SqrMagnitude() < 1e-8f) forward = engine::Vector3::Forward();
  forward = forward.Normalized();
  const engine::Vector3 right = engine::Vector3::Cross(engine::Vector3::Up(), forward).Normalized();
  const engine::Vector3 s = go->transform().localScale();
  // Boxes take half sizes. A 10 by 5 m gate 0.8 m thick at scale 1 gives halfWidth 5 and t 0.4:
  // posts centred 4.6 m to either side, with outer faces on the full width, and a beam from 4.2 to
  // 5 m high.
  const float halfWidth = look.width * s.x / 2, height = look.height * s.y, t = look.thickness * s.x / 2;
  const engine::Color c = DrawnColor();
  // Signage: it shines in its colour, lit or not, as in the flat view.
  const bool glow = true;
  const engine::Vector3 up = engine::Vector3::Up();
  if (look.shape == StageMarkLook::Shape::Gate) {
    // Two posts and the beam across the road on them.
    for (float side : {-1.0f, 1.0f})
      out.push_back({at + right * (side * (halfWidth - t)) + up * (height / 2), forward, {t, height / 2, t}, c, glow});
    out.push_back({at + up * (height - t), forward, {halfWidth, t, t}, c, glow});
    return;
  }
  // A post with a flat square on top.
  out.push_back({at + up * (height / 2), forward, {t / 2, height / 2, t / 2}, c, glow});
  // The square is centred on the post's top, so it rises above height: a look 4 m wide and 6 m
  // high reaches 7.4 m.
  out.push_back({at + up * height, forward, {halfWidth * 0.7f, halfWidth * 0.7f, t / 2}, c, glow});
}

void StageMark::OnDestroy() { OnDisable(); }

void StageMark::Draw(engine::render::CairoPainter& painter, const engine::render::Camera& camera,
                     engine::Rect screen) const {
  const engine::GameObject* go = gameObject();
  if (!go || !go->activeInHierarchy() || go->layer < 0 || go->layer > 31 || !(camera.cullingMask & (1 << go->layer)))
    return;
  const engine::Vector3 at = go->transform().Position();
  engine::Vector3 forward = go->transform().Forward();
  forward.y = 0;
  if (forward.SqrMagnitude() < 1e-8f) forward = engine::Vector3::Forward();
  const engine::Vector3 right = engine::Vector3::Cross(engine::Vector3::Up(), forward.Normalized()).Normalized();
  const engine::Vector3 s = go->transform().localScale();
  const float halfWidth = look.width * s.x / 2, height = look.height * s.y;
  // Pixels per metre at a point (its distance for a perspective camera).
  const float focal = camera.orthographic
                          ? screen.height / 2 / std::max(camera.orthographicSize, 1e-3f)
                          : screen.height / 2 / std::tan(std::clamp(camera.fieldOfView, 1.0f, 179.0f) * engine::kDeg2Rad / 2);
  auto pixels = [&](float metres, float distance) {
    return camera.orthographic ? metres * focal : metres * focal / std::max(distance, 1e-3f);
  };
  const engine::Color c = DrawnColor();
  engine::Vector2 p;
  float d = 0;
  if (look.shape == StageMarkLook::Shape::Gate) {
    const engine::Vector3 corners[] = {at - right * halfWidth, at - right * halfWidth + engine::Vector3::Up() * height,
                                       at + right * halfWidth + engine::Vector3::Up() * height, at + right * halfWidth};
    std::vector<engine::Vector2> pts;
    float depth = 0;
    for (const auto& w : corners) {
      if (!camera.WorldToScreen(w, screen, &p, &d)) return;  // behind the camera
      pts.push_back(p);
      depth += d;
    }
    // One width serves the whole outline, taken at the mean distance of the four corners; the 2
    // pixel minimum keeps a far gate visible.
    painter.Polyline(pts, c, std::max(2.0f, pixels(look.thickness * s.x, depth / 4)));
    return;
  }
  const engine::Vector3 top = at + engine::Vector3::Up() * height;
  engine::Vector2 foot;
  float footDistance = 0;
  if (!camera.WorldToScreen(at, screen, &foot, &footDistance) || !camera.WorldToScreen(top, screen, &p, &d)) return;
  painter.Line(foot, p, c, std::max(1.0f, pixels(look.thickness * s.x, footDistance)));
  painter.FillCircle(p, std::max(2.0f, pixels(halfWidth, d)), c);
}

}  // namespace quorin
