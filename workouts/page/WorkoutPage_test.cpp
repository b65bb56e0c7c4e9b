// The structured workout page as the in-ride display makes it, on a ride of the fixture world
// with its real driver: rows, counters, step changes into laps, the ERG offers, the tips and
// the drawing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "devices/bridge/BLEBridge.h"
#include "devices/zolo/ZoloMessages.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "foundation/ScrollAlert.h"
#include "foundation/WarningAlert.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/driver/RideTestSupport.h"
#include "ride/hud/GameUIControl.h"
#include "ride/routes/FixtureWorld.h"
#include "shell/GameController.h"
#include "testing/EngineTest.h"
#include "workouts/model/TrainingMan.h"
#include "workouts/page/NormalTrainingUI.h"
#include "workouts/page/TraniningTipAnimationUI.h"
#include "workouts/page/TrainingShortStepItem.h"
#include "workouts/page/TrainingStepItem.h"
#include "workouts/page/WorkoutLeftUI.h"

namespace quorin {
namespace {

using json = nlohmann::json;

json Step(int seconds, double percent) {
  return {{"intensity", 0},
          {"duration", {{"value", seconds}}},
          {"target", json::array({{{"type", 4}, {"value", percent}, {"unit", "%"}}})}};
}

class WorkoutPageTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    engine::ui::EventSystem::Reset();
    world = std::make_unique<fixtures::FixtureWorld>();
    ASSERT_TRUE(world->ok()) << world->error;
    gcRoot = engine::GameObject::Create("GameController");
    gc = gcRoot->AddComponent<GameController>();
    gc->SetCurMatchTypeDirectly(MatchType::Workout);
    gc->userInfo.FTP = 200;
    hubGo = engine::GameObject::Create("BLE");
    hubGo->AddComponent<BLEBridge>()->SetMode(ConnectMode::Bicycle);  // the stored machine may be another
    TrainingMan::SetInstance(&tm);
    NormalTrainingUI::Register();
  }
  void TearDown() override {
    if (root) engine::GameObject::DestroyImmediate(root.get());
    root.reset();
    WorkoutLeftUI::videoPlaying = nullptr;
    WorkoutLeftUI::coach = {};
    GameUIControl::templates.clear();
    TrainingMan::SetInstance(nullptr);
    hubGo.reset();
    gcRoot.reset();
    world.reset();
    engine::ui::EventSystem::Reset();
    EngineTest::TearDown();
  }
  // Selects `w` and starts a ride with the driver and the in-ride display.
  void Ride(const json& w) {
    ASSERT_EQ(tm.ParseOneNormalWorkout(w, nullptr), 0) << tm.lastError;
    tm.selectedNormalWorkout = tm.workoutDict.at(w["wid"].get<int>());
    root = engine::GameObject::Create("Ride");
    bm = root->AddComponent<BikeManager>();
    bm->routeNet = world->net;
    bm->session = &session;
    bm->devices = &devices;
    bm->record = &record;
    bm->matchType = MatchType::Workout;
    bm->workout = &tm;
    bm->spawnBots = false;
    bm->user.id = 7;
    bm->user.weight = 70;
    bm->predefinedLines = {1, 2, 1, 2};
    bm->routeDirs = std::vector<bool>(4, true);
    display = root->AddComponent<GameUIControl>();
    loop().RunFrames(3);
    ASSERT_TRUE(bm->primaryBike);
    ASSERT_TRUE(display->normalTrainingUI);
    page = display->normalTrainingUI->GetComponent<NormalTrainingUI>();
    ASSERT_TRUE(page && page->leftUI);
    panel = page->leftUI;
  }
  // The workout clock at `t` for the next frames.
  void At(float t, int frames = 3) {
    bm->primaryBike->SetPowerRidingTime(t);
    loop().RunFrames(frames);
    bm->primaryBike->SetPowerRidingTime(t);
  }
  json Workout(json steps) {
    return {{"wid", 12}, {"name", "Ladder"}, {"IF", 0.7}, {"TSS", 20}, {"intro", ""}, {"steps", steps}};
  }

  std::unique_ptr<fixtures::FixtureWorld> world;
  std::shared_ptr<engine::GameObject> gcRoot, hubGo, root;
  GameController* gc = nullptr;
  TrainingMan tm;
  BikeManager* bm = nullptr;
  GameUIControl* display = nullptr;
  NormalTrainingUI* page = nullptr;
  WorkoutLeftUI* panel = nullptr;
  ridetest::FakeSession session;
  ridetest::FakeDevices devices;
  ridetest::FakeRecord record;
};

TEST_F(WorkoutPageTest, TheDisplayMakesThePageWhichMovesThroughTheSteps) {
  Ride(Workout(json::array({Step(60, 75), Step(30, 95), Step(60, 50)})));
  ASSERT_EQ(panel->detailItemList.size(), 3u);
  ASSERT_EQ(panel->miniItemList.size(), 3u);
  At(10);
  EXPECT_EQ(panel->curStepText->text, "Ladder (1/3)");
  EXPECT_EQ(panel->curMiniStepText->text, "1/3");
  EXPECT_EQ(panel->workoutRateText->text, "Intensity 100%");
  EXPECT_EQ(panel->detailItemList[0]->powerText->text, "150 W");
  EXPECT_EQ(panel->detailItemList[0]->percentText->text, "75% FTP");
  EXPECT_TRUE(panel->detailItemList[0]->selected);
  EXPECT_TRUE(panel->detailItemList[0]->slider->gameObject()->activeSelf());
  EXPECT_EQ(panel->detailItemList[0]->durationText->text, "00:50");
  EXPECT_FALSE(panel->ErgOffered());
  // 10 s before a step of 90 % or more the ERG switches are offered.
  At(49);
  EXPECT_FALSE(panel->ErgOffered());
  At(50);
  EXPECT_TRUE(panel->ErgOffered());
  // The step ends at its end time: the next row is selected and the driver makes a lap of it.
  At(60);
  EXPECT_EQ(tm.StepIndex(), 1);
  EXPECT_FALSE(panel->detailItemList[0]->selected);
  EXPECT_TRUE(panel->detailItemList[1]->selected);
  EXPECT_TRUE(panel->miniItemList[1]->selected);
  EXPECT_EQ(panel->curMiniStepText->text, "2/3");
  At(150, 5);
  EXPECT_TRUE(tm.isFinish);
  EXPECT_EQ(tm.StepIndex(), 2);
  EXPECT_EQ(panel->curMiniStepText->text, "3/3");
  EXPECT_TRUE(panel->detailItemList[2]->selected);
  EXPECT_EQ(record.laps.size(), 1u);  // the last step's lap is ended by the step change itself
  // The page's removal resets the session.
  engine::GameObject::DestroyImmediate(root.get());
  root.reset();
  EXPECT_FALSE(tm.selectedNormalWorkout);
  EXPECT_FALSE(tm.isFinish);
}

TEST_F(WorkoutPageTest, OneStepWorkoutKeepsItsCounterAtTheEnd) {
  Ride(Workout(json::array({Step(30, 60)})));
  At(30);
  EXPECT_TRUE(tm.isFinish);
  EXPECT_EQ(panel->curMiniStepText->text, "1/1");
  EXPECT_TRUE(panel->detailItemList[0]->selected);
}

TEST_F(WorkoutPageTest, ErgOffIsNotOffered) {
  Ride(Workout(json::array({Step(60, 75), Step(30, 120)})));
  gc->ErgOn(false);
  At(55);
  EXPECT_FALSE(panel->ErgOffered());
}

TEST_F(WorkoutPageTest, FiveQuickDownTapsOfferTheErgSwitch) {
  Ride(Workout(json::array({Step(600, 75)})));
  At(5);
  // Spread over 3 s: no offer.
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(engine::ui::EventSystem::Click(panel->powerDownBtn->gameObject()))
        << engine::ui::EventSystem::WhyNotClickable(panel->powerDownBtn->gameObject());
    loop().RunFor(0.75);
  }
  EXPECT_FALSE(panel->ErgOffered());
  EXPECT_NEAR(tm.MultiParam(), 0.95f, 1e-4);
  loop().RunFor(3);
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(engine::ui::EventSystem::Click(panel->powerDownBtn->gameObject()));
    loop().RunFor(0.3);
  }
  EXPECT_TRUE(panel->ErgOffered());
  EXPECT_NEAR(tm.MultiParam(), 0.90f, 1e-4);
  EXPECT_EQ(panel->workoutRateText->text, "Intensity 90%");
  // The switch takes the ride out of ERG.
  ASSERT_TRUE(engine::ui::EventSystem::Click(panel->ergToggle->gameObject()));
  EXPECT_FALSE(gc->ErgOn());
  EXPECT_FALSE(panel->miniErgToggle->isOn());
  int ergLogs = 0;
  for (auto& [pageName, button] : panel->clickLogs) {
    EXPECT_EQ(pageName, "Workout");
    ergLogs += button == "ERG true";
  }
  EXPECT_EQ(ergLogs, 1);
}

TEST_F(WorkoutPageTest, HoldingDownOffersTheSwitchAtTheFirstRepeat) {
  Ride(Workout(json::array({Step(600, 75)})));
  At(5);
  auto r = engine::ui::RectTransform::WorldRectOf(panel->powerDownBtn->gameObject());
  engine::Vector2 centre{r.x + r.width / 2, r.y + r.height / 2};
  engine::ui::EventSystem::PointerDown(centre);
  loop().RunFor(0.45);
  EXPECT_FALSE(panel->ErgOffered());
  EXPECT_FLOAT_EQ(tm.MultiParam(), 1);
  loop().RunFor(0.1);  // the first repeat, 500 ms after the press
  EXPECT_TRUE(panel->ErgOffered());
  EXPECT_NEAR(tm.MultiParam(), 0.99f, 1e-4);
  engine::ui::EventSystem::PointerUp(centre);
}

TEST_F(WorkoutPageTest, TheCursorSkipsTipsThatHaveBegunAndVideosHoldTipsBack) {
  json steps = json::array();
  for (int i = 0; i < 7; ++i) steps.push_back(Step(100, 60));
  for (int i : {1, 2, 6}) steps[i]["tips"] = json::array({{{"offset", 0}, {"tip", "tip " + std::to_string(i * 100)}, {"last", 3}}});
  Ride(Workout(steps));
  // A restart at 500 s: the panel is made anew on a ride clock of 500.
  bm->primaryBike->SetPowerRidingTime(500);
  auto again = engine::GameObject::Create("Page2", display->uiLayerParent);
  auto* page2 = NormalTrainingUI::Build(again.get());
  loop().RunFrames(1);
  WorkoutLeftUI* restarted = page2->leftUI;
  EXPECT_EQ(restarted->tipBanner->desText->text, "tip 100");  // shown once on the way
  EXPECT_EQ(restarted->curTipIdx, 1);                         // then after the tip at 200 s
  At(599);
  EXPECT_EQ(restarted->tipBanner->desText->text, "tip 100");
  WorkoutLeftUI::videoPlaying = [] { return true; };
  At(600);
  EXPECT_EQ(restarted->curTipIdx, 2);  // passed over while the video plays
  EXPECT_EQ(restarted->tipBanner->desText->text, "tip 100");
  // Every tip begun: after the one shown on the way none comes due again.
  WorkoutLeftUI::videoPlaying = nullptr;
  auto third = engine::GameObject::Create("Page3", display->uiLayerParent);
  bm->primaryBike->SetPowerRidingTime(650);
  auto* page3 = NormalTrainingUI::Build(third.get());
  loop().RunFrames(1);
  EXPECT_EQ(page3->leftUI->curTipIdx, 2);
  At(690);
  EXPECT_EQ(page3->leftUI->curTipIdx, 2);
  EXPECT_NE(page3->leftUI->tipBanner->desText->text, "tip 600");
  engine::GameObject::DestroyImmediate(again.get());
  engine::GameObject::DestroyImmediate(third.get());
}

TEST_F(WorkoutPageTest, SpinningBikeRowsShowWattsFromTheSpinAbility) {
  BLEBridge::manager->SetMode(ConnectMode::SpinningBike);
  gc->userInfo.spinAbility = 180;
  json watts = {{"intensity", 1}, {"duration", {{"value", 60}}},
                {"target", json::array({{{"type", 4}, {"value", 150}, {"unit", "w"}}})}};
  Ride(Workout(json::array({Step(60, 75), watts})));
  EXPECT_EQ(panel->detailItemList[0]->powerText->text, "135 W");
  EXPECT_EQ(panel->detailItemList[1]->percentText->text, "75% FTP");
}

TEST_F(WorkoutPageTest, SmartShifterButtonsChangeTheIntensity) {
  Ride(Workout(json::array({Step(600, 75)})));
  At(5);
  ServerSceneInfo scene;
  for (auto [quorinId, index] : {std::pair{3, 1}, std::pair{4, 2}, std::pair{7, 3}})
    scene.Keys.push_back(KeyInfo{0, quorinId, "", 0, 0, 128, {ButtonInfo{index, 0}}});
  auto press = [&](int bits) {
    ZoloButtonEventMsg m;
    m.currentServerScene = scene;
    m.buttoninfo.address = 0x8C;
    m.buttoninfo.ButtonPress = bits;
    gc->tinyMsgHub.Publish(m);
  };
  press(1);  // code 3: up
  EXPECT_NEAR(tm.MultiParam(), 1.01f, 1e-4);
  press(2);  // code 4: down
  press(2);
  EXPECT_NEAR(tm.MultiParam(), 0.99f, 1e-4);
  press(4);  // another function: ignored
  EXPECT_NEAR(tm.MultiParam(), 0.99f, 1e-4);
  // The panel's removal ends its subscriptions.
  engine::GameObject::DestroyImmediate(root.get());
  root.reset();
  EXPECT_EQ(gc->tinyMsgHub.SubscriberCount<ZoloButtonEventMsg>(), 0u);
}

TEST_F(WorkoutPageTest, ALowTargetTheTrainerCannotHoldIsWarnedOfEvery20Seconds) {
  gc->fullScreenWarningAlert = WarningAlert::Create(gcRoot.get());
  devices.power = 200;
  devices.cadence = 85;
  Ride(Workout(json::array({Step(600, 50)})));
  // A wheel-speed trainer in ERG: its torque estimate is below 5 while the rider pushes more
  // than the 100 W target.
  devices.modelId = 17;
  devices.wheelSpeed = 100;
  auto* toast = gc->fullScreenWarningAlert;
  auto nextShow = [&] {
    while (toast->IsShown()) loop().RunFrames(1);
    double from = loop().Time();
    for (int i = 0; i < 60 * 40 && !toast->IsShown(); ++i) loop().RunFrames(1);
    return loop().Time() - from;
  };
  nextShow();
  ASSERT_LT(bm->primaryBike->Torsion(), 5);
  EXPECT_EQ(toast->warningText->text, NormalTrainingUI::kLowTargetKey);
  // Shown for 2 s, then again 20 s after it was shown.
  double gap = nextShow();
  EXPECT_GT(gap, 17.5);
  EXPECT_LT(gap, 18.6);
  // Within the target: no warning.
  devices.power = 90;
  loop().RunFor(3);
  EXPECT_GT(nextShow(), 39);
  gc->fullScreenWarningAlert = nullptr;
}

TEST_F(WorkoutPageTest, OtherModesGetNoWorkoutPage) {
  gc->SetCurMatchTypeDirectly(MatchType::FreeRide);
  root = engine::GameObject::Create("Ride");
  display = root->AddComponent<GameUIControl>();
  loop().RunFrames(2);
  ASSERT_TRUE(display->normalTrainingUI);
  EXPECT_FALSE(display->normalTrainingUI->GetComponent<NormalTrainingUI>());
}

TEST_F(WorkoutPageTest, TheTipBannerSlidesInHoldsAndLeaves) {
  auto canvas = engine::GameObject::Create("Canvas");
  canvas->AddComponent<engine::ui::Canvas>();
  auto go = engine::GameObject::Create("Banner", canvas.get());
  engine::ui::RectTransform::Of(go.get())->sizeDelta = {480, 60};
  engine::ui::RectTransform::Of(go.get())->SetAnchoredPosition({100, 0});
  auto* banner = go->AddComponent<TraniningTipAnimationUI>();
  loop().RunFrames(1);
  auto x = [&] { return banner->rectTrans->anchoredPosition().x; };
  EXPECT_FLOAT_EQ(x(), 600);  // waits off to the right
  banner->ShowTip("Spin up");
  EXPECT_EQ(banner->tipText->text, "Spin up");
  loop().RunFor(0.2);
  EXPECT_GT(x(), 100);
  EXPECT_LT(x(), 600);
  loop().RunFor(0.35);
  EXPECT_FLOAT_EQ(x(), 100);
  EXPECT_FLOAT_EQ(banner->tipText->color.a, 1);
  loop().RunFor(5.5);  // held for 6 s after the slide
  EXPECT_FLOAT_EQ(x(), 100);
  loop().RunFor(1.5);
  EXPECT_FLOAT_EQ(x(), 600);
  EXPECT_FLOAT_EQ(banner->thisImage->color.a, 0);
}

TEST_F(WorkoutPageTest, ALateJoinerOfAGroupWorkoutGetsTheCoachSecondsItMissed) {
  Ride(Workout(json::array({Step(600, 75)})));
  gc->SetCurMatchTypeDirectly(MatchType::TeamWorkout);
  RidingStatusData& stats = bm->statsData;
  stats.AddOne(0, 0, 0, 0, 0, 0, 50'000, false, 99);
  stats.AddOne(0, 0, 0, 0, 0, 0, 51'000, false, 100);
  size_t before = stats.TimeList().size();
  WorkoutLeftUI::coach.ridingTime = [] { return std::optional<float>(105); };
  auto go = engine::GameObject::Create("TeamWorkoutPanel", display->uiLayerParent);
  auto* late = go->AddComponent<WorkoutLeftUI>();
  loop().RunFrames(1);
  ASSERT_EQ(stats.TimeList().size(), before + 5);
  for (size_t k = 1; k <= 5; ++k) {
    EXPECT_EQ(stats.TimeList()[before + k - 1], 51'000 + 1000 * static_cast<int64_t>(k));
    EXPECT_EQ(stats.CoachTimeList()[before + k - 1], 0);
  }
  // The coach itself, or no coach bike: nothing is added.
  WorkoutLeftUI::coach.riderIsCoach = [] { return true; };
  EXPECT_FLOAT_EQ(late->CatchUpWithCoach(200), 200);
  WorkoutLeftUI::coach = {};
  size_t now = stats.TimeList().size();
  EXPECT_FLOAT_EQ(late->CatchUpWithCoach(30), 30);
  EXPECT_EQ(stats.TimeList().size(), now);
  engine::GameObject::DestroyImmediate(go.get());
}

// A list scrolled to its current step shows whole rows: none is cut by the view's top or bottom
// edge, at the first step, one further and at the last.
TEST_F(WorkoutPageTest, TheListsShowWholeRowsAtEveryStep) {
  json steps = json::array();
  for (int i = 0; i < 7; ++i) steps.push_back(Step(20, 50 + 10 * i));
  Ride(Workout(steps));
  for (float t : {5.0f, 25.0f, 135.0f}) {
    At(t, 40);  // the step change's scroll runs over half a second
    for (engine::ui::ScrollRect* list : {panel->detailScroll, panel->miniScroll}) {
      const engine::Rect view = engine::ui::RectTransform::WorldRectOf(list->gameObject());
      int shown = 0;
      for (auto& row : list->content->gameObject()->children()) {
        const engine::Rect r = engine::ui::RectTransform::WorldRectOf(row.get());
        const bool inside = r.y >= view.y - 0.5f && r.y + r.height <= view.y + view.height + 0.5f;
        const bool outside = r.y >= view.y + view.height - 0.5f || r.y + r.height <= view.y + 0.5f;
        EXPECT_TRUE(inside || outside) << "at " << t << " s " << row->name() << " is cut: row " << r.y << "+" << r.height
                                       << ", view " << view.y << "+" << view.height;
        shown += inside;
      }
      EXPECT_EQ(shown, 5) << "at " << t << " s";
    }
  }
}

TEST_F(WorkoutPageTest, ThePanelIsDrawn) {
  engine::ui::Canvas::SetScreenSize(1920, 1080);
  engine::render::Renderer renderer(960, 540);
  Ride(Workout(json::array({Step(60, 75), Step(60, 50)})));
  At(10);
  renderer.DrawFrame();
  engine::Image frame = renderer.FrameImage();
  // The current row's fill is the band colour of 75 % (a saturated colour), the next row the
  // dark background; both inside the panel's rectangle, off-screen nothing.
  auto rowCentre = [&](engine::GameObject* go) {
    auto r = engine::ui::RectTransform::WorldRectOf(go);
    // Canvas y runs up from the bottom of the 1920 x 1080 screen; the frame is half its size.
    // Between the share of FTP and the video button, clear of the row's texts.
    return std::pair<int, int>{static_cast<int>((r.x + 285) / 2), static_cast<int>((1080 - (r.y + r.height / 2)) / 2)};
  };
  auto [x0, y0] = rowCentre(panel->detailItemList[0]->fillColor->gameObject());
  auto [x1, y1] = rowCentre(panel->detailItemList[1]->fillColor->gameObject());
  auto current = frame.GetPixel(x0, y0), next = frame.GetPixel(x1, y1);
  auto colourful = [](engine::Color32 c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 60; };
  EXPECT_TRUE(colourful(current)) << int(current.r) << "," << int(current.g) << "," << int(current.b);
  EXPECT_FALSE(colourful(next)) << int(next.r) << "," << int(next.g) << "," << int(next.b);
  EXPECT_NE(current.r + current.g + current.b, next.r + next.g + next.b);
}

}  // namespace
}  // namespace quorin
