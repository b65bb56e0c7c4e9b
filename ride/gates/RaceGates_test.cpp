/*
 * Tests the race gates from the parts up to the whole: the width table of GateDoors alone, the
 * countdown of a bare OriginPoint on a hand-set clock, then both gates in a simulated ride over
 * fixture roads. RideClock follows the main loop's time, so race progress depends on the frames
 * run and not on the wall clock. What the gates draw is read back as boxes gathered by WorldView.
 */
#include "ride/gates/RaceGates.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/render/Camera.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/driver/RideTestSupport.h"
#include "ride/routes/FixtureWorld.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

class RaceGatesTest : public quorin::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    RideClock::Set([] { return ridetest::kLocalEpoch + static_cast<int64_t>(engine::MainLoop::Get().Time() * 1000); });
  }
  void TearDown() override {
    root.reset();
    RideClock::Set(nullptr);
    engine::Log::SetEcho(true);
    EngineTest::TearDown();
  }
  std::shared_ptr<engine::GameObject> root;
  ridetest::FakeSession session;
  ridetest::FakeDevices devices;
};

TEST(GateDoors, DoorByRoadWidth) {
  // Limits are strict: 6 m is no longer below 6, so it takes door 1 and marking 1. At 120 m the
  // door stays 2, but no marking threshold (6, 8, 100) lies above the width, hence -1.
  struct { float width; int door; int line; } cases[] = {{5, 0, 0}, {6, 1, 1}, {7, 1, 1}, {8, 2, 2}, {120, 2, -1}};
  for (auto c : cases) {
    GateDoors d;
    d.SwitchDoorByWidth(c.width);
    EXPECT_EQ(d.door, c.door) << c.width;
    EXPECT_EQ(d.line, c.line) << c.width;
  }
}

TEST(OriginPointCountDown, DigitsAndBlinkingLight) {
  OriginPoint gate;
  int64_t now = 1'000'000'000;
  gate.serverTimeMs = [&] { return now; };
  gate.start_at = 1'000'200;
  // 125.2 s left rounds to 125 s, shown as 02:05.
  now = gate.start_at * 1000 - 125'200;
  gate.CountDown();
  EXPECT_EQ(gate.digits, (std::array<int, 4>{0, 2, 0, 5}));
  now = gate.start_at * 1000 - 125'600;  // to the nearest second
  gate.CountDown();
  EXPECT_EQ(gate.digits, (std::array<int, 4>{0, 2, 0, 6}));
  now = gate.start_at * 1000 - 125'200;
  gate.CountDown();
  bool light = gate.isLight;
  now += 400;  // same second: the light stays
  gate.CountDown();
  EXPECT_EQ(gate.isLight, light);
  // 124.8 s left still rounded to 125; now 124.1 s rounds to 124, and the change of second flips
  // the light.
  now += 700;
  gate.CountDown();
  EXPECT_NE(gate.isLight, light);
  // The extra 1000 ms covers the integer division, which cuts up to 999 ms: here 6000.1 s are
  // left, so 100 minutes show and digits[0] is 10, not wrapped to 0.
  gate.start_at = (now + 6'001'000) / 1000;  // 100 minutes: the tens digit goes past 9
  gate.CountDown();
  EXPECT_EQ(gate.digits[0], 10);
  now = gate.start_at * 1000 + 1;
  gate.CountDown();
  EXPECT_EQ(gate.digits, (std::array<int, 4>{0, 0, 0, 0}));
}

TEST_F(RaceGatesTest, GatesStandOnTheCourseAndLeaveTheRidersRouteAlone) {
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  root = engine::GameObject::Create("Ride");
  BikeManager* bm = root->AddComponent<BikeManager>();
  bm->routeNet = world.net;
  bm->session = &session;
  bm->devices = &devices;
  bm->matchType = MatchType::Match;
  bm->user.id = 1001;
  bm->user.weight = 70;
  // An event's route: its lines and directions, ridden 10 times over.
  for (int lap = 0; lap < 10; ++lap)
    bm->predefinedLines.insert(bm->predefinedLines.end(), {1, 2, 1, 2});
  bm->routeDirs = {true, true, true, true};
  devices.power = 320;
  loop().RunFrame(1 / 60.0);
  ASSERT_TRUE(bm->finishInit);
  MBike* own = bm->primaryBike;
  // A copy taken before the gates exist, compared later to prove that placing the finish leaves
  // the rider's route overrides unchanged.
  const auto overridesBefore = own->OverWriteRouteMatrix;

  // A race of one road's list that runs past its end: the finish lies on the road that follows
  // for the rider.
  float L1 = world.road(1)->totalDistance();
  auto follow = own->GetNextRoute(1, true);
  ASSERT_GT(follow.first, 0);
  float extra = world.road(follow.first)->totalDistance() / 2;
  // The list holds road 1 alone, so the finish must spill over by extra: with roads of 1000 m and
  // 400 m the race is 1200 m long and ends 200 m into the second.
  RaceCourse course{{1}, {true}, 0, L1 + extra, 0};
  auto gates = engine::GameObject::Create("Gates", root.get());
  auto* start = gates->AddComponent<OriginPoint>();
  auto* finish = gates->AddComponent<FinalPoint>();
  start->driver = finish->driver = bm;
  start->course = finish->course = [&] { return std::optional<RaceCourse>(course); };
  auto picture = std::make_shared<engine::Texture2D>(engine::Image(4, 4, {200, 20, 20, 255}), "arch");
  raceArchPicture = [&] { return picture; };
  auto cameraObject = engine::GameObject::Create("Camera");
  auto* camera = cameraObject->AddComponent<engine::render::Camera>();
  auto boxes = [&] {
    std::vector<engine::render::WorldBox> out;
    engine::render::WorldView::CollectBoxes(*camera, out);
    return out;
  };
  // An arch of two posts beside the road and the beam across it carrying the sponsor's picture.
  auto expectArch = [&](const std::vector<engine::render::WorldBox>& arch, engine::Vector3 at, float width) {
    ASSERT_EQ(arch.size(), 3u);
    for (int i : {0, 1}) {
      // Height is left out, so this is the post's ground distance from the gate's position: for a
      // 7 m road it must lie between 3.8 and 5.5 m.
      engine::Vector3 d = arch[i].centre - at;
      EXPECT_GT(std::hypot(d.x, d.z), width / 2 + 0.3f) << "a post beside the road";
      EXPECT_LT(std::hypot(d.x, d.z), width / 2 + 2) << "a post beside the road";
      EXPECT_EQ(arch[i].picture, nullptr);
    }
    EXPECT_GT(arch[2].half.x * 2, width) << "the beam spans the road";
    EXPECT_GT(arch[2].centre.y - arch[2].half.y, at.y + 4) << "high above the riders";
    EXPECT_EQ(arch[2].picture, picture);
  };
  loop().RunFrame(1 / 60.0);
  EXPECT_TRUE(start->visible);
  {
    // The start gate's arch, and its countdown under the beam: a plate, the four digits as the
    // countdown shows them, and the light.
    auto all = boxes();
    // Three boxes for the arch and six for the display: index 3 is the plate, 4 to 7 the digits, 8
    // the light. The finish adds none before it appears.
    ASSERT_EQ(all.size(), 9u);
    expectArch({all.begin(), all.begin() + 3}, start->position, world.road(1)->roadWidth);
    const engine::render::WorldBox& beam = all[2];
    for (size_t i = 3; i < 9; ++i) EXPECT_LT(all[i].centre.y + all[i].half.y, beam.centre.y) << "under the beam";
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(all[4 + i].picture, GateDigitPicture(start->digits[i])) << "digit " << i;
    EXPECT_EQ(all[8].glow, start->isLight);
    EXPECT_EQ(GateDigitPicture(12), GateDigitPicture(2));  // past 9 the strip repeats
  }
  EXPECT_EQ(start->doors.door, world.road(1)->roadWidth < 6 ? 0 : world.road(1)->roadWidth < 8 ? 1 : 2);
  EXPECT_FALSE(finish->appeared);
  EXPECT_FALSE(finish->resting()) << "watches the distance until the gate appears";

  // The limit is 7200 frames, 120 s of simulated time, so a gate that fails to appear ends the
  // test instead of hanging it.
  int frames = 0;
  while (!finish->appeared && frames++ < 60 * 120) loop().RunFrame(1 / 60.0);
  ASSERT_TRUE(finish->appeared);
  EXPECT_FALSE(finish->resting());
  loop().RunFrame(1 / 60.0);
  EXPECT_TRUE(finish->resting()) << "nothing to watch once it appeared";
  EXPECT_GT(bm->statsData.AccumulateDistance(), 0.1f * course.distance);
  EXPECT_LT(bm->statsData.AccumulateDistance(), 0.1f * course.distance + 15);
  EXPECT_EQ(finish->finishRoad, follow.first);
  EXPECT_NEAR(finish->finishDistance, extra, 0.01);
  EXPECT_TRUE(finish->visible);
  EXPECT_EQ(own->OverWriteRouteMatrix, overridesBefore);
  // The start gate hides once a tenth of the race is ridden; the finish's arch stands.
  loop().RunFrame(1 / 60.0);
  EXPECT_FALSE(start->visible);
  // expectArch wants exactly three boxes, so this also proves that the start gate's arch and
  // display are gone.
  expectArch(boxes(), finish->position, world.road(follow.first)->roadWidth);
  // No frame runs before boxes() is called again, so the picture has to be looked up when boxes
  // are gathered. Clearing the global also drops a lambda that refers to this test's local
  // picture.
  raceArchPicture = nullptr;
  EXPECT_EQ(boxes().at(2).picture, nullptr) << "no sponsor: the beam in its colour";
  engine::GameObject::DestroyImmediate(gates.get());
  EXPECT_TRUE(boxes().empty()) << "the arches go with their gates";

  // Within the list: start distance and direction count.
  RaceCourse back{{1}, {false}, 600, 250, 0};
  // Ridden backwards from 600 m, a race of 250 m ends at 600 - 250 = 350 m. That lies within the
  // list, so no following road is asked for and nextRoute can be null.
  auto place = FinishPlace(*world.net, back, nullptr);
  EXPECT_EQ(place.first, 1);
  EXPECT_NEAR(place.second, 350, 0.01);
}

}  // namespace
}  // namespace quorin
