#include "engine/Profiler.h"

#include <gtest/gtest.h>

#include <memory>

namespace quorin::engine {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kOwnAllocator = true;  // the sanitizer's allocator answers malloc
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kOwnAllocator = true;
#else
constexpr bool kOwnAllocator = false;
#endif
#else
constexpr bool kOwnAllocator = false;
#endif

// With the C library's allocator the figures follow a large block; with another allocator they
// are unknown, never a 0 that reads as "nothing used".
TEST(ProfilerTest, FiguresFollowTheAllocatorOrAreUnknown) {
  if (kOwnAllocator) {
    EXPECT_FALSE(Profiler::Available());
    EXPECT_EQ(Profiler::GetTotalAllocatedMemory(), -1);
    EXPECT_EQ(Profiler::GetTotalReservedMemory(), -1);
    EXPECT_EQ(Profiler::GetTotalUnusedReservedMemory(), -1);
    return;
  }
  ASSERT_TRUE(Profiler::Available());
  const int64_t before = Profiler::GetTotalAllocatedMemory();
  auto block = std::make_unique<char[]>(64 << 20);
  block[0] = 1;
  const int64_t during = Profiler::GetTotalAllocatedMemory();
  EXPECT_GE(during - before, int64_t{64} << 20);
  EXPECT_GE(Profiler::GetTotalReservedMemory(), during);
  EXPECT_GE(Profiler::GetTotalUnusedReservedMemory(), 0);
}

}  // namespace
}  // namespace quorin::engine
