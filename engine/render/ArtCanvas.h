// A small drawing board for the app's own pictures (icons, button backgrounds, frames, badges,
// medals, flags, avatars): shapes with plain or gradient fills, outlines, icon glyphs of the
// IconFont and text in DejaVu Sans, drawn with Cairo into a picture of its own.
//
//   render::ArtCanvas art(128, 128);
//   art.FillCircle({64, 64}, 60, {0.95f, 0.75f, 0.2f, 1}, {0.7f, 0.45f, 0.05f, 1});
//   art.Icon("trophy", {24, 24, 80, 80}, engine::Color::White());
//   engine::Image picture = art.ToImage();
//
// Plain value; one thread at a time.
#pragma once

#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/image/Image.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace quorin::engine::render {

class ArtCanvas {
 public:
  // A transparent board of `width` x `height` pixels (origin top-left, y down).
  ArtCanvas(int width, int height);
  ~ArtCanvas();
  ArtCanvas(const ArtCanvas&) = delete;
  ArtCanvas& operator=(const ArtCanvas&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  // A rounded rectangle filled from `top` at its top edge to `bottom` at its bottom edge.
  void FillRoundedRect(Rect box, float radius, Color top, Color bottom);
  void FillRoundedRect(Rect box, float radius, Color color) { FillRoundedRect(box, radius, color, color); }
  void StrokeRoundedRect(Rect box, float radius, Color color, float width);
  // A disc filled from `inner` at its centre to `outer` at its edge.
  void FillCircle(Vector2 centre, float radius, Color inner, Color outer);
  void FillCircle(Vector2 centre, float radius, Color color) { FillCircle(centre, radius, color, color); }
  void StrokeCircle(Vector2 centre, float radius, Color color, float width);
  void FillPolygon(const std::vector<Vector2>& points, Color color);
  // A named icon of the IconFont fitted into `box`; false when the icon font or the name is
  // missing (nothing drawn).
  bool Icon(const std::string& name, Rect box, Color color);
  // One line of text centred in `box` at `size` pixels, shrunk to fit its width.
  void Text(const std::string& text, Rect box, float size, Color color, bool bold = true);
  // The board as an RGBA picture.
  Image ToImage() const;
  // A stable colour for a name (its hash picks the hue); each channel lies in
  // [low, low + span], so callers choose how light or deep the colours are.
  static Color NameColour(const std::string& name, float low, float span);

 private:
  void Source(Color c);
  int width_, height_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

}  // namespace quorin::engine::render
