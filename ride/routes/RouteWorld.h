// The road data of a world's scene: its roads (id, name, width, type, connector flag, links at
// both ends, and for the builder their control points) and its route configuration. The same
// JSON feeds the asset builder and the placing of the road network in a ride scene.
//
//   auto world = WorldScene::Parse(text, &error);
//   PlaceRoads(*net, *world);          // roads and links; assets load afterwards (Init)
//
// Main thread only for PlaceRoads; parsing anywhere.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ride/routes/RouteBuilder.h"
#include "ride/routes/RouteConfig.h"

namespace quorin {

struct WorldRoad {
  int id = 0;
  std::string name;
  float roadWidth = 10;
  RoadType roadType = RoadType::UpAndDown;
  bool connector = false;  // blendStartAndEnd
  bool shouldRevert = false;
  int resolution = 10;
  std::vector<BuildConnection> forward, backward;
  std::vector<Vector3> points, sidePoints;  // builder input
};

struct WorldScene {
  std::string prefix;
  std::vector<WorldRoad> roads;
  RouteConfig config;
  // Parses a world description; nullopt with the reason when it is malformed (bad ids, links to
  // roads that are not in the world, fewer than two control points are refused).
  static std::optional<WorldScene> Parse(const std::string& text, std::string* error = nullptr,
                                         bool needPoints = false);
  // The route configuration file's JSON text ("forbidden" and "routes").
  std::string RouteConfigJson() const;
};

// Creates the world's roads under the network with their links (no assets are loaded).
void PlaceRoads(RouteNet& net, const WorldScene& world);

}  // namespace quorin
