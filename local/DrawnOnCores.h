// Pictures the local services draw at their start, drawn on several cores at once: `draw(i)`
// runs once for every i below `count`, each on one of a few threads, and the results come back
// in order, so the bytes are those of drawing them one after another.
//
//   std::vector<std::string> pngs = DrawnOnCores(art.size(), [&](size_t i) { return Draw(*art[i]); });
//
// `draw` must only touch what it draws (a canvas of its own, shared read-only tables).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

namespace quorin::app {

template <typename Draw>
std::vector<std::string> DrawnOnCores(size_t count, Draw draw) {
  std::vector<std::string> out(count);
  const size_t threads = std::min<size_t>({count, std::max(1u, std::thread::hardware_concurrency()), 8});
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < count;) out[i] = draw(i);
  };
  std::vector<std::thread> pool;
  for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (auto& t : pool) t.join();
  return out;
}

}  // namespace quorin::app
