// The road network of a world: every road by its 1-based id, the route matrix that says what
// follows each road end, the forbidden road ends, the loading of downloadable worlds, the
// in-memory rowing course and cursor moves with the correction for bikes pushed backward.
//
//   auto go = engine::GameObject::Create("RouteNet");
//   RouteNet* net = go->AddComponent<RouteNet>();
//   net->CreateRoad(1, "town");  ...;
//   engine::Task<bool> init = net->Init();  bool ok = co_await init;
//   net->SetNextRouteMatrix(3, false, 5, true);
//
// Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "ride/routes/CatmullRomSpline.h"

namespace quorin {

class RouteNet : public engine::Component {
 public:
  // 2 * (id - 1) + (forward ? 0 : 1).
  static int RoadEndIndex(int id, bool forward) { return 2 * (id - 1) + (forward ? 0 : 1); }

  std::vector<int> RouteMatrix;           // road end index -> road end index that follows
  std::unordered_set<int> RouteForbidSet;  // road end indices that must not be ridden
  bool inMemory = false;                  // roads built at run time (rowing course)
  bool downloaded = false;  // roads loaded from the asset catalogue (a downloadable world)
  std::vector<CatmullRomSpline*> allRoutes;  // road id k at position k - 1
  int lastInitBatchCount = 0;             // batches of the last Init

  // Makes a road object under the network with that id (placed at allRoutes[id - 1]).
  CatmullRomSpline* CreateRoad(int id, const std::string& prefix);
  // The road with that id; nullptr when there is none (asked for every bike's move).
  CatmullRomSpline* GetRouteById(int id) const {
    if (id < 1 || id > static_cast<int>(allRoutes.size())) return nullptr;
    return allRoutes[id - 1];
  }
  int RoadCount() const { return static_cast<int>(allRoutes.size()); }
  // A matrix of 2 * road count entries, all 0 (every end continues at road 1 forward).
  void ResetRouteMatrix();

  // RouteMatrix[index(lid, dir)] = index(lid_next, dir_next); false (nothing written) when
  // either road is not in the network.
  bool SetNextRouteMatrix(int lid, bool dir, int lid_next, bool dir_next);
  // The (road id, direction) that the matrix gives after a road end; nullopt outside the matrix.
  std::optional<std::pair<int, bool>> GetNextRouteByMatrix(int id, bool direction) const;
  // Decodes a road end index into (road id, direction).
  static std::pair<int, bool> DecodeRoadEnd(int index) { return {index / 2 + 1, index % 2 == 0}; }
  // Whether the road end is forbidden.
  bool isRouteForbidden(int id, bool direction) const;
  // What follows road `rid` ridden in `direction` for this bike (its override wins over the
  // matrix; no bike: the matrix). `toRoute` is empty when the result names no road.
  RouteConnection GetNextRoute(const TrackerOwner* bike, int rid, bool direction) const;
  // The distance (m) from `fromX` on road `fromRoad` ridden in `direction` to `toX` on road
  // `toRoad`, going on after each road end as GetNextRoute says for `bike`; nullopt when the
  // place is not reached within `maxDistance`.
  std::optional<float> DistanceAlong(const TrackerOwner* bike, int fromRoad, float fromX,
                                     bool direction, int toRoad, float toX,
                                     float maxDistance) const;

  // A new cursor at distance 0 of road `routeId`; nullptr when there is no such road.
  std::unique_ptr<CatumRomTracker> GetInitTracker(float offset, int routeId);
  // Moves the cursor on its road (crossing road ends); a bike moved against its travel direction
  // onto another road keeps its heading and its side of the road. A move that stays on the
  // cursor's road (a bike's move of a frame nearly always does) places it at once, and no move
  // leaves it where it is; one that reaches beyond an end goes the whole way. Inlined: each
  // bike's move of each frame takes it.
  [[gnu::always_inline]] Vector3 GetPointToDistance(CatumRomTracker& tracker, float distance, float offset,
                             bool not_update_bike_status) {
    CatmullRomSpline* road = tracker.route;
    if (distance == 0) {  // no move (a frame in which the ride's clock held still): the walk's answer
      tracker.net = this;
      return tracker.position;
    }
    if (road && road->Loaded()) {
      const float a = tracker.currentDistance + distance;
      if (!(a > road->totalDistance() || a < 0)) {
        tracker.net = this;
        return road->PlaceOnRoad(tracker, a, offset);
      }
    }
    return GetPointToDistanceWalked(tracker, distance, offset, not_update_bike_status);
  }
  // The same the whole way: through the road's move, which crosses road ends.
  Vector3 GetPointToDistanceWalked(CatumRomTracker& tracker, float distance, float offset,
                                   bool not_update_bike_status);

  // Loads every road of a downloadable world from the asset catalogue, in batches of 10 roads;
  // false when any road fails.
  engine::Task<bool> Init();
  // Loads every road of a built-in world from the app's resources at once; false when any fails.
  bool LoadBuiltInRoads();
  // The rower-room course: one straight road of `totalDistance` whole metres looped on itself.
  void CreateRouteForRowing(int totalDistance);

  // Walk a nearby board toward the riders behind (GetPrevNode) or ahead (GetNextNode) of the
  // node's rider, spending `maxDistance`; nullptr when the next step does not fit the budget.
  static BoardNode* GetPrevNode(BoardNode* node, float& maxDistance);
  static BoardNode* GetNextNode(BoardNode* node, float& maxDistance);
  static BoardNode* _GetPrevNode(BoardNode* node, float& maxDistance);
  static BoardNode* _GetNextNode(BoardNode* node, float& maxDistance);

 private:
  std::vector<std::shared_ptr<engine::GameObject>> ownedRoads_;
};

// Position a distance along a predefined list of roads (the finish of a course).
class RouteFinder {
 public:
  // `bike` chooses the roads after the list (nullptr: the network's matrix).
  RouteFinder(const RouteNet* routeNet, std::vector<int> routeIds, std::vector<bool> directions,
              float startDistance, const TrackerOwner* bike = nullptr);
  // (found, (road id, distance on that road)) for `totalDistance` metres from the start.
  std::pair<bool, std::pair<int, float>> FindRoutePosition(float totalDistance);

 private:
  const RouteNet* _routeNet;
  std::vector<int> _routeIds;
  std::vector<bool> _directions;
  float _startDistance;
  const TrackerOwner* bike_;
  float _remainingDistance = 0;
  float _riddenDistance = 0;
};

// Display names of roads: the language-text key of a road's name.
namespace RoadNameId {
// The key of road `id` in the world of scene `sceneBuildIndex`; "--" for an id without entry.
std::string GetRoadNameKeyById(int id, int sceneBuildIndex);
}  // namespace RoadNameId

}  // namespace quorin
