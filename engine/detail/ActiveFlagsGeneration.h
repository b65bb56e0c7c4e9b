// A count that moves on whenever an object's own active flag changes (SetActive to the other
// state) and when an object is destroyed (the moment it is marked so) or freed: while the count
// stands, every object still has the own active flag it had when the count was read, and every
// object seen then not destroyed is still there and not destroyed. Main thread, as the objects are.
#pragma once

#include <atomic>
#include <cstdint>

namespace quorin::engine::detail {

inline std::atomic<uint64_t> activeFlagsGeneration{1};
inline void ActiveFlagsChanged() { activeFlagsGeneration.fetch_add(1, std::memory_order_relaxed); }
inline uint64_t ActiveFlagsGeneration() { return activeFlagsGeneration.load(std::memory_order_relaxed); }

}  // namespace quorin::engine::detail
