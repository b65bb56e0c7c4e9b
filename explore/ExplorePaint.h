// Painting a map 9 minimap from outside a page's own frame: the explored tracks of the held
// map or the ridden stretches of a stored ride, as a routine of `host` (a new one stops the
// last one of the same host).
//
//   ExplorePaint::RiddenSpans(this, map, {{3, true, 20, 480}}, [] {});
//
// Main thread only.
#pragma once

#include <functional>
#include <tuple>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"

namespace quorin {

class RouteMinMap;

namespace ExplorePaint {

// One ridden stretch: road id, direction, from and to (metres along the road).
using Span = std::tuple<int, bool, float, float>;

// Paints `spans` on `map` after three frames; `done` runs once painted.
engine::RoutineHandle RiddenSpans(engine::Component* host, RouteMinMap* map,
                                  std::vector<Span> spans, std::function<void()> done = {});
// Paints the held explore map's tracks on `map` after three frames; `done` runs once painted.
engine::RoutineHandle HeldTracks(engine::Component* host, RouteMinMap* map,
                                 std::function<void()> done = {});

}  // namespace ExplorePaint
}  // namespace quorin
