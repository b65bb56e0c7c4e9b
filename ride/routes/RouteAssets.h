// Where route assets come from: the app's own resources (worlds built into the app, loaded at
// once by path) and the asset catalogue (downloadable worlds, loaded asynchronously by address).
//
//   RouteAssets::SetResourceRoot("/opt/quorin/resources");   // "Maps/town3" -> .../Maps/town3.bytes
//   auto bytes = RouteAssets::LoadResource(RouteAssets::ResourcePath("town", 3));
//
// Main thread only (the loaders are swapped by the app at start-up and by tests).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Task.h"

namespace quorin::RouteAssets {

using Bytes = std::vector<uint8_t>;
using ResourceLoader = std::function<std::optional<Bytes>(const std::string& path)>;
using CatalogueLoader = std::function<engine::Task<std::optional<Bytes>>(const std::string& address)>;

// "Maps/" + prefix + id: the resource path of a built-in world's road.
std::string ResourcePath(const std::string& prefix, int id);
// "Assets/_AB/Maps/" + prefix + "/MapsData/" + prefix + id + ".bytes": the catalogue address of a
// downloadable world's road.
std::string GetMapsDataPath(const std::string& prefix, int id);
// "Assets/_AB/Maps/" + prefix + "/" + prefix + "_RouteConfig.json".
std::string GetRouteConfigPath(const std::string& prefix);

// Folder that holds the app's resources; the default loader reads root/path + ".bytes".
void SetResourceRoot(const std::string& root);
const std::string& ResourceRoot();
// Replaces how resources are read (nullptr restores the file reader).
void SetResourceLoader(ResourceLoader loader);
// The bytes of a resource, or nullopt when it cannot be read.
std::optional<Bytes> LoadResource(const std::string& path);

// Replaces how catalogue assets are loaded (nullptr: the engine's asset catalogue).
void SetCatalogueLoader(CatalogueLoader loader);
// The bytes of a catalogue asset, or nullopt when it cannot be loaded.
engine::Task<std::optional<Bytes>> LoadFromCatalogue(std::string address);

}  // namespace quorin::RouteAssets
