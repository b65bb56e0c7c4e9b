#include "events/launcher/MatchRemindUI.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

class MatchRemindTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    gcRoot = engine::GameObject::Create("GameController");
    gc = gcRoot->AddComponent<GameController>();
    auto* i18n = gcRoot->AddComponent<I18N>();
    i18n->current_dict = nlohmann::json{{"QRN_803", "{0} starts soon"}, {"QRN_804", "Start in "}};
    MatchRemindUI::hooks = {};
    MatchRemindUI::hooks.serverNow = [this] { return now; };
    MatchRemindUI::hooks.quitRide = [this] { ++quits; };
    display = engine::GameObject::Create("Display");
    ui = MatchRemindUI::Build(display.get());
    remind.RemindEventID(42);
    remind.remindEventName = "Night race";
    remind.remindEventTime = kStart;
  }
  void TearDown() override {
    display.reset();
    gcRoot.reset();
    MatchRemindUI::hooks = {};
    EngineTest::TearDown();
  }
  static constexpr int64_t kStart = 1'700'000'000;
  int64_t now = kStart * 1000 - 125'000;
  int quits = 0;
  RemindEventInfo remind;
  std::shared_ptr<engine::GameObject> gcRoot, display;
  GameController* gc = nullptr;
  MatchRemindUI* ui = nullptr;
};

TEST_F(MatchRemindTest, ShowsTheReminderCountsDownAndHidesAtTheStart) {
  EXPECT_FALSE(ui->gameObject()->activeSelf());  // hidden until given a reminder
  ui->SetContent(remind);
  EXPECT_TRUE(ui->gameObject()->activeSelf());
  EXPECT_TRUE(ui->middleObj->activeSelf());
  EXPECT_FALSE(ui->leftTipObj->activeSelf());
  EXPECT_EQ(ui->remindText->text, "Night race starts soon");
  EXPECT_EQ(ui->eventNameText->text, "Night race");
  EXPECT_EQ(ui->timeText->text, "Start in 02:05");
  now = kStart * 1000 - 1'000;
  loop().RunFrames(1);
  EXPECT_EQ(ui->timeText->text, "Start in 00:01");
  EXPECT_TRUE(ui->gameObject()->activeSelf());
  now = kStart * 1000;  // the start instant
  loop().RunFrames(1);
  EXPECT_FALSE(ui->gameObject()->activeSelf());
  loop().RunFrames(3);
  EXPECT_FALSE(ui->gameObject()->activeSelf());
  // A reminder of a race already started never shows.
  now = kStart * 1000 + 5'000;
  ui->SetContent(remind);
  EXPECT_FALSE(ui->gameObject()->activeSelf());
}

TEST_F(MatchRemindTest, LaterFoldsIntoTheLeftTipAndEitherJoinLeavesTheRideForTheEvent) {
  ui->SetContent(remind);
  ui->afterBtn->Click();
  EXPECT_FALSE(ui->middleObj->activeSelf());
  EXPECT_TRUE(ui->leftTipObj->activeSelf());
  EXPECT_EQ(gc->enterEid, -1);
  ASSERT_TRUE(ui->leftJoinBtn->Click());
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(gc->enterEid, 42);
  ui->SetContent(remind);
  ASSERT_TRUE(ui->joinBtn->Click());
  EXPECT_EQ(quits, 2);
}

}  // namespace
}  // namespace quorin
