// The Painter over a Cairo context: anti-aliased shapes, tinted pictures and text laid out with
// the text widgets' own metrics (ui::Font), glyphs from the DejaVu faces of the FontLibrary.
//
//   render::CairoPainter painter(cr, 1.0f, 1.0f);     // screen units to pixels
//   painter.FillRoundedRect({10, 10, 200, 60}, 8, {0.2f, 0.2f, 0.2f, 1});
//   painter.Text("Ride on", {10, 10, 200, 60}, style);
//
// Main thread only; the context belongs to the caller.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "engine/image/Texture2D.h"
#include "engine/render/Painter.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace quorin::engine::render {

// Cairo surfaces of textures, converted once per texture revision and tint.
class SurfaceCache {
 public:
  ~SurfaceCache();
  // A premultiplied surface of `texture` with its colours multiplied by `tint`.
  cairo_surface_t* Get(const std::shared_ptr<Texture2D>& texture, Color tint);
  // A new surface of a picture (the caller destroys it).
  static cairo_surface_t* FromImage(const Image& image, Color tint);
  // The RGBA picture of an ARGB32 image surface (its colours un-premultiplied).
  static Image ToImage(cairo_surface_t* surface);
  void Clear();
  // Texture streaming: while on, the pictures held stay within `budgetMB`; a texture that does
  // not fit is held at a smaller mip (half the size per level, at most `maxReduction` levels).
  // Drawing is unchanged: a reduced surface stands for its whole texture.
  void SetStreaming(bool on, float budgetMB, int maxReduction);
  // Bytes of the pictures held now.
  size_t HeldBytes() const { return heldBytes_; }
  // The mip levels a surface of this cache is reduced by (0 for any other surface).
  static int Reduction(cairo_surface_t* surface);

 private:
  struct Entry {
    std::weak_ptr<Texture2D> texture;
    uint64_t revision = 0;
    cairo_surface_t* surface = nullptr;
  };
  std::map<std::pair<const Texture2D*, uint32_t>, Entry> entries_;
  bool streaming_ = false;
  size_t budgetBytes_ = 0;
  int maxReduction_ = 0;
  size_t heldBytes_ = 0;
};

class CairoPainter : public Painter {
 public:
  // Draws into `cr`; screen units are scaled by (scaleX, scaleY) to pixels.
  CairoPainter(cairo_t* cr, float scaleX, float scaleY);
  ~CairoPainter() override;

  void Line(Vector2 a, Vector2 b, Color color, float width) override;
  void Polyline(const std::vector<Vector2>& points, Color color, float width, bool closed = false) override;
  void FillPolygon(const std::vector<Vector2>& points, Color color) override;
  void Arc(Vector2 centre, float radius, float startDeg, float endDeg, Color color, float width) override;
  void Ring(Vector2 centre, float innerRadius, float outerRadius, float startDeg, float endDeg, Color color) override;
  void FillCircle(Vector2 centre, float radius, Color color) override;
  void StrokeCircle(Vector2 centre, float radius, Color color, float width) override;
  void FillRoundedRect(Rect box, float radius, Color color) override;
  void StrokeRoundedRect(Rect box, float radius, Color color, float width) override;
  void DrawImage(const Image& image, Rect box, Color tint = Color::White()) override;
  void Text(const std::string& text, Rect box, const TextStyle& style) override;
  void PushClip(Rect box) override;
  void PopClip() override;

  // Text measured and laid out with `font` (the widget's), in `box`; `shiftX` moves each drawn
  // character (in drawing order) sideways by its entry; `colours` gives each code point of
  // `text` its own colour (rich-text colour tags).
  void TextWithFont(const ui::Font& font, const std::string& text, Rect box, const TextStyle& style,
                    const std::vector<float>* shiftX = nullptr, const std::vector<Color>* colours = nullptr);
  // A part of a surface (`src` in its pixels) stretched over `box`.
  void DrawSurface(cairo_surface_t* surface, Rect src, Rect box);
  // Multiplies everything drawn until PopAlpha by `alpha` (as one layer).
  void PushAlpha();
  void PopAlpha(float alpha);
  // Ends a layer begun with PushAlpha by showing it through the alpha of a surface part (`src`
  // in its pixels) stretched over `box` (a mask's picture).
  void PopMasked(cairo_surface_t* mask, Rect src, Rect box);
  cairo_t* context() const { return cr_; }

 private:
  void SetColor(Color c);
  cairo_t* cr_;
};

}  // namespace quorin::engine::render
