// Test and benchmark helper: builds the fixture world (testing/fixtures/world/world.json) with the
// route asset builder into a fresh folder and loads it as a downloadable world: roads placed from
// the world description, assets loaded through the asset catalogue loader, route matrix from the
// world's route configuration.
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
#include "ride/routes/RouteAssets.h"
#include "ride/routes/RouteConfig.h"
#include "ride/routes/RouteWorld.h"

namespace quorin::fixtures {

// The source of the fixture world, from QUORIN_SOURCE_DIR when set, else next to this header.
inline std::string FixtureWorldSource() {
  if (const char* src = std::getenv("QUORIN_SOURCE_DIR"); src && *src)
    return std::string(src) + "/testing/fixtures/world/world.json";
  return (std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
          "testing/fixtures/world/world.json")
      .string();
}

inline std::optional<std::string> ReadText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Serves catalogue addresses from files under `root` (the asset cache of a downloaded world).
inline void ServeCatalogueFrom(const std::filesystem::path& root) {
  RouteAssets::SetCatalogueLoader(
      [root](const std::string& address) -> engine::Task<std::optional<RouteAssets::Bytes>> {
        auto text = ReadText(root / address);
        if (!text) co_return std::nullopt;
        co_return RouteAssets::Bytes(text->begin(), text->end());
      });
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
    ServeCatalogueFrom(dir);
    auto text = ReadText(FixtureWorldSource());
    scene = WorldScene::Parse(text.value_or(""), &error);
    if (!scene) return;
    object = engine::GameObject::Create("RouteNet");
    net = object->AddComponent<RouteNet>();
    PlaceRoads(*net, *scene);
    bool done = false, ok = false;
    engine::StartRoutine([](RouteNet* n, bool* d, bool* o) -> engine::Task<void> {
      engine::Task<bool> init = n->Init();
      *o = co_await init;
      *d = true;
    }(net, &done, &ok));
    for (int i = 0; i < 1000 && !done; ++i) engine::MainLoop::Get().RunFrame();
    if (!ok) {
      error = "the road network did not initialise";
      return;
    }
    auto config = ReadText(dir / RouteAssets::GetRouteConfigPath(scene->prefix));
    if (!InitRouteMatrix(*net, 11, ConnectMode::Bicycle, config, &error)) return;
    loaded = true;
  }
  ~FixtureWorld() {
    RouteAssets::SetCatalogueLoader(nullptr);
    if (object) engine::GameObject::DestroyImmediate(object.get());
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  bool ok() const { return loaded; }
  CatmullRomSpline* road(int id) const { return net ? net->GetRouteById(id) : nullptr; }
};

}  // namespace quorin::fixtures
