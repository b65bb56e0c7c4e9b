// The routines that paint roads onto a minimap: a planned route (start and end icons), the
// stretches of roads covered on an explore ride (yellow, width 8) and the explored coverage of
// an explore map (yellow, width 7). Each resets the minimap first.
//
//   engine::RoutineHandle h = host->StartCoroutine(Util::PaintMap(map, {3, 7}, {true, false}));
//
// Main thread only; the routines wait for the end of the frame before painting.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Task.h"
#include "foundation/UtilCallbacks.h"
#include "home/previews/RouteMinMap.h"

namespace quorin {

// A stretch of a road covered on an explore ride (metres along the road).
struct RoadStatusEx {
  int32_t id = 0;
  bool dir = true;
  float minDistance = 0, maxDistance = 0;
};

// How much of a road an explore map has covered.
struct ExploreFreeRideTrack {
  bool clear = false;
  int32_t lid = 0;
  float total_distance = 0;
  float forward_distance = 0;   // metres from the road's first point
  float backward_distance = 0;  // metres from its last point
};

namespace Util {

// Colour of covered roads (#FFCD00).
inline constexpr engine::Color kCoveredRoadColor{1.0f, 205.0f / 255.0f, 0.0f, 1.0f};

// Route form: raises every point of the route's roads, start icon on the first road, end icon
// on the last; a missing road ends the painting (logged "route not found").
engine::Task<void> PaintMap(RouteMinMap* map, std::vector<int> lineIds, std::vector<bool> directions);
// Road-status form: raises the points of each covered stretch, then calls `callback`.
engine::Task<void> PaintMap(RouteMinMap* map, std::vector<RoadStatusEx> roads, NoneParamFunction callback);
// Track form: raises the explored ends (or the whole road when clear), then calls `callback`.
engine::Task<void> PaintMap(RouteMinMap* map, std::vector<ExploreFreeRideTrack> tracks, NoneParamFunction callback);

// The immediate steps of each form (no waiting), for callers already past the frame's end.
void PaintRoute(RouteMinMap& map, const std::vector<int>& lineIds, const std::vector<bool>& directions);
void PaintRoadStatus(RouteMinMap& map, const std::vector<RoadStatusEx>& roads);
void PaintTracks(RouteMinMap& map, const std::vector<ExploreFreeRideTrack>& tracks);

}  // namespace Util
}  // namespace quorin
