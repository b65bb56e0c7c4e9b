// The combo badge: one dot lap per target stroke, restarts only on a state flip or a new
// target, milestones once each, a step without a cadence target holding still, and the ring
// and dot as drawn; the rowing pacing bar's width over one stroke.
#include "workouts/music/ComboAnim.h"

#include <gtest/gtest.h>

#include "engine/render/RenderTestSupport.h"

namespace quorin {
namespace {

using engine::render::test::RenderTest;

class ComboAnimTest : public RenderTest {
 protected:
  ComboAnim* Make() {
    canvas = MakeCanvas("Page");
    combo = ComboAnim::Create(canvas);
    combo->targetCadence = [this] { return target; };
    combo->stableCount = [this] { return streak; };
    combo->currentScore = [this] { return score; };
    combo->gameObject()->SetActive(false);
    combo->gameObject()->SetActive(true);  // shown: path built, first step run
    return combo;
  }
  engine::GameObject* canvas = nullptr;
  ComboAnim* combo = nullptr;
  float target = 80;
  int streak = 0, score = 0;
};

TEST_F(ComboAnimTest, TheDotLapsOncePerTargetStrokeAndRestartsOnlyOnAFlipOrANewTarget) {
  streak = 3;
  Make();
  ASSERT_EQ(combo->waypoints.size(), 36u);
  EXPECT_NEAR(combo->waypoints[0].y, 53, 1e-3);  // 120 / 2 - 16 / 2 + 1, at the top
  EXPECT_NEAR(combo->waypoints[9].x, 53, 1e-3);  // 90 degrees: clockwise to the right
  EXPECT_TRUE(combo->isConnect);
  EXPECT_EQ(combo->group, "connetAnim");
  EXPECT_FLOAT_EQ(combo->period, 0.75f);  // 80 rpm
  loop().RunFor(0.375);                   // half a lap: the bottom
  EXPECT_NEAR(combo->dotPosition.y, -53, 8);
  EXPECT_NEAR(combo->dotPosition.x, 0, 8);
  // Same state a second later: the animation runs on; a new target restarts it.
  loop().RunFor(1.0);
  EXPECT_FLOAT_EQ(combo->period, 0.75f);
  target = 100;
  loop().RunFor(1.0);
  EXPECT_FLOAT_EQ(combo->period, 0.6f);
  // The streak ends: the broken ring wobbles at the same target.
  streak = 0;
  loop().RunFor(1.0);
  EXPECT_FALSE(combo->isConnect);
  EXPECT_EQ(combo->group, "disconnetAnim");
  EXPECT_TRUE(combo->disConnectImage->activeSelf());
}

TEST_F(ComboAnimTest, AStepWithoutACadenceTargetHoldsTheBadgeStill) {
  for (float t : {0.0f, -1.0f}) {
    target = t;
    streak = 5;
    Make();
    engine::Vector2 at = combo->dotPosition;
    loop().RunFor(2.0);
    EXPECT_TRUE(combo->isStopAnim) << t;
    EXPECT_FLOAT_EQ(combo->dotPosition.x, at.x) << t;
    EXPECT_FLOAT_EQ(combo->dotPosition.y, at.y) << t;
    EXPECT_TRUE(std::isfinite(combo->period)) << t;
    engine::GameObject::Destroy(canvas);
    loop().RunFrames(1);
  }
}

TEST_F(ComboAnimTest, MilestonesEncourageOnceWithTheirColourAndPicture) {
  struct Case {
    int streak;
    const char* word;
    const char* colour;
    int picture;
  };
  for (Case c : {Case{10, "GOOD!", "#00A8D3", 0},
                 {40, "AMAZING!", "#FF6849", 3},
                 {50, "UNBELIEVABLE!", "#FF235D", 4},
                 {200, "UNBELIEVABLE!", "#FF235D", 10}}) {
    streak = c.streak;
    Make();
    loop().RunFor(1.5);  // the streak stays on the milestone for more than a second
    EXPECT_EQ(combo->encourageText->text, c.word) << c.streak;
    EXPECT_EQ(combo->encourageColor, c.colour) << c.streak;
    EXPECT_EQ(combo->scoreImage, c.picture) << c.streak;
    EXPECT_EQ(combo->encouragements, 1) << c.streak;
    engine::GameObject::Destroy(canvas);
    loop().RunFrames(1);
  }
  streak = 150;  // not a milestone
  Make();
  loop().RunFor(1.0);
  EXPECT_EQ(combo->encouragements, 0);
  EXPECT_EQ(combo->bottomScoreText->text, "0");
  EXPECT_EQ(combo->comboScoreText->text, "150");
}

TEST_F(ComboAnimTest, TheRingAndTheDotAreDrawnThroughThePainter) {
  streak = 2;
  Make();
  // The widget moved to the middle of the small canvas: centre (100, 50).
  auto* rt = combo->gameObject()->GetComponent<engine::ui::RectTransform>();
  rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 0.5f};
  rt->SetAnchoredPosition({0, 0});
  rt->sizeDelta = {90, 90};
  loop().RunFor(0.1875 - 1.0 / 60);  // about a quarter lap: the dot on the right
  engine::Image f = Draw();
  // Scaled by 90 / 120: the path radius 39.75, the dot's 6.
  const float x = 100 + combo->dotPosition.x * 0.75f, y = 50 - combo->dotPosition.y * 0.75f;
  EXPECT_GT(x, 130);
  EXPECT_EQ(f.GetPixel(static_cast<int>(x), static_cast<int>(y)),
            (engine::Color32{255, 255, 255, 255}));
  // The connected ring is grey where it is not filled (the left side), the centre empty.
  engine::Color32 left = f.GetPixel(100 - 40, 50);
  EXPECT_EQ(left.r, left.g);
  EXPECT_GT(left.r, 40);
  EXPECT_FALSE(Ink(f.GetPixel(100, 50)));
  // Broken: the ring turns dark red.
  streak = 0;
  loop().RunFor(1.0);
  engine::Color32 broken = Draw().GetPixel(100 - 40, 50);
  EXPECT_GT(broken.r, broken.g + 40);
}

TEST(ScoreAnimTest, TheBarWidensAndNarrowsOncePerTargetStroke) {
  engine::MainLoop::Reset();
  auto go = engine::GameObject::Create("ScoreAnim");
  auto* bar = go->AddComponent<ScoreAnim>();
  float target = 30;  // 2 s a stroke
  bar->targetCadence = [&] { return target; };
  bar->sizeX = 300;
  engine::MainLoop::Get().RunFor(1.0 + 1.0 / 60);  // half a stroke: full width
  EXPECT_NEAR(bar->width, 300, 10);
  engine::MainLoop::Get().RunFor(0.9);
  EXPECT_LT(bar->width, 40);
  EXPECT_FLOAT_EQ(bar->period, 2.0f);
  target = 0;  // no target: the bar stops
  engine::MainLoop::Get().RunFor(0.5);
  EXPECT_FLOAT_EQ(bar->width, 0);
  engine::MainLoop::Reset();
}

}  // namespace
}  // namespace quorin
