// A count that moves on whenever an object gets or loses a component, a component is destroyed,
// an object is given another parent or taken out of its own, or an object is freed: what is
// kept of an object's own components and of the chain of parents above it stays current while
// the count stands. Main thread, as the objects are.
#pragma once

#include <atomic>
#include <cstdint>

namespace quorin::engine::detail {

inline std::atomic<uint64_t> componentsGeneration{1};
inline void ComponentsChanged() { componentsGeneration.fetch_add(1, std::memory_order_relaxed); }
inline uint64_t ComponentsGeneration() { return componentsGeneration.load(std::memory_order_relaxed); }

}  // namespace quorin::engine::detail
