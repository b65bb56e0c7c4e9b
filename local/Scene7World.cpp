#include "local/Scene7World.h"

#include <map>
#include <utility>

#include "ride/routes/RouteConfig.h"

namespace quorin::app {
namespace {

using json = nlohmann::json;

struct Segment {
  float x0, z0, x1, z1;
};

// Road 1 along z through the origin, road 2 beside it the other way (from road 1's end to its
// start, see Road2Points); roads 3..60 are 100 m long, eight to a row, east of them.
Segment SegmentOf(int id) {
  const float half = kScene7MainRoadLength / 2;
  if (id == 1) return {0, -half, 0, half};
  if (id == 2) return {60, half, 60, -half};
  const int k = id - 3;
  const float x = 200 + static_cast<float>(k % 8) * 90, z = -560 + static_cast<float>(k / 8) * 160;
  return {x, z, x, z + 100};
}

json Points(float x0, float z0, float x1, float z1, int pieces) {
  json points = json::array();
  for (int i = 0; i <= pieces; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(pieces);
    points.push_back({x0 + (x1 - x0) * t, 0.0, z0 + (z1 - z0) * t});
  }
  return points;
}

// Road 2 leaves road 1's end, runs beside it 60 m away and comes back to road 1's start, so a
// ride from one onto the other goes on where it was.
json Road2Points() {
  const float half = kScene7MainRoadLength / 2;
  json points = json::array({{0.0, 0.0, half}});
  json side = Points(60, half - 40, 60, -half + 40, 22);
  for (const json& p : side) points.push_back(p);
  points.push_back({0.0, 0.0, -half});
  return points;
}

json Link(int id, bool dir) { return {{"id", id}, {"dir", dir}, {"tag", "Straight"}}; }

}  // namespace

json Scene7World() {
  const auto& rows = RouteRowsOfScene7();
  // The connector of each table row, by the road end it leaves.
  std::map<std::pair<int, bool>, int> connectorOf;
  int next = 61;  // road ids run on without a gap (the network indexes them)
  for (const RouteRow& r : rows) connectorOf[{r.lid, r.dir}] = next++;
  json roads = json::array();
  for (int id = 1; id <= 60; ++id) {
    const Segment s = SegmentOf(id);
    const bool main = id <= 2;
    json road = {{"id", id},
                 {"name", "Scene 7 road " + std::to_string(id)},
                 {"roadWidth", 8},
                 {"roadType", "Flat"},
                 {"resolution", 10},
                 {"points", id == 2 ? Road2Points() : Points(s.x0, s.z0, s.x1, s.z1, main ? 24 : 4)},
                 {"forward", json::array()},
                 {"backward", json::array()}};
    if (auto it = connectorOf.find({id, true}); it != connectorOf.end()) road["forward"].push_back(Link(it->second, true));
    if (auto it = connectorOf.find({id, false}); it != connectorOf.end()) road["backward"].push_back(Link(it->second, true));
    roads.push_back(std::move(road));
  }
  // A connector runs from the end its road leaves by to the end its next road enters by; the
  // builder takes both ends from those roads, the middle point keeps it clear of a straight
  // line back onto itself.
  for (const RouteRow& r : rows) {
    const Segment from = SegmentOf(r.lid), to = SegmentOf(r.lid_next);
    const float ax = r.dir ? from.x1 : from.x0, az = r.dir ? from.z1 : from.z0;
    const float bx = r.dir_next ? to.x0 : to.x1, bz = r.dir_next ? to.z0 : to.z1;
    json points = json::array({{ax, 0.0, az}, {(ax + bx) / 2 + 15, 0.0, (az + bz) / 2 + 15}, {bx, 0.0, bz}});
    roads.push_back({{"id", connectorOf[{r.lid, r.dir}]},
                     {"name", "Scene 7 link " + std::to_string(r.lid) + " to " + std::to_string(r.lid_next)},
                     {"roadWidth", 8},
                     {"roadType", "Flat"},
                     {"connector", true},
                     {"resolution", 10},
                     {"points", points},
                     {"forward", json::array({Link(r.lid_next, r.dir_next)})},
                     {"backward", json::array({Link(r.lid, !r.dir)})}});
  }
  return {{"prefix", "JJ"}, {"roads", roads}, {"forbidden", json::array()}, {"routes", json::array()}};
}

}  // namespace quorin::app
