// Test and benchmark helper: builds the fixture world (local/fixtures/world/world.json) with the
// route asset builder into a fresh folder, packs the downloadable world's assets into a bundle of
// the engine's asset catalogue, and loads it as a downloadable world: roads placed from the world
// description, route assets and the route configuration loaded through the asset catalogue.
//
//   FixtureWorld world;                 // builds and loads; world.ok() tells whether it worked
//   RouteNet* net = world.net;          // roads 1..4 (see the fixture's README)
//
// Main thread only; steps the main loop while the roads load.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>

#include "engine/GameObject.h"
#include "engine/MainLoop.h"
#include "engine/assets/AssetBuilder.h"
#include "engine/assets/Assets.h"
#include "ride/routes/RouteAssets.h"
#include "ride/routes/RouteConfig.h"
#include "ride/routes/RouteWorld.h"

namespace quorin::fixtures {

// The source tree this build was configured from (set by the build; see ride/CMakeLists.txt).
const char* FixtureSourceRoot();

// The source of the fixture world, from QUORIN_SOURCE_DIR when set, else in the configured source tree.
inline std::string FixtureWorldSource() {
  if (const char* src = std::getenv("QUORIN_SOURCE_DIR"); src && *src)
    return std::string(src) + "/local/fixtures/world/world.json";
  return std::string(FixtureSourceRoot()) + "/local/fixtures/world/world.json";
}

inline std::optional<std::string> ReadText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct FixtureWorld {
  std::filesystem::path dir;
  std::shared_ptr<engine::GameObject> object;
  RouteNet* net = nullptr;
  std::optional<WorldScene> scene;
  std::string error;
  bool loaded = false;

  FixtureWorld() {
    std::random_device rd;
    dir = std::filesystem::temp_directory_path() /
          ("quorin-fixture-world-" + std::to_string(rd()) + std::to_string(rd()));
    if (!RouteBuilder::BuildWorld(FixtureWorldSource(), dir.string(), &error)) return;
    auto text = ReadText(FixtureWorldSource());
    scene = WorldScene::Parse(text.value_or(""), &error);
    if (!scene) return;
    // The downloadable world's bundle: its route assets and route configuration.
    engine::AssetBuilder bundles("main", "fixture");
    bundles.Bundle("map_" + scene->prefix, {scene->prefix});
    for (const auto& road : scene->roads) {
      std::string address = RouteAssets::GetMapsDataPath(scene->prefix, road.id);
      bundles.AddFile(address, (dir / address).string());
    }
    std::string configAddress = RouteAssets::GetRouteConfigPath(scene->prefix);
    bundles.AddFile(configAddress, (dir / configAddress).string());
    auto built = bundles.Build((dir / "catalog").string());
    if (!built.ok) {
      error = built.error;
      return;
    }
    engine::AssetSettings settings;
    settings.localCatalogPath = built.catalogPath;
    settings.cacheFolder = (dir / "cache").string();
    engine::Assets::Configure(settings);
    RouteAssets::SetCatalogueLoader(nullptr);

    object = engine::GameObject::Create("RouteNet");
    net = object->AddComponent<RouteNet>();
    PlaceRoads(*net, *scene);
    bool done = false, ok = false;
    std::optional<std::string> config;
    engine::StartRoutine([](RouteNet* n, std::string address, bool* d, bool* o,
                            std::optional<std::string>* cfg) -> engine::Task<void> {
      engine::Task<bool> init = n->Init();
      *o = co_await init;
      engine::Task<std::optional<RouteAssets::Bytes>> load = RouteAssets::LoadFromCatalogue(address);
      auto bytes = co_await load;
      if (bytes) *cfg = std::string(bytes->begin(), bytes->end());
      *d = true;
    }(net, configAddress, &done, &ok, &config));
    engine::MainLoop::Get().RunUntilFrozen([&] { return done; }, 20.0);
    if (!ok) {
      error = "the road network did not initialise";
      return;
    }
    if (!config) {
      error = "the route configuration did not load";
      return;
    }
    if (!InitRouteMatrix(*net, 11, ConnectMode::Bicycle, config, &error)) return;
    loaded = true;
  }
  ~FixtureWorld() {
    engine::Assets::Reset();
    if (object) engine::GameObject::DestroyImmediate(object.get());
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  bool ok() const { return loaded; }
  CatmullRomSpline* road(int id) const { return net ? net->GetRouteById(id) : nullptr; }
};

}  // namespace quorin::fixtures
