// Awaitable API requests: the same headers and reply envelope as SmartHTTP, but every outcome,
// failures included, arrives as one TaskableAccessResult that the awaiting routine inspects.
// Nothing here reports errors, hides the busy overlay or handles code 599.
//
//   engine::Task<void> LoadCards(int eid) {
//     auto r = co_await TaskableHTTP::Get(ServerConfig::HttpReqUrl() + "/api/v2/match/x", token);
//     if (r.code() == 200) Use(r.serverData);
//   }
//
// Main thread: start the task from a routine; it resumes on the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Task.h"

namespace quorin {

// A cancellation flag shared by copies. Any thread may cancel.
class CancelToken {
 public:
  CancelToken() : flag_(std::make_shared<std::atomic<bool>>(false)) {}
  void Cancel() const { flag_->store(true); }
  bool IsCancelled() const { return flag_->load(); }

 private:
  std::shared_ptr<std::atomic<bool>> flag_;
};

// The outcome of one awaitable request.
struct TaskableAccessResult {
  nlohmann::json serverData;     // "data" when "code" is 200 and "data" is present
  nlohmann::json rawServerData;  // the whole parsed reply
  int64_t serverCode = -1;       // the envelope's "code"; -1 when no envelope was read
  std::string error;             // the envelope's "error" text when "code" is not 200
  int64_t httpCode = 0;          // HTTP status; 0 or -1 when none came; -2 for a body not built
  std::optional<std::string> exception;  // what ended the request or the parse

  TaskableAccessResult() = default;
  // Reads `result` (the reply text) when there is no error; see the class comment for codes.
  TaskableAccessResult(const std::optional<std::string>& result, int64_t httpCode, std::optional<std::string> ex);

  // The code to act on: the envelope's code when one was read; -1 for a reply that came but
  // could not be read as an envelope; else the HTTP code.
  int64_t code() const;
  // An error object is present.
  bool hasError() const { return exception.has_value(); }
  // A status came but no envelope was read.
  bool parseError() const { return httpCode >= 1 && serverCode < 0; }
  // No status came.
  bool httpError() const { return httpCode < 1; }

 private:
  bool envelopeRead_ = false;
  bool unreadable_ = false;
};

class TaskableHTTP {
 public:
  // GET with the token (no token: no Authorization header).
  static engine::Task<TaskableAccessResult> Get(std::string url, std::string server_token,
                                                CancelToken cancelToken = {});
  // GET; a GET carries no body, so `body` is not sent.
  static engine::Task<TaskableAccessResult> Get(std::string url, std::string server_token, std::string body,
                                                CancelToken cancelToken);
  // POST of the raw body with the token.
  static engine::Task<TaskableAccessResult> Post(std::string url, std::string server_token, std::string body,
                                                 CancelToken cancelToken = {});
  // POST without a token.
  static engine::Task<TaskableAccessResult> Post(std::string url, std::string body, CancelToken cancelToken);
  // The request itself: 30-second limit (setting "http_timeout"), the common headers, and the
  // result: 200 -> the parsed reply; another status s -> s with an error; no reply -> 0 with the
  // transport error; cancelled -> -1.
  static engine::Task<TaskableAccessResult> Req(std::string url, std::string method, std::string server_token,
                                                std::string body, CancelToken cancelToken);
};

}  // namespace quorin
