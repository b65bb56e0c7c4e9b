/*
 * Checks the web view layer in three settings: with no platform view, with the back key pressed in
 * different visibility states, and with the simulated view loading pages from a local HTTP server.
 * Page loads finish through the event loop, so the tests run it until the expected callback has
 * been counted before they look at the page.
 */
#include "engine/web/WebView.h"

#include <gtest/gtest.h>

#include "engine/plugins/webview/SimWebView.h"
#include "testing/EngineTest.h"
#include "local/servers/LocalHttpServer.h"

namespace quorin::engine {
namespace {

class WebViewLayerTest : public quorin::testing::EngineTest {
 protected:
  // The installed factory is static and outlives a test, so the simulated view is removed before
  // the base class tears down.
  void TearDown() override {
    SimWebView::Uninstall();
    EngineTest::TearDown();
  }
};

TEST_F(WebViewLayerTest, WithoutAPlatformViewLoadsFail) {
  web::WebView::SetFactory(nullptr);
  auto go = GameObject::Create("EmbeddedWebView");
  auto* view = go->AddComponent<web::WebView>();
  std::string error;
  view->OnLoadError([&](const std::string& e) { error = e; });
  // The callback is already attached, so an empty error shows that the call was ignored, not that
  // nobody was listening.
  view->Load("https://a.test/");  // before Init: nothing
  EXPECT_TRUE(error.empty());
  view->Init(false, true, "");
  view->Load("https://a.test/");
  // No loop is run here: the fallback backend reports its error inside Load itself.
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(view->CanGoBack());
}

TEST_F(WebViewLayerTest, APageOnTheScreenTakesTheBackKeyAsItsCloseControl) {
  SimWebView::Install();
  auto go = GameObject::Create("EmbeddedWebView");
  auto* view = go->AddComponent<web::WebView>();
  view->Init(false, true, "");
  int closes = 0;
  // The comparison adds 1 for "close" and 0 for any other call, so other native calls would not be
  // counted.
  view->OnNativeCall([&](const std::string& call) { closes += call == "close"; });
  // Hidden, then still loading (above the screen but for a strip): the key is the app's.
  EXPECT_FALSE(web::WebView::TakeBackKey());
  view->Show();
  // The view is now visible, but its top margin is negative, so OnScreen is still false.
  view->SetMargins(0, -1079, 0, 1079);
  EXPECT_FALSE(web::WebView::TakeBackKey());
  view->SetMargins(0, 0, 0, 0);
  EXPECT_TRUE(web::WebView::TakeBackKey());
  EXPECT_EQ(closes, 1);
  GameObject::DestroyImmediate(go.get());
  // The test's own handle is dropped too, so it does not keep the destroyed object around for the
  // last check.
  go.reset();
  EXPECT_FALSE(web::WebView::TakeBackKey());  // a view that is gone takes nothing
}

TEST_F(WebViewLayerTest, SimulatedViewLoadsControlsAndHistory) {
  quorin::testing::LocalHttpServer server;
  server.Route("GET", "/a", [](const auto&) {
    quorin::testing::LocalHttpServer::Reply r;
    // The attribute is delimited by single quotes, so the apostrophe in the message is written as
    // an entity; a bare one would end the attribute early. Press must deliver it decoded, as
    // "it's".
    r.body = "<title>A</title><button id=\"go\" data-quorin-message='{\"type\":\"x\",\"message\":\"it&#39;s\"}'>Go</button>"
             "<meta name=\"quorin-onload\" content='{\"type\":\"hello\"}'>";
    r.contentType = "text/html";
    return r;
  });
  server.Route("GET", "/b", [](const auto&) { return quorin::testing::LocalHttpServer::Reply::Text("<title>B</title>"); });
  ASSERT_TRUE(server.Start());
  SimWebView::Install();
  auto go = GameObject::Create("EmbeddedWebView");
  auto* view = go->AddComponent<web::WebView>();
  view->Init(false, true, "");
  std::vector<std::string> got, loaded, errors, hooked;
  view->OnMessage([&](const std::string& m) { got.push_back(m); });
  view->OnLoaded([&](const std::string& u) { loaded.push_back(u); });
  view->OnLoadError([&](const std::string& e) { errors.push_back(e); });
  view->OnHooked([&](const std::string& u) { hooked.push_back(u); });
  view->Load(server.BaseUrl() + "/a", {{"Authorization", "t"}});
  ASSERT_TRUE(loop().RunUntil([&] { return loaded.size() == 1; }, 10));
  auto* sim = SimWebView::Current();
  EXPECT_EQ(sim->title(), "A");
  // The page's onload message must already have arrived by the time the load is reported.
  EXPECT_EQ(got, std::vector<std::string>{R"({"type":"hello"})"});
  EXPECT_TRUE(sim->Press("go"));
  EXPECT_EQ(got.back(), R"({"type":"x","message":"it's"})");
  EXPECT_FALSE(sim->Press("missing"));
  EXPECT_EQ(server.RequestsTo("/a")[0].Header("Authorization"), "t");
  view->Load(server.BaseUrl() + "/b");
  ASSERT_TRUE(loop().RunUntil([&] { return loaded.size() == 2; }, 10));
  EXPECT_TRUE(view->CanGoBack());
  view->GoBack();
  // Going back counts as a load of its own, the third after /a and /b. It returns to the first
  // page, so no history is left behind it.
  ASSERT_TRUE(loop().RunUntil([&] { return loaded.size() == 3; }, 10));
  EXPECT_EQ(sim->title(), "A");
  EXPECT_FALSE(view->CanGoBack());
  sim->Navigate("quorin://close");
  // A hooked address goes to its own callback and is not loaded as a page.
  EXPECT_EQ(hooked, std::vector<std::string>{"quorin://close"});
  view->Load(server.BaseUrl() + "/nothing-here");
  ASSERT_TRUE(loop().RunUntil([&] { return !errors.empty(); }, 10));
  EXPECT_EQ(errors[0], "HTTP 404");
  view->Load("ftp://a.test/");
  // Checked without running the loop: an unsupported scheme has to be refused within Load, adding
  // a second error to the 404.
  EXPECT_EQ(errors.size(), 2u);
  // Scripts the app runs: a call and its argument; an argument that ends early is broken.
  view->EvaluateJavaScript("window.toast('ok \\'quoted\\'')");
  // The script holds backslash-escaped quotes; the recorded argument must have them unescaped.
  EXPECT_EQ(sim->Calls().back(), (SimWebView::Call{"window.toast", "ok 'quoted'", false}));
  view->EvaluateJavaScript("window.toast('a'); alert('b')");
  // The quote after a closes the argument while more script follows, so the call is recorded as
  // broken.
  EXPECT_TRUE(sim->Calls().back().broken);
}

}  // namespace
}  // namespace quorin::engine
