// The local UTC clock of the network layer, the one place outside frame pacing that reads the
// wall clock.
//
//   int64_t now = NetManager::GetTime();   // ms since 1970-01-01 UTC
#pragma once

#include <cstdint>

namespace quorin {

// Any thread.
class NetManager {
 public:
  // Local UTC time in milliseconds since 1970-01-01.
  static int64_t GetTime();
};

}  // namespace quorin
