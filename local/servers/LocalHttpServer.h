// A local HTTP server for tests and the headless runner: routes with canned or computed replies,
// a log of every request received, slow and failing replies on demand, and static files with
// byte ranges. Listens on 127.0.0.1 with a port the system picks.
//
//   testing::LocalHttpServer server;
//   server.Route("POST", "/api/v2/login", [](const auto& req) {
//     return testing::LocalHttpServer::Reply::Json(R"({"code":200,"data":{}})");
//   });
//   server.Start();
//   AppConfig::Set("api_base_url", server.BaseUrl());
//   ...
//   EXPECT_EQ(server.RequestsTo("/api/v2/login").size(), 1u);
//
// Handlers run on the server's own threads; keep what they touch thread-safe. The request log
// and the configuration calls may be used from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorin::testing {

class LocalStore;

class LocalHttpServer {
 public:
  using Headers = std::vector<std::pair<std::string, std::string>>;

  // One request as received.
  struct Request {
    std::string method;
    std::string path;    // without the query
    std::string query;   // the raw text after '?', or ""
    Headers headers;     // names as sent; same-named headers keep their order
    std::string body;
    // The first header with this name (case-insensitive), or "".
    std::string Header(const std::string& name) const;
    // The decoded value of a query parameter, or "".
    std::string Param(const std::string& name) const;
  };

  // What a route answers.
  struct Reply {
    int status = 200;
    Headers headers;
    std::string body;
    std::string contentType = "text/plain";
    // Wait this long (wall clock, on the server thread) before answering.
    double delaySeconds = 0;
    // Called on the server thread once what the route changed is in the database (before the
    // delay): the moment a change is kept, for whoever waits on it.
    std::function<void()> onKept;
    // When >= 0: announce the whole body, send only this many bytes of it, then close the
    // connection (0 = headers only). Simulates a dropped connection mid-reply.
    int64_t dropAfterBytes = -1;
    // When > 0: the body goes out in small pieces spread over this many seconds (wall clock).
    double trickleSeconds = 0;
    // The request reached no route that serves it: the server counts it and names it in its log.
    bool unrouted = false;

    // A reply with a JSON, plain-text or empty body.
    static Reply Json(std::string body, int status = 200);
    static Reply Text(std::string body, int status = 200);
    static Reply Status(int status);
    // The answer to a request nothing serves (404 "no route for METHOD PATH", counted as
    // unrouted): also what a prefix route answers for a path under it that it does not serve.
    static Reply NoRoute(const Request& request);
    // `reply` (a route's own refusal, body kept) counted as unrouted: a prefix route's answer
    // to an id under it that nothing serves.
    static Reply Unserved(Reply reply);
  };

  using Handler = std::function<Reply(const Request&)>;

  LocalHttpServer();
  // An HTTPS server with this certificate and key (PEM files, see TestCertificate).
  LocalHttpServer(const std::string& certFile, const std::string& keyFile);
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  // Binds 127.0.0.1 on an ephemeral port and serves on background threads. Returns false when
  // it cannot bind. Routes may be added before or after.
  bool Start();
  // Stops serving and waits for the server threads; slow replies in progress are cut short.
  void Stop();
  // True between Start and Stop.
  bool Running() const;
  // The bound port (0 before Start).
  int Port() const;
  // "http://127.0.0.1:<port>" (https for a TLS server).
  std::string BaseUrl() const;

  // Answers `method` ("GET", "POST", …; "*" for any) on exactly `path`. A later route for the
  // same method and path replaces the earlier one.
  void Route(const std::string& method, const std::string& path, Handler handler);
  // Answers `method` on every path that starts with `prefix`; the longest prefix wins and
  // exact routes win over prefixes.
  void RoutePrefix(const std::string& method, const std::string& prefix, Handler handler);
  // Serves the files under `folder` at `urlPrefix` (GET and HEAD) with single byte ranges
  // ("Range: bytes=a-b", "a-", "-n") answered 206 with Content-Range, 416 when out of range.
  // `prepare`, when given, runs on the server thread before each of those requests is answered
  // (files made on first demand); it must be thread-safe and cheap once its work is done.
  void ServeStatic(const std::string& urlPrefix, const std::string& folder, std::function<void()> prepare = {});
  // The next `count` requests to `path` (any method) get `reply` instead of their route.
  void FailNext(const std::string& path, Reply reply, int count = 1);
  // Requests to `path` wait, unanswered, until Release(path) (or Stop); the test decides
  // when a slow step answers without any wall-clock wait.
  void Hold(const std::string& path);
  void Release(const std::string& path);
  // How many requests are waiting on held paths now.
  int HeldRequests() const;
  // Sees every request before its route (fault injection): returning a reply answers with it;
  // `answer` gives the route's own reply, to be altered or passed on. None: nullptr. Called on
  // the server's threads.
  using Interceptor = std::function<std::optional<Reply>(const Request& request, const std::function<Reply()>& answer)>;
  void SetInterceptor(Interceptor interceptor);
  // Rewrites every reply before it goes out (after any interceptor, before the observer): the
  // services' content in the language asked for. None: nullptr. Called on the server's threads.
  using ReplyFilter = std::function<void(const Request& request, Reply& reply)>;
  void SetReplyFilter(ReplyFilter filter);
  // Sees every reply as it goes out (after any interceptor): what the server sent, e.g. to know
  // which texts on screen came from it. None: nullptr. Called on the server's threads.
  using ReplyObserver = std::function<void(const Request& request, const Reply& reply)>;
  void SetReplyObserver(ReplyObserver observer);
  // The database the routes keep what they accept in (nullptr: none, the default). Each
  // answer's writes go in one transaction before its reply leaves (before any delay).
  void SetStore(LocalStore* store);
  LocalStore* Store() const;
  // Removes every route, static folder and pending failure.
  void ClearRoutes();

  // Every request received so far, in arrival order.
  std::vector<Request> Requests() const;
  // The requests received on `path`.
  std::vector<Request> RequestsTo(const std::string& path) const;
  // The last request on `path`, if any.
  std::optional<Request> LastRequest(const std::string& path) const;
  // How many requests were received (on any path).
  size_t RequestCount() const;
  // Forgets the requests received so far.
  void ClearLog();
  // Every request answered without a route ("METHOD path", in arrival order; also the ones a
  // prefix route gave Reply::NoRoute, and a static folder's missing files), kept across
  // ClearLog. Each is also named in one log line as it comes.
  std::vector<std::string> Unrouted() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorin::testing
