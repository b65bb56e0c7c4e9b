/*
 * Checks the route guider on small networks whose links each test adds by hand. The tests read the
 * bike's overrides directly or through GetNextRoute, and imitate riding by setting the tracker's
 * road instead of running the motion. They cover the entries Init writes, the lists it refuses,
 * and a route that passes one road twice.
 */
#include "ride/bike/MBikeRouteGuider.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "ride/bike/BikeTestSupport.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using biketest::Ride;

class RouteGuider : public quorin::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The refused routes log errors on purpose; TearDown turns the echo back on for the tests that
    // follow.
    engine::Log::SetEcho(false);
  }
  void TearDown() override {
    engine::Log::SetEcho(true);
    EngineTest::TearDown();
  }
  // Adds the link one way only, at the end of `from` reached in `dir`; a test that needs the way
  // back has to add it itself.
  static void Link(Ride& ride, int from, bool dir, int to, bool toDir) {
    auto* r = ride.world.road(from);
    (dir ? r->forwardConnections : r->backwardConnections).push_back({ride.world.road(to), toDir});
  }
  static int Key(int id, bool dir) { return RouteNet::RoadEndIndex(id, dir); }
};

TEST_F(RouteGuider, WritesEveryStepBothWaysAndTheRoadsBehindTheStart) {
  Ride ride(12, 10);
  Link(ride, 3, true, 7, false);
  Link(ride, 7, false, 12, true);
  Link(ride, 3, false, 5, false);  // behind the start
  MBike* b = ride.Bike(1001, 0, 1.6f, 5, 3);
  std::string error;
  ASSERT_TRUE(b->routeGuider->Init(b, std::vector<int>{3, 7, 12}, std::vector<bool>{true, false, true}, &error))
      << error;
  std::map<int, int> expected = {
      {Key(3, true), Key(7, false)},  {Key(7, true), Key(3, false)},
      {Key(7, false), Key(12, true)}, {Key(12, false), Key(7, true)},
      {Key(3, false), Key(5, false)}, {Key(5, true), Key(3, true)},
  };
  // The whole map is compared, so an extra entry fails as well. The walk behind the start adds
  // just the pair for roads 3 and 5, as road 5 has no backward link to go on with.
  EXPECT_EQ(b->OverWriteRouteMatrix, expected);
  // A manual choice ends the predefined route.
  b->routeGuider->ManualSetNextRoute(12, true, 4, true);
  EXPECT_TRUE(b->routeGuider->routeList.empty());
  // This is the reverse of the manual choice: (12, true) -> (4, true) also writes (4, false) ->
  // (12, false).
  EXPECT_EQ(b->GetNextRoute(4, false), (std::pair<int, bool>{12, false}));
}

TEST_F(RouteGuider, RefusesForbiddenAndDisconnectedRoutes) {
  Ride ride(12, 10);
  Link(ride, 3, true, 7, true);
  MBike* b = ride.Bike(1001, 0, 1.6f, 5, 3);
  std::string error;
  EXPECT_FALSE(b->routeGuider->Init(b, std::vector<int>{3, 9}, std::vector<bool>{true, true}, &error));
  EXPECT_EQ(error, "FALTAL, SERVER RETURN ERROR ROUTE : 3 - 9");
  // Roads 3 and 7 are linked, so the refusal below can come only from the forbidden end.
  ride.world.net->RouteForbidSet.insert(Key(7, true));
  EXPECT_FALSE(b->routeGuider->Init(b, std::vector<int>{3, 7}, std::vector<bool>{true, true}, &error));
  EXPECT_EQ(error, "FALTAL, ROUTE FORBIDEN");
  EXPECT_FALSE(b->routeGuider->Init(b, std::vector<int>{3, 250}, std::vector<bool>{true, true}, &error));
  // One direction per line: an event's lines given once against its directions repeated (as
  // the driver repeats them) are refused, so the launcher repeats the lines alike.
  EXPECT_FALSE(b->routeGuider->Init(b, std::vector<int>{3, 7}, std::vector<bool>(4, true), &error));
  EXPECT_EQ(error, "FALTAL, ROUTE LIST AND DIRECTIONS DIFFER");
}

TEST_F(RouteGuider, ARoadRiddenTwiceIsRewrittenForTheComingPass) {
  Ride ride(9, 10);
  Link(ride, 4, true, 5, true);
  Link(ride, 5, true, 6, true);
  Link(ride, 5, true, 9, true);
  Link(ride, 6, true, 8, true);
  Link(ride, 8, true, 5, true);
  MBike* b = ride.Bike(1001, 0, 1.6f, 5, 4);
  MBikeRouteGuider& g = *b->routeGuider;
  ASSERT_TRUE(g.Init(b, std::vector<int>{4, 5, 6, 8, 5, 9}, std::vector<bool>(6, true)));
  EXPECT_EQ(b->GetNextRoute(5, true).first, 9);  // the last pass stands at first
  auto ride_to = [&](int road) {
    // Loops as a per-frame caller would. It ends because each step moves nextIdx on to a different
    // road, or to the last index, where the flag is cleared.
    b->bikeController->tracker->route = ride.world.road(road);
    while (g.NeedSetToNextRoute()) g.ConfigNextRoute();
  };
  ride_to(4);
  // Entering road 4 writes steps 0 and 1, so 5 -> 6 replaces the 5 -> 9 left by Init.
  EXPECT_EQ(b->GetNextRoute(5, true).first, 6);
  ride_to(5);
  ride_to(6);
  EXPECT_EQ(b->GetNextRoute(5, true).first, 6);
  ride_to(8);
  // Road 8 is index 3: its step writes 8 -> 5 and then 5 -> 9, ready for the second pass.
  EXPECT_EQ(b->GetNextRoute(5, true).first, 9);
  ride_to(5);
  EXPECT_FALSE(g.NeedSetToNextRoute());
  EXPECT_FALSE(g.needSetNextRoute);
  EXPECT_EQ(g.AdjustIndexOfRestore(1, 5), 1);
  // Road 5 stands at indices 1 and 4; searching from 2 skips the pass already ridden.
  EXPECT_EQ(g.AdjustIndexOfRestore(2, 5), 4);
  EXPECT_EQ(g.AdjustIndexOfRestore(-1, 5), -1);
}

}  // namespace
}  // namespace quorin
