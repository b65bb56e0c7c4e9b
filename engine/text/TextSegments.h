// Where a text may be cut, by Unicode's own rules through ICU: the line break opportunities of
// UAX #14 (wrapping), the grapheme cluster boundaries of UAX #29 (truncation, ellipsis, the
// caret: a base letter with its combining marks, an emoji sequence or a Hangul syllable stays
// one piece), and the one East-Asian width rule every width count of the program shares.
//
//   auto breaks = engine::TextSegments::LineBreaks("Ride on 骑行");   // {5, 8, 11, 14}
//   size_t cut = engine::TextSegments::GraphemeBoundaries("e\u0301a")[1];   // 3
//
// Any thread (each thread keeps its own ICU iterators).
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace quorin::engine {

class TextSegments {
 public:
  // Byte offsets of `utf8` after which a line may break (UAX #14), ascending, the text's end
  // included; empty for an empty text.
  static std::vector<size_t> LineBreaks(std::string_view utf8);
  // Byte offsets of the grapheme cluster boundaries of `utf8`, 0 and the end included.
  static std::vector<size_t> GraphemeBoundaries(std::string_view utf8);
  // Number of grapheme clusters of `utf8`.
  static size_t GraphemeCount(std::string_view utf8);
  // True for characters drawn two cells wide: East Asian Width "W" or "F" (ideographs, kana,
  // Hangul, full-width forms, wide emoji). Ambiguous characters count narrow.
  static bool IsWide(char32_t cp);
  // True for characters that take no cell of their own: combining marks, format characters
  // (joiners, direction marks) and variation selectors.
  static bool IsZeroWidth(char32_t cp);
  // Cells of a text: per grapheme cluster 2 when its first character is wide, 0 when it is
  // zero width, else 1.
  static int DisplayWidth(std::string_view utf8);
};

}  // namespace quorin::engine
