// Rowing end to end on the local services, as a rower would: the rower picks the rowing machine
// on the home page, connects the simulated rower, rows freely on the rowing water past two 500 m
// gates (each placed ahead, glowing as the boat passes, then gone), quits and reads the result
// page, then finds the record in the rowing history and opens it; a class record and a room
// record route to their pages; a rowing class sends each step's level to the machine.
#include <gtest/gtest.h>

#include "ride/hud/scene/SaitAnim.h"
#include "ride/hud/scene/InertiaCameraSwitcher.h"
#include "ride/hud/scene/CameraGroupInit.h"
#include "engine/render/WorldMaterial.h"
#include "ride/hud/scene/WorldScenery.h"

#include "engine/text/Texts.h"
#include "results/finish/GameResultShareWith3rdUI.h"

#include <algorithm>
#include <atomic>
#include <sstream>

#include "app/SignedInRider.h"
#include "app/SimRowerKit.h"
#include "app/AppRide.h"
#include "app/AppRowing.h"
#include "local/LocalRowing.h"
#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/plugins/sim/SimBluetooth.h"
#include "foundation/InfoConfirmAlert.h"
#include "home/HomepageUI.h"
#include "net/session/NetworkController.h"
#include "net/session/SessionExit.h"
#include "results/history/HistoryKit.h"
#include "results/history/MyActivityUI.h"
#include "ride/bike/MBike.h"
#include "ride/bike/RideContext.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/RideQuit.h"
#include "rowing/solo/FreeRowerGameUI.h"
#include "rowing/solo/FreeRowerMan.h"
#include "rowing/solo/RowingRecords.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"
#include "shell/UIManager.h"
#include "local/LocalWorkouts.h"
#include "engine/ui/EventSystem.h"
#include "ride/hud/CountDownAnim.h"
#include "rowing/solo/RowerTrainingUI.h"
#include "workouts/library/WorkoutCatalogPanel.h"
#include "workouts/library/WorkoutDetailPanel.h"
#include "workouts/library/WorkoutTrainingViews.h"
#include "workouts/library/WorkoutUI.h"
#include "workouts/model/TrainingMan.h"
#include "workouts/music/ScoreManager.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

constexpr const char* kSimRower = "5A:00:00:00:00:04";
constexpr int64_t kEpoch = 1767225600000;  // the rowing runs' clock starts here

std::atomic<int64_t>& ClockMs() {
  static std::atomic<int64_t> ms{kEpoch};
  return ms;
}
int64_t Clock() { return ClockMs().load(); }

// Keeps the ride clock on the main loop's time, as the scripted runs do.
class RowingClock : public engine::Component {
 public:
  void Update() override { Tick(); }
  void FixedUpdate() override { Tick(); }
  static void Tick() { ClockMs().store(kEpoch + static_cast<int64_t>(engine::MainLoop::Get().Time() * 1000)); }
};

// One gate as the rower saw it.
struct GateSeen {
  std::weak_ptr<engine::GameObject> gate;
  float placedAt = 0;       // the boat's distance when the gate appeared (m)
  float glowAt = -1;        // the boat's distance when it first glowed
  double glowTime = -1, glowOffTime = -1, goneTime = -1;  // loop time (s)
};

// Watches the free rowing screen's gates frame by frame.
class GateWatch : public engine::Component {
 public:
  FreeRowerGameUI* screen = nullptr;
  std::vector<GateSeen> gates;
  void Update() override {
    if (!screen || !BikeManager::manager || !BikeManager::manager->primaryBike) return;
    const float d = BikeManager::manager->primaryBike->AccumulateDistance();
    const double now = engine::MainLoop::Get().Time();
    if (auto g = screen->gongmen.lock(); g && (gates.empty() || gates.back().gate.lock() != g))
      gates.push_back({g, d});
    for (auto& s : gates) {
      auto g = s.gate.lock();
      if (!g) {
        if (s.goneTime < 0) s.goneTime = now;
        continue;
      }
      auto* glow = g->GetComponent<GateGlow>();
      if (glow && glow->emission && s.glowTime < 0) {
        s.glowTime = now;
        s.glowAt = d;
      }
      if (glow && !glow->emission && s.glowTime >= 0 && s.glowOffTime < 0) s.glowOffTime = now;
    }
  }
};

class RowingTest : public testing::DataDirTest {
 protected:
  engine::MainLoop& loop() { return engine::MainLoop::Get(); }

  // The services live in the test's body and are gone by now; their real-time server's clock
  // went with them, so only the process-wide hooks are reset here.
  void TearDown() override {
    RideClock::Set(nullptr);
    NetworkController::localClock = nullptr;
    testing::DataDirTest::TearDown();
  }

  // Signs in, picks the rowing machine on the home page and connects the simulated rower, which
  // rows at `strokeRate` with `power`.
  void SignInAsRower(LocalServices& services, float power, float strokeRate) {
    RideScriptOptions opt;
    std::string error;
    ASSERT_TRUE(RideScript::Parse("signin; connect", &opt.actions, &error)) << error;
    opt.simDevices = [power, strokeRate](engine::sim::SimBluetoothScript& s) {
      s.rider.steps = {{1e9, power, 0, 0, 130, strokeRate}};
    };
    std::ostringstream out;
    RideResult r = RideScript::Run(services, opt, out);
    ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
    RideClock::Set(&Clock);
    NetworkController::localClock = &Clock;
    services.Realtime().SetClock(&Clock);
    clock_ = engine::GameObject::Create("RowingClock");
    clock_->DontDestroyOnLoad();
    clock_->AddComponent<RowingClock>();
    RowingClock::Tick();
    ASSERT_NO_FATAL_FAILURE(simrower::PickAndConnect(kSimRower));
    BLEBridge* hub = BLEBridge::manager;
    auto rower = hub->GetDeviceInfoByType(BLEType::Rower);
    ASSERT_TRUE(rower);
    // The machine's level range reached the device slot.
    EXPECT_TRUE(rower->deviceSupportResistanceLevel);
    EXPECT_EQ(rower->minResistanceLevel, 1);
    EXPECT_EQ(rower->maxResistanceLevel, 25);
  }

  static bool InScene(int index) { return engine::SceneManager::ActiveScene().buildIndex() == index && !engine::SceneManager::IsLoading(); }

  std::shared_ptr<engine::GameObject> clock_;
};

TEST_F(RowingTest, ARowerRowsFreelyPastTwoGatesEndsOnTheResultAndFindsTheRecordInTheHistory) {
  engine::Log::SetEcho(getenv("ROWING_ECHO") != nullptr);
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  ASSERT_NO_FATAL_FAILURE(SignInAsRower(services, 300, 26));
  ASSERT_NE(FreeRowerMan::Instance(), nullptr);
  EXPECT_EQ(FreeRowerMan::Instance()->selectedInfo.id, 1);
  EXPECT_EQ(FreeRowerMan::Instance()->selectedInfo.mapId, 9);

  bool entered = false;
  StartFreeRow([&](bool ok) { entered = ok; });
  ASSERT_TRUE(loop().RunUntil([&] { return entered; }, 10));
  auto entries = services.Http().RequestsTo("/api/v3/room/entry");
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.back().body,
            R"({"type":12,"map":9,"lid":0,"direction":true,"rid":0,"sid":0,"cid":1,"recover":0,"observer":0})");
  // The loading scene opens the rowing scene on the rowing water.
  FreeRowerGameUI* screen = nullptr;
  ASSERT_TRUE(loop().RunUntil(
      [&] {
        auto* ui = GameUIControl::instance;
        screen = ui && ui->freeRowGameUI ? ui->freeRowGameUI->GetComponent<FreeRowerGameUI>() : nullptr;
        return InScene(SceneFlow::kRowingScene) && screen && screen->setUp() && RideComposition::current &&
               RideComposition::current->rideStarted;
      },
      30))
      << "the free rowing screen did not start";
  EXPECT_TRUE(GameUIControl::instance->freeRowGameUI->activeSelf());
  EXPECT_FALSE(GameUIControl::instance->rowerTrainingUI->activeSelf());
  auto* watch = RideComposition::current->gameObject()->AddComponent<GateWatch>();
  watch->screen = screen;
  BikeManager* bm = BikeManager::manager;
  ASSERT_TRUE(bm && bm->primaryBike);
  // No gate before 100 m.
  ASSERT_TRUE(loop().RunUntil([&] { return bm->primaryBike->AccumulateDistance() > 60; }, 120));
  EXPECT_TRUE(watch->gates.empty());
  auto* boat = bm->primaryBike->gameObject()->GetComponent<SaitAnim>();
  ASSERT_TRUE(boat && boat->audio);
  bool bladesHeard = false;
  ASSERT_TRUE(loop().RunUntil(
      [&] {
        bladesHeard = bladesHeard || boat->audio->isPlaying();
        return bm->primaryBike->AccumulateDistance() > 1120;
      },
      900))
      << "rowed " << bm->primaryBike->AccumulateDistance() << " m";
  loop().RunFor(1);
  // The lane's buoys float on the water, each by its own values on their one shared material:
  // their drawn heights differ and change.
  WorldScenery* water = bm->bikeColl ? bm->bikeColl->GetComponentInChildren<WorldScenery>(true) : nullptr;
  ASSERT_NE(water, nullptr) << "the rowing water's terrain carries its scenery";
  ASSERT_EQ(water->floats.size(), 24u);
  auto* first = water->floats[0]->gameObject()->Find("Buoy")->GetComponent<engine::MeshRenderer>();
  auto* second = water->floats[2]->gameObject()->Find("Buoy")->GetComponent<engine::MeshRenderer>();
  EXPECT_EQ(first->sharedMaterial, second->sharedMaterial);
  EXPECT_NE(first->DrawnFloat("_Offset"), second->DrawnFloat("_Offset"));
  engine::render::Camera* camera = bm->cameraGroup->iCSwitch->cameraMain;
  auto buoyHeights = [&] {
    std::vector<engine::render::WorldBox> boxes;
    water->Boxes(*camera, boxes);
    std::vector<float> heights;
    for (const auto& b : boxes)
      if (std::fabs(b.half.x - 0.45f) < 1e-4f) heights.push_back(b.centre.y);
    return heights;
  };
  const std::vector<float> before = buoyHeights();
  loop().RunFor(0.7);
  const std::vector<float> after = buoyHeights();
  ASSERT_EQ(before.size(), 24u);
  ASSERT_EQ(after.size(), 24u);
  EXPECT_NE(before[0], before[1]);
  EXPECT_NE(before[0], after[0]);
  // The own boat's blades are heard entering the water: the app's splash, not a silent clip.
  EXPECT_TRUE(bladesHeard);
  EXPECT_GT(boat->leftWater->played, 100);  // a splash at each stroke
  ASSERT_TRUE(boat->audio->clip && boat->audio->clip->pcm);
  float peak = 0;
  for (float v : boat->audio->clip->pcm->samples) peak = std::max(peak, std::fabs(v));
  EXPECT_GT(peak, 0.2f);
  // The live values of the boat.
  EXPECT_NE(screen->speedText->text, "--");
  EXPECT_EQ(screen->strokeRateText->text, "26");
  EXPECT_NE(screen->distanceText->text, "--");
  EXPECT_NE(screen->timeText->text, "00:00:00.00");

  // Two gates were placed 100 m past the previous mark, glowed within 8 m of their own mark,
  // went dark 0.2 s and vanished 0.4 s after glowing; the third is up for the 1,500 m mark.
  ASSERT_GE(watch->gates.size(), 3u);
  for (int i = 0; i < 2; ++i) {
    const GateSeen& g = watch->gates[static_cast<size_t>(i)];
    const float mark = 500.0f * static_cast<float>(i + 1);
    EXPECT_GT(g.placedAt, mark - 400) << "gate " << i;
    EXPECT_LT(g.placedAt, mark - 390) << "gate " << i;
    EXPECT_GE(g.glowAt, mark - 8) << "gate " << i;
    EXPECT_LT(g.glowAt, mark) << "gate " << i;
    EXPECT_NEAR(g.glowOffTime - g.glowTime, 0.2, 0.05) << "gate " << i;
    EXPECT_NEAR(g.goneTime - g.glowTime, 0.4, 0.05) << "gate " << i;
  }
  EXPECT_FALSE(watch->gates[2].gate.expired());
  EXPECT_EQ(screen->createDoorIndex, 3);
  EXPECT_EQ(screen->creatDiffusionIndex, 2);
  EXPECT_EQ(screen->diffusionPlays, 2);
  const float rowed = bm->primaryBike->AccumulateDistance();

  // The rower quits: the quit dialog, the upload and the result page.
  Util::StartToQuitGame();
  auto* alert = GameController::manager->infoConfirmAlert;
  ASSERT_TRUE(loop().RunUntil([&] { return alert->IsShown(); }, 5));
  alert->confirmBtn->Press();
  ASSERT_TRUE(loop().RunUntil([] { return GameUIControl::instance && GameUIControl::instance->isShowGameResult; }, 60));
  engine::GameObject* panel = GameUIControl::instance->gameResultUI->gameObject()->FindDeep("FreeRowResultUI");
  ASSERT_NE(panel, nullptr);
  auto* result = panel->GetComponent<FreeRowResultUI>();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->distanceText->text, HistoryKit::Fixed(rowed / 1000.0, 1));
  EXPECT_NE(result->paceText->text, "--");
  EXPECT_NE(result->strokeCountText->text, "0");
  EXPECT_TRUE(result->kcalObj->activeSelf());
  EXPECT_FALSE(result->scoreObj->activeSelf());
  LocalRowing* rowing = RowingStandIns(services.Http());
  ASSERT_NE(rowing, nullptr);
  ASSERT_EQ(rowing->Summaries().size(), 1u);
  EXPECT_EQ(rowing->Summaries()[0].value("type", 0), 201);
  Util::ExitGame();
  ASSERT_TRUE(loop().RunUntil([] { return InScene(SceneFlow::kHomeScene) && HomepageUI::instance; }, 30));

  // The history lists the rowing records, newest first; a room record and a class record
  // were stored before.
  rowing->AddRecord({{"key", "room-1"}, {"name", "Room race"}, {"type", 203}, {"distance", 2000}, {"time", 480},
                     {"totalStroke", 200}, {"avgStroke", 25}, {"calorie", 50}, {"startTime", kEpoch - 86400000},
                     {"avgPower", 180}, {"maxPower", 300}, {"uploadStatus", true}, {"eid", 77}});
  rowing->AddRecord({{"key", "class-1"}, {"name", "Ladder"}, {"type", 202}, {"distance", 3000}, {"time", 900},
                     {"totalStroke", 300}, {"avgStroke", 24}, {"calorie", 80}, {"startTime", kEpoch},
                     {"avgPower", 160}, {"maxPower", 250}, {"uploadStatus", true}, {"scores", {10, 25, 7}}});
  std::vector<std::string> roomRecords;
  SubscriptionToken roomToken = GameController::manager->tinyMsgHub.Subscribe<RowerRoomRecordUIMessage>(
      [&](const RowerRoomRecordUIMessage& m) { roomRecords.push_back(m.data.key); });
  ASSERT_TRUE(HomepageUI::instance->recordBtn->Click());
  loop().RunFrames(2);
  auto* go = UIManager::instance->GetPage(UIPageType::Activities);
  auto* page = go ? go->GetComponent<MyActivityUI>() : nullptr;
  ASSERT_NE(page, nullptr);
  std::vector<UploadFitItemRower*> rows;
  ASSERT_TRUE(loop().RunUntil(
      [&] {
        rows.clear();
        for (int i = 0; i < page->recordItemParent->ChildCount(); ++i)
          if (auto* r = page->recordItemParent->Child(i)->GetComponent<UploadFitItemRower>()) rows.push_back(r);
        return rows.size() == 3;
      },
      10));
  EXPECT_EQ(rows[0]->data.key, "class-1");
  EXPECT_EQ(rows[1]->data.key, "room-1");
  EXPECT_EQ(rows[2]->data.type, 201);
  EXPECT_EQ(rows[1]->slideTime->text, "08:00.00");
  // The free rowing record opens on the rowing record view with the history's title.
  ASSERT_TRUE(rows[2]->jumpBtn->Click());
  loop().RunFrames(1);
  auto* view = page->gameObject()->Find("RowerRecordDetailUI");
  ASSERT_NE(view, nullptr);
  auto* stored = view->GetComponent<FreeRowResultUI>();
  EXPECT_TRUE(view->activeSelf());
  EXPECT_EQ(page->uiStatus, MyActivityUIStatus::RowerRecordDetailUI);
  EXPECT_EQ(page->titleText->text, rows[2]->data.name);
  EXPECT_EQ(stored->distanceText->text, HistoryKit::Fixed(rows[2]->data.distance / 1000.0, 1));
  EXPECT_TRUE(stored->kcalObj->activeSelf());
  // Its upload bar to outside platforms carries this record.
  ASSERT_NE(stored->shareWith3RdUI, nullptr);
  EXPECT_TRUE(stored->shareWith3RdUI->gameObject()->activeInHierarchy());
  EXPECT_EQ(stored->shareWith3RdUI->uploadKey, rows[2]->data.key);
  // Back to the list; the class record shows its score; the room record goes to the race page.
  ASSERT_TRUE(page->backBtn->Click());
  loop().RunFrames(1);
  EXPECT_FALSE(view->activeSelf());
  EXPECT_FALSE(stored->shareWith3RdUI->gameObject()->activeInHierarchy());
  EXPECT_EQ(page->uiStatus, MyActivityUIStatus::UploadUI);
  ASSERT_TRUE(loop().RunUntil([&] { return page->recordItemParent->ChildCount() == 3; }, 10));
  auto* classRow = page->recordItemParent->Child(0)->GetComponent<UploadFitItemRower>();
  ASSERT_TRUE(classRow->jumpBtn->Click());
  loop().RunFrames(1);
  EXPECT_EQ(stored->scoreText->text, "42");
  EXPECT_TRUE(roomRecords.empty());
  ASSERT_TRUE(page->backBtn->Click());
  loop().RunFrames(1);
  ASSERT_TRUE(loop().RunUntil([&] { return page->recordItemParent->ChildCount() == 3; }, 10));
  ASSERT_TRUE(page->recordItemParent->Child(1)->GetComponent<UploadFitItemRower>()->jumpBtn->Click());
  loop().RunFrames(1);
  EXPECT_EQ(roomRecords, std::vector<std::string>{"room-1"});
  GameController::manager->tinyMsgHub.Unsubscribe(roomToken);
}


// What the countdown widget shows, frame by frame (each change once).
struct CountDownWatch : engine::Component {
  CountDownAnim* widget = nullptr;
  std::vector<std::string> seen;
  void Update() override {
    if (!widget || !widget->gameObject()->activeInHierarchy()) return;
    std::string now;
    if (widget->bg && widget->bg->activeSelf() && widget->rowerObj && widget->rowerObj->activeSelf())
      now = "card " + widget->tagetStrokeRateText->text + " " + widget->durationText->text;
    else if (widget->timeText && widget->timeText->gameObject()->activeSelf())
      now = widget->timeText->text;
    if (!now.empty() && (seen.empty() || seen.back() != now)) seen.push_back(now);
  }
};

// The class screen's alerts, each change once.
struct AlertWatch : engine::Component {
  RowerTrainingUI* screen = nullptr;
  std::vector<int> types;
  int lastSteps = -1;
  std::vector<std::string> stepTargets;  // the target text at each step's start
  void Update() override {
    if (!screen || !screen->scrollAlert || !screen->scrollAlert->activeSelf()) return;
    int t = static_cast<int>(screen->alertType);
    if (types.empty() || types.back() != t) types.push_back(t);
  }
};

TEST_F(RowingTest, AThreeStepClassPromptsEachChangeSendsEachLevelOnceAndEndsAtItsLength) {
  engine::Log::SetEcho(getenv("ROWING_ECHO") != nullptr);
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  // The rower holds 23 strokes a minute: one off the first step's 22, three under the second's
  // 26 and three over the last one's 20.
  ASSERT_NO_FATAL_FAILURE(SignInAsRower(services, 200, 23));
  UIManager::instance->ShowPage(UIPageType::Workout);
  auto catalogue = [] { return WorkoutUI::Instance ? WorkoutUI::Instance->workoutCatalogPanel : nullptr; };
  auto detail = [] { return WorkoutUI::Instance ? WorkoutUI::Instance->workoutDetailPanel : nullptr; };
  ASSERT_TRUE(loop().RunUntil([&] { return catalogue() && catalogue()->rebuilds >= 2 && catalogue()->_workoutClassItems.size() == 1; }, 10));
  ASSERT_TRUE(catalogue()->_workoutClassItems[0]->button->Click());
  ASSERT_TRUE(loop().RunUntil([&] { return detail() && detail()->gameObject()->activeSelf() && detail()->planBuilt; }, 10));
  ASSERT_EQ(detail()->GetDetailCount(1), 1);
  ASSERT_TRUE(detail()->_workoutClassDetailItems[1][0]->button->Click());
  CountDownWatch* counts = nullptr;
  AlertWatch* alerts = nullptr;
  RowerTrainingUI* screen = nullptr;
  auto prior = RideComposition::onBuilt;
  RideComposition::onBuilt = [&](RideComposition& ride) {
    if (prior) prior(ride);
    counts = ride.gameObject()->AddComponent<CountDownWatch>();
    if (auto* go = ride.gameObject()->Find("CountDown")) counts->widget = go->GetComponent<CountDownAnim>();
    alerts = ride.gameObject()->AddComponent<AlertWatch>();
  };
  auto* go = detail()->workoutMusicTrainingView->startButton;
  ASSERT_TRUE(loop().RunUntil([&] { return engine::ui::EventSystem::WhyNotClickable(go->gameObject()).empty(); }, 10));
  ASSERT_TRUE(go->Click());
  ASSERT_TRUE(loop().RunUntil(
      [&] {
        auto* ui = GameUIControl::instance;
        screen = ui && ui->rowerTrainingUI ? ui->rowerTrainingUI->GetComponent<RowerTrainingUI>() : nullptr;
        return InScene(SceneFlow::kRowingScene) && screen && screen->setUp();
      },
      40))
      << "the rowing class did not start";
  RideComposition::onBuilt = prior;
  ASSERT_EQ(GameController::manager->CurMatchType(), MatchType::RowMusicWorkout);
  EXPECT_TRUE(GameUIControl::instance->rowerTrainingUI->activeSelf());
  EXPECT_FALSE(GameUIControl::instance->freeRowGameUI->activeSelf());
  if (counts && !counts->widget) counts->widget = screen->countDown;
  alerts->screen = screen;
  ASSERT_TRUE(loop().RunUntil([&] { return screen->classStarted; }, 20));
  auto* sim = engine::sim::SimBluetooth::Instance();
  BikeManager* bm = BikeManager::manager;
  // The first step: its level went to the machine once; the steps' rows name their postures.
  ASSERT_TRUE(loop().RunUntil([&] { return sim->ResistanceCommands(kSimRower) >= 1; }, 10));
  EXPECT_EQ(screen->typeText->text, Tr("直臂半程划船"));
  EXPECT_EQ(screen->targetStrokeRateText->text, "/22 SPM");
  EXPECT_EQ(screen->resistanceText->text, "Low resistance");  // 100 W
  ASSERT_EQ(screen->leftUI->detailItemList.size(), 3u);
  EXPECT_EQ(screen->leftUI->detailItemList[1]->strokeRateText->text, "26 SPM");
  // Mid-way through the second step the link drops for 3 s: the level goes again once it is back.
  ASSERT_TRUE(loop().RunUntil([&] { return bm->primaryBike->StrokeRateTime() >= 80; }, 200));
  EXPECT_EQ(sim->ResistanceCommands(kSimRower), 2);
  EXPECT_EQ(screen->curStrokeRateText->text, "23");
  EXPECT_EQ(screen->leftUI->curStepText->text, "Course break (2/3)");
  EXPECT_EQ(screen->resistanceText->text, "Medium resistance");  // 150 W
  sim->DropLink(kSimRower, 3.0);
  ASSERT_TRUE(loop().RunUntil([&] { return sim->ResistanceCommands(kSimRower) == 3; }, 30));
  EXPECT_EQ(TrainingMan::Instance()->StepIndex(), 1);
  // The class ends by itself at its length, on the result page with its score.
  ASSERT_TRUE(loop().RunUntil([] { return GameUIControl::instance && GameUIControl::instance->isShowGameResult; }, 300));
  EXPECT_GE(bm->primaryBike->StrokeRateTime() + TrainingMan::Instance()->skipedTime, 180 - 1);
  EXPECT_EQ(sim->ResistanceCommands(kSimRower), 4);  // one per step, and one after the drop
  // 100, 150 and 200 W on levels 1 to 25: the low, middle and high bands, the middle one again
  // after the drop.
  EXPECT_EQ(screen->levelsSent, (std::vector<int>{5, 13, 13, 21}));
  EXPECT_EQ(sim->ResistanceLevel(kSimRower), 21);
  // The start card (4 s), 3-2-1-GO, then each change announced once with a count of 4.
  ASSERT_GE(counts->seen.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(counts->seen.begin(), counts->seen.begin() + 5),
            (std::vector<std::string>{"card 22 01:00", "3", "2", "1", "GO"}));
  EXPECT_EQ(std::count(counts->seen.begin(), counts->seen.end(), "card 26 01:00"), 1);
  EXPECT_EQ(std::count(counts->seen.begin(), counts->seen.end(), "card 20 01:00"), 1);
  EXPECT_EQ(std::count(counts->seen.begin(), counts->seen.end(), "4"), 2);
  // Alerts by stroke rate: Perfect on the first step, Up on the second, Reduce on the last.
  EXPECT_EQ(alerts->types, (std::vector<int>{1, 4, 3}));
  EXPECT_EQ(screen->startAnimations, 1);
  auto* panel = GameUIControl::instance->gameResultUI->gameObject()->FindDeep("FreeRowResultUI");
  ASSERT_NE(panel, nullptr);
  auto* result = panel->GetComponent<FreeRowResultUI>();
  EXPECT_TRUE(result->scoreObj->activeSelf());
  EXPECT_EQ(result->scoreText->text, std::to_string(ScoreManager::Current()->GetTotalScore()));
  EXPECT_GT(ScoreManager::Current()->GetTotalScore(), 0);
  EXPECT_EQ(result->gameNameText->text, "End training(Row basics)");
}

}  // namespace
}  // namespace quorin::app
