/*
 * Turns a path, an optional body and a caller's reader into a SmartHTTP request whose outcome
 * reaches the caller as a used reply or a failure code. The request functions follow one order:
 * settle the failure callback, build the address, wrap the reader into a success callback, start
 * the request, then pass the result through Started so that a refused start also ends in failure.
 * No state is kept here. Token, base address, overlay and session are looked up in their managers
 * at the moment of use, so a request carries the token in force when it is made.
 */
#include "net/api/ApiCall.h"

#include <exception>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "net/http/ErrorReporter.h"
#include "net/http/ServerConfig.h"
#include "net/session/NetworkController.h"
#include "shell/GameController.h"
#include "shell/LoadingUI.h"
#include "shell/SceneFlow.h"
#include "foundation/WarningAlert.h"

namespace quorin::api {

std::string ApiCall::Url(std::string_view path) {
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. It
  // is case-sensitive, and whatever does not match is appended to the base address as it stands,
  // without adding a slash.
  if (path.rfind("http://", 0) == 0 || path.rfind("https://", 0) == 0) return std::string(path);
  return ServerConfig::HttpReqUrl() + std::string(path);
}

std::string ApiCall::Token() { return GameController::manager ? GameController::manager->serverToken : ""; }

ApiCall::Failure ApiCall::DefaultFailure() {
  return [](int64_t code) {
    // The session is looked up when the failure happens, not when the handler is made, so a
    // session created in between still receives the code.
    auto* net = NetworkController::manager;
    if (net && net->disconnectCallback) {
      net->disconnectCallback(code);
      return;
    }
    engine::Log::Warning("[API] request failed with code ", code, " and no session to report it");
  };
}

// After this call the callback can be invoked without a check, which Wrap, Started and the split
// variants rely on.
ApiCall::Failure ApiCall::OrDefault(Failure fail) { return fail ? std::move(fail) : DefaultFailure(); }

void ApiCall::ReportUnreadable(const std::string& url, const std::string& method, const std::string& error,
                               const std::string& body) {
  engine::Log::Warning("[API] unreadable reply of ", method, " ", url, ": ", error);
  ErrorReporter::SendReport(url, method, "unreadable reply: " + error, body, ErrorReporter::kFailedRequest);
}

namespace {

SmartHTTP::SMART_HTTP_ON_SUCC Wrap(std::string url, std::string method, std::string body, ApiCall::Reader read,
                                   ApiCall::Failure fail) {
  return [url = std::move(url), method = std::move(method), body = std::move(body), read = std::move(read),
          fail](const nlohmann::json& data) {
    // A reader that throws is treated like one that returns an error text: a failed json at() ends
    // with its what() text in the report and -1 in the callback. Without a reader, any successful
    // reply is accepted.
    std::string err;
    try {
      err = read ? read(data) : std::string();
    } catch (const std::exception& e) {
      err = e.what();
    } catch (...) {
      err = "unknown error";
    }
    if (err.empty()) return;
    // Reported before the callback runs, so the report is made whatever the callback goes on to
    // do.
    ApiCall::ReportUnreadable(url, method, err, body);
    fail(-1);
  };
}

// A request the pipeline refused to start still ends in its failure callback (next frame).
std::shared_ptr<SmartHTTP> Started(std::shared_ptr<SmartHTTP> request, const ApiCall::Failure& fail) {
  // Deferring lets the caller receive and store the null pointer before its failure code runs. The
  // callback is copied into the closure because the reference is no longer valid by then.
  if (!request) engine::MainLoop::Post([fail] { fail(-1); });
  return request;
}

}  // namespace

std::shared_ptr<SmartHTTP> ApiCall::Get(const std::string& path, Reader read, Failure fail) {
  fail = OrDefault(std::move(fail));
  std::string url = Url(path);
  auto onSucc = Wrap(url, "GET", "", std::move(read), fail);
  // The same callback fills both the transport slot and the server-code slot; GetSplit is the
  // variant that keeps them apart.
  return Started(SmartHTTP::GET(url, Token(), std::move(onSucc), fail, fail), fail);
}

std::shared_ptr<SmartHTTP> ApiCall::GetSplit(const std::string& path, Reader read, Failure fail, Failure serverFail) {
  fail = OrDefault(std::move(fail));
  // Must follow OrDefault: with both callbacks empty, server codes then reach the session's
  // handler too.
  if (!serverFail) serverFail = fail;
  std::string url = Url(path);
  auto onSucc = Wrap(url, "GET", "", std::move(read), fail);
  return Started(SmartHTTP::GET(url, Token(), std::move(onSucc), fail, serverFail), fail);
}

// Null and an empty object differ: null gives no text, while an empty object is sent as "{}".
std::string ApiCall::BodyText(const Body& body) { return body.is_null() ? std::string() : body.dump(); }

std::shared_ptr<SmartHTTP> ApiCall::PostSplit(const std::string& path, const Body& body, Reader read,
                                              Failure fail, Failure serverFail) {
  fail = OrDefault(std::move(fail));
  if (!serverFail) serverFail = fail;
  std::string url = Url(path);
  std::string text = BodyText(body);
  auto onSucc = Wrap(url, "POST", text, std::move(read), fail);
  return Started(SmartHTTP::POST(url, Token(), text, std::move(onSucc), fail, serverFail), fail);
}

std::shared_ptr<SmartHTTP> ApiCall::PostTextSplit(const std::string& path, std::string body, Reader read,
                                                  Failure fail, Failure serverFail) {
  fail = OrDefault(std::move(fail));
  if (!serverFail) serverFail = fail;
  std::string url = Url(path);
  // The wrapper takes its own copy of the body for the error report, so moving the original into
  // the request below does not empty it.
  auto onSucc = Wrap(url, "POST", body, std::move(read), fail);
  return Started(SmartHTTP::POST(url, Token(), std::move(body), std::move(onSucc), fail, serverFail), fail);
}

void ApiCall::ShowOverlay() {
  if (auto* gc = GameController::manager; gc && gc->loadingUI) gc->loadingUI->ShowWithText("", 0);
}

void ApiCall::HideOverlay() {
  if (auto* gc = GameController::manager; gc && gc->loadingUI) gc->loadingUI->Hide();
}

void ApiCall::Toast(const std::string& text, std::function<void()> after) {
  auto* gc = GameController::manager;
  if (!gc || !gc->fullScreenWarningAlert) {
    engine::Log::Warning("[API] no toast for ", text);
    // The continuation runs even without a warning to show, so a flow that waits for the toast to
    // close does not stall.
    if (after) after();
    return;
  }
  gc->fullScreenWarningAlert->Show(text, std::move(after));
}

ConnectMode ApiCall::Machine() { return SceneFlow::connectMode ? SceneFlow::connectMode() : ConnectMode::Bicycle; }

std::shared_ptr<SmartHTTP> ApiCall::Post(const std::string& path, const Body& body, Reader read,
                                         Failure fail) {
  // An empty failData selects the plain branch of PostWithReply, where server codes go straight to
  // `fail`.
  return PostWithReply(path, body, std::move(read), std::move(fail), {});
}

std::shared_ptr<SmartHTTP> ApiCall::PostWithReply(const std::string& path, const Body& body, Reader read,
                                                  Failure fail, std::function<void(const nlohmann::json&)> failData) {
  fail = OrDefault(std::move(fail));
  std::string url = Url(path);
  std::string text = BodyText(body);
  auto onSucc = Wrap(url, "POST", text, std::move(read), fail);
  if (!failData) return Started(SmartHTTP::POST(url, Token(), text, std::move(onSucc), fail, fail), fail);
  // Server codes: the whole reply first, then the code.
  auto onReply = [failData, fail](const nlohmann::json& reply) {
    failData(reply);
    // The code stays -1 unless the reply is an object with an integer code: {"code":500} gives
    // 500, {"code":"500"} gives -1.
    int64_t code = -1;
    if (reply.is_object() && reply.contains("code") && reply["code"].is_number_integer())
      code = reply["code"].get<int64_t>();
    fail(code);
  };
  // The server-code slot gets an empty callback because onReply already ends in `fail`; filling
  // both would let one server error report twice.
  return Started(SmartHTTP::POST(url, Token(), text, std::move(onSucc), fail, [](int64_t) {}, onReply), fail);
}

}  // namespace quorin::api
