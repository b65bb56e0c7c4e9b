// One road of a world: its decoded route asset and the constant-time look-up of the point a
// distance along it at a lateral offset, plus cursor moves that cross road ends through the
// road network.
//
//   CatmullRomSpline* road = net->CreateRoad(3, "town");
//   road->RestoreInnerStatus();                        // built-in world: load at once
//   Vector3 p = road->GetPointAtDistance(120.0f, 1.6f, *tracker);
//
// Main thread only.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "ride/routes/CatumRomTracker.h"
#include "ride/routes/NearbyBoard.h"
#include "ride/routes/RouteData.h"

namespace quorin {

class CatmullRomSpline;

// A point x, y, z in the first three of four float lanes (the fourth a copy of z).
typedef float RoadPointLanes __attribute__((vector_size(16)));

// std::sqrt(v) to the bit (the processor's correctly rounded root, which the library's float
// root is too), without the library's way for a negative figure, which only sets errno before
// giving the same not-a-number: the compiler puts a test and a call beside every std::sqrt for
// it. The motion takes some ten roots a bike every frame (road points, heading, blends, lean).
[[gnu::always_inline]] inline float SquareRoot(float v) {
#if defined(__x86_64__)
  __asm__("sqrtss %0, %0" : "+x"(v));
  return v;
#else
  return std::sqrt(v);
#endif
}

// std::min(a, b), std::max(a, b) and std::clamp(v, lo, hi) of floats to the bit, as the
// processor's minimum and maximum give them with the operands in the order that answers as the
// library does for equal figures, zeros of either sign and not-a-number ((b < a) ? b : a is the
// minimum with b first); without the compares and branches the compiler makes of the library's.
// The motion clamps some fifteen figures a bike every frame.
[[gnu::always_inline]] inline float MinOf(float a, float b) {
#if defined(__x86_64__)
  __asm__("minss %1, %0" : "+x"(b) : "x"(a));
  return b;
#else
  return std::min(a, b);
#endif
}
[[gnu::always_inline]] inline float MaxOf(float a, float b) {
#if defined(__x86_64__)
  __asm__("maxss %1, %0" : "+x"(b) : "x"(a));
  return b;
#else
  return std::max(a, b);
#endif
}
[[gnu::always_inline]] inline float ClampOf(float v, float lo, float hi) { return MinOf(MaxOf(v, lo), hi); }

enum class RoadType { Climb = 0, Flat = 1, UpAndDown = 2 };
// The turn as the rider sees it.
enum class RouteConnectionDirTag { Left = 0, Straight = 1, Right = 2 };

// One link at a road end.
struct RouteConnection {
  CatmullRomSpline* toRoute = nullptr;  // the road reached (none: no road follows)
  bool toRouteDirection = true;         // entered forward, at its start
  RouteConnectionDirTag directionTag = RouteConnectionDirTag::Left;
};

class CatmullRomSpline : public engine::Component {
 public:
  CatmullRomSpline();
  void OnDestroy() override { CleanResources(); }

  std::string prefix;          // map label of the world
  std::string roadName;        // the road's name in the builder
  float roadWidth = 10;
  bool shouldRevert = false;   // builder option
  bool blendStartAndEnd = false;
  RoadType roadType = RoadType::UpAndDown;
  std::string elevationSprite;  // picture of the elevation profile (by name)
  std::unique_ptr<RouteData> data;
  int disSegCount = 0;         // M, the number of key segments
  float distanceDelta = 0;     // spacing of the key points
  Vector3 _pStart, _pEnd;
  int resolution = 10;         // builder option
  int id = 0;                  // 1-based road id
  std::vector<RouteConnection> forwardConnections;
  std::vector<RouteConnection> backwardConnections;
  std::unique_ptr<NearbyBoard> forwardBoards;
  std::unique_ptr<NearbyBoard> backwarBoards;
  RouteNet* network = nullptr;  // the network that holds the road

  bool isConnectedRoad() const { return blendStartAndEnd; }
  float totalDistance() const { return data->totalDistance; }
  const std::vector<Vector3>& keyPointArray() const { return data->keyPointArray; }
  const std::vector<Vector3>& keyPointArraySide() const { return data->keyPointArraySide; }
  bool Loaded() const { return disSegCount > 0; }

  // Takes a decoded record after checking it; derives the segment count and spacing. A refused
  // record leaves the road empty, logs the reason and returns false.
  bool SetData(std::unique_ptr<RouteData> record);
  // Loads, decodes and takes the resource "Maps/" + prefix + id. False (and a log line) on failure.
  bool RestoreInnerStatus();
  // The same from the asset catalogue address of a downloadable world.
  engine::Task<bool> RestoreInnerStatusAsync();
  // Downloadable worlds: loads the asset (nothing for in-memory roads) and makes the boards.
  engine::Task<bool> Init();
  // Drops the record.
  void CleanResources();
  // Makes both nearby boards (2000, 3).
  void CreateBoards();

  // A new cursor at distance 0 of this road at a lateral offset.
  std::unique_ptr<CatumRomTracker> GetInitTracker(float offset);
  // Same as GetPointByDistanceFast.
  Vector3 GetPointToDistance(CatumRomTracker& tracker, float distance, float offset,
                             bool not_update_bike_status);
  // Moves the cursor by `distance` (negative: toward the start), crossing road ends onto the
  // road chosen for the cursor's bike, and returns its new position at lateral `offset`.
  // `not_update_bike_status` leaves the bike's direction and lane offset alone (probes).
  Vector3 GetPointByDistanceFast(CatumRomTracker& tracker, float distance, float offset,
                                 bool not_update_bike_status);
  // Puts a cursor arriving from another road onto this road (at its start when `frontDirection`)
  // and moves it on by `distance`.
  Vector3 LoadATracker(CatumRomTracker& tracker, float offset, bool frontDirection, float distance,
                       bool not_update_bike_status);
  // The point `currentDistance` along this road at `offset`, continuing onto following roads
  // beyond either end; reads the cursor only for its network and bike. A point on this road (the
  // bikes' points ahead nearly always are) is looked up at once; one beyond an end walks on.
  // Inlined, as the look-up itself, into the bikes' motion.
  [[gnu::always_inline]] Vector3 GetPointAtDistance(float currentDistance, float offset,
                             const CatumRomTracker& tracker) const {
    if (Loaded() && currentDistance <= data->totalDistance && currentDistance >= 0)
      return PointOnRoad(currentDistance, offset);
    return GetPointAtDistanceWalked(currentDistance, offset, tracker);
  }
  // The same by the walk over the roads, which begins with this road's own look-up.
  Vector3 GetPointAtDistanceWalked(float currentDistance, float offset,
                                   const CatumRomTracker& tracker) const;
  // Puts the cursor at `d` on this road (0 <= d <= length) at `offset`: what a move that stays
  // on the road ends with.
  [[gnu::always_inline]] Vector3 PlaceOnRoad(CatumRomTracker& tracker, float d, float offset) {
    int segment = 0;
    Vector3 p = PointOnRoad(d, offset, &segment);
    tracker.route = this;
    tracker.currentIdx = segment;
    tracker.position = p;
    tracker.currentDistance = d;
    return p;
  }

  // The point look-up on this road alone; `segment` receives the key segment index.
  Vector3 PointOnRoad(float d, float offset, int* segment = nullptr) const;
  // Grade (%) and height (m) of the whole metre at distance d (index clamped to the profile).
  float SlopeAt(float d) const;
  float ElevationAt(float d) const;

 private:
  // The record's key and side points, each in the lanes of a register (as the point look-up
  // reads them), made when the record is taken and dropped with it.
  std::vector<RoadPointLanes> keyLanes_, sideLanes_;
  // Places the cursor at this road's start or end as it enters; updates the bike unless told.
  void Enter(CatumRomTracker& tracker, float offset, bool frontDirection,
             bool not_update_bike_status);
  RouteNet* NetOf(const CatumRomTracker& tracker) const;
};

// Inlined into its callers: three of them for every bike's move of every frame.
[[gnu::always_inline]] inline Vector3 CatmullRomSpline::PointOnRoad(float d, float offset, int* segment) const {
  if (disSegCount <= 0) return {};
  const int m = disSegCount;
  const float delta = distanceDelta;
  const float q = d / delta;
  int i;
  float t;
  if (!(q >= 0)) {  // negative or NaN: the road start
    i = 0;
    t = 1;
  } else if (q >= static_cast<float>(m)) {
    i = m - 1;
    t = 0;
  } else {
    i = static_cast<int>(q);
    // floor(q) is i here (0 <= q < m), exactly: the same r as d - delta * std::floor(q), but for
    // the sign of a zero r, which 1 - r / delta does not see.
    float r = d - delta * static_cast<float>(i);
    t = ClampOf(1.0f - r / delta, 0.0f, 1.0f);
  }
  if (segment) *segment = i;
  // c = k[i + 1] + (k[i] - k[i + 1]) * t and side likewise from the side points, then
  // c + (side - c).Normalized() * offset: each lane of the four holds one component (the fourth
  // a copy of z) with that component's operations in their order; the length is summed x, y, z.
  typedef RoadPointLanes Lanes4;
  const Lanes4 k0 = keyLanes_[i], k1 = keyLanes_[i + 1];
  const Lanes4 s0 = sideLanes_[i], s1 = sideLanes_[i + 1];
  const Lanes4 tt = {t, t, t, t};
  const Lanes4 c = k1 + (k0 - k1) * tt;
  const Lanes4 side = s1 + (s0 - s1) * tt;
  const Lanes4 across = side - c;
  const Lanes4 sq = across * across;
  const float len = SquareRoot(sq[0] + sq[1] + sq[2]);
  const Lanes4 unit = len > 1e-6f ? across / Lanes4{len, len, len, len} : Lanes4{0, 0, 0, 0};
  const Lanes4 p = c + unit * Lanes4{offset, offset, offset, offset};
  return {p[0], p[1], p[2]};
}

}  // namespace quorin
