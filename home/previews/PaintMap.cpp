/*
 * Shows roads on a minimap by lifting the height of their trace points, after RouteMinMap::Reset
 * has hidden them. Each coroutine waits for the end of the frame, once for a route and three times
 * for the other forms, and then calls the immediate function of its kind. The callback runs even
 * when the map is null. A road id without a trace ends the loop over roads, so later entries stay
 * hidden.
 */
#include "home/previews/PaintMap.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"

namespace quorin::Util {

namespace {

RouteMinTrace* TraceOf(RouteMinMap& map, int id) {
  for (auto* t : map.traces)
    if (t && t->roadId == id) return t;
  return nullptr;
}

// The range is inclusive and cut to the points that exist, so callers may pass indices beyond
// either end. A range such as 0 to -1 raises nothing.
void Raise(MinTraceLine& line, int from, int to) {
  int n = line.positionCount();
  for (int i = std::max(from, 0); i <= to && i < n; ++i) line.points[static_cast<size_t>(i)].y = RouteMinTrace::kShownHeight;
}

// RouteMinMap::OnPaint multiplies color by gradient, so a white gradient lets the covered colour
// through unchanged.
void Cover(MinTraceLine& line, float width) {
  line.color = kCoveredRoadColor;
  line.gradient = engine::Color::White();
  line.startWidth = line.endWidth = width;
}

// Rounds up: 120 m at 50 m per point gives 3. The clamp comes before the cast because converting a
// double outside int's range is undefined, and it leaves callers room to add small offsets.
int CeilDiv(float a, float step) {
  if (!(step > 0)) return 0;
  double v = std::ceil(static_cast<double>(a) / static_cast<double>(step));
  return static_cast<int>(std::clamp(v, -1e9, 1e9));
}

}  // namespace

void PaintRoute(RouteMinMap& map, const std::vector<int>& lineIds, const std::vector<bool>& directions) {
  map.Reset();
  auto dirOf = [&](size_t i) { return i < directions.size() ? static_cast<bool>(directions[i]) : true; };
  for (size_t i = 0; i < lineIds.size(); ++i) {
    MinTraceLine* line = map.GetRoadById(lineIds[i]);
    if (!line) {
      engine::Log::Warning("route not found ", lineIds[i]);
      break;
    }
    if (i == 0) map.SetStart(line, dirOf(0));
    Raise(*line, 0, line->positionCount() - 1);
  }
  // Looked up anew, so the end icon does not depend on the loop having reached the last road.
  if (!lineIds.empty())
    if (MinTraceLine* last = map.GetRoadById(lineIds.back())) map.SetEnd(last, dirOf(lineIds.size() - 1));
}

void PaintRoadStatus(RouteMinMap& map, const std::vector<RoadStatusEx>& roads) {
  map.Reset();
  for (const auto& r : roads) {
    RouteMinTrace* t = TraceOf(map, r.id);
    if (!t) {
      engine::Log::Warning("route not found ", r.id);
      break;
    }
    Cover(t->render, 8);
    int n = t->render.positionCount();
    if (n == 0) continue;
    float step = t->totalDistance / static_cast<float>(n);
    int a = CeilDiv(r.minDistance, step), b = CeilDiv(r.maxDistance, step);
    // With 20 points over 1000 m the step is 50, so 200 to 400 m gives a = 4 and b = 8 and raises
    // points 2 to 9. The test holds exactly when a - 2 to b + 1 is not an empty range.
    if (a < b + 4) Raise(t->render, a - 2, b + 1);
  }
}

void PaintTracks(RouteMinMap& map, const std::vector<ExploreFreeRideTrack>& tracks) {
  map.Reset();
  for (const auto& tr : tracks) {
    RouteMinTrace* t = TraceOf(map, tr.lid);
    if (!t) {
      engine::Log::Warning("route not found ", tr.lid);
      break;
    }
    Cover(t->render, 7);
    int n = t->render.positionCount();
    if (tr.clear) {
      Raise(t->render, 0, n - 1);
      continue;
    }
    if (n == 0) continue;
    float step = t->totalDistance / static_cast<float>(n);
    int head = std::clamp(CeilDiv(tr.forward_distance, step), 0, n);
    int tail = std::clamp(CeilDiv(tr.backward_distance, step), 0, n);
    // With 20 points and a step of 50, 120 m forward raises points 0 to 2, and 100 m backward
    // raises 18 and 19 below. A distance of 0 gives an empty range.
    Raise(t->render, 0, head - 1);
    Raise(t->render, n - tail, n - 1);
  }
}

engine::Task<void> PaintMap(RouteMinMap* map, std::vector<int> lineIds, std::vector<bool> directions) {
  co_await engine::WaitEndOfFrame{};
  if (map) PaintRoute(*map, lineIds, directions);
}

engine::Task<void> PaintMap(RouteMinMap* map, std::vector<RoadStatusEx> roads, NoneParamFunction callback) {
  for (int i = 0; i < 3; ++i) co_await engine::WaitEndOfFrame{};
  if (map) PaintRoadStatus(*map, roads);
  if (callback) callback();
}

engine::Task<void> PaintMap(RouteMinMap* map, std::vector<ExploreFreeRideTrack> tracks, NoneParamFunction callback) {
  for (int i = 0; i < 3; ++i) co_await engine::WaitEndOfFrame{};
  if (map) PaintTracks(*map, tracks);
  if (callback) callback();
}

}  // namespace quorin::Util
