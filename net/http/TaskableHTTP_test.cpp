/*
 * Checks how awaitable requests map replies and failures to result codes. The first test builds
 * results directly from text, without a network; the fixture tests send real requests to a local
 * server and run the awaiting routine to its end. Together they pin the order in which code()
 * chooses between the envelope's code, -1 and the HTTP status.
 */
#include "net/http/TaskableHTTP.h"

#include <gtest/gtest.h>

#include "net/http/HttpTestSupport.h"

namespace quorin {
namespace {

using Reply = quorin::testing::LocalHttpServer::Reply;
using http_test::HttpTest;

class TaskableHTTPTest : public HttpTest {};

TEST(TaskableAccessResultTest, ReadsTheEnvelope) {
  struct Case {
    std::string_view text;
    int64_t serverCode;
    std::string error;
    bool hasError;
    int64_t code;
    bool parseError;
  } cases[] = {
      {R"({"code":200,"data":{"a":1}})", 200, "", false, 200, false},
      {R"({"code":200})", 200, "", false, 200, false},
      {R"({"code":400,"error":"bad eid"})", 400, "bad eid", false, 400, false},
      // A code below 1 is the server's answer, not success.
      {R"({"code":0,"data":{}})", 0, "", false, 0, false},
      // Unreadable replies read as -1, never as the HTTP 200 they came with.
      {R"({"code":400,"error":17})", -1, "", true, -1, true},
      {"<html>", -1, "", true, -1, true},
      {R"({"data":1})", -1, "", true, -1, true},
      {R"({"code":"200"})", -1, "", true, -1, true},
  };
  for (const auto& c : cases) {
    // The HTTP status is 200 for each row, so differences in code() come from the reply text
    // alone.
    TaskableAccessResult r(std::string(c.text), 200, std::nullopt);
    EXPECT_EQ(r.serverCode, c.serverCode) << c.text;
    EXPECT_EQ(r.error, c.error) << c.text;
    EXPECT_EQ(r.hasError(), c.hasError) << c.text;
    EXPECT_EQ(r.code(), c.code) << c.text;
    EXPECT_EQ(r.parseError(), c.parseError) << c.text;
    EXPECT_FALSE(r.httpError()) << c.text;
  }
  TaskableAccessResult ok(std::string(R"({"code":200,"data":[1]})"), 200, std::nullopt);
  EXPECT_EQ(ok.serverData, nlohmann::json::parse("[1]"));
  EXPECT_EQ(ok.rawServerData["code"], 200);
  // A 200 envelope without "data" is still a success; serverData just stays null, so callers must
  // check before indexing into it.
  TaskableAccessResult noData(std::string(R"({"code":200})"), 200, std::nullopt);
  EXPECT_TRUE(noData.serverData.is_null());
  // With an exception given there is no envelope to consult, so code() returns the HTTP code 0.
  TaskableAccessResult failed(std::nullopt, 0, "Couldn't connect");
  EXPECT_EQ(failed.code(), 0);
  EXPECT_TRUE(failed.httpError());
  EXPECT_TRUE(failed.rawServerData.is_null());
}

TEST_F(TaskableHTTPTest, SendsTheHeadersAndReadsTheReply) {
  api.Route("POST", "/api/t", [](const auto&) { return Reply::Json(R"({"code":200,"data":{"n":3}})"); });
  api.Route("GET", "/api/g", [](const auto&) { return Reply::Json(R"({"code":401,"error":"login"})"); });
  // Three texts select the overload with a token; a CancelToken in third place, as in the last
  // request of this test, selects the tokenless one.
  auto r = Await(TaskableHTTP::Post(ApiUrl("/api/t"), "tok", R"({"x":1})"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->code(), 200);
  EXPECT_EQ(r->serverData["n"], 3);
  auto req = *api.LastRequest("/api/t");
  EXPECT_EQ(req.body, R"({"x":1})");
  // The token is sent as it is, with no scheme word before it.
  EXPECT_EQ(req.Header("Authorization"), "tok");
  EXPECT_EQ(req.Header("Version"), "3.4.5");
  EXPECT_EQ(req.Header("Content-type"), "application/json");
  EXPECT_EQ(req.Header("DeviceId"), "0f8e2c44-6a1b-4c3d-9e5f-1a2b3c4d5e6f");
  EXPECT_EQ(req.Header("App-Area"), "global");

  // A GET with a body sends none; a tokenless POST has no Authorization header.
  auto g = Await(TaskableHTTP::Get(ApiUrl("/api/g"), "tok", R"({"ignored":1})", CancelToken()));
  ASSERT_TRUE(g);
  EXPECT_EQ(g->code(), 401);
  EXPECT_EQ(g->error, "login");
  // A refusal in a readable envelope is an answer, not an exception: the text lands in error and
  // hasError() stays false.
  EXPECT_FALSE(g->hasError());
  EXPECT_EQ(api.LastRequest("/api/g")->body, "");
  auto p = Await(TaskableHTTP::Post(ApiUrl("/api/t"), "{}", CancelToken()));
  ASSERT_TRUE(p);
  EXPECT_EQ(api.LastRequest("/api/t")->Header("Authorization"), "");
  EXPECT_EQ(Reports(), 0u);  // awaitable requests never report
  EXPECT_EQ(env->hides, 0);
}

TEST_F(TaskableHTTPTest, FailuresArriveAsResults) {
  Reply slow = Reply::Json(R"({"code":200,"data":1})");
  slow.delaySeconds = 3;
  Reply dropped = Reply::Json(R"({"code":200,"data":{"long":"enough"}})");
  // The connection breaks inside the body, so the transport error hides the 200 and httpCode
  // becomes 0.
  dropped.dropAfterBytes = 4;
  struct Case {
    std::string name;
    Reply reply;
    int64_t httpCode, code;
  } cases[] = {
      {"not json", Reply::Text("oops"), 200, -1},
      {"404", Reply::Status(404), 404, 404},
      {"599 is not handled here", Reply::Json(R"({"code":599})"), 200, 599},
      {"204", Reply::Status(204), 204, 204},
      {"dropped", dropped, 0, 0},
      {"slow", slow, 0, 0},
  };
  // Req reads this limit when it builds a request, so it must be set before the loop; 0.3 s is
  // well under the slow reply's 3 s.
  engine::AppConfig::SetNumber("http_timeout", 0.3);
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    api.Route("GET", "/api/f", [reply = c.reply](const auto&) { return reply; });
    auto r = Await(TaskableHTTP::Get(ApiUrl("/api/f"), ""));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->httpCode, c.httpCode);
    EXPECT_EQ(r->code(), c.code);
    // The 599 row is the one with a readable envelope, so the others keep the initial -1.
    EXPECT_EQ(r->serverCode, c.code == 599 ? 599 : -1);
    EXPECT_EQ(r->hasError(), c.code != 599);
  }
  EXPECT_EQ(env->kicks, 0);
  EXPECT_EQ(Reports(), 0u);
}

TEST_F(TaskableHTTPTest, CancellingYieldsMinusOne) {
  api.Route("GET", "/api/slow", [](const auto&) {
    Reply r = Reply::Json(R"({"code":200,"data":1})");
    r.delaySeconds = 2;
    return r;
  });
  CancelToken token;
  std::optional<TaskableAccessResult> out;
  // The lambda captures nothing and takes its inputs as parameters, because these are copied into
  // the coroutine frame, while captures would die with the temporary lambda at the end of this
  // statement.
  engine::StartDetached([](CancelToken t, std::optional<TaskableAccessResult>* o, std::string url) -> engine::Task<void> {
    *o = co_await TaskableHTTP::Get(url, "", t);
  }(token, &out, ApiUrl("/api/slow")));
  // A few frames let the request start; the 2 s delay keeps the reply from arriving before the
  // cancel.
  loop().RunFrames(3);
  EXPECT_FALSE(out.has_value());
  // The routine holds a copy of this token, and copies share one flag, so the cancel reaches the
  // waiting request.
  token.Cancel();
  ASSERT_TRUE(Wait([&] { return out.has_value(); }));
  EXPECT_EQ(out->httpCode, -1);
  EXPECT_EQ(out->code(), -1);
  EXPECT_EQ(out->exception, "cancelled");
}

}  // namespace
}  // namespace quorin
