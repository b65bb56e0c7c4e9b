/*
 * Pins down the pre-race panel in two ways: its static text formatters are called directly, and a
 * live panel is run on the test loop's clock. The fixture points the panel's static hooks at its
 * own fields, so a test changes a field and the next hook call sees it. Server time is derived
 * from loop time, which makes running the loop the way to approach the start. The sequence is
 * followed through curStep, first with the clock as trigger and then with a published message.
 */
#include "events/raceday/EventPreUI.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/media/VideoLibrary.h"
#include "engine/media/VideoPlayer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "events/raceday/ActivityCtrlMan.h"
#include "ride/hud/CountDownAnim.h"
#include "shell/GameController.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

// The unit changes at exactly 1000 m, and a start already past is held at 00:00 instead of showing
// a negative time.
TEST(PreRaceTexts, DistancesDurationsAndCountdown) {
  EXPECT_EQ(EventPreUI::DistanceText(999), "999.0 m");
  EXPECT_EQ(EventPreUI::DistanceText(1000), "1.0 km");
  EXPECT_EQ(EventPreUI::DistanceText(1240), "1.2 km");
  EXPECT_EQ(EventPreUI::MinutesText(5400, false), "90");
  // 5459 / 60 is 90.98, so expecting 90 shows that the whole-minute form truncates. With true the
  // fraction stays (5430 / 60 = 90.5), but a whole value still prints without a decimal.
  EXPECT_EQ(EventPreUI::MinutesText(5459, false), "90");  // whole minutes of an event
  EXPECT_EQ(EventPreUI::MinutesText(5430, true), "90.5");
  EXPECT_EQ(EventPreUI::MinutesText(5400, true), "90");
  EXPECT_EQ(EventPreUI::CountdownText(75.4), "01:15 until the start");
  EXPECT_EQ(EventPreUI::CountdownText(2.6), "00:03 until the start");  // the nearest second
  EXPECT_EQ(EventPreUI::CountdownText(-3), "00:00 until the start");
}

// The panel on a race that starts at t = 100 s of the test clock (server ms follow the loop).
class PreRaceTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    engine::VideoMedia clip;
    // Longer than the 7 s the panel plays, so the step to the count at 7 s cannot come from the
    // clip reaching its end.
    clip.length = 8;
    engine::VideoLibrary::Register(EventPreUI::VideoClipPath, clip);
    gcRoot = engine::GameObject::Create("GameController");
    gc = gcRoot->AddComponent<GameController>();
    // The hooks are static and outlive a single test, so they start empty here. Those set below
    // capture this fixture and must be cleared before it goes.
    EventPreUI::hooks = {};
    EventPreUI::hooks.mode = [this] { return mode; };
    // With offsetMs 0 and the loop at 89.5 s this gives 89500 ms, which is 10.5 s before start_at.
    EventPreUI::hooks.serverNow = [this] {
      return static_cast<int64_t>(loop().Time() * 1000) + offsetMs;
    };
    EventPreUI::hooks.room = [this] { return race; };
    EventPreUI::hooks.roomParticipants = [] { return 6; };
    EventPreUI::hooks.inObserverMode = [this] { return observer; };
    EventPreUI::hooks.eventInitFinish = [] { return true; };
    EventPreUI::hooks.onlineUsers = [this] { return online; };
    EventPreUI::hooks.sceneBuildIndex = [this] { return buildIndex; };
    EventPreUI::hooks.enableGameUI = [] {};
    EventPreUI::hooks.pressViewKey = [this] { keyTimes.push_back(loop().Time()); };
    race.name = "Harbour loop";
    race.start_at = 100;
    race.durationS = 5430;
    race.enroll_num = 12;
    race.distance = 20000;
    race.elevation = 1240;
  }
  void TearDown() override {
    // The panel goes first, while the hooks and the clip it may still use are in place.
    display.reset();
    gcRoot.reset();
    EventPreUI::hooks = {};
    engine::VideoLibrary::Clear();
    engine::Log::SetEcho(true);
    EngineTest::TearDown();
  }
  // Hands back a raw pointer into the tree that display owns, so pre is valid only until display
  // is reset or replaced. The countdown widget is not part of what Build makes and has to be
  // attached afterwards.
  EventPreUI* Make() {
    display = engine::GameObject::Create("Display");
    auto count = engine::GameObject::Create("CountDown", display.get());
    auto* widget = count->AddComponent<CountDownAnim>();
    pre = EventPreUI::Build(display.get());
    pre->countDown = widget;
    return pre;
  }
  MatchType mode = MatchType::DateRidingMatch;
  PreRaceInfo race;
  int64_t offsetMs = 0;
  bool observer = false;
  // No test here sets it, so the rider count comes from the enrolment (12) and then the room's
  // participants (6).
  std::optional<int> online;
  int buildIndex = 5;
  // Loop time of each view key press, so a test can check both how often and when it happened.
  std::vector<double> keyTimes;
  std::shared_ptr<engine::GameObject> gcRoot, display;
  GameController* gc = nullptr;
  EventPreUI* pre = nullptr;
};

TEST_F(PreRaceTest, FiguresAndTheRiderCountOnceASecond) {
  Make();
  loop().RunFrames(2);
  EXPECT_EQ(pre->nameText->text, "Harbour loop");
  EXPECT_EQ(pre->durationText->text, "90.5 min");
  EXPECT_EQ(pre->distanceText->text, "20.0 km");
  EXPECT_EQ(pre->climbText->text, "1.2 km");
  EXPECT_EQ(pre->orderText->text, "12");
  // Each figure has its caption right under it, in its own column.
  for (auto [figure, caption] : {std::pair{pre->distanceText, "Distance"}, {pre->durationText, "Time"}, {pre->climbText, "Climb"}}) {
    // Captions are not reached through panel fields, so each is looked up by its text; the null
    // check stops the test before the rectangles are read.
    const engine::ui::Text* under = nullptr;
    for (auto* t : pre->window->GetComponentsInChildren<engine::ui::Text>())
      if (t->text == caption) under = t;
    ASSERT_NE(under, nullptr) << caption;
    const engine::Rect f = engine::ui::RectTransform::WorldRectOf(figure->gameObject());
    const engine::Rect c = engine::ui::RectTransform::WorldRectOf(under->gameObject());
    EXPECT_FLOAT_EQ(c.x, f.x) << caption;
    EXPECT_NEAR(c.y + c.height, f.y, 2) << caption;  // the world rectangles run up
  }
  loop().RunFor(1.1);
  EXPECT_EQ(pre->orderText->text, "6");  // a room race counts its participants
  // Showing the panel again keeps one updater.
  pre->gameObject()->SetActive(false);
  pre->gameObject()->SetActive(true);
  // One start from the first showing and one from showing it again.
  EXPECT_EQ(pre->countUpdaterStarts, 2);
  EXPECT_TRUE(pre->window->activeSelf());
}

// Timeline on the loop's clock: video from 89.5 to 96.5 s, then "3", "2" and "1" for a second
// each, "GO" from about 99.5 s, and the panel gone at 100 s.
TEST_F(PreRaceTest, StartVideoTenSecondsBeforeThenThreeTwoOneGoOnTheStart) {
  Make();
  loop().RunFor(89.0);
  EXPECT_EQ(pre->curStep, 0);
  EXPECT_FALSE(pre->vp->gameObject()->activeSelf());
  ASSERT_TRUE(loop().RunUntil([&] { return pre->curStep == 1; }, 5));
  EXPECT_NEAR(loop().Time(), 89.5, 0.02);  // the first frame within 10.5 s of the start
  EXPECT_TRUE(pre->vp->gameObject()->activeSelf());
  EXPECT_EQ(pre->vp->url(), EventPreUI::VideoClipPath);
  const double videoAt = loop().Time();
  // The image is transparent when the player is switched on and opaque six frames later.
  EXPECT_FLOAT_EQ(pre->rawImage->color.a, 0.0f);
  loop().RunFrames(6);
  EXPECT_FLOAT_EQ(pre->rawImage->color.a, 1.0f);
  // Together with the six frames above this is still short of 7 s, so the video step must hold;
  // the next 0.3 s crosses it.
  loop().RunFor(6.8);
  EXPECT_EQ(pre->curStep, 1);
  loop().RunFor(0.3);  // 7 s of video
  EXPECT_EQ(pre->curStep, 2);
  EXPECT_FALSE(pre->vp->gameObject()->activeSelf());
  ASSERT_EQ(keyTimes.size(), 1u);
  EXPECT_NEAR(keyTimes[0] - videoAt, 7.0, 0.02);
  EXPECT_TRUE(pre->countDown->isAnimating);
  // Each step of the count, the panel reads the same second.
  for (const char* second : {"3", "2", "1"}) {
    // The loop enters at about 96.7 s: 3.3 s remain, and 2.9 s after the next 0.4 s, both of which
    // round to 3. Sampling twice shows that the widget and the panel's text change in step.
    EXPECT_EQ(pre->countDown->timeText->text, second);
    EXPECT_EQ(pre->countdownText->text, std::string("00:0") + second + " until the start");
    loop().RunFor(0.4);
    EXPECT_EQ(pre->countdownText->text, std::string("00:0") + second + " until the start");
    loop().RunFor(0.6);
  }
  loop().RunFor(0.1);  // 3, 2, 1 and "GO" within half a second of the start
  EXPECT_EQ(pre->countDown->timeText->text, "GO");
  EXPECT_NEAR(loop().Time(), 100.0, 0.5);
  EXPECT_TRUE(pre->window->activeSelf());
  // Stops just past the start, when the last step has hidden the window and the text rests at
  // zero.
  loop().RunUntil([&] { return loop().Time() >= 100.05; }, 5);
  EXPECT_EQ(pre->curStep, 4);
  EXPECT_FALSE(pre->window->activeSelf());
  EXPECT_EQ(pre->countdownText->text, "00:00 until the start");
  loop().RunFrames(2);
  EXPECT_TRUE(pre->vp->url().empty());  // unloaded a frame after it stopped
}

TEST_F(PreRaceTest, NoSequenceForLateRidersAndWatchersNoVideoOnDownloadedMaps) {
  struct Case {
    const char* name;
    // Server time wanted when the case begins, not the offset itself.
    int64_t offsetMs;
    bool observer;
    int buildIndex;
    int stepAfter;  // curStep 8 s later
    bool video;
  } cases[] = {
      {"entered 5 s before", 95'000, false, 5, 4, false},
      {"a watcher", 89'800, true, 5, 0, false},
      {"downloaded map", 89'800, false, 11, 2, false},
      {"ordinary map", 89'800, false, 5, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The loop's clock keeps running from case to case, so its current time is taken off. At loop
    // time 20 s, a wanted 95'000 gives an offset of 75'000.
    offsetMs = c.offsetMs - static_cast<int64_t>(loop().Time() * 1000);
    observer = c.observer;
    buildIndex = c.buildIndex;
    Make();
    loop().RunFrames(2);
    const bool videoShown = pre->vp->gameObject()->activeSelf();
    EXPECT_EQ(videoShown, c.video);
    // Cases begun at 89.8 s are now at about 97 s, in the count; the one begun at 95 s is past the
    // start and already at step 4. Four seconds later all of them are past it.
    loop().RunFor(7.2);
    EXPECT_EQ(pre->curStep, c.stepAfter);
    loop().RunFor(4.0);
    EXPECT_EQ(pre->curStep, 4);
    EXPECT_FALSE(pre->window->activeSelf());
    display.reset();
  }
}

// In this mode the published message sets off the sequence: the clock is still about 100 s before
// start_at, and curStep changes within Publish, before another frame runs.
TEST_F(PreRaceTest, SeriesStartMessageRunsTheSequenceOrCountsFromNine) {
  mode = MatchType::Competition;
  Make();
  gc->tinyMsgHub.Publish(PlayStartGameVideoMessage{});
  EXPECT_EQ(pre->curStep, 1);
  loop().RunFor(7.1);
  EXPECT_EQ(pre->curStep, 2);
  EXPECT_EQ(pre->countDown->timeText->text, "3");
  // Drops the first panel before the next one is built, so only the new one is there to receive
  // the message.
  display.reset();
  buildIndex = 11;
  Make();
  gc->tinyMsgHub.Publish(PlayStartGameVideoMessage{});
  // With this build index there is no video step; the widget counts from 9 instead, and its text
  // needs a frame or two to appear.
  EXPECT_EQ(pre->curStep, 0);
  loop().RunFrames(2);
  EXPECT_EQ(pre->countDown->timeText->text, "9");
  // A watcher gets neither the video nor the count from the same message.
  observer = true;
  display.reset();
  Make();
  gc->tinyMsgHub.Publish(PlayStartGameVideoMessage{});
  loop().RunFrames(2);
  EXPECT_FALSE(pre->countDown->isAnimating);
}

}  // namespace
}  // namespace quorin
