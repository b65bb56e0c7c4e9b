#include "engine/desktop/GtkWebView.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/desktop/DesktopTestSupport.h"
#include "engine/media/ScreenCapture.h"
#include "testing/EngineTest.h"
#include "local/servers/LocalHttpServer.h"

namespace quorin::engine {
namespace {

// A page of our own: red heading band, a script that posts on load, echoes the app's toast
// back as a message, posts an object when asked, follows a hooked link when asked, and, once
// asked to watch, says each time it has drawn itself while visible ("drawn WxH": two animation
// frames after it became visible or took a new size, so its picture is of that size).
constexpr const char* kPage = R"(<!doctype html>
<html><head><title>Bridge</title>
<style>body{margin:0;background:#fff} h1{margin:0;height:160px;background:#d02020;color:#fff;font:48px sans-serif}</style>
<script>
function post(v) { window.webkit.messageHandlers.quorin.postMessage(v); }
window.toast = function (s) { post(JSON.stringify({type: "echo", message: s})); };
window.addMessageListenerBuild = function (s) { var m = JSON.parse(s); post(JSON.stringify({type: "got", message: m.type + ":" + m.message})); };
window.sendObject = function () { post({type: "close", message: {a: 1}}); };
window.hook = function () { location.href = "quorin:done"; };
window.addEventListener("load", function () { post("loaded " + document.title); });
window.watchDrawing = function () {
  function drawn() {
    if (document.visibilityState !== "visible") return;
    requestAnimationFrame(function () { requestAnimationFrame(function () { post("drawn " + innerWidth + "x" + innerHeight); }); });
  }
  document.addEventListener("visibilitychange", drawn);
  window.addEventListener("resize", drawn);
  drawn();
};
</script></head><body><h1>Heading</h1><p>Text of the page.</p></body></html>)";

class GtkWebViewTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    std::string why;
    if (!DesktopForTests(&why)) GTEST_SKIP() << why;
    ASSERT_TRUE(GtkWebView::Install(&why)) << why;
    server_.Route("GET", "/page", [](const testing::LocalHttpServer::Request&) {
      auto r = testing::LocalHttpServer::Reply::Text(kPage);
      r.contentType = "text/html; charset=utf-8";
      return r;
    });
    server_.Route("GET", "/gone", [](const testing::LocalHttpServer::Request&) { return testing::LocalHttpServer::Reply::Text("no", 404); });
    ASSERT_TRUE(server_.Start());
    host_ = GameObject::Create("EmbeddedWebView");
    view_ = host_->AddComponent<web::WebView>();
    view_->Init(false, true, "");
    view_->OnMessage([this](const std::string& m) { messages_.push_back(m); });
    view_->OnLoaded([this](const std::string& u) { loaded_.push_back(u); });
    view_->OnLoadError([this](const std::string& e) { errors_.push_back(e); });
    view_->OnHooked([this](const std::string& u) { hooked_.push_back(u); });
    view_->OnNativeCall([this](const std::string& t) { native_.push_back(t); });
  }
  void TearDown() override {
    host_.reset();
    view_ = nullptr;
    EngineTest::TearDown();
  }
  bool Has(const std::vector<std::string>& list, const std::string& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
  }
  // Runs frames until `done`; the deadline only ends a wait whose answer never comes.
  bool Wait(const std::function<bool()>& done, double ceiling = 20) { return loop().RunUntil(done, ceiling); }

  testing::LocalHttpServer server_;
  std::shared_ptr<GameObject> host_;
  web::WebView* view_ = nullptr;
  std::vector<std::string> messages_, loaded_, errors_, hooked_, native_;
};

TEST_F(GtkWebViewTest, PagePostsThroughItsScriptAndRunsTheAppsCalls) {
  ASSERT_NE(dynamic_cast<GtkWebView*>(view_->backend()), nullptr);
  view_->Load(server_.BaseUrl() + "/page", {{"Authorization", "token-7"}});
  ASSERT_TRUE(Wait([&] { return !loaded_.empty() && Has(messages_, "loaded Bridge"); }));
  EXPECT_EQ(server_.LastRequest("/page")->Header("Authorization"), "token-7");
  // The app's calls run as JavaScript in the page: escaped quotes and a line break survive.
  view_->EvaluateJavaScript(R"(window.toast('Saved \'one\'\nline'))");
  view_->EvaluateJavaScript(R"(window.addMessageListenerBuild('{ "type": "uploadSuccess", "message": "k/1.png" }'))");
  ASSERT_TRUE(Wait([&] { return messages_.size() >= 3; }));
  EXPECT_TRUE(Has(messages_, R"({"type":"echo","message":"Saved 'one'\nline"})"));
  EXPECT_TRUE(Has(messages_, R"({"type":"got","message":"uploadSuccess:k/1.png"})"));
  // A value that is not a text reaches the app as its JSON (the app's parser judges it).
  view_->EvaluateJavaScript("window.sendObject()");
  ASSERT_TRUE(Wait([&] { return messages_.size() >= 4; }));
  auto object = nlohmann::json::parse(messages_.back(), nullptr, false);
  EXPECT_EQ(object, nlohmann::json::parse(R"({"type":"close","message":{"a":1}})"));
  EXPECT_TRUE(errors_.empty());
}

TEST_F(GtkWebViewTest, WindowShowsOnlyWithItsMarginsOnTheScreenAndDrawsThePage) {
  const int h = ScreenCapture::screenHeight();
  view_->SetMargins(0, 1 - h, 0, h - 1);  // loading: above the screen but for a strip
  view_->Show();
  view_->Load(server_.BaseUrl() + "/page");
  ASSERT_TRUE(Wait([&] { return !loaded_.empty(); }));
  auto* gtk = static_cast<GtkWebView*>(view_->backend());
  loop().RunFrame();
  EXPECT_FALSE(gtk->Shown());
  view_->SetMargins(0, 0, 0, 0);
  loop().RunFrame();
  EXPECT_TRUE(gtk->Shown());
  // The title comes from the page's process after the load is reported: it is waited for.
  EXPECT_TRUE(Wait([&] { return gtk->Title() == "Bridge"; })) << "title: \"" << gtk->Title() << "\"";
  // The picture is taken once the page says it drew itself visible at its full size (a busy
  // machine only makes that later), not after a time.
  view_->EvaluateJavaScript("window.watchDrawing()");
  int w = 0, hh = 0;
  ASSERT_TRUE(Wait([&] {
    for (const auto& m : messages_)
      if (std::sscanf(m.c_str(), "drawn %dx%d", &w, &hh) == 2 && w >= 640 && hh >= 300) return true;
    return false;
  }, 120)) << "the page never said it drew itself at its size";
  // The heading's red band is on the page's picture, the page's white below it.
  std::vector<uint32_t> px;
  ASSERT_TRUE(gtk->Snapshot(&px, &w, &hh, 120));
  ASSERT_GE(w, 640);
  ASSERT_GE(hh, 300);
  const uint32_t top = px[static_cast<size_t>(80) * w + w / 2], below = px[static_cast<size_t>(260) * w + w / 2];
  EXPECT_GT((top >> 16) & 0xff, 0xc0u) << std::hex << top;
  EXPECT_LT((top >> 8) & 0xff, 0x50u) << std::hex << top;
  EXPECT_EQ(below & 0xffffff, 0xffffffu) << std::hex << below;
  view_->Hide();
  loop().RunFrame();
  EXPECT_FALSE(gtk->Shown());
}

TEST_F(GtkWebViewTest, RefusalsHooksAndTheCloseButtonReachTheApp) {
  view_->Load(server_.BaseUrl() + "/gone");
  ASSERT_TRUE(Wait([&] { return !errors_.empty(); }));
  EXPECT_EQ(errors_.front(), "HTTP 404");
  EXPECT_TRUE(loaded_.empty());
  view_->Load("file:///etc/hostname");
  ASSERT_EQ(errors_.size(), 2u);
  EXPECT_NE(errors_.back().find("Code=-1002"), std::string::npos);

  view_->Load(server_.BaseUrl() + "/page");
  ASSERT_TRUE(Wait([&] { return !loaded_.empty(); }));
  view_->EvaluateJavaScript("window.hook()");
  ASSERT_TRUE(Wait([&] { return !hooked_.empty(); }));
  EXPECT_EQ(hooked_.front(), "quorin:done");
  EXPECT_EQ(view_->url(), server_.BaseUrl() + "/page");  // a hooked address is not loaded

  view_->Show();
  view_->SetMargins(0, 0, 0, 0);
  loop().RunFrame();
  static_cast<GtkWebView*>(view_->backend())->CloseWindow();
  ASSERT_TRUE(Wait([&] { return !native_.empty(); }));
  EXPECT_EQ(native_.front(), "close");
}

}  // namespace
}  // namespace quorin::engine
