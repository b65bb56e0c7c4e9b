// The route configuration file of a downloadable world ("forbidden" road ends and "routes"
// matrix entries) and the filling of a network's route matrix for each world.
//
//   std::string error;
//   bool ok = InitRouteMatrix(net, sceneBuildIndex, ConnectMode::Bicycle, configText, &error);
//
// Main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shell/RideTypes.h"
#include "ride/routes/RouteNet.h"

namespace quorin {

struct ForbiddenRoute {
  int routeId = 0;
  bool direction = true;
};

struct ConnectedRoad {
  int from = 0;
  bool fromDirection = true;
  int to = 0;
  bool toDirection = true;
};

struct RouteConfig {
  std::vector<ForbiddenRoute> forbidden;
  std::vector<ConnectedRoad> routes;
  // Parses the JSON text; nullopt (with the reason) when it is not a configuration object.
  // Entries of the wrong shape are skipped.
  static std::optional<RouteConfig> Parse(const std::string& text, std::string* error = nullptr);
};

// One row of a world's routing table: road end (lid, dir) goes through a connector to
// (lid_next, dir_next).
struct RouteRow {
  int lid;
  bool dir;
  int lid_next;
  bool dir_next;
};
struct RoadEnd {
  int id;
  bool forward;
};

// The built-in tables (first world: scene 7; second world: scenes 5 and 10001).
const std::vector<RoadEnd>& ForbiddenEndsOfScene7();
const std::vector<RouteRow>& RouteRowsOfScene7();
const std::vector<RoadEnd>& ForbiddenEndsOfScene5();
const std::vector<RouteRow>& RouteRowsOfScene5();

// Forbids road `lid` in direction `dir` and the connectors that would enter it that way.
void ForbidRouteHelper(RouteNet& net, int lid, bool dir);
// Links the ends of every road that blends its start and end (blendStartAndEnd) to its first
// connections.
void SetAllConnectedRoad(RouteNet& net);
// Routes road end (lid, dir) through the connector that leads to (lid_next, dir_next); false
// with "Error Route Config..." in `error` when no connector leads there.
bool SetRouteHelper(RouteNet& net, int lid, bool dir, int lid_next, bool dir_next,
                     std::string* error = nullptr);

// Fills the matrix and forbid set for the world of the scene: fixed tables for scenes 7, 5 and
// 10001; for scene 11 the route configuration text (nullopt: it could not be loaded, the matrix
// stays all 0); nothing more for a rower or any other scene. False when a table row cannot be
// routed (the set-up must stop).
bool InitRouteMatrix(RouteNet& net, int sceneBuildIndex, ConnectMode mode,
                     const std::optional<std::string>& routeConfigText, std::string* error = nullptr);

}  // namespace quorin
