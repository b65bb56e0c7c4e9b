// An event order paid on its web page as the running app has it: the page's "pay" message
// (the page has the rider confirm the order) reaches the main activity's payment bridge with the order's seven
// texts; a phone without the payment app answers "3", and the page says "Payment failed" and
// the web view closes (it has no page to go back to).
#include <gtest/gtest.h>

#include <sstream>

#include "app/AppPreviews.h"
#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "engine/MainLoop.h"
#include "engine/plugins/pay/SimEventOrderPay.h"
#include "engine/plugins/webview/SimWebView.h"
#include "home/previews/WebViewCommon.h"
#include "rewards/pay/PayManager.h"
#include "shell/GameController.h"
#include "testing/TempDataDir.h"
#include "local/servers/WebPagesServer.h"

namespace quorin::app {
namespace {

class EventPayAppTest : public testing::DataDirTest {};

TEST_F(EventPayAppTest, AnOrderWithoutThePaymentAppFailsOnItsPage) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.SignIn("signin"));
  LocalServices& services = rider.services;
  auto& loop = engine::MainLoop::Get();
  ASSERT_NE(PayManager::manager, nullptr);
  engine::SimEventOrderPay::SetOutcome("3");

  WebViewCommon* host = RootWebViewCommon();
  ASSERT_NE(host, nullptr);
  int closed = 0;
  host->ShowRiraWebView(services.ApiBaseUrl() + testing::WebPagesServer::kPay + "?order=1", [&] { ++closed; });
  // The page comes in wall-clock time: the clock stands still meanwhile.
  ASSERT_TRUE(loop.RunUntilFrozen([] { auto* v = engine::SimWebView::Current(); return v && v->title() == "Payment"; }, 20));
  // The page's order confirmation is the rider's yes: the app asks nothing more.
  engine::SimWebView::Current()->Press("pay");
  ASSERT_TRUE(loop.RunUntil([] { return !engine::SimEventOrderPay::Orders().empty(); }, 5));
  auto order = engine::SimEventOrderPay::Orders()[0];
  ASSERT_EQ(order.size(), 7u);
  auto expected = WebViewPay::Parse(testing::WebPagesServer::PayOrder());
  ASSERT_TRUE(expected);
  EXPECT_EQ(order, (std::vector<std::string>{expected->prepayid, expected->package, expected->noncestr,
                                             std::to_string(expected->timestamp), expected->sign, expected->appid,
                                             expected->partnerid}));
  ASSERT_TRUE(loop.RunUntil([&] { return closed == 1; }, 5));
  auto calls = engine::SimWebView::History();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), (engine::SimWebView::Call{"window.toast", "Payment failed", false}));
  EXPECT_FALSE(PayManager::manager->waiting);
  engine::MainLoop::Reset();
}

}  // namespace
}  // namespace quorin::app
