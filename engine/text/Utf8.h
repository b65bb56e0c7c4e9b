// The one UTF-8 reader and writer of the program: every layer that turns bytes into characters
// (layout, validation, signing, stored files) goes through it, so a text has one length
// everywhere. Bad bytes follow one rule: each maximal ill-formed subsequence (as Unicode's
// conformance text defines it) stands for one U+FFFD; overlong forms, surrogates and values
// above U+10FFFF are ill-formed.
//
//   std::u32string cps = engine::Utf8::Decode("骑\xFFa");   // U"骑\uFFFDa"
//   std::string back = engine::Utf8::Encode(cps);            // "骑\xEF\xBF\xBDa"
//
// Any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorin::engine {

class Utf8 {
 public:
  static constexpr char32_t kReplacement = U'\uFFFD';

  // The code point starting at byte `i`, and `i` moved past it; for a bad sequence a negative
  // value, with `i` moved past the maximal ill-formed subsequence. `i` must be < text.size().
  static int32_t Next(std::string_view text, size_t& i);
  // The code points of `text`, a bad sequence as one U+FFFD.
  static std::u32string Decode(std::string_view text);
  // UTF-8 of code points; a surrogate or a value above U+10FFFF is written as U+FFFD.
  static std::string Encode(std::u32string_view text);
  // Appends one code point (as Encode does).
  static void Append(std::string& out, char32_t cp);
  // UTF-16 code units of `text`, a bad sequence as one U+FFFD.
  static std::u16string ToUtf16(std::string_view text);
  // UTF-8 of UTF-16 code units; an unpaired surrogate becomes U+FFFD.
  static std::string FromUtf16(std::u16string_view text);
  // Number of code points Decode returns.
  static size_t Length(std::string_view text);
  // True when `text` holds no bad sequence.
  static bool IsValid(std::string_view text);
};

}  // namespace quorin::engine
