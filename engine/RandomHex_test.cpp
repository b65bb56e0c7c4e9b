/*
 * Checks the hex form on fixed bytes, and the length, alphabet and variation of random tokens.
 */
#include "engine/RandomHex.h"

#include <gtest/gtest.h>

namespace quorin::engine {
namespace {

TEST(RandomHexTest, WritesEachByteAsTwoLowerCaseDigitsAndNeverRepeats) {
  // 0x0f and 0xa0 would expose a dropped zero or swapped digits.
  const unsigned char bytes[] = {0x00, 0x0f, 0xa0, 0xff};
  EXPECT_EQ(Hex(bytes, sizeof bytes), "000fa0ff");
  EXPECT_EQ(Hex(bytes, 0), "");

  std::string a = RandomHex(32), b = RandomHex(32);
  ASSERT_EQ(a.size(), 64u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
  EXPECT_EQ(RandomHex(0), "");
}

}  // namespace
}  // namespace quorin::engine
