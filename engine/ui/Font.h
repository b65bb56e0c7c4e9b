// Font metrics of the text widgets. Without a typeface (headless models and their tests) every
// half-width character advances `advance` x font size and every full-width (CJK, Hangul, kana,
// full-width forms) character twice that. Once the drawing layer installs the typeface's
// metrics (Font::SetSystemMetrics), every font measures with the advances of the glyphs the
// renderer draws, so what pages measure is what the screen shows.
//
//   float w = ui::Font::Default().MeasureWidth("骑行 Ride", 20);   // 2*20 + 5*10 = 90 headless
//
// Main thread only (Default() and the system metrics are shared).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorin::engine::ui {

// The advances of a real typeface, in units of the font size.
class FontMetrics {
 public:
  virtual ~FontMetrics() = default;
  // Advance of one code point in the regular or bold face; the missing-glyph box's advance
  // when the face lacks it.
  virtual float Advance(char32_t cp, bool bold) const = 0;
};

class Font {
 public:
  Font() = default;
  Font(std::string name, float advance, float lineHeight)
      : name(std::move(name)), advance(advance), lineHeight(lineHeight) {}

  std::string name = "Default";
  float advance = 0.5f;     // half-width advance, in units of the font size
  float lineHeight = 1.2f;  // line height, in units of the font size

  // Metrics of this font's typeface (nullptr: the system metrics, else fixed advances).
  const FontMetrics* metrics = nullptr;

  // The shared default font.
  static Font& Default();
  // Typeface metrics for every font without its own (nullptr: back to fixed advances).
  static void SetSystemMetrics(const FontMetrics* metrics);
  static const FontMetrics* SystemMetrics();
  // The metrics this font measures with, or nullptr for fixed advances.
  const FontMetrics* ActiveMetrics() const;
  // True for code points drawn full width (CJK ideographs, kana, Hangul, full-width forms).
  static bool IsFullWidth(char32_t cp);
  // Decodes UTF-8; invalid bytes become U+FFFD, one per byte.
  static std::u32string Decode(std::string_view utf8);
  // Appends one code point to `out` as UTF-8.
  static void AppendUtf8(std::string& out, char32_t cp);

  // Width of the widest line of `text` (lines split at '\n'), in the bold face when `bold`.
  float MeasureWidth(std::string_view text, float fontSize, bool bold = false) const;
  // Width of one code point.
  float CharWidth(char32_t cp, float fontSize, bool bold = false) const;
  float LineHeight(float fontSize) const { return lineHeight * fontSize; }
  // The lines `text` takes in a box `width` wide: breaks at '\n', then at the last space that
  // fits, else inside a word (CJK text breaks between any characters). A width <= 0 only
  // splits at '\n'.
  std::vector<std::string> WrapLines(std::string_view text, float fontSize, float width, bool bold = false) const;
  // As WrapLines; `splitWord` is set true when a line had to break inside a word (a word wider
  // than the box).
  std::vector<std::string> WrapLines(std::string_view text, float fontSize, float width, bool bold, bool* splitWord) const;
};

}  // namespace quorin::engine::ui
