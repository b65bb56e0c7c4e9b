// Web requests over libcurl on one worker thread; completions run on the main thread.
//
//   engine::WebRequest::Request req;
//   req.method = "POST";
//   req.url = base + "/api/v2/match/config/boot";
//   req.headers = {{"Content-type", "application/json"}};
//   req.body = payload.dump();
//   engine::WebRequest::Send(std::move(req), [](const engine::WebRequest::Response& r) {
//     if (r.Ok()) Use(r.body);
//   });
//   // or, inside a routine:  auto r = co_await engine::WebRequest::SendAsync(std::move(req));
//
// TLS peers are always verified; the setting "tls_ca_file" (QUORIN_TLS_CA_FILE) names trusted roots
// to use instead of the system's. Send may be called from any thread; callbacks always run on the
// main thread (posted through MainLoop::Post). SendBlocking is for worker threads only.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Task.h"

namespace quorin::engine {

class WebRequest {
 public:
  using Headers = std::vector<std::pair<std::string, std::string>>;

  struct Response;
  struct Request {
    std::string method = "GET";  // GET, POST, PUT, HEAD, DELETE
    std::string url;
    Headers headers;             // sent in this order
    std::string body;
    double timeoutSeconds = 30;  // whole transfer; 0 = none
    // When set, the reply body goes to this file instead of Response::body. With `resume`, an
    // existing partial file is continued with a "Range: bytes=<size>-" request. A reply that is
    // not 2xx never touches the file.
    std::string downloadPath;
    bool resume = false;
    // Called on the main thread as bytes arrive (received so far, total or -1). For a resumed
    // download both count the bytes already in the file.
    std::function<void(int64_t, int64_t)> onProgress;
    // Called on the main thread with each chunk of the body as it arrives (streaming handler);
    // the chunks are still collected into Response::body unless downloadPath is set.
    std::function<void(const std::string&)> onChunk;
    // Called on the transfer's thread with a reply that came (any status), before it goes to
    // the main thread: work a big reply needs before use (a picture checked and sized) done
    // there, not in a frame. What it returns comes with the reply as Response::prepared. It
    // must not touch what the main thread owns; an exception it throws is logged and leaves
    // `prepared` empty.
    std::function<std::any(const Response&)> prepare;
  };

  struct Response {
    long status = 0;          // HTTP status; 0 when no complete reply came (see error)
    Headers headers;          // reply headers, names as sent by the server
    std::string body;
    std::string error;        // transport error text; empty on a reply
    bool timedOut = false;
    std::any prepared;        // what Request::prepare made of the reply; empty without one
    // True for a complete reply with a 2xx status.
    bool Ok() const { return error.empty() && status >= 200 && status < 300; }
    // The first header with this name (case-insensitive), or "".
    std::string Header(const std::string& name) const;
  };

  using Callback = std::function<void(const Response&)>;

  // Starts the request; `done` runs on the main thread. Returns an id for Cancel.
  static uint64_t Send(Request request, Callback done);
  // Cancels a running request; its callback runs with error "cancelled". Progress and chunk
  // callbacks not yet run are dropped. Unknown or finished ids are ignored.
  static void Cancel(uint64_t id);
  // Cancels every running request (tests between cases, shutdown of a session).
  static void CancelAll();
  // Awaitable form of Send for routines on the main thread.
  static Task<Response> SendAsync(Request request);
  // Runs the request on the calling worker thread and returns its reply (never on the main thread).
  static Response SendBlocking(const Request& request);
  // Number of requests started and not yet called back.
  static size_t PendingCount();
};

}  // namespace quorin::engine
