#include "engine/render/WorldView.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "engine/render/CairoPainter.h"
#include "engine/ui/Font.h"

namespace quorin::engine::render {
namespace {

struct Quad {
  std::vector<Vector2> points;
  float depth = 0;
};

// Clips a polygon in view space to z >= nearZ.
std::vector<Vector3> ClipNear(const std::vector<Vector3>& poly, float nearZ) {
  std::vector<Vector3> out;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Vector3& a = poly[i];
    const Vector3& b = poly[(i + 1) % poly.size()];
    bool ain = a.z >= nearZ, bin = b.z >= nearZ;
    if (ain) out.push_back(a);
    if (ain != bin) {
      float t = (nearZ - a.z) / (b.z - a.z);
      out.push_back(Vector3::Lerp(a, b, t));
    }
  }
  return out;
}

Color Darker(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

}  // namespace

void WorldView::Draw(CairoPainter& painter, const Camera& camera, Rect screen) const {
  cairo_t* cr = painter.context();
  const Transform& t = camera.gameObject()->transform();
  // Sky above the horizon, ground below it.
  Vector3 fwd = t.Rotation() * Vector3::Forward();
  Vector3 flat{fwd.x, 0, fwd.z};
  float horizon = screen.y + screen.height / 2;
  if (flat.SqrMagnitude() > 1e-8f) {
    Vector3 v = camera.ToView(t.Position() + flat.Normalized() * 1e6f);
    if (v.z > 0) horizon = camera.ViewToScreen(v, screen).y;
  } else {
    horizon = fwd.y < 0 ? screen.y : screen.y + screen.height;
  }
  horizon = std::clamp(horizon, screen.y, screen.y + screen.height);
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, screen.y, 0, std::max(horizon, screen.y + 1));
  cairo_pattern_add_color_stop_rgb(sky, 0, this->sky.r * 0.75, this->sky.g * 0.8, this->sky.b);
  cairo_pattern_add_color_stop_rgb(sky, 1, 0.82, 0.9, 0.97);
  cairo_rectangle(cr, screen.x, screen.y, screen.width, horizon - screen.y);
  cairo_set_source(cr, sky);
  cairo_fill(cr);
  cairo_pattern_destroy(sky);
  painter.FillPolygon({{screen.x, horizon}, {screen.x + screen.width, horizon},
                       {screen.x + screen.width, screen.y + screen.height}, {screen.x, screen.y + screen.height}},
                      ground);

  // Road ribbons, far to near.
  std::vector<Quad> quads;
  std::vector<Quad> edges;
  for (const WorldRoad& r : roads) {
    size_t n = std::min(r.centre.size(), r.right.size());
    if (n < 2) continue;
    std::vector<Vector3> left(n), right(n);
    for (size_t i = 0; i < n; ++i) {
      Vector3 side = (r.right[i] - r.centre[i]).Normalized() * (r.width / 2);
      left[i] = camera.ToView(r.centre[i] - side);
      right[i] = camera.ToView(r.centre[i] + side);
    }
    for (size_t i = 0; i + 1 < n; ++i) {
      float zmax = std::max({left[i].z, right[i].z, left[i + 1].z, right[i + 1].z});
      float zmin = std::min({left[i].z, right[i].z, left[i + 1].z, right[i + 1].z});
      if (zmax < camera.nearClipPlane || zmin > camera.farClipPlane) continue;
      auto poly = ClipNear({left[i], right[i], right[i + 1], left[i + 1]}, camera.nearClipPlane);
      if (poly.size() < 3) continue;
      Quad q;
      float depth = 0;
      for (const Vector3& p : poly) {
        q.points.push_back(camera.ViewToScreen(p, screen));
        depth += p.z;
      }
      q.depth = depth / static_cast<float>(poly.size());
      quads.push_back(std::move(q));
    }
  }
  std::sort(quads.begin(), quads.end(), [](const Quad& a, const Quad& b) { return a.depth > b.depth; });
  Color edge{0.9f, 0.9f, 0.88f, 1};
  cairo_set_line_width(cr, 1.0);
  for (const Quad& q : quads) {
    // Filled and outlined in the road's colour, so that neighbouring pieces leave no seam.
    cairo_move_to(cr, q.points[0].x, q.points[0].y);
    for (size_t i = 1; i < q.points.size(); ++i) cairo_line_to(cr, q.points[i].x, q.points[i].y);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, road.r, road.g, road.b, road.a);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
    // Both long edges as kerb lines (points 0-3 and 1-2 of an unclipped quad).
    if (q.points.size() == 4) {
      float w = std::clamp(300.0f / std::max(q.depth, 1.0f), 0.5f, 3.0f);
      painter.Line(q.points[0], q.points[3], edge, w);
      painter.Line(q.points[1], q.points[2], edge, w);
    }
  }

  // Riders, far to near, with their name tags.
  std::vector<WorldRider> list;
  if (riders) riders(list);
  struct Shown {
    const WorldRider* rider;
    Vector2 at;
    float depth;
  };
  std::vector<Shown> shown;
  for (const WorldRider& r : list) {
    Vector2 p;
    float d = 0;
    if (camera.WorldToScreen(r.position + Vector3{0, 1.2f, 0}, screen, &p, &d) && d <= camera.farClipPlane)
      shown.push_back({&r, p, d});
  }
  std::sort(shown.begin(), shown.end(), [](const Shown& a, const Shown& b) { return a.depth > b.depth; });
  float f = screen.height / 2 / std::tan(camera.fieldOfView * kDeg2Rad / 2);
  for (const Shown& s : shown) {
    const WorldRider& r = *s.rider;
    float radius = std::clamp(0.7f * f / s.depth, 5.0f, 42.0f);
    Color c = r.own ? ownMarker : r.bot ? botMarker : riderMarker;
    painter.FillCircle(s.at, radius, c);
    painter.StrokeCircle(s.at, radius, r.own ? Color::White() : Darker(c, 0.6f), r.own ? 3.0f : 1.5f);
    if (r.name.empty()) continue;
    TextStyle st;
    st.size = std::clamp(radius * 0.9f, 13.0f, 22.0f);
    st.bold = r.own;
    st.alignment = ui::TextAnchor::MiddleCenter;
    st.wrap = false;
    st.color = Color::White();
    float w = ui::Font::Default().MeasureWidth(r.name, st.size, st.bold) + st.size;
    float h = st.size * 1.5f;
    Rect tag{s.at.x - w / 2, s.at.y - radius - 6 - h, w, h};
    painter.FillRoundedRect(tag, h / 2, r.own ? Color{0.85f, 0.3f, 0.18f, 0.9f} : Color{0, 0, 0, 0.6f});
    painter.Text(r.name, tag, st);
  }
}

}  // namespace quorin::engine::render
