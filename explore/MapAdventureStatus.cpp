/*
 * Tracks how much of the map is explored while the rider moves over it. Init loads the server's
 * tracks into slots indexed by road id; Update then hands positions to UpdateRoad, which moves one
 * of the road's two frontiers and adds the gain to the map's sum. A change of road also closes the
 * previous one, with GetLastRouteDirtion finding the end it was left by. Positions must therefore
 * come after Init and in riding order, and closing needs `roads` to be set.
 */
#include "explore/MapAdventureStatus.h"

#include <algorithm>

#include "explore/ExploreFreeRideMgr.h"
#include "explore/ExploreRoadNet.h"
#include "explore/LegUpdateStatus.h"
#include "shell/GameController.h"

namespace quorin {

void MapAdventureStatus::InstallSlot() {
  ManagerSlots::Install(kSlot, "mapAdventureStatus", [] { return std::make_unique<MapAdventureStatus>(); });
}

MapAdventureStatus* MapAdventureStatus::Instance() {
  if (auto* gc = GameController::manager)
    if (auto* m = gc->Get<MapAdventureStatus>()) return m;
  static MapAdventureStatus fallback;
  return &fallback;
}

void MapAdventureStatus::Init() {
  roads_.clear();
  totalDistance = preAdventuredDistance = adventuredDistance = 0;
  if (auto* d = ExploreFreeRideMgr::Instance()->Detail()) {
    // Each track goes to the place of its road id, whatever order the server sent them in.
    int32_t maxId = 0;
    for (const auto& t : d->tracks)
      if (t.lid > 0 && t.lid <= 100000) maxId = std::max(maxId, static_cast<int32_t>(t.lid));
    roads_.assign(static_cast<size_t>(maxId), RoadStatus{});
    for (const auto& t : d->tracks) {
      if (t.lid <= 0 || t.lid > maxId) continue;
      RoadStatus& r = roads_[static_cast<size_t>(t.lid - 1)];
      r.id = static_cast<int32_t>(t.lid);
      r.forwardDistance = static_cast<float>(t.forwardDistance);
      // The server counts this part from the road's end, the model from its start: 200 m of a 1000
      // m road becomes 800.
      r.backwardDistance = static_cast<float>(t.totalDistance - t.backwardDistance);
      r.totalDistance = static_cast<float>(t.totalDistance);
      r.adventuredDistance = static_cast<float>(std::min(t.totalDistance, t.forwardDistance + t.backwardDistance));
    }
    totalDistance = d->map.mapDistance;
    adventuredDistance = preAdventuredDistance = d->map.exploreDistance;
  }
  lastOnRoadId = -1;
  roadListByTime.clear();
  LegUpdateStatus::Instance()->Init();
}

bool MapAdventureStatus::AllRoadsExplored() const {
  bool any = false;
  for (const RoadStatus& r : roads_) {
    if (r.id == 0) continue;  // an id the map has no track for
    if (r.adventuredDistance < r.totalDistance) return false;
    any = true;
  }
  return any;
}

float MapAdventureStatus::AdventuredRate() const {
  if (totalDistance <= 0) return 0.f;
  if (AllRoadsExplored()) return 1.f;
  return static_cast<float>(adventuredDistance / totalDistance);
}

RoadStatus* MapAdventureStatus::GetRoadStatusById(int roadId) {
  if (roadId <= 0 || roadId > static_cast<int>(roads_.size())) return nullptr;
  RoadStatus& r = roads_[static_cast<size_t>(roadId - 1)];
  return r.id == roadId ? &r : nullptr;
}

void MapAdventureStatus::Update(int roadId, bool direction, float distance) {
  auto* gc = GameController::manager;
  if (!replaying && (!gc || gc->CurMatchType() != MatchType::ExploreFreeRide)) return;
  currentRoadId = roadId;
  currentDirection = direction;
  currentDistance = distance;
  // Must run before UpdateRoad, which overwrites lastOnRoadId and so hides the change of road.
  if (roadId != lastOnRoadId) LegUpdateStatus::Instance()->SetBikeRoute(roadId);
  UpdateRoad(roadId, direction, distance);
}

void MapAdventureStatus::UpdateRoad(int roadId, bool direction, float distance) {
  RoadStatus* road = GetRoadStatusById(roadId);
  if (!road) return;
  RoadStatus& R = *road;
  if (roadId != lastOnRoadId) {
    LineData s;
    s.lid = roadId;
    s.dir = direction;
    const bool first = lastOnRoadId == -1;
    // After Init or ResetPos the entry end is unknown, so both bounds start inverted and the first
    // position sets them. Otherwise the bound at the entry end is fixed at once.
    if (first) {
      s.minDistance = kUnbounded;
      s.maxDistance = -kUnbounded;
    } else if (direction) {
      s.minDistance = 0;
      s.maxDistance = -kUnbounded;
    } else {
      s.minDistance = kUnbounded;
      s.maxDistance = R.totalDistance;
    }
    roadListByTime.push_back(s);
    thisRoadAdventureDirection = direction;
    if (first) {
      auto* mgr = ExploreFreeRideMgr::Instance();
      const auto* p = mgr->GetStartPointInfoBySid(mgr->CurSid());
      // Picks the nearer frontier: with frontiers at 300 and 800 the midpoint is 550, so a start
      // at 450 works forwards and one at 600 backwards.
      if (p && p->type == 2) thisRoadAdventureDirection = distance < (R.forwardDistance + R.backwardDistance) * 0.5f;
    }
    RoadStatus* P = GetRoadStatusById(lastOnRoadId);
    bool toDir = true;
    if (P && GetLastRouteDirtion(roadId, direction, lastOnRoadId, &toDir)) {
      // toDir is the way back onto the previous road, so the rider rode it the opposite way.
      lastOnRoadDir = !toDir;
      // The road is completed only if it was left in the direction its frontier was moving.
      // lastRoadAdventureDirection still describes the previous road here and is replaced after
      // this block.
      if (lastRoadAdventureDirection == lastOnRoadDir) {
        if (lastOnRoadDir)
          P->forwardDistance = P->totalDistance;
        else
          P->backwardDistance = 0;
        adventuredDistance += static_cast<double>(P->totalDistance) - P->adventuredDistance;
        P->adventuredDistance = P->totalDistance;
      }
      if (roadListByTime.size() >= 2) {
        LineData& prev = roadListByTime[roadListByTime.size() - 2];
        if (lastOnRoadDir)
          prev.maxDistance = P->totalDistance;
        else
          prev.minDistance = 0;
      }
    }
    lastRoadAdventureDirection = thisRoadAdventureDirection;
  }
  lastOnRoadId = roadId;
  if (thisRoadAdventureDirection) {
    if (distance > R.forwardDistance) {
      R.forwardDistance = distance;
      // With frontiers at 300 and 800 on 1000 m, reaching 600 gives 200 + 600 = 800 explored, a
      // gain of 300 over the earlier 500. Past 800 the stretches overlap and the cap applies.
      float next = std::min(R.totalDistance, (R.totalDistance - R.backwardDistance) + distance);
      adventuredDistance += static_cast<double>(next) - R.adventuredDistance;
      R.adventuredDistance = next;
    }
  } else if (distance < R.backwardDistance) {
    R.backwardDistance = distance;
    float next = std::min(R.totalDistance, R.forwardDistance + (R.totalDistance - distance));
    adventuredDistance += static_cast<double>(next) - R.adventuredDistance;
    R.adventuredDistance = next;
  }
  LineData& last = roadListByTime.back();
  last.maxDistance = std::max(last.maxDistance, distance);
  last.minDistance = std::min(last.minDistance, distance);
}

bool MapAdventureStatus::GetLastRouteDirtion(int roadId, bool direction, int prev, bool* toDirection) const {
  if (!roads) return false;
  // The connections at the current road's entry end.
  for (const auto& [to, toDir] : roads->Connections(roadId, !direction)) {
    if (to == prev) {
      *toDirection = toDir;
      return true;
    }
    // Allows one road in between, since a short connector can be crossed between two updates. A
    // longer chain is not found.
    for (const auto& [to2, toDir2] : roads->Connections(to, toDir)) {
      if (to2 == prev) {
        *toDirection = toDir2;
        return true;
      }
    }
  }
  return false;
}

}  // namespace quorin
