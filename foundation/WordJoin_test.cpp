#include "foundation/WordJoin.h"

#include <gtest/gtest.h>

namespace quorin {
namespace {

TEST(WordJoinTest, ABlankOnlyWhereLatinWordsWouldRunTogether) {
  struct Case { const char* left; const char* right; const char* joined; };
  const Case cases[] = {
      {"15", "people enrolled", "15 people enrolled"},
      {"/6", "Pieces", "/6 Pieces"},
      {"Unlock:", "First Ride", "Unlock: First Ride"},
      {"15", " people enrolled", "15 people enrolled"},  // the text holds its own blank
      {"15", "人参加", "15人参加"},
      {"解锁：", "First Ride", "解锁：First Ride"},
      {"", "Pieces", "Pieces"},
      {"15", "", "15"},
      {"Lv.", "2", "Lv.2"},
  };
  for (const Case& c : cases) EXPECT_EQ(Util::JoinWords(c.left, c.right), c.joined) << c.left << "|" << c.right;
}

}  // namespace
}  // namespace quorin
