/*
 * Runs the reporter against a local HTTP server and a test environment whose token, consent, scene
 * and warnings each test sets or reads. Some tests call the reporter directly; others make a
 * SmartHTTP request fail and inspect the report that follows. Reports arrive asynchronously, so a
 * test waits for the expected number before it reads the last request.
 */
#include "net/http/ErrorReporter.h"

#include <gtest/gtest.h>

#include "net/http/HttpTestSupport.h"
#include "net/http/SmartHTTP.h"

namespace quorin {
namespace {

using Reply = quorin::testing::LocalHttpServer::Reply;
using http_test::HttpTest;

class ErrorReporterTest : public HttpTest {};

// Returns the keys in document order, so a comparison also checks the order in which the report
// writes its members.
std::vector<std::string> Keys(const nlohmann::ordered_json& o) {
  std::vector<std::string> keys;
  for (auto it = o.begin(); it != o.end(); ++it) keys.push_back(it.key());
  return keys;
}

TEST_F(ErrorReporterTest, RecordWithoutAndWithConsent) {
  env->token = "tok-secret";
  // Consent has not been switched on yet, so the record must start at "type", with no device
  // block.
  ErrorReporter::SendReport("https://h/api/x", "POST", "boom", R"({"a":1})", 1);
  ASSERT_TRUE(WaitReports(1));
  auto req = *api.LastRequest("/api/v2/stuffs/error/log");
  auto rec = nlohmann::ordered_json::parse(req.body);
  EXPECT_EQ(Keys(rec), (std::vector<std::string>{"type", "addr", "content"}));
  EXPECT_EQ(rec["content"], R"(POST|boom|{"a":1})");
  EXPECT_EQ(req.Header("Authorization"), "tok-secret");
  EXPECT_EQ(req.Header("Content-type"), "application/json");
  EXPECT_EQ(req.Header("Language"), "");  // only the two headers of a report
  EXPECT_EQ(req.Header("DeviceId"), "");

  env->privacy = true;
  // With the token cleared, the second report must carry no Authorization header, which reads as
  // an empty text below.
  env->token = "";
  ErrorReporter::SendReport("https://h/api/x", "GET", "e", "", 4);
  ASSERT_TRUE(WaitReports(2));
  req = *api.LastRequest("/api/v2/stuffs/error/log");
  rec = nlohmann::ordered_json::parse(req.body);
  EXPECT_EQ(Keys(rec), (std::vector<std::string>{"uid", "version", "os", "graphics", "processer", "systemMem",
                                                 "graphicsMem", "type", "addr", "content"}));
  EXPECT_EQ(rec["uid"], 1001);
  EXPECT_EQ(rec["version"], "3.4.5");
  EXPECT_EQ(rec["graphics"], "graphicsDeviceName:None;graphicsDeviceVersion:0;");
  EXPECT_EQ(rec["processer"], "processorType:x86-64;processorFrequency:2400;processorCount:8");
  EXPECT_EQ(rec["systemMem"], 16000);
  EXPECT_EQ(rec["type"], 4);
  // An empty body still leaves its separator, so the content ends in "|".
  EXPECT_EQ(rec["content"], "GET|e|");
  EXPECT_EQ(req.Header("Authorization"), "");
}

TEST_F(ErrorReporterTest, ContentIsCutTo1024Utf16Units) {
  std::string body(1010, 'b');
  body += "张张张张张张张张张张";  // three bytes, one unit each
  auto rec = ErrorReporter::BuildReport("u", "POST", "e", body, 1);
  std::string content = rec["content"];
  // "POST|e|" is 7 units; 1010 'b' + 7 of the characters make 1024.
  EXPECT_EQ(content, "POST|e|" + std::string(1010, 'b') + "张张张张张张张");
  // A surrogate pair that would be split is left out whole.
  EXPECT_EQ(ErrorReporter::CutUtf16("ab\xF0\x9F\x98\x80", 3), "ab");
  // Two letters and one surrogate pair make exactly 4 units, so the limit itself is still allowed.
  EXPECT_EQ(ErrorReporter::CutUtf16("ab\xF0\x9F\x98\x80", 4), "ab\xF0\x9F\x98\x80");
}

TEST_F(ErrorReporterTest, ReportsCarryNoCredentialsAndNoToken) {
  env->token = "tok-secret";
  // The 502 makes the login request fail, which triggers the report under test.
  api.Route("POST", "/api/account/v1/login", [](const auto&) { return Reply::Status(502); });
  int fails = 0;
  // The body holds a secret key, a proof code given as text, and the token under the harmless key
  // "note", so each masking rule is needed once.
  SmartHTTP::POST(ApiUrl("/api/account/v1/login"), "tok-secret",
                  R"({"account":"rider@x.y","password":"5f4dcc3b5aa765d61d8327deb882cf99","code":"8812",)"
                  R"("note":"tok-secret"})",
                  [](const nlohmann::json&) {}, [&](int64_t) { ++fails; });
  ASSERT_TRUE(WaitReports(1));
  auto req = *api.LastRequest("/api/v2/stuffs/error/log");
  EXPECT_EQ(req.body.find("5f4dcc3b"), std::string::npos) << req.body;
  EXPECT_EQ(req.body.find("8812"), std::string::npos) << req.body;
  EXPECT_EQ(req.body.find("tok-secret"), std::string::npos) << req.body;
  // The account must remain: masking covers credentials, not the whole body.
  EXPECT_NE(req.body.find("rider@x.y"), std::string::npos) << req.body;
  EXPECT_EQ(fails, 1);

  // A request's own token (a guest's, say) is masked as well as the rider's.
  SmartHTTP::POST(ApiUrl("/api/account/v1/login"), "tok-guest", R"({"note":"tok-guest"})",
                  [](const nlohmann::json&) {}, [&](int64_t) { ++fails; });
  ASSERT_TRUE(WaitReports(2));
  EXPECT_EQ(api.LastRequest("/api/v2/stuffs/error/log")->body.find("tok-guest"), std::string::npos);
}

TEST_F(ErrorReporterTest, NetworkDownShowsTheToast) {
  quorin::testing::LocalHttpServer down;
  ASSERT_TRUE(down.Start());
  // The address is taken while the server runs and used after it stops, which gives a port where
  // nothing answers.
  std::string gone = down.BaseUrl();
  down.Stop();
  // Reports go to the configured API base, so it must point at the stopped server too; the toast
  // comes from the failed report, not from the failed request.
  engine::AppConfig::Set("api_base_cn_test", gone);
  engine::Log::StartCapture();

  struct Case {
    std::string scene, toast;
  } cases[] = {{"Login", "Network Error"}, {"Home", "网络错误"}};
  for (auto& c : cases) {
    env->scene = c.scene;
    env->warnings.clear();
    // 999 marks a callback that has not run, which sets it apart from the expected 0 for a network
    // failure.
    int64_t code = 999;
    SmartHTTP::GET(gone + "/api/v2/match/home", "", [](const nlohmann::json&) {}, [&](int64_t v) { code = v; });
    ASSERT_TRUE(Wait([&] { return !env->warnings.empty(); })) << c.scene;
    EXPECT_EQ(code, 0);
    EXPECT_EQ(env->warnings, std::vector<std::string>{c.toast});
  }
  EXPECT_TRUE(engine::Log::CapturedContains("Error Sending API Error to Server!"));
  engine::Log::StopCapture();

  // A report answered with an HTTP error shows nothing.
  engine::AppConfig::Set("api_base_cn_test", api.BaseUrl());
  api.Route("POST", "/api/v2/stuffs/error/log", [](const auto&) { return Reply::Status(500); });
  env->warnings.clear();
  ErrorReporter::SendReport("u", "GET", "e", "", 1);
  // The earlier reports went to the stopped server, so this is the first one to arrive here.
  ASSERT_TRUE(WaitReports(1));
  // Draining comes before the check, since an empty list proves little while the reply may still
  // be pending.
  ASSERT_TRUE(Drain());
  EXPECT_TRUE(env->warnings.empty());
}

}  // namespace
}  // namespace quorin
