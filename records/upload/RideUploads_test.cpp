// The in-ride display's finish check and summary through the real record upload: a ride on the
// fixture world with its driver, its display and RideUploads as the app joins them.
#include "records/upload/RideUploads.h"

#include <gtest/gtest.h>

#include <regex>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "net/api/ResultApi.h"
#include "ride/bike/FixRouteControl.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/driver/RideTestSupport.h"
#include "ride/hud/GameUIControl.h"
#include "ride/routes/FixtureWorld.h"
#include "shell/GameController.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

class RideUploadsTest : public quorin::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    RideClock::Set([] { return ridetest::kLocalEpoch + static_cast<int64_t>(engine::MainLoop::Get().Time() * 1000); });
    world = std::make_unique<fixtures::FixtureWorld>();
    ASSERT_TRUE(world->ok()) << world->error;
    gcRoot = engine::GameObject::Create("GameController");
    gc = gcRoot->AddComponent<GameController>();
    gc->SetCurMatchTypeDirectly(MatchType::FreeRide);
    gc->userInfo.FTP = 250;
    root = engine::GameObject::Create("Ride");
    bm = root->AddComponent<BikeManager>();
    bm->routeNet = world->net;
    bm->session = &session;
    bm->devices = &devices;
    bm->record = &record;
    bm->matchType = MatchType::FreeRide;
    bm->spawnBots = false;
    bm->user.id = 7;
    bm->user.weight = 70;
    bm->predefinedLines = {1, 2, 1, 2, 1, 2};
    bm->routeDirs = std::vector<bool>(6, true);
    devices.cadence = 85;
    uploads = std::make_unique<RideUploads>();
    uploads->freeRideLid = "lid-3";
    GameUIControl::uploads = uploads.get();
    ui = root->AddComponent<GameUIControl>();
    ui->toast = [this](const std::string& t, const std::string& second, float, int) {
      toasts.push_back(t + "|" + second);
    };
    ui->storeManifest = [] { return true; };
    loop().RunFrame(1 / 60.0);
    ASSERT_TRUE(bm->primaryBike);
  }
  void TearDown() override {
    GameUIControl::uploads = nullptr;
    if (root) engine::GameObject::DestroyImmediate(root.get());
    root.reset();
    uploads.reset();
    gcRoot.reset();
    world.reset();
    ResultApi::resultHooks = {};
    RideClock::Set(nullptr);
    engine::Log::SetEcho(true);
    EngineTest::TearDown();
  }

  std::unique_ptr<fixtures::FixtureWorld> world;
  std::shared_ptr<engine::GameObject> gcRoot, root;
  GameController* gc = nullptr;
  BikeManager* bm = nullptr;
  GameUIControl* ui = nullptr;
  ridetest::FakeSession session;
  ridetest::FakeDevices devices;
  ridetest::FakeRecord record;
  std::unique_ptr<RideUploads> uploads;
  std::vector<std::string> toasts;
};

TEST_F(RideUploadsTest, AFreeRideEndsByItselfWhenItsRouteIsRidden) {
  float route = 0;
  uploads->finishGoals = [&route](RecordUploadMan::FinishInputs& in) { in.goalDistance = route; };
  // No route length known: the ride never ends by itself, whatever it covers.
  auto goals = std::move(uploads->finishGoals);
  devices.power = 250;
  loop().RunFor(20);
  float ridden = bm->primaryBike->AccumulateDistance();
  ASSERT_GT(ridden, 60);
  EXPECT_TRUE(toasts.empty());
  EXPECT_EQ(gc->CurMatchType(), MatchType::FreeRide);

  // A route ending 40 m ahead: the congratulation once, the route result built, then Relax.
  uploads->finishGoals = goals;
  route = ridden + 40;
  int64_t start = bm->startRidingTime;
  loop().RunFor(15);
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(gc->CurMatchType(), MatchType::Relax);
  EXPECT_TRUE(uploads->man.activityFinish);
  EXPECT_TRUE(gc->freeRideTip197);
  // The display shows the ride's elapsed time at the finish (its own server clock).
  ASSERT_GT(start, 0);
  EXPECT_GT(ui->totalRidingTime, 20);
  EXPECT_LT(ui->totalRidingTime, 36);
  // The time as minutes, seconds and hundredths after the congratulation (the keys: no tables here).
  EXPECT_TRUE(std::regex_match(toasts[0], std::regex(R"(.*\|.*00:[23]\d\.\d\d)"))) << toasts[0];
  EXPECT_DOUBLE_EQ(uploads->man.recordRidingTime, uploads->man.totalRidingTime);
  ASSERT_FALSE(gc->FreeRideResult.empty());
  auto result = nlohmann::json::parse(gc->FreeRideResult);
  EXPECT_EQ(result["lid"], "lid-3");
  EXPECT_GT(result["totalDistance"].get<double>(), route);
  EXPECT_NEAR(result["time"].get<double>(), ui->totalRidingTime, 1e-3);
  EXPECT_EQ(result["startRidingTime"], start);
  // Riding on does not complete the route a second time.
  loop().RunFor(5);
  EXPECT_EQ(toasts.size(), 1u);
}

// The finish runs the action handed to the check that reached the goal, once: not one handed to
// an earlier check, nor one handed to a later check.
TEST_F(RideUploadsTest, TheFinishRunsTheActionOfTheCheckThatReachedTheGoal) {
  float route = 1e9f;
  uploads->finishGoals = [&route](RecordUploadMan::FinishInputs& in) { in.goalDistance = route; };
  devices.power = 250;
  loop().RunFor(5);
  ASSERT_FALSE(uploads->ActivityFinish());
  std::vector<std::string> ran;
  const std::function<void()> early = [&ran] { ran.push_back("early"); };
  const std::function<void()> reached = [&ran] { ran.push_back("reached"); };
  const std::function<void()> late = [&ran] { ran.push_back("late"); };
  uploads->CheckFinish(early);
  EXPECT_TRUE(ran.empty());
  route = 1;
  uploads->CheckFinish(reached);
  uploads->CheckFinish(late);
  EXPECT_EQ(ran, std::vector<std::string>{"reached"});
  EXPECT_TRUE(uploads->ActivityFinish());
  // The display shows the time the check fixed.
  EXPECT_EQ(ui->totalRidingTime, static_cast<float>(uploads->man.totalRidingTime));
}

TEST_F(RideUploadsTest, TheSummaryCarriesTheRidesPowerBestsAndAngles) {
  devices.power = 200;
  loop().RunFor(6 * 60 + 5);
  uploads->man.InitRidingRecord("2025-12-18 09:00", bm->startRidingTime, "/tmp/MATCH_7-x-log.st");
  auto j = nlohmann::json::parse(uploads->man.GenerateRidingRecordString());
  // A steady 200 W fills the 5 s, 1 min and 5 min windows; 20 min is never filled.
  EXPECT_NEAR(j["avgPower5sec"].get<double>(), 200, 1);
  EXPECT_NEAR(j["avgPower1min"].get<double>(), 200, 1);
  EXPECT_NEAR(j["avgPower5min"].get<double>(), 200, 1);
  EXPECT_EQ(j["avgPower20min"].get<double>(), -1);
  EXPECT_EQ(j["lid"], "lid-3");
  EXPECT_EQ(j["FTP"].get<double>(), 250);
  EXPECT_EQ(j["type"], 12);  // a free ride on a bicycle
  for (const char* angle : {"avgRightStartAngle", "avgLeftEndPeakAngle"}) EXPECT_TRUE(j.contains(angle)) << angle;
  EXPECT_GT(j["totalDistance"].get<double>(), 1000);
  EXPECT_TRUE(j["bleInfo"].is_array());
  // The race body's fill-in counts from this ride's start, not from 0.
  api::RaceResultInputs in = ResultApi::RaceInputs(MatchType::Match);
  EXPECT_EQ(in.startRidingTime, bm->startRidingTime);
}

}  // namespace
}  // namespace quorin
