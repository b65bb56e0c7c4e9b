/*
 * Projects registered world-space lines to the screen and strokes them with one width each, or
 * hands their world points to a callback. A line joins a shared registry when constructed and
 * leaves it when destroyed, so both passes see the living lines in the order they were built.
 * DrawAll and ForEachDrawn apply the same tests of activity, point count and layer, and a change
 * to one has to be made in the other to keep them in agreement.
 */
#include "engine/render/LineRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/CairoPainter.h"
#include "engine/render/Camera.h"

namespace quorin::engine::render {
namespace {
std::vector<LineRenderer*>& Registry() {
  static std::vector<LineRenderer*> all;
  return all;
}
}  // namespace

LineRenderer::LineRenderer() { Registry().push_back(this); }

LineRenderer::~LineRenderer() {
  auto& all = Registry();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void LineRenderer::DrawAll(CairoPainter& painter, const Camera& camera, Rect screen) {
  // Pixels per world unit, at depth 1 for a perspective camera: a 100 px high screen gives 50 at
  // 90 degrees, or 10 with an orthographicSize of 5.
  const float f = camera.orthographic ? screen.height / 2 / std::max(camera.orthographicSize, 1e-3f)
                                      : screen.height / 2 / std::tan(std::clamp(camera.fieldOfView, 1.0f, 179.0f) * kDeg2Rad / 2);
  for (LineRenderer* line : Registry()) {
    GameObject* go = line->gameObject();
    if (!go || !line->IsActiveAndEnabled() || line->positions.size() < 2) continue;
    // The range test comes first because shifting by a negative or too large count is undefined.
    if (go->layer < 0 || go->layer > 31 || !(camera.cullingMask & (1 << go->layer))) continue;
    std::vector<Vector2> pts;
    pts.reserve(line->positions.size());
    float depth = 0;
    for (const Vector3& p : line->positions) {
      Vector3 w = line->useWorldSpace ? p : go->transform().TransformPoint(p);
      Vector2 s;
      float d = 0;
      if (!camera.WorldToScreen(w, screen, &s, &d)) continue;  // behind the camera
      pts.push_back(s);
      depth += d;
    }
    if (pts.size() < 2) continue;
    const float worldWidth = (line->startWidth + line->endWidth) / 2;
    // The mean depth of the kept points sets one width for the whole line: f = 50, width 2 and
    // mean depth 10 give 10 px.
    const float px = camera.orthographic ? worldWidth * f : worldWidth * f / std::max(depth / static_cast<float>(pts.size()), 1e-3f);
    painter.Polyline(pts, line->color, std::max(1.0f, px));
  }
}

void LineRenderer::ForEachDrawn(
    const Camera& camera, const std::function<void(const LineRenderer& line, const std::vector<Vector3>& points)>& each) {
  std::vector<Vector3> points;
  for (LineRenderer* line : Registry()) {
    GameObject* go = line->gameObject();
    if (!go || !line->IsActiveAndEnabled() || line->positions.size() < 2) continue;
    if (go->layer < 0 || go->layer > 31 || !(camera.cullingMask & (1 << go->layer))) continue;
    points.clear();
    for (const Vector3& p : line->positions) points.push_back(line->useWorldSpace ? p : go->transform().TransformPoint(p));
    // `points` is one buffer refilled for the next line, so a callback that keeps the points must
    // copy them. It must not create or destroy lines either, as that changes the registry being
    // walked.
    each(*line, points);
  }
}

}  // namespace quorin::engine::render
