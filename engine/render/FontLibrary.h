// The typefaces the screen is drawn with: DejaVu Sans and DejaVu Sans Bold through FreeType,
// as Cairo font faces for drawing and as the text widgets' metrics for measuring, so that a
// page measures a text exactly as the renderer lays it out. Characters DejaVu lacks (Chinese,
// Japanese, Korean) come from a fallback face when its file is there (setting "font_fallback",
// default Debian's fonts-wqy-microhei); without it they are drawn as boxes.
//
//   render::FontLibrary* fonts = render::FontLibrary::Get();   // nullptr without the fonts
//   if (fonts) ui::Font::SetSystemMetrics(fonts);
//   unsigned glyph = fonts->GlyphIndex(U'A', /*bold=*/false);   // 0: drawn as a box
//
// Measuring (Advance, GlyphIndex: they keep a cache) on the main thread only; Get, the faces
// and the line metrics on any thread. The font folder is the setting "font_dir" (default the
// Debian fonts-dejavu-core folder).
#pragma once

#include <array>
#include <string>
#include <unordered_map>

#include "engine/ui/Font.h"

typedef struct _cairo_font_face cairo_font_face_t;

namespace quorin::engine::render {

class FontLibrary final : public ui::FontMetrics {
 public:
  // The shared library, loaded on first use; nullptr (and a log line, once) when a font file is
  // missing or unreadable.
  static FontLibrary* Get();
  ~FontLibrary() override;

  // Advance in units of the font size (the box's advance for a missing glyph).
  float Advance(char32_t cp, bool bold) const override;
  // The face's glyph for a code point; 0 when neither the face nor the fallback has it. A glyph
  // of the fallback face carries kFallbackGlyph.
  unsigned GlyphIndex(char32_t cp, bool bold) const;
  static constexpr unsigned kFallbackGlyph = 0x80000000u;
  // Height above and below the baseline, in units of the font size.
  float Ascent() const { return ascent_; }
  float Descent() const { return descent_; }
  // The Cairo face of the regular or bold typeface (owned by the library).
  cairo_font_face_t* CairoFace(bool bold) const { return faces_[bold ? 1 : 0].cairo; }
  // The face a glyph from GlyphIndex is drawn with, and the glyph's index in it.
  cairo_font_face_t* CairoFaceOf(unsigned glyph, bool bold) const {
    return (glyph & kFallbackGlyph) && fallback_.cairo ? fallback_.cairo : CairoFace(bold);
  }
  static unsigned FaceGlyph(unsigned glyph) { return glyph & ~kFallbackGlyph; }
  bool HasFallback() const { return fallback_.cairo != nullptr; }
  // Advance of the box drawn for a missing glyph, in units of the font size.
  static float BoxAdvance(char32_t cp);

 private:
  struct Face {
    void* ft = nullptr;  // FT_Face
    cairo_font_face_t* cairo = nullptr;
    float unitsPerEm = 1;
    std::array<float, 128> ascii{};  // advances of the ASCII range
    std::array<unsigned, 128> asciiGlyph{};
    mutable std::unordered_map<char32_t, std::pair<unsigned, float>> other;  // glyph, advance
  };
  FontLibrary() = default;
  bool Load(const std::string& dir, std::string* error);
  bool OpenFace(const std::string& path, Face& f);
  void LoadFallback(const std::string& path);
  std::pair<unsigned, float> Lookup(const Face& f, char32_t cp) const;
  const std::pair<unsigned, float>& Other(const Face& f, char32_t cp) const;

  void* ftLibrary_ = nullptr;  // FT_Library
  std::array<Face, 2> faces_;
  Face fallback_;
  float ascent_ = 0.93f, descent_ = 0.24f;
};

}  // namespace quorin::engine::render
