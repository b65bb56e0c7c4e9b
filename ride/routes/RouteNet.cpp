/*
 * Keeps a world's roads in a list by id and answers what follows when a rider leaves a road. Each
 * road end is one integer, 2 * (id - 1) plus 1 for backward, and the matrix, the forbidden set and
 * the bikes' overrides all use it. Roads must be created before ResetRouteMatrix sizes the matrix,
 * and only then can links be set. GetNextRoute combines override and matrix, and both
 * DistanceAlong and RouteFinder step from road to road through it. Cursor moves are left to the
 * road itself, with the bike's heading corrected afterwards.
 */
#include "ride/routes/RouteNet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Log.h"

namespace quorin {

// Ids may arrive in any order: creating road 5 first leaves four null slots, which is why loops
// over allRoutes test for null. An id already in use gets its slot overwritten. The matrix does
// not grow here, so a new road's ends have no entries until ResetRouteMatrix runs again.
CatmullRomSpline* RouteNet::CreateRoad(int id, const std::string& prefix) {
  if (id < 1) return nullptr;
  char name[32];
  std::snprintf(name, sizeof name, "road%03d", id);
  auto go = engine::GameObject::Create(name, gameObject());
  auto* road = go->AddComponent<CatmullRomSpline>();
  road->id = id;
  road->prefix = prefix;
  road->network = this;
  if (static_cast<int>(allRoutes.size()) < id) allRoutes.resize(id, nullptr);
  allRoutes[id - 1] = road;
  if (!gameObject()) ownedRoads_.push_back(go);  // a network without an object keeps its roads
  return road;
}

// Discards every earlier link. The size is taken from the road count at this moment, and the
// setter and getter check against it.
void RouteNet::ResetRouteMatrix() { RouteMatrix.assign(2 * allRoutes.size(), 0); }

// Example: (3, false) to (5, true) writes 8 at index 5. It also fails while the matrix has not
// been sized yet.
bool RouteNet::SetNextRouteMatrix(int lid, bool dir, int lid_next, bool dir_next) {
  int from = RoadEndIndex(lid, dir);
  if (!GetRouteById(lid) || !GetRouteById(lid_next) || from < 0 ||
      from >= static_cast<int>(RouteMatrix.size()))
    return false;
  RouteMatrix[from] = RoadEndIndex(lid_next, dir_next);
  return true;
}

// Only the index is checked here; the road named by the entry may not exist, which GetNextRoute
// finds out by looking it up. A negative entry means that nothing follows.
std::optional<std::pair<int, bool>> RouteNet::GetNextRouteByMatrix(int id, bool direction) const {
  int index = RoadEndIndex(id, direction);
  if (id < 1 || index >= static_cast<int>(RouteMatrix.size())) return std::nullopt;
  int v = RouteMatrix[index];
  if (v < 0) return std::nullopt;
  return DecodeRoadEnd(v);
}

bool RouteNet::isRouteForbidden(int id, bool direction) const {
  return RouteForbidSet.count(RoadEndIndex(id, direction)) != 0;
}

RouteConnection RouteNet::GetNextRoute(const TrackerOwner* bike, int rid, bool direction) const {
  RouteConnection c;
  if (rid < 1) return c;
  // A negative answer means the bike has no override for this end. Any other value replaces the
  // matrix entry: 11 decodes to road 6 backward. If that road does not exist, the result is empty
  // and the matrix is not tried.
  int v = bike ? bike->RouteOverride(RoadEndIndex(rid, direction)) : -1;
  std::pair<int, bool> next;
  if (v >= 0) {
    next = DecodeRoadEnd(v);
  } else {
    auto m = GetNextRouteByMatrix(rid, direction);
    if (!m) return c;
    next = *m;
  }
  c.toRoute = GetRouteById(next.first);
  c.toRouteDirection = next.second;
  return c;
}

// Adds up the rest of each road until the target lies ahead on the current one. A target behind
// the start is reached only by coming round again: on a 50 m road looped forward onto itself,
// going from 40 to 10 covers 10 m to the end plus 10 m, so 20.
std::optional<float> RouteNet::DistanceAlong(const TrackerOwner* bike, int fromRoad, float fromX,
                                             bool direction, int toRoad, float toX,
                                             float maxDistance) const {
  int road = fromRoad;
  float x = fromX;
  bool dir = direction;
  float covered = 0;
  // A closed loop of roads brings the walk back to its start; the distance bound ends it.
  for (int guard = 0; guard < 256 && covered <= maxDistance; ++guard) {
    const CatmullRomSpline* r = GetRouteById(road);
    if (!r) return std::nullopt;
    const float L = r->totalDistance();
    x = std::clamp(x, 0.0f, L);
    if (road == toRoad) {
      // Negative when the target has already been passed in this direction; the walk then leaves
      // the road and may meet it again later.
      const float along = dir ? toX - x : x - toX;
      if (along >= 0) {
        if (covered + along > maxDistance) return std::nullopt;
        return covered + along;
      }
    }
    covered += dir ? L - x : x;
    RouteConnection c = GetNextRoute(bike, road, dir);
    if (!c.toRoute) return std::nullopt;
    road = c.toRoute->id;
    dir = c.toRouteDirection;
    // A road entered forward starts at 0, one entered backward starts at its far end.
    x = dir ? 0 : c.toRoute->totalDistance();
  }
  return std::nullopt;
}

std::unique_ptr<CatumRomTracker> RouteNet::GetInitTracker(float offset, int routeId) {
  CatmullRomSpline* road = GetRouteById(routeId);
  if (!road) return nullptr;
  auto t = road->GetInitTracker(offset);
  t->net = this;
  return t;
}

Vector3 RouteNet::GetPointToDistanceWalked(CatumRomTracker& tracker, float distance, float offset,
                                           bool not_update_bike_status) {
  tracker.net = this;
  if (!tracker.route) return tracker.position;
  // The road and the heading are read before the move, since the move can change both.
  const CatmullRomSpline* before = tracker.route;
  TrackerOwner* bike = tracker.ctrlBike;
  bool against = false;
  // A probe move must leave the bike untouched, so it never asks for the correction.
  if (bike && !not_update_bike_status) {
    bool forward = bike->TravelDirection();
    against = (forward && distance < 0) || (!forward && distance > 0);
  }
  Vector3 p = tracker.route->GetPointToDistance(tracker, distance, offset, not_update_bike_status);
  if (against && tracker.route != before) {
    // Entering the road turned the bike round; a bike pushed backward keeps its heading.
    bike->SetTravelDirection(!bike->TravelDirection());
    float lane = -bike->LaneOffset();
    bike->SetLaneOffset(lane, true);
    // The point returned by the move used the mirrored lane, so it is worked out again. It is also
    // stored in the cursor, because a later move of zero distance answers with the stored
    // position.
    p = tracker.route->GetPointAtDistance(tracker.currentDistance, bike->LaneOffset(), tracker);
    tracker.position = p;
  }
  return p;
}

namespace {

// Progress of one batch, written by its routine and read by Init. `ok` starts true and is only
// ever cleared, and `done` is set even when a road failed, otherwise Init would wait for ever.
struct InitBatch {
  bool done = false;
  bool ok = true;
};
using InitBatches = std::vector<InitBatch>;

// One batch: its roads one after the other, each made active and initialised.
engine::Task<void> RunInitBatch(std::shared_ptr<InitBatches> all, size_t index,
                                std::vector<CatmullRomSpline*> part) {
  // A failed road does not end the batch; the roads after it are still loaded.
  for (CatmullRomSpline* road : part) {
    if (!road) continue;
    if (road->gameObject()) road->gameObject()->SetActive(true);
    // Awaited tasks are named: GCC 12 mishandles temporaries in co_await expressions.
    engine::Task<bool> init = road->Init();
    const bool loaded = co_await init;
    if (!loaded) (*all)[index].ok = false;
  }
  (*all)[index].done = true;
}

bool AllOk(const std::shared_ptr<InitBatches>& all) {
  for (const InitBatch& b : *all)
    if (!b.ok) return false;
  return true;
}

}  // namespace

// Starts one routine per batch, waits until all have reported, then combines their results.
// Batches advance side by side while the roads within a batch load in turn. A network without
// roads has no batches and succeeds.
engine::Task<bool> RouteNet::Init() {
  downloaded = true;
  const size_t n = allRoutes.size();
  // Rounds up: 25 roads give 34 / 10 = 3 batches of 10, 10 and 5.
  const size_t count = (n + 9) / 10;
  auto batches = std::make_shared<InitBatches>(count);
  lastInitBatchCount = static_cast<int>(count);
  for (size_t b = 0; b < count; ++b) {
    // The batch gets its own copy of the pointers, so its list does not depend on allRoutes
    // staying unchanged while it is suspended. The road objects themselves must live until the
    // load ends.
    std::vector<CatmullRomSpline*> part(allRoutes.begin() + b * 10,
                                        allRoutes.begin() + std::min(n, (b + 1) * 10));
    engine::StartRoutine(RunInitBatch(batches, b, std::move(part)));
  }
  // The plain pointer stays valid because `batches` lives in this coroutine until it returns.
  const InitBatches* state = batches.get();
  engine::WaitUntil allDone([state] {
    for (const InitBatch& b : *state)
      if (!b.done) return false;
    return true;
  });
  co_await allDone;
  const bool success = AllOk(batches);
  if (!success) engine::Log::Error("[Route] road network initialisation failed");
  co_return success;
}

// Goes on after a failure so that the other roads still load, and makes boards only for roads that
// did. Roads built in memory have no asset to restore, so such a network returns true at once.
bool RouteNet::LoadBuiltInRoads() {
  bool ok = true;
  for (CatmullRomSpline* road : allRoutes) {
    if (!road) continue;
    if (inMemory) continue;
    if (road->RestoreInnerStatus()) road->CreateBoards();
    else ok = false;
  }
  return ok;
}

void RouteNet::CreateRouteForRowing(int totalDistance) {
  // At least one metre, because a record needs one segment and a positive length.
  const int L = std::max(1, totalDistance);
  inMemory = true;
  for (CatmullRomSpline* r : allRoutes)
    if (r && r->gameObject()) engine::GameObject::Destroy(r->gameObject());
  // Emptied before CreateRoad, which only fills slot 0 and would leave the other slots pointing at
  // destroyed roads.
  allRoutes.clear();
  ownedRoads_.clear();
  CatmullRomSpline* road = CreateRoad(1, "virtual");
  road->gameObject()->SetName("road001");
  road->roadWidth = 60;
  auto data = std::make_unique<RouteData>();
  data->MarkAllPresent();
  data->totalDistance = static_cast<float>(L);
  // Runs to L inclusive, so there is one key point more than there are distances: L = 3 gives
  // points at 0, 1, 2, 3 and distances 1, 2, 3.
  for (int k = 0; k <= L; ++k) {
    data->keyPointArray.push_back({0, 0, static_cast<float>(k)});
    data->keyPointArraySide.push_back({5, 0, static_cast<float>(k)});
    if (k < L) data->distanceArray.push_back(static_cast<float>(k + 1));
  }
  data->points = {data->keyPointArray.front(), data->keyPointArray.back()};
  data->sidePoints = {data->keyPointArraySide.front(), data->keyPointArraySide.back()};
  data->pStart = data->points.front();
  data->pEnd = data->points.back();
  data->slopes.assign(L + 1, 0.0f);
  data->slopesOrigin.assign(L + 1, 0.0f);
  data->elevations.assign(L + 1, 0.0f);
  road->SetData(std::move(data));
  // Set after SetData, which derives both from the record; they state one segment per metre.
  road->disSegCount = L;
  road->distanceDelta = 1;
  road->CreateBoards();
  road->forwardConnections = {{road, true, RouteConnectionDirTag::Straight}};
  road->backwardConnections = {{road, false, RouteConnectionDirTag::Straight}};
  // Forward leads to forward and backward to backward, so the course loops in both directions. An
  // all-zero matrix would turn a backward rider round to forward.
  RouteMatrix = {0, 1};
}

// --- nearby board walks ---------------------------------------------------------------------

BoardNode* RouteNet::_GetPrevNode(BoardNode* node, float& maxDistance) {
  // The board runs from the largest distance at its head to the smallest at its tail, so the
  // previous node is further along the road. The gap must be strictly smaller than the budget and
  // is taken off it, letting repeated calls share one budget: with 6 m left, a node 5 m on is
  // returned and 1 m remains. A refused step leaves the budget as it was.
  if (!node || !node->Previous()) return nullptr;
  BoardNode* b = node->Previous();
  float diff = b->CurrentDistance() - node->CurrentDistance();
  if (diff < maxDistance) {
    maxDistance -= diff;
    return b;
  }
  return nullptr;
}

// The mirror of _GetPrevNode, toward smaller distances; the subtraction is swapped to keep the gap
// positive.
BoardNode* RouteNet::_GetNextNode(BoardNode* node, float& maxDistance) {
  if (!node || !node->Next()) return nullptr;
  BoardNode* b = node->Next();
  float diff = node->CurrentDistance() - b->CurrentDistance();
  if (diff < maxDistance) {
    maxDistance -= diff;
    return b;
  }
  return nullptr;
}

// Steps to larger distances for a forward rider and to smaller ones for a backward rider, which is
// ahead in the direction of travel either way. A node without an owner counts as forward.
BoardNode* RouteNet::GetPrevNode(BoardNode* node, float& maxDistance) {
  if (!node) return nullptr;
  bool forward = node->owner ? node->owner->TravelDirection() : true;
  return forward ? _GetPrevNode(node, maxDistance) : _GetNextNode(node, maxDistance);
}

BoardNode* RouteNet::GetNextNode(BoardNode* node, float& maxDistance) {
  if (!node) return nullptr;
  bool forward = node->owner ? node->owner->TravelDirection() : true;
  return forward ? _GetNextNode(node, maxDistance) : _GetPrevNode(node, maxDistance);
}

// --- RouteFinder ------------------------------------------------------------------------------

RouteFinder::RouteFinder(const RouteNet* routeNet, std::vector<int> routeIds,
                         std::vector<bool> directions, float startDistance,
                         const TrackerOwner* bike)
    : _routeNet(routeNet),
      _routeIds(std::move(routeIds)),
      _directions(std::move(directions)),
      _startDistance(startDistance),
      bike_(bike) {}

// Uses up the listed roads first, then follows the network from the last one. Both running members
// are set afresh on each call, so calls do not affect one another. Example: roads 1 and 2 of 1000
// m, both forward from 100 m: 1400 m uses 900 on road 1 and ends at 500 on road 2.
std::pair<bool, std::pair<int, float>> RouteFinder::FindRoutePosition(float totalDistance) {
  const std::pair<bool, std::pair<int, float>> none{false, {0, 0.0f}};
  if (!_routeNet || _routeIds.empty() || _directions.size() < _routeIds.size()) return none;
  const CatmullRomSpline* first = _routeNet->GetRouteById(_routeIds[0]);
  if (!first) return none;
  _remainingDistance = totalDistance;
  // Metres already behind the rider in the riding direction. Starting backward at 300 m on a 1000
  // m road counts as 700 ridden, leaving 300.
  _riddenDistance = _directions[0] ? _startDistance : first->totalDistance() - _startDistance;
  for (size_t i = 0; i < _routeIds.size(); ++i) {
    const CatmullRomSpline* road = _routeNet->GetRouteById(_routeIds[i]);
    if (!road) return none;
    float left = road->totalDistance() - _riddenDistance;
    if (_remainingDistance <= left)
      return {true,
              {road->id, _directions[i] ? _riddenDistance + _remainingDistance
                                        : left - _remainingDistance}};
    _remainingDistance -= left;
    // Only the first road is entered part way. From here on the value is 0, which the walk past
    // the list relies on as well.
    _riddenDistance = 0;
  }
  int id = _routeIds.back();
  // Indexed by the id list, as the direction list may be longer.
  bool dir = _directions[_routeIds.size() - 1];
  // Every road end leads to some road; the guard only protects against roads of no length.
  for (int guard = 0; guard < 1000000; ++guard) {
    RouteConnection next = _routeNet->GetNextRoute(bike_, id, dir);
    if (!next.toRoute) return none;
    float left = next.toRoute->totalDistance() - _riddenDistance;
    if (_remainingDistance <= left)
      return {true,
              {next.toRoute->id, next.toRouteDirection ? _remainingDistance
                                                       : left - _remainingDistance}};
    // Continuing the example, 2100 m leaves 200 after both listed roads; a third 1000 m road
    // entered backward then gives 1000 - 200 = 800.
    _remainingDistance -= left;
    id = next.toRoute->id;
    dir = next.toRouteDirection;
  }
  return none;
}

// --- road names -------------------------------------------------------------------------------

std::string RoadNameId::GetRoadNameKeyById(int id, int sceneBuildIndex) {
  // Looked up by position, id - 1, so the order matters and keys may repeat: ids 4 and 15 share
  // one. The declared size must match the entries, since a missing one would be a null pointer
  // that cannot become a string.
  static const char* const kScene7[60] = {
      "Tamworth", "Moore", "Gidley", "Appleby", "Kutti", "Belah", "Clarke", "Samuel",
      "George", "Kobada", "Lancaster", "Cala1", "Cala2", "Princess", "Appleby", "Orbert",
      "Portland", "Blake", "Liverpool", "Dover", "Wallangra", "Caffyn", "Rodney", "Dudley",
      "Conway", "Rawson", "Dangar", "Woollahra", "Lyne", "Iluka", "Raleigh", "Andrew",
      "Hallsville", "Browns", "Daruka", "Royal", "Gipps", "Narelle", "Millitray", "Lola",
      "Onslow", "Hardy", "Beaumont", "Clyde", "Wentworth", "William", "Observatory1",
      "Observatory2", "Goonan", "PowerR", "Observatory3", "Green1", "Green2", "Robert", "Kent",
      "Park", "Bandalong", "Morilla", "Mullaley", "Hill"};
  static const char* const kOther[16] = {
      "Moonlight Town", "Sunshine Lake", "Windwill Hill", "Duke Forest", "Flower Park",
      "Bear Mountain", "Princess Fall", "King Castle", "Knight Peak", "Queen Garden",
      "Magic Watchhouse", "Moonlight Mountain", "General Lake", "Squirrel Peak", "Prince Path",
      "Earl Path"};
  // Scene 7 has its own table; every other scene index uses the 16 shared names.
  if (sceneBuildIndex == 7) return id >= 1 && id <= 60 ? kScene7[id - 1] : "--";
  return id >= 1 && id <= 16 ? kOther[id - 1] : "--";
}

}  // namespace quorin
