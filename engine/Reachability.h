// Whether the device can reach the network, as the platform reports it. Headless there is no
// such report: the answer is a value tests and the runner set (reachable by default).
//
//   if (!engine::Reachability::Reachable()) LeaveOffline();
//   engine::Reachability::SetReachable(false);   // a test takes the network away
//
// Any thread.
#pragma once

#include <atomic>

namespace quorin::engine {

class Reachability {
 public:
  // True unless the network was reported unreachable.
  static bool Reachable() { return reachable().load(); }
  static void SetReachable(bool on) { reachable().store(on); }

 private:
  static std::atomic<bool>& reachable() {
    static std::atomic<bool> value{true};
    return value;
  }
};

}  // namespace quorin::engine
