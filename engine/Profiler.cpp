#include "engine/Profiler.h"

#include <malloc.h>

namespace quorin::engine {
namespace {
struct mallinfo2 Info() { return ::mallinfo2(); }
}  // namespace

int64_t Profiler::GetTotalAllocatedMemory() {
  auto m = Info();
  return static_cast<int64_t>(m.uordblks + m.hblkhd);
}

int64_t Profiler::GetTotalReservedMemory() {
  auto m = Info();
  return static_cast<int64_t>(m.arena + m.hblkhd);
}

int64_t Profiler::GetTotalUnusedReservedMemory() {
  auto m = Info();
  return static_cast<int64_t>(m.fordblks);
}

}  // namespace quorin::engine
