// The engine's memory statistics in bytes: memory handed out by the allocator now, memory the
// allocator holds from the system, and the part of that held memory that is unused.
//
//   double mb = engine::Profiler::GetTotalAllocatedMemory() / 1048576.0;
//
// Any thread.
#pragma once

#include <cstdint>

namespace quorin::engine {

class Profiler {
 public:
  static int64_t GetTotalAllocatedMemory();
  static int64_t GetTotalReservedMemory();
  static int64_t GetTotalUnusedReservedMemory();
};

}  // namespace quorin::engine
