// Display-width helpers for texts that mix Latin letters and CJK ideographs, and the UTF-8 /
// UTF-32 conversions the text helpers share.
//
//   StringUtility::TruncateWithOverflowEllipsis("骑行者Alice", 6);   // "骑行者..."
//   std::u32string u = StringUtility::ToUtf32("骑行");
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
  // Width of one character: 2 for the ideographs above, 1 for any other.
  static int DisplayWidth(char32_t c) { return IsChinese(c) ? 2 : 1; }
  // The longest prefix whose display width does not exceed `maxWidth`.
  static std::string TruncateByDisplayWidth(std::string_view text, int maxWidth);
  // That prefix followed by "..." when something was cut, else the text (the points are not
  // counted in the width).
  static std::string TruncateWithOverflowEllipsis(std::string_view text, int maxContentWidth);

  // UTF-8 to code points; a malformed sequence becomes U+FFFD.
  static std::u32string ToUtf32(std::string_view text);
  static std::string ToUtf8(std::u32string_view text);
  static void AppendUtf8(std::string& out, char32_t c);
};

}  // namespace quorin
