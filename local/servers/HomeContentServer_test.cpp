/*
 * Checks over real HTTP requests that the home status and the notices follow the language headers.
 * A table of header sets is run against both endpoints, and a reply set by the test is then
 * fetched in Chinese to show that it is served untranslated.
 */
#include "local/servers/HomeContentServer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/WebRequest.h"
#include "local/servers/ContentLanguage.h"
#include "testing/TempDataDir.h"

namespace quorin::testing {
namespace {

using engine::WebRequest;

// The home content answers in the language the app sends ("App-Language", else "Language"):
// Chinese for "zh-cn", English for "en" and for a request that names none; what a test set
// stands in every language.
TEST_F(DataDirTest, HomeContentAnswersInTheLanguageTheAppAsks) {
  LocalHttpServer http;
  // Started before the content server is made, which reads the port for its picture addresses.
  ASSERT_TRUE(http.Start());
  HomeContentServer home(http);
  // Sends one request and runs the loop until its callback has come, for at most 5 seconds. A
  // timeout fails the expectation and returns null JSON, which the caller's is_object check then
  // catches.
  auto fetch = [&](const std::string& path, WebRequest::Headers language) {
    WebRequest::Request req;
    req.url = http.BaseUrl() + path;
    req.headers = std::move(language);
    req.headers.push_back({"Authorization", "t"});
    std::optional<WebRequest::Response> got;
    WebRequest::Send(req, [&](WebRequest::Response r) { got = std::move(r); });
    EXPECT_TRUE(loop().RunUntil([&] { return got.has_value(); }, 5));
    return got ? nlohmann::json::parse(got->body, nullptr, false) : nlohmann::json();
  };
  const std::string notices = "/api/v2/match/homepage/getNoticeMsg?type=0";
  struct Case {
    WebRequest::Headers headers;
    const char* welcome;
    const char* challenge;
  } cases[] = {
      {{{"App-Language", "zh-cn"}}, "欢迎来到Quorin", "首个一百公里"},
      {{{"Language", "zh-CN"}}, "欢迎来到Quorin", "首个一百公里"},
      {{{"App-Language", "en"}, {"Language", "zh-cn"}}, "Welcome to Quorin", "First hundred kilometres"},
      {{}, "Welcome to Quorin", "First hundred kilometres"},
  };
  for (const Case& c : cases) {
    auto n = fetch(notices, c.headers);
    ASSERT_TRUE(n.is_object()) << c.welcome;
    // Index 2 is the welcome notice, the third in the fixture.
    EXPECT_EQ(n["data"]["notice"][2]["desc"], c.welcome);
    EXPECT_EQ(fetch("/api/v2/match/home", c.headers)["data"]["status"]["challenge"]["title"], c.challenge);
  }
  home.SetNotices(R"({"order_activity":[],"notice":[{"desc":"Set by the test"}]})");
  EXPECT_EQ(fetch(notices, {{"App-Language", "zh-cn"}})["data"]["notice"][0]["desc"], "Set by the test");
  WebRequest::CancelAll();
  http.Stop();
}

}  // namespace
}  // namespace quorin::testing
