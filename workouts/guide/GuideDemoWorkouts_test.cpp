/*
 * Runs the guide's Init against the registered demo files and checks the records that land in the
 * store. The fixture sets up the parser instance, the loader table and the store anew for each
 * test, since all three are reached through process-wide state. The tests cover a full load, a
 * reload with two broken files, and the choice of class by flywheel.
 */
#include "workouts/guide/GuideDemoWorkouts.h"

#include <gtest/gtest.h>

#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
#include "home/guide/GuideManager.h"
#include "shell/Resources.h"
#include "testing/EngineTest.h"
#include "workouts/model/TrainingMan.h"

namespace quorin {
namespace {

class GuideDemoWorkoutsTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    // With an instance set, the store parses with this fixture's library and not with its own
    // static one.
    TrainingMan::SetInstance(&tm);
    GuideManager::demoLoaders.clear();
    // Assigning an empty store drops the records of an earlier test, while references from Get
    // stay valid.
    GuideDemoWorkouts::Get() = {};
    GuideDemoWorkouts::RegisterFiles();
    GuideDemoWorkouts::RegisterLoaders();
  }
  void TearDown() override {
    GuideManager::demoLoaders.clear();
    GuideDemoWorkouts::Get() = {};
    // The instance must be cleared before the fixture goes, as it points at the member tm.
    TrainingMan::SetInstance(nullptr);
    EngineTest::TearDown();
  }
  TrainingMan tm;
};

TEST_F(GuideDemoWorkoutsTest, InitLoadsEveryDemoWorkoutAndClassWithTheGuideCourse) {
  GuideManager gm;
  // Init returns the paths that did not load, so one comparison covers both the failure and the
  // successes.
  std::vector<std::string> failed = gm.Init();
  // The demo route has no store of its own here; the seven others load.
  EXPECT_EQ(failed, std::vector<std::string>{"Guide/Activity/China/bikeFreeRide"});
  auto& d = GuideDemoWorkouts::Get();
  struct Row {
    WorkoutPtr w;
    int length;
  };
  // Lengths are the sums of the files' steps.
  for (auto [w, length] : std::vector<Row>{{d.normalWorkoutInfo, 200},
                                           {d.ftpWorkoutInfo, 1200},
                                           {d.ergWorkoutInfo, 780},
                                           {d.musicWorkoutPostureInfo, 720},
                                           {d.musicWorkoutScoreInfo, 360},
                                           {d.musicWorkoutLiveInfo, 240},
                                           {d.musicWorkoutDeadInfo, 240}}) {
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->cid, 8888) << w->name;
    EXPECT_EQ(w->duration, length) << w->name;
    EXPECT_FALSE(w->stepList.empty());
  }
  // The first workout's middle step: 65 % of FTP at 85 rpm, from 60 s to 140 s.
  const auto& mid = *d.normalWorkoutInfo->stepList[1];
  EXPECT_FLOAT_EQ(mid.targetPower, 65.f);
  EXPECT_FLOAT_EQ(mid.targetCadence, 85.f);
  // The end time counts from the start of the workout: 60 s of warm-up plus this step's 80 s.
  EXPECT_EQ(mid.endTime, 140);
  // The guide's first workout ends after the last tip of its step file (161 s of pedalling).
  EXPECT_GT(d.normalWorkoutInfo->duration, 161);
  // Each Init makes new records.
  auto before = d.normalWorkoutInfo;
  // The copy in `before` keeps the old record alive, so the new one cannot share its address and
  // the comparison is sound.
  gm.Init();
  EXPECT_NE(d.normalWorkoutInfo, before);
}

TEST_F(GuideDemoWorkoutsTest, AMalformedOrMissingFileKeepsTheRecordHeldAndTheOthersLoad) {
  GuideManager gm;
  gm.Init();
  auto& d = GuideDemoWorkouts::Get();
  auto ftp = d.ftpWorkoutInfo;
  auto score = d.musicWorkoutScoreInfo;
  // The two faults stop at different points: this text is valid JSON that the workout parser
  // refuses for want of steps, the next one is cut off and fails as JSON.
  Resources::SetText("Guide/Activity/China/bikeFTP", R"({"wid": 1, "name": "no steps"})");
  Resources::SetText("Guide/Activity/China/spinScore", "[1, 2");
  std::vector<std::string> failed = gm.Init();
  EXPECT_EQ(failed, (std::vector<std::string>{"Guide/Activity/China/bikeFTP",
                                              "Guide/Activity/China/spinScore",
                                              "Guide/Activity/China/bikeFreeRide"}));
  // These compare pointers: the very records from the first Init must still be held, not equal
  // copies.
  EXPECT_EQ(d.ftpWorkoutInfo, ftp);
  EXPECT_EQ(d.musicWorkoutScoreInfo, score);
  ASSERT_NE(d.ergWorkoutInfo, nullptr);
  EXPECT_EQ(d.ergWorkoutInfo->cid, 8888);
}

TEST_F(GuideDemoWorkoutsTest, TheDemoClassFollowsTheFlywheel) {
  GuideManager gm;
  gm.Init();
  auto& d = GuideDemoWorkouts::Get();
  EXPECT_EQ(d.MusicWorkoutFor(DeviceFlywheel::LiveFly), d.musicWorkoutLiveInfo);
  EXPECT_EQ(d.MusicWorkoutFor(DeviceFlywheel::DeadFly), d.musicWorkoutDeadInfo);
  EXPECT_EQ(d.MusicWorkoutFor(DeviceFlywheel::Empty), d.musicWorkoutDeadInfo);
  EXPECT_NE(d.musicWorkoutLiveInfo, d.musicWorkoutDeadInfo);
  auto hubGo = engine::GameObject::Create("BLE");
  auto* hub = hubGo->AddComponent<BLEBridge>();
  // GetMusicWorkout reads the flywheel through BLEBridge::manager, so the live class comes back
  // only if this component has become the manager.
  hub->deviceFlywheel = DeviceFlywheel::LiveFly;
  EXPECT_EQ(d.GetMusicWorkout(), d.musicWorkoutLiveInfo);
  // The store is not reloaded here; the choice is made afresh at each call.
  hub->deviceFlywheel = DeviceFlywheel::Empty;
  EXPECT_EQ(d.GetMusicWorkout(), d.musicWorkoutDeadInfo);
}

}  // namespace
}  // namespace quorin
