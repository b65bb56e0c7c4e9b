// Links out of the app and the web pages in it, as the running app has them: the local services,
// the app's composition, the simulated browser and web view. The policy and filing buttons hand
// their addresses to the system browser; a forced log-out closes the in-app page that holds the
// rider's session.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "account/login/LoginPageCtrl.h"
#include "account/pages/IndexLoginUI.h"
#include "account/pages/LoginAlertUI.h"
#include "app/AppPreviews.h"
#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/WebRequest.h"
#include "engine/plugins/system/SimSystem.h"
#include "engine/plugins/webview/SimWebView.h"
#include "account/api/AccountApi.h"
#include "home/previews/WebViewCommon.h"
#include "net/gate/LoginGate.h"
#include "net/http/RequestUrl.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"
#include "shell/update/UpdateProtoUI.h"
#include "testing/TempDataDir.h"
#include "local/servers/WebPagesServer.h"

namespace quorin::app {
namespace {

using testing::LocalHttpServer;

class LinksAppTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(rider.Start());
  }
  void TearDown() override {
    engine::MainLoop::Reset();
    DataDirTest::TearDown();
  }
  // Runs the script (none: the app only starts and shows the login page).
  void Run(const std::string& script) {
    RideScriptOptions opt;
    if (!script.empty()) opt = rider.Script(script);
    opt.printSeconds = false;
    ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  }
  SignedInRider rider;
  LocalServices& services = rider.services;
};

TEST_F(LinksAppTest, ThePolicyAndFilingButtonsOpenTheirAddressesInTheBrowser) {
  Run("");
  auto* page = LoginPageCtrl::manager;
  ASSERT_NE(page, nullptr);
  engine::SimSystem::Install();
  // The texts are the local services' own pages.
  const std::string privacy = "url:" + services.ApiBaseUrl() + testing::WebPagesServer::kPrivacy,
                    terms = "url:" + services.ApiBaseUrl() + testing::WebPagesServer::kAgreement;
  struct Row {
    const char* where;
    std::function<engine::ui::Button*()> button;
    std::string opened;
  };
  UpdateProtoUI* consent = page->gate->updateProtoUI;
  ASSERT_NE(consent, nullptr);
  const std::vector<Row> rows = {
      {"consent page, privacy policy", [&] { return consent->privacyPolicyUpdateCnBtn; }, privacy},
      {"login alert, privacy policy", [&] { return page->loginAlertUI->privacyPolicyBtn; }, privacy},
      {"login alert, user agreement", [&] { return page->loginAlertUI->userAgreementBtn; }, terms},
      {"login page, filing", [&] { return page->filingBtn; }, "url:" + LoginPageCtrl::FilingUrl()},
  };
  // The consent page as a changed policy shows it, then the login alert of the choice page.
  consent->ShowPage();
  ASSERT_TRUE(rows[0].button()->Press());
  consent->Hide();
  ASSERT_TRUE(page->indexLoginUI->loginBtn->Press());
  loop().RunFrames(2);
  for (size_t i = 1; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].where);
    ASSERT_TRUE(rows[i].button()->Press());
  }
  std::vector<std::string> expected;
  for (const Row& r : rows) expected.push_back(r.opened);
  EXPECT_EQ(engine::SimSystem::Opened(), expected);
}

TEST_F(LinksAppTest, AForcedLogOutClosesTheWebPageAndNoLaterRequestCarriesTheSession) {
  Run("signin");
  auto* gc = GameController::manager;
  WebViewCommon* host = RootWebViewCommon();
  ASSERT_NE(host, nullptr);
  int closed = 0;
  host->ShowRiraWebView(services.ApiBaseUrl() + testing::WebPagesServer::kSeries + "?id=4", [&] { ++closed; });
  ASSERT_TRUE(loop().RunUntilFrozen(
      [] { auto* v = engine::SimWebView::Current(); return v && v->title() == "Series"; }, 20));
  auto loads = services.Http().RequestsTo(testing::WebPagesServer::kSeries);
  ASSERT_EQ(loads.size(), 1u);
  ASSERT_FALSE(gc->serverToken.empty());
  ASSERT_EQ(loads[0].Header("Authorization"), gc->serverToken);

  // The server ends the sign-in (code 599) on the rider's next request.
  ASSERT_TRUE(loop().RunUntil([] { return engine::WebRequest::PendingCount() == 0; }, 10));
  services.Http().FailNext(std::string(RequestUrl::getUserInfoUrl),
                           LocalHttpServer::Reply::Json(R"({"code":599,"error":"signed in elsewhere"})"));
  AccountApi::GetUserInfo({});
  ASSERT_TRUE(loop().RunUntil([&] { return !gc->logined; }, 10));
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(engine::SimWebView::Current(), nullptr);
  EXPECT_FALSE(host->gameObject()->activeSelf());
  const size_t before = services.Http().Requests().size();
  ASSERT_TRUE(loop().RunUntil(
      [] { return LoginPageCtrl::manager && LoginPageCtrl::manager->contentShown; }, 30));
  loop().RunFor(2);
  auto after = services.Http().Requests();
  for (size_t i = before; i < after.size(); ++i)
    EXPECT_EQ(after[i].Header("Authorization"), "") << after[i].path;
}

}  // namespace
}  // namespace quorin::app
