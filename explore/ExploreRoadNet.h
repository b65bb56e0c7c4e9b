// ExploreRoadNet: what the explore trackers ask of the ride's road network and the rider's
// bike: road lengths, the road the bike takes after a road end, its route overrides, the
// connections at road ends, world points along a road, the ride distance, the server clock and
// the bike's object.
// The ride installs one for the length of an explore ride (RideExploreRoads over the driver);
// tests give a small table.
//
//   MapAdventureStatus::roads = &rideRoads;   // while the ride runs, nullptr after
//
// Main thread only.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/Math.h"

namespace quorin::engine {
class GameObject;
}  // namespace quorin::engine

namespace quorin {

class ExploreRoadNet {
 public:
  virtual ~ExploreRoadNet() = default;
  // The road's length in metres (0 for an unknown road).
  virtual float RoadLength(int id) const = 0;
  // The road (and direction) the own bike takes after the end of road `id` ridden in `dir`;
  // id 0 when none follows.
  virtual std::pair<int, bool> NextRoad(int id, bool dir) const = 0;
  // Sets the own bike's next road after (a, da) to (b, db) and the reverse link.
  virtual void SetNextRoad(int a, bool da, int b, bool db) = 0;
  // The connections at one end of road `id`: its end (`atEnd`) or its start; each is the road
  // reached and whether it is entered forwards.
  virtual std::vector<std::pair<int, bool>> Connections(int id, bool atEnd) const = 0;
  // The world point at `coord` metres from the road's start; coordinates beyond a road end go
  // on along the road the network gives next.
  virtual engine::Vector3 PointAt(int id, float coord) const = 0;
  // The road's drawn points in the road's own order.
  virtual std::vector<engine::Vector3> RoadPoints(int id) const = 0;
  // The own bike's accumulated ride distance (m) and the server clock (ms).
  virtual float AccumulateDistance() const = 0;
  virtual int64_t ServerTimeMs() const = 0;
  // The rider's bike object the guide lines hang under (nullptr: none).
  virtual engine::GameObject* BikeObject() const { return nullptr; }
};

}  // namespace quorin
