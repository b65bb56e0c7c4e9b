/*
 * Checks the payment bridge against a simulated payment app: which texts are handed over, which
 * callback hears the outcome, and what remains after a failed call. The fixture installs the
 * simulation before it creates the bridge, then runs one frame before the test body begins. Tests
 * steer the simulation through its static setters, or leave the outcome unset and call
 * AndroidToApp themselves.
 */
#include "rewards/pay/PayManager.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/plugins/pay/SimEventOrderPay.h"
#include "shell/GameController.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

class PayTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    engine::SimEventOrderPay::Install();
    pm = PayManager::Create();
    loop().RunFrame();
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp: the simulation goes before the engine base it was
    // installed on.
    engine::SimEventOrderPay::Uninstall();
    EngineTest::TearDown();
  }
  // Fixed parameters, so tests differ only in the callback. The timestamp goes in as a number and
  // is expected back as the text "1700000000".
  void Pay(std::function<void(const std::string&)> cb) {
    pm->AppWechatPay("wx-prepay", "Sign=WXPay", "nonce-1", 1700000000, "SIGN-SECRET", "wxapp", "partner-9", std::move(cb));
  }
  PayManager* pm = nullptr;
};

TEST_F(PayTest, SevenTextsInOrderAndTheOutcomeOnce) {
  // Capture starts before the payment, so the log checks at the end cover the whole hand-over.
  engine::Log::StartCapture();
  std::vector<std::string> outcomes;
  engine::SimEventOrderPay::SetOutcome("3");
  Pay([&](const std::string& s) { outcomes.push_back(s); });
  ASSERT_EQ(engine::SimEventOrderPay::Orders().size(), 1u);
  EXPECT_EQ(engine::SimEventOrderPay::Orders()[0],
            (std::vector<std::string>{"wx-prepay", "Sign=WXPay", "nonce-1", "1700000000", "SIGN-SECRET", "wxapp", "partner-9"}));
  loop().RunFrames(2);
  EXPECT_EQ(outcomes, (std::vector<std::string>{"3"}));
  // Used once: a stray second outcome reaches nobody.
  pm->AndroidToApp("0");
  EXPECT_EQ(outcomes.size(), 1u);
  // The parameters never reach the log.
  EXPECT_FALSE(engine::Log::CapturedContains("SIGN-SECRET"));
  EXPECT_FALSE(engine::Log::CapturedContains("wx-prepay"));
}

TEST_F(PayTest, OnlyTheLatestPaymentHearsTheOutcome) {
  engine::SimEventOrderPay::SetOutcome(std::nullopt);
  std::string first, second;
  Pay([&](const std::string& s) { first = s; });
  // The second payment replaces the callback of the first, which is why `first` stays empty below.
  Pay([&](const std::string& s) { second = s; });
  pm->AndroidToApp("1");
  EXPECT_EQ(first, "");
  EXPECT_EQ(second, "1");
  // Back in front without an outcome: a late outcome still arrives.
  std::string late;
  Pay([&](const std::string& s) { late = s; });
  pm->OnAppForeground();
  EXPECT_TRUE(pm->waiting);
  pm->AndroidToApp("0");
  EXPECT_EQ(late, "0");
}

TEST_F(PayTest, AFailedCallIsToldAndLeavesNothingWaiting) {
  engine::SimEventOrderPay::SetFailing(true);
  bool called = false;
  Pay([&](const std::string&) { called = true; });
  // A failed hand-over records no order and does not run the callback, so a caller cannot wait for
  // the callback to learn of it.
  EXPECT_FALSE(pm->waiting);
  EXPECT_TRUE(engine::SimEventOrderPay::Orders().empty());
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace quorin
