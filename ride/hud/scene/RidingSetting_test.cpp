// The in-ride settings bar: the workout skip's clock, the turn-around question once a ride, the
// smart-shifter buttons, the time texts and the dimming of the bar.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "shell/GameController.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/UtilText.h"
#include "ride/bike/BikeTestSupport.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/scene/CameraGroupInit.h"
#include "ride/hud/scene/CameraSwitch.h"
#include "ride/hud/scene/InertiaCameraSwitcher.h"
#include "ride/hud/scene/RidingSetting.h"
#include "services/InputMan.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

TEST(RidingSettingSkip, SkipsLeaveTheMinimumAndTheButtonFollowsTheClock) {
  struct Case {
    int step, steps;
    float end, t, minRemain;
    bool skipped;
    float skipedTime;
  };
  const Case cases[] = {
      {1, 4, 100, 80, 8, true, 12},   // a music class with 20 s left: 8 s remain
      {1, 4, 100, 95, 8, false, 0},   // under 8 s left: nothing
      {3, 4, 100, 95, 8, true, 5},    // the last step: straight to its end
      {0, 3, 300, 120, 0, true, 180}, // a workout: the whole rest of the step
  };
  for (const Case& c : cases) {
    WorkoutSkipClock w{c.step, c.steps, c.end, 0, false};
    RidingSetting::SkipTraining(w, c.t, c.minRemain);
    EXPECT_EQ(w.skipedTraining, c.skipped) << c.t;
    EXPECT_FLOAT_EQ(w.skipedTime, c.skipedTime) << c.t;
  }
  WorkoutSkipClock w{1, 4, 100, 0, false};
  EXPECT_TRUE(RidingSetting::IsTrainingSkipBtnEnable(MatchType::MusicWorkout, &w, 80, false));
  RidingSetting::SkipTraining(w, 80, 8);
  EXPECT_FALSE(RidingSetting::IsTrainingSkipBtnEnable(MatchType::MusicWorkout, &w, 80, false)) << "8 s left";
  WorkoutSkipClock nine{1, 4, 100, 0, false};
  EXPECT_TRUE(RidingSetting::IsTrainingSkipBtnEnable(MatchType::MusicWorkout, &nine, 91, false));
  EXPECT_FALSE(RidingSetting::IsTrainingSkipBtnEnable(MatchType::MusicWorkout, &nine, 91.5f, false));
  EXPECT_TRUE(RidingSetting::IsTrainingSkipBtnEnable(MatchType::MusicFreeRide, &nine, 0, true));
  EXPECT_FALSE(RidingSetting::IsTrainingSkipBtnEnable(MatchType::MusicFreeRide, &nine, 0, false));
  EXPECT_TRUE(RidingSetting::IsTrainingSkipBtnEnable(MatchType::Workout, nullptr, 0, false));
  EXPECT_FALSE(RidingSetting::IsTrainingSkipBtnEnable(MatchType::FreeRide, &nine, 0, false));
}

TEST(RidingSettingClock, TheRideClockIsThePlainClockText) {
  // Edges of rounding to the millisecond and the hundredth, the hours of two digits and beyond,
  // negative, NaN and huge values, then random times of up to 120 hours.
  std::vector<double> times = {0,       -1,         -0.0,     std::nan(""), 0.0049, 0.005,  0.0095, 59.995,
                               59.9949, 3599.995,   3600,     359999.99,    359999.995, 360000, 1e9,    1e13,
                               1e300,   std::numeric_limits<double>::infinity(), 0.0005, 0.00049999};
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> any(0, 120 * 3600.0);
  for (int i = 0; i < 20000; ++i) times.push_back(any(rng));
  std::string out = "a text another path wrote";
  for (size_t i = 0; i < times.size(); ++i) {
    const double t = times[i];
    // The label mostly holds the last clock; now and then another path wrote a text of the
    // clock's length or another one.
    if (i % 7 == 3) out = "xx:xx:xx.xx";
    if (i % 11 == 5) out = "--";
    RidingSetting::SetRideClock(out, t);
    ASSERT_EQ(out, Util::SecondToStringWithFormat(std::max(0.0, t), "h:m:s.c")) << t;
  }
  // Frames of a ride, 1/60 s apart from random starts (most of them within the second before),
  // into two labels in turn; now and then another path wrote one of them a text of the clock's
  // length whose head, or whose tail, is the clock's.
  std::string labels[2];
  std::uniform_real_distribution<double> start(0, 100 * 3600.0);
  for (int run = 0; run < 300; ++run) {
    double t0 = run % 10 == 0 ? 99 * 3600.0 + 3599 + run / 1000.0 : start(rng);
    for (int f = 0; f < 150; ++f) {
      const double t = t0 + f / 60.0;
      std::string& label = labels[(f / 40) % 2];
      const std::string want = Util::SecondToStringWithFormat(t, "h:m:s.c");
      if (f % 13 == 7 && want.size() == 11) label = want.substr(0, 8) + "|zz";
      if (f % 17 == 9 && want.size() == 11) label = "99:99:99" + want.substr(8);
      RidingSetting::SetRideClock(label, t);
      ASSERT_EQ(label, want) << t;
    }
  }
}

struct KeyPump : engine::Component {
  InputMan* in = nullptr;
  void Update() override { in->FetchInput(); }
};

class RidingSettingTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ride = std::make_unique<biketest::Ride>(2, 3000, 1.0f);
    root = engine::GameObject::Create("Ride");
    bm = root->AddComponent<BikeManager>();
    bm->autoInit = false;
    bm->matchType = MatchType::FreeRide;
    own = ride->Bike(1001, 100, 0, 6);
    own->bikeController->startDistance = 100;
    own->bikeController->ResetPosition(true, 1, true);
    bm->primaryBike = own;
    bm->hooks.markLineTurned = [this] { ++turns; };
    bm->context.changeMatchType = [](MatchType) {};  // set by the driver's set-up, which this ride skips
    root->AddComponent<KeyPump>()->in = &input;
    CameraRigSetup s;
    s.driver = bm;
    s.input = [this] { return &input; };
    rig = CameraGroupInit::Build(root.get(), s);
    dialog = InfoConfirmAlert::Create(root.get());
    bar = RidingSetting::Build(root.get());
    bar->driver = bm;
    bar->cameraSwitch = rig->cameraSwitch;
    bar->hooks.mode = [this] { return mode; };
    bar->hooks.input = [this] { return &input; };
    bar->hooks.confirm = [this] { return dialog; };
    bar->hooks.logClick = [this](const std::string&, const std::string& b) { clicks.push_back(b); };
    bar->hooks.touchBeganOnWorld = [this] { return std::exchange(touch, false); };
    bar->hooks.canRevertDirection = [] { return true; };
    loop().RunFrames(3);
  }
  void TearDown() override {
    bm->primaryBike = nullptr;
    engine::GameObject::DestroyImmediate(root.get());
    engine::GameObject::DestroyImmediate(ride->bikes.get());
    ride.reset();
    EngineTest::TearDown();
  }
  std::unique_ptr<biketest::Ride> ride;
  std::shared_ptr<engine::GameObject> root;
  BikeManager* bm = nullptr;
  MBike* own = nullptr;
  CameraGroupInit* rig = nullptr;
  InfoConfirmAlert* dialog = nullptr;
  RidingSetting* bar = nullptr;
  InputMan input;
  MatchType mode = MatchType::FreeRide;
  std::vector<std::string> clicks;
  int turns = 0;
  bool touch = false;
};

TEST_F(RidingSettingTest, AFreeRideAsksOnceBeforeTurningAndAStandingBikeIsOnlyLogged) {
  bar->turnAroundButton->Press();
  EXPECT_TRUE(dialog->gameObject()->activeSelf());
  EXPECT_EQ(turns, 0);
  dialog->cancelBtn->Press();
  EXPECT_FALSE(bar->firstRevertDir);
  bar->turnAroundButton->Press();  // asked already: turns at once
  EXPECT_EQ(turns, 1);
  own->bikeController->speed = 0;
  bar->turnAroundButton->Press();
  EXPECT_EQ(turns, 1);
  EXPECT_EQ(std::count(clicks.begin(), clicks.end(), "TurnAroundButton"), 3);
}

TEST_F(RidingSettingTest, TheCameraButtonAndTheShifterCycleTheViewThroughTheKeyQueue) {
  ASSERT_EQ(rig->cameraSwitch->curCamera, 0);
  bar->cameraButton->Press();
  loop().RunFrames(2);
  EXPECT_EQ(rig->iCSwitch->curIdx, 1);
  EXPECT_EQ(bar->cameraText->text, "2");
  bar->cameraText->text = "?";  // another path wrote to the label: the next frame writes it again
  loop().RunFrames(1);
  EXPECT_EQ(bar->cameraText->text, "2");
  bar->PressForShifter(0);  // "SwitchView"
  loop().RunFrames(2);
  EXPECT_EQ(rig->iCSwitch->curIdx, 2);
  bar->PressForShifter(5);  // the turn-around button (the free ride's question)
  EXPECT_TRUE(dialog->gameObject()->activeSelf());
  bar->PressForShifter(2);  // the skip button is hidden in a free ride: nothing
  EXPECT_EQ(std::count(clicks.begin(), clicks.end(), "TrainingSkipButton"), 0);
  bar->PressForShifter(7);
  EXPECT_EQ(std::count(clicks.begin(), clicks.end(), "CameraButton"), 2);
}

TEST_F(RidingSettingTest, TheBarDimsThreeSecondsAfterBrighteningAndATouchOfTheWorldBrightensIt) {
  EXPECT_TRUE(bar->isWeakUp);
  loop().RunFor(3.1);
  EXPECT_FALSE(bar->isWeakUp);
  EXPECT_FALSE(bar->topImage->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(bar->cameraButton->gameObject()->GetComponent<engine::ui::Image>()->color.a, 0.99f);
  touch = true;
  loop().RunFrames(1);
  EXPECT_TRUE(bar->isWeakUp);
  EXPECT_TRUE(bar->topImage->gameObject()->activeSelf());
  // An open menu closes itself when the bar would dim.
  bar->menuButton->Press();
  EXPECT_TRUE(bar->isOn);
  loop().RunFor(3.1);
  EXPECT_FALSE(bar->isOn);
}

TEST_F(RidingSettingTest, TheNameTagButtonShowsOnTheMapWhileTheTagsHaveAStateAndSwitchesThem) {
  int status = 0;  // no map, or tags untouched
  bar->hooks.competitionNameStatus = [&] { return status; };
  bar->hooks.competitionNameToggle = [&] { status = status == 2 ? 1 : 2; };
  loop().RunFrames(1);
  EXPECT_FALSE(bar->competitionNameBtn->gameObject()->activeSelf());
  status = 2;  // switched off by the loading scene
  loop().RunFrames(1);
  ASSERT_TRUE(bar->competitionNameBtn->gameObject()->activeSelf());
  auto* img = bar->competitionNameBtn->gameObject()->GetComponent<engine::ui::Image>();
  EXPECT_EQ(img->sprite, bar->competitionNameBtnSprites[0]);
  std::vector<int> states;
  std::vector<std::string> sprites;
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(bar->competitionNameBtn->Press());
    states.push_back(status);
    sprites.push_back(img->sprite);
  }
  EXPECT_EQ(states, (std::vector<int>{1, 2}));
  EXPECT_EQ(sprites, (std::vector<std::string>{bar->competitionNameBtnSprites[1], bar->competitionNameBtnSprites[0]}));
  // A picture another path put on the button is replaced at the next frame.
  img->sprite = "Other/Picture";
  loop().RunFrames(1);
  EXPECT_EQ(img->sprite, bar->competitionNameBtnSprites[0]);
  // It dims with the other buttons.
  loop().RunFor(3.1);
  EXPECT_FLOAT_EQ(img->color.a, 0.99f);
}

TEST_F(RidingSettingTest, TimeTextsByMode) {
  mode = MatchType::TeamWorkout;
  bm->startRidingTime = 0;
  loop().RunFrames(1);
  EXPECT_EQ(bar->totalTimeText->text, "--");
  EXPECT_EQ(bar->curTimeText->text, "--");
  mode = MatchType::FreeRide;
  bar->hooks.serverNowMs = [] { return int64_t{1'000'000 + 3725'450}; };
  bm->startRidingTime = 1'000'000;
  loop().RunFrames(1);
  EXPECT_EQ(bar->totalTimeText->text, "01:02:05.45");
  EXPECT_FALSE(bar->curTimeText->gameObject()->activeSelf());
  mode = MatchType::MusicWorkout;
  WorkoutSkipClock w{1, 4, 100, 12, true};
  bar->hooks.workout = [&] { return &w; };
  bar->hooks.workoutDuration = [] { return 600.0f; };
  own->SetCadenceRidingTime(80);
  loop().RunFrames(1);
  EXPECT_EQ(bar->totalTimeText->text, "08:28");  // 600 - 80 - 12
  EXPECT_EQ(bar->curTimeText->text, "00:08");    // 100 - 80 - 12
  EXPECT_FALSE(bar->trainingSkipBtn->interactable());
  // A workout counts down the power riding time; the class's clock moves as its step does.
  mode = MatchType::Workout;
  own->SetPowerRidingTime(50);
  w.skipedTime = 20;
  loop().RunFrames(1);
  EXPECT_EQ(bar->totalTimeText->text, "00:08:50.00");  // 600 - 50 - 20
  EXPECT_EQ(bar->curTimeText->text, "00:30");          // 100 - 50 - 20
  // The music part of a music free ride shows the class's clocks, before it the ride time.
  mode = MatchType::MusicFreeRide;
  bool musicPart = true;
  bar->hooks.hasEnteredMusicFreeRide = [&] { return musicPart; };
  w.endTime = 150;
  loop().RunFrames(1);
  EXPECT_EQ(bar->totalTimeText->text, "08:20");  // 600 - 80 - 20
  EXPECT_EQ(bar->curTimeText->text, "00:50");    // 150 - 80 - 20
  musicPart = false;
  loop().RunFrames(1);
  EXPECT_EQ(bar->totalTimeText->text, "01:02:05.45");
}

TEST_F(RidingSettingTest, TheSkipButtonFollowsTheModeTheClockTheCadenceAndTheMusicPart) {
  // The bar's own answer each frame, against the rule over what it reads.
  WorkoutSkipClock lots{0, 4, 300, 0, false}, little{2, 4, 95, 0, false};
  WorkoutSkipClock* clock = nullptr;
  bool musicPart = false;
  bar->hooks.workout = [&] { return clock; };
  bar->hooks.workoutDuration = [] { return 900.0f; };
  bar->hooks.hasEnteredMusicFreeRide = [&] { return musicPart; };
  own->SetCadenceRidingTime(88);
  const MatchType modes[] = {MatchType::FreeRide,     MatchType::Workout,   MatchType::MusicWorkout,
                             MatchType::MusicFreeRide, MatchType::MusicTeam, MatchType::TeamWorkout,
                             MatchType::Competition};
  int shown = 0;
  for (MatchType m : modes)
    for (WorkoutSkipClock* c : {static_cast<WorkoutSkipClock*>(nullptr), &lots, &little})
      for (bool music : {false, true}) {
        mode = m, clock = c, musicPart = music;
        loop().RunFrames(1);
        const bool want = RidingSetting::IsTrainingSkipBtnEnable(m, c, 88, music);
        EXPECT_EQ(bar->trainingSkipBtn->interactable(), want)
            << static_cast<int>(m) << " clock " << (c ? c->endTime : -1) << " music " << music;
        shown += want;
      }
  EXPECT_GT(shown, 3);  // the table reaches both answers
}

TEST_F(RidingSettingTest, TheAiCoachSwitchLogsTheClassIdWithItsTimes) {
  auto gcRoot = engine::GameObject::Create("GameController");
  auto* gc = gcRoot->AddComponent<GameController>();
  bar->hooks.coachEventId = [] { return std::optional<uint32_t>{4711}; };
  bar->hooks.serverNowMs = [] { return int64_t{1'700'000'000'000}; };
  engine::Log::StartCapture();
  bar->OnClickAiRiding();
  EXPECT_TRUE(gc->aiRiding);
  bar->OnClickAiRiding();
  engine::Log::StopCapture();
  EXPECT_FALSE(gc->aiRiding);
  EXPECT_TRUE(engine::Log::CapturedContains(R"("ai_coach_end_time":0,"ai_coach_start_time":1700000000000,"id":4711)"));
  EXPECT_TRUE(engine::Log::CapturedContains(R"("ai_coach_end_time":1700000000000,"ai_coach_start_time":0,"id":4711)"));
  engine::GameObject::DestroyImmediate(gcRoot.get());
}

TEST_F(RidingSettingTest, TheShopBadgeShowsTheShopsNameOnlyInAShopsRoomRide) {
  struct Case {
    MatchType mode;
    std::optional<std::string> shop;
    bool shown;
  } cases[] = {
      {MatchType::DateRidingMatch, "Velo Hall", true},
      {MatchType::DateRidingWorkout, "Velo Hall", true},
      {MatchType::DateRidingMatch, "", false},
      {MatchType::DateRidingWorkout, std::nullopt, false},
      {MatchType::Match, "Velo Hall", false},
      {MatchType::FreeRide, "Velo Hall", false},
  };
  for (const Case& c : cases) {
    RidingSetting* b = RidingSetting::Build(root.get());
    b->driver = bm;
    b->hooks.mode = [&c] { return c.mode; };
    b->hooks.input = [this] { return &input; };
    b->hooks.shopName = [&c] { return c.shop; };
    ASSERT_NE(b->tiyandianObj, nullptr);
    EXPECT_FALSE(b->tiyandianObj->activeSelf());
    loop().RunFrames(1);
    EXPECT_EQ(b->tiyandianObj->activeSelf(), c.shown) << static_cast<int>(c.mode) << " " << c.shop.value_or("none");
    EXPECT_EQ(b->tiyandianText->text, c.shown ? *c.shop : "");
    engine::GameObject::DestroyImmediate(b->gameObject());
  }
}

}  // namespace
}  // namespace quorin
