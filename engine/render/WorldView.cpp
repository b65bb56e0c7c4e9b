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
  // The sky as bands of a gradient from its colour at the top to a pale haze at the horizon
  // (solid bands fill far faster than a per-pixel gradient).
  constexpr int kBands = 32;
  float bandH = (horizon - screen.y) / kBands;
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);  // whole-pixel rectangles fill at memory speed
  for (int b = 0; b < kBands && bandH > 0; ++b) {
    float t = (static_cast<float>(b) + 0.5f) / kBands;
    cairo_set_source_rgb(cr, Lerp(this->sky.r * 0.75f, 0.82f, t), Lerp(this->sky.g * 0.8f, 0.9f, t),
                         Lerp(this->sky.b, 0.97f, t));
    cairo_rectangle(cr, screen.x, screen.y + bandH * static_cast<float>(b), screen.width, bandH + 0.5f);
    cairo_fill(cr);
  }
  cairo_set_source_rgba(cr, ground.r, ground.g, ground.b, ground.a);
  cairo_rectangle(cr, screen.x, horizon, screen.width, screen.y + screen.height - horizon);
  cairo_fill(cr);
  cairo_restore(cr);

  // Road ribbons, far to near: each stretch wholly in front of the camera is one polygon (its
  // left edge out, its right edge back) with its kerbs; pieces cut by the near plane are drawn
  // one by one.
  struct Piece {
    std::vector<Vector2> points;
    std::vector<Vector2> leftKerb, rightKerb;
    float depth = 0;
  };
  std::vector<Piece> pieces;
  for (const WorldRoad& r : roads) {
    size_t n = std::min(r.centre.size(), r.right.size());
    if (n < 2) continue;
    std::vector<Vector3> left(n), right(n);
    for (size_t i = 0; i < n; ++i) {
      Vector3 side = (r.right[i] - r.centre[i]).Normalized() * (r.width / 2);
      left[i] = camera.ToView(r.centre[i] - side);
      right[i] = camera.ToView(r.centre[i] + side);
    }
    auto inFront = [&](size_t i) {
      return left[i].z >= camera.nearClipPlane && right[i].z >= camera.nearClipPlane;
    };
    auto tooFar = [&](size_t i) {
      return left[i].z > camera.farClipPlane && right[i].z > camera.farClipPlane;
    };
    size_t i = 0;
    while (i + 1 < n) {
      if (inFront(i) && inFront(i + 1) && !(tooFar(i) && tooFar(i + 1))) {
        size_t j = i + 1;
        while (j + 1 < n && inFront(j + 1) && !(tooFar(j) && tooFar(j + 1))) ++j;
        Piece p;
        float depth = 0;
        for (size_t k = i; k <= j; ++k) {
          Vector2 l = camera.ViewToScreen(left[k], screen), rr = camera.ViewToScreen(right[k], screen);
          // Far away many key points fall on one pixel: keep one point per two pixels or so.
          if (k != i && k != j && (l - p.leftKerb.back()).Magnitude() < 2 && (rr - p.rightKerb.back()).Magnitude() < 2)
            continue;
          p.leftKerb.push_back(l);
          p.rightKerb.push_back(rr);
          depth += left[k].z + right[k].z;
        }
        p.depth = depth / static_cast<float>(2 * p.leftKerb.size());
        p.points = p.leftKerb;
        p.points.insert(p.points.end(), p.rightKerb.rbegin(), p.rightKerb.rend());
        pieces.push_back(std::move(p));
        i = j;
        continue;
      }
      float zmax = std::max({left[i].z, right[i].z, left[i + 1].z, right[i + 1].z});
      if (zmax >= camera.nearClipPlane && !(tooFar(i) && tooFar(i + 1))) {
        auto poly = ClipNear({left[i], right[i], right[i + 1], left[i + 1]}, camera.nearClipPlane);
        if (poly.size() >= 3) {
          Piece p;
          float depth = 0;
          for (const Vector3& v : poly) {
            p.points.push_back(camera.ViewToScreen(v, screen));
            depth += v.z;
          }
          p.depth = depth / static_cast<float>(poly.size());
          pieces.push_back(std::move(p));
        }
      }
      ++i;
    }
  }
  std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.depth > b.depth; });
  Color edge{0.9f, 0.9f, 0.88f, 1};
  cairo_save(cr);
  cairo_set_line_width(cr, 1.0);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_FAST);  // big ribbons: the quicker edge smoothing is plenty
  for (const Piece& p : pieces) {
    // Cut pieces are outlined in the road's colour too, so that they leave no seam.
    cairo_move_to(cr, p.points[0].x, p.points[0].y);
    for (size_t k = 1; k < p.points.size(); ++k) cairo_line_to(cr, p.points[k].x, p.points[k].y);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, road.r, road.g, road.b, road.a);
    if (p.leftKerb.empty()) {  // a cut piece beside a stretch
      cairo_fill_preserve(cr);
      cairo_stroke(cr);
    } else {
      cairo_fill(cr);
    }
    if (!p.leftKerb.empty()) {
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
      painter.Polyline(p.leftKerb, edge, 2);
      painter.Polyline(p.rightKerb, edge, 2);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      cairo_set_line_width(cr, 1.0);
    }
  }
  cairo_restore(cr);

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
    st.size = std::round(std::clamp(radius * 0.9f, 13.0f, 22.0f));  // whole sizes keep the glyph cache warm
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
