// RideExploreRoads: the explore trackers' view of a running ride: the ride driver's road
// network and own bike. ExploreRideDriver, a component on the ride scene, installs it and
// drives the trackers: the stage machine every frame, the explored coverage once a second
// right after the rider's state went out, and the riders met.
//
//   auto* d = rideObject->AddComponent<ExploreRideDriver>();
//   d->driver = bikeManager;               // explore rides only; other modes do nothing
//
// Main thread only.
#pragma once

#include <memory>

#include "engine/GameObject.h"
#include "explore/ExploreRoadNet.h"

namespace quorin {

class BikeManager;
class MBike;
class RouteNet;

class RideExploreRoads : public ExploreRoadNet {
 public:
  explicit RideExploreRoads(BikeManager* driver) : driver_(driver) {}
  float RoadLength(int id) const override;
  std::pair<int, bool> NextRoad(int id, bool dir) const override;
  void SetNextRoad(int a, bool da, int b, bool db) override;
  std::vector<std::pair<int, bool>> Connections(int id, bool atEnd) const override;
  engine::Vector3 PointAt(int id, float coord) const override;
  std::vector<engine::Vector3> RoadPoints(int id) const override;
  float AccumulateDistance() const override;
  int64_t ServerTimeMs() const override;
  engine::GameObject* BikeObject() const override;

 private:
  MBike* Bike() const;
  RouteNet* Net() const;
  BikeManager* driver_;
};

class ExploreRideDriver : public engine::Component {
 public:
  BikeManager* driver = nullptr;

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  // The coverage step (the driver's once-a-second hook calls it).
  void StateSent();

 private:
  std::unique_ptr<RideExploreRoads> roads_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // the driver's hook outlives this
  bool installed_ = false;
};

}  // namespace quorin
