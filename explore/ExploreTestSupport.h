// Test support of the explore library: a root with the explore managers in their slots, and a
// small road table that stands in for the ride's roads.
#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "explore/ExploreFreeRideMgr.h"
#include "explore/ExploreRoadNet.h"
#include "explore/FreeRideMan.h"
#include "explore/LegUpdateStatus.h"
#include "explore/MapAdventureStatus.h"
#include "net/api/ContentApi.h"
#include "shell/GameController.h"
#include "testing/EngineTest.h"

namespace quorin::explore_test {

// Roads along the x axis, each `length` metres, with explicit next roads and end connections.
class TableRoads : public ExploreRoadNet {
 public:
  // A road missing here has length 0, like an unknown road in a real network.
  std::map<int, float> lengths;
  std::map<std::pair<int, bool>, std::pair<int, bool>> next;                    // road end -> next
  std::map<std::pair<int, bool>, std::vector<std::pair<int, bool>>> connections;  // (road, atEnd)
  // Kept in call order, so a test can check which links were set and when.
  std::vector<std::pair<std::pair<int, bool>, std::pair<int, bool>>> overrides;
  float accumulate = 0;
  int64_t serverMs = 1000;
  engine::GameObject* bike = nullptr;  // the guide lines' parent

  float RoadLength(int id) const override {
    auto it = lengths.find(id);
    return it == lengths.end() ? 0.f : it->second;
  }
  std::pair<int, bool> NextRoad(int id, bool dir) const override {
    // Searched from the newest back, so the last override of a road end wins: after 1 to 2 and
    // then 1 to 3 in the same direction, the answer is 3. Without an override the fixed table
    // decides, and id 0 means no road follows.
    for (auto it = overrides.rbegin(); it != overrides.rend(); ++it)
      if (it->first == std::pair{id, dir}) return it->second;
    auto it = next.find({id, dir});
    return it == next.end() ? std::pair{0, true} : it->second;
  }
  void SetNextRoad(int a, bool da, int b, bool db) override { overrides.push_back({{a, da}, {b, db}}); }
  std::vector<std::pair<int, bool>> Connections(int id, bool atEnd) const override {
    auto it = connections.find({id, atEnd});
    return it == connections.end() ? std::vector<std::pair<int, bool>>{} : it->second;
  }
  // Each road is a straight line along x at its own z: road 3 at 250 m is (250, 0, 300). The
  // coordinate is not checked against the length, so a point past the end stays on the same line
  // and does not turn onto the next road.
  engine::Vector3 PointAt(int id, float coord) const override { return {coord, 0, static_cast<float>(id) * 100}; }
  std::vector<engine::Vector3> RoadPoints(int id) const override {
    std::vector<engine::Vector3> pts;
    // Ten points from the start in steps of a tenth, the end itself not included: a 1000 m road
    // gives x 0, 100, up to 900.
    for (int i = 0; i < 10; ++i) pts.push_back({RoadLength(id) * static_cast<float>(i) / 10.f, 0, static_cast<float>(id) * 100});
    return pts;
  }
  float AccumulateDistance() const override { return accumulate; }
  int64_t ServerTimeMs() const override { return serverMs; }
  engine::GameObject* BikeObject() const override { return bike; }
};

// A root with the explore managers, in explore mode, the roads installed.
class ExploreRootTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    FreeRideMan::InstallSlot();
    ExploreFreeRideMgr::InstallSlot();
    MapAdventureStatus::InstallSlot();
    LegUpdateStatus::InstallSlot();
    SprintPointUpdateStatus::InstallSlot();
    root = engine::GameObject::Create("GameController");
    gc = root->AddComponent<GameController>();
    GameController::manager = gc;
    gc->userInfo.id = 1001;
    gc->userInfo.nickname = "Local Rider";
    gc->SetCurMatchTypeDirectly(MatchType::ExploreFreeRide);
    // The content data is static and outlives a test, so what an earlier test held is dropped
    // here.
    ContentApi::contentData.exploreMapDetail.reset();
    ContentApi::contentData.curSid = -1;
    // Both trackers keep their own pointer, so both must be set, and both cleared in TearDown
    // before the fixture's table dies.
    MapAdventureStatus::roads = &roads;
    LegUpdateStatus::roads = &roads;
  }
  void TearDown() override {
    MapAdventureStatus::roads = nullptr;
    LegUpdateStatus::roads = nullptr;
    ContentApi::contentData.exploreMapDetail.reset();
    // Cleared before the root is released, so that the static pointer does not outlast the
    // controller.
    GameController::manager = nullptr;
    root.reset();
    EngineTest::TearDown();
  }
  // Holds `map` (a reply's data) as the explore map.
  void HoldMap(const nlohmann::json& map) {
    api::ExploreFreeRideMapDetail d;
    // A failed assert leaves only this helper: the map is not set, but the calling test runs on.
    ASSERT_EQ(api::ParseExploreMapDetail(map, d), "");
    ExploreFreeRideMgr::Instance()->SetDetail(std::move(d));
  }
  static nlohmann::json Track(int lid, double fwd, double bwd, double total) {
    return {{"lid", lid}, {"forward_distance", fwd}, {"backward_distance", bwd}, {"clear", false}, {"total_distance", total}};
  }
  static nlohmann::json Stage(int eid, int sd, int ed, int target, std::vector<std::pair<int, bool>> lines, double dist,
                              int status = 1) {
    // Made an array explicitly, since a default json value would stay null when no lines are
    // given.
    nlohmann::json ls = nlohmann::json::array();
    // A pair {7, false} becomes {"id": 7, "dir": false}; the lines form the stage's single route,
    // already selected.
    for (auto [id, dir] : lines) ls.push_back({{"id", id}, {"dir", dir}});
    return {{"eid", eid}, {"name", "Stage " + std::to_string(eid)}, {"start_distance", sd}, {"end_distance", ed},
            {"target", target}, {"reach_status", -1}, {"tip_status", 0}, {"status", status},
            {"routes", {{{"distance", dist}, {"sel", true}, {"lines", ls}}}}};
  }
  static nlohmann::json Map(nlohmann::json tracks, nlohmann::json stages, nlohmann::json points = nlohmann::json::array(),
                            double mapDistance = 2000, double explored = 0) {
    // The lists go in as passed, so callers give json arrays even for a single track or stage.
    return {{"map", {{"id", 9}, {"name", "Hills"}, {"desc", "d"}, {"stage_reach_num", 0}, {"explore_percent", 0},
                     {"map_distance", mapDistance}, {"riding_distance", 0}, {"explore_distance", explored}}},
            {"starting_points", points}, {"event_stages", stages}, {"tracks", tracks}};
  }

  // Owns the object that carries the controller; gc is a plain pointer into it and is not to be
  // used after TearDown.
  std::shared_ptr<engine::GameObject> root;
  GameController* gc = nullptr;
  TableRoads roads;
};

}  // namespace quorin::explore_test
