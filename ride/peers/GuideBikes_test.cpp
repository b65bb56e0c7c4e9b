/*
 * Runs a BikeManager on a fixture world and checks the guide bikes it makes: one match guide ahead
 * of or behind the rider, and four music guides. The fixture hands the manager a fake session and
 * fake devices, then runs the loop so that each test starts with the rider already moving. The
 * tests call the manager's spawning methods directly and read the results back from it. They step
 * the loop only where a bike has to move or a removal has to finish.
 */
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "ride/bike/FixRouteControl.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/driver/RideTestSupport.h"
#include "ride/routes/FixtureWorld.h"
#include "shell/GameController.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

class GuideBikesTest : public quorin::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    // Ride time comes from the loop's time, in milliseconds: 20 s into the loop reads kLocalEpoch
    // + 20000. How fast the test machine runs does not enter into it.
    RideClock::Set([] { return ridetest::kLocalEpoch + static_cast<int64_t>(engine::MainLoop::Get().Time() * 1000); });
    world = std::make_unique<fixtures::FixtureWorld>();
    // A fatal failure here leaves SetUp at once and gtest skips the test body, but TearDown still
    // runs, with root empty.
    ASSERT_TRUE(world->ok()) << world->error;
    root = engine::GameObject::Create("Ride");
    bm = root->AddComponent<BikeManager>();
    bm->routeNet = world->net;
    bm->session = &session;
    bm->devices = &devices;
    bm->matchType = MatchType::FreeRide;
    bm->spawnBots = false;
    bm->user.id = 1001;
    bm->user.weight = 70;
    bm->user.equipmentDict["bicycle"].eid = "E10002";
    bm->predefinedLines = {1, 2, 1, 2};
    // One direction for each entry of predefinedLines; the two lists have equal length.
    bm->routeDirs = {true, true, true, true};
    devices.power = 200;
    loop().RunFor(20);  // under way
  }
  void TearDown() override {
    // The manager under root was given the world's net, so root is let go before the world.
    root.reset();
    world.reset();
    // The clock is static and would otherwise carry this fixture's lambda into later tests.
    RideClock::Set(nullptr);
    engine::Log::SetEcho(true);
    EngineTest::TearDown();
  }
  std::unique_ptr<fixtures::FixtureWorld> world;
  ridetest::FakeSession session;
  ridetest::FakeDevices devices;
  std::shared_ptr<engine::GameObject> root;
  BikeManager* bm = nullptr;
};

TEST_F(GuideBikesTest, MatchGuideRidesBesideTheRiderWithItsOwnEquipment) {
  bm->MakeGuideMatchPlayer(Utils::WindBreakState::None);
  EXPECT_EQ(bm->windBreakBike, nullptr);

  MBike* own = bm->primaryBike;
  // Read before the spawn with no frame in between, so the guide's starting place can be compared
  // with it directly.
  float at = own->CurrentDistance();
  bm->MakeGuideMatchPlayer(Utils::WindBreakState::Ahead);
  MBike* guide = bm->windBreakBike;
  ASSERT_NE(guide, nullptr);
  EXPECT_EQ(guide->bikeID, BikeManager::kMatchGuideId);
  EXPECT_EQ(guide->userInfo.nickname, "Rarizoro");
  EXPECT_NEAR(guide->CurrentDistance(), at + 3, 0.3);

  // The guide's record is its own: dressing it leaves the rider's equipment alone.
  guide->userInfo.equipmentDict["bicycle"].eid = "E10003";
  EXPECT_EQ(bm->user.equipmentDict["bicycle"].eid, "E10002");
  EXPECT_EQ(own->userInfo.equipmentDict["bicycle"].eid, "E10002");

  // It rides exactly like the rider and keeps its place ahead.
  loop().RunFor(15);
  EXPECT_EQ(guide->Power(), own->Power());
  // Distances can be compared only on the same route, so a mismatch stops the test before the gap
  // is computed.
  ASSERT_EQ(guide->Tracker()->route, own->Tracker()->route);
  float gap = guide->CurrentDistance() - own->CurrentDistance();
  EXPECT_GT(gap, 1);
  EXPECT_LT(gap, 5);

  bool done = false;
  bm->DeleteMatchGuideBike([&] { done = true; });
  // Removal reports through the callback, possibly some frames later. The loop gets at most 300
  // frames, which is 5 s, and stops as soon as done is set.
  for (int i = 0; i < 300 && !done; ++i) loop().RunFrame(1 / 60.0);
  EXPECT_TRUE(done);
  EXPECT_EQ(bm->GetPlayerById(BikeManager::kMatchGuideId), nullptr);
  EXPECT_EQ(bm->windBreakBike, nullptr);

  // Follow starts 3 m behind.
  at = own->CurrentDistance();
  bm->MakeGuideMatchPlayer(Utils::WindBreakState::Follow);
  ASSERT_NE(bm->windBreakBike, nullptr);
  EXPECT_NEAR(bm->windBreakBike->CurrentDistance(), at - 3, 0.3);
}

// Riding backward, "forward along the travel" is a smaller distance: at 120 m the guide ahead
// starts at 117 m, the one behind at 123 m.
TEST_F(GuideBikesTest, MatchGuideOfARiderRidingBackward) {
  MBike* own = bm->primaryBike;
  FixRouteControl* c = own->bikeController;
  c->direction = false;
  c->startDistance = 120;
  c->ResetPosition(true, 1, false);
  ASSERT_FALSE(own->Direction());
  ASSERT_NEAR(own->CurrentDistance(), 120, 1e-3);
  bm->MakeGuideMatchPlayer(Utils::WindBreakState::Ahead);
  ASSERT_NE(bm->windBreakBike, nullptr);
  EXPECT_NEAR(bm->windBreakBike->CurrentDistance(), 117, 0.05);
  EXPECT_FALSE(bm->windBreakBike->Direction());
  EXPECT_EQ(bm->windBreakBike->bikeController->guideRimColor.g, 1);  // green ahead
  // Unlike DeleteMatchGuideBike above, this removal is expected to take effect at once: the next
  // line checks it without running a frame.
  bm->RemovePlayer(BikeManager::kMatchGuideId, true);
  ASSERT_EQ(bm->windBreakBike, nullptr);
  c->startDistance = 120;
  c->ResetPosition(true, 1, false);
  bm->MakeGuideMatchPlayer(Utils::WindBreakState::Follow);
  ASSERT_NE(bm->windBreakBike, nullptr);
  EXPECT_NEAR(bm->windBreakBike->CurrentDistance(), 123, 0.05);
  EXPECT_EQ(bm->windBreakBike->bikeController->guideRimColor.r, 1);  // red behind
}

TEST_F(GuideBikesTest, MusicGuidesFormTheLocalNearbyList) {
  auto gcRoot = engine::GameObject::Create("GameController");
  GameController* gc = gcRoot->AddComponent<GameController>();
  bm->MakeGuideMusicWorkoutPlayer();
  // The music guides are known riders (the lists show their names); the match guide is not.
  sync_messages::UserInfo known;
  ASSERT_TRUE(gc->TryGetUser(BikeManager::kMusicGuideId + 2, known));
  EXPECT_EQ(known.nickname, "Rarizoro 2");
  for (uint32_t n = 0; n < 4; ++n) ASSERT_NE(bm->GetPlayerById(BikeManager::kMusicGuideId + n), nullptr) << n;
  // The rider's index in the list of five falls as the streak grows: 0 gives the last place, 80
  // the first. The closing 20 comes after 80, so the rider must also drop back when the streak
  // shrinks.
  struct { int streak; int riderAt; } cases[] = {{0, 4}, {45, 2}, {80, 0}, {20, 3}};
  for (auto c : cases) {
    bm->context.stableCount = c.streak;
    bm->SimulateMusicWorkoutGuideBike();
    ASSERT_TRUE(bm->nearByDatas.has_value());
    ASSERT_EQ(bm->nearByDatas->positions_size(), 5);
    EXPECT_EQ(bm->nearByDatas->positions(c.riderAt).id(), 1001u) << c.streak;
    EXPECT_EQ(bm->nearByReceiveTime, bm->LocalNow());
  }
  // The guides ride at the music speed of their place in the list.
  loop().RunFor(5);
  MBike* first = bm->GetPlayerById(BikeManager::kMusicGuideId);
  // Dividing by 3.6 turns km/h into m/s, so 36 km/h would be compared as 10.
  EXPECT_NEAR(first->Speed(), MBike::GetMusicBasicSpeed(0) / 3.6f, 0.5f);
  engine::GameObject::Destroy(gcRoot.get());
  loop().RunFrame(1 / 60.0);
}

}  // namespace
}  // namespace quorin
