#include "events/store/EventUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "net/pictures/Cache.h"
#include "local/servers/LocalHttpServer.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

using testing::LocalHttpServer;

class RouteFileTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    server.Route("GET", "/routes/40.fit", [this](const LocalHttpServer::Request& req) {
      token = req.Header("Authorization") + req.Header("token");
      if (status.load() != 200)
        return LocalHttpServer::Reply::Text("server error page", status.load());
      return LocalHttpServer::Reply::Text("FIT route v1");
    });
    ASSERT_TRUE(server.Start());
  }
  // Runs one fetch to its end; returns "succ:<bytes>", "fail" or "" (no answer), and how many
  // callbacks ran.
  std::pair<std::string, int> Fetch(const std::string& hash,
                                    std::function<void(const std::string&)> check = {}) {
    std::string got;
    int calls = 0;
    EventUtil::GetEventFitData(
        40, hash, server.BaseUrl() + "/routes/40.fit",
        [&](const std::vector<uint8_t>& b) {
          std::string s(b.begin(), b.end());
          if (check) check(s);
          ++calls;
          got = "succ:" + s;
        },
        [&] {
          ++calls;
          got = "fail";
        });
    loop().RunUntil([&] { return calls > 0; }, 10.0);
    loop().RunFrames(3);
    return {got, calls};
  }
  LocalHttpServer server;
  std::atomic<int> status{200};
  std::string token;
};

TEST_F(RouteFileTest, FetchedOnceThenFromTheCache) {
  EXPECT_EQ(Fetch("h1"), (std::pair<std::string, int>{"succ:FIT route v1", 1}));
  EXPECT_EQ(server.RequestsTo("/routes/40.fit").size(), 1u);
  EXPECT_EQ(token, "");  // no token goes to the file host
  EXPECT_EQ(Fetch("h1"), (std::pair<std::string, int>{"succ:FIT route v1", 1}));
  EXPECT_EQ(server.RequestsTo("/routes/40.fit").size(), 1u);
  // Another version hash downloads again and replaces the entry.
  EXPECT_EQ(Fetch("h2").first, "succ:FIT route v1");
  EXPECT_EQ(server.RequestsTo("/routes/40.fit").size(), 2u);
  EXPECT_TRUE(cache::Cache::GetRoadFromCache("40", "h2", [](const std::string&) { return true; }));
}

TEST_F(RouteFileTest, ServerErrorIsFailAndNothingIsCached) {
  status = 500;
  EXPECT_EQ(Fetch("h1"), (std::pair<std::string, int>{"fail", 1}));
  EXPECT_FALSE(cache::Cache::GetRoadFromCache("40", "h1", [](const std::string&) { return true; }));
  status = 404;
  EXPECT_EQ(Fetch("h1").first, "fail");
  // A host that does not answer at all is a failure too.
  server.Stop();
  EXPECT_EQ(Fetch("h1").first, "fail");
}

TEST_F(RouteFileTest, RefusedCachedBytesAreDownloadedAgainWithoutAFailFirst) {
  cache::Cache::SaveRoadCache("40", "h1", "truncated");
  auto [got, calls] = Fetch("h1", [](const std::string& s) {
    if (s == "truncated") throw std::runtime_error("unreadable route");
  });
  EXPECT_EQ(got, "succ:FIT route v1");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(server.RequestsTo("/routes/40.fit").size(), 1u);
  // Downloaded bytes that are refused end in fail.
  auto refused = Fetch("h9", [](const std::string&) { throw std::runtime_error("no"); });
  EXPECT_EQ(refused, (std::pair<std::string, int>{"fail", 1}));
  // ... and are not kept for the next time.
  EXPECT_FALSE(cache::Cache::GetRoadFromCache("40", "h9", [](const std::string&) { return true; }));
}

}  // namespace
}  // namespace quorin
