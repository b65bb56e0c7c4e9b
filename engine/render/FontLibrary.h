// The typefaces the screen is drawn with, and the shaping of lines of text over them.
// DejaVu Sans and DejaVu Sans Bold are the first faces; a character they lack comes from the
// fallback file (setting "font_fallback", default Debian's fonts-wqy-microhei) when it has it,
// else from the system face fontconfig names for it; with no face at all it is drawn as a box.
// A line is split into right-to-left and left-to-right runs (ICU's bidi algorithm), those into
// runs of one script and one face, and each run is shaped by HarfBuzz (kerning, ligatures,
// combining marks placed on their letters, joined Arabic forms). The same shaped line gives
// the text widgets their widths (ui::FontMetrics) and the painter its glyphs, so a page
// measures a text exactly as the renderer draws it.
//
//   render::FontLibrary* fonts = render::FontLibrary::Get();   // nullptr without the fonts
//   if (fonts) ui::Font::SetSystemMetrics(fonts);
//   auto line = fonts->Shape("Ride on", /*bold=*/false);       // glyphs left to right
//
// Any thread (shaping and the face list are behind one lock). The font folder is the setting
// "font_dir" (default the Debian fonts-dejavu-core folder).
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/ui/Font.h"

typedef struct _cairo_font_face cairo_font_face_t;
typedef struct hb_font_t hb_font_t;

namespace quorin::engine::render {

// One glyph of a shaped line. Positions are in units of the font size from the line's left
// end and baseline (y grows downwards).
struct ShapedGlyph {
  unsigned glyph = 0;   // index in its face; 0: no face has the character (drawn as a box)
  int face = 0;         // FontLibrary face number
  float x = 0, y = 0;   // where the glyph's origin stands
  float advance = 0;    // how far the pen moved after it
  size_t cluster = 0;   // byte offset in the line of the first character it draws
};

// A line shaped into glyphs, in visual order (left to right on the screen).
struct ShapedLine {
  std::vector<ShapedGlyph> glyphs;
  float width = 0;  // in units of the font size
};

class FontLibrary final : public ui::FontMetrics {
 public:
  // Face numbers of the first faces; fallback faces follow.
  static constexpr int kRegular = 0, kBold = 1;

  // The shared library, loaded on first use; nullptr (and a log line, once) when a font file is
  // missing or unreadable.
  static FontLibrary* Get();
  // Held while glyphs are drawn or a drawing context that drew them goes: the faces' FreeType
  // objects are shared by every thread that draws text (the screen, the local services'
  // pictures) and are not to be used by two threads at once.
  static std::recursive_mutex& GlyphLock();
  ~FontLibrary() override;

  // The shaped width of a line (ui::FontMetrics).
  float LineWidth(std::string_view line, bool bold) const override;
  // The glyphs of one line (no '\n'), kept in a cache.
  std::shared_ptr<const ShapedLine> Shape(std::string_view line, bool bold) const;
  // The face a character is drawn from: the regular or bold face when it has it, else a
  // fallback face; -1 when no face of the system has it.
  int FaceFor(char32_t cp, bool bold) const;
  // The Cairo face of a face number (owned by the library); nullptr for an unknown number.
  cairo_font_face_t* CairoFace(int face) const;
  // The file a face number was opened from ("" for an unknown number).
  std::string FacePath(int face) const;
  // Height above and below the baseline, in units of the font size.
  float Ascent() const { return ascent_; }
  float Descent() const { return descent_; }
  // Advance of the box drawn for a character no face has, in units of the font size.
  static float BoxAdvance(char32_t cp);

 private:
  struct Face {
    std::string path;
    int index = 0;
    void* ft = nullptr;  // FT_Face, kept by the Cairo face
    cairo_font_face_t* cairo = nullptr;
    hb_font_t* hb = nullptr;
    float unitsPerEm = 1;
  };
  FontLibrary() = default;
  bool Load(const std::string& dir, std::string* error);
  // Opens a face and appends it; its number, or -1 when the file does not open.
  int OpenFace(const std::string& path, int index);
  bool Has(int face, char32_t cp) const;
  // The fallback face for a character the first faces lack (mutex_ held).
  int Fallback(char32_t cp) const;
  // A face fontconfig finds for the character, opened on first use; -1 when none (mutex_ held).
  int SystemFace(char32_t cp) const;
  void ShapeRun(std::string_view line, size_t begin, size_t end, int face, bool rtl, unsigned script,
                ShapedLine& out) const;
  std::shared_ptr<const ShapedLine> ShapeLocked(std::string_view line, bool bold) const;

  void* ftLibrary_ = nullptr;  // FT_Library
  mutable std::mutex mutex_;
  mutable std::vector<std::unique_ptr<Face>> faces_;
  int configuredFallback_ = -1;
  mutable std::unordered_map<char32_t, int> fallbackOf_;
  mutable std::unordered_map<std::string, std::shared_ptr<const ShapedLine>> shaped_[2];
  float ascent_ = 0.93f, descent_ = 0.24f;
};

}  // namespace quorin::engine::render
