// MapAdventureStatus: how much of the explore map the rider has discovered. Every road is
// explored from its two ends inwards (a forward frontier from the start, a backward frontier
// from the end); the model starts from the server's explored state, moves the frontiers with
// the rider's position once a second and records the stretches ridden in riding order.
//
//   auto* cov = MapAdventureStatus::Instance();
//   cov->Init();                            // the map of ExploreFreeRideMgr
//   cov->Update(road, forwards, metres);    // once a second while riding
//   float share = cov->AdventuredRate();
//
// The root owns one (slot 19, `GameController.mapAdventureStatus`). Main thread only.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "shell/ManagerSlots.h"

namespace quorin {

class ExploreRoadNet;

struct RoadStatus {
  int32_t id = 0;
  float forwardDistance = 0;   // explored from the start up to here
  float backwardDistance = 0;  // explored from here to the end (metres from the start)
  float totalDistance = 0;
  float adventuredDistance = 0;
};

class MapAdventureStatus : public RootManager {
 public:
  static constexpr int kSlot = 19;
  static constexpr float kUnbounded = std::numeric_limits<float>::max();
  static void InstallSlot();
  static MapAdventureStatus* Instance();
  // The ride's roads while an explore ride runs (nullptr: no connection is ever found).
  static inline ExploreRoadNet* roads = nullptr;

  struct LineData {
    int32_t lid = 0;
    bool dir = true;
    float minDistance = 0, maxDistance = 0;
  };

  std::vector<LineData> roadListByTime;
  std::vector<RoadStatus> roads_;
  // Sums over the map, kept in double so that many small gains add up to the map's length.
  double totalDistance = 0;
  double preAdventuredDistance = 0;
  double adventuredDistance = 0;
  int32_t lastOnRoadId = -1;
  bool lastOnRoadDir = true;
  bool thisRoadAdventureDirection = true;
  bool lastRoadAdventureDirection = true;
  int32_t currentRoadId = 0;
  bool currentDirection = true;
  float currentDistance = 0;
  // Set while a saved explore ride's positions are replayed outside a ride (its upload).
  bool replaying = false;

  // Starts a ride's model from the held map's explored state (and resets the stage machine).
  void Init();
  // One position (explore rides only).
  void Update(int roadId, bool direction, float distance);
  // The road with that id, or nullptr.
  RoadStatus* GetRoadStatusById(int roadId);
  void ResetPos() { lastOnRoadId = -1; }

  float TotalDistance() const { return static_cast<float>(totalDistance); }
  float PreAdventuredDistance() const { return static_cast<float>(preAdventuredDistance); }
  float AdventuredDistance() const { return static_cast<float>(adventuredDistance); }
  // Shares of the map (0 when the map has no length).
  float PreAdventuredRate() const {
    return totalDistance > 0 ? static_cast<float>(preAdventuredDistance / totalDistance) : 0.f;
  }
  // Exactly 1 once every road of the map is explored end to end, whatever the rounding of the
  // sums; otherwise the explored length over the map's length.
  float AdventuredRate() const;
  // True when the map has roads and every one is explored end to end.
  bool AllRoadsExplored() const;

 private:
  void UpdateRoad(int roadId, bool direction, float distance);
  // The connection by which the rider came from road `prev` onto `roadId`: found, and its
  // toRouteDirection.
  bool GetLastRouteDirtion(int roadId, bool direction, int prev, bool* toDirection) const;
};

}  // namespace quorin
