// Display-width helpers for texts that mix Latin letters and CJK ideographs. Widths are cells
// by the program's one East-Asian width rule (engine::TextSegments): a wide character counts
// 2, a combining mark 0, any other 1; texts are cut only between grapheme clusters.
//
//   StringUtility::TruncateWithOverflowEllipsis("骑行者Alice", 6);   // "骑行者..."
//
// Any thread.
#pragma once

#include <string>
#include <string_view>

namespace quorin {

class StringUtility {
 public:
  // True for CJK Unified Ideographs (U+4E00-U+9FFF) and Extension A (U+3400-U+4DBF).
  static bool IsChinese(char32_t c);
  // Cells of one character: 2 when wide, 0 for a combining mark, else 1.
  static int DisplayWidth(char32_t c);
  // The longest prefix, ending between grapheme clusters, whose display width does not
  // exceed `maxWidth`.
  static std::string TruncateByDisplayWidth(std::string_view text, int maxWidth);
  // That prefix followed by "..." when something was cut, else the text (the points are not
  // counted in the width).
  static std::string TruncateWithOverflowEllipsis(std::string_view text, int maxContentWidth);
};

}  // namespace quorin
