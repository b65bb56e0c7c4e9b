/*
 * Paints shapes, pictures and text on a Cairo context lent by the caller, and caches textures as
 * tinted Cairo surfaces. SurfaceCache converts between straight RGBA and Cairo's premultiplied
 * ARGB32, and when streaming it may store a texture at reduced size, noting the reduction on the
 * surface itself. DrawSurface and PopMasked read that note, so callers go on giving source
 * rectangles in full-size texture pixels. The painter saves the context when made and restores it
 * when destroyed, so clips and layers pushed in between must be popped in reverse order first.
 */
#include "engine/render/CairoPainter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "engine/render/FontLibrary.h"
#include "engine/text/Utf8.h"

namespace quorin::engine::render {
namespace {
constexpr double kPi = 3.14159265358979323846;
double Rad(float deg) { return deg * kPi / 180.0; }

// Rounds the tint to 8 bits a channel for the cache key, so tints that round alike share a
// surface: (1, 0.5, 0, 1) packs to 0xFF8000FF.
uint32_t PackTint(Color c) {
  auto b = [](float v) { return static_cast<uint32_t>(std::lround(Clamp01(v) * 255)); };
  return b(c.r) << 24 | b(c.g) << 16 | b(c.b) << 8 | b(c.a);
}

// Cairo tells user data apart by the key's address, so the contents do not matter but there must
// be just this one object.
const cairo_user_data_key_t kReductionKey{};

size_t SurfaceBytes(cairo_surface_t* s) {
  return static_cast<size_t>(cairo_image_surface_get_stride(s)) * static_cast<size_t>(cairo_image_surface_get_height(s));
}

// The picture at `levels` mips down: each level halves both sides, averaging 2 x 2 pixels.
Image Downsample(const Image& src, int levels) {
  Image cur = src;
  for (int l = 0; l < levels && (cur.width() > 1 || cur.height() > 1); ++l) {
    // An odd side loses its last row or column: 5 pixels become 2, made from the first 4. A side
    // already at 1 stays there while the other goes on halving.
    int w = std::max(1, cur.width() / 2), h = std::max(1, cur.height() / 2);
    Image next(w, h);
    const auto& in = cur.pixels();
    auto& out = next.pixels();
    int cw = cur.width(), ch = cur.height();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 4; ++c) {
          unsigned sum = 0;
          for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) {
              // The clamp matters when a side is 1 pixel long: the missing neighbour is then the
              // same pixel read twice.
              int sx = std::min(2 * x + dx, cw - 1), sy = std::min(2 * y + dy, ch - 1);
              sum += in[(static_cast<size_t>(sy) * static_cast<size_t>(cw) + static_cast<size_t>(sx)) * 4 + static_cast<size_t>(c)];
            }
          out[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 + static_cast<size_t>(c)] =
              static_cast<uint8_t>((sum + 2) / 4);
        }
    cur = std::move(next);
  }
  return cur;
}

// The source rectangle of a texture in the pixels of its (possibly reduced) surface.
Rect InSurface(cairo_surface_t* s, Rect src) {
  int r = SurfaceCache::Reduction(s);
  if (r == 0) return src;
  // At reduction 2 the factor is 0.25, so {64, 32, 128, 128} becomes {16, 8, 32, 32}. The 0.5
  // floor keeps thin sources from shrinking to almost nothing, since callers divide by these
  // sizes.
  float k = 1.0f / static_cast<float>(1 << r);
  return {src.x * k, src.y * k, std::max(src.width * k, 0.5f), std::max(src.height * k, 0.5f)};
}

void RoundedPath(cairo_t* cr, Rect r, float radius) {
  double rad = std::clamp<double>(radius, 0, std::min(r.width, r.height) / 2.0);
  if (rad <= 0) {
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    return;
  }
  cairo_new_sub_path(cr);
  cairo_arc(cr, r.x + r.width - rad, r.y + rad, rad, -kPi / 2, 0);
  cairo_arc(cr, r.x + r.width - rad, r.y + r.height - rad, rad, 0, kPi / 2);
  cairo_arc(cr, r.x + rad, r.y + r.height - rad, rad, kPi / 2, kPi);
  cairo_arc(cr, r.x + rad, r.y + rad, rad, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}
}  // namespace

SurfaceCache::~SurfaceCache() { Clear(); }

Image SurfaceCache::ToImage(cairo_surface_t* surface) {
  // Finishes pending drawing, so that the bytes read below are current.
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
  Image out(width, height);
  const unsigned char* d = cairo_image_surface_get_data(surface);
  const int st = cairo_image_surface_get_stride(surface);
  auto& px = out.pixels();
  for (int y = 0; y < height; ++y) {
    // The stride counts bytes and may exceed width * 4, so the row is found in bytes before the
    // cast to whole pixels.
    const auto* row = reinterpret_cast<const uint32_t*>(d + static_cast<std::ptrdiff_t>(y) * st);
    for (int x = 0; x < width; ++x) {
      uint32_t v = row[x];
      uint32_t a = v >> 24;
      // Undoes the premultiplication, rounding to nearest: 64 under alpha 128 gives (16320 + 64) /
      // 128 = 128. Alpha 0 holds no colour to recover and gives 0.
      auto un = [a](uint32_t c) { return static_cast<uint8_t>(a == 0 ? 0 : std::min<uint32_t>(255, (c * 255 + a / 2) / a)); };
      uint8_t* p = &px[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
      p[0] = un((v >> 16) & 0xFF);
      p[1] = un((v >> 8) & 0xFF);
      p[2] = un(v & 0xFF);
      p[3] = static_cast<uint8_t>(a);
    }
  }
  return out;
}

// Releases the cache's reference to its surfaces, so pointers got earlier from Get must not be
// used after this.
void SurfaceCache::Clear() {
  for (auto& [key, e] : entries_)
    if (e.surface) cairo_surface_destroy(e.surface);
  entries_.clear();
  heldBytes_ = 0;
}

void SurfaceCache::SetStreaming(bool on, float budgetMB, int maxReduction) {
  size_t budget = static_cast<size_t>(std::max(0.0f, budgetMB) * 1024 * 1024);
  int reduction = std::clamp(maxReduction, 0, 8);
  // Unchanged settings return early, so repeating the call does not throw the cache away.
  if (on == streaming_ && budget == budgetBytes_ && reduction == maxReduction_) return;
  streaming_ = on;
  budgetBytes_ = budget;
  maxReduction_ = reduction;
  Clear();  // held pictures are made again under the new budget
}

int SurfaceCache::Reduction(cairo_surface_t* surface) {
  if (!surface) return 0;
  // The number is stored in the pointer value itself. A surface without the note yields null,
  // which reads as 0, full size.
  return static_cast<int>(reinterpret_cast<intptr_t>(cairo_surface_get_user_data(surface, &kReductionKey)));
}

// The caller owns the returned surface and must destroy it. An empty image gives a 1 x 1
// transparent surface.
cairo_surface_t* SurfaceCache::FromImage(const Image& image, Color tint) {
  int w = image.width(), h = image.height();
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(w, 1), std::max(h, 1));
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  const auto& px = image.pixels();
  float tr = Clamp01(tint.r), tg = Clamp01(tint.g), tb = Clamp01(tint.b), ta = Clamp01(tint.a);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
      float a = p[3] / 255.0f * ta;
      // Cairo wants colour multiplied by alpha: 200 under alpha 128 with a white tint is stored as
      // 100. With the tint clamped to 0..1, no channel exceeds the alpha.
      auto ch = [a](uint8_t v, float t) { return static_cast<uint32_t>(std::lround(v * t * a)); };
      row[x] = static_cast<uint32_t>(std::lround(a * 255)) << 24 | ch(p[0], tr) << 16 | ch(p[1], tg) << 8 | ch(p[2], tb);
    }
  }
  // The pixels were written behind Cairo's back, so it must be told before it draws from them.
  cairo_surface_mark_dirty(s);
  return s;
}

// Returns a surface the cache still owns. Use it before the next Get, which may replace this entry
// or clear the whole cache.
cairo_surface_t* SurfaceCache::Get(const std::shared_ptr<Texture2D>& texture, Color tint) {
  if (!texture || texture->image().Empty()) return nullptr;
  auto key = std::make_pair(texture.get(), PackTint(tint));
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    Entry& e = it->second;
    // The key holds a bare address, which a new texture may reuse once the old one is gone; the
    // lock catches that, and the revision catches changed pixels.
    if (e.texture.lock() == texture && e.revision == texture->revision()) return e.surface;
    heldBytes_ -= std::min(heldBytes_, SurfaceBytes(e.surface));
    cairo_surface_destroy(e.surface);
    entries_.erase(it);
  }
  // Every held surface goes, not just the oldest, and the textures in use are converted again on
  // demand.
  if (entries_.size() > 256) Clear();  // tints of animated widgets would otherwise pile up
  cairo_surface_t* surface = nullptr;
  int reduction = 0;
  if (streaming_) {
    // The fewest mip levels down that fit the rest of the budget, within the allowed reduction.
    size_t full = static_cast<size_t>(texture->width()) * static_cast<size_t>(texture->height()) * 4;
    // A 1024 x 1024 texture needs 4 MB; with 1 MB left, one level down fits exactly. With nothing
    // left the loop ends at maxReduction_ and the surface is made all the same, so the budget can
    // be exceeded. Surfaces already held keep their size.
    size_t left = budgetBytes_ > heldBytes_ ? budgetBytes_ - heldBytes_ : 0;
    while (reduction < maxReduction_ && (full >> (2 * reduction)) > left) ++reduction;
  }
  if (reduction > 0) {
    surface = FromImage(Downsample(texture->image(), reduction), tint);
    // InSurface depends on this note to scale source rectangles. There is no destroy callback, as
    // the value is a number and not memory.
    cairo_surface_set_user_data(surface, &kReductionKey, reinterpret_cast<void*>(static_cast<intptr_t>(reduction)), nullptr);
  } else {
    surface = FromImage(texture->image(), tint);
  }
  heldBytes_ += SurfaceBytes(surface);
  Entry e{texture, texture->revision(), surface};
  entries_[key] = e;
  return e.surface;
}

// The context is borrowed and must outlive the painter. The scale lets callers draw in their own
// units.
CairoPainter::CairoPainter(cairo_t* cr, float scaleX, float scaleY) : cr_(cr) {
  cairo_save(cr_);
  cairo_scale(cr_, scaleX, scaleY);
  cairo_font_options_t* fo = cairo_font_options_create();
  // Hinting would snap advances and outlines to whole pixels; without it text keeps its
  // proportions at any scale.
  cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
  cairo_set_font_options(cr_, fo);
  cairo_font_options_destroy(fo);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
}

CairoPainter::~CairoPainter() { cairo_restore(cr_); }

void CairoPainter::SetColor(Color c) {
  cairo_set_source_rgba(cr_, Clamp01(c.r), Clamp01(c.g), Clamp01(c.b), Clamp01(c.a));
}

void CairoPainter::Line(Vector2 a, Vector2 b, Color color, float width) {
  SetColor(color);
  cairo_set_line_width(cr_, width);
  cairo_move_to(cr_, a.x, a.y);
  cairo_line_to(cr_, b.x, b.y);
  cairo_stroke(cr_);
}

void CairoPainter::Polyline(const std::vector<Vector2>& points, Color color, float width, bool closed) {
  if (points.size() < 2) return;
  SetColor(color);
  cairo_set_line_width(cr_, width);
  cairo_move_to(cr_, points[0].x, points[0].y);
  for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr_, points[i].x, points[i].y);
  if (closed) cairo_close_path(cr_);
  cairo_stroke(cr_);
}

void CairoPainter::FillPolygon(const std::vector<Vector2>& points, Color color) {
  if (points.size() < 3) return;
  SetColor(color);
  // Under even-odd, areas that a self-crossing outline covers twice stay empty, such as the middle
  // of a five-pointed star. The rule is put back afterwards because the other fills share this
  // context.
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_move_to(cr_, points[0].x, points[0].y);
  for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr_, points[i].x, points[i].y);
  cairo_close_path(cr_);
  cairo_fill(cr_);
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
}

void CairoPainter::Arc(Vector2 c, float radius, float startDeg, float endDeg, Color color, float width) {
  SetColor(color);
  cairo_set_line_width(cr_, width);
  cairo_new_sub_path(cr_);
  // Angles start at the right and grow clockwise, as y points down. Cairo adds full turns to an
  // end below the start, so 300 to 60 sweeps 120 degrees through 0.
  cairo_arc(cr_, c.x, c.y, radius, Rad(startDeg), Rad(endDeg));
  cairo_stroke(cr_);
}

void CairoPainter::Ring(Vector2 c, float inner, float outer, float startDeg, float endDeg, Color color) {
  SetColor(color);
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, c.x, c.y, outer, Rad(startDeg), Rad(endDeg));
  // Going back along the inner edge closes the band into one outline. With no inner radius the
  // path runs to the centre and makes a pie slice.
  if (inner > 0) cairo_arc_negative(cr_, c.x, c.y, inner, Rad(endDeg), Rad(startDeg));
  else cairo_line_to(cr_, c.x, c.y);
  cairo_close_path(cr_);
  cairo_fill(cr_);
}

void CairoPainter::FillCircle(Vector2 c, float radius, Color color) {
  SetColor(color);
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, c.x, c.y, radius, 0, 2 * kPi);
  cairo_fill(cr_);
}

void CairoPainter::StrokeCircle(Vector2 c, float radius, Color color, float width) {
  SetColor(color);
  cairo_set_line_width(cr_, width);
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, c.x, c.y, radius, 0, 2 * kPi);
  cairo_stroke(cr_);
}

void CairoPainter::FillRoundedRect(Rect box, float radius, Color color) {
  SetColor(color);
  RoundedPath(cr_, box, radius);
  cairo_fill(cr_);
}

void CairoPainter::StrokeRoundedRect(Rect box, float radius, Color color, float width) {
  SetColor(color);
  cairo_set_line_width(cr_, width);
  RoundedPath(cr_, box, radius);
  cairo_stroke(cr_);
}

void CairoPainter::DrawSurface(cairo_surface_t* surface, Rect src, Rect box) {
  // These checks also guard the divisions by the source size below.
  if (!surface || src.width <= 0 || src.height <= 0 || box.width <= 0 || box.height <= 0) return;
  // Must be given the whole surface, as the part made below does not carry the reduction note.
  src = InSurface(surface, src);
  cairo_save(cr_);
  cairo_rectangle(cr_, box.x, box.y, box.width, box.height);
  cairo_clip(cr_);
  cairo_translate(cr_, box.x, box.y);
  // One surface pixel becomes box / src units: a 64 x 64 source in a 128 x 32 box is stretched by
  // 2 and squeezed by 0.5.
  cairo_scale(cr_, box.width / src.width, box.height / src.height);
  // A part of the surface of its own, so that filtering at its edges repeats its own pixels
  // instead of blending in the neighbouring part.
  cairo_surface_t* part = cairo_surface_create_for_rectangle(surface, src.x, src.y, src.width, src.height);
  cairo_set_source_surface(cr_, part, 0, 0);
  // Filter and extend belong to the pattern that setting the source has just made, so they have to
  // be set after it.
  cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);
  cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
  cairo_paint(cr_);
  cairo_restore(cr_);
  cairo_surface_destroy(part);
}

void CairoPainter::DrawImage(const Image& image, Rect box, Color tint) {
  if (image.Empty()) return;
  // Converts the whole picture on each call; a picture drawn repeatedly is cheaper through
  // SurfaceCache::Get and DrawSurface.
  cairo_surface_t* s = SurfaceCache::FromImage(image, tint);
  DrawSurface(s, {0, 0, static_cast<float>(image.width()), static_cast<float>(image.height())}, box);
  cairo_surface_destroy(s);
}

void CairoPainter::Text(const std::string& text, Rect box, const TextStyle& style) {
  TextWithFont(ui::Font::Default(), text, box, style);
}

// Wraps the text, places each line by the alignment, then draws its shaped glyphs. The two
// optional lists are indexed differently: colours by character of the whole text, shiftX by
// character drawn, without the spaces lost at line breaks. For "ab cd" wrapped at the space, the c
// takes colour 3 but shift 2. Characters beyond either list use the style's colour and no shift.
void CairoPainter::TextWithFont(const ui::Font& font, const std::string& text, Rect box, const TextStyle& st,
                                const std::vector<float>* shiftX, const std::vector<Color>* colours) {
  if (text.empty() || !(st.size > 0) || st.size > 2000 || st.color.a <= 0) return;
  float size = st.size;
  std::vector<std::string> lines = font.WrapLines(text, size, st.wrap ? box.width : 0, st.bold);
  float lineH = font.LineHeight(size) * st.lineSpacing;
  float total = static_cast<float>(lines.size()) * lineH;
  // The alignment is read as a 3 x 3 grid in row order: 5 gives column 2 and row 1, the right side
  // at middle height.
  int col = static_cast<int>(st.alignment) % 3, row = static_cast<int>(st.alignment) / 3;
  float top = row == 0 ? box.y : row == 1 ? box.y + (box.height - total) / 2 : box.y + box.height - total;
  FontLibrary* lib = FontLibrary::Get();
  float asc = lib ? lib->Ascent() : 0.93f, desc = lib ? lib->Descent() : 0.24f;
  cairo_matrix_t matrix;
  // The negative term slants italics: glyph tops have negative y, so they move right. It bends the
  // outlines alone, not the glyph positions.
  cairo_matrix_init(&matrix, size, 0, st.italic ? -0.2 * size : 0, size, 0, 0);
  // Glyphs are drawn in runs of one colour and one face; missing ones as boxes in their colour.
  std::vector<cairo_glyph_t> glyphs;
  Color runColour = st.color;
  int runFace = -1;
  auto flush = [&] {
    if (glyphs.empty()) return;
    cairo_font_face_t* face = lib ? lib->CairoFace(runFace) : nullptr;
    if (face) {
      std::lock_guard lock(FontLibrary::GlyphLock());
      cairo_set_font_face(cr_, face);
      cairo_set_font_matrix(cr_, &matrix);
      SetColor(runColour);
      cairo_show_glyphs(cr_, glyphs.data(), static_cast<int>(glyphs.size()));
    }
    glyphs.clear();
  };
  std::u32string all = colours ? Utf8::Decode(text) : std::u32string();
  size_t cursor = 0, drawn = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // Each byte's character number in the line (shifts and colours are per character).
    std::vector<size_t> charAt(line.size() + 1, 0);
    size_t count = 0;
    for (size_t b = 0; b < line.size(); ++count) {
      size_t from = b;
      // Moves b past one character, so all bytes of a multi-byte character get the same number.
      Utf8::Next(line, b);
      for (size_t k = from; k < b; ++k) charAt[k] = count;
    }
    // Where the line starts in the text (wrapping drops the spaces at its breaks).
    size_t at = std::u32string::npos;
    if (colours) {
      at = all.find(Utf8::Decode(line), cursor);
      // Searching on from the end of this line keeps repeated lines apart: in "ha ha" the second
      // "ha" is found at 3, not at 0.
      if (at != std::u32string::npos) cursor = at + count;
    }
    float w = font.MeasureWidth(line, size, st.bold);
    float x = col == 0 ? box.x : col == 1 ? box.x + (box.width - w) / 2 : box.x + box.width - w;
    float lineTop = top + static_cast<float>(i) * lineH;
    // Spare line height is shared above and below the letters: with a line of 30, size 20, ascent
    // 0.93 and descent 0.24, the baseline is 3.3 + 18.6 = 21.9 below the line's top.
    float baseline = lineTop + (lineH - (asc + desc) * size) / 2 + asc * size;
    auto colourOf = [&](size_t k) {
      if (at != std::u32string::npos && at + k < colours->size()) return (*colours)[at + k];
      return st.color;
    };
    auto shiftOf = [&](size_t k) { return shiftX && drawn + k < shiftX->size() ? (*shiftX)[drawn + k] : 0.0f; };
    if (!lib) {
      // Without the fonts every character is a box of the widget's own advance.
      float pen = x;
      size_t k = 0;
      for (char32_t cp : Utf8::Decode(line)) {
        float adv = font.CharWidth(cp, size, st.bold);
        // Spaces and control characters get no box, yet still move the pen.
        if (cp > U' ') {
          SetColor(colourOf(k));
          cairo_set_line_width(cr_, std::max(1.0f, size * 0.06f));
          cairo_rectangle(cr_, pen + shiftOf(k) + adv * 0.1f, baseline - asc * size * 0.75f, adv * 0.8f, asc * size * 0.75f);
          cairo_stroke(cr_);
        }
        pen += adv;
        ++k;
      }
      // The continue skips the count at the end of the loop, so it is added here to keep the
      // shifts of later lines in step.
      drawn += count;
      continue;
    }
    // The painter's widths and the font's come from the same shaped line; a font of fixed
    // advances (headless models) spreads the shaped glyphs over its own width.
    std::shared_ptr<const ShapedLine> shaped = lib->Shape(line, st.bold);
    // Moves glyphs apart or together without stretching them: a measured width of 110 against a
    // shaped 5 * 20 gives 1.1. A line of zero width keeps 1.
    float scale = shaped->width > 0 ? w / (shaped->width * size) : 1.0f;
    for (const ShapedGlyph& g : shaped->glyphs) {
      // The cluster is a byte offset into the line, turned here into the character number that
      // shifts and colours use.
      size_t k = charAt[std::min(g.cluster, line.size())];
      float gx = x + g.x * size * scale + shiftOf(k);
      Color c = colourOf(k);
      if (g.glyph == 0) {
        float adv = g.advance * size * scale;
        // The waiting glyphs are drawn before the box, which keeps the painting in text order.
        flush();
        SetColor(c);
        cairo_set_line_width(cr_, std::max(1.0f, size * 0.06f));
        cairo_rectangle(cr_, gx + adv * 0.1f, baseline - asc * size * 0.75f, adv * 0.8f, asc * size * 0.75f);
        cairo_stroke(cr_);
        continue;
      }
      if (!(c == runColour) || g.face != runFace) {
        // Has to come before the two assignments, since flush draws with the old colour and face.
        flush();
        runColour = c;
        runFace = g.face;
      }
      glyphs.push_back({g.glyph, gx, baseline + g.y * size});
    }
    drawn += count;
  }
  // Draws the last run. A run may span several lines, as its glyphs carry absolute positions.
  flush();
}

void CairoPainter::PushClip(Rect box) {
  // The clip narrows any clip already set. PopClip's restore also undoes other context state
  // changed since, so pairs must nest properly with the layers.
  cairo_save(cr_);
  cairo_rectangle(cr_, box.x, box.y, box.width, box.height);
  cairo_clip(cr_);
}

void CairoPainter::PopClip() { cairo_restore(cr_); }

// Sends drawing to a separate layer until PopAlpha or PopMasked takes it off; each push needs
// exactly one of the two.
void CairoPainter::PushAlpha() { cairo_push_group(cr_); }

void CairoPainter::PopMasked(cairo_surface_t* mask, Rect src, Rect box) {
  cairo_pop_group_to_source(cr_);  // the layer stays where it was drawn
  // The layer is already popped by now, so leaving here discards its content and keeps the pushes
  // balanced.
  if (!mask || src.width <= 0 || src.height <= 0 || box.width <= 0 || box.height <= 0) return;
  src = InSurface(mask, src);
  cairo_save(cr_);
  cairo_rectangle(cr_, box.x, box.y, box.width, box.height);
  cairo_clip(cr_);
  // The layer's position was fixed when it became the source, so this move and scale place the
  // mask alone.
  cairo_translate(cr_, box.x, box.y);
  cairo_scale(cr_, box.width / src.width, box.height / src.height);
  cairo_surface_t* part = cairo_surface_create_for_rectangle(mask, src.x, src.y, src.width, src.height);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(part);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  // Just the mask's alpha counts, not its colours, and the clip keeps anything outside the box
  // from showing.
  cairo_mask(cr_, pattern);
  cairo_pattern_destroy(pattern);
  cairo_surface_destroy(part);
  cairo_restore(cr_);
}

void CairoPainter::PopAlpha(float alpha) {
  cairo_pop_group_to_source(cr_);
  // Fades the layer as one picture, so overlapping shapes in it do not show through each other as
  // they would if faded singly.
  cairo_paint_with_alpha(cr_, Clamp01(alpha));
}

}  // namespace quorin::engine::render
