/*
 * The first test runs a table of good and broken byte strings through decoding, length, validity
 * and UTF-16 conversion, which must agree on the number of characters. The second sends text
 * through both encodings and back, then feeds in surrogates and too large values.
 */
#include "engine/text/Utf8.h"

#include <gtest/gtest.h>

namespace quorin::engine {
namespace {

TEST(Utf8Test, EachMaximalBadSequenceBecomesOneReplacement) {
  struct Case {
    const char* bytes;
    std::u32string want;
  };
  // Some literals are split because a hex escape would swallow a following "a" as another digit.
  // In "\xE9\xAA" "a" the first two bytes begin a three-byte character and count as one bad
  // sequence; in "\xC0\xAF" neither byte can begin one, so they count as two.
  for (const Case& c : std::vector<Case>{
           {"a\xC3\xA9\xE9\xAA\x91\xF0\x9F\x9A\xB4", U"a\u00E9\u9A91\U0001F6B4"},  // valid: 1 to 4 bytes
           {"\xFF" "a", U"\uFFFDa"},                                                // never a lead byte
           {"\xC0\xAF", U"\uFFFD\uFFFD"},                                           // overlong '/'
           {"\xE9\xAA" "a", U"\uFFFDa"},                                            // cut short: one
           {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},                                 // a surrogate
           {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},                       // above U+10FFFF
           {"\x80\x80", U"\uFFFD\uFFFD"},                                           // lone continuations
       }) {
    std::string in = c.bytes;
    EXPECT_EQ(Utf8::Decode(in), c.want) << in;
    EXPECT_EQ(Utf8::Length(in), c.want.size()) << in;
    // Works because no input contains an encoded U+FFFD: a replacement in `want` then means bad
    // bytes.
    EXPECT_EQ(Utf8::IsValid(in), c.want.find(U'\uFFFD') == std::u32string::npos) << in;
    EXPECT_EQ(Utf8::ToUtf16(in).size(), Utf8::ToUtf16(Utf8::Encode(c.want)).size()) << in;
  }
}

TEST(Utf8Test, EncodingRoundTripsAndRefusesWhatIsNotACharacter) {
  std::u32string all = U"Ride 骑行 \U0001F6B4 \u05E9\u05DC\u05D5\u05DD";
  EXPECT_EQ(Utf8::Decode(Utf8::Encode(all)), all);
  EXPECT_EQ(Utf8::FromUtf16(Utf8::ToUtf16(Utf8::Encode(all))), Utf8::Encode(all));
  EXPECT_EQ(Utf8::ToUtf16("\xF0\x9F\x9A\xB4"), u"\U0001F6B4");  // a surrogate pair
  EXPECT_EQ(Utf8::Encode(std::u32string{0xD800, 0x110000}), "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(Utf8::FromUtf16(std::u16string{u'a', 0xDC00}), "a\xEF\xBF\xBD");  // unpaired trail
}

}  // namespace
}  // namespace quorin::engine
