// The process-wide clock state of the real-time session (all values in ms), shared by the
// real-time worker and the main thread under one lock.
//
//   NetworkInfo::SetServerTime(-1);                       // server time unknown
//   auto info = NetworkInfo::Get();  if (info.server_time >= 0) ...
//   NetworkInfo::Update([&](NetworkInfo::Values& v) { if (rtt < v.delay) v.delay = rtt; });
#pragma once

#include <cstdint>
#include <functional>

namespace quorin::quorinnet {

// Any thread.
class NetworkInfo {
 public:
  struct Values {
    int64_t server_time = -1;        // server time at local_time; negative: unknown
    int64_t local_time = 0;          // local UTC time paired with server_time
    int64_t server_time_cache = -1;  // best estimate of the running time-sync series
    int64_t local_time_cache = -1;   // local time paired with server_time_cache
    float delay = 9999;              // shortest round trip of the running series
    int64_t delayMs = 0;             // not used
  };

  // A consistent copy of all fields.
  static Values Get();
  // Runs `fn` on the fields under the lock (read-modify-write in one step).
  static void Update(const std::function<void(Values&)>& fn);
  // Single-field shorthands.
  static void SetServerTime(int64_t serverTime);
  static void SetDelay(float delay);
  static float Delay();
  // Back to the initial values (tests, sign-out).
  static void Reset();
};

}  // namespace quorin::quorinnet
