/*
 * Holds a minimap's traces, icons and camera and paints them as seen from above. A point's height
 * serves as its visibility: Reset lowers every point, the painting routines raise some, and
 * OnPaint draws the raised runs. ToBox places x and z by the camera's position and size.
 * PreviewCamera renders a scene into its target texture and skips frames in which nothing changed.
 */
#include "home/previews/RouteMinMap.h"

#include <algorithm>
#include <cmath>

#include "engine/render/PaintDigest.h"
#include "home/previews/PreviewPicture.h"

namespace quorin {

using engine::Vector2;
using engine::Vector3;

void PreviewCamera::LateUpdate() {
  if (!targetTexture || !scene) return;
  engine::render::PaintDigest digest;
  const engine::Rect box{0, 0, static_cast<float>(targetTexture->width()), static_cast<float>(targetTexture->height())};
  digest.AddValue(box);
  digest.AddValue(background);
  // The scene is first played into a digest instead of a picture, so a changed frame runs it
  // twice. It must issue the same calls both times.
  scene(digest, box);
  // An equal digest is not enough: a new target, new pixels or a render made elsewhere also calls
  // for a redraw.
  if (drawnTarget_ == targetTexture.get() && targetTexture->IsCreated() && drawnPixels_ == targetTexture->texture().get() &&
      drawnRenders_ == targetTexture->renders() && drawnDigest_ == digest.Value())
    return;
  // A failed render leaves the remembered state as it was, so the next frame tries again.
  if (!targetTexture->Render(scene, background)) return;
  drawnTarget_ = targetTexture.get();
  drawnPixels_ = targetTexture->texture().get();
  drawnRenders_ = targetTexture->renders();
  drawnDigest_ = digest.Value();
}

void RouteMinMap::Start() {
  // Remembered once, so a later call cannot take a zoomed size for the original.
  if (mapCamera && !sizeRemembered_) {
    orthographicSize = mapCamera->orthographicSize;
    sizeRemembered_ = true;
  }
}

MinTraceLine* RouteMinMap::GetRoadById(int id) {
  for (auto* t : traces)
    if (t && t->roadId == id) return &t->render;
  return nullptr;
}

void RouteMinMap::ResetIcon() {
  if (startIcon) startIcon->SetActive(false);
  if (endIcon) endIcon->SetActive(false);
}

void RouteMinMap::ResetCamera() {
  // Before Start has stored a size there is nothing to restore, and the camera keeps its own.
  if (mapCamera && sizeRemembered_) mapCamera->orthographicSize = orthographicSize;
}

void RouteMinMap::Reset() {
  ResetIcon();
  for (auto* t : traces) {
    if (!t) continue;
    for (auto& p : t->render.points) p.y = RouteMinTrace::kHiddenHeight;
  }
  ResetCamera();
}

void RouteMinMap::SetStart(const MinTraceLine* line, bool forward) {
  if (!startIcon || !line || line->points.empty()) return;
  const auto& pts = line->points;
  Vector3 at = forward ? pts.front() : pts.back();
  at.y = 40;
  startIcon->transform().SetLocalPosition(at);
  if (pts.size() >= 2) {
    // The icon faces from the end where the ride starts toward the neighbouring point, with height
    // left out. If the two coincide there is no direction, and the earlier rotation stays.
    Vector3 next = forward ? pts[1] : pts[pts.size() - 2];
    next.y = at.y;
    Vector3 dir{next.x - at.x, 0, next.z - at.z};
    if (dir.x * dir.x + dir.z * dir.z > 1e-12f) startIcon->transform().SetLocalRotation(engine::Quaternion::LookRotation(dir));
  }
  startIcon->SetActive(true);
}

void RouteMinMap::SetEnd(const MinTraceLine* line, bool forward) {
  if (!endIcon || !line || line->points.empty()) return;
  Vector3 at = forward ? line->points.back() : line->points.front();
  at.y = 50;
  endIcon->transform().SetLocalPosition(at);
  endIcon->SetActive(true);
}

Vector2 RouteMinMap::ToBox(Vector3 p, engine::Rect box) const {
  float size = mapCamera ? mapCamera->orthographicSize : 50.0f;
  if (size <= 0) size = 1;
  float cx = 0, cz = 0;
  if (mapCamera) {
    cx = mapCamera->transform().localPosition().x;
    cz = mapCamera->transform().localPosition().z;
  }
  // One scale serves both axes, so a wider box shows more ground instead of stretching it. In a
  // 200 x 200 box with size 50 the unit is 2, and a point 10 right and 20 up from the centre lands
  // at (120, 60).
  float unit = box.height / (2 * size);
  return {box.x + box.width / 2 + (p.x - cx) * unit, box.y + box.height / 2 - (p.z - cz) * unit};
}

void RouteMinMap::OnPaint(engine::render::Painter& painter, engine::Rect box) {
  painter.PushClip(box);
  if (mapCamera) painter.FillRoundedRect(box, 0, mapCamera->background);
  // A stretch is seen when both of its points are raised above the ground.
  for (auto* t : traces) {
    if (!t) continue;
    const auto& pts = t->render.points;
    float width = (t->render.startWidth + t->render.endWidth) / 2;
    engine::Color c{t->render.color.r * t->render.gradient.r, t->render.color.g * t->render.gradient.g,
                    t->render.color.b * t->render.gradient.b, t->render.color.a * t->render.gradient.a};
    std::vector<Vector2> run;
    auto flush = [&] {
      if (run.size() >= 2) painter.Polyline(run, c, width);
      run.clear();
    };
    for (size_t i = 0; i < pts.size(); ++i) {
      // This test relies on kHiddenHeight being at most 0 and kShownHeight above it. If points 0
      // to 2 and 5 are raised, the first three make one line and the lone point 5 is dropped.
      if (pts[i].y > 0) {
        run.push_back(ToBox(pts[i], box));
      } else {
        flush();
      }
    }
    // Draws the run that reaches the last point, which no hidden point has ended.
    flush();
  }
  float r = std::max(3.0f, box.height / 40);
  // The end mark goes first, so the start mark and its pointer stay on top where a route ends at
  // its start.
  if (endIcon && endIcon->activeInHierarchy()) {
    Vector2 at = ToBox(endIcon->transform().localPosition(), box);
    painter.FillCircle(at, r, kEndColor);
  }
  if (startIcon && startIcon->activeInHierarchy()) {
    Vector2 at = ToBox(startIcon->transform().localPosition(), box);
    painter.FillCircle(at, r, kStartColor);
    Vector3 f = startIcon->transform().localRotation() * Vector3::Forward();
    // World z points up the picture while screen y runs down, hence the minus, as in ToBox.
    Vector2 tip{at.x + f.x * r * 2.2f, at.y - f.z * r * 2.2f};
    painter.Line(at, tip, kStartColor, std::max(1.5f, r / 2));
  }
  painter.PopClip();
}

// Paints straight through OnPaint, so the picture needs neither a target texture nor a
// PreviewCamera update.
engine::Image RouteMinMap::RenderPicture(int width, int height) {
  return PreviewPicture::Draw(width, height, [this](engine::render::Painter& p, engine::Rect box) { OnPaint(p, box); });
}

}  // namespace quorin

namespace quorin {

std::string RouteMinMap::RenderPng(int width, int height) {
  return PreviewPicture::DrawPng(width, height, [this](engine::render::Painter& p, engine::Rect box) { OnPaint(p, box); });
}

}  // namespace quorin
