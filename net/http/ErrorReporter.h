// Reports of failed API requests to the API server's error log ("/api/v2/stuffs/error/log"):
// the failing address, method, error text and request body, after a block of device facts once
// the rider has given privacy consent.
//
//   ErrorReporter::SendReport(url, "POST", "timeout", body, ErrorReporter::kFailedRequest);
//
// Request bodies are filtered before they are sent: passwords, password hashes, tokens,
// signatures and proof codes are masked, and the rider's token never appears in a report. A
// report that cannot be sent because the network is down shows the "Network Error" toast; it is
// never retried or reported again.
//
// Main thread only (workers post their reports to the main thread).
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace quorin {

class ErrorReporter {
 public:
  static constexpr int kFailedRequest = 1;  // a failed request of the pipeline
  static constexpr int kRideResent = 4;     // a ride that the offline retransmission had to re-send
  static constexpr size_t kContentLimit = 1024;  // UTF-16 units of "content"

  // Sends a report and returns at once; the outcome never reaches the caller.
  static void SendReport(const std::string& rUrl, const std::string& rMethod, const std::string& rException,
                         const std::string& rBody, int type);
  // The report record as it is sent: device block (with consent), "type", "addr", "content".
  static nlohmann::ordered_json BuildReport(const std::string& rUrl, const std::string& rMethod,
                                            const std::string& rException, const std::string& rBody, int type);
  // The first `limit` UTF-16 code units of a UTF-8 text (never splitting a character).
  static std::string CutUtf16(const std::string& text, size_t limit);
};

// The device block of reports and logs.
class CrashJsonBuilder {
 public:
  // Writes "uid", "version", "os", "graphics", "processer", "systemMem", "graphicsMem" into an
  // open object, or nothing without privacy consent. "uid" is 0 while no one is signed in.
  static void InitBasicStruct(nlohmann::ordered_json& object);
};

}  // namespace quorin
