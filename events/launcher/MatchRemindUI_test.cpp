/*
 * Checks the reminder's texts, its hiding at the start, the sliding of a long name and the two
 * ways to join. The clock and the quit flow are hooks, so a test sets `now`, runs frames and
 * counts the quits. The slide test records the name's position frame by frame and then reads the
 * record as a row of pauses and moves.
 */
#include "events/launcher/MatchRemindUI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/ui/RectTransform.h"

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
    // The first text takes the event's name at {0}; the second is a prefix that the countdown is
    // appended to.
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
  // The display goes before the controller root, and the static hooks are emptied because their
  // lambdas hold this fixture's `this`.
  void TearDown() override {
    display.reset();
    gcRoot.reset();
    MatchRemindUI::hooks = {};
    EngineTest::TearDown();
  }
  static constexpr int64_t kStart = 1'700'000'000;
  // 125 s before the start, hence 02:05 in the first text.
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
  // Zero ms left already counts as started, since the panel stays active only above zero.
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

// The left tip's event name: a name that fits stands where the template puts it; a longer one
// pauses 1 s at its start, slides left 10 units a frame until its end meets the box's right
// edge, pauses 1 s, slides back and pauses again.
TEST_F(MatchRemindTest, ALongEventNameSlidesThroughItsBoxAndBackWithPauses) {
  struct Case {
    const char* name;
    bool slides;
  };
  for (Case c : {Case{"Night race", false}, Case{"The lakeside loop championship night race, stage four", true}}) {
    SCOPED_TRACE(c.name);
    remind.remindEventName = c.name;
    ui->SetContent(remind);
    ui->afterBtn->onClick.Invoke();
    ASSERT_TRUE(ui->leftTipObj->activeSelf());
    EXPECT_EQ(ui->eventNameText->text, c.name);
    auto* name = engine::ui::RectTransform::Of(ui->eventNameText->gameObject());
    // Negative when the name is longer than its box, and then also the x at which its end meets
    // the right edge. In the 188 wide box a name of 300 gives -112.
    const float room = engine::ui::RectTransform::Of(name->gameObject()->parent())->rect().width -
                       ui->eventNameText->PreferredWidth();
    // Makes sure the measured width really puts the name in the case it stands for.
    ASSERT_EQ(room < 0, c.slides);
    std::vector<float> xs;
    for (int i = 0; i < 400; ++i) {
      loop().RunFrame(1.0 / 60);
      xs.push_back(name->anchoredPosition().x);
    }
    if (!c.slides) {
      for (float x : xs) EXPECT_EQ(x, 0);
      EXPECT_EQ(name->anchorMin, ui->eventNameSlide->originMinAnchor);  // the template's place
      EXPECT_EQ(name->pivot, ui->eventNameSlide->originPivot);
      continue;
    }
    // Runs of equal x are the pauses; between them the name moves 10 units a frame.
    size_t i = 0;
    // Counts the samples that stay exactly at `at`. It shares `i` with `slide`, so the calls below
    // must follow the order of the movement.
    auto hold = [&](float at) {
      size_t n = 0;
      while (i < xs.size() && xs[i] == at) ++i, ++n;
      return n;
    };
    // Counts moving samples until x repeats. Just the sign of `step` matters. It compares with the
    // sample before, so a `hold` must have taken at least one first.
    auto slide = [&](float step) {
      size_t n = 0;
      while (i < xs.size() && xs[i] != xs[i - 1] && std::fabs(xs[i] - xs[i - 1]) <= 10.001f) {
        if (std::fabs(xs[i] - xs[i - 1]) < 9.999f) {
          EXPECT_NEAR(xs[i], step < 0 ? room : 0, 1e-3);  // a shorter last step ends at the end
        }
        EXPECT_EQ(xs[i] < xs[i - 1], step < 0);
        ++i, ++n;
      }
      return n;
    };
    EXPECT_NEAR(static_cast<double>(hold(0)), 60, 2);
    // A partial last step still takes a frame: 112 units need 12 frames, eleven of 10 and one of
    // 2.
    EXPECT_NEAR(static_cast<double>(slide(-10)), std::ceil(-room / 10), 1);
    // One fewer than 60, because the sample that arrives at the end was already counted by
    // `slide`.
    EXPECT_NEAR(static_cast<double>(hold(room)), 59, 2);
    EXPECT_NEAR(static_cast<double>(slide(10)), std::ceil(-room / 10), 1);
    // A lower bound is enough here, as the recording may stop during this last pause.
    EXPECT_GE(hold(0), 30u);
  }
}

TEST_F(MatchRemindTest, LaterFoldsIntoTheLeftTipAndEitherJoinLeavesTheRideForTheEvent) {
  ui->SetContent(remind);
  ui->afterBtn->Click();
  EXPECT_FALSE(ui->middleObj->activeSelf());
  EXPECT_TRUE(ui->leftTipObj->activeSelf());
  // Folding alone chooses no event; the id is still at its unset value.
  EXPECT_EQ(gc->enterEid, -1);
  ASSERT_TRUE(ui->leftJoinBtn->Click());
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(gc->enterEid, 42);
  // Opens the pop-up again after the fold, so its own join button can be pressed too.
  ui->SetContent(remind);
  ASSERT_TRUE(ui->joinBtn->Click());
  EXPECT_EQ(quits, 2);
}

}  // namespace
}  // namespace quorin
