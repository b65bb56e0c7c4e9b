/*
 * Runs one HTTP request inside a coroutine and turns its outcome into a TaskableAccessResult. The
 * Get and Post overloads funnel into Req, which builds the request, hands it to engine::WebRequest
 * and suspends until a response arrives or the token is cancelled. A 200 without a transport error
 * has its body parsed as an envelope; other endings pass an exception text, which makes the
 * result's constructor skip parsing. The guard lives in Req's coroutine frame, so destroying a
 * suspended routine also cancels its transfer.
 */
#include "net/http/TaskableHTTP.h"

#include "net/http/CredentialFilter.h"

#include <ctime>

#include "engine/Log.h"
#include "engine/WebRequest.h"
#include "net/http/HttpHeaders.h"
#include "net/http/HttpSettings.h"
#include "net/http/ReplyEnvelope.h"
#include "net/realtime/NetManager.h"

namespace quorin {

namespace {

std::string LocalTimeText() {
  // GetTime counts milliseconds and time_t counts seconds, so 1999 becomes 1.
  std::time_t t = static_cast<std::time_t>(NetManager::GetTime() / 1000);
  std::tm tm{};
  localtime_r(&t, &tm);
  char out[32];
  std::strftime(out, sizeof out, "%Y-%m-%d %H:%M:%S", &tm);
  return out;
}

// Cancels the transfer when the awaiting routine goes away before it completes.
struct TransferGuard {
  uint64_t id = 0;
  engine::Completion<engine::WebRequest::Response> done;
  ~TransferGuard() {
    // An id of 0 means that nothing was sent or that the transfer was already cancelled; a set
    // completion means it has ended.
    if (id && !done.IsSet()) engine::WebRequest::Cancel(id);
  }
};

}  // namespace

TaskableAccessResult::TaskableAccessResult(const std::optional<std::string>& result, int64_t code,
                                           std::optional<std::string> ex)
    : httpCode(code), exception(std::move(ex)) {
  // An exception text wins over any result: serverCode stays -1 and code() falls through to
  // httpCode.
  if (exception) {
    engine::Log::Info("Server Error ", *exception);
    engine::Log::Error("Server Error StackTrace", *exception);
    return;
  }
  ReplyEnvelope env = ReplyEnvelope::Parse(result.value_or(""));
  rawServerData = env.reply;
  if (!env.readable) {
    exception = env.error;
    unreadable_ = true;
    return;
  }
  serverCode = env.code;
  if (env.code == 200) {
    if (env.hasData) serverData = env.data;
  } else if (auto it = env.reply.find("error"); it != env.reply.end()) {
    // serverCode already holds the envelope's code here, so it is put back to -1:
    // {"code":400,"error":17} gives code() -1, not 400, while rawServerData keeps the reply.
    if (!it->is_string()) {
      exception = "reply \"error\" is not a text: " + it->dump();
      serverCode = -1;
      unreadable_ = true;
      return;
    }
    error = it->get<std::string>();
  }
  envelopeRead_ = true;
}

int64_t TaskableAccessResult::code() const {
  // The flag decides, not the value of serverCode, so an envelope code of 0 is returned as the
  // server's answer.
  if (envelopeRead_) return serverCode;
  if (unreadable_) return -1;  // a reply came but it is not a readable envelope
  return httpCode;
}

engine::Task<TaskableAccessResult> TaskableHTTP::Get(std::string url, std::string server_token,
                                                     CancelToken cancelToken) {
  return Req(std::move(url), "GET", std::move(server_token), "", std::move(cancelToken));
}

engine::Task<TaskableAccessResult> TaskableHTTP::Get(std::string url, std::string server_token, std::string,
                                                     CancelToken cancelToken) {
  return Req(std::move(url), "GET", std::move(server_token), "", std::move(cancelToken));
}

engine::Task<TaskableAccessResult> TaskableHTTP::Post(std::string url, std::string server_token, std::string body,
                                                      CancelToken cancelToken) {
  return Req(std::move(url), "POST", std::move(server_token), std::move(body), std::move(cancelToken));
}

engine::Task<TaskableAccessResult> TaskableHTTP::Post(std::string url, std::string body, CancelToken cancelToken) {
  return Req(std::move(url), "POST", "", std::move(body), std::move(cancelToken));
}

engine::Task<TaskableAccessResult> TaskableHTTP::Req(std::string url, std::string method, std::string server_token,
                                                     std::string body, CancelToken cancelToken) {
  engine::WebRequest::Request req;
  req.url = url;
  req.method = method;
  req.timeoutSeconds = HttpSettings::RequestTimeoutSeconds();
  if (method == "POST") req.body = std::move(body);
  req.headers = HttpHeaders::Taskable(server_token);
  // The address as logs may hold it: invitation and proof codes, secrets and the token masked.
  engine::Log::Info("request--->", CredentialFilter::SafeUrl(url, server_token), " at ", LocalTimeText());

  TransferGuard guard;
  if (cancelToken.IsCancelled()) {
    engine::Log::Error("http", "cancelled");
    co_return TaskableAccessResult(std::nullopt, -1, "cancelled");
  }
  // The callback holds its own copy instead of a reference into this frame, which may be destroyed
  // before the transfer reports back.
  auto done = guard.done;
  guard.id = engine::WebRequest::Send(std::move(req), [done](const engine::WebRequest::Response& r) { done.Set(r); });
  engine::WaitUntil finished([&] { return guard.done.IsSet() || cancelToken.IsCancelled(); });
  co_await finished;  // named: GCC 12 destroys lambda temporaries of a co_await twice
  // A response that is already in wins over a cancellation seen at the same wake-up.
  if (!guard.done.IsSet()) {
    engine::WebRequest::Cancel(guard.id);
    // Zero stops the guard's destructor from cancelling the same transfer a second time.
    guard.id = 0;
    engine::Log::Error("http", "cancelled");
    co_return TaskableAccessResult(std::nullopt, -1, "cancelled");
  }
  engine::WebRequest::Response r = co_await guard.done;
  if (!r.error.empty()) {
    engine::Log::Error("http", r.error);
    co_return TaskableAccessResult(std::nullopt, r.status, r.error);
  }
  if (r.status == 200) co_return TaskableAccessResult(r.body, 200, std::nullopt);
  if (r.status >= 400) {
    std::string err = "HTTP/1.1 " + std::to_string(r.status);
    engine::Log::Error("http", err);
    co_return TaskableAccessResult(std::nullopt, r.status, err);
  }
  // Statuses below 400 other than 200 end here: a 204 keeps httpCode 204 but carries an exception,
  // and its body is not parsed.
  co_return TaskableAccessResult(std::nullopt, r.status, "Http Access Error Code Return");
}

}  // namespace quorin
