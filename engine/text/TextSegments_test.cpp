#include "engine/text/TextSegments.h"

#include <gtest/gtest.h>

namespace quorin::engine {
namespace {

// The pieces between the line break opportunities of a text.
std::vector<std::string> Pieces(const std::string& s) {
  std::vector<std::string> out;
  size_t from = 0;
  for (size_t b : TextSegments::LineBreaks(s)) {
    out.push_back(s.substr(from, b - from));
    from = b;
  }
  return out;
}

TEST(TextSegmentsTest, LinesBreakAtUnicodeOpportunities) {
  EXPECT_EQ(Pieces("Ride on, rider"), (std::vector<std::string>{"Ride ", "on, ", "rider"}));
  EXPECT_EQ(Pieces("well-known"), (std::vector<std::string>{"well-", "known"}));
  // Between ideographs, but never before closing punctuation or after an opening bracket.
  EXPECT_EQ(Pieces("终点。下一站"), (std::vector<std::string>{"终", "点。", "下", "一", "站"}));
  EXPECT_EQ(Pieces("「骑行」，好"), (std::vector<std::string>{"「骑", "行」，", "好"}));
  EXPECT_TRUE(TextSegments::LineBreaks("").empty());
}

TEST(TextSegmentsTest, GraphemeClustersKeepMarksAndSequencesWhole) {
  EXPECT_EQ(TextSegments::GraphemeBoundaries("e\u0301a"), (std::vector<size_t>{0, 3, 4}));
  EXPECT_EQ(TextSegments::GraphemeCount("\U0001F6B4\u200D\u2640\uFE0F"), 1u);  // one emoji sequence
  EXPECT_EQ(TextSegments::GraphemeCount("\u1112\u1161\u11AB"), 1u);             // one Hangul syllable in jamo
  EXPECT_EQ(TextSegments::GraphemeCount("\r\n"), 1u);
  EXPECT_EQ(TextSegments::GraphemeBoundaries(""), (std::vector<size_t>{0}));
}

TEST(TextSegmentsTest, OneEastAsianWidthRule) {
  for (char32_t wide : {U'骑', U'ア', U'한', U'Ａ', U'。', U'\U0001F6B4', U'\U00020000'}) EXPECT_TRUE(TextSegments::IsWide(wide)) << static_cast<uint32_t>(wide);
  for (char32_t narrow : {U'a', U'é', U'ｱ', U'\u00B7', U'\u05E9'}) EXPECT_FALSE(TextSegments::IsWide(narrow)) << static_cast<uint32_t>(narrow);
  EXPECT_EQ(TextSegments::DisplayWidth("骑行Ab"), 6);
  EXPECT_EQ(TextSegments::DisplayWidth("Jose\u0301"), 4);  // the mark takes no cell
}

}  // namespace
}  // namespace quorin::engine
