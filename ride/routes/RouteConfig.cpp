/*
 * Fills a network's route matrix, which says which road end follows each road end, and the set of
 * road ends that may not be ridden. InitRouteMatrix drives everything: it clears both, then picks
 * a built-in table or a parsed configuration by scene number. The built-in worlds run three steps
 * in order: forbid ends, link the blending connectors, then route each table row through a
 * connector. The configuration path writes its pairs straight into the matrix. Tables stop the
 * set-up at a row that cannot be routed, while configuration entries that do not fit are logged
 * and skipped.
 */
#include "ride/routes/RouteConfig.h"

#include <nlohmann/json.hpp>

#include "engine/Log.h"

namespace quorin {

// Each entry is a road id and the direction of riding, where false means towards the road's start.
// The table is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<RoadEnd>& ForbiddenEndsOfScene7() {
  static const std::vector<RoadEnd> ends = {
      {12, false}, {13, true}, {15, false}, {47, false}, {48, true}, {51, false}, {52, true}, {53, true},
  };
  return ends;
}

// Roads 1 to 60 each have one row per direction. A row names the two roads but not the connector
// between them; SetRouteHelper finds that, so each pair must be joined by a connector in the
// network. Forbidden ends such as (12, false) keep their rows too, because forbidding does not
// touch the matrix.
const std::vector<RouteRow>& RouteRowsOfScene7() {
  static const std::vector<RouteRow> rows = {
      {1, true, 3, true}, {1, false, 2, true}, {2, true, 3, true},
      {2, false, 1, true}, {3, true, 4, true}, {3, false, 1, false},
      {4, true, 46, true}, {4, false, 55, false}, {5, true, 6, true},
      {5, false, 46, true}, {6, true, 7, true}, {6, false, 5, false},
      {7, true, 9, true}, {7, false, 6, false}, {8, true, 11, true},
      {8, false, 7, false}, {9, true, 11, true}, {9, false, 7, false},
      {10, true, 20, true}, {10, false, 6, false}, {11, true, 12, true},
      {11, false, 8, false}, {12, true, 14, true}, {12, false, 11, false},
      {13, true, 16, true}, {13, false, 11, false}, {14, true, 19, true},
      {14, false, 15, true}, {15, true, 16, true}, {15, false, 14, true},
      {16, true, 17, false}, {16, false, 13, false}, {17, true, 16, false},
      {17, false, 5, false}, {18, true, 19, true}, {18, false, 17, false},
      {19, true, 20, true}, {19, false, 18, false}, {20, true, 21, true},
      {20, false, 10, false}, {21, true, 26, false}, {21, false, 20, false},
      {22, true, 21, true}, {22, false, 24, true}, {23, true, 24, true},
      {23, false, 21, false}, {24, true, 27, false}, {24, false, 22, true},
      {25, true, 26, true}, {25, false, 27, false}, {26, true, 23, true},
      {26, false, 28, true}, {27, true, 25, true}, {27, false, 28, false},
      {28, true, 27, true}, {28, false, 26, true}, {29, true, 30, true},
      {29, false, 27, true}, {30, true, 32, true}, {30, false, 31, true},
      {31, true, 44, false}, {31, false, 30, true}, {32, true, 33, true},
      {32, false, 41, false}, {33, true, 60, false}, {33, false, 37, false},
      {34, true, 35, true}, {34, false, 60, false}, {35, true, 37, true},
      {35, false, 34, false}, {36, true, 38, true}, {36, false, 37, true},
      {37, true, 33, true}, {37, false, 35, false}, {38, true, 43, false},
      {38, false, 36, false}, {39, true, 38, true}, {39, false, 35, true},
      {40, true, 42, true}, {40, false, 38, false}, {41, true, 32, true},
      {41, false, 42, true}, {42, true, 44, true}, {42, false, 41, true},
      {43, true, 38, false}, {43, false, 44, true}, {44, true, 45, true},
      {44, false, 42, false}, {45, true, 1, true}, {45, false, 31, false},
      {46, true, 47, true}, {46, false, 4, false}, {47, true, 49, true},
      {47, false, 46, false}, {48, true, 50, true}, {48, false, 46, false},
      {49, false, 51, true}, {49, true, 55, true}, {50, true, 53, false},
      {50, false, 48, false}, {51, true, 50, true}, {51, false, 49, true},
      {52, true, 54, false}, {52, false, 50, false}, {53, true, 50, false},
      {53, false, 54, false}, {54, false, 56, false}, {54, true, 52, false},
      {55, false, 56, true}, {55, true, 4, true}, {56, false, 55, true},
      {56, true, 54, true}, {57, true, 59, true}, {57, false, 54, true},
      {58, true, 57, false}, {58, false, 60, true}, {59, true, 60, true},
      {59, false, 57, false}, {60, true, 34, true}, {60, false, 58, true},
  };
  return rows;
}

const std::vector<RoadEnd>& ForbiddenEndsOfScene5() {
  static const std::vector<RoadEnd> ends = {
      {14, false}, {13, false}, {8, false},
  };
  return ends;
}

// Directions are those of riding: {1, true, 15, false} leaves road 1 at its end and enters road 15
// at its end, riding it backward, and {15, true, 1, false} is the way back. Row order is free as
// long as no end appears twice; with a repeat the later row would win. The forbidden end (13,
// false) has no row.
const std::vector<RouteRow>& RouteRowsOfScene5() {
  static const std::vector<RouteRow> rows = {
      {1, true, 15, false}, {15, true, 1, false}, {15, false, 4, false},
      {4, true, 15, true}, {4, false, 2, true}, {2, false, 4, true},
      {2, true, 6, true}, {6, false, 2, false}, {6, true, 11, false},
      {11, true, 6, false}, {11, false, 16, true}, {16, false, 11, true},
      {16, true, 10, false}, {10, true, 16, false}, {10, false, 1, true},
      {1, false, 10, true}, {14, false, 1, false}, {14, true, 6, true},
      {3, true, 12, true}, {12, false, 3, false}, {12, true, 5, true},
      {5, false, 12, false}, {5, true, 7, false}, {7, true, 5, false},
      {3, false, 16, false}, {7, false, 15, false}, {8, false, 5, false},
      {8, true, 12, true}, {9, true, 13, true}, {9, false, 3, true},
      {13, true, 9, false},
  };
  return rows;
}

// Both lists are optional, so "{}" gives an empty configuration and not a failure. `error` is
// written only on failure, never cleared on success.
std::optional<RouteConfig> RouteConfig::Parse(const std::string& text, std::string* error) {
  // The false argument turns exceptions off; malformed text comes back as a discarded value, which
  // the next test catches.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    if (error) *error = "the route configuration is not a JSON object";
    return std::nullopt;
  }
  RouteConfig config;
  // Leaves `out` alone and returns false when the key is absent or its value is not an integer;
  // 3.0 counts as a float and is refused.
  auto intOf = [](const nlohmann::json& o, const char* key, int& out) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_number_integer()) return false;
    long long v = it->get<long long>();
    // Checked before narrowing, so 3000000000 is refused instead of turning into a negative road
    // id.
    if (v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int>(v);
    return true;
  };
  auto boolOf = [](const nlohmann::json& o, const char* key, bool& out) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_boolean()) return false;
    out = it->get<bool>();
    return true;
  };
  if (auto it = j.find("forbidden"); it != j.end() && it->is_array()) {
    for (const auto& e : *it) {
      // A fresh object for each entry, so one that fails halfway leaves nothing behind in the
      // list.
      ForbiddenRoute f;
      if (e.is_object() && intOf(e, "routeId", f.routeId) && boolOf(e, "direction", f.direction))
        config.forbidden.push_back(f);
      else
        engine::Log::Warning("[Route] RouteConfig: forbidden entry skipped: ", e.dump());
    }
  }
  if (auto it = j.find("routes"); it != j.end() && it->is_array()) {
    for (const auto& e : *it) {
      ConnectedRoad r;
      if (e.is_object() && intOf(e, "from", r.from) && boolOf(e, "fromDirection", r.fromDirection) &&
          intOf(e, "to", r.to) && boolOf(e, "toDirection", r.toDirection))
        config.routes.push_back(r);
      else
        engine::Log::Warning("[Route] RouteConfig: route entry skipped: ", e.dump());
    }
  }
  return config;
}

// Only the forbid set changes here; matrix entries that lead to this end stay as they are.
void ForbidRouteHelper(RouteNet& net, int lid, bool dir) {
  CatmullRomSpline* road = net.GetRouteById(lid);
  if (!road) {
    engine::Log::Warning("[Route] forbidden road ", lid, " is not in the network");
    return;
  }
  net.RouteForbidSet.insert(RouteNet::RoadEndIndex(lid, dir));
  // A road ridden forward is entered at its start, so the connectors to block hang on its backward
  // side. A connection there gives the direction that leads away from the road, hence the
  // negation: if leaving road 13 backward rides connector 70 forward, then (70, false) is what
  // leads into (13, true) and is forbidden with it.
  const auto& other = dir ? road->backwardConnections : road->forwardConnections;
  for (const RouteConnection& c : other)
    if (c.toRoute) net.RouteForbidSet.insert(RouteNet::RoadEndIndex(c.toRoute->id, !c.toRouteDirection));
}

// Works in both directions independently: an end with no connection, or whose first connection has
// no road, keeps its reset entry.
void SetAllConnectedRoad(RouteNet& net) {
  for (CatmullRomSpline* road : net.allRoutes) {
    if (!road || !road->blendStartAndEnd) continue;
    if (!road->forwardConnections.empty() && road->forwardConnections[0].toRoute) {
      const RouteConnection& f = road->forwardConnections[0];
      net.SetNextRouteMatrix(road->id, true, f.toRoute->id, f.toRouteDirection);
    }
    if (!road->backwardConnections.empty() && road->backwardConnections[0].toRoute) {
      const RouteConnection& b = road->backwardConnections[0];
      net.SetNextRouteMatrix(road->id, false, b.toRoute->id, b.toRouteDirection);
    }
  }
}

// Searches two steps ahead: each connection of the starting end, then the first connection at that
// road's far side. Two matrix entries result, so row {1, true, 3, true} through connector c
// becomes (1, true) to c and c to (3, true). The first match wins, and the forbid set is not
// consulted.
bool SetRouteHelper(RouteNet& net, int lid, bool dir, int lid_next, bool dir_next,
                    std::string* error) {
  CatmullRomSpline* road = net.GetRouteById(lid);
  if (road) {
    const auto& list = dir ? road->forwardConnections : road->backwardConnections;
    for (const RouteConnection& c : list) {
      CatmullRomSpline* r = c.toRoute;
      if (!r) continue;
      // The far side depends on how the connector is ridden: forward it is left through its
      // forward connections, backward through its backward ones.
      const auto& onward = c.toRouteDirection ? r->forwardConnections : r->backwardConnections;
      if (onward.empty() || !onward[0].toRoute) continue;
      if (onward[0].toRoute->id == lid_next && onward[0].toRouteDirection == dir_next) {
        net.SetNextRouteMatrix(lid, dir, r->id, c.toRouteDirection);
        // For a blending connector this repeats what SetAllConnectedRoad stored; a connector that
        // does not blend gets its entry only here.
        net.SetNextRouteMatrix(r->id, c.toRouteDirection, lid_next, dir_next);
        return true;
      }
    }
  }
  // An unknown starting road ends here as well as a missing connector. The text has no space after
  // "Config", as in "Error Route Config1,True,3,True".
  std::string message = "Error Route Config" + std::to_string(lid) + "," + (dir ? "True" : "False") +
                        "," + std::to_string(lid_next) + "," + (dir_next ? "True" : "False");
  engine::Log::Error("[Route] ", message);
  if (error) *error = message;
  return false;
}

// On false, the rows before the failing one are already in the matrix, so the network is only
// partly routed.
bool InitRouteMatrix(RouteNet& net, int sceneBuildIndex, ConnectMode mode,
                     const std::optional<std::string>& routeConfigText, std::string* error) {
  // Both are emptied before the mode is looked at, so nothing from an earlier world or mode
  // survives, even for a rower.
  net.RouteForbidSet.clear();
  net.ResetRouteMatrix();
  if (mode == ConnectMode::Rower) return true;
  auto apply = [&](const std::vector<RoadEnd>& forbidden, const std::vector<RouteRow>& rows) {
    for (const RoadEnd& e : forbidden) ForbidRouteHelper(net, e.id, e.forward);
    // Must come before the rows: if a table road itself blends its ends, the row's choice then
    // overwrites the default link.
    SetAllConnectedRoad(net);
    for (const RouteRow& r : rows)
      if (!SetRouteHelper(net, r.lid, r.dir, r.lid_next, r.dir_next, error)) return false;
    return true;
  };
  switch (sceneBuildIndex) {
    case 7:
      return apply(ForbiddenEndsOfScene7(), RouteRowsOfScene7());
    case 5:
    case 10001:
      return apply(ForbiddenEndsOfScene5(), RouteRowsOfScene5());
    case 11: {
      if (!routeConfigText) return true;  // no configuration: every end continues at road 1
      engine::Log::Info("RouteConfig: ", *routeConfigText);
      std::string why;
      auto config = RouteConfig::Parse(*routeConfigText, &why);
      if (!config) {
        engine::Log::Error("[Route] RouteConfig: ", why);
        // An unreadable configuration is not fatal: the reason goes to the log, `error` stays
        // untouched and the matrix keeps its reset values.
        return true;
      }
      engine::Log::Info("RouteConfig: ", config->routes.size());
      for (const ForbiddenRoute& f : config->forbidden) ForbidRouteHelper(net, f.routeId, f.direction);
      // Entries go in one by one without a connector search, so a connector on the way needs
      // entries of its own.
      for (const ConnectedRoad& r : config->routes)
        if (!net.SetNextRouteMatrix(r.from, r.fromDirection, r.to, r.toDirection))
          engine::Log::Warning("[Route] RouteConfig: route ", r.from, " -> ", r.to,
                               " names a road that is not in the world; skipped");
      return true;
    }
    default:
      return true;
  }
}

}  // namespace quorin
