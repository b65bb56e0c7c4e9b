#include "net/http/SmartHTTP.h"

#include <cxxabi.h>

#include <typeinfo>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "net/http/CredentialFilter.h"
#include "net/http/ErrorReporter.h"
#include "net/http/HttpEnvironment.h"
#include "net/http/HttpHeaders.h"
#include "net/http/HttpSettings.h"
#include "net/http/ReplyEnvelope.h"

namespace quorin {

namespace {

// "<exception type>: <message>" for reports (C++ exceptions carry no stack trace).
std::string Describe(const std::exception& e) {
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
  std::string type = status == 0 && name ? name : typeid(e).name();
  std::free(name);
  return type + ": " + e.what();
}

// Runs a caller's callback; returns the error text when it throws, "" otherwise.
template <typename Fn>
std::string Guarded(Fn&& fn) {
  try {
    fn();
    return "";
  } catch (const std::exception& e) {
    return Describe(e);
  } catch (...) {
    return "unknown exception";
  }
}

}  // namespace

bool SmartHTTP::ENCOUNTER_FATAL_ERROR = false;

std::shared_ptr<SmartHTTP> SmartHTTP::GET(const std::string& url, const std::string& server_token,
                                          SMART_HTTP_ON_SUCC on_succ, SMART_HTTP_ON_FAIL on_fail,
                                          SMART_HTTP_ON_FAIL on_fail_inner) {
  if (ENCOUNTER_FATAL_ERROR) return nullptr;
  auto req = std::make_shared<SmartHTTP>(url, "GET", std::move(on_succ), std::move(on_fail), std::move(on_fail_inner),
                                         SMART_HTTP_ON_FAIL_DATA{}, server_token, std::string());
  return req->doWork();
}

std::shared_ptr<SmartHTTP> SmartHTTP::POST(const std::string& url, const std::string& server_token, std::string body,
                                           SMART_HTTP_ON_SUCC on_succ, SMART_HTTP_ON_FAIL on_fail,
                                           SMART_HTTP_ON_FAIL on_fail_inner, SMART_HTTP_ON_FAIL_DATA on_fail_data) {
  if (ENCOUNTER_FATAL_ERROR) return nullptr;
  auto req = std::make_shared<SmartHTTP>(url, "POST", std::move(on_succ), std::move(on_fail), std::move(on_fail_inner),
                                         std::move(on_fail_data), server_token, std::move(body));
  return req->doWork();
}

SmartHTTP::SmartHTTP(std::string url, std::string method, SMART_HTTP_ON_SUCC succ, SMART_HTTP_ON_FAIL fail,
                     SMART_HTTP_ON_FAIL fail_inner, SMART_HTTP_ON_FAIL_DATA fail_data, std::string server_token,
                     std::string body)
    : token_(std::move(server_token)), on_succ(std::move(succ)), on_fail_data(std::move(fail_data)) {
  request_.url = std::move(url);
  request_.method = std::move(method);
  request_.timeoutSeconds = HttpSettings::RequestTimeoutSeconds();
  if (request_.method == "POST") request_.body = std::move(body);  // a GET carries no body
  request_.headers = HttpHeaders::Pipeline(token_);
  // Without a server-code callback the failure callback serves for server codes too.
  on_fail_inner = WrapFailure(fail_inner ? std::move(fail_inner) : fail);
  on_fail = WrapFailure(std::move(fail));
}

std::shared_ptr<SmartHTTP> SmartHTTP::doWork() {
  auto self = shared_from_this();
  if (status_ != Created) return self;
  status_ = Working;
  transferId_ = engine::WebRequest::Send(request_, [self](const engine::WebRequest::Response& r) { self->OnResponse(r); });
  return self;
}

std::shared_ptr<SmartHTTP> SmartHTTP::BindTo(std::weak_ptr<engine::GameObject> host) {
  hasHost_ = true;
  host_ = std::move(host);
  return shared_from_this();
}

void SmartHTTP::Close() {
  if (status_ == Done || closed_) return;
  closed_ = true;
  if (transferId_) engine::WebRequest::Cancel(transferId_);
}

SmartHTTP::SMART_HTTP_ON_FAIL SmartHTTP::WrapFailure(SMART_HTTP_ON_FAIL callback) {
  return [callback = std::move(callback)](int64_t code) {
    auto env = HttpEnvironment::Get();
    env->HideBusyOverlay();
    bool guest = false;
    try {
      guest = env->IsGuest();
    } catch (...) {
    }
    if (code == 599 && !guest) {
      env->KickOffByHttp();
      return;
    }
    if (callback) callback(code);
  };
}

void SmartHTTP::Report(const std::string& error) {
  // The report filter masks the rider's token; this request's own token is masked here too.
  ErrorReporter::SendReport(CredentialFilter::SafeUrl(request_.url, token_), request_.method,
                            CredentialFilter::MaskToken(error, token_), CredentialFilter::ScrubBody(request_.body, token_),
                            ErrorReporter::kFailedRequest);
}

void SmartHTTP::ReportCallbackError(const char* which, const std::string& error) {
  engine::Log::Error(CredentialFilter::SafeUrl(request_.url, token_), " e==", which, " callback failed: ", error);
  Report(error);
}

void SmartHTTP::OnResponse(const engine::WebRequest::Response& r) {
  if (status_ == Done) return;
  status_ = Done;
  if (closed_) return;
  if (hasHost_) {
    auto host = host_.lock();
    if (!host || host->destroyed()) {
      engine::Log::Info("[HTTP] reply of ", CredentialFilter::SafeUrl(request_.url, token_), " dropped: its page is gone");
      return;
    }
  }
  const std::string url = CredentialFilter::SafeUrl(request_.url, token_);

  // Transport failure or a status other than 200.
  if (!r.error.empty() || r.status != 200) {
    engine::Log::Error("HTTP responsed with non-200 code or is error, isError : ", r.error.empty() ? "False" : "True",
                       " code: ", r.status, " url->", url);
    Report("Response is Error or response code is non-200" + r.error);
    std::string err = Guarded([&] { on_fail(r.status); });
    if (!err.empty()) ReportCallbackError("failure", err);
    return;
  }

  // A reply: unwrap the envelope.
  ReplyEnvelope env = ReplyEnvelope::Parse(r.body);
  if (!env.readable) {
    engine::Log::Error(url, " e==", env.error);
    Report(env.error);
    std::string err = Guarded([&] { on_fail(-1); });
    if (!err.empty()) ReportCallbackError("failure", err);
    return;
  }
  if (env.Succeeded()) {
    std::string err = Guarded([&] {
      if (on_succ) on_succ(env.data);
    });
    if (!err.empty()) ReportCallbackError("success", err);
    return;
  }
  std::string err = Guarded([&] { on_fail_inner(env.code); });
  if (!err.empty()) {
    ReportCallbackError("server-code", err);
    return;
  }
  if (on_fail_data) {
    err = Guarded([&] { on_fail_data(env.reply); });
    if (!err.empty()) ReportCallbackError("failure-data", err);
  }
}

}  // namespace quorin
