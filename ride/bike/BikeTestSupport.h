// Helpers of the bike tests: a ride context, a straight road network with boards, and bikes
// placed on it at a distance, lane and speed.
#pragma once

#include <memory>

#include "engine/GameObject.h"
#include "net/realtime/MsgRidingStateOps.h"
#include "ride/bike/BikeCollisionStatus.h"
#include "ride/bike/FixRouteControl.h"
#include "ride/bike/MBike.h"
#include "ride/routes/RouteTestSupport.h"

namespace quorin::biketest {

// The bikes' object goes with the ride (at once, while the roads and the context still stand).
struct Ride {
  std::shared_ptr<RideContext> sharedCtx = std::make_shared<RideContext>();
  RideContext& ctx = *sharedCtx;
  routetest::StraightNet world;
  std::shared_ptr<engine::GameObject> bikes = engine::GameObject::Create("Bikes");
  explicit Ride(int roads = 2, int segments = 500, float spacing = 1.0f, float width = 8)
      : world(roads, segments, spacing) {
    for (int id = 1; id <= roads; ++id) world.road(id)->roadWidth = width;
    ctx.matchType = MatchType::FreeRide;
    ctx.ownUserId = 1001;
  }
  ~Ride() {
    if (bikes && !bikes->destroyed()) engine::GameObject::DestroyImmediate(bikes.get());
  }
  Ride(const Ride&) = delete;
  Ride& operator=(const Ride&) = delete;
  // A bike with a cursor at `distance` on `road`, lane offset and speed set, in its board.
  MBike* Bike(uint32_t id, float distance, float offset = 1.6f, float speed = 8, int road = 1,
              bool forward = true) {
    MBike* b = MBike::Create(bikes.get(), world.net, sharedCtx, id);
    b->hasUserInfo = true;
    b->userInfo.id = id;
    b->userInfo.height = 180;
    b->userInfo.weight = 75;
    FixRouteControl* c = b->bikeController;
    c->direction = forward;
    c->tracker = world.net->GetInitTracker(offset, road);
    c->tracker->ctrlBike = c;
    c->tracker->currentDistance = distance;
    c->isSet = true;
    c->speed = speed;
    b->bikeStatus->offset = b->bikeStatus->targetOffset = offset;
    b->bikeStatus->UpdateRange();
    CatmullRomSpline* r = world.road(road);
    (forward ? r->forwardBoards : r->backwarBoards)->AddNew(b->boardRank.get());
    return b;
  }
};

// A rider state on road (road, dir) at distance d.
inline proto::MsgRidingState State(int64_t serverMs, float speed, float acc, float d, int road,
                                   bool dir, int nextRoad, bool nextDir, uint32_t power = 200) {
  proto::MsgRidingState s;
  proto::Clear(s);
  s.set_power(power);
  proto::SetSpeed(s, speed);
  proto::SetAccelaration(s, acc);
  proto::SetDistance(s, d);
  proto::SetServerTime(s, serverMs);
  proto::SetRoadInfo(s, road, dir ? 1 : 0, nextRoad, nextDir ? 1 : 0);
  return s;
}

}  // namespace quorin::biketest
