// A short look before a blocking wait, for a thread that expects its next piece of work within
// microseconds (the answer to a packet it just sent, the next hop of a round trip): looking a
// few tens of microseconds costs little, where a sleep costs a wake-up that comes late on a busy
// machine. The look is bounded, pauses the processor between looks and yields the core now and
// then to whatever else is runnable on it, so that on a loaded machine it takes almost nothing
// from the other threads.
//
//   if (!engine::LookBeforeSleep(std::chrono::microseconds(50), [&] { return Ready(); })) Sleep();
//
// Any thread.
#pragma once

#include <sched.h>

#include <chrono>

namespace quorin::engine {

// One processor pause: a spinning thread gives its core's other hardware thread the pipeline.
inline void CpuPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Calls `ready` until it returns true (true) or `budget` has passed (false). `ready` is called
// at least once.
template <typename Ready>
bool LookBeforeSleep(std::chrono::microseconds budget, Ready&& ready) {
  // Looks between two yields: a yield is a system call, a pause some tens of nanoseconds.
  constexpr int kLooksPerYield = 16;
  const auto end = std::chrono::steady_clock::now() + budget;
  for (int look = 1;; ++look) {
    if (ready()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    if (look % kLooksPerYield == 0) sched_yield();
    else CpuPause();
  }
}

}  // namespace quorin::engine
