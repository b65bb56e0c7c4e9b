#include "engine/ui/Tween.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/ui/Sequence.h"
#include "engine/ui/Text.h"
#include "engine/ui/Tweens.h"
#include "engine/ui/UiTestSupport.h"

namespace quorin::engine::ui::test {
namespace {

class TweenTest : public UiTest {
 protected:
  // Frames of 1/50 s make the virtual times exact enough to compare at 1e-4.
  void SetUp() override {
    UiTest::SetUp();
    loop().SetFrameInterval(0.02);
  }
  TweenPtr Linear(float target, double d) {
    return Tween::To([this] { return value; }, [this](float v) { value = v; }, target, d)->SetEase(Ease::Linear);
  }
  float value = 0;
};

TEST(EaseCurves, KnownValues) {
  struct Case {
    Ease ease;
    float t;
    float expected;
  };
  const Case cases[] = {
      {Ease::Linear, 0.3f, 0.3f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutCubic, 0.25f, 0.0625f},
      {Ease::InQuart, 0.5f, 0.0625f},
      {Ease::OutQuart, 0.5f, 0.9375f},
      {Ease::InOutQuart, 0.75f, 0.96875f},
      {Ease::InSine, 0.5f, 1 - std::cos(3.14159265f / 4)},
      {Ease::OutSine, 0.5f, std::sin(3.14159265f / 4)},
      {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::InExpo, 0.5f, 0.03125f},
      {Ease::OutExpo, 0.5f, 0.96875f},
      {Ease::InOutExpo, 0.25f, 0.015625f},
      {Ease::InBack, 0.5f, -0.0876975f},
      {Ease::OutBack, 0.5f, 1.0876975f},
      {Ease::InOutBack, 0.25f, -0.0996818f},
      {Ease::OutElastic, 0.1f, 1.25f},
      {Ease::InElastic, 0.9f, -0.25f},
      {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::InBounce, 0.5f, 0.234375f},
      {Ease::InOutBounce, 0.25f, 0.1171875f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ease));
    EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-4);
    EXPECT_FLOAT_EQ(Evaluate(c.ease, 0), 0);
    EXPECT_FLOAT_EQ(Evaluate(c.ease, 1), 1);
  }
  EXPECT_FLOAT_EQ(Evaluate(Ease::OutQuad, 1.7f), 1);  // clamped
}

TEST_F(TweenTest, ValuesFollowVirtualTimeAfterTheDelay) {
  int completed = 0;
  auto t = Linear(10, 1.0)->SetDelay(0.2)->OnComplete([&] { ++completed; });
  loop().RunFor(0.1);
  value = 4;  // the start value is read when the delay is over
  loop().RunFor(0.6);
  EXPECT_NEAR(value, 4 + 6 * 0.5, 1e-3);
  EXPECT_TRUE(t->IsPlaying());
  loop().RunFor(0.6);
  EXPECT_FLOAT_EQ(value, 10);
  EXPECT_EQ(completed, 1);
  EXPECT_TRUE(t->IsComplete());
  loop().RunFor(1);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, EaseShapesTheValue) {
  Tween::To([this] { return value; }, [this](float v) { value = v; }, 1.0f, 1.0)->SetEase(Ease::InQuad);
  loop().RunFor(0.5);
  EXPECT_NEAR(value, 0.25f, 1e-3);
}

TEST_F(TweenTest, YoyoLoopsGoBackAndForth) {
  int completed = 0;
  Linear(1, 1.0)->SetLoops(3, LoopType::Yoyo)->OnComplete([&] { ++completed; });
  loop().RunFor(1.5);
  EXPECT_NEAR(value, 0.5f, 1e-3);  // on the way back
  loop().RunFor(0.24);
  EXPECT_NEAR(value, 0.26f, 1e-3);
  loop().RunFor(1.5);
  EXPECT_FLOAT_EQ(value, 1);  // three loops end at the target
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, KillStopsWithoutCompletingAndCompleteJumpsToTheEnd) {
  int completed = 0, killed = 0;
  auto t = Linear(1, 1.0)->OnComplete([&] { ++completed; })->OnKill([&] { ++killed; });
  loop().RunFor(0.3);
  t->Kill();
  float at = value;
  loop().RunFor(1);
  EXPECT_FLOAT_EQ(value, at);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(killed, 1);

  auto u = Linear(5, 1.0)->OnComplete([&] { ++completed; });
  u->Complete();
  EXPECT_FLOAT_EQ(value, 5);
  EXPECT_EQ(completed, 1);

  // A paused tween holds its value and picks up where it stopped.
  auto p = Linear(6, 1.0);
  loop().RunFor(0.2);
  p->Pause();
  loop().RunFor(1.0);
  EXPECT_NEAR(value, 5.2f, 1e-3);
  p->Play();
  loop().RunFor(0.4);
  EXPECT_NEAR(value, 5.6f, 1e-3);
}

TEST_F(TweenTest, UnscaledTweenRunsWhileTheGameIsPaused) {
  float scaled = 0;
  Tween::To([&] { return scaled; }, [&](float v) { scaled = v; }, 1.0f, 0.5)->SetEase(Ease::Linear);
  Linear(1, 0.5)->SetUnscaledTime();
  loop().SetPaused(true);
  loop().RunFor(0.24);
  EXPECT_FLOAT_EQ(scaled, 0);
  EXPECT_NEAR(value, 0.48f, 1e-3);
}

TEST_F(TweenTest, TweenDiesWithItsObject) {
  GameObject* canvas = MakeCanvas("Toast");
  GameObject* go = MakeRect(canvas, "Label");
  auto* text = go->AddComponent<Text>();
  int completed = 0;
  auto t = FadeTo(text, 0, 1.0)->SetEase(Ease::Linear)->OnComplete([&] { ++completed; });
  auto scale = ScaleTo(go, 2.0f, 1.0);
  loop().RunFor(0.5);
  EXPECT_NEAR(text->color.a, 0.5f, 1e-3);
  EXPECT_EQ(Tween::KillLinked(go), 1 + 1);  // the fade and the scale
  EXPECT_FALSE(scale->IsActive());
  t = FadeTo(text, 0, 1.0)->SetEase(Ease::Linear)->OnComplete([&] { ++completed; });
  loop().RunFor(0.5);
  GameObject::Destroy(go);
  loop().RunFor(1.0);  // must not touch the destroyed label
  EXPECT_FALSE(t->IsActive());
  EXPECT_FALSE(t->IsComplete());
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, ObjectTweensMoveScaleFillAndFade) {
  GameObject* canvas = MakeCanvas("Page");
  GameObject* go = MakeRect(canvas, "Card", {0, 0});
  auto* img = go->AddComponent<Image>();
  img->SetFillAmount(0);
  auto* group = canvas->AddComponent<CanvasGroup>();
  MoveTo(RectTransform::Of(go), {100, -50}, 1.0)->SetEase(Ease::Linear);
  ScaleTo(go, 2.0f, 1.0)->SetEase(Ease::Linear);
  FillTo(img, 2.0f, 1.0)->SetEase(Ease::Linear);  // the image clamps to 1
  FadeTo(group, 0, 1.0)->SetEase(Ease::Linear);
  loop().RunFor(0.5);
  EXPECT_NEAR(RectTransform::Of(go)->anchoredPosition().x, 50, 1e-2);
  EXPECT_NEAR(go->transform().localScale().y, 1.5f, 1e-3);
  EXPECT_NEAR(img->fillAmount(), 1.0f, 1e-3);
  EXPECT_NEAR(group->alpha, 0.5f, 1e-3);
  EXPECT_NEAR(img->VisibleAlpha(), 0.5f, 1e-3);
  loop().RunFor(0.6);
  EXPECT_FLOAT_EQ(RectTransform::Of(go)->anchoredPosition().y, -50);
  EXPECT_FLOAT_EQ(group->alpha, 0);
}

// A finished tween holds its target exactly (a caption compared with its chosen colour).
TEST_F(TweenTest, AFinishedTweenLandsExactlyOnItsTarget) {
  GameObject* canvas = MakeCanvas("Page");
  auto* label = MakeRect(canvas, "Label", {0, 0})->AddComponent<Text>();
  const Color ink{18 / 255.f, 20 / 255.f, 27 / 255.f, 1};
  ColorTo(label, ink, 0.2);
  loop().RunFor(0.3);
  EXPECT_EQ(label->color, ink);
}

TEST_F(TweenTest, SequencePlacesTweensOnOneTimeline) {
  float a = 0, b = 0;
  std::string log;
  auto seq = Sequence::Create();
  seq->AppendInterval(0.1);
  seq->Append(Tween::To([&] { return a; }, [&](float v) { a = v; }, 1.0f, 0.1)->SetEase(Ease::Linear));
  seq->Insert(0.1, Tween::To([&] { return b; }, [&](float v) { b = v; }, 1.0f, 0.2)->SetEase(Ease::Linear));
  seq->AppendCallback([&] { log += "end"; });
  seq->OnComplete([&] { log += "+done"; });
  EXPECT_DOUBLE_EQ(seq->Duration(), 0.3);
  loop().RunFor(0.16);
  EXPECT_NEAR(a, 0.6f, 1e-3);
  EXPECT_NEAR(b, 0.3f, 1e-3);
  loop().RunFor(0.1);
  EXPECT_FLOAT_EQ(a, 1);
  EXPECT_NEAR(b, 0.8f, 1e-3);
  EXPECT_EQ(log, "");
  loop().RunFor(0.1);
  EXPECT_FLOAT_EQ(b, 1);
  EXPECT_EQ(log, "end+done");
}

// A rise and a fall of one value, each followed by a pause, looping: every loop rises from
// the fall's end, and a step that has landed leaves the value to whoever sets it next.
TEST_F(TweenTest, ALoopingSequenceReplaysItsStepsInTurn) {
  int ends = 0;
  auto seq = Sequence::Create();
  seq->Append(Linear(3, 3));
  seq->AppendInterval(2);
  seq->Append(Linear(0.1f, 3));
  seq->AppendInterval(2);
  seq->AppendCallback([&] { ++ends; });
  seq->SetLoops(-1, LoopType::Restart);
  loop().RunFor(1.5);
  EXPECT_NEAR(value, 1.5f, 1e-3);
  loop().RunFor(2);  // the pause after the rise
  EXPECT_FLOAT_EQ(value, 3);
  value = 7;  // set by someone else: the landed rise leaves it
  loop().RunFor(1);
  EXPECT_FLOAT_EQ(value, 7);
  loop().RunFor(2);  // half way down the fall, from where it found the value
  EXPECT_NEAR(value, 7 + (0.1f - 7) * 0.5f, 1e-3);
  loop().RunFor(5);  // the second loop, half way up its rise from the rise's own start
  EXPECT_NEAR(value, 1.5f, 1e-3);
  EXPECT_EQ(ends, 1);
  loop().RunFor(10);
  EXPECT_EQ(ends, 2);
}

TEST_F(TweenTest, AYoyoSequenceGoesBackThroughItsStepsInReverse) {
  float other = 0;
  auto seq = Sequence::Create();
  seq->Append(Linear(1, 1));
  seq->Append(Tween::To([&] { return other; }, [&](float v) { other = v; }, 2.0f, 1)->SetEase(Ease::Linear));
  seq->SetLoops(2, LoopType::Yoyo);
  loop().RunFor(2.5);  // half way back through the second step
  EXPECT_FLOAT_EQ(value, 1);
  EXPECT_NEAR(other, 1, 1e-3);
  loop().RunFor(1);  // and half way back through the first
  EXPECT_FLOAT_EQ(other, 0);
  EXPECT_NEAR(value, 0.5f, 1e-3);
  loop().RunFor(1);
  EXPECT_FLOAT_EQ(value, 0);
  EXPECT_TRUE(seq->IsComplete());
}

TEST_F(TweenTest, DelayedCallRunsOnce) {
  int calls = 0;
  Tween::DelayedCall(0.5, [&] { ++calls; });
  loop().RunFor(0.48);
  EXPECT_EQ(calls, 0);
  loop().RunFor(0.1);
  loop().RunFor(1);
  EXPECT_EQ(calls, 1);
}

// A tween placed by hand moves only where Goto puts it, stays active meanwhile, and the frames
// let go of it (a paused one they keep stepping over).
TEST_F(TweenTest, ATweenPlacedByHandMovesOnlyWhereItsOwnerPutsIt) {
  auto t = Linear(10, 1.0);
  t->PlaceByHand();
  loop().RunFor(0.5);
  EXPECT_FLOAT_EQ(value, 0);
  t->Goto(0.3);
  EXPECT_NEAR(value, 3, 1e-4);
  loop().RunFor(0.5);
  EXPECT_NEAR(value, 3, 1e-4);
  EXPECT_TRUE(t->IsActive());
  t->Goto(2);
  EXPECT_FLOAT_EQ(value, 10);
  EXPECT_TRUE(t->IsComplete());

  std::weak_ptr<Tween> byHand = Linear(1, 1.0), paused = Linear(1, 1.0);
  byHand.lock()->PlaceByHand();
  paused.lock()->Pause();
  loop().RunFrames(2);
  EXPECT_TRUE(byHand.expired());
  EXPECT_FALSE(paused.expired());
}

TEST_F(TweenTest, LoopResetEndsRunningTweens) {
  auto t = Linear(1, 1.0);
  EXPECT_TRUE(t->IsActive());
  MainLoop::Reset();
  EXPECT_FALSE(t->IsActive());
  EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, TweensLaunchedInAStepWaitAFrameAndAFailingOneEndsAlone) {
  // One frame of 0.02 s into a 1 s tween, a callback launches a second one: it moves from the
  // frame after, by one frame's time a frame like the first.
  float second = 0;
  TweenPtr child;
  auto first = Linear(1, 1.0)->OnUpdate([&] {
    if (!child) child = Tween::To([&] { return second; }, [&](float v) { second = v; }, 1.0f, 1.0)->SetEase(Ease::Linear);
  });
  auto failing = Tween::Float(0, 1, 1.0, [](float v) {
    if (v > 0.05f) throw std::runtime_error("gone");
  });
  loop().RunFrames(1);
  ASSERT_TRUE(child);
  EXPECT_NEAR(value, 0.02f, 1e-4);
  EXPECT_EQ(second, 0);
  loop().RunFrames(2);
  EXPECT_NEAR(value, 0.06f, 1e-4);
  EXPECT_NEAR(second, 0.04f, 1e-4);
  EXPECT_FALSE(failing->IsActive());  // its third frame threw
  EXPECT_TRUE(first->IsActive());
  EXPECT_TRUE(child->IsActive());

  // After a reset of the loop's routines new tweens run again.
  MainLoop::Reset();
  loop().SetFrameInterval(0.02);
  value = 0;
  auto again = Linear(1, 1.0);
  loop().RunFrames(5);
  EXPECT_NEAR(value, 0.1f, 1e-4);
  EXPECT_TRUE(again->IsActive());
}

// What the driver's test logs: each frame's step of a routine before the tweens' driver and of
// one after it, and each step of a tween; a launch asked of one of them happens in its step.
struct DriverProbe {
  std::vector<std::string> log;
  enum From { kNone, kBefore, kAfter, kLate } launchFrom = kNone;
  static std::string Frame() { return std::to_string(MainLoop::Get().FrameCount()); }
  void Launch() {
    launchFrom = kNone;
    Tween::Float(0, 1, 0.04, [this](float) { log.push_back("T" + Frame()); });
  }
  void Step(From who, const char* name) {
    log.push_back(name + Frame());
    if (launchFrom == who) Launch();
  }
};
Task<void> ProbeRoutine(DriverProbe* probe, DriverProbe::From who, const char* name) {
  while (true) {
    probe->Step(who, name);
    co_await NextFrame();
  }
}
struct LateProbe : Component {
  DriverProbe* probe = nullptr;
  void LateUpdate() override {
    if (probe->launchFrom == DriverProbe::kLate) probe->Launch();
  }
};

TEST_F(TweenTest, AnIdleDriverStepsTheNextTweenFromTheFrameAfterItsLaunchInItsPlace) {
  // The routines in the order they were started: A, the tweens' driver (started by the first
  // launch), B. A tween of two frames' time steps at the two frames after its launch, between A
  // and B, however long the driver stood idle and wherever the launch came from.
  DriverProbe probe;
  StartDetached(ProbeRoutine(&probe, DriverProbe::kBefore, "A"));
  probe.Launch();
  StartDetached(ProbeRoutine(&probe, DriverProbe::kAfter, "B"));
  GameObject::Create("Late")->AddComponent<LateProbe>()->probe = &probe;
  std::vector<std::string> expected;
  std::vector<int64_t> steps;  // the frames at which the tween steps
  const int64_t start = MainLoop::Get().FrameCount();
  steps = {start + 1, start + 2};
  struct Launch {
    int64_t frame;  // after the start
    DriverProbe::From from;  // kNone: between frames, after the frame
  };
  const Launch launches[] = {{5, DriverProbe::kBefore}, {12, DriverProbe::kAfter}, {20, DriverProbe::kLate},
                             {27, DriverProbe::kNone},  {30, DriverProbe::kBefore}, {31, DriverProbe::kAfter}};
  for (const Launch& l : launches) {
    steps.push_back(start + l.frame + 1);
    steps.push_back(start + l.frame + 2);
  }
  std::sort(steps.begin(), steps.end());
  expected = {"A" + std::to_string(start), "B" + std::to_string(start)};  // their first steps, at their start
  for (int64_t f = start + 1; f <= start + 40; ++f) {
    expected.push_back("A" + std::to_string(f));
    for (int64_t s : steps)
      if (s == f) expected.push_back("T" + std::to_string(f));
    expected.push_back("B" + std::to_string(f));
  }
  for (int64_t f = start + 1; f <= start + 40; ++f) {
    for (const Launch& l : launches)
      if (start + l.frame == f && l.from != DriverProbe::kNone) probe.launchFrom = l.from;
    loop().RunFrames(1);
    for (const Launch& l : launches)
      if (start + l.frame == f && l.from == DriverProbe::kNone) probe.Launch();
  }
  EXPECT_EQ(probe.log, expected);
}

}  // namespace
}  // namespace quorin::engine::ui::test
