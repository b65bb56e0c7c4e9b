#include "net/http/HttpRequest.h"

#include "engine/Log.h"
#include "engine/WebRequest.h"
#include "net/http/HttpEnvironment.h"
#include "net/http/HttpHeaders.h"
#include "net/http/HttpSettings.h"
#include "net/http/ServerConfig.h"

namespace quorin {

namespace {

engine::Task<TaskableAccessResult> Ready(TaskableAccessResult r) { co_return r; }

std::string RiderToken() {
  try {
    return HttpEnvironment::Get()->ServerToken();
  } catch (...) {
    return "";
  }
}

engine::WebRequest::Request MakeRequest(const std::string& url, const std::string& method,
                                        const std::string& server_token, const std::string& body) {
  engine::Log::Info("http request ", method, " ", url);
  engine::WebRequest::Request req;
  req.url = url;
  req.method = method;
  req.timeoutSeconds = HttpSettings::RequestTimeoutSeconds();
  bool post = method == "POST";
  if (post) req.body = body;
  req.headers = HttpHeaders::GeneralClient(server_token, post);
  return req;
}

TaskableAccessResult FromResponse(const engine::WebRequest::Response& r) {
  if (!r.error.empty()) {
    engine::Log::Error("http", r.error);
    return TaskableAccessResult(std::nullopt, -1, r.error);
  }
  if (r.status < 200 || r.status > 299)
    return TaskableAccessResult(std::nullopt, r.status, "Http Access Error Code Return: " + HttpRequest::StatusName(r.status));
  return TaskableAccessResult(r.body, r.status, std::nullopt);
}

TaskableAccessResult Cancelled() {
  engine::Log::Error("http", "cancelled");
  return TaskableAccessResult(std::nullopt, -1, "cancelled");
}

}  // namespace

HttpRequest HttpRequest::New(const std::string& url) {
  HttpRequest r;
  if (url.rfind("http", 0) == 0)
    r.url_ = url;
  else if (!url.empty() && url[0] == '/')
    r.url_ = ServerConfig::HttpReqUrl() + url;
  else
    r.url_ = ServerConfig::HttpReqUrl() + "/" + url;
  return r;
}

JsonStringBuilder& HttpRequest::Builder() {
  if (!jsb_) jsb_.emplace(engine::LogLevel::Error);
  return *jsb_;
}

HttpRequest& HttpRequest::StartObject(std::string_view key) {
  Builder().StartObject(key);
  return *this;
}

HttpRequest& HttpRequest::EndObject(std::string_view key) {
  Builder().EndObject(key);
  return *this;
}

std::optional<std::string> HttpRequest::BuildBody(TaskableAccessResult& failure) {
  if (!Valid()) {
    failure = TaskableAccessResult(std::nullopt, -2, "the client could not turn the parameters into JSON");
    return std::nullopt;
  }
  auto body = jsb_->Build();
  if (!body) failure = TaskableAccessResult(std::nullopt, -2, "the client could not create the JSON text");
  return body;
}

engine::Task<TaskableAccessResult> HttpRequest::Post() {
  TaskableAccessResult failure;
  auto body = BuildBody(failure);
  if (!body) return Ready(std::move(failure));
  return HttpClientPost(url_, RiderToken(), std::move(*body));
}

TaskableAccessResult HttpRequest::PostBlocking() {
  TaskableAccessResult failure;
  auto body = BuildBody(failure);
  if (!body) return failure;
  return ReqBlocking(url_, "POST", RiderToken(), *body);
}

engine::Task<TaskableAccessResult> HttpRequest::Post(const std::string& body) {
  return TaskableHTTP::Post(url_, RiderToken(), body);
}

engine::Task<TaskableAccessResult> HttpRequest::Get() { return TaskableHTTP::Get(url_, RiderToken()); }

engine::Task<TaskableAccessResult> HttpRequest::HttpClientPost(std::string url, std::string server_token,
                                                               std::string body, CancelToken cancelToken) {
  return Req(std::move(url), "POST", std::move(server_token), std::move(body), std::move(cancelToken));
}

engine::Task<TaskableAccessResult> HttpRequest::Req(std::string url, std::string method, std::string server_token,
                                                    std::string body, CancelToken cancelToken) {
  auto req = MakeRequest(url, method, server_token, body);
  if (cancelToken.IsCancelled()) co_return Cancelled();
  engine::Completion<engine::WebRequest::Response> done;
  uint64_t id = engine::WebRequest::Send(std::move(req), [done](const engine::WebRequest::Response& r) { done.Set(r); });
  struct Guard {
    uint64_t id;
    engine::Completion<engine::WebRequest::Response> done;
    ~Guard() {
      if (!done.IsSet()) engine::WebRequest::Cancel(id);
    }
  } guard{id, done};
  engine::WaitUntil finished([&] { return done.IsSet() || cancelToken.IsCancelled(); });
  co_await finished;  // named: GCC 12 destroys lambda temporaries of a co_await twice
  if (!done.IsSet()) co_return Cancelled();  // the guard cancels the transfer
  co_return FromResponse(co_await done);
}

TaskableAccessResult HttpRequest::ReqBlocking(const std::string& url, const std::string& method,
                                              const std::string& server_token, const std::string& body,
                                              CancelToken cancelToken) {
  auto req = MakeRequest(url, method, server_token, body);
  if (cancelToken.IsCancelled()) return Cancelled();
  auto r = engine::WebRequest::SendBlocking(req);
  if (cancelToken.IsCancelled()) return Cancelled();
  return FromResponse(r);
}

std::string HttpRequest::StatusName(int64_t status) {
  static const std::pair<int, const char*> kNames[] = {
      {100, "Continue"}, {101, "SwitchingProtocols"}, {200, "OK"}, {201, "Created"}, {202, "Accepted"},
      {204, "NoContent"}, {206, "PartialContent"}, {300, "MultipleChoices"}, {301, "MovedPermanently"},
      {302, "Found"}, {303, "SeeOther"}, {304, "NotModified"}, {307, "TemporaryRedirect"},
      {308, "PermanentRedirect"}, {400, "BadRequest"}, {401, "Unauthorized"}, {402, "PaymentRequired"},
      {403, "Forbidden"}, {404, "NotFound"}, {405, "MethodNotAllowed"}, {406, "NotAcceptable"},
      {408, "RequestTimeout"}, {409, "Conflict"}, {410, "Gone"}, {411, "LengthRequired"},
      {412, "PreconditionFailed"}, {413, "RequestEntityTooLarge"}, {414, "RequestUriTooLong"},
      {415, "UnsupportedMediaType"}, {416, "RequestedRangeNotSatisfiable"}, {417, "ExpectationFailed"},
      {422, "UnprocessableEntity"}, {426, "UpgradeRequired"}, {429, "TooManyRequests"},
      {500, "InternalServerError"}, {501, "NotImplemented"}, {502, "BadGateway"}, {503, "ServiceUnavailable"},
      {504, "GatewayTimeout"}, {505, "HttpVersionNotSupported"},
  };
  for (auto& [code, name] : kNames)
    if (code == status) return name;
  return std::to_string(status);
}

}  // namespace quorin
