// Helpers of the road tests: straight synthetic roads and a bike stand-in for cursors.
#pragma once

#include <map>
#include <memory>

#include "engine/GameObject.h"
#include "ride/routes/RouteNet.h"

namespace quorin::routetest {

// A straight road along +z starting at `origin`, `segments` key segments of `spacing` metres,
// side key points 5 m to +x.
inline std::unique_ptr<RouteData> StraightRecord(Vector3 origin, int segments, float spacing) {
  auto d = std::make_unique<RouteData>();
  d->MarkAllPresent();
  for (int k = 0; k <= segments; ++k) {
    Vector3 p = origin + Vector3{0, 0, spacing * k};
    d->keyPointArray.push_back(p);
    d->keyPointArraySide.push_back(p + Vector3{5, 0, 0});
    if (k < segments) d->distanceArray.push_back(spacing * (k + 1));
  }
  d->totalDistance = spacing * segments;
  d->points = {d->keyPointArray.front(), d->keyPointArray.back()};
  d->sidePoints = {d->keyPointArraySide.front(), d->keyPointArraySide.back()};
  d->pStart = d->points.front();
  d->pEnd = d->points.back();
  size_t n = static_cast<size_t>(d->totalDistance) + 1;
  d->slopes.assign(n, 0);
  for (size_t i = 0; i < n; ++i) d->slopes[i] = float(i);
  d->slopesOrigin = d->slopes;
  d->elevations.assign(n, 0);
  return d;
}

struct FakeBike : TrackerOwner {
  bool forward = true;
  float offset = 0;
  std::map<int, int> overrides;
  CatumRomTracker* tracker = nullptr;
  bool TravelDirection() const override { return forward; }
  void SetTravelDirection(bool f) override { forward = f; }
  float LaneOffset() const override { return offset; }
  void SetLaneOffset(float o, bool) override { offset = o; }
  int RouteOverride(int index) const override {
    auto it = overrides.find(index);
    return it == overrides.end() ? -1 : it->second;
  }
  const CatumRomTracker* Tracker() const override { return tracker; }
};

// A network object with `count` straight roads of `segments` x `spacing` metres, road k starting
// at x = 100 k.
struct StraightNet {
  std::shared_ptr<engine::GameObject> go = engine::GameObject::Create("RouteNet");
  RouteNet* net = go->AddComponent<RouteNet>();
  StraightNet(int count, int segments, float spacing) {
    for (int id = 1; id <= count; ++id) {
      auto* road = net->CreateRoad(id, "t");
      road->SetData(StraightRecord({100.0f * id, 0, 0}, segments, spacing));
      road->CreateBoards();
    }
    net->ResetRouteMatrix();
  }
  CatmullRomSpline* road(int id) { return net->GetRouteById(id); }
};

}  // namespace quorin::routetest
