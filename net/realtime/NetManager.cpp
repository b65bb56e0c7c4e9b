/*
 * Turns the system clock's reading into a millisecond count.
 */
#include "net/realtime/NetManager.h"

#include <chrono>

namespace quorin {

int64_t NetManager::GetTime() {
  using namespace std::chrono;
  // Drops sub-millisecond parts; clock adjustments can move results backwards.
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace quorin
