#include "local/servers/ObjectStorageServer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/WebRequest.h"
#include "testing/TempDataDir.h"

namespace quorin::testing {
namespace {

using engine::WebRequest;

class ObjectStorageServerTest : public DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    ASSERT_TRUE(storage.Start());
  }
  void TearDown() override {
    WebRequest::CancelAll();
    loop().RunUntil([] { return WebRequest::PendingCount() == 0; }, 5);
    storage.Stop();
    DataDirTest::TearDown();
  }
  // One request on `key` ("" the object, else "status" or "complete") with `token`.
  long Send(const std::string& method, const std::string& key, const std::string& action, const std::string& token,
            const std::string& body = "") {
    WebRequest::Request req;
    req.method = method;
    req.url = storage.BaseUrl() + "/objects/" + key + (action.empty() ? "" : "/" + action);
    req.headers = {{"Authorization", "UpToken " + token}};
    if (!body.empty()) {
      req.headers.emplace_back("Content-Range", "bytes 0-" + std::to_string(body.size() - 1) + "/" + std::to_string(body.size()));
      req.body = body;
    }
    std::optional<long> status;
    WebRequest::Send(req, [&](const WebRequest::Response& r) { status = r.status; });
    EXPECT_TRUE(loop().RunUntil([&] { return status.has_value(); }, 10));
    return status.value_or(0);
  }
  ObjectStorageServer storage;
};

// Tokens cannot be guessed: each is 32 random bytes, unlike any other issued. Only the token
// issued for a key may store it, and only until the completion it made: a made-up token, one of
// another key or a spent one is refused, and a fresh token finds the object whole.
TEST_F(ObjectStorageServerTest, OnlyAnIssuedTokenOfTheKeyStoresItAndOnlyOnce) {
  const std::string key = "MATCH_1001-log.st", bytes = "stream bytes";
  const std::string token = storage.IssueToken(key), other = storage.IssueToken("MATCH_1002-log.st");
  EXPECT_EQ(token.size(), 64u);
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << token;
  EXPECT_NE(token, other);
  for (const std::string& wrong : {std::string("tok-1"), std::string("tok-2"), other, std::string()}) {
    SCOPED_TRACE("token '" + wrong + "'");
    EXPECT_EQ(Send("PUT", key, "", wrong, bytes), 401);
    EXPECT_EQ(Send("GET", key, "status", wrong), 401);
    EXPECT_EQ(Send("POST", key, "complete", wrong), 401);
  }
  EXPECT_EQ(storage.Received(key), 0);

  EXPECT_EQ(Send("PUT", key, "", token, bytes), 200);
  EXPECT_EQ(Send("POST", key, "complete", token), 200);
  EXPECT_EQ(storage.Object(key), bytes);
  // Spent: neither another file under the key nor another completion.
  EXPECT_EQ(Send("PUT", key, "", token, "other bytes"), 401);
  EXPECT_EQ(Send("POST", key, "complete", token), 401);
  EXPECT_EQ(Send("GET", key, "status", token), 401);
  EXPECT_EQ(storage.CompletedCount(key), 1);
  EXPECT_EQ(Send("GET", key, "status", storage.IssueToken(key)), 200);
}

}  // namespace
}  // namespace quorin::testing
