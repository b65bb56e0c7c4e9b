// The common request headers, in the order each client sends them, with their fallbacks.
//
//   req.headers = HttpHeaders::Pipeline(token);   // SmartHTTP
//
// Any thread (values come from HttpEnvironment, whose getters are thread-safe).
#pragma once

#include <string>

#include "engine/WebRequest.h"

namespace quorin {

class HttpHeaders {
 public:
  // The callback pipeline's headers: Language, mode, Platform, Content-type, Nid, Authorization
  // (only for a non-empty token), DeviceId, SessionId, ShowId, UserId, App-Name, App-Version,
  // Version, App-Area, App-Language.
  static engine::WebRequest::Headers Pipeline(const std::string& token);
  // The awaitable requests' headers: the same values with Version third.
  static engine::WebRequest::Headers Taskable(const std::string& token);
  // The general-purpose client's headers: no Content-type header (a POST body is sent with
  // Content-Type application/json), DeviceId "-1", UserId the signed-in rider's id or "-1".
  static engine::WebRequest::Headers GeneralClient(const std::string& token, bool hasBody);
};

}  // namespace quorin
