/*
 * Draws shapes, icon glyphs and text with Cairo into an ARGB32 surface that the canvas owns, and
 * hands the result out as an Image. The drawing calls share the one context, so later ones paint
 * over earlier ones, and each sets its own colour or gradient before it fills or strokes. Glyph
 * work and the teardown of the context run under FontLibrary::GlyphLock. ToImage goes through
 * SurfaceCache, which turns Cairo's premultiplied pixels back into plain RGBA.
 */
#include "engine/render/ArtCanvas.h"

#include <cairo.h>

#include <algorithm>
#include <vector>
#include <cmath>
#include <cstddef>

#include "engine/render/CairoPainter.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/IconFont.h"
#include "engine/ui/Font.h"
#include "engine/text/Utf8.h"

namespace quorin::engine::render {
namespace {
constexpr double kPi = 3.14159265358979323846;

void RoundedPath(cairo_t* cr, Rect r, float radius) {
  // The radius stops at half the shorter side: a 100 x 40 box with radius 30 gets 20 and becomes a
  // pill.
  double rad = std::clamp<double>(radius, 0, std::min(r.width, r.height) / 2);
  // Forgets the current point, so no line runs in from an earlier path. The straight edges need no
  // calls, as cairo_arc joins its start to the end of the previous arc.
  cairo_new_sub_path(cr);
  cairo_arc(cr, r.x + r.width - rad, r.y + rad, rad, -kPi / 2, 0);
  cairo_arc(cr, r.x + r.width - rad, r.y + r.height - rad, rad, 0, kPi / 2);
  cairo_arc(cr, r.x + rad, r.y + r.height - rad, rad, kPi / 2, kPi);
  cairo_arc(cr, r.x + rad, r.y + rad, rad, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

void AddStop(cairo_pattern_t* p, double at, Color c) { cairo_pattern_add_color_stop_rgba(p, at, c.r, c.g, c.b, c.a); }

// Writes UTF-8 of one code point.
std::string Utf8(char32_t cp) {
  std::string s;
  engine::Utf8::Append(s, cp);
  return s;
}
}  // namespace

// Sizes are held to 1..4096, so a zero or negative one still gives a one-pixel board, and width()
// may differ from what was asked.
ArtCanvas::ArtCanvas(int width, int height)
    : width_(std::clamp(width, 1, 4096)), height_(std::clamp(height, 1, 4096)) {
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
  cr_ = cairo_create(surface_);
}

ArtCanvas::~ArtCanvas() {
  std::lock_guard lock(FontLibrary::GlyphLock());  // it may let go of the last use of a font size
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

void ArtCanvas::Source(Color c) { cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a); }

void ArtCanvas::FillRoundedRect(Rect box, float radius, Color top, Color bottom) {
  RoundedPath(cr_, box, radius);
  // The gradient runs in canvas coordinates, so it has to start at the box's own top edge rather
  // than at 0.
  cairo_pattern_t* p = cairo_pattern_create_linear(0, box.y, 0, box.y + box.height);
  AddStop(p, 0, top);
  AddStop(p, 1, bottom);
  cairo_set_source(cr_, p);
  cairo_fill(cr_);
  // The context holds its own reference to the source, so this drops just the local one.
  cairo_pattern_destroy(p);
}

void ArtCanvas::StrokeRoundedRect(Rect box, float radius, Color color, float width) {
  RoundedPath(cr_, box, radius);
  Source(color);
  cairo_set_line_width(cr_, width);
  cairo_stroke(cr_);
}

void ArtCanvas::FillCircle(Vector2 c, float radius, Color inner, Color outer) {
  cairo_new_path(cr_);
  cairo_arc(cr_, c.x, c.y, radius, 0, 2 * kPi);
  // The inner colour starts 0.3 of the radius above the centre, which lights the disc from the
  // top: at radius 60 that is 18 pixels up.
  cairo_pattern_t* p = cairo_pattern_create_radial(c.x, c.y - radius * 0.3, 0, c.x, c.y, radius);
  AddStop(p, 0, inner);
  AddStop(p, 1, outer);
  cairo_set_source(cr_, p);
  cairo_fill(cr_);
  cairo_pattern_destroy(p);
}

void ArtCanvas::StrokeCircle(Vector2 c, float radius, Color color, float width) {
  cairo_new_path(cr_);
  cairo_arc(cr_, c.x, c.y, radius, 0, 2 * kPi);
  Source(color);
  cairo_set_line_width(cr_, width);
  cairo_stroke(cr_);
}

void ArtCanvas::FillPolygon(const std::vector<Vector2>& points, Color color) {
  if (points.size() < 3) return;
  cairo_new_path(cr_);
  cairo_move_to(cr_, points[0].x, points[0].y);
  for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr_, points[i].x, points[i].y);
  cairo_close_path(cr_);
  Source(color);
  cairo_fill(cr_);
}

bool ArtCanvas::Icon(const std::string& name, Rect box, Color color) {
  IconFont* icons = IconFont::Get();
  // Zero stands for both a missing font and an unknown name, and is turned away before the lock is
  // taken.
  char32_t cp = icons ? icons->CodePoint(name) : 0;
  if (!cp) return false;
  std::lock_guard lock(FontLibrary::GlyphLock());
  cairo_save(cr_);
  cairo_set_font_face(cr_, icons->CairoFace());
  // The icons fill their em square: size the em to the box and centre the glyph's ink.
  double size = std::min(box.width, box.height);
  cairo_set_font_size(cr_, size);
  std::string s = Utf8(cp);
  cairo_text_extents_t ext;
  cairo_text_extents(cr_, s.c_str(), &ext);
  if (ext.width > 0 && ext.height > 0) {
    // Shrinks glyphs whose ink overflows the box and never enlarges them: ink 100 wide in an 80 x
    // 80 box gives k = 0.8 and size 64. The extents are measured again because the bearings used
    // below change with the size.
    double k = std::min(box.width / ext.width, box.height / ext.height);
    if (k < 1) {
      size *= k;
      cairo_set_font_size(cr_, size);
      cairo_text_extents(cr_, s.c_str(), &ext);
    }
  }
  // The bearings are the offsets from the pen origin to the ink, so subtracting them centres the
  // ink and not the advance box.
  double x = box.x + (box.width - ext.width) / 2 - ext.x_bearing;
  double y = box.y + (box.height - ext.height) / 2 - ext.y_bearing;
  Source(color);
  cairo_move_to(cr_, x, y);
  cairo_show_text(cr_, s.c_str());
  cairo_restore(cr_);
  return true;
}

void ArtCanvas::Text(const std::string& text, Rect box, float size, Color color, bool bold) {
  FontLibrary* fonts = FontLibrary::Get();
  // Written as a negation so that a NaN size is refused too.
  if (!fonts || text.empty() || !(size > 0)) return;
  // Shaped as the pages' texts are: each character from the face that has it (Chinese from the
  // fallback face), narrowed to the box.
  std::shared_ptr<const ShapedLine> line = fonts->Shape(text, bold);
  if (!line || line->glyphs.empty()) return;
  // Shaped widths are per unit of size: width 5 at size 20 takes 100 pixels, so an 80 pixel box
  // brings the size down to 16.
  if (line->width * size > box.width && line->width > 0) size = box.width / line->width;
  const double x0 = box.x + (box.width - line->width * size) / 2;
  // The baseline that centres ascent plus descent: with 0.9 and 0.2 at size 20 it lies 7 pixels
  // below the middle of the box.
  const double y0 = box.y + box.height / 2 + size * (fonts->Ascent() - fonts->Descent()) / 2;
  std::lock_guard lock(FontLibrary::GlyphLock());
  cairo_save(cr_);
  Source(color);
  std::vector<cairo_glyph_t> run;
  int runFace = -1;
  // Draws the glyphs gathered so far with their one face. A face that cannot be had drops its run,
  // and the rest of the line still draws.
  auto flush = [&] {
    if (run.empty()) return;
    if (cairo_font_face_t* face = fonts->CairoFace(runFace)) {
      cairo_set_font_face(cr_, face);
      cairo_set_font_size(cr_, size);
      cairo_show_glyphs(cr_, run.data(), static_cast<int>(run.size()));
    }
    run.clear();
  };
  for (const ShapedGlyph& g : line->glyphs) {
    if (g.glyph == 0) continue;  // no face has it
    if (g.face != runFace) {
      flush();
      runFace = g.face;
    }
    run.push_back({g.glyph, x0 + g.x * size, y0 + g.y * size});
  }
  flush();
  cairo_restore(cr_);
}

Image ArtCanvas::ToImage() const { return SurfaceCache::ToImage(surface_); }

Color ArtCanvas::NameColour(const std::string& name, float low, float span) {
  // 32-bit FNV-1a, whose unsigned wrap-around is intended. The cast to unsigned char keeps the
  // result the same where plain char is signed.
  uint32_t h = 2166136261u;
  for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  // Hue in sixths of the colour wheel: a remainder of 90 gives 1.5, so x is 0.5 and row 1 yields
  // (0.5, 1, 0). With low 0.2 and span 0.6 the colour is (0.5, 0.8, 0.2).
  float hue = static_cast<float>(h % 360) / 60.0f;
  float x = 1 - std::abs(std::fmod(hue, 2.0f) - 1);
  const float rgb[6][3] = {{1, x, 0}, {x, 1, 0}, {0, 1, x}, {0, x, 1}, {x, 0, 1}, {1, 0, x}};
  const float* c = rgb[static_cast<int>(hue) % 6];
  return {low + span * c[0], low + span * c[1], low + span * c[2], 1};
}

}  // namespace quorin::engine::render
