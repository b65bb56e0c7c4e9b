// What every endpoint family shares: the API address and the rider's token, the session's
// default failure callback, and requests whose reply is parsed by the caller's reader. A reader
// returns "" when the reply was used, or an error text: the error is logged, sent to the error
// log and ends in the failure callback with -1, so a reply that cannot be read is never taken for
// a success. Every path ends in exactly one of the two callbacks.
//
//   api::ApiCall::Get(RequestUrl::getEventUrl + id, [=](const nlohmann::json& data) {
//     api::EventInfo e; auto err = api::ParseEventInfo(data, e); if (err.empty()) done(e); return err;
//   }, fail);
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "net/http/SmartHTTP.h"
#include "shell/RideTypes.h"

namespace quorin::api {

class ApiCall {
 public:
  // Reads a successful reply's "data"; returns "" or why it cannot be used.
  using Reader = std::function<std::string(const nlohmann::json& data)>;
  using Failure = std::function<void(int64_t code)>;
  // A request body: members are written in the order the caller put them in; a null body
  // sends no body at all.
  using Body = nlohmann::ordered_json;

  // The API base address in use followed by `path`.
  static std::string Url(std::string_view path);
  // The signed-in rider's token ("" before sign-in).
  static std::string Token();
  // The session's shared failure handler (network-error message and login event), or a handler
  // that logs the code when no session exists.
  static Failure DefaultFailure();
  // `fail` when given, else DefaultFailure().
  static Failure OrDefault(Failure fail);

  // The bytes a body is sent as: "" (no body) for null, else the members in their order.
  static std::string BodyText(const Body& body);

  // GET / POST of `path` (a path or a full address). Transport failures and server codes other
  // than 200 end in `fail` with the code; a reader error ends in `fail(-1)`.
  static std::shared_ptr<SmartHTTP> Get(const std::string& path, Reader read, Failure fail);
  static std::shared_ptr<SmartHTTP> Post(const std::string& path, const Body& body, Reader read,
                                         Failure fail);
  // As Post, with the whole reply of a server-side failure handed to `failData` before `fail`.
  static std::shared_ptr<SmartHTTP> PostWithReply(const std::string& path, const Body& body, Reader read,
                                                  Failure fail, std::function<void(const nlohmann::json&)> failData);

  // As Get / Post, with server codes (other than 200) going to `serverFail` instead of `fail`;
  // transport failures and unreadable replies still go to `fail`.
  static std::shared_ptr<SmartHTTP> GetSplit(const std::string& path, Reader read, Failure fail, Failure serverFail);
  static std::shared_ptr<SmartHTTP> PostSplit(const std::string& path, const Body& body, Reader read,
                                              Failure fail, Failure serverFail);
  // As PostSplit, with the body sent as the given JSON text, byte for byte.
  static std::shared_ptr<SmartHTTP> PostTextSplit(const std::string& path, std::string body, Reader read,
                                                  Failure fail, Failure serverFail);

  // Shows the busy overlay without text and without automatic hide / hides it.
  static void ShowOverlay();
  static void HideOverlay();
  // The full-screen warning with `text`; `after` runs when it closes (at once, with a log line,
  // where the root object has no warning).
  static void Toast(const std::string& text, std::function<void()> after = {});
  // The rider's machine as the device layer reports it (bicycle until it does).
  static ConnectMode Machine();

  // Logs and reports a reply that could not be used.
  static void ReportUnreadable(const std::string& url, const std::string& method, const std::string& error,
                               const std::string& body);
};

// Calls `f` with `args` when it is set: the continuations of the endpoint families are optional.
template <typename F, typename... Args>
void Call(const F& f, Args&&... args) {
  if (f) f(std::forward<Args>(args)...);
}

}  // namespace quorin::api
