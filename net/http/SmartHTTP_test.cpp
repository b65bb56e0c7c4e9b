#include "net/http/SmartHTTP.h"

#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "net/http/HttpTestSupport.h"

namespace quorin {
namespace {

using Reply = quorin::testing::LocalHttpServer::Reply;
using http_test::HttpTest;

// What one request ended in.
struct Outcome {
  int succ = 0, fail = 0, inner = 0, failData = 0;
  nlohmann::json data, reply;
  int64_t code = 999;
  int Calls() const { return succ + fail + inner + failData; }
  bool Ended() const { return succ + fail + inner > 0; }
};

class SmartHTTPTest : public HttpTest {
 protected:
  std::shared_ptr<SmartHTTP> Post(const std::string& path, std::string body, Outcome& o, bool withFailData = true,
                                  const std::string& token = "tok-abc") {
    return SmartHTTP::POST(
        ApiUrl(path), token, std::move(body),
        [&o](const nlohmann::json& d) { ++o.succ, o.data = d; },
        [&o](int64_t c) { ++o.fail, o.code = c; },
        [&o](int64_t c) { ++o.inner, o.code = c; },
        withFailData ? SmartHTTP::SMART_HTTP_ON_FAIL_DATA([&o](const nlohmann::json& r) { ++o.failData, o.reply = r; })
                     : SmartHTTP::SMART_HTTP_ON_FAIL_DATA());
  }
  std::shared_ptr<SmartHTTP> Get(const std::string& path, Outcome& o, const std::string& token = "") {
    return SmartHTTP::GET(ApiUrl(path), token, [&o](const nlohmann::json& d) { ++o.succ, o.data = d; },
                          [&o](int64_t c) { ++o.fail, o.code = c; });
  }
};

std::vector<std::string> OurHeaderNames(const quorin::testing::LocalHttpServer::Request& r) {
  static const std::set<std::string> ours = {"Language", "mode", "Platform", "Content-type", "Content-Type", "Nid",
                                             "Authorization", "DeviceId", "SessionId", "ShowId", "UserId", "App-Name",
                                             "App-Version", "Version", "App-Area", "App-Language", "Expect"};
  std::vector<std::string> names;
  for (auto& [k, v] : r.headers)
    if (ours.count(k)) names.push_back(k);
  return names;
}

TEST_F(SmartHTTPTest, SendsTheCommonHeadersInOrderAndTheBody) {
  api.Route("POST", "/api/x", [](const auto&) { return Reply::Json(R"({"code":200,"data":{"ok":true}})"); });
  api.Route("GET", "/api/y", [](const auto&) { return Reply::Json(R"({"code":200,"data":[]})"); });
  Outcome post, get;
  std::string big(3000, 'a');  // long enough that a client would normally ask for 100-continue
  auto sent = Post("/api/x", R"({"v":")" + big + R"("})", post);
  Get("/api/y", get);
  // The order handed to the transport (which sends headers in list order).
  std::vector<std::string> order;
  for (auto& h : sent->request().headers) order.push_back(h.first);
  EXPECT_EQ(order, (std::vector<std::string>{"Language", "mode", "Platform", "Content-type", "Nid", "Authorization",
                                             "DeviceId", "SessionId", "ShowId", "UserId", "App-Name", "App-Version",
                                             "Version", "App-Area", "App-Language"}));
  ASSERT_TRUE(Wait([&] { return post.Ended() && get.Ended(); }));
  EXPECT_EQ(post.succ, 1);
  EXPECT_EQ(post.data, nlohmann::json::parse(R"({"ok":true})"));

  auto r = *api.LastRequest("/api/x");
  EXPECT_EQ(r.body, R"({"v":")" + big + R"("})");
  EXPECT_EQ(OurHeaderNames(r).size(), 15u);  // no Expect: 100-continue either
  EXPECT_EQ(r.Header("Language"), "en");
  EXPECT_EQ(r.Header("mode"), "2");
  EXPECT_EQ(r.Header("Platform"), "12");
  EXPECT_EQ(r.Header("Content-type"), "application/json");
  EXPECT_EQ(r.Header("Nid"), "17");
  EXPECT_EQ(r.Header("Authorization"), "tok-abc");  // the raw token, no scheme word
  EXPECT_EQ(r.Header("DeviceId"), "0f8e2c44-6a1b-4c3d-9e5f-1a2b3c4d5e6f");
  EXPECT_EQ(r.Header("SessionId"), "5e1d7a90-2b3c-4d5e-8f90-a1b2c3d4e5f6");
  EXPECT_EQ(r.Header("ShowId"), "9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d");
  EXPECT_EQ(r.Header("UserId"), "1001");
  EXPECT_EQ(r.Header("App-Name"), "quorin");
  EXPECT_EQ(r.Header("App-Version"), "3.4.5");
  EXPECT_EQ(r.Header("Version"), "3.4.5");
  EXPECT_EQ(r.Header("App-Area"), "global");
  EXPECT_EQ(r.Header("App-Language"), "en");

  // A GET without token: no Authorization, no body, still the JSON content type.
  auto g = *api.LastRequest("/api/y");
  EXPECT_EQ(g.method, "GET");
  EXPECT_EQ(g.body, "");
  EXPECT_EQ(g.Header("Authorization"), "");
  EXPECT_EQ(g.Header("Content-type"), "application/json");
  EXPECT_EQ(OurHeaderNames(g).size(), 14u);
}

TEST_F(SmartHTTPTest, HeaderFallbacksWhenASourceCannotBeRead) {
  api.Route("GET", "/api/y", [](const auto&) { return Reply::Json(R"({"code":200,"data":1})"); });
  env->languageThrows = true;
  env->connectModeThrows = true;
  env->storedUserId = "";
  Outcome o;
  auto sent = Get("/api/y", o);
  ASSERT_TRUE(Wait([&] { return o.Ended(); }));
  auto r = *api.LastRequest("/api/y");
  EXPECT_EQ(r.Header("Language"), "zh-cn");
  EXPECT_EQ(r.Header("App-Language"), "zh-cn");
  auto names = OurHeaderNames(r);
  EXPECT_EQ(std::count(names.begin(), names.end(), "mode"), 0);
  // UserId goes out with an empty value (the test server does not record empty headers).
  auto& h = sent->request().headers;
  auto user = std::find_if(h.begin(), h.end(), [](auto& kv) { return kv.first == "UserId"; });
  ASSERT_NE(user, h.end());
  EXPECT_EQ(user->second, "");
}

TEST_F(SmartHTTPTest, FailureRoutes) {
  struct Case {
    std::string name;
    Reply reply;
    int succ, fail, inner, failData;
    int64_t code;
    bool report;
  };
  Reply dropped = Reply::Json(R"({"code":200,"data":{"a":1}})");
  dropped.dropAfterBytes = 5;
  std::vector<Case> cases = {
      {"success", Reply::Json(R"({"code":200,"data":{"a":1}})"), 1, 0, 0, 0, 999, false},
      {"no data", Reply::Json(R"({"code":200})"), 0, 0, 1, 1, 200, false},
      {"server code", Reply::Json(R"({"code":4003,"data":{"m":"x"}})"), 0, 0, 1, 1, 4003, false},
      {"not json", Reply::Text("<html>oops</html>"), 0, 1, 0, 0, -1, true},
      {"string code", Reply::Json(R"({"code":"200","data":1})"), 0, 1, 0, 0, -1, true},
      {"fraction code", Reply::Json(R"({"code":200.5,"data":1})"), 0, 1, 0, 0, -1, true},
      {"http 404", Reply::Status(404), 0, 1, 0, 0, 404, true},
      {"http 500 with envelope", Reply::Json(R"({"code":200,"data":1})", 500), 0, 1, 0, 0, 500, true},
      {"dropped connection", dropped, 0, 1, 0, 0, 0, true},
  };
  size_t reports = 0;
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    api.Route("POST", "/api/route", [reply = c.reply](const auto&) { return reply; });
    env->hides = 0;
    Outcome o;
    Post("/api/route", R"({"k":1})", o);
    ASSERT_TRUE(Wait([&] { return o.Ended(); }));
    ASSERT_TRUE(Drain());
    EXPECT_EQ(o.succ, c.succ);
    EXPECT_EQ(o.fail, c.fail);
    EXPECT_EQ(o.inner, c.inner);
    EXPECT_EQ(o.failData, c.failData);
    if (c.succ == 0) {
      EXPECT_EQ(o.code, c.code);
    }
    EXPECT_EQ(env->hides, c.succ ? 0 : 1);  // every failure hides the busy overlay, success does not
    if (c.report) {
      ++reports;
      auto rep = LastReport();
      EXPECT_EQ(rep["type"], 1);
      EXPECT_EQ(rep["addr"], ApiUrl("/api/route"));
      std::string content = rep["content"];
      EXPECT_EQ(content.rfind("POST|", 0), 0u) << content;
      EXPECT_NE(content.find(R"(|{"k":1})"), std::string::npos) << content;
    }
    EXPECT_EQ(Reports(), reports);
    if (c.failData) {
      EXPECT_EQ(o.reply, nlohmann::json::parse(c.reply.body));
    }
  }
  auto rep = LastReport();
  EXPECT_NE(std::string(rep["content"]).find("Response is Error or response code is non-200"), std::string::npos);
}

TEST_F(SmartHTTPTest, Code599ReturnsToLoginUnlessGuest) {
  api.Route("POST", "/api/kick", [](const auto&) { return Reply::Json(R"({"code":599,"data":{}})"); });
  api.Route("GET", "/api/kick-http", [](const auto&) { return Reply::Status(599); });
  Outcome o;
  Post("/api/kick", "{}", o);
  ASSERT_TRUE(Wait([&] { return env->kicks == 1; }));
  Drain();
  EXPECT_EQ(o.inner, 0);     // the caller's server-code callback does not run
  EXPECT_EQ(o.failData, 1);  // but the whole reply still reaches on_fail_data
  EXPECT_EQ(env->hides, 1);

  Outcome h;
  Get("/api/kick-http", h);
  ASSERT_TRUE(Wait([&] { return env->kicks == 2; }));
  Drain();
  EXPECT_EQ(h.Calls(), 0);

  env->guest = true;
  Outcome g, gh;
  Post("/api/kick", "{}", g);
  Get("/api/kick-http", gh);
  ASSERT_TRUE(Wait([&] { return g.Ended() && gh.Ended(); }));
  EXPECT_EQ(g.inner, 1);
  EXPECT_EQ(g.code, 599);
  EXPECT_EQ(gh.fail, 1);
  EXPECT_EQ(gh.code, 599);
  EXPECT_EQ(env->kicks, 2);
}

TEST_F(SmartHTTPTest, ThrowingSuccessCallbackIsReportedAndRunsNoFailureCallback) {
  api.Route("GET", "/api/ok", [](const auto&) { return Reply::Json(R"({"code":200,"data":{"n":1}})"); });
  int fails = 0, succ = 0;
  SmartHTTP::GET(
      ApiUrl("/api/ok"), "",
      [&](const nlohmann::json& d) {
        ++succ;
        (void)d.at("missing");  // throws
      },
      [&](int64_t) { ++fails; });
  ASSERT_TRUE(WaitReports(1));
  Drain();
  EXPECT_EQ(succ, 1);
  EXPECT_EQ(fails, 0);
  std::string content = LastReport()["content"];
  EXPECT_NE(content.find("GET|"), std::string::npos);
  EXPECT_NE(content.find("nlohmann"), std::string::npos) << content;  // the exception's type and text
  EXPECT_EQ(env->hides, 0);
}

TEST_F(SmartHTTPTest, GetWithoutServerCodeCallbackUsesFailureCallback) {
  api.Route("GET", "/api/code", [](const auto&) { return Reply::Json(R"({"code":403,"data":null})"); });
  Outcome o;
  Get("/api/code", o);
  ASSERT_TRUE(Wait([&] { return o.Ended(); }));
  EXPECT_EQ(o.fail, 1);
  EXPECT_EQ(o.code, 403);
}

TEST_F(SmartHTTPTest, SlowServerEndsThroughTheTransportRoute) {
  Outcome def;
  auto slow = Post("/api/slow", "{}", def);
  EXPECT_EQ(slow->request().timeoutSeconds, 30);  // the built-in limit
  slow->Close();

  engine::AppConfig::SetNumber("http_timeout", 0.3);
  api.Route("POST", "/api/slow", [](const auto&) {
    Reply r = Reply::Json(R"({"code":200,"data":1})");
    r.delaySeconds = 3;
    return r;
  });
  Outcome o;
  Post("/api/slow", "{}", o);
  ASSERT_TRUE(Wait([&] { return o.Ended(); }));
  EXPECT_EQ(o.fail, 1);
  EXPECT_EQ(o.code, 0);
  ASSERT_TRUE(WaitReports(1));
  EXPECT_EQ(def.Calls(), 0);
}

TEST_F(SmartHTTPTest, ClosedOrOrphanedRequestsCallNothing) {
  api.Route("GET", "/api/ok", [](const auto&) { return Reply::Json(R"({"code":200,"data":1})"); });
  Outcome closed, orphan, bound;
  Get("/api/ok", closed)->Close();
  auto page = engine::GameObject::Create("Page");
  Get("/api/ok", orphan)->BindTo(page);
  auto alive = engine::GameObject::Create("Alive");
  Get("/api/ok", bound)->BindTo(alive);
  // The page is gone before any reply can arrive (a deferred destroy would race the reply).
  engine::GameObject::DestroyImmediate(page.get());
  page.reset();
  ASSERT_TRUE(Wait([&] { return bound.Ended(); }));
  ASSERT_TRUE(Drain());
  EXPECT_EQ(closed.Calls(), 0);
  EXPECT_EQ(orphan.Calls(), 0);
  EXPECT_EQ(bound.succ, 1);

  SmartHTTP::ENCOUNTER_FATAL_ERROR = true;
  Outcome none;
  EXPECT_EQ(Get("/api/ok", none), nullptr);
  SmartHTTP::ENCOUNTER_FATAL_ERROR = false;
}

}  // namespace
}  // namespace quorin
