/*
 * Runs the frame-rate label and its button on the test loop, with chosen frame intervals standing
 * in for real speed and the server type deciding whether clicks count. The label's counters are
 * static and outlive a test, so the rate test zeroes them first.
 */
#include "services/FPSShow.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/Screen.h"
#include "net/http/ServerConfig.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

class FPSShowTest : public testing::EngineTest {
 protected:
  // The server type outlasts a test, so it is reset here, which also happens when an assertion
  // ends the test early.
  void TearDown() override {
    ServerConfig::ResetServerType();
    EngineTest::TearDown();
  }
};

TEST_F(FPSShowTest, LabelShowsTheLastSecondsRateInItsColour) {
  FPSShow::time = FPSShow::frameCount = FPSShow::fps = 0;
  auto label = engine::GameObject::Create("FPS");
  auto* text = label->AddComponent<engine::ui::Text>();
  label->AddComponent<FPSShow>()->FPSTex = text;
  struct Case {
    double rate;
    engine::Color colour;
  } cases[] = {{60, engine::Color::White()}, {16, {1, 0.92f, 0.016f, 1}}, {10, {1, 0, 0, 1}}};
  // The counters carry over between rates, so the first reading after a change can mix both;
  // running past two seconds lets an unmixed one follow. 60 is white, 16 falls between 15 and 20,
  // and 10 is red.
  for (const auto& c : cases) {
    loop().SetFrameInterval(1 / c.rate);
    loop().RunFor(2.05);  // a whole second at this rate measured
    // Stops the test before std::stod, which throws on text without a number.
    ASSERT_EQ(text->text.rfind("FPS:", 0), 0u) << text->text;
    EXPECT_NEAR(std::stod(text->text.substr(4)), c.rate, 0.6) << text->text;
    EXPECT_FLOAT_EQ(text->color.r, c.colour.r);
    EXPECT_FLOAT_EQ(text->color.g, c.colour.g);
  }
}

TEST_F(FPSShowTest, TheLabelMovesUnderItsFourthAncestorAndKeepsTheScreenAwake) {
  // Starts from another value, so kNeverSleep below can only come from the label's Start.
  engine::Screen::sleepTimeout = engine::Screen::kSystemSetting;
  auto page = engine::GameObject::Create("Page");
  engine::GameObject* at = page.get();
  std::vector<engine::GameObject*> chain{at};
  for (const char* name : {"A", "B", "C", "D"}) chain.push_back(at = engine::GameObject::Create(name, at).get());
  auto label = engine::GameObject::Create("FPS", at);  // Page/A/B/C/D/FPS
  label->AddComponent<FPSShow>();
  loop().RunFrame();
  EXPECT_EQ(label->parent(), chain[1]);  // D, C, B, A: the fourth above it
  EXPECT_EQ(engine::Screen::sleepTimeout, engine::Screen::kNeverSleep);
  engine::Screen::sleepTimeout = engine::Screen::kSystemSetting;
}

TEST_F(FPSShowTest, ButtonFlipsTheLabelExceptOnProductionServers) {
  auto label = engine::GameObject::Create("FPS");
  label->SetActive(false);
  auto button = engine::GameObject::Create("ShowFps");
  auto* btn = button->AddComponent<engine::ui::Button>();
  auto* event = button->AddComponent<ShowFPSEvent>();
  event->showFpsBut = btn;
  event->fpsText = label->Handle();
  // Start adds the click listener during this frame; clicks before it would do nothing.
  loop().RunFrame();
  ServerConfig::SetServerType(ServerType::US);
  // The refused click returns before `isShow` flips, so the next accepted click shows the label
  // instead of hiding it.
  btn->Click();
  EXPECT_FALSE(label->activeSelf());
  ServerConfig::SetServerType(ServerType::CN_TEST);
  btn->Click();
  EXPECT_TRUE(label->activeSelf());
  btn->Click();
  EXPECT_FALSE(label->activeSelf());
}

}  // namespace
}  // namespace quorin
