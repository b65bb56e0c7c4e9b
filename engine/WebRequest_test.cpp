/*
 * Drives WebRequest against a real HTTP server in the same process, so headers, bodies, drops,
 * timeouts and TLS go through the whole transfer path. The fixture gives a test its own server and
 * scratch folder, and Run sends a request and steps the main loop until the callback has stored
 * the reply, because completions are delivered while that loop is stepped. Tests about order,
 * threads or cancelling call Send themselves and step the loop by hand. The download tests compare
 * the file on disk with known served bytes. The exit test stands outside the fixture, since what
 * it checks is a child process ending.
 */
#include "engine/WebRequest.h"

#include <gtest/gtest.h>

#include <any>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/AppConfig.h"
#include "engine/PendingRequests.h"
#include "testing/EngineTest.h"
#include "local/servers/LocalHttpServer.h"
#include "testing/TestCertificate.h"

namespace quorin::engine {
namespace {

namespace fs = std::filesystem;
using Server = quorin::testing::LocalHttpServer;

// A file that cannot be opened reads as "", the same as an empty one; a test that cares about
// absence asks fs::exists instead.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces earlier content. The stream makes no folders, so callers create the parent first.
void WriteFile(const fs::path& p, const std::string& data) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << data;
}

// Owns the server and scratch folder of one test and offers helpers to build requests and wait for
// their replies.
class WebRequestTest : public quorin::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(server.Start());
    // Process id and test name together keep the folders of test processes running side by side
    // apart.
    dir = fs::temp_directory_path() / ("quorin-web-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids get reused, so a folder left by an earlier run could otherwise lend its files to
    // this test.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    // Cancelling does not call back at once: the loop must still be stepped for the "cancelled"
    // callbacks to run and the count to reach 0. This comes before the server and the engine go
    // down, so no request reaches into the next test.
    WebRequest::CancelAll();
    loop().RunUntil([] { return WebRequest::PendingCount() == 0; }, 5);
    server.Stop();
    fs::remove_all(dir);
    EngineTest::TearDown();
  }

  // Sends and steps the main loop until the callback ran (on this thread).
  WebRequest::Response Run(WebRequest::Request req) {
    // Empty until the callback ran, which tells "not called back yet" from a reply with default
    // values.
    std::optional<WebRequest::Response> got;
    std::thread::id cbThread;
    WebRequest::Send(std::move(req), [&](const WebRequest::Response& r) {
      cbThread = std::this_thread::get_id();
      got = r;
    });
    EXPECT_TRUE(loop().RunUntil([&] { return got.has_value(); }, 10));
    // A default thread id equals no running thread, so this fails for a callback on another thread
    // and also for one that never ran.
    EXPECT_EQ(cbThread, std::this_thread::get_id());
    // After a wait that ran out, the caller gets a default reply: status 0, so Ok() is false,
    // though its error is empty.
    return got.value_or(WebRequest::Response{});
  }

  WebRequest::Request Get(const std::string& path) {
    WebRequest::Request r;
    r.url = server.BaseUrl() + path;
    return r;
  }
  // Stops the server: a request to where it listened finds nobody.
  WebRequest::Request ToStoppedServer() {
    // Taken while the server still listens, to build the address nobody answers on afterwards.
    const int port = server.Port();
    server.Stop();
    WebRequest::Request r;
    r.url = "http://127.0.0.1:" + std::to_string(port) + "/x";
    return r;
  }

  Server server;
  fs::path dir;
};

TEST_F(WebRequestTest, MethodsHeadersAndBodiesArriveAsSent) {
  server.Route("*", "/echo", [](const Server::Request& req) {
    auto reply = Server::Reply::Text("got " + req.method + " " + req.body, 201);
    // X-Multi comes twice so that Header() can be shown to return the first of equal names.
    reply.headers = {{"X-Reply", "yes"}, {"X-Multi", "1"}, {"X-Multi", "2"}};
    return reply;
  });
  struct Case {
    std::string method, body;
  };
  // The empty POST matters as much as the full one: it must still go out as a POST with an empty
  // body.
  for (const Case& c : {Case{"GET", ""}, Case{"POST", "{\"a\":1}"}, Case{"POST", ""}, Case{"PUT", "raw bytes"},
                        Case{"DELETE", ""}, Case{"HEAD", ""}}) {
    SCOPED_TRACE(c.method + " '" + c.body + "'");
    // Makes sure LastRequest below finds the request of this case and not that of the one before.
    server.ClearLog();
    // The escaped blank must reach the server unaltered, where it decodes to "a b".
    auto req = Get("/echo?x=1&name=a%20b");
    req.method = c.method;
    req.body = c.body;
    // The odd spelling "Content-type" is looked up as "Content-Type" below, so that check also
    // leans on header names ignoring case.
    req.headers = {{"Authorization", "tok"}, {"X-Dup", "first"}, {"X-Dup", "second"}, {"Content-type", "application/json"}};
    auto r = Run(req);
    EXPECT_EQ(r.status, 201);
    EXPECT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(r.Header("x-reply"), "yes");
    EXPECT_EQ(r.Header("X-Multi"), "1");
    // A reply to HEAD carries no body in HTTP, although the route builds "got HEAD ".
    EXPECT_EQ(r.body, c.method == "HEAD" ? "" : "got " + c.method + " " + c.body);

    auto seen = server.LastRequest("/echo");
    // Stops the test here, because the lines below dereference the logged request.
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->method, c.method);
    EXPECT_EQ(seen->body, c.body);
    EXPECT_EQ(seen->Param("name"), "a b");
    EXPECT_EQ(seen->Header("Authorization"), "tok");
    EXPECT_EQ(seen->Header("Content-Type"), "application/json");
    std::vector<std::string> dups;
    for (auto& [k, v] : seen->headers)
      if (k == "X-Dup") dups.push_back(v);
    // Equal names must be neither merged nor reordered on the way out.
    EXPECT_EQ(dups, (std::vector<std::string>{"first", "second"}));
    // Nothing we did not ask for: no form content type, no 100-continue.
    EXPECT_EQ(seen->Header("Expect"), "");
  }
  EXPECT_EQ(WebRequest::PendingCount(), 0u);
}

// libcurl adds a form content type to a POST body by itself unless told otherwise; the client has
// to suppress it, so that the server sees what the caller set.
TEST_F(WebRequestTest, WithoutContentTypeNoneIsInvented) {
  server.Route("POST", "/p", [](const Server::Request&) { return Server::Reply::Text("ok"); });
  auto req = Get("/p");
  req.method = "POST";
  req.body = "a=b";
  EXPECT_TRUE(Run(req).Ok());
  EXPECT_EQ(server.LastRequest("/p")->Header("Content-Type"), "");
}

TEST_F(WebRequestTest, StatusCodesDecideOk) {
  for (int status : {200, 204, 301, 400, 404, 500, 503}) {
    SCOPED_TRACE(status);
    // The route is set again on each pass, with the status captured by value, so that one path
    // serves all the codes.
    server.Route("GET", "/s", [status](const Server::Request&) {
      auto r = Server::Reply::Text("body", status);
      // A Location without a host is resolved against the request's URL, so it leads back to this
      // server.
      if (status == 301) r.headers = {{"Location", "/moved"}};
      return r;
    });
    server.Route("GET", "/moved", [](const Server::Request&) { return Server::Reply::Text("here"); });
    auto r = Run(Get("/s"));
    if (status == 301) {  // redirects are followed
      EXPECT_EQ(r.status, 200);
      EXPECT_EQ(r.body, "here");
      continue;
    }
    EXPECT_EQ(r.status, status);
    // Comparing with 300 is enough: the list starts at 200, and 301 has left the loop above.
    EXPECT_EQ(r.Ok(), status < 300);
    // A 404 or 500 is still a complete reply; `error` is kept for transfers that failed.
    EXPECT_TRUE(r.error.empty());
  }
}

TEST_F(WebRequestTest, TransportFailuresAreNotReplies) {
  // A slow route past the timeout.
  server.Route("GET", "/slow", [](const Server::Request&) {
    auto r = Server::Reply::Text("late");
    // Far beyond the 0.3 second timeout set below, so the timeout has to end the transfer.
    r.delaySeconds = 5;
    return r;
  });
  auto req = Get("/slow");
  req.timeoutSeconds = 0.3;
  auto r = Run(req);
  EXPECT_TRUE(r.timedOut);
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(r.Ok());
  EXPECT_FALSE(r.error.empty());

  // A connection dropped after the headers and part of the body.
  server.Route("GET", "/drop", [](const Server::Request&) {
    auto r = Server::Reply::Text(std::string(1000, 'x'));
    // Cuts the connection after 10 of 1000 body bytes, when the client has already seen a status
    // line.
    r.dropAfterBytes = 10;
    return r;
  });
  r = Run(Get("/drop"));
  EXPECT_FALSE(r.Ok());
  EXPECT_FALSE(r.timedOut);
  // The 200 that arrived must not show: an incomplete reply has status 0, so callers cannot take
  // it for a success.
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(r.error.empty());

  // Nobody listening.
  r = Run(ToStoppedServer());
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(r.error.empty());
}

TEST_F(WebRequestTest, RequestsCountAsPendingUntilTheirAnswerIsTaken) {
  // The server holds its answers until told: the requests stay out meanwhile.
  std::promise<void> release;
  // Shared, because the handler runs once for each of the two requests and both wait on the same
  // signal.
  std::shared_future<void> released = release.get_future().share();
  server.Route("GET", "/held", [released](const Server::Request&) {
    // The wait is bounded so that a check failing before the release cannot leave the handlers
    // stuck for good.
    released.wait_for(std::chrono::seconds(10));
    return Server::Reply::Text("now");
  });
  EXPECT_EQ(PendingRequests::YoungerThan(60), 0u);
  int answered = 0;
  for (int i = 0; i < 2; ++i) WebRequest::Send(Get("/held"), [&](const WebRequest::Response&) { ++answered; });
  // Checked before the loop is stepped: a request counts from the moment Send returns, not from
  // its first byte.
  EXPECT_EQ(PendingRequests::YoungerThan(60), 2u);
  EXPECT_EQ(PendingRequests::YoungerThan(-60), 0u);  // none was started in the future
  release.set_value();
  ASSERT_TRUE(loop().RunUntil([&] { return answered == 2; }, 10));
  EXPECT_EQ(PendingRequests::YoungerThan(60), 0u);
}

// The app that asked went down (the loop's Reset) before its answer came: the answer, its
// progress and its chunks are dropped rather than handed to whatever the next app is, while
// the request still stops counting as pending. A request of the new app is answered.
TEST_F(WebRequestTest, AnswersToAnAppTheLoopResetTookDownAreDropped) {
  // Keeps the request waiting at the server, so that the Reset below falls between the sending and
  // the answer.
  server.Hold("/late");
  server.Route("GET", "/late", [](const Server::Request&) { return Server::Reply::Text(std::string(200 * 1024, 'x')); });
  // Shared by all three callbacks; a single call of one of them is enough to fail the test.
  int heard = 0;
  auto late = Get("/late");
  late.onProgress = [&](int64_t, int64_t) { ++heard; };
  late.onChunk = [&](const std::string&) { ++heard; };
  WebRequest::Send(late, [&](const WebRequest::Response&) { ++heard; });
  // Without this wait the Reset could come before the request had even reached the server.
  ASSERT_TRUE(loop().RunUntil([&] { return server.HeldRequests() == 1; }, 10));
  engine::MainLoop::Reset();
  server.Release("/late");
  // The count falls to 0 although no callback ran, so code waiting for it to drain does not hang
  // after a Reset.
  ASSERT_TRUE(loop().RunUntil([] { return WebRequest::PendingCount() == 0; }, 10));
  // Gives a callback queued by mistake a few frames to run before `heard` is read.
  loop().RunFrames(3);
  EXPECT_EQ(heard, 0);
  auto r = Run(Get("/late"));
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(r.body.size(), 200u * 1024);
}

TEST_F(WebRequestTest, UnsafeOrUnknownRequestsAreRefusedUnsent) {
  server.Route("*", "/x", [](const Server::Request&) { return Server::Reply::Text("ok"); });
  auto injected = Get("/x");
  // The line break would end this header and start a second one, so the value has to be refused
  // rather than passed on.
  injected.headers = {{"X-A", "v\r\nX-Injected: 1"}};
  auto badMethod = Get("/x");
  badMethod.method = "BREW";
  WebRequest::Request fileScheme;
  // libcurl can read file addresses itself, so without a limit on schemes the file's text could
  // come back as a body.
  fileScheme.url = "file:///etc/passwd";
  for (auto* req : {&injected, &badMethod, &fileScheme}) {
    auto r = Run(*req);
    EXPECT_FALSE(r.Ok());
    EXPECT_FALSE(r.error.empty());
    EXPECT_TRUE(r.body.empty());
  }
  // Covers the first two requests: they were turned down before anything reached the server, not
  // after.
  EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(WebRequestTest, TlsPeersAreVerified) {
  // The names differ on purpose: this certificate covers the loopback address the server is
  // reached by, the next one covers another host.
  auto good = quorin::testing::TestCertificate::Create(dir.string(), "IP:127.0.0.1", "good");
  auto wrongName = quorin::testing::TestCertificate::Create(dir.string(), "DNS:elsewhere.test", "wrong");
  ASSERT_FALSE(good.certFile.empty());
  ASSERT_FALSE(wrongName.certFile.empty());
  auto hello = [](const Server::Request&) { return Server::Reply::Text("secure"); };

  Server tls(good.certFile, good.keyFile);
  tls.Route("GET", "/x", hello);
  ASSERT_TRUE(tls.Start());
  WebRequest::Request req;
  req.url = tls.BaseUrl() + "/x";
  auto r = Run(req);  // a self-signed peer is not trusted by default
  EXPECT_FALSE(r.Ok());
  EXPECT_FALSE(r.error.empty());
  // The handshake failed, so the request, with whatever headers it might carry, was never sent.
  EXPECT_EQ(tls.RequestCount(), 0u);

  // Set between two requests of the same process, so the setting has to take effect without a
  // restart.
  AppConfig::Set("tls_ca_file", good.certFile);
  r = Run(req);
  EXPECT_TRUE(r.Ok()) << r.error;
  EXPECT_EQ(r.body, "secure");

  // A trusted certificate for another name is still refused.
  Server other(wrongName.certFile, wrongName.keyFile);
  other.Route("GET", "/x", hello);
  ASSERT_TRUE(other.Start());
  // With this certificate trusted as a root, the name is the one thing left to refuse it for.
  AppConfig::Set("tls_ca_file", wrongName.certFile);
  req.url = other.BaseUrl() + "/x";
  r = Run(req);
  EXPECT_FALSE(r.Ok());
  EXPECT_EQ(other.RequestCount(), 0u);
  // Back to the system's roots.
  AppConfig::Unset("tls_ca_file");
}

// A socket that accepts connections (in the kernel) and never answers.
int SilentListener(int* port) {
  // The address leaves the port at 0, so the kernel picks a free one, which getsockname then reads
  // back.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A backlog of 8 leaves room for the four connections the exit test opens here, since nobody
  // accepts them.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0) return -1;
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  *port = ntohs(addr.sin_port);
  // The descriptor must stay open for the port to keep listening; its one caller leaves that to
  // the end of the process.
  return fd;
}

// Leaves the process while three sent requests and a blocking one wait for a reply that never
// comes. Their timeout of 0 means none, so nothing but the exit can end them.
TEST(WebRequestExitTest, ExitWithRequestsInFlightIsClean) {
  // This style starts the test program afresh for the child instead of only forking, which matters
  // because threads do not survive a fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The exit code tells what happened: 3 when no listener could be made, 4 when an unanswered
  // request was called back, 0 for an orderly exit. A crash or a hang does not yield 0.
  EXPECT_EXIT(
      {
        int port = 0;
        if (SilentListener(&port) < 0) std::_Exit(3);
        WebRequest::Request req;
        req.url = "http://127.0.0.1:" + std::to_string(port) + "/never";
        req.timeoutSeconds = 0;
        for (int i = 0; i < 3; ++i) WebRequest::Send(req, [](const WebRequest::Response&) { std::_Exit(4); });
        std::thread blocked([req] { WebRequest::SendBlocking(req); });
        blocked.detach();
        // A finished reply whose callback is still queued at exit.
        WebRequest::Request refused;
        refused.url = "http://127.0.0.1:1/";
        WebRequest::Send(refused, [](const WebRequest::Response&) {});
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// Adds a served file of 200000 bytes, with `content` as the copy that downloads are compared with.
class DownloadTest : public WebRequestTest {
 protected:
  void SetUp() override {
    WebRequestTest::SetUp();
    // The fixed seed gives the same bytes on every run, and their irregularity makes a piece
    // joined at the wrong offset show up.
    std::mt19937 rng(7);
    content.resize(200000);
    for (auto& ch : content) ch = static_cast<char>(rng());
    fs::create_directories(dir / "www");
    WriteFile(dir / "www" / "bundle.bin", content);
    server.ServeStatic("/files", (dir / "www").string());
  }
  WebRequest::Request Download(bool resume) {
    auto r = Get("/files/bundle.bin");
    // The "out" folder is not made here, so a test that does not make it relies on the download
    // doing so.
    r.downloadPath = (dir / "out" / "bundle.bin").string();
    r.resume = resume;
    return r;
  }
  std::string content;
};

TEST_F(DownloadTest, DroppedDownloadResumesWhereTheFileEnds) {
  Server::Reply cut = Server::Reply::Text(content);
  cut.dropAfterBytes = 70000;
  // Applies to one request; the next one for this path gets the static file, which supports
  // ranges.
  server.FailNext("/files/bundle.bin", cut);
  auto first = Run(Download(true));
  EXPECT_FALSE(first.Ok());
  auto partial = ReadFile(dir / "out" / "bundle.bin");
  // The broken transfer was an error, yet the bytes that came stay on disk for the next attempt to
  // build on.
  ASSERT_EQ(partial.size(), 70000u);
  EXPECT_EQ(partial, content.substr(0, 70000));

  std::vector<std::pair<int64_t, int64_t>> progress;
  auto req = Download(true);
  req.onProgress = [&](int64_t got, int64_t total) { progress.emplace_back(got, total); };
  auto second = Run(req);
  ASSERT_TRUE(second.Ok()) << second.error;
  EXPECT_EQ(second.status, 206);
  // Offsets count from 0, so with bytes 0 to 69999 on disk the first missing one is 70000, the
  // same number as the file's size.
  EXPECT_EQ(server.LastRequest("/files/bundle.bin")->Header("Range"), "bytes=70000-");
  EXPECT_TRUE(second.body.empty());
  EXPECT_EQ(ReadFile(dir / "out" / "bundle.bin"), content);
  ASSERT_FALSE(progress.empty());
  // Progress covers the whole file: 70000 bytes already there plus 130000 received make 200000 of
  // 200000. Counting this transfer alone would end at 130000.
  EXPECT_EQ(progress.back(), (std::pair<int64_t, int64_t>(200000, 200000)));
}

TEST_F(DownloadTest, ServerIgnoringTheRangeReplacesThePartialFile) {
  fs::create_directories(dir / "out");
  WriteFile(dir / "out" / "bundle.bin", content.substr(0, 5000));
  // Answers 200 with the whole content, whatever range was asked for.
  server.Route("GET", "/files/bundle.bin", [this](const Server::Request&) { return Server::Reply::Text(content); });
  auto r = Run(Download(true));
  ASSERT_TRUE(r.Ok()) << r.error;
  EXPECT_EQ(r.status, 200);
  // A 200 starts at byte 0, so the old part must go; appending would have left 5000 + 200000 =
  // 205000 bytes.
  EXPECT_EQ(ReadFile(dir / "out" / "bundle.bin"), content);
}

TEST_F(DownloadTest, ResumeFromTheWrongOffsetIsAnErrorNotAJoin) {
  fs::create_directories(dir / "out");
  WriteFile(dir / "out" / "bundle.bin", content.substr(0, 5000));
  server.Route("GET", "/files/bundle.bin", [this](const Server::Request&) {
    // Starts at byte 100 although the client, holding 5000 bytes, asks for 5000 onwards.
    auto r = Server::Reply::Text(content.substr(100));
    r.status = 206;
    // This header is what gives the mismatch away: the status is the 206 a proper resume would get
    // as well.
    r.headers = {{"Content-Range", "bytes 100-199999/200000"}};
    return r;
  });
  auto r = Run(Download(true));
  EXPECT_FALSE(r.Ok());
  // Appending would have given 5000 + 199900 = 204900 bytes with a stretch repeated; the partial
  // file stays fit for another resume instead.
  EXPECT_EQ(ReadFile(dir / "out" / "bundle.bin"), content.substr(0, 5000));
}

TEST_F(DownloadTest, ErrorRepliesNeverTouchTheFile) {
  fs::create_directories(dir / "out");
  for (bool resume : {false, true}) {
    // 416 is what a server answers to a range starting past the end of its file, so a resume can
    // really meet it.
    for (int status : {404, 500, 416}) {
      SCOPED_TRACE(std::to_string(status) + (resume ? " resume" : ""));
      // Written anew on each pass, so that damage done by one status cannot hide behind another.
      WriteFile(dir / "out" / "bundle.bin", "partial");
      server.FailNext("/files/bundle.bin", Server::Reply::Text("missing", status));
      auto r = Run(Download(resume));
      EXPECT_EQ(r.status, status);
      EXPECT_EQ(r.body, "missing");  // the error body is still readable
      EXPECT_EQ(ReadFile(dir / "out" / "bundle.bin"), "partial");
    }
  }
  // With no file beforehand, an error reply must not leave an empty one behind either.
  fs::remove(dir / "out" / "bundle.bin");
  server.FailNext("/files/bundle.bin", Server::Reply::Status(503));
  EXPECT_EQ(Run(Download(false)).status, 503);
  EXPECT_FALSE(fs::exists(dir / "out" / "bundle.bin"));
}

TEST_F(WebRequestTest, ChunksAndProgressRunOnTheMainThreadBeforeCompletion) {
  std::string big(300000, 'q');
  server.Route("GET", "/big", [&](const Server::Request&) { return Server::Reply::Text(big); });
  std::string chunks;
  bool doneSeen = false, chunkAfterDone = false, offThread = false;
  auto main = std::this_thread::get_id();
  auto req = Get("/big");
  // The flags are gathered with |=, so one call that is late or on the wrong thread stays visible
  // to the end.
  req.onChunk = [&](const std::string& c) {
    chunks += c;
    chunkAfterDone |= doneSeen;
    offThread |= std::this_thread::get_id() != main;
  };
  req.onProgress = [&](int64_t, int64_t total) { offThread |= std::this_thread::get_id() != main; };
  WebRequest::Response got;
  WebRequest::Send(req, [&](const WebRequest::Response& r) {
    got = r;
    doneSeen = true;
  });
  ASSERT_TRUE(loop().RunUntil([&] { return doneSeen; }, 10));
  EXPECT_EQ(chunks, big);
  // Handing out chunks does not use up the body: without a download path it is still collected in
  // full.
  EXPECT_EQ(got.body, big);
  EXPECT_FALSE(chunkAfterDone);
  EXPECT_FALSE(offThread);
}

TEST_F(WebRequestTest, ARepliesPreparationRunsOffTheMainThreadAndComesWithIt) {
  server.Route("GET", "/p", [](const Server::Request&) { return Server::Reply::Text("abc", 404); });
  server.Route("GET", "/throw", [](const Server::Request&) { return Server::Reply::Text("x"); });
  const auto main = std::this_thread::get_id();
  // Atomic because `prepare` writes it on another thread than the one reading it below.
  std::atomic<bool> onMain{false};
  auto req = Get("/p");
  req.prepare = [&](const WebRequest::Response& r) -> std::any {
    onMain = std::this_thread::get_id() == main;
    return std::to_string(r.status) + ":" + r.body;
  };
  auto r = Run(req);
  EXPECT_FALSE(onMain.load());
  ASSERT_TRUE(r.prepared.has_value());
  EXPECT_EQ(std::any_cast<std::string>(r.prepared), "404:abc");  // any status: the caller decides
  EXPECT_EQ(r.body, "abc");

  // A preparation that throws leaves nothing prepared and the reply as it came.
  auto bad = Get("/throw");
  // The exception must end where `prepare` is called; the reply still arrives, without a prepared
  // value.
  bad.prepare = [](const WebRequest::Response&) -> std::any { throw std::runtime_error("no"); };
  r = Run(bad);
  EXPECT_EQ(r.status, 200);
  EXPECT_FALSE(r.prepared.has_value());

  // No reply, nothing to prepare.
  WebRequest::Request closed = ToStoppedServer();
  bool asked = false;
  closed.prepare = [&](const WebRequest::Response&) -> std::any {
    asked = true;
    return 1;
  };
  r = Run(closed);
  EXPECT_FALSE(r.error.empty());
  EXPECT_FALSE(asked);
  EXPECT_FALSE(r.prepared.has_value());
}

// A reply whose preparation takes long holds up neither the transfers nor a later reply: the
// later one comes while the first is still being prepared.
TEST_F(WebRequestTest, ALongPreparationDoesNotHoldUpTheRepliesAfterIt) {
  server.Route("GET", "/big", [](const Server::Request&) { return Server::Reply::Text("big"); });
  server.Route("GET", "/small", [](const Server::Request&) { return Server::Reply::Text("small"); });
  std::promise<void> smallCame;
  // Shared so that the lambda below can be copied, as std::function requires.
  auto came = smallCame.get_future().share();
  auto big = Get("/big");
  // Yields true when the small reply's callback ran during the wait, false when the wait ran out.
  // Were later replies held up by it, it would give false after 5 seconds, well within the loop's
  // limit of 10, and the checks would fail instead of hanging.
  big.prepare = [came](const WebRequest::Response&) -> std::any {
    return came.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  };
  std::vector<std::string> order;
  std::optional<WebRequest::Response> bigReply;
  WebRequest::Send(big, [&](const WebRequest::Response& r) {
    order.push_back("big");
    bigReply = r;
  });
  // The small request goes out once the big one is at the server, so its arriving first is not
  // down to a head start.
  ASSERT_TRUE(loop().RunUntil([&] { return server.RequestCount() == 1; }, 5));
  WebRequest::Send(Get("/small"), [&](const WebRequest::Response&) {
    order.push_back("small");
    // Ends the big reply's preparation from inside the small one's callback, which fixes the order
    // checked below.
    smallCame.set_value();
  });
  ASSERT_TRUE(loop().RunUntil([&] { return order.size() == 2; }, 10));
  EXPECT_EQ(order, (std::vector<std::string>{"small", "big"}));
  ASSERT_TRUE(bigReply && bigReply->prepared.has_value());
  EXPECT_TRUE(std::any_cast<bool>(bigReply->prepared));  // prepared while the small one came
}

TEST_F(WebRequestTest, CancelEndsARunningRequest) {
  server.Route("GET", "/slow", [](const Server::Request&) {
    auto r = Server::Reply::Text("late");
    // Outlasts the wait for the callback below, so the reply cannot come in time by itself and
    // hide a Cancel without effect.
    r.delaySeconds = 10;
    return r;
  });
  std::optional<WebRequest::Response> got;
  uint64_t id = WebRequest::Send(Get("/slow"), [&](const WebRequest::Response& r) { got = r; });
  EXPECT_EQ(WebRequest::PendingCount(), 1u);
  // Waits until the request is at the server, so that a running transfer is cancelled and not one
  // still queued.
  ASSERT_TRUE(loop().RunUntil([&] { return server.RequestCount() == 1; }, 5));
  WebRequest::Cancel(id);
  ASSERT_TRUE(loop().RunUntil([&] { return got.has_value(); }, 5));
  EXPECT_EQ(got->error, "cancelled");
  EXPECT_FALSE(got->Ok());
  EXPECT_EQ(WebRequest::PendingCount(), 0u);
  WebRequest::Cancel(id);  // a finished id is ignored
  // Lets anything the second Cancel may have queued run while the test is still there.
  loop().RunFrames(2);
}

// `base` is taken by value because the routine outlives the call that starts it: a reference to
// the caller's temporary would dangle after the first co_await. `bodies` must live until both
// replies are in.
Task<void> FetchTwice(std::string base, std::vector<std::string>* bodies) {
  WebRequest::Request a;
  a.url = base + "/n/1";
  // The second request starts after this reply is in, so the order of `bodies` is fixed.
  bodies->push_back((co_await WebRequest::SendAsync(a)).body);
  WebRequest::Request b;
  b.url = base + "/n/2";
  bodies->push_back((co_await WebRequest::SendAsync(b)).body);
}

TEST_F(WebRequestTest, AsyncAndBlockingForms) {
  server.RoutePrefix("GET", "/n/", [](const Server::Request& req) { return Server::Reply::Text("body" + req.path); });
  std::vector<std::string> bodies;
  // Nobody awaits the routine; the two entries in `bodies` are the sign that it got through.
  StartDetached(FetchTwice(server.BaseUrl(), &bodies));
  ASSERT_TRUE(loop().RunUntil([&] { return bodies.size() == 2; }, 10));
  EXPECT_EQ(bodies, (std::vector<std::string>{"body/n/1", "body/n/2"}));

  WebRequest::Response blocking;
  std::thread worker([&] { blocking = WebRequest::SendBlocking(Get("/n/3")); });
  // The main thread stands still here without stepping its loop, so the blocking form must finish
  // without it. The join also makes `blocking` ready to read.
  worker.join();
  EXPECT_EQ(blocking.body, "body/n/3");
  EXPECT_EQ(WebRequest::PendingCount(), 0u);
}

}  // namespace
}  // namespace quorin::engine
