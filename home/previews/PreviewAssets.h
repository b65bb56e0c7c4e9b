// The preview assets of a world: its minimap (one trace per road, "MiniMap/MiniMapCtl.prefab")
// and one elevation-info asset per road ("MiniMap/ElevationInfo/<prefix><id>.prefab", and as the
// resource "Assets/Resources/ElevationInfo/<prefix><id>.bytes" for worlds built into the app),
// with the elevation pictures written as "Assets/RouteElevationMap/<prefix><id>.png". The asset builder
// makes them beside the route assets; pages load the minimap as an object template.
//
//   std::string error;
//   PreviewAssets::BuildWorldPreviews("world.json", "out/", &error);
//   auto go = PreviewAssets::MiniMapFromJson(text, parent);    // a RouteMinMap with its traces
//
// Building: any thread. Making objects: main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "home/previews/ElevationStrip.h"
#include "home/previews/RouteMinMap.h"
#include "ride/routes/RouteWorld.h"

namespace quorin::PreviewAssets {

// Points per 100 m of road on the traces the builder makes.
inline constexpr float kTraceRatio = 2.0f;

// The catalogue addresses of a downloadable world's minimap and elevation-info assets.
std::string MiniMapAddress(const std::string& prefix);
std::string ElevationInfoAddress(const std::string& prefix, int roadId);

// One road's preview data, as the builder makes it.
struct RoadPreview {
  int roadId = 0;
  std::vector<engine::Vector3> points;  // trace points at one tenth scale, hidden
  float totalDistance = 0;
  ElevationInfo elevation;
  engine::Image picture;
};

// Builds every road's trace and elevation picture from the world and its built route records
// (in `roads`, the same order as world.roads); blending roads join their neighbours.
std::vector<RoadPreview> BuildRoads(const WorldScene& world, const std::vector<RouteData>& roads);
// The minimap template as stored: JSON with the camera's centre and size and each trace.
std::string MiniMapJson(const std::string& prefix, const std::vector<RoadPreview>& roads);
// Builds the preview assets of a world description whose route assets are already built
// under `outDir` (RouteBuilder::BuildWorld). False with the reason on an error.
bool BuildWorldPreviews(const std::string& worldJsonPath, const std::string& outDir, std::string* error);
// The files BuildWorldPreviews wrote, as (catalogue address, path under outDir) pairs.
std::vector<std::pair<std::string, std::string>> CatalogueFiles(const WorldScene& world);

// Makes a minimap object under `parent` from its template text: a RouteMinMap with one trace
// object per road, hidden start and end icons and an orthographic camera; nullptr when the
// text is not a minimap.
std::shared_ptr<engine::GameObject> MiniMapFromJson(const std::string& text, engine::GameObject* parent);

}  // namespace quorin::PreviewAssets
