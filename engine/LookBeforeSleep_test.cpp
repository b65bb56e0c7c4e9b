#include "engine/LookBeforeSleep.h"

#include <gtest/gtest.h>

#include <chrono>

namespace quorin::engine {
namespace {

// The look ends with true at the first look that finds the work, and with false once its
// budget is spent without it (having looked at least once).
TEST(LookBeforeSleepTest, EndsAtTheWorkOrAtTheBudget) {
  struct Case {
    std::chrono::microseconds budget;
    int readyAtLook;  // 0: never
    bool found;
    int looks;  // how many looks it took; 0: any number
  };
  const Case cases[] = {
      {std::chrono::hours(1), 1, true, 1},
      {std::chrono::hours(1), 40, true, 40},  // past several yields
      {std::chrono::microseconds(0), 0, false, 1},
      {std::chrono::microseconds(200), 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.readyAtLook);
    int looks = 0;
    EXPECT_EQ(LookBeforeSleep(c.budget, [&] { return ++looks == c.readyAtLook; }), c.found);
    if (c.looks) {
      EXPECT_EQ(looks, c.looks);
    } else {
      EXPECT_GE(looks, 1);
    }
  }
}

}  // namespace
}  // namespace quorin::engine
