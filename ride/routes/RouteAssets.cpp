/*
 * Builds the paths of route assets and reads their bytes, at once from the resource folder or
 * through a coroutine from the asset catalogue. Both readers first look for a replacement loader
 * held in a function-local static and fall back to a file or the engine when it is empty.
 */
#include "ride/routes/RouteAssets.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/Log.h"
#include "engine/assets/Assets.h"

namespace quorin::RouteAssets {
namespace {

std::string& Root() {
  // Set up once, on first use, so a later change of the variable has no effect; an empty variable
  // counts as unset.
  static std::string root = [] {
    const char* env = std::getenv("QUORIN_RESOURCE_DIR");
    return std::string(env && *env ? env : "resources");
  }();
  return root;
}
ResourceLoader& CustomResource() {
  static ResourceLoader loader;
  return loader;
}
CatalogueLoader& Catalogue() {
  static CatalogueLoader loader;
  return loader;
}

std::optional<Bytes> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::string ResourcePath(const std::string& prefix, int id) {
  return "Maps/" + prefix + std::to_string(id);
}

std::string GetMapsDataPath(const std::string& prefix, int id) {
  return "Assets/_AB/Maps/" + prefix + "/MapsData/" + prefix + std::to_string(id) + ".bytes";
}

std::string GetRouteConfigPath(const std::string& prefix) {
  return "Assets/_AB/Maps/" + prefix + "/" + prefix + "_RouteConfig.json";
}

void SetResourceRoot(const std::string& root) { Root() = root; }
const std::string& ResourceRoot() { return Root(); }
void SetResourceLoader(ResourceLoader loader) { CustomResource() = std::move(loader); }

std::optional<Bytes> LoadResource(const std::string& path) {
  // A custom loader gets the bare path, without the root or the ".bytes" ending.
  if (CustomResource()) return CustomResource()(path);
  return ReadFile(Root() + "/" + path + ".bytes");
}

void SetCatalogueLoader(CatalogueLoader loader) { Catalogue() = std::move(loader); }

engine::Task<std::optional<Bytes>> LoadFromCatalogue(std::string address) {
  if (Catalogue()) {
    // This copy lives in the coroutine frame, so swapping the loader during the await does not
    // destroy the one in use.
    CatalogueLoader loader = Catalogue();
    engine::Task<std::optional<Bytes>> load = loader(address);
    auto bytes = co_await load;
    co_return bytes;
  }
  auto op = engine::Assets::LoadAssetAsync(address);
  co_await op;
  if (!op.Succeeded() || !op.Result()) {
    engine::Log::Error("[Route] asset catalogue cannot load ", address, ": ", op.Error());
    if (op.IsValid()) engine::Assets::Release(op);
    co_return std::nullopt;
  }
  std::string_view view = op.Result()->bytes();
  // The view points into the asset, so the bytes are copied out before the release.
  std::optional<Bytes> bytes = Bytes(view.begin(), view.end());
  engine::Assets::Release(op);
  co_return bytes;
}

}  // namespace quorin::RouteAssets
