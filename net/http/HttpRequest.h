// The builder-style request: an address and a JSON body built member by member, posted with the
// general-purpose client. Used by the ride record upload and its telemetry, also from worker
// threads.
//
//   auto req = HttpRequest::New("/api/v2/riding/record");    // API base + path
//   req.SetValue("rid", 42).SetValue("reason", "timeout");
//   TaskableAccessResult r = req.PostBlocking();               // on a worker thread
//   // or, in a main-thread routine:  auto r = co_await req.Post();
//
// Post() and PostBlocking() use the general-purpose client: its own headers (DeviceId "-1",
// UserId the signed-in rider's id or "-1", no Content-type header on a GET), success for any
// 2xx status, a 30-second limit. Post(body) and Get() go through TaskableHTTP.
//
// One thread at a time per instance; PostBlocking and ReqBlocking only on worker threads, the
// Task forms only in main-thread routines.
#pragma once

#include <optional>
#include <string>

#include "engine/Task.h"
#include "net/http/JsonStringBuilder.h"
#include "net/http/TaskableHTTP.h"

namespace quorin {

class HttpRequest {
 public:
  // A request for `url`: a text beginning with "http" is the full address, one beginning with "/"
  // is appended to the API base address, any other gets the base + "/" + text.
  static HttpRequest New(const std::string& url);

  // Writes a member of the body (made on first use); returns the request.
  template <typename T>
  HttpRequest& SetValue(std::string_view key, const T& value) {
    Builder().SetValue(key, value);
    return *this;
  }
  HttpRequest& StartObject(std::string_view key);
  HttpRequest& EndObject(std::string_view key = {});
  // A body builder exists and no write has failed.
  bool Valid() const { return jsb_ && jsb_->Valid(); }
  const std::string& url() const { return url_; }

  // Posts the built body with the rider's token through the general-purpose client; -2 without
  // sending when there is no valid body.
  engine::Task<TaskableAccessResult> Post();
  // The same, blocking the calling worker thread.
  TaskableAccessResult PostBlocking();
  // Posts a given body (TaskableHTTP, with the rider's token).
  engine::Task<TaskableAccessResult> Post(const std::string& body);
  // GET (TaskableHTTP, with the rider's token).
  engine::Task<TaskableAccessResult> Get();

  // The general-purpose client's POST.
  static engine::Task<TaskableAccessResult> HttpClientPost(std::string url, std::string server_token,
                                                           std::string body, CancelToken cancelToken = {});
  // The general-purpose client: one request, awaited in a main-thread routine.
  static engine::Task<TaskableAccessResult> Req(std::string url, std::string method, std::string server_token,
                                                std::string body, CancelToken cancelToken);
  // The same, blocking the calling worker thread; the token is checked before and after.
  static TaskableAccessResult ReqBlocking(const std::string& url, const std::string& method,
                                          const std::string& server_token, const std::string& body,
                                          CancelToken cancelToken = {});
  // The standard name of an HTTP status ("NotFound"), or its number when it has none.
  static std::string StatusName(int64_t status);

 private:
  JsonStringBuilder& Builder();
  // The body text, or the -2 result that says why there is none.
  std::optional<std::string> BuildBody(TaskableAccessResult& failure);

  std::string url_;
  std::optional<JsonStringBuilder> jsb_;
};

}  // namespace quorin
