/*
 * Tests the bridge between web pages and the app, first as plain text functions and then with a
 * simulated web view against local page, API and storage servers. A page is opened through the
 * host component, its buttons post JSON messages, and the app answers with script calls, payments,
 * opened addresses or uploads, which the simulated services record. The token and the bridge are
 * reserved for pages on the app's hosts, which come from the configuration. Hooks, configuration
 * and simulated services are static, so the fixture installs them before a page opens and removes
 * them afterwards.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/media/ScreenCapture.h"
#include "engine/plugins/gallery/SimGallery.h"
#include "engine/plugins/pay/SimPay.h"
#include "engine/plugins/permission/SimPermissions.h"
#include "engine/plugins/system/SimSystem.h"
#include "engine/plugins/webview/SimWebView.h"
#include "engine/storage/KeyValueStore.h"
#include "foundation/StringExtension.h"
#include "foundation/StringUtils.h"
#include "home/previews/WebViewCommon.h"
#include "net/http/HttpEnvironment.h"
#include "net/pictures/UploadImgForWeb.h"
#include "shell/GameController.h"
#include "testing/EngineTest.h"
#include "local/servers/LocalHttpServer.h"
#include "local/servers/ObjectStorageServer.h"
#include "testing/TempDataDir.h"
#include "local/servers/WebPagesServer.h"

namespace quorin {
namespace {

using testing::LocalHttpServer;
using testing::WebPagesServer;

// Supplies fixed request facts, so the addresses and headers the tests compare are the same on
// each run.
struct Env : HttpEnvironment {
  std::string Language() override { return "EN"; }
  int ConnectMode() override { return 1; }
  int64_t LastLogNid() override { return 17; }
  std::string ServerToken() override { return "tok-secret"; }
  std::string AppVersion() override { return "3.4.5"; }
  std::string DeviceId() override { return "dev-1"; }
  std::string SessionId() override { return "ses-1"; }
  DeviceFacts Device() override {
    DeviceFacts d;
    // The outer spaces are deliberate, because the platform text has to trim them.
    d.deviceModel = " Pixel 7 ";
    return d;
  }
};

TEST(WebBridge, DeviceBlockAndAddress) {
  // Outer spaces are trimmed and each inner space becomes the word quorin, so two spaces in a row
  // give it twice. An empty model reads as Unknown.
  EXPECT_EQ(DeviceReport::PlatformText(" Pixel 7 ", 12), "Pixelquorin7/12");
  EXPECT_EQ(DeviceReport::PlatformText("", 12), "Unknown/12");
  EXPECT_EQ(DeviceReport::PlatformText("Mi  Pad", 12), "MiquorinquorinPad/12");
  DeviceReport r{"en", "17", "3.4.5", "Pixelquorin7/12", "dev-1", "ses-1", 1};
  // The text is compared whole, so the field order counts too. Nid is written as a string and
  // ConnectMode as a number.
  EXPECT_EQ(r.ToJson(),
            R"({"Language":"en","Nid":"17","Version":"3.4.5","Platform":"Pixelquorin7/12","DeviceId":"dev-1","SessionId":"ses-1","ConnectMode":1})");
  std::string addr = WebViewCommon::PageAddress("https://h.test/p?id=4", r, "3.4.5");
  // The address already has a query, and the device block is joined to it with an ampersand.
  std::string head = "https://h.test/p?id=4&deviceInfo=";
  ASSERT_EQ(addr.rfind(head, 0), 0u);
  size_t mode = addr.find("&mode=1&version=3.4.5");
  ASSERT_NE(mode, std::string::npos);
  EXPECT_EQ(mode + std::string("&mode=1&version=3.4.5").size(), addr.size());
  std::string block = addr.substr(head.size(), mode - head.size());
  // The block is URL-safe Base64: a plus sign in a query could be read as a space, and a slash is
  // not used either. Decoding it must give back the same JSON.
  EXPECT_EQ(block.find_first_of("+/"), std::string::npos);
  EXPECT_EQ(block.size() % 4, 0u);  // padding kept
  auto back = StringUtils::FromBase64URLSafe(block);
  ASSERT_TRUE(back);
  auto j = nlohmann::json::parse(*back);
  EXPECT_EQ(j["Platform"], "Pixelquorin7/12");
  EXPECT_EQ(j["ConnectMode"], 1);
}

TEST(WebBridge, MessagesAndEscaping) {
  struct Case { const char* text; bool ok; const char* type; };
  // A missing message is accepted, but a message that is not a string, a type that is not a
  // string, or a top level that is not an object makes the whole text invalid.
  for (auto c : std::vector<Case>{{R"({"type":"close","message":""})", true, "close"},
                                  {R"({"type":"pay"})", true, "pay"},
                                  {R"({"type":"pay","message":{"a":1}})", false, ""},
                                  {R"({"type":3})", false, ""},
                                  {R"([1,2])", false, ""},
                                  {"not json", false, ""}}) {
    auto m = WebViewMessageInfo::Parse(c.text);
    EXPECT_EQ(m.has_value(), c.ok) << c.text;
    if (m) {
      EXPECT_EQ(m->type, c.type);
    }
  }
  EXPECT_EQ(WebViewCommon::BridgeObject("uploadFailed", "5"), R"({ "type": "uploadFailed", "message": "5" })");
  // Hostile values cannot end the script's argument early.
  for (std::string v : {std::string("it's"), std::string("a\\'); alert(1); //"), std::string("line\nbreak\r\"q\"")}) {
    // Each value makes a round trip: ScriptCall escapes it into a script and ParseCall reads the
    // argument back. The quote, backslash and line breaks must come back unchanged and must not
    // end the string literal.
    std::string script = WebViewCommon::ScriptCall("toast", v);
    auto call = engine::SimWebView::ParseCall(script);
    EXPECT_FALSE(call.broken) << script;
    EXPECT_EQ(call.function, "window.toast");
    EXPECT_EQ(call.argument, v);
  }
  // Two layers of escaping meet here. The double quote has to survive as JSON and the single quote
  // as part of the script's string, so the argument is first unwrapped and then parsed.
  auto obj = engine::SimWebView::ParseCall(WebViewCommon::ScriptCall("addMessageListenerBuild", WebViewCommon::BridgeObject("uploadSuccess", "k'\"1")));
  ASSERT_FALSE(obj.broken);
  EXPECT_EQ(nlohmann::json::parse(obj.argument)["message"], "k'\"1");
  // A plus sign is read as a space, as in form encoding, so "1+2" becomes "1 2".
  EXPECT_EQ(WebViewCommon::UrlUnescape("https%3A%2F%2Fa.test%2Fx%3Fy%3D1+2"), "https://a.test/x?y=1 2");
  // A parameter named token is dropped whatever its value. A parameter under another name whose
  // value is the token is replaced as a whole by t=0, so its own name goes too, as the k example
  // below shows.
  EXPECT_EQ(WebViewCommon::WithoutToken("https://a.test/p?id=4&token=tok-secret&x=1", "tok-secret"), "https://a.test/p?id=4&x=1");
  EXPECT_EQ(WebViewCommon::WithoutToken("https://a.test/p?t=tok-secret", "tok-secret"), "https://a.test/p?t=0");
  EXPECT_EQ(WebViewCommon::WithoutToken("https://a.test/p?id=4", "tok-secret"), "https://a.test/p?id=4");
  // Keys and values are compared decoded.
  EXPECT_EQ(WebViewCommon::WithoutToken("https://a.test/p?%74oken=x&id=4#f", "tok-secret"), "https://a.test/p?id=4#f");
  EXPECT_EQ(WebViewCommon::WithoutToken("https://a.test/p?k=tok%2Dsecret#f", "tok-secret"), "https://a.test/p?t=0#f");
}

// The token goes into a page's address only where libcurl would connect to one of the app's hosts.
TEST(WebViewAddressTest, AppPagesAreThoseOnTheAppsHosts) {
  // An entry without a port stands for the scheme's default port, while an entry with a port
  // matches that port alone. So https on 443 matches the first entry and 444 does not, and the
  // second host needs 8443 spelled out. Letter case in the host is ignored. Text before an @ is
  // user information and not the host, and an address that has it is refused even when the host is
  // listed.
  engine::AppConfig::Set("web_bridge_hosts", "pages.example.test, api.example.test:8443");
  const struct {
    const char* url;
    bool app;
  } cases[] = {
      {"https://pages.example.test/e?id=1", true},
      {"http://PAGES.example.test/", true},
      {"https://pages.example.test:443/", true},
      {"https://pages.example.test:444/", false},
      {"https://api.example.test:8443/x", true},
      {"https://api.example.test/x", false},
      {"https://pages.example.test@evil.example.test/", false},
      {"https://rider@pages.example.test/", false},
      {"https://evil.example.test/?pages.example.test", false},
      {"ftp://pages.example.test/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(WebViewCommon::IsAppPage(c.url), c.app) << c.url;
  // The list is removed first, so the next checks rest on api_base_url alone. Its port counts as
  // well: 4000 matches and 4001 does not.
  engine::AppConfig::Unset("web_bridge_hosts");
  engine::AppConfig::Set("api_base_url", "http://127.0.0.1:4000");
  EXPECT_TRUE(WebViewCommon::IsAppPage("http://127.0.0.1:4000/page"));
  EXPECT_FALSE(WebViewCommon::IsAppPage("http://127.0.0.1:4001/page"));
  engine::AppConfig::Unset("api_base_url");
}

// Runs the host component against two local servers. The API server also serves the web pages, so
// those pages count as being on the app's host.
class WebViewTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    data = std::make_unique<testing::TempDataDir>();
    HttpEnvironment::Set(std::make_shared<Env>());
    WebPagesServer::Route(api);
    // The upload asks here for a token, and the storage server issues it for the requested key, so
    // the upload that follows meets a server that knows it. With tokenFails set, the failure is
    // told by the code in the JSON body.
    api.Route("POST", "/api/v2/stuffs/file/uptoken", [this](const LocalHttpServer::Request& r) {
      if (tokenFails) return LocalHttpServer::Reply::Json(R"({"code":500,"msg":"down"})");
      auto body = nlohmann::json::parse(r.body);
      std::string key = body.value("key", "");
      return LocalHttpServer::Reply::Json(nlohmann::json({{"code", 200}, {"data", storage.IssueToken(key)}}).dump());
    });
    ASSERT_TRUE(api.Start());
    ASSERT_TRUE(storage.Start());
    // Both addresses are read after the servers have started and before a page is opened.
    engine::AppConfig::Set("api_base_url", api.BaseUrl());
    engine::AppConfig::Set("object_storage_url", storage.BaseUrl());
    engine::SimWebView::Install();
    engine::SimPay::Install();
    engine::SimSystem::Install();
    engine::SimGallery::Install();
    auto root = engine::GameObject::Create("GameController");
    gc = root->AddComponent<GameController>();
    GameController::manager = gc;
    host = engine::GameObject::Create("WebViewCommon", root.get());
    common = host->AddComponent<WebViewCommon>();
    // The host starts hidden, so a test that finds it active knows that ShowRiraWebView did it.
    host->SetActive(false);
    WebViewCommon::hooks = {};
    // Answers before returning, so a test needs no extra frames for the rider's reply. The counter
    // shows whether a question was asked at all.
    WebViewCommon::hooks.confirm = [this](const std::string&, std::function<void(bool)> answer) {
      ++confirms;
      answer(confirmYes);
    };
  }
  void TearDown() override {
    // The hooks go first, because they capture this fixture and, in some tests, local variables of
    // a test body that has already ended.
    WebViewCommon::hooks = {};
    engine::SimGallery::Uninstall();
    engine::SimSystem::Uninstall();
    engine::SimPay::Uninstall();
    engine::SimWebView::Uninstall();
    engine::AppConfig::ResetOverrides();
    HttpEnvironment::Set(nullptr);
    GameController::manager = nullptr;
    EngineTest::TearDown();
    data.reset();
  }
  // Opens a page and waits for it to load.
  engine::SimWebView* Open(const std::string& path, const std::string& base = "") {
    // The callback counts how often the host was closed. Tests compare that running total, so it
    // keeps growing over several pages in one test.
    common->ShowRiraWebView((base.empty() ? api.BaseUrl() : base) + path + "?id=4", [this] { ++closed; });
    // A page counts as loaded once it has a title. The result of the wait is not checked, so after
    // a timeout the caller may get null or a view without a title.
    loop().RunUntil([] { auto* v = engine::SimWebView::Current(); return v && !v->title().empty(); }, 10);
    return engine::SimWebView::Current();
  }
  std::vector<engine::SimWebView::Call> Calls() { return engine::SimWebView::History(); }
  bool ViewExists() { return engine::GameObject::FindObject(WebViewCommon::kViewObjectName) != nullptr; }

  std::unique_ptr<testing::TempDataDir> data;
  LocalHttpServer api;
  testing::ObjectStorageServer storage;
  GameController* gc = nullptr;
  std::shared_ptr<engine::GameObject> host;
  WebViewCommon* common = nullptr;
  int closed = 0, confirms = 0;
  bool confirmYes = true;
  // Atomic, so that the server's handler can read it from another thread while the test changes
  // it.
  std::atomic<bool> tokenFails{false};
};

// Follows one view through a whole visit: load, messages, a second page, a failed payment, closing
// and reopening. The steps depend on each other, because the history and the closed count carry on
// from one to the next.
TEST_F(WebViewTest, SeriesPageBridge) {
  auto* page = Open(WebPagesServer::kSeries);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->title(), "Series");
  EXPECT_TRUE(host->activeSelf());
  EXPECT_EQ(common->webView->margins(), (engine::web::Margins{0, 0, 0, 0}));
  // The token went as a header, not in the address.
  auto reqs = api.RequestsTo(WebPagesServer::kSeries);
  ASSERT_EQ(reqs.size(), 1u);
  // The header carries the bare token, without a scheme word before it.
  EXPECT_EQ(reqs[0].Header("Authorization"), "tok-secret");
  EXPECT_EQ(reqs[0].query.find("tok-secret"), std::string::npos);
  EXPECT_EQ(reqs[0].Param("mode"), "1");
  EXPECT_EQ(reqs[0].Param("version"), "3.4.5");

  engine::Log::StartCapture();
  page->Press("package");  // the page stays; the toast says so
  EXPECT_TRUE(engine::Log::CapturedContains("ApplySuccess"));
  EXPECT_EQ(closed, 0);
  page->Press("join");
  // The value tells which button was pressed, 2 for join and 1 for create. It is -1 as long as no
  // page has set it.
  EXPECT_EQ(gc->recvTeamEnrollFromWeb, 2);
  page->Press("create");
  EXPECT_EQ(gc->recvTeamEnrollFromWeb, 1);
  EXPECT_TRUE(ViewExists());
  std::string poster;
  WebViewCommon::hooks.sharePoster = [&](const std::string& u) { poster = u; };
  page->Press("poster");
  EXPECT_EQ(poster, "http://127.0.0.1/poster.png");
  page->Press("rules");  // unknown type: the unescaped address in the browser
  EXPECT_EQ(engine::SimSystem::Opened(), std::vector<std::string>{"url:https://rules.quorin.test/series?id=4"});
  // The text is unescaped before it is judged, so the escaped colon does not hide the scheme. The
  // count stays at the one address opened above.
  page->Post(R"j({"type":"message","message":"javascript%3Aalert(1)"})j");
  EXPECT_EQ(engine::SimSystem::Opened().size(), 1u);  // only web addresses open
  page->Press("away");  // mpurl to another site: refused
  // Still the first load: the refused address did not even start one.
  EXPECT_EQ(page->LoadsStarted(), 1);
  page->Press("address");  // mpurl on the app's host: loaded in the same view
  loop().RunUntil([&] { return page->title() == "Address"; }, 10);
  EXPECT_EQ(page->title(), "Address");
  EXPECT_TRUE(page->CanGoBack());
  // A failed payment on a later page goes back one page.
  engine::SimPay::SetNextState("-1");
  page->Post(nlohmann::json({{"type", "pay"}, {"message", WebPagesServer::PayOrder()}}).dump());
  ASSERT_TRUE(loop().RunUntil([&] { return page->title() == "Series"; }, 10));
  EXPECT_EQ(closed, 0);
  engine::Log::StartCapture();
  // An address with the app's own scheme is caught and logged.
  page->Navigate("quorin://share?poster=1");
  EXPECT_TRUE(engine::Log::CapturedContains("hooked quorin://share"));
  int details = 0;
  WebViewCommon::hooks.showSeriesDetail = [&] { ++details; };
  page = engine::SimWebView::Current();
  page->Post(R"({"type":"detail","message":""})");
  EXPECT_EQ(details, 1);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(host->activeSelf());
  // The callback and the hiding happen at once, but the view object is gone only after the next
  // frame.
  loop().RunFrame();
  EXPECT_FALSE(ViewExists());
  // The view's own close button (its native side) closes the host too.
  page = Open(WebPagesServer::kSeries);
  page->NativeCall("close");
  EXPECT_EQ(closed, 2);
  // A view whose object went with its scene is not used again.
  Open(WebPagesServer::kSeries);
  // Destroys the view behind the component's back, as a scene change would. Both calls below must
  // notice this and not use the old pointer.
  engine::GameObject::DestroyImmediate(engine::GameObject::FindObject(WebViewCommon::kViewObjectName));
  common->UploadFail();
  // The address is on the app's host and would normally be loaded, so the dead view is the reason
  // nothing happens. Afterwards the pointer is null.
  common->ParseWebViewMessage(R"({"type":"mpurl","message":")" + api.BaseUrl() + "/web/address\"}");
  EXPECT_EQ(common->webView, nullptr);
}

// The page's own order confirmation is the rider's yes: a "pay" message starts the payment at
// once, with no second question from the app.
TEST_F(WebViewTest, APayMessageStartsThePaymentAtOnce) {
  auto* page = Open(WebPagesServer::kEnroll);
  EXPECT_EQ(gc->recvTeamEnrollFromWeb, 1);  // the page's load message
  confirmYes = false;  // a question would be refused: the order still goes out
  engine::SimPay::SetNextState("-2");
  page->Press("pay");
  EXPECT_EQ(confirms, 0);
  // The order is there before a frame has run. The two frames below are for the result, and the
  // second count shows that the order was not sent twice.
  ASSERT_EQ(engine::SimPay::Orders().size(), 1u);
  confirmYes = true;
  loop().RunFrames(2);
  ASSERT_EQ(engine::SimPay::Orders().size(), 1u);
  // Only the first 36 characters are compared, and the remainder of the order text is left open.
  EXPECT_EQ(engine::SimPay::Orders()[0].substr(0, 36), "wx2017033010242291fcfe0db70013231072");
  // Failed: told inside the page; the first page of the history closes the host.
  ASSERT_FALSE(Calls().empty());
  // The toast is the last script call recorded, so the page is told before the host closes.
  EXPECT_EQ(Calls().back(), (engine::SimWebView::Call{"window.toast", "Payment failed", false}));
  EXPECT_EQ(closed, 1);

  page = Open(WebPagesServer::kPay);
  // The failing state was used up by the first payment, so this one succeeds with the default
  // result.
  page->Press("pay");  // paid: the page stays
  loop().RunFrames(2);
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(host->activeSelf());
  engine::Log::StartCapture();
  page->Press("broken");  // no order
  // Two orders in total, one from each page: the broken message adds none. The logged text means
  // "payment parameter error".
  EXPECT_EQ(engine::SimPay::Orders().size(), 2u);
  EXPECT_TRUE(engine::Log::CapturedContains("支付参数错误"));
  page->Post(R"({"type":"pay","message":"not an order"})");  // ignored
  EXPECT_EQ(engine::SimPay::Orders().size(), 2u);
  EXPECT_EQ(confirms, 0);
  bool seriesActive = true;
  int details = 0;
  WebViewCommon::hooks.seriesPageActive = [&] { return seriesActive; };
  WebViewCommon::hooks.showSeriesDetail = [&] { ++details; };
  // Success closes the host in either case, but the series detail is shown only while
  // seriesPageActive returns true. The message field may be left out.
  page->Post(R"({"type":"paySuccess"})");
  EXPECT_EQ(closed, 2);
  EXPECT_EQ(details, 1);
  page = Open(WebPagesServer::kEnroll);
  seriesActive = false;
  page->Press("enroll");
  EXPECT_EQ(closed, 3);
  EXPECT_EQ(details, 1);  // the series page is not active: nothing published
}

// A page outside the app's hosts still loads and shows, but it gets no token and its messages
// change nothing.
TEST_F(WebViewTest, PagesOutsideTheAppsHostsAreNotHeard) {
  LocalHttpServer other;
  WebPagesServer::Route(other);
  ASSERT_TRUE(other.Start());
  auto* page = Open(WebPagesServer::kSeries, other.BaseUrl().replace(other.BaseUrl().find("127.0.0.1"), 9, "localhost"));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->title(), "Series");
  auto reqs = other.RequestsTo(WebPagesServer::kSeries);
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].Header("Authorization"), "");  // no token for other hosts
  engine::Log::StartCapture();
  page->Press("close");
  page->Press("join");
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(gc->recvTeamEnrollFromWeb, -1);
  EXPECT_TRUE(engine::Log::CapturedContains("outside the app's hosts was refused"));
  // Listed hosts are heard.
  engine::AppConfig::Set("web_bridge_hosts", "localhost:" + other.BaseUrl().substr(other.BaseUrl().rfind(':') + 1));
  page->Press("close");
  EXPECT_EQ(closed, 1);
}

TEST_F(WebViewTest, LoadFailuresAndTimer) {
  engine::web::Headers none;
  // A token in the address is taken out; the stand-in would refuse it.
  common->ShowRiraWebView(api.BaseUrl() + std::string(WebPagesServer::kSeries) + "?token=tok-secret", [this] { ++closed; });
  loop().RunUntil([] { auto* v = engine::SimWebView::Current(); return v && !v->title().empty(); }, 10);
  EXPECT_EQ(engine::SimWebView::Current()->title(), "Series");
  // Closing from the app runs the callback too, just like a close from the page.
  common->CloseRiraWebView();
  EXPECT_EQ(closed, 1);

  // An address that is not http(s): nothing loads, the timer closes after 10 s.
  common->ShowRiraWebView("file:///etc/passwd?x=1", [this] { ++closed; });
  EXPECT_TRUE(host->activeSelf());
  // Until a page has loaded, the top margin is 1 minus the screen height, for example -719 on a
  // screen 720 high. After a load all margins are 0, as the series test checks.
  EXPECT_EQ(common->webView->margins().top, 1 - engine::ScreenCapture::screenHeight());
  // 9.5 seconds are just short of the limit and the further second passes it, which pins the timer
  // between 9.5 and 10.5 seconds.
  loop().RunFor(9.5);
  EXPECT_EQ(closed, 1);
  loop().RunFor(1.0);
  EXPECT_EQ(closed, 2);
  EXPECT_FALSE(host->activeSelf());

  // An empty address: nothing opens, the callback is kept but not run.
  common->ShowRiraWebView("", [this] { closed += 10; });
  EXPECT_FALSE(host->activeSelf());
  EXPECT_EQ(closed, 2);

  // A load error closes; "Code=102" without the toast.
  common->ShowRiraWebView(api.BaseUrl() + "/web/missing?x=1", [this] { ++closed; });
  loop().RunUntil([&] { return closed == 3; }, 10);
  EXPECT_EQ(closed, 3);
  common->ShowRiraWebView(api.BaseUrl() + std::string(WebPagesServer::kSeries) + "?id=1", [this] { ++closed; });
  // The error is delivered by hand right after opening, without waiting for the page to load.
  common->webView->DeliverError("Frame load interrupted (Code=102)");
  EXPECT_EQ(closed, 4);
}

// Goes through the numbers a page receives when a picture cannot be sent, and one upload that
// works. The order matters: permission comes first, then the picker, and the picker's pause has to
// pass before most of the later picks.
TEST_F(WebViewTest, PictureUploadCodes) {
  auto* page = Open(WebPagesServer::kAddress);
  // Joins the type and message of the latest script call, for example "uploadFailed:3", or gives
  // "none" before the first call. Despite the name it reports a success as well.
  auto lastFailure = [&] {
    auto c = Calls();
    if (c.empty()) return std::string("none");
    auto j = nlohmann::json::parse(c.back().argument);
    return j["type"].get<std::string>() + ":" + j["message"].get<std::string>();
  };
  const std::string read = "android.permission.READ_EXTERNAL_STORAGE";
  engine::SimPermissions::Install();
  page->Press("avatar");
  // 3 means that the read permission is still to be asked for. Once the rider has refused for
  // good, the answer is 4.
  EXPECT_EQ(lastFailure(), "uploadFailed:3");
  engine::SimPermissions::SetAnswer(read, engine::SimPermissions::Answer::DenyForever);
  page->Press("allow");
  EXPECT_EQ(lastFailure(), "uploadFailed:4");
  page->Press("reject");
  // The refusal is remembered in the key-value store, so it outlasts the page.
  EXPECT_EQ(engine::KeyValueStore::Get().GetString("Read"), "Read");
  page->Press("settings");
  EXPECT_EQ(engine::SimPermissions::SettingsOpened(), 1);
  // A refusal to open the settings and a message without content are both dropped silently, so the
  // number of script calls must not change.
  size_t before = Calls().size();
  page->Post(R"({"type":"uploadAvatar","message":"RejectOpenSetting"})");
  page->Post(R"({"type":"uploadAvatar"})");
  EXPECT_EQ(Calls().size(), before);  // nothing said to the page
  // The permission and the gallery are simulated separately, and both have to allow the read
  // before a pick works.
  engine::SimPermissions::SetGranted(read, true);
  engine::SimGallery::SetPermission(true);

  // A .gif is refused (6); then a picture is uploaded and its key sent.
  std::string gif = data->Path() + "/a.gif";
  // The bytes are a valid PNG, so code 6 must come from the file's extension and not from its
  // content.
  std::ofstream(gif, std::ios::binary) << engine::Image(4, 4, {1, 2, 3, 255}).EncodeToPNG();
  engine::SimGallery::SetNextPick(gif);
  page->Press("avatar");
  loop().RunFrames(3);
  EXPECT_EQ(lastFailure(), "uploadFailed:6");
  loop().RunFor(3.5);  // the picker's cool-down
  std::string png = data->Path() + "/me.png";
  std::ofstream(png, std::ios::binary) << engine::Image(40, 30, {10, 200, 30, 255}).EncodeToPNG();
  engine::SimGallery::SetNextPick(png);
  page->Press("avatar");
  // The upload talks to both servers, so the test waits for the outcome and not for a fixed number
  // of frames.
  loop().RunUntil([&] { return lastFailure().rfind("uploadSuccess", 0) == 0; }, 10);
  ASSERT_EQ(lastFailure().rfind("uploadSuccess:", 0), 0u);
  std::string key = lastFailure().substr(std::string("uploadSuccess:").size());
  // The key sent to the page is also kept by the component, and the refused .gif has left no entry
  // there.
  EXPECT_EQ(common->uploadImageKeys, std::vector<std::string>{key});
  EXPECT_EQ(storage.CompletedCount(key), 1);
  // A second pick within 3 s: busy (5).
  page->Press("avatar");
  loop().RunFrames(3);
  EXPECT_EQ(lastFailure(), "uploadFailed:5");
  // A picture of 5 MiB or more (1); an upload that fails (2).
  loop().RunFor(3.5);
  std::string big = data->Path() + "/big.png";
  {
    std::ofstream out(big, std::ios::binary);
    // 5242880 is 5 * 1024 * 1024, and the picture's own bytes come on top, so the file lies just
    // above 5 MiB. The block closes the stream, so the whole file is on disk before it is picked.
    out << engine::Image(8, 8, {9, 9, 9, 255}).EncodeToPNG() << std::string(5242880, '\0');
  }
  engine::SimGallery::SetNextPick(big);
  page->Press("avatar");
  loop().RunFrames(3);
  EXPECT_EQ(lastFailure(), "uploadFailed:1");
  loop().RunFor(3.5);
  // The token request now fails, so a picture that went through before ends with code 2.
  tokenFails = true;
  engine::SimGallery::SetNextPick(png);
  page->Press("avatar");
  ASSERT_TRUE(loop().RunUntil([&] { return lastFailure() == "uploadFailed:2"; }, 15));
  tokenFails = false;
  // Refused in the app: nothing picked.
  confirmYes = false;
  int picks = engine::SimGallery::PicksOpened();
  // The pause has to pass first. A refusal by the rider gives 5, the same code as a pick made too
  // soon, so without the wait the test could not tell them apart.
  loop().RunFor(3.5);
  page->Press("avatar");
  EXPECT_EQ(engine::SimGallery::PicksOpened(), picks);
  EXPECT_EQ(lastFailure(), "uploadFailed:5");
  engine::SimPermissions::Uninstall();
}

}  // namespace
}  // namespace quorin
