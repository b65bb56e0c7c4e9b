/*
 * Runs a local HTTP or HTTPS server whose routes, failures and delays a test can change while it
 * serves. The library passes each request to Handle, which logs it, waits while its path is held,
 * and gets a reply from the interceptor or from Dispatch. The reply then passes the store's
 * commit, the filter and the observer before it is sent. Dispatch tries planned failures, then
 * routes, then static folders, and ends in a 404. One mutex guards the settings and logs;
 * callbacks are copied under it and called without it, so they may call back into the server.
 */
#include "local/servers/LocalHttpServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "engine/Log.h"
#include "local/servers/LocalStore.h"

namespace quorin::testing {
namespace {

bool EqualsNoCase(const std::string& a, const std::string& b) {
  // The sizes are compared first, which keeps std::equal from reading past the end of `b`. The
  // casts matter because tolower is undefined for negative values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string UrlDecode(const std::string& s) {
  std::string out;
  // Turns "a+b%21" into "a b!". A percent sign without two hex digits after it, as in "50%" or
  // "%zz", is kept as it stands.
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      // Skips the two digits just decoded; the loop steps over the percent sign.
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool MethodMatches(const std::string& routeMethod, const std::string& method) {
  // A GET route also answers HEAD, and "*" takes every method.
  return routeMethod == "*" || routeMethod == method || (routeMethod == "GET" && method == "HEAD");
}

}  // namespace

std::string LocalHttpServer::Request::Header(const std::string& name) const {
  // The first header of that name wins. A missing header and an empty one both give an empty
  // string.
  for (auto& h : headers)
    if (EqualsNoCase(h.first, name)) return h.second;
  return "";
}

std::string LocalHttpServer::Request::Param(const std::string& name) const {
  std::stringstream in(query);
  std::string pair;
  while (std::getline(in, pair, '&')) {
    size_t eq = pair.find('=');
    // Decoding comes after the split, so an escaped "&" or "=" stays part of its value: "q=a%26b"
    // gives "a&b". Without "=" the whole pair is the key and its value is empty. Of repeated keys
    // the first wins.
    std::string key = UrlDecode(pair.substr(0, eq));
    if (key == name) return eq == std::string::npos ? "" : UrlDecode(pair.substr(eq + 1));
  }
  return "";
}

LocalHttpServer::Reply LocalHttpServer::Reply::Json(std::string body, int status) {
  Reply r;
  r.status = status;
  r.body = std::move(body);
  r.contentType = "application/json";
  return r;
}

LocalHttpServer::Reply LocalHttpServer::Reply::Text(std::string body, int status) {
  Reply r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

LocalHttpServer::Reply LocalHttpServer::Reply::Status(int status) {
  Reply r;
  r.status = status;
  return r;
}

LocalHttpServer::Reply LocalHttpServer::Reply::NoRoute(const Request& request) {
  Reply r = Text("no route for " + request.method + " " + request.path, 404);
  // The flag, not the 404, is what makes Handle record the request as unrouted.
  r.unrouted = true;
  return r;
}

LocalHttpServer::Reply LocalHttpServer::Reply::Unserved(Reply reply) {
  // Lets a handler that did run have its request recorded as unrouted, while its own status and
  // body are still sent.
  reply.unrouted = true;
  return reply;
}

struct LocalHttpServer::Impl {
  struct RouteEntry {
    std::string method;
    std::string path;
    bool prefix = false;
    Handler handler;
  };
  // A planned failure. Once `remaining` is down to 0 the entry stays in the list but is passed
  // over.
  struct Failure {
    std::string path;
    Reply reply;
    int remaining = 0;
  };

  std::unique_ptr<httplib::Server> server;
  socket_t listenSocket = -1;  // set while the server binds
  bool tls = false;
  std::thread thread;
  int port = 0;
  bool running = false;

  // Guards the members from here on. Those above belong to starting and stopping and are used
  // without it.
  mutable std::mutex mutex;
  // Wakes every kind of wait: held paths, delayed replies and trickled bodies. Each waiter checks
  // its own condition again.
  std::condition_variable stopCv;
  bool stopping = false;
  std::vector<RouteEntry> routes;
  struct Static {
    std::string prefix, folder;
    std::function<void()> prepare;
  };
  std::vector<Static> statics;
  std::vector<Failure> failures;
  Interceptor interceptor;
  ReplyFilter filter;
  ReplyObserver observer;
  LocalStore* store = nullptr;
  // Grows with every request until ClearLog.
  std::vector<Request> log;
  std::vector<std::string> unrouted;  // "METHOD path" of the requests no route served
  std::vector<std::string> held;  // paths whose requests wait for Release
  int waiting = 0;                // requests waiting on a held path

  Reply Dispatch(const Request& req) {
    Handler handler;
    std::string staticPrefix, staticFolder;
    std::function<void()> prepare;
    {
      std::lock_guard lock(mutex);
      // Failures come before routes, for any method. Two planned for the same path are used up in
      // the order they were added.
      for (auto& f : failures) {
        if (f.remaining > 0 && f.path == req.path) {
          --f.remaining;
          return f.reply;
        }
      }
      const RouteEntry* best = nullptr;
      for (auto& r : routes) {
        if (!MethodMatches(r.method, req.method)) continue;
        // An exact path ends the search at once, ahead of any prefix. If a "GET" and a "*" route
        // share the path, the one earlier in the list answers.
        if (!r.prefix && r.path == req.path) {
          best = &r;
          break;
        }
        // The longest prefix wins: with "/api/" and "/api/v2/" routed, "/api/v2/x" goes to the
        // second. Prefixes compare as plain text, so "/api" also matches "/apix".
        if (r.prefix && req.path.rfind(r.path, 0) == 0 && (!best || r.path.size() > best->path.size())) best = &r;
      }
      if (best) {
        handler = best->handler;
      } else {
        for (auto& s : statics) {
          // Folders serve only GET and HEAD, and again the longest prefix wins. The strict
          // comparison keeps the earlier of two equal prefixes and means an empty prefix does not
          // match.
          if ((req.method == "GET" || req.method == "HEAD") && req.path.rfind(s.prefix, 0) == 0 &&
              s.prefix.size() > staticPrefix.size()) {
            staticPrefix = s.prefix;
            staticFolder = s.folder;
            prepare = s.prepare;
          }
        }
      }
    }
    if (handler) {
      // A handler's exception becomes a 500 with its message, so a failing handler shows up in the
      // client's reply.
      try {
        return handler(req);
      } catch (const std::exception& e) {
        return Reply::Text(std::string("handler threw: ") + e.what(), 500);
      }
    }
    if (!staticFolder.empty()) {
      // Runs before each request that falls to this folder, also when the file turns out not to
      // exist.
      if (prepare) prepare();
      return ServeFile(req, staticPrefix, staticFolder);
    }
    return Reply::NoRoute(req);
  }

  static Reply ServeFile(const Request& req, const std::string& prefix, const std::string& folder) {
    namespace fs = std::filesystem;
    // Leading slashes must go: joining an absolute path to the root would replace the root.
    std::string rel = req.path.substr(prefix.size());
    while (!rel.empty() && rel[0] == '/') rel.erase(0, 1);
    std::error_code ec;
    fs::path root = fs::weakly_canonical(folder, ec);
    fs::path file = fs::weakly_canonical(root / rel, ec);
    // Links and ".." are resolved before this comparison, which goes by whole path components. The
    // file must start with all of the root's, so for the root /srv/a the file /srv/ab/x is not
    // served.
    auto [rootEnd, fileIt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    if (ec || rootEnd != root.end() || !fs::is_regular_file(file, ec)) return Reply::NoRoute(req);
    std::ifstream in(file, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Reply reply;
    reply.contentType = "application/octet-stream";
    reply.headers.emplace_back("Accept-Ranges", "bytes");
    std::string range = req.Header("Range");
    const int64_t size = static_cast<int64_t>(content.size());
    // Only a single range is cut out. A list such as "bytes=0-1,5-6" gets the whole file.
    if (range.rfind("bytes=", 0) == 0 && range.find(',') == std::string::npos) {
      std::string spec = range.substr(6);
      size_t dash = spec.find('-');
      // Both ends are inclusive. For a file of 1000 bytes, "0-99" gives 0 to 99, "900-" gives 900
      // to 999, and "-200" gives 800 to 999.
      int64_t first = -1, last = size - 1;
      try {
        if (dash == 0) {  // the last n bytes
          first = std::max<int64_t>(0, size - std::stoll(spec.substr(1)));
        } else if (dash != std::string::npos) {
          first = std::stoll(spec.substr(0, dash));
          // An end past the file is pulled back to its last byte: "900-5000" of 1000 bytes ends at
          // 999.
          if (dash + 1 < spec.size()) last = std::min<int64_t>(last, std::stoll(spec.substr(dash + 1)));
        }
      } catch (...) {
        first = -1;
      }
      // Also takes ranges that did not parse, where `first` is -1, and every range of an empty
      // file, since no start lies below size 0.
      if (first < 0 || first >= size || last < first) {
        reply.status = 416;
        reply.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        return reply;
      }
      reply.status = 206;
      reply.headers.emplace_back("Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(last) +
                                                      "/" + std::to_string(size));
      // The +1 is there because `last` is included: 0 to 99 is 100 bytes.
      reply.body = content.substr(static_cast<size_t>(first), static_cast<size_t>(last - first + 1));
      return reply;
    }
    reply.body = std::move(content);
    return reply;
  }

  // Runs on the library's threads, several requests at a time, so shared members are touched only
  // under the mutex.
  void Handle(const httplib::Request& hreq, httplib::Response& hres) {
    // We answer byte ranges ourselves; keep the library from cutting the body again.
    const_cast<httplib::Request&>(hreq).ranges.clear();
    Request req;
    req.method = hreq.method;
    req.path = hreq.path;
    // The query is taken undecoded from the request target; Param decodes it after splitting.
    size_t q = hreq.target.find('?');
    if (q != std::string::npos) req.query = hreq.target.substr(q + 1);
    for (auto& [name, value] : hreq.headers) {
      // Headers the library adds about the connection itself.
      if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") continue;
      req.headers.emplace_back(name, value);
    }
    req.body = hreq.body;
    {
      // Logged before any waiting, so a test can see a held request that has no answer yet.
      std::lock_guard lock(mutex);
      log.push_back(req);
    }
    {
      // A held path answers only once the test releases it (or the server stops).
      std::unique_lock lock(mutex);
      auto isHeld = [&] { return std::find(held.begin(), held.end(), req.path) != held.end(); };
      if (isHeld()) {
        ++waiting;
        // The wait lets go of the mutex, so Release can change the list and other requests go on.
        // Stopping ends it too, or the join in Stop would not return.
        stopCv.wait(lock, [&] { return stopping || !isHeld(); });
        --waiting;
      }
    }
    Interceptor intercept;
    LocalStore* kept = nullptr;
    {
      std::lock_guard lock(mutex);
      intercept = interceptor;
      kept = store;
    }
    Reply reply;
    {
      // What the route accepts is in the database before its answer says so.
      LocalStore::Answer answer(kept);
      std::optional<Reply> intercepted;
      // The interceptor may call the function it gets and alter that reply, or return nothing to
      // have the request dispatched here. Doing both would run the handler twice.
      if (intercept) intercepted = intercept(req, [&] { return Dispatch(req); });
      reply = intercepted ? std::move(*intercepted) : Dispatch(req);
      if (reply.unrouted) {
        engine::Log::Warning("[LocalHttpServer] no route for ", req.method, " ", req.path);
        std::lock_guard lock(mutex);
        unrouted.push_back(req.method + " " + req.path);
      }
      // A failed commit replaces the whole reply, so the handler's headers and its onKept callback
      // go with it.
      if (std::string why; !answer.Commit(&why)) {
        engine::Log::Error("[LocalHttpServer] ", req.method, " ", req.path, ": not kept: ", why);
        reply = Reply::Json(R"({"code":503,"msg":"the server could not keep it"})", 503);
      }
    }
    ReplyFilter rewrite;
    ReplyObserver observe;
    {
      std::lock_guard lock(mutex);
      rewrite = filter;
      observe = observer;
    }
    // The filter comes before the observer, so the observer sees what will be sent, including a
    // 503 put in place above.
    if (rewrite) rewrite(req, reply);
    if (observe) observe(req, reply);
    if (reply.onKept) reply.onKept();
    // A stopping server cuts the delay short, and the reply is still written.
    if (reply.delaySeconds > 0) {
      std::unique_lock lock(mutex);
      stopCv.wait_for(lock, std::chrono::duration<double>(reply.delaySeconds), [&] { return stopping; });
    }
    hres.status = reply.status;
    for (auto& [name, value] : reply.headers) hres.set_header(name, value);
    // Simulates a broken download: with a body of 1000 bytes and a limit of 300, the length
    // announced is 1000 but only 300 bytes are sent.
    if (reply.dropAfterBytes >= 0) {
      // The library calls the provider after Handle has returned and `reply` is gone, so the
      // provider shares ownership of the body.
      auto body = std::make_shared<std::string>(std::move(reply.body));
      size_t keep = std::min(body->size(), static_cast<size_t>(reply.dropAfterBytes));
      hres.set_content_provider(body->size(), reply.contentType,
                                [body, keep](size_t offset, size_t, httplib::DataSink& sink) {
                                  if (offset < keep) sink.write(body->data() + offset, keep - offset);
                                  return false;  // closes the connection short of the announced length
                                });
      return;
    }
    if (reply.trickleSeconds > 0 && !reply.body.empty()) {
      auto body = std::make_shared<std::string>(std::move(reply.body));
      // A body of 1000 bytes over 2 seconds goes out as 20 pieces of 50 bytes, each after a pause
      // of 0.1 seconds. Division rounds down, so 1010 bytes need a 21st piece, and a body under 20
      // bytes goes byte by byte and ends sooner.
      const size_t pieces = 20, piece = std::max<size_t>(1, body->size() / pieces);
      const auto pause = std::chrono::duration<double>(reply.trickleSeconds / pieces);
      hres.set_content_provider(body->size(), reply.contentType,
                                [this, body, piece, pause](size_t offset, size_t, httplib::DataSink& sink) {
                                  {
                                    // The lock lives only for the pause, so the mutex is free
                                    // while the bytes are written. Stopping breaks the body off.
                                    std::unique_lock lock(mutex);
                                    if (stopCv.wait_for(lock, pause, [&] { return stopping; })) return false;
                                  }
                                  // The last piece may be shorter than the others.
                                  size_t n = std::min(piece, body->size() - offset);
                                  return sink.write(body->data() + offset, n);
                                });
      return;
    }
    hres.set_content(reply.body, reply.contentType);
  }
};

LocalHttpServer::LocalHttpServer() : LocalHttpServer("", "") {}

LocalHttpServer::LocalHttpServer(const std::string& certFile, const std::string& keyFile)
    : impl_(std::make_unique<Impl>()) {
  // Without a certificate the server speaks plain HTTP. BaseUrl picks its scheme by the `tls` flag
  // set below.
  if (certFile.empty()) {
    impl_->server = std::make_unique<httplib::Server>();
  } else {
    impl_->server = std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str());
    impl_->tls = true;
  }
  auto handler = [this](const httplib::Request& req, httplib::Response& res) { impl_->Handle(req, res); };
  auto& s = *impl_->server;
  // The library gets one catch-all pattern per method. Paths are matched in Dispatch, which is why
  // routes can change while the server runs.
  s.Get(".*", handler);
  s.Post(".*", handler);
  s.Put(".*", handler);
  s.Patch(".*", handler);
  s.Delete(".*", handler);
  s.Options(".*", handler);
  // One request per connection: Stop never waits for an idle keep-alive connection.
  s.set_keep_alive_max_count(1);
  // The listening socket, so that Start can widen its queue of pending connections.
  s.set_socket_options([im = impl_.get()](socket_t sock) {
    // Setting this callback replaces the library's own, so its default options have to be applied
    // here.
    httplib::default_socket_options(sock);
    im->listenSocket = sock;
  });
}

// Joins the server thread before the state its handlers use is destroyed.
LocalHttpServer::~LocalHttpServer() { Stop(); }

bool LocalHttpServer::Start() {
  if (impl_->running) return true;
  if (!impl_->server->is_valid()) return false;  // e.g. unreadable certificate
  {
    std::lock_guard lock(impl_->mutex);
    // Needed for a start after a Stop: a flag left set would end every hold and delay at once.
    impl_->stopping = false;
  }
  // The system picks a free port, so it may differ after a restart and BaseUrl has to be read
  // again. Only the loopback address is bound.
  impl_->port = impl_->server->bind_to_any_port("127.0.0.1");
  if (impl_->port <= 0) return false;
  // The library listens with a queue of 5 pending connections; with a connection per request
  // a burst of a page's pictures overflows it, and each refused connection is tried again by
  // the client only a second later. Listening again on the bound socket widens the queue.
  if (impl_->listenSocket >= 0 && ::listen(impl_->listenSocket, SOMAXCONN) != 0)
    engine::Log::Warning("[LocalHttpServer] the connection queue stays at its default: ", std::strerror(errno));
  impl_->running = true;
  impl_->thread = std::thread([this] { impl_->server->listen_after_bind(); });
  // A Stop() before the listen loop runs would be missed by the server and hang the join.
  for (int i = 0; i < 5000 && !impl_->server->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

void LocalHttpServer::Stop() {
  if (!impl_->running) return;
  {
    std::lock_guard lock(impl_->mutex);
    // Set under the mutex, so a waiter between checking the flag and going to sleep cannot miss
    // the wake-up below.
    impl_->stopping = true;
  }
  // Waiting requests must be woken before the join, which needs their handlers to finish.
  impl_->stopCv.notify_all();
  impl_->server->stop();
  if (impl_->thread.joinable()) impl_->thread.join();
  impl_->running = false;
}

bool LocalHttpServer::Running() const { return impl_->running; }
int LocalHttpServer::Port() const { return impl_->port; }
std::string LocalHttpServer::BaseUrl() const {
  return (impl_->tls ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(impl_->port);
}

void LocalHttpServer::Route(const std::string& method, const std::string& path, Handler handler) {
  std::lock_guard lock(impl_->mutex);
  auto& routes = impl_->routes;
  // Replaces only an exact route with the same method string. "GET" and "*" on one path are
  // separate entries, and so is a prefix route with the same text. The new route goes to the end
  // of the list.
  routes.erase(std::remove_if(routes.begin(), routes.end(),
                              [&](const Impl::RouteEntry& r) { return !r.prefix && r.method == method && r.path == path; }),
               routes.end());
  routes.push_back({method, path, false, std::move(handler)});
}

void LocalHttpServer::RoutePrefix(const std::string& method, const std::string& prefix, Handler handler) {
  std::lock_guard lock(impl_->mutex);
  auto& routes = impl_->routes;
  routes.erase(std::remove_if(routes.begin(), routes.end(),
                              [&](const Impl::RouteEntry& r) { return r.prefix && r.method == method && r.path == prefix; }),
               routes.end());
  routes.push_back({method, prefix, true, std::move(handler)});
}

void LocalHttpServer::ServeStatic(const std::string& urlPrefix, const std::string& folder, std::function<void()> prepare) {
  std::lock_guard lock(impl_->mutex);
  // Folders are added without replacing. For a prefix given twice, the first folder goes on
  // serving.
  impl_->statics.push_back({urlPrefix, folder, std::move(prepare)});
}

void LocalHttpServer::FailNext(const std::string& path, Reply reply, int count) {
  std::lock_guard lock(impl_->mutex);
  // `count` is the number of requests that get this reply; later ones reach the routes again.
  impl_->failures.push_back({path, std::move(reply), count});
}

void LocalHttpServer::SetInterceptor(Interceptor interceptor) {
  // An empty function turns the interceptor off. A request that has already copied the old one
  // still runs it.
  std::lock_guard lock(impl_->mutex);
  impl_->interceptor = std::move(interceptor);
}

void LocalHttpServer::SetReplyFilter(ReplyFilter filter) {
  std::lock_guard lock(impl_->mutex);
  impl_->filter = std::move(filter);
}

void LocalHttpServer::SetReplyObserver(ReplyObserver observer) {
  std::lock_guard lock(impl_->mutex);
  impl_->observer = std::move(observer);
}

void LocalHttpServer::SetStore(LocalStore* store) {
  std::lock_guard lock(impl_->mutex);
  // Only the pointer is kept. The store must outlive the requests in progress, which use their own
  // copy of it until they commit.
  impl_->store = store;
}

LocalStore* LocalHttpServer::Store() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->store;
}

void LocalHttpServer::Hold(const std::string& path) {
  std::lock_guard lock(impl_->mutex);
  // Holds requests that come to this exact path from now on; those already past the check go on.
  impl_->held.push_back(path);
}

void LocalHttpServer::Release(const std::string& path) {
  {
    std::lock_guard lock(impl_->mutex);
    auto& h = impl_->held;
    // Removes every entry of the path, so one Release undoes several Holds.
    h.erase(std::remove(h.begin(), h.end(), path), h.end());
  }
  // Notified after the lock is dropped, so the woken requests can take the mutex straight away.
  impl_->stopCv.notify_all();
}

int LocalHttpServer::HeldRequests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->waiting;
}

void LocalHttpServer::ClearRoutes() {
  std::lock_guard lock(impl_->mutex);
  // Only routes, folders and planned failures go. The interceptor, filter, observer, store, held
  // paths and logs stay.
  impl_->routes.clear();
  impl_->statics.clear();
  impl_->failures.clear();
}

std::vector<LocalHttpServer::Request> LocalHttpServer::Requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->log;
}

std::vector<LocalHttpServer::Request> LocalHttpServer::RequestsTo(const std::string& path) const {
  std::lock_guard lock(impl_->mutex);
  std::vector<Request> out;
  for (auto& r : impl_->log)
    if (r.path == path) out.push_back(r);
  return out;
}

std::optional<LocalHttpServer::Request> LocalHttpServer::LastRequest(const std::string& path) const {
  std::lock_guard lock(impl_->mutex);
  // Searches from the newest request back, in the order they were logged.
  for (auto it = impl_->log.rbegin(); it != impl_->log.rend(); ++it)
    if (it->path == path) return *it;
  return std::nullopt;
}

size_t LocalHttpServer::RequestCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->log.size();
}

void LocalHttpServer::ClearLog() {
  std::lock_guard lock(impl_->mutex);
  // The list behind Unrouted is not cleared with it.
  impl_->log.clear();
}

std::vector<std::string> LocalHttpServer::Unrouted() const {
  std::lock_guard lock(impl_->mutex);
  // Holds one entry per request, so a path asked twice appears twice.
  return impl_->unrouted;
}

}  // namespace quorin::testing
