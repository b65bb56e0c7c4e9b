// Font metrics of the text widgets. Without a typeface (headless models and their tests) every
// grapheme cluster advances `advance` x font size, twice that when it is wide by the East-Asian
// width rule (TextSegments::IsWide) and nothing when it is a lone zero-width character. Once
// the drawing layer installs the typeface's metrics (Font::SetSystemMetrics), every font
// measures a line by shaping it as the renderer draws it (kerning, marks on their letters,
// right-to-left runs, fallback faces), so what pages measure is what the screen shows. Lines
// wrap at Unicode's line break opportunities and are cut only between grapheme clusters.
//
//   float w = ui::Font::Default().MeasureWidth("骑行 Ride", 20);   // 2*20 + 5*10 = 90 headless
//
// Main thread only (Default() and the system metrics are shared).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorin::engine::ui {

// The measures of a real typeface, in units of the font size.
class FontMetrics {
 public:
  virtual ~FontMetrics() = default;
  // Width of one line (no '\n') of UTF-8 as the regular or bold face shapes it; a character
  // no face has counts the missing-glyph box's advance.
  virtual float LineWidth(std::string_view line, bool bold) const = 0;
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
  // Width of the widest line of `text` (lines split at '\n'), in the bold face when `bold`.
  float MeasureWidth(std::string_view text, float fontSize, bool bold = false) const;
  // Width of one code point drawn alone.
  float CharWidth(char32_t cp, float fontSize, bool bold = false) const;
  // Bytes of the longest beginning of the line `text` that ends between grapheme clusters and
  // is at most `width` wide (0 when not even the first cluster fits).
  size_t FitPrefix(std::string_view text, float fontSize, float width, bool bold = false) const;
  float LineHeight(float fontSize) const { return lineHeight * fontSize; }
  // The lines `text` takes in a box `width` wide: breaks at '\n', then at the last line break
  // opportunity (UAX #14: after spaces, between ideographs, never before closing punctuation)
  // that fits, else between grapheme clusters inside a word. Spaces at a break are dropped. A
  // width <= 0 only splits at '\n'.
  std::vector<std::string> WrapLines(std::string_view text, float fontSize, float width, bool bold = false) const;
  // As WrapLines; `splitWord` is set true when a line had to break inside a word (a word wider
  // than the box).
  std::vector<std::string> WrapLines(std::string_view text, float fontSize, float width, bool bold, bool* splitWord) const;
};

}  // namespace quorin::engine::ui
