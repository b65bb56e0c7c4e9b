// The engine's memory statistics in bytes: memory handed out by the allocator now, memory the
// allocator holds from the system, and the part of that held memory that is unused. The figures
// come from the C library's allocator; when another one is in place (a sanitizer, an allocator
// the user preloads) the C library sees none of it and the figures are unknown (-1).
//
//   int64_t bytes = engine::Profiler::GetTotalAllocatedMemory();
//   if (bytes >= 0) mb = bytes / 1048576.0;   // else: unknown
//
// Any thread.
#pragma once

#include <cstdint>

namespace quorin::engine {

class Profiler {
 public:
  // True when the C library's allocator serves this process, so the figures below are known.
  static bool Available();
  // Bytes handed out now; -1 when unknown.
  static int64_t GetTotalAllocatedMemory();
  // Bytes the allocator holds from the system; -1 when unknown.
  static int64_t GetTotalReservedMemory();
  // Bytes held but not handed out; -1 when unknown.
  static int64_t GetTotalUnusedReservedMemory();
};

}  // namespace quorin::engine
