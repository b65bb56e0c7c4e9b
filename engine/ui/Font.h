// Fixed-advance font metrics for headless text: every half-width character advances
// `advance` x font size, every full-width (CJK, Hangul, kana, full-width forms) character
// twice that. Pages fit texts into boxes with MeasureWidth.
//
//   float w = ui::Font::Default().MeasureWidth("骑行 Ride", 20);   // 2*20 + 5*10 = 90
//
// Main thread only (Default() is shared).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorin::engine::ui {

class Font {
 public:
  Font() = default;
  Font(std::string name, float advance, float lineHeight)
      : name(std::move(name)), advance(advance), lineHeight(lineHeight) {}

  std::string name = "Default";
  float advance = 0.5f;     // half-width advance, in units of the font size
  float lineHeight = 1.2f;  // line height, in units of the font size

  // The shared default font.
  static Font& Default();
  // True for code points drawn full width (CJK ideographs, kana, Hangul, full-width forms).
  static bool IsFullWidth(char32_t cp);
  // Decodes UTF-8; invalid bytes become U+FFFD, one per byte.
  static std::u32string Decode(std::string_view utf8);
  // Appends one code point to `out` as UTF-8.
  static void AppendUtf8(std::string& out, char32_t cp);

  // Width of the widest line of `text` (lines split at '\n').
  float MeasureWidth(std::string_view text, float fontSize) const;
  // Width of one code point.
  float CharWidth(char32_t cp, float fontSize) const;
  float LineHeight(float fontSize) const { return lineHeight * fontSize; }
  // The lines `text` takes in a box `width` wide: breaks at '\n', then at the last space that
  // fits, else inside a word (CJK text breaks between any characters). A width <= 0 only
  // splits at '\n'.
  std::vector<std::string> WrapLines(std::string_view text, float fontSize, float width) const;
};

}  // namespace quorin::engine::ui
