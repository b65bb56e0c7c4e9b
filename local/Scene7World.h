// A test world for ride scene 7 (map 9, label "JJ"): the sixty roads that scene's fixed route
// table names, each end leading through a connector of its own to the road and direction the
// table gives, so the ride's route matrix takes every row. Road 1 is a straight 1200 m road and
// road 2 leads from its end back to its start beside it; the others are short roads on a grid. The
// description is the route builder's input (and the road network template's text).
//
//   RowingStandIns(services.Http())->ServeWorld(Scene7World(), &error);   // before the app starts
//
// Plain data; any thread.
#pragma once

#include <nlohmann/json.hpp>

namespace quorin::app {

inline constexpr float kScene7MainRoadLength = 1200;  // m, roads 1 and 2

// The world description (prefix "JJ"): roads 1..60 and one connector per row of the table.
nlohmann::json Scene7World();

}  // namespace quorin::app
