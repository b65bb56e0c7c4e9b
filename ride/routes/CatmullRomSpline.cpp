/*
 * Turns a distance along a road and a lateral offset into a position. SetData takes a decoded
 * record and derives the segment count, the spacing and the point lanes that PointOnRoad reads; a
 * segment count of zero marks the road as not loaded. GetPointByDistanceFast moves a cursor and,
 * unless told not to, updates its bike, while GetPointAtDistanceWalked follows the same road links
 * and leaves the cursor alone. Both ask the network for the next road at an end and carry the
 * remaining distance onto it.
 */
#include "ride/routes/CatmullRomSpline.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "ride/routes/RouteAssets.h"
#include "ride/routes/RouteNet.h"

namespace quorin {
namespace {
// A move or look-up never crosses more road ends than this (a corrupt distance or a network of
// tiny roads must not spin forever).
constexpr int kMaxRoadCrossings = 4096;
}  // namespace

CatmullRomSpline::CatmullRomSpline() : data(std::make_unique<RouteData>()) {}

// A refusal also drops the record the road held before, so a failed reload leaves an empty road
// and not the old one.
bool CatmullRomSpline::SetData(std::unique_ptr<RouteData> record) {
  std::string why = record ? ValidateRouteData(*record) : std::string("no record in the asset");
  if (!why.empty()) {
    engine::Log::Error("[Route] road ", prefix, id, " refused: ", why);
    CleanResources();
    return false;
  }
  data = std::move(record);
  _pStart = data->pStart;
  _pEnd = data->pEnd;
  // PointOnRoad blends points i and i + 1, so both point arrays need disSegCount + 1 entries. A
  // 100 m road with 20 segments has a spacing of 5, and distance 12 falls in segment 2.
  disSegCount = static_cast<int>(data->distanceArray.size());
  distanceDelta = data->totalDistance / static_cast<float>(disSegCount);
  auto lanes = [](const std::vector<Vector3>& points, std::vector<RoadPointLanes>& out) {
    out.clear();
    out.reserve(points.size());
    for (const Vector3& p : points) out.push_back(RoadPointLanes{p.x, p.y, p.z, p.z});
  };
  lanes(data->keyPointArray, keyLanes_);
  lanes(data->keyPointArraySide, sideLanes_);
  return true;
}

bool CatmullRomSpline::RestoreInnerStatus() {
  std::string path = RouteAssets::ResourcePath(prefix, id);
  auto bytes = RouteAssets::LoadResource(path);
  if (!bytes) {
    engine::Log::Error("[Route] route asset missing: ", path);
    CleanResources();
    return false;
  }
  std::string error;
  auto record = DecodeRouteData(*bytes, &error);
  // A null record with no error text falls through to SetData, which refuses it with its own
  // message.
  if (!record && !error.empty()) {
    engine::Log::Error("[Route] route asset ", path, " cannot be decoded: ", error);
    CleanResources();
    return false;
  }
  return SetData(std::move(record));
}

// The road is used again after the wait, so it must stay alive until the task ends.
engine::Task<bool> CatmullRomSpline::RestoreInnerStatusAsync() {
  std::string address = RouteAssets::GetMapsDataPath(prefix, id);
  engine::Task<std::optional<RouteAssets::Bytes>> load = RouteAssets::LoadFromCatalogue(address);
  auto bytes = co_await load;
  if (!bytes) {
    engine::Log::Error("[Route] route asset cannot be loaded: ", address);
    CleanResources();
    co_return false;
  }
  std::string error;
  auto record = DecodeRouteData(*bytes, &error);
  if (!record && !error.empty()) {
    engine::Log::Error("[Route] route asset ", address, " cannot be decoded: ", error);
    CleanResources();
    co_return false;
  }
  co_return SetData(std::move(record));
}

engine::Task<bool> CatmullRomSpline::Init() {
  // An in-memory road succeeds here without its boards being made; other roads get theirs only
  // once the record is accepted.
  if (network && network->inMemory) co_return true;
  engine::Task<bool> restore = RestoreInnerStatusAsync();
  bool ok = co_await restore;
  if (!ok) co_return false;
  CreateBoards();
  co_return true;
}

void CatmullRomSpline::CleanResources() {
  // An empty record takes the old one's place, not null, because totalDistance() and the point
  // getters dereference data without a test.
  data = std::make_unique<RouteData>();
  disSegCount = 0;
  distanceDelta = 0;
  keyLanes_.clear();
  sideLanes_.clear();
}

void CatmullRomSpline::CreateBoards() {
  forwardBoards = std::make_unique<NearbyBoard>(2000.0f, 3);
  backwarBoards = std::make_unique<NearbyBoard>(2000.0f, 3);
}

RouteNet* CatmullRomSpline::NetOf(const CatumRomTracker& tracker) const {
  return tracker.net ? tracker.net : network;
}

// The new cursor has no bike, and on an unloaded road its position stays at the default.
std::unique_ptr<CatumRomTracker> CatmullRomSpline::GetInitTracker(float offset) {
  auto t = std::make_unique<CatumRomTracker>();
  t->route = this;
  t->net = network;
  if (Loaded()) {
    const Vector3& k = data->keyPointArray[0];
    t->position = k + (data->keyPointArraySide[0] - k).Normalized() * offset;
  }
  return t;
}

// The fraction is cut, so 12.7 reads entry 12. Negative and NaN distances read the first entry,
// and an empty profile gives 0.
float CatmullRomSpline::SlopeAt(float d) const {
  const auto& v = data->slopes;
  if (v.empty()) return 0;
  long i = d > 0 ? static_cast<long>(d) : 0;
  return v[std::min<size_t>(static_cast<size_t>(i), v.size() - 1)];
}

float CatmullRomSpline::ElevationAt(float d) const {
  const auto& v = data->elevations;
  if (v.empty()) return 0;
  long i = d > 0 ? static_cast<long>(d) : 0;
  return v[std::min<size_t>(static_cast<size_t>(i), v.size() - 1)];
}

Vector3 CatmullRomSpline::GetPointToDistance(CatumRomTracker& tracker, float distance, float offset,
                                             bool not_update_bike_status) {
  return GetPointByDistanceFast(tracker, distance, offset, not_update_bike_status);
}

void CatmullRomSpline::Enter(CatumRomTracker& tracker, float offset, bool frontDirection,
                             bool not_update_bike_status) {
  // The cursor always takes the road it now lies on, probes included, so that its road and its
  // distance never disagree; only the bike's own state is left alone for probes.
  const bool changed = tracker.route != this;
  tracker.route = this;
  const int m = disSegCount;
  // The offset is a magnitude here, as a negative one clamps to 0. It becomes a fraction of the
  // way from key point to side point, 1.6 giving 0.32; a later PlaceOnRoad replaces this position
  // with the full look-up.
  const float f = std::clamp(offset / 5.0f, 0.0f, 1.0f);
  const auto& k = data->keyPointArray;
  const auto& s = data->keyPointArraySide;
  if (frontDirection) {
    tracker.currentIdx = 0;
    tracker.currentDistance = 0;
    tracker.position = k[0] + (s[0] - k[0]) * f;
  } else {
    tracker.currentIdx = m - 1;
    tracker.currentDistance = data->totalDistance;
    tracker.position = k[m] + (s[m] - k[m]) * f;
  }
  if (!not_update_bike_status && changed && tracker.ctrlBike) {
    tracker.ctrlBike->SetTravelDirection(frontDirection);
    tracker.ctrlBike->SetLaneOffset(frontDirection ? offset : -offset, true);
  }
}

Vector3 CatmullRomSpline::LoadATracker(CatumRomTracker& tracker, float offset, bool frontDirection,
                                       float distance, bool not_update_bike_status) {
  if (!Loaded()) return tracker.position;
  Enter(tracker, offset, frontDirection, not_update_bike_status);
  // A backward entry starts at the road's far end, so distance and offset, both expected positive,
  // change sign.
  return frontDirection
             ? GetPointByDistanceFast(tracker, distance, offset, not_update_bike_status)
             : GetPointByDistanceFast(tracker, -distance, -offset, not_update_bike_status);
}

Vector3 CatmullRomSpline::GetPointByDistanceFast(CatumRomTracker& tracker, float distance,
                                                 float offset, bool not_update_bike_status) {
  CatmullRomSpline* road = this;
  if (!road->Loaded()) return tracker.position;
  for (int crossings = 0;; ++crossings) {
    if (distance == 0) return tracker.position;
    float a = tracker.currentDistance + distance;
    const float total = road->data->totalDistance;
    if (a > total || a < 0) {
      const bool atEnd = a > total;
      const float rest = atEnd ? a - total : -a;
      RouteNet* net = road->NetOf(tracker);
      RouteConnection next;
      if (net && crossings < kMaxRoadCrossings)
        next = net->GetNextRoute(tracker.ctrlBike, road->id, atEnd);
      if (next.toRoute && next.toRoute->Loaded()) {
        const float off = std::fabs(offset);
        // Enter sets currentDistance to 0 or the new road's length, so only the rest is left to
        // move. From 95 on a 100 m road, a move of 12 leaves 7: a forward entry ends at 7, a
        // backward entry to an 80 m road at 73 with a negative offset.
        next.toRoute->Enter(tracker, off, next.toRouteDirection, not_update_bike_status);
        distance = next.toRouteDirection ? rest : -rest;
        offset = next.toRouteDirection ? off : -off;
        road = next.toRoute;
        continue;
      }
      a = atEnd ? total : 0;  // nothing follows: the cursor stops at the road end
    }
    return road->PlaceOnRoad(tracker, a, offset);
  }
}

Vector3 CatmullRomSpline::GetPointAtDistanceWalked(float d, float offset,
                                                   const CatumRomTracker& tracker) const {
  const CatmullRomSpline* road = this;
  RouteNet* net = NetOf(tracker);
  for (int crossings = 0; road->Loaded(); ++crossings) {
    const float total = road->data->totalDistance;
    if (d <= total && d >= 0) return road->PointOnRoad(d, offset);
    const bool atEnd = d > total;
    RouteConnection next;
    if (net && crossings < kMaxRoadCrossings)
      next = net->GetNextRoute(tracker.ctrlBike, road->id, atEnd);
    if (!next.toRoute || !next.toRoute->Loaded()) return road->PointOnRoad(atEnd ? total : 0, offset);
    const float nextTotal = next.toRoute->data->totalDistance;
    // The offset changes sign when increasing distance runs the other way on the next road. With 7
    // left over and a next road of 80 m, going from end to end gives 73 and a negated offset,
    // going from start to end gives 73 with the offset kept.
    if (atEnd) {
      float over = d - total;
      if (next.toRouteDirection) {
        d = over;
      } else {
        d = nextTotal - over;
        offset = -offset;
      }
    } else {
      if (next.toRouteDirection) {
        d = -d;
        offset = -offset;
      } else {
        d = nextTotal + d;
      }
    }
    road = next.toRoute;
  }
  // Reached only when this road itself is not loaded, as later roads are tested before the walk
  // moves to them.
  return {};
}

}  // namespace quorin
