#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <random>

#include "net/realtime/NetManager.h"
#include "ride/bike/RideContext.h"

namespace quorin {
namespace {

// A clock set with its reading is read in place; each step below checks Now() against the clock
// function itself, through clocks set with and without a reading, replaced and taken back.
TEST(RideClock, ReadsInPlaceWhatTheClockItselfWouldGive) {
  static std::atomic<int64_t> reading{0};
  static int64_t own = 0;
  auto readingClock = [] { return reading.load(); };
  auto ownClock = [] { return own; };
  std::mt19937 rng(134);
  // The set-ups in turn: 0 the reading's clock with its reading, 1 the reading's clock alone,
  // 2 another clock alone, 3 another clock given the reading it does not read, 4 the machine's.
  int setUp = 0;
  RideClock::Set(readingClock, &reading);
  for (int step = 0; step < 4000; ++step) {
    if (rng() % 50 == 0) {
      setUp = static_cast<int>(rng() % 5);
      switch (setUp) {
        case 0: RideClock::Set(readingClock, &reading); break;
        case 1: RideClock::Set(readingClock); break;
        case 2: RideClock::Set(ownClock); break;
        case 3: RideClock::Set(ownClock, nullptr); break;
        case 4: RideClock::Set(nullptr, &reading); break;
      }
    }
    reading.store(static_cast<int64_t>(rng() % 100000) + 1798000000000);
    own = static_cast<int64_t>(rng() % 100000) + 1700000000000;
    const int64_t now = RideClock::Now();
    switch (setUp) {
      case 0:
      case 1:
        ASSERT_EQ(now, reading.load()) << "step " << step;
        break;
      case 2:
      case 3:
        ASSERT_EQ(now, own) << "step " << step;
        break;
      case 4: {
        // The machine's clock, whatever reading was offered with no clock to go with it.
        const int64_t before = NetManager::GetTime();
        ASSERT_LE(before - 1000, now) << "step " << step;
        ASSERT_LE(now, NetManager::GetTime()) << "step " << step;
        break;
      }
    }
  }
  RideClock::Set(nullptr);
  EXPECT_EQ(RideClock::detail::reading.load(), nullptr);
}

}  // namespace
}  // namespace quorin
