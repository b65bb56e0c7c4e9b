// The callback-style HTTP client of the app's JSON API and log server. A request sends the
// common headers, unwraps the reply envelope {"code", "data"} and calls exactly one of the
// caller's callbacks on the main thread.
//
//   SmartHTTP::GET(ServerConfig::HttpReqUrl() + std::string(RequestUrl::getHomeInfoUrl), token,
//       [](const nlohmann::json& data) { Show(data); },
//       [](int64_t code) { ShowFailure(code); });
//
// Routing: a transport failure or an HTTP status other than 200 is reported (ErrorReporter) and
// ends in on_fail with the status (0 when no reply came); a reply that is not a readable envelope
// is reported and ends in on_fail with -1; "code" 200 with "data" ends in on_succ(data); any other
// code ends in on_fail_inner(code) and then on_fail_data(reply). Every failure hides the busy
// overlay; code 599 returns to the login scene instead of calling the caller (unless the rider
// is a guest). A callback that throws is logged and reported; no other callback runs after it.
// Nothing is retried; the time limit is 30 seconds (setting QUORIN_HTTP_TIMEOUT).
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/WebRequest.h"

namespace quorin::engine {
class GameObject;
}

namespace quorin {

class SmartHTTP : public std::enable_shared_from_this<SmartHTTP> {
 public:
  using SMART_HTTP_ON_SUCC = std::function<void(const nlohmann::json& data)>;
  using SMART_HTTP_ON_FAIL = std::function<void(int64_t code)>;
  using SMART_HTTP_ON_FAIL_DATA = std::function<void(const nlohmann::json& reply)>;

  enum Status : int { Created = 0, Working = 1, Done = 2 };

  // While set, GET and POST start nothing and return nullptr. Never set by the app itself.
  static bool ENCOUNTER_FATAL_ERROR;

  // Starts a GET; returns the running request (nullptr while ENCOUNTER_FATAL_ERROR). Without
  // on_fail_inner, on_fail also receives server codes.
  static std::shared_ptr<SmartHTTP> GET(const std::string& url, const std::string& server_token,
                                        SMART_HTTP_ON_SUCC on_succ, SMART_HTTP_ON_FAIL on_fail,
                                        SMART_HTTP_ON_FAIL on_fail_inner = {});
  // Starts a POST of the raw body (JSON text); on_fail_data receives the whole reply of a
  // server-side failure when given.
  static std::shared_ptr<SmartHTTP> POST(const std::string& url, const std::string& server_token, std::string body,
                                         SMART_HTTP_ON_SUCC on_succ, SMART_HTTP_ON_FAIL on_fail,
                                         SMART_HTTP_ON_FAIL on_fail_inner = {},
                                         SMART_HTTP_ON_FAIL_DATA on_fail_data = {});

  // Builds a request in status Created; doWork() sends it.
  SmartHTTP(std::string url, std::string method, SMART_HTTP_ON_SUCC on_succ, SMART_HTTP_ON_FAIL on_fail,
            SMART_HTTP_ON_FAIL on_fail_inner, SMART_HTTP_ON_FAIL_DATA on_fail_data, std::string server_token,
            std::string body);
  SmartHTTP(const SmartHTTP&) = delete;
  SmartHTTP& operator=(const SmartHTTP&) = delete;

  // Moves Created to Working and sends the request; returns the request itself.
  std::shared_ptr<SmartHTTP> doWork();
  // Ties the request to a scene object: when the object is gone by the time the reply comes,
  // no callback runs. Returns the request itself.
  std::shared_ptr<SmartHTTP> BindTo(std::weak_ptr<engine::GameObject> host);
  // Abandons the request: the transfer is cancelled and no callback runs.
  void Close();

  Status status() const { return status_; }
  // The request as built (address, method, headers, body, time limit).
  const engine::WebRequest::Request& request() const { return request_; }

  // Routes a finished transfer to the callbacks (what the transport's completion calls).
  void OnResponse(const engine::WebRequest::Response& response);

 private:
  SMART_HTTP_ON_FAIL WrapFailure(SMART_HTTP_ON_FAIL callback);
  void Report(const std::string& error);
  void ReportCallbackError(const char* which, const std::string& error);

  engine::WebRequest::Request request_;
  std::string token_;
  Status status_ = Created;
  uint64_t transferId_ = 0;
  bool closed_ = false;
  bool hasHost_ = false;
  std::weak_ptr<engine::GameObject> host_;
  SMART_HTTP_ON_SUCC on_succ;
  SMART_HTTP_ON_FAIL on_fail;
  SMART_HTTP_ON_FAIL on_fail_inner;
  SMART_HTTP_ON_FAIL_DATA on_fail_data;
};

}  // namespace quorin
