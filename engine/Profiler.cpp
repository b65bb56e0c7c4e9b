#include "engine/Profiler.h"

#include <malloc.h>

namespace quorin::engine {
namespace {
struct mallinfo2 Info() { return ::mallinfo2(); }

// The C library's allocator has served the C++ runtime before main, so it holds memory from
// the system; nothing held means another allocator answers malloc and these figures read 0.
bool Known(const struct mallinfo2& m) { return m.arena != 0 || m.hblkhd != 0; }
}  // namespace

bool Profiler::Available() { return Known(Info()); }

int64_t Profiler::GetTotalAllocatedMemory() {
  auto m = Info();
  return Known(m) ? static_cast<int64_t>(m.uordblks + m.hblkhd) : -1;
}

int64_t Profiler::GetTotalReservedMemory() {
  auto m = Info();
  return Known(m) ? static_cast<int64_t>(m.arena + m.hblkhd) : -1;
}

int64_t Profiler::GetTotalUnusedReservedMemory() {
  auto m = Info();
  return Known(m) ? static_cast<int64_t>(m.fordblks) : -1;
}

}  // namespace quorin::engine
