#include "explore/MapAdventureStatus.h"

#include <gtest/gtest.h>

#include "explore/ExploreTestSupport.h"

namespace quorin {
namespace {

using json = nlohmann::json;

class CoverageTest : public explore_test::ExploreRootTest {
 protected:
  MapAdventureStatus& cov() { return *MapAdventureStatus::Instance(); }
  // Road 1 of 1000 m explored 300 from its start and 200 from its end; roads 2 (500 m) and 3
  // (40 m, a connector) unexplored. Road 1's end leads onto road 2 directly, and onto road 3
  // which leads onto road 4 (600 m).
  void SetUpRoads(json points = json::array()) {
    roads.lengths = {{1, 1000}, {2, 500}, {3, 40}, {4, 600}};
    roads.connections[{2, false}] = {{1, false}};  // road 2's start: back onto road 1 at its end
    roads.connections[{4, false}] = {{3, false}};  // road 4's start: back onto the connector
    roads.connections[{3, false}] = {{1, false}};  // the connector's start: back onto road 1
    HoldMap(Map(json::array({Track(1, 300, 200, 1000), Track(2, 0, 0, 500), Track(3, 0, 0, 40), Track(4, 0, 0, 600)}),
                json::array(), points, 2140, 500));
  }
};

TEST_F(CoverageTest, FrontiersMoveOnlyInTheVisitsDirection) {
  SetUpRoads();
  struct Case {
    bool dir;
    std::vector<float> positions;
    float forward, backward, explored;
  } cases[] = {
      {true, {250, 600, 900}, 900, 800, 1000},  // frontiers overlap: the whole road
      {false, {950, 700, 600}, 300, 600, 700},
      {true, {250, 280}, 300, 800, 500},  // inside explored ground: nothing grows
  };
  for (const auto& c : cases) {
    cov().Init();
    EXPECT_FLOAT_EQ(cov().GetRoadStatusById(1)->backwardDistance, 800);
    for (float p : c.positions) cov().Update(1, c.dir, p);
    RoadStatus* r = cov().GetRoadStatusById(1);
    EXPECT_FLOAT_EQ(r->forwardDistance, c.forward);
    EXPECT_FLOAT_EQ(r->backwardDistance, c.backward);
    EXPECT_FLOAT_EQ(r->adventuredDistance, c.explored);
    EXPECT_FLOAT_EQ(cov().AdventuredDistance(), 500 + (c.explored - 500));
    ASSERT_EQ(cov().roadListByTime.size(), 1u);
    EXPECT_FLOAT_EQ(cov().roadListByTime[0].minDistance, *std::min_element(c.positions.begin(), c.positions.end()));
    EXPECT_FLOAT_EQ(cov().roadListByTime[0].maxDistance, *std::max_element(c.positions.begin(), c.positions.end()));
  }
  EXPECT_FLOAT_EQ(cov().PreAdventuredRate(), 500.f / 2140.f);
}

TEST_F(CoverageTest, LeavingAtTheFrontiersEndCompletesTheRoad) {
  SetUpRoads();
  cov().Init();
  cov().Update(1, true, 700);  // short of both the end and the backward frontier
  cov().Update(2, true, 20);
  EXPECT_FLOAT_EQ(cov().GetRoadStatusById(1)->forwardDistance, 1000);
  EXPECT_FLOAT_EQ(cov().GetRoadStatusById(1)->adventuredDistance, 1000);
  EXPECT_FLOAT_EQ(cov().AdventuredDistance(), 500 + 500 + 20);
  ASSERT_EQ(cov().roadListByTime.size(), 2u);
  EXPECT_FLOAT_EQ(cov().roadListByTime[0].maxDistance, 1000);  // closed at the exit end
  EXPECT_FLOAT_EQ(cov().roadListByTime[1].minDistance, 0);     // opened at the entry end
  EXPECT_FLOAT_EQ(cov().roadListByTime[1].maxDistance, 20);
}

TEST_F(CoverageTest, ThePreviousRoadIsFoundAcrossAConnector) {
  SetUpRoads();
  cov().Init();
  cov().Update(1, true, 700);
  cov().Update(4, true, 30);  // the connector was crossed between two updates
  EXPECT_FLOAT_EQ(cov().GetRoadStatusById(1)->adventuredDistance, 1000);
  EXPECT_FLOAT_EQ(cov().roadListByTime[0].maxDistance, 1000);
}

TEST_F(CoverageTest, ALastRidePointContinuesFromTheNearerFrontier) {
  json points = json::array({{{"sid", 5}, {"name", "last"}, {"desc", ""}, {"lid", 1}, {"dir", true}, {"type", 2},
                              {"distance", 450}}});
  SetUpRoads(points);
  ExploreFreeRideMgr::Instance()->SetCurSid(5);
  for (auto [pos, forwards] : std::vector<std::pair<float, bool>>{{450, true}, {600, false}}) {
    cov().Init();
    cov().Update(1, true, pos);
    EXPECT_EQ(cov().thisRoadAdventureDirection, forwards) << pos;
  }
  cov().Init();
  cov().Update(1, true, 600);
  cov().Update(1, true, 550);  // riding towards the backward frontier's gap side
  EXPECT_FLOAT_EQ(cov().GetRoadStatusById(1)->backwardDistance, 550);
}

TEST_F(CoverageTest, IgnoresOtherModesUnknownRoadsAndOutOfOrderTracks) {
  roads.lengths = {{1, 100}, {2, 200}};
  HoldMap(Map(json::array({Track(2, 50, 0, 200), Track(1, 10, 0, 100)}), json::array(), json::array(), 0, 0));
  cov().Init();
  EXPECT_FLOAT_EQ(cov().GetRoadStatusById(2)->forwardDistance, 50);  // placed by its id
  EXPECT_FLOAT_EQ(cov().GetRoadStatusById(1)->totalDistance, 100);
  EXPECT_EQ(cov().GetRoadStatusById(0), nullptr);
  EXPECT_EQ(cov().GetRoadStatusById(3), nullptr);
  cov().Update(7, true, 5);
  EXPECT_EQ(cov().lastOnRoadId, -1);
  EXPECT_FLOAT_EQ(cov().AdventuredRate(), 0);  // no map length: no share
  gc->SetCurMatchTypeDirectly(MatchType::FreeRide);
  cov().Update(1, true, 90);
  EXPECT_FLOAT_EQ(cov().GetRoadStatusById(1)->forwardDistance, 10);
}

TEST_F(CoverageTest, AMapThatIsTheExactSumOfItsRoadsReachesAShareOfOne) {
  // Three short roads whose lengths do not add up evenly in binary; the server gives the map's
  // length as their sum in either order. Each road is ridden end to end in `steps` updates.
  roads.lengths = {{1, 0.1f}, {2, 0.2f}, {3, 0.3f}};
  const double lengths[] = {0.1, 0.2, 0.3};
  struct Case {
    double mapDistance;
    std::vector<int> order;
    int steps;
  } cases[] = {
      {0.1 + 0.2 + 0.3, {2, 3, 1}, 1}, {0.1 + 0.2 + 0.3, {2, 3, 1}, 4}, {0.1 + 0.2 + 0.3, {3, 2, 1}, 5},
      {0.3 + 0.2 + 0.1, {2, 3, 1}, 4}, {0.3 + 0.2 + 0.1, {3, 2, 1}, 6}, {0.3 + 0.2 + 0.1, {1, 2, 3}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "map " << c.mapDistance << ", steps " << c.steps << ", first road " << c.order[0]);
    HoldMap(Map(json::array({Track(1, 0, 0, 0.1), Track(2, 0, 0, 0.2), Track(3, 0, 0, 0.3)}), json::array(),
                json::array(), c.mapDistance, 0));
    cov().Init();
    for (size_t i = 0; i < c.order.size(); ++i) {
      const int id = c.order[i];
      for (int s = 1; s <= c.steps; ++s)
        cov().Update(id, true, static_cast<float>(lengths[id - 1] * s / c.steps));
      // Until the last road is done the share stays short of the whole map.
      if (i + 1 < c.order.size()) {
        EXPECT_LT(cov().AdventuredRate(), 1.f);
      }
    }
    EXPECT_TRUE(cov().AllRoadsExplored());
    EXPECT_EQ(cov().AdventuredRate(), 1.f);
  }
}

}  // namespace
}  // namespace quorin
