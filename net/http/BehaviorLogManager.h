// Sends behaviour logs to the log server (setting "log_base_url"): one POST or GET per log,
// through SmartHTTP, results ignored.
//
//   BehaviorLogManager::instance().PostLog("/quorin/event/app/start", "-");
//
// Log requests carry the common headers but never the rider's token, and a body's passwords,
// tokens and proof codes are masked before it leaves. Main thread only.
#pragma once

#include <string>

#include "net/http/LogRecords.h"

namespace quorin {

class BehaviorLogManager {
 public:
  // The one instance, made on first use.
  static BehaviorLogManager& instance();

  // Logs the record's JSON and POSTs it to log base + `url`.
  void PostLog(const std::string& url, const BaseResult& baseResult);
  // POSTs the bytes to log base + `url`.
  void PostLog(const std::string& url, const std::string& data);
  // GETs log base + `url`.
  void GetLog(const std::string& url);
};

}  // namespace quorin
