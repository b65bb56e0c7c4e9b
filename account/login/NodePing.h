// The ping pass of the login page over the real-time node list: a worker resolves each node's
// host name (from a copy of the list) and hands every address to the main thread, where a
// routine on the login page pings it (an echo of at most 2 seconds on a worker) and records the
// delay in LoginData (no answer: the node is disabled). A name that does not resolve skips only that node.
//
//   NodePing::PingAllIp(loginPageObject);
//
// PingAllIp and PingCertainIP: main thread. The hooks are called on worker threads.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"

namespace quorin {

class NodePing {
 public:
  // The addresses of a host name (blocking; worker thread). Default: the system resolver.
  static inline std::function<std::vector<std::string>(const std::string& host)> resolver;
  // The round trip of an echo to an address in ms, nullopt without an answer within the time
  // (blocking; worker thread). Default: the session's echo, timed.
  static inline std::function<std::optional<int>(const std::string& ip, double timeoutSeconds)> echo;

  // Starts one pass over a copy of LoginData's node list on a new worker thread.
  static void PingAllIp(engine::GameObject* host);
  // Pings one address as a routine on `host`; the result goes to LoginData.
  static void PingCertainIP(engine::GameObject* host, const std::string& ip, const std::string& name);
  static engine::Task<void> PingRoutine(std::string ip, std::string name);
};

}  // namespace quorin
