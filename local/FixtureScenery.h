// The fixture world's scenery: the description its terrain template carries (an aeroplane
// circuit, beacons, the sky object, two advert boards, the land block grid, the road meshes,
// the streamed blocks with their load square, turning vanes, a three-armed sweep, a fountain, a
// billboard, flags in the palette's colours, a scrolling banner and the menu asset), the rowing
// water's buoys, the streamed-terrain list with its block templates, the road materials, and the
// land blocks, pictures and menu asset as built-in resources.
//
//   b.Add(base + "Terrain.prefab", FixtureScenery().dump());
//   assets.SetStreamedTerrain(FixtureStreamedTerrain(), FixtureStreamedBlocks());
//   RegisterFixtureLandBlocks();
//
// Plain data, except RegisterFixtureLandBlocks (main thread).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace quorin::app {

// The land grid: 8 x 8 blocks of 100 m from map (-200, -400), columns along map x.
inline constexpr float kFixtureLandBaseX = -200, kFixtureLandBaseZ = -400, kFixtureLandBlock = 100;
inline constexpr int kFixtureLandColumns = 8, kFixtureLandRows = 8;
// The streamed blocks: 5 x 5 blocks of 400 m centred from map (-600, -800); the loader camera
// loads within 750 m and frees beyond 900 m.
inline constexpr float kFixtureStreamedX0 = -600, kFixtureStreamedZ0 = -800, kFixtureStreamedBlock = 400;
inline constexpr int kFixtureStreamedCount = 5;

// The pictures of the billboard and the scrolling banner, and the menu asset the scene logs.
inline constexpr const char* kFixtureBillboard = "scenery_billboard";
inline constexpr const char* kFixtureBanner = "scenery_banner";
inline constexpr const char* kFixtureMenus = "resource";

nlohmann::json FixtureScenery();
// The rowing water's scenery: the lane's buoys and their palette of whites.
nlohmann::json FixtureRowingScenery();
// "name x z width depth" a line, for the catalogue's "Terrain".
std::string FixtureStreamedTerrain();
// The block templates by catalogue address.
std::vector<std::pair<std::string, std::string>> FixtureStreamedBlocks();
// The road materials the road-feel table names, by catalogue address.
std::vector<std::pair<std::string, std::string>> FixtureRoadMaterials();
// Registers "SceneBlocks/DX_nnnn" for every block of the land grid: an object at the block's
// middle (map terms) named after its resource.
void RegisterFixtureLandBlocks();
// Registers the billboard's and the banner's pictures and the menu asset as built-in resources.
void RegisterFixtureSceneryAssets();

}  // namespace quorin::app
