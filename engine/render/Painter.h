// The drawing interface of components that draw themselves (charts, the mini-map, the
// elevation strip, previews): lines, polylines, filled areas, arcs and rings, circles, rounded
// rectangles, pictures and text. Coordinates are screen units (the canvas screen size), with the
// origin at the top-left corner and y growing downwards; angles are degrees clockwise from
// the positive x axis.
//
//   class PowerChart : public engine::Component, public render::Paintable {
//     void OnPaint(render::Painter& p, engine::Rect box) override {
//       p.Polyline(points, {1, 0.4f, 0.3f, 1}, 2);
//       p.Text("200 W", box, {.size = 14, .color = engine::Color::White()});
//     }
//   };
//
// Main thread only. The renderer calls OnPaint with the object's rectangle in the same units,
// inside the masks and canvas-group alpha of the object.
#pragma once

#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/image/Image.h"
#include "engine/ui/Text.h"

namespace quorin::engine::render {

struct TextStyle {
  float size = 14;
  Color color = Color::White();
  bool bold = false;
  bool italic = false;
  ui::TextAnchor alignment = ui::TextAnchor::UpperLeft;
  bool wrap = true;         // wrap at the box width; false: lines overflow it
  float lineSpacing = 1;    // times the font's line height
};

class Painter {
 public:
  virtual ~Painter() = default;
  virtual void Line(Vector2 a, Vector2 b, Color color, float width) = 0;
  virtual void Polyline(const std::vector<Vector2>& points, Color color, float width, bool closed = false) = 0;
  // A filled polygon (even-odd rule).
  virtual void FillPolygon(const std::vector<Vector2>& points, Color color) = 0;
  // An arc stroke from `startDeg` to `endDeg`.
  virtual void Arc(Vector2 centre, float radius, float startDeg, float endDeg, Color color, float width) = 0;
  // A filled ring sector between two radii (a full ring for 0..360).
  virtual void Ring(Vector2 centre, float innerRadius, float outerRadius, float startDeg, float endDeg,
                    Color color) = 0;
  virtual void FillCircle(Vector2 centre, float radius, Color color) = 0;
  virtual void StrokeCircle(Vector2 centre, float radius, Color color, float width) = 0;
  virtual void FillRoundedRect(Rect box, float radius, Color color) = 0;
  virtual void StrokeRoundedRect(Rect box, float radius, Color color, float width) = 0;
  // A picture scaled into `box`, its colours multiplied by `tint`.
  virtual void DrawImage(const Image& image, Rect box, Color tint = Color::White()) = 0;
  // Text laid out in `box` as a text widget with the same style would be.
  virtual void Text(const std::string& text, Rect box, const TextStyle& style) = 0;
  // Clips what follows to `box` (intersected with the current clip) until PopClip.
  virtual void PushClip(Rect box) = 0;
  virtual void PopClip() = 0;
};

// A component that draws itself through a Painter.
class Paintable {
 public:
  virtual ~Paintable() = default;
  virtual void OnPaint(Painter& painter, Rect box) = 0;
  // True when it draws in place of its object's own graphic (which still takes taps and keeps
  // its colour, but is not drawn as such).
  virtual bool ReplacesGraphic() const { return false; }
};

}  // namespace quorin::engine::render
