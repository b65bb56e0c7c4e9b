/*
 * Connects a running explore ride to its two trackers. RideExploreRoads answers road questions
 * from the driver's network and bike, with fallback values while these are absent, and Start
 * publishes it through the trackers' static `roads`. Update then feeds the stage machine each
 * frame, while the driver's stateSent hook leads to StateSent and the coverage model. OnDestroy
 * withdraws the pointers and silences the hook.
 */
#include "explore/RideExploreRoads.h"

#include "explore/LegUpdateStatus.h"
#include "explore/MapAdventureStatus.h"
#include "net/session/NetworkController.h"
#include "ride/bike/FixRouteControl.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/routes/CatumRomTracker.h"
#include "ride/routes/RouteNet.h"
#include "shell/GameController.h"

namespace quorin {

MBike* RideExploreRoads::Bike() const { return driver_ ? driver_->primaryBike : nullptr; }
RouteNet* RideExploreRoads::Net() const { return driver_ ? driver_->routeNet : nullptr; }

float RideExploreRoads::RoadLength(int id) const {
  auto* net = Net();
  auto* road = net ? net->GetRouteById(id) : nullptr;
  // 0 also stands for a road that is not loaded yet, so callers can't tell it from an unknown id.
  return road && road->Loaded() ? road->totalDistance() : 0.f;
}

std::pair<int, bool> RideExploreRoads::NextRoad(int id, bool dir) const {
  if (auto* b = Bike()) return b->GetNextRoute(id, dir);
  return {0, true};
}

void RideExploreRoads::SetNextRoad(int a, bool da, int b, bool db) {
  if (auto* bike = Bike(); bike && bike->bikeController) bike->bikeController->ManualSetNextRoute(a, da, b, db);
}

std::vector<std::pair<int, bool>> RideExploreRoads::Connections(int id, bool atEnd) const {
  std::vector<std::pair<int, bool>> out;
  auto* net = Net();
  auto* road = net ? net->GetRouteById(id) : nullptr;
  if (!road) return out;
  // atEnd picks the links at the road's end, otherwise those at its start; a link without a target
  // road is left out.
  for (const auto& c : atEnd ? road->forwardConnections : road->backwardConnections)
    if (c.toRoute) out.emplace_back(c.toRoute->id, c.toRouteDirection);
  return out;
}

engine::Vector3 RideExploreRoads::PointAt(int id, float coord) const {
  auto* net = Net();
  if (!net || !net->GetRouteById(id)) return {};
  auto cursor = net->GetInitTracker(0, id);
  if (!cursor) return {};
  return net->GetPointToDistance(*cursor, coord, 0, true);
}

std::vector<engine::Vector3> RideExploreRoads::RoadPoints(int id) const {
  auto* net = Net();
  auto* road = net ? net->GetRouteById(id) : nullptr;
  if (!road || !road->Loaded()) return {};
  return road->keyPointArray();
}

float RideExploreRoads::AccumulateDistance() const {
  auto* b = Bike();
  return b ? b->AccumulateDistance() : 0.f;
}

int64_t RideExploreRoads::ServerTimeMs() const {
  auto* net = NetworkController::manager;
  return net ? net->GetServerTime() : 0;
}

engine::GameObject* RideExploreRoads::BikeObject() const {
  auto* b = Bike();
  return b ? b->gameObject() : nullptr;
}

namespace {
bool ExploreRide() {
  auto* gc = GameController::manager;
  return gc && gc->CurMatchType() == MatchType::ExploreFreeRide;
}
}  // namespace

void ExploreRideDriver::Start() {
  // driver must be set before Start: if it is null here nothing is installed, and Update and
  // StateSent stay idle.
  if (!driver || !ExploreRide()) return;
  roads_ = std::make_unique<RideExploreRoads>(driver);
  MapAdventureStatus::roads = roads_.get();
  LegUpdateStatus::roads = roads_.get();
  installed_ = true;
  auto prior = driver->hooks.stateSent;
  std::weak_ptr<bool> alive = alive_;
  // Runs the earlier hook first, so a handler set before this one keeps working. The lambda can
  // outlive this component, so the weak pointer is tested before `this` is touched.
  driver->hooks.stateSent = [this, prior, alive] {
    if (prior) prior();
    if (!alive.expired()) StateSent();
  };
}

void ExploreRideDriver::Update() {
  if (!installed_ || !driver || !driver->primaryBike || !ExploreRide()) return;
  auto* gc = GameController::manager;
  if (gc && gc->isWatchingMode) return;
  MBike* b = driver->primaryBike;
  const auto* t = b->Tracker();
  if (!t || !t->route) return;
  LegUpdateStatus::Instance()->LegUpdata(t->route->id, b->Direction(), b->CurrentDistance());
  // The riders met are the ones of the latest real-time list of riders near the rider.
  if (!driver->nearByDatas) return;
  std::vector<uint32_t> ids;
  ids.reserve(static_cast<size_t>(driver->nearByDatas->positions_size()));
  for (const auto& p : driver->nearByDatas->positions()) ids.push_back(p.id());
  LegUpdateStatus::Instance()->UpdateNear(ids, driver->user.id);
}

void ExploreRideDriver::StateSent() {
  if (!installed_ || !driver || !driver->primaryBike) return;
  MBike* b = driver->primaryBike;
  const auto* t = b->Tracker();
  if (!t || !t->route) return;
  // The mode is not checked here because the coverage model itself drops positions outside explore
  // rides, unless it is replaying.
  MapAdventureStatus::Instance()->Update(t->route->id, b->Direction(), b->CurrentDistance());
}

void ExploreRideDriver::OnDestroy() {
  // Expires the hook's weak pointer, after which the lambda calls just the prior hook.
  alive_.reset();
  if (!installed_) return;
  // Cleared only while it still points here, so a network published by another ride is kept. Left
  // in place, it would dangle once roads_ is freed.
  if (MapAdventureStatus::roads == roads_.get()) MapAdventureStatus::roads = nullptr;
  if (LegUpdateStatus::roads == roads_.get()) LegUpdateStatus::roads = nullptr;
  installed_ = false;
}

}  // namespace quorin
