/*
 * Exercises the server over real sockets: the tests add routes, fetch them with the engine's
 * WebRequest client, and compare the replies and the server's request log with what they set up.
 * Fetch pumps the fixture's loop until the response callback has run, so a test body reads as a
 * series of blocking calls. Handlers, observers and prepare callbacks run on the server's threads
 * instead, so whatever they share with the test body is atomic or under a mutex. One test uses no
 * client and looks at the process's own sockets, and the last one uses a bare server without the
 * fixture.
 */
#include "local/servers/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <atomic>
#include <cstdlib>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <fstream>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "engine/WebRequest.h"
#include "testing/TempDataDir.h"

namespace quorin::testing {
namespace {

using engine::WebRequest;

class LocalHttpServerTest : public DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    ASSERT_TRUE(server.Start());
  }
  // The client is emptied first: requests are cancelled and the loop runs, for at most 5 seconds,
  // until none is pending. Only then does the server stop, and the base class tears down last, the
  // reverse of SetUp.
  void TearDown() override {
    WebRequest::CancelAll();
    loop().RunUntil([] { return WebRequest::PendingCount() == 0; }, 5);
    server.Stop();
    DataDirTest::TearDown();
  }
  // Turns the asynchronous Send into a blocking call with a 10 second limit. On a timeout the
  // EXPECT fails and a default Response comes back, so the caller carries on with its own checks;
  // an ASSERT would not compile here, since it needs a function returning void.
  WebRequest::Response Fetch(const std::string& path, const std::string& method = "GET",
                             WebRequest::Headers headers = {}) {
    WebRequest::Request req;
    req.url = server.BaseUrl() + path;
    req.method = method;
    req.headers = std::move(headers);
    std::optional<WebRequest::Response> got;
    WebRequest::Send(req, [&](const WebRequest::Response& r) { got = r; });
    EXPECT_TRUE(loop().RunUntil([&] { return got.has_value(); }, 10));
    return got.value_or(WebRequest::Response{});
  }
  LocalHttpServer server;
};

TEST_F(LocalHttpServerTest, RoutesPickExactThenLongestPrefix) {
  // The handler keeps its own copy of the text, because it runs long after this call has returned.
  auto text = [](std::string s) { return [s](const LocalHttpServer::Request&) { return LocalHttpServer::Reply::Text(s); }; };
  server.RoutePrefix("GET", "/api/", text("api"));
  server.RoutePrefix("GET", "/api/v2/", text("v2"));
  server.Route("GET", "/api/v2/login", text("old"));
  server.Route("GET", "/api/v2/login", text("login"));  // replaces
  server.Route("*", "/any", text("any"));
  // The return type is spelled out because a body that only throws would deduce void, which does
  // not convert to a Handler.
  server.Route("GET", "/boom", [](const LocalHttpServer::Request&) -> LocalHttpServer::Reply {
    throw std::runtime_error("bad handler");
  });
  // "/api/v2/other" matches both prefixes and must get the longer one's "v2"; "/api/v1/x" matches
  // only "/api/". The POST to the login path gets 404 because both the exact route and the
  // prefixes above it were added for GET.
  struct Case {
    std::string method, path, body;
    long status;
  } cases[] = {{"GET", "/api/v2/login", "login", 200}, {"GET", "/api/v2/other", "v2", 200},
               {"GET", "/api/v1/x", "api", 200},        {"POST", "/api/v2/login", "", 404},
               {"DELETE", "/any", "any", 200},          {"GET", "/nothing", "", 404},
               {"GET", "/boom", "", 500}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.path);
    auto r = Fetch(c.path, c.method);
    EXPECT_EQ(r.status, c.status);
    // Bodies are compared for served routes only; the wording of a 404 or 500 is left open.
    if (c.status == 200) {
      EXPECT_EQ(r.body, c.body);
    }
  }
  // The requests without a route are named, and only they (a route's own 500 is not one).
  EXPECT_EQ(server.Unrouted(), (std::vector<std::string>{"POST /api/v2/login", "GET /nothing"}));
  // A prefix route answers a path under it that it does not serve as unrouted too; the names
  // outlast the request log.
  server.RoutePrefix("GET", "/ids/", [](const LocalHttpServer::Request& req) {
    return req.path == "/ids/7" ? LocalHttpServer::Reply::Text("seven") : LocalHttpServer::Reply::NoRoute(req);
  });
  EXPECT_EQ(Fetch("/ids/7").status, 200);
  EXPECT_EQ(Fetch("/ids/8").status, 404);
  server.ClearLog();
  EXPECT_EQ(server.Unrouted().back(), "GET /ids/8");
  // Two names from the table plus "/ids/8"; "/ids/7" was served and adds none.
  EXPECT_EQ(server.Unrouted().size(), 3u);
}

TEST_F(LocalHttpServerTest, LogsRequestsAndFailsOnDemand) {
  server.Route("GET", "/n", [](const LocalHttpServer::Request& req) { return LocalHttpServer::Reply::Json("{}"); });
  server.FailNext("/n", LocalHttpServer::Reply::Text("down", 503), 2);
  // Failures are matched on the path without its query, so this request uses up the first of the
  // two and the next fetch the second.
  EXPECT_EQ(Fetch("/n?a=1&q=x%26y+z").status, 503);
  EXPECT_EQ(Fetch("/n").status, 503);
  auto ok = Fetch("/n", "GET", {{"X-Token", "t"}});
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.Header("Content-Type"), "application/json");

  auto log = server.RequestsTo("/n");
  // An ASSERT, because the lines below index into the log. The two requests that were answered
  // with a planned failure are logged as well, which makes three.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].query, "a=1&q=x%26y+z");
  // The query is split before it is decoded: %26 becomes an "&" inside the value and does not
  // start a new parameter, and "+" becomes a space.
  EXPECT_EQ(log[0].Param("q"), "x&y z");
  EXPECT_EQ(log[0].Param("missing"), "");
  EXPECT_EQ(server.LastRequest("/n")->Header("x-token"), "t");
  server.ClearLog();
  EXPECT_EQ(server.RequestCount(), 0u);
}

// The observer sees what went out, the interceptor's reply included, not the route's own.
TEST_F(LocalHttpServerTest, TheReplyObserverSeesEveryReplyAsSent) {
  server.Route("GET", "/t", [](const LocalHttpServer::Request&) { return LocalHttpServer::Reply::Json("{\"a\":1}"); });
  // Guards `seen`, which the observer fills on a server thread and the test reads on its own.
  std::mutex m;
  std::vector<std::string> seen;
  server.SetReplyObserver([&](const LocalHttpServer::Request& req, const LocalHttpServer::Reply& reply) {
    std::lock_guard lock(m);
    seen.push_back(req.path + " " + std::to_string(reply.status) + " " + reply.body);
  });
  EXPECT_EQ(Fetch("/t").status, 200);
  server.SetInterceptor([](const LocalHttpServer::Request&, const std::function<LocalHttpServer::Reply()>&) {
    return std::optional<LocalHttpServer::Reply>(LocalHttpServer::Reply::Text("busy", 503));
  });
  EXPECT_EQ(Fetch("/t").status, 503);
  // The observer holds references to `m` and `seen`, so it is detached while both still exist. The
  // fetch after it must leave no third entry.
  server.SetReplyObserver(nullptr);
  Fetch("/t");
  std::lock_guard lock(m);
  EXPECT_EQ(seen, (std::vector<std::string>{"/t 200 {\"a\":1}", "/t 503 busy"}));
}

TEST_F(LocalHttpServerTest, StaticFilesAnswerByteRanges) {
  auto folder = std::filesystem::path(data().Root()) / "www";
  std::filesystem::create_directories(folder / "sub");
  std::ofstream(folder / "sub" / "f.txt") << "0123456789";
  // A real file one level above the served folder, so that the 404 for the path leading out of it
  // cannot simply mean that the file is absent.
  std::ofstream(std::filesystem::path(data().Root()) / "secret.txt") << "secret";
  server.ServeStatic("/files", folder.string());

  // The file has 10 bytes, at offsets 0 to 9, and range ends are inclusive. "5-100" is clipped to
  // 5-9, "-2" means the last two bytes, and "10-" starts just past the end and gets 416. A list of
  // several ranges is answered with the whole file and 200.
  struct Case {
    std::string range;
    long status;
    std::string body, contentRange;
  } cases[] = {{"", 200, "0123456789", ""},
               {"bytes=0-3", 206, "0123", "bytes 0-3/10"},
               {"bytes=7-", 206, "789", "bytes 7-9/10"},
               {"bytes=-2", 206, "89", "bytes 8-9/10"},
               {"bytes=5-100", 206, "56789", "bytes 5-9/10"},
               {"bytes=10-", 416, "", "bytes */10"},
               {"bytes=0-1,4-5", 200, "0123456789", ""}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.range);
    WebRequest::Headers h;
    if (!c.range.empty()) h.emplace_back("Range", c.range);
    auto r = Fetch("/files/sub/f.txt", "GET", h);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.body, c.body);
    EXPECT_EQ(r.Header("Content-Range"), c.contentRange);
  }
  auto head = Fetch("/files/sub/f.txt", "HEAD");
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.Header("Content-Length"), "10");
  EXPECT_EQ(Fetch("/files/sub/missing").status, 404);
  // "%2e%2e" decodes to "..", so the decoded path names the secret.txt written above.
  EXPECT_EQ(Fetch("/files/%2e%2e/secret.txt").status, 404);  // never outside the folder
  EXPECT_EQ(Fetch("/files/sub/f.txt", "POST").status, 404);
}

TEST_F(LocalHttpServerTest, StaticFilesCanBeMadeOnTheirFirstRequest) {
  auto folder = std::filesystem::path(data().Root()) / "made";
  std::filesystem::create_directories(folder);
  std::atomic<int> prepared{0};
  server.ServeStatic("/made", folder.string(), [&] {
    // The post-increment yields the old count, so only the first call writes the file. The
    // temporary stream closes at the end of the statement, so the content is complete before the
    // server reads it.
    if (prepared++ == 0) std::ofstream(folder / "v.bin") << "made late";
  });
  server.Route("GET", "/other", [](const LocalHttpServer::Request&) { return LocalHttpServer::Reply::Text("x"); });
  EXPECT_EQ(Fetch("/other").status, 200);
  EXPECT_EQ(prepared, 0);  // nothing made for other paths
  auto first = Fetch("/made/v.bin");
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.body, "made late");
  EXPECT_EQ(Fetch("/made/v.bin", "GET", {{"Range", "bytes=5-"}}).body, "late");
  EXPECT_EQ(prepared, 2);  // asked before each answer; the server leaves the once to the caller
}

// The queue of connections not yet taken by the server (its listen backlog) holds a burst of
// a page's requests: with the library's 5, further connections are dropped and their clients
// try again only a second later. Read from the kernel's view of the listening socket.
TEST_F(LocalHttpServerTest, ListensWithAQueueForABurstOfConnections) {
  // Stays -1 when no listening socket is found, which fails the check at the end.
  int backlog = -1;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    int fd = std::atoi(entry.path().filename().c_str());
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    // Each entry's name is a descriptor number. Descriptors that are not sockets fail getsockname
    // and are passed over, as are sockets on other ports.
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || addr.sin_family != AF_INET ||
        ntohs(addr.sin_port) != server.Port())
      continue;
    tcp_info info{};
    socklen_t infoLen = sizeof info;
    // Connections the server has accepted share its local port, so the state is what singles out
    // the listening socket.
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &infoLen) == 0 && info.tcpi_state == TCP_LISTEN)
      backlog = static_cast<int>(info.tcpi_sacked);  // a listening socket's largest queue
  }
  EXPECT_GE(backlog, 64);
}

TEST_F(LocalHttpServerTest, StopCutsSlowRepliesShort) {
  server.Route("GET", "/slow", [](const LocalHttpServer::Request&) {
    auto r = LocalHttpServer::Reply::Text("late");
    r.delaySeconds = 600;
    return r;
  });
  WebRequest::Request req;
  req.url = server.BaseUrl() + "/slow";
  req.timeoutSeconds = 0;
  std::optional<WebRequest::Response> got;
  WebRequest::Send(req, [&](const WebRequest::Response& r) { got = r; });
  // Waits until the server has logged the request, so that Stop meets a reply in progress and not
  // a request still on its way.
  ASSERT_TRUE(loop().RunUntil([&] { return server.RequestCount() == 1; }, 5));
  server.Stop();  // returns although the handler wanted ten minutes
  EXPECT_FALSE(server.Running());
  // The client must get some outcome for the request that was cut off; which status it sees is not
  // checked.
  EXPECT_TRUE(loop().RunUntil([&] { return got.has_value(); }, 10));
  // The port may differ after a restart; Fetch asks for BaseUrl on each call and so follows it.
  ASSERT_TRUE(server.Start());  // and serves again
  server.Route("GET", "/x", [](const LocalHttpServer::Request&) { return LocalHttpServer::Reply::Text("again"); });
  EXPECT_EQ(Fetch("/x").body, "again");
}

// Repeated because the outcome depends on how far the server's threads have come when Stop is
// called, which varies from round to round.
TEST(LocalHttpServerLifecycleTest, StopRightAfterStartDoesNotHang) {
  for (int i = 0; i < 20; ++i) {
    LocalHttpServer s;
    ASSERT_TRUE(s.Start());
    s.Stop();
    EXPECT_FALSE(s.Running());
  }
}

}  // namespace
}  // namespace quorin::testing
