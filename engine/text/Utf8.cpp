/*
 * Decoding, counting and validating all step through the bytes with Next, so they agree on where
 * each character or bad sequence ends. Writing goes through Append, which replaces what is not a
 * valid code point. The UTF-16 conversions combine the same two.
 */
#include "engine/text/Utf8.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace quorin::engine {

int32_t Utf8::Next(std::string_view text, size_t& i) {
  UChar32 c = 0;
  const size_t n = text.size();
  // ICU's macro moves `i` itself and sets `c` negative for an ill-formed sequence, never reading
  // past `n`.
  U8_NEXT(text.data(), i, n, c);
  return c;
}

std::u32string Utf8::Decode(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    int32_t c = Next(text, i);
    out += c < 0 ? kReplacement : static_cast<char32_t>(c);
  }
  return out;
}

void Utf8::Append(std::string& out, char32_t cp) {
  // Must come before the macro below, which checks nothing and would write ill-formed bytes for a
  // surrogate.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  char buf[U8_MAX_LENGTH];
  size_t len = 0;
  U8_APPEND_UNSAFE(buf, len, static_cast<UChar32>(cp));
  out.append(buf, len);
}

std::string Utf8::Encode(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) Append(out, c);
  return out;
}

std::u16string Utf8::ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    int32_t c = Next(text, i);
    if (c < 0) c = static_cast<int32_t>(kReplacement);
    // Code points above U+FFFF take two units: U+1F6B4 becomes D83D DEB4.
    if (U_IS_BMP(c)) {
      out += static_cast<char16_t>(c);
    } else {
      out += static_cast<char16_t>(U16_LEAD(c));
      out += static_cast<char16_t>(U16_TRAIL(c));
    }
  }
  return out;
}

std::string Utf8::FromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    UChar32 c = 0;
    const size_t n = text.size();
    U16_NEXT(text.data(), i, n, c);
    // U16_NEXT joins a proper pair into one code point, so a surrogate left in `c` had no partner.
    Append(out, U_IS_SURROGATE(c) ? kReplacement : static_cast<char32_t>(c));
  }
  return out;
}

size_t Utf8::Length(std::string_view text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++count) Next(text, i);
  return count;
}

bool Utf8::IsValid(std::string_view text) {
  // Stops at the first bad sequence. An encoded U+FFFD in the input is valid, and so is an empty
  // text.
  for (size_t i = 0; i < text.size();)
    if (Next(text, i) < 0) return false;
  return true;
}

}  // namespace quorin::engine
