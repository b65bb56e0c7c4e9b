#include "net/http/HttpRequest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "net/http/HttpTestSupport.h"

namespace quorin {
namespace {

using Reply = quorin::testing::LocalHttpServer::Reply;
using http_test::HttpTest;

TEST(JsonStringBuilderTest, WritesMembersInOrderAndStopsAtTheFirstError) {
  JsonStringBuilder b;
  b.SetValue("b", true).SetValue("i", 7).SetValue("l", int64_t{-9000000000}).SetValue("u", uint64_t{18446744073709551615u});
  b.SetValue("d", 1.5).SetValue("s", "a\"b").StartObject("o").SetValue("x", 1).EndObject().SetValue("z", "end");
  EXPECT_EQ(b.Build(), R"({"b":true,"i":7,"l":-9000000000,"u":18446744073709551615,"d":1.5,"s":"a\"b","o":{"x":1},"z":"end"})");
  EXPECT_FALSE(b.Build().has_value());  // closed by Build

  struct Case {
    std::string name;
    std::function<void(JsonStringBuilder&)> write;
  } failing[] = {
      {"after the top-level object was closed", [](JsonStringBuilder& j) { j.EndObject().SetValue("late", 1); }},
      {"not a finite number", [](JsonStringBuilder& j) { j.SetValue("nan", std::nan("")); }},
      {"text not UTF-8", [](JsonStringBuilder& j) { j.SetValue("bad", "\xC3"); }},
      {"end without open object", [](JsonStringBuilder& j) { j.EndObject().EndObject(); }},
  };
  for (auto& c : failing) {
    JsonStringBuilder j;
    c.write(j);
    j.SetValue("ok", 1);  // later valid values change nothing
    EXPECT_FALSE(j.Valid()) << c.name;
    EXPECT_FALSE(j.Build().has_value()) << c.name;
  }
  // Nested objects left open are closed by Build.
  JsonStringBuilder open;
  open.StartObject("a").StartObject("b");
  EXPECT_EQ(open.Build(), R"({"a":{"b":{}}})");
}

class HttpRequestTest : public HttpTest {};

TEST_F(HttpRequestTest, NewBuildsTheAddress) {
  EXPECT_EQ(HttpRequest::New("/api/v2/riding/record").url(), api.BaseUrl() + "/api/v2/riding/record");
  EXPECT_EQ(HttpRequest::New("api/v2/riding/record").url(), api.BaseUrl() + "/api/v2/riding/record");
  EXPECT_EQ(HttpRequest::New("https://log.example/x").url(), "https://log.example/x");
}

TEST_F(HttpRequestTest, BodyThatCannotBeBuiltSendsNothing) {
  auto none = Await(HttpRequest::New("/api/r").Post());
  ASSERT_TRUE(none);
  EXPECT_EQ(none->code(), -2);
  EXPECT_NE(none->exception->find("parameters"), std::string::npos);
  auto req = HttpRequest::New("/api/r");
  req.SetValue("a", 1).EndObject().SetValue("b", 2);
  EXPECT_FALSE(req.Valid());
  auto bad = req.PostBlocking();
  EXPECT_EQ(bad.httpCode, -2);
  ASSERT_TRUE(Drain());
  EXPECT_EQ(api.RequestCount(), 0u);
}

TEST_F(HttpRequestTest, GeneralClientFromAWorkerThread) {
  env->token = "tok-9";
  api.Route("POST", "/api/v2/riding/record", [](const auto&) { return Reply::Json(R"({"code":200,"data":{"ok":1}})", 201); });
  TaskableAccessResult result;
  std::thread worker([&] {
    auto req = HttpRequest::New("/api/v2/riding/record");
    req.SetValue("rid", 42).StartObject("err").SetValue("why", "timeout").EndObject();
    result = req.PostBlocking();
  });
  worker.join();
  EXPECT_EQ(result.httpCode, 201);  // any 2xx is a success
  EXPECT_EQ(result.code(), 200);
  EXPECT_EQ(result.serverData["ok"], 1);
  auto r = *api.LastRequest("/api/v2/riding/record");
  EXPECT_EQ(r.body, R"({"rid":42,"err":{"why":"timeout"}})");
  EXPECT_EQ(r.Header("Content-Type"), "application/json");
  EXPECT_EQ(r.Header("DeviceId"), "-1");
  EXPECT_EQ(r.Header("UserId"), "1001");
  EXPECT_EQ(r.Header("Authorization"), "tok-9");
  EXPECT_EQ(r.Header("Version"), "3.4.5");
  EXPECT_EQ(r.Header("App-Name"), "quorin");

  env->userId.reset();
  api.Route("GET", "/api/g", [](const auto&) { return Reply::Status(404); });
  TaskableAccessResult missing;
  std::thread w2([&] { missing = HttpRequest::ReqBlocking(ApiUrl("/api/g"), "GET", "", ""); });
  w2.join();
  EXPECT_EQ(missing.code(), 404);
  EXPECT_EQ(missing.exception, "Http Access Error Code Return: NotFound");
  auto g = *api.LastRequest("/api/g");
  EXPECT_EQ(g.Header("Content-Type"), "");  // a GET has no content type at all
  EXPECT_EQ(g.Header("UserId"), "-1");
  EXPECT_EQ(g.Header("Authorization"), "");
}

TEST_F(HttpRequestTest, GeneralClientHasATimeLimit) {
  api.Route("POST", "/api/slow", [](const auto&) {
    Reply r = Reply::Json(R"({"code":200,"data":1})");
    r.delaySeconds = 3;
    return r;
  });
  engine::AppConfig::SetNumber("http_timeout", 0.3);
  auto r = Await(HttpRequest::New("/api/slow").SetValue("a", 1).Post());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->httpCode, -1);
  EXPECT_TRUE(r->hasError());
  // The same client in a main-thread routine, with a reply that is not JSON.
  api.Route("POST", "/api/text", [](const auto&) { return Reply::Text("fine"); });
  auto t = Await(HttpRequest::New("/api/text").SetValue("a", 1).Post());
  ASSERT_TRUE(t);
  EXPECT_EQ(t->httpCode, 200);
  EXPECT_EQ(t->code(), -1);
}

}  // namespace
}  // namespace quorin
