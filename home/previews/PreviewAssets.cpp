/*
 * Turns a world description and its route records into stored preview assets, and a stored minimap
 * back into objects. BuildWorldPreviews reads the world and one route file per road, has
 * BuildRoads make the traces and pictures, and writes the results, with the text from MiniMapJson
 * last. MiniMapFromJson reads the same keys that MiniMapJson writes, so the two must change
 * together. Roads and route records are paired by index, so both lists must keep the same order.
 */
#include "home/previews/PreviewAssets.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>

#include <nlohmann/json.hpp>

#include "ride/routes/RouteAssets.h"
#include "shell/SceneFlow.h"
#include "foundation/JsonNumbers.h"

namespace quorin::PreviewAssets {

using json = nlohmann::json;
using engine::Vector3;

std::string MiniMapAddress(const std::string& prefix) { return SceneFlow::GetMiniMapCtrPath(prefix); }
std::string ElevationInfoAddress(const std::string& prefix, int roadId) {
  return SceneFlow::GetElevationInfoPath(prefix, roadId);
}

namespace {

// Finds the id in world.roads and returns the record at the same index. The pointer leads into the
// caller's vector and holds only while that vector is unchanged.
const RouteData* RoadOf(const WorldScene& world, const std::vector<RouteData>& roads, int id) {
  for (size_t i = 0; i < world.roads.size() && i < roads.size(); ++i)
    if (world.roads[i].id == id) return &roads[i];
  return nullptr;
}

// Only the first link counts when a side has several. No link, or a neighbour without a record,
// gives no value, and the picture is then made without a joining elevation on that side.
std::optional<float> Join(const WorldScene& world, const std::vector<RouteData>& roads,
                          const std::vector<BuildConnection>& links) {
  if (links.empty()) return std::nullopt;
  const RouteData* n = RoadOf(world, roads, links.front().id);
  if (!n) return std::nullopt;
  return RouteMinTrace::JoiningElevation(n->elevations, links.front().dir);
}

bool WriteFile(const std::filesystem::path& path, const std::string& bytes, std::string* error) {
  std::error_code ec;
  // The error code keeps this call from throwing. It is not checked, because a folder that could
  // not be made shows up as a failed open just below.
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    if (error) *error = "cannot write " + path.string();
    return false;
  }
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    if (error) *error = "cannot write " + path.string();
    return false;
  }
  return true;
}

// An empty file yields an empty string; no value means that the file could not be opened.
std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::vector<RoadPreview> BuildRoads(const WorldScene& world, const std::vector<RouteData>& roads) {
  std::vector<RoadPreview> out;
  for (size_t i = 0; i < world.roads.size() && i < roads.size(); ++i) {
    const WorldRoad& w = world.roads[i];
    RouteMinTrace trace;
    trace.roadId = w.id;
    trace.prefix = world.prefix;
    trace.CreateMiniRoute(roads[i], kTraceRatio);
    std::optional<float> a, b;
    // Only connectors are fitted to their neighbours: a comes from the backward links and b from
    // the forward ones. Other roads pass two empty values.
    if (w.connector) {
      a = Join(world, roads, w.backward);
      b = Join(world, roads, w.forward);
    }
    RoadPreview r;
    r.roadId = w.id;
    r.points = trace.render.points;
    r.totalDistance = trace.totalDistance;
    r.picture = trace.CreateMiniElevation(roads[i], a, b);
    // Nothing here sets the elevation count or range on the trace, so they can only come from the
    // two Create calls above. Copy them after both.
    r.elevation.roadId = w.id;
    r.elevation.prefix = world.prefix;
    r.elevation.elevationCount = trace.elevationCount;
    r.elevation.minElevation = trace.minElevation;
    r.elevation.maxElevation = trace.maxElevation;
    // The picture is not moved into the texture, because BuildWorldPreviews still encodes it from
    // the preview.
    r.elevation.tex = engine::Sprite::Create(std::make_shared<engine::Texture2D>(r.picture));
    out.push_back(std::move(r));
  }
  return out;
}

std::string MiniMapJson(const std::string& prefix, const std::vector<RoadPreview>& roads) {
  // The bounds start inverted, so the first point sets both ends. If no road has a point, minX
  // stays above maxX and the default camera below is kept.
  float minX = std::numeric_limits<float>::max(), maxX = std::numeric_limits<float>::lowest();
  float minZ = minX, maxZ = maxX;
  json traces = json::array();
  for (const auto& r : roads) {
    json pts = json::array();
    for (const auto& p : r.points) {
      // Three plain numbers become a JSON array, read back by position in MiniMapFromJson. The
      // list of key and value pairs below becomes an object instead.
      pts.push_back({p.x, p.y, p.z});
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
    }
    traces.push_back({{"roadId", r.roadId},
                      {"totalDistance", r.totalDistance},
                      {"elevationCount", r.elevation.elevationCount},
                      {"minElevation", r.elevation.minElevation},
                      {"maxElevation", r.elevation.maxElevation},
                      {"points", pts}});
  }
  float cx = 0, cz = 0, size = 50;
  if (minX <= maxX) {
    // The size is half the height of the view, hence the division by 2. Points spanning x 0 to 200
    // and z 0 to 100 give the centre (100, 50) and the size 200 / 2 * 1.15 + 1 = 116. The added 1
    // keeps the size above zero when all points coincide.
    cx = (minX + maxX) / 2, cz = (minZ + maxZ) / 2;
    // The whole world with a margin, on a square view.
    size = std::max(maxX - minX, maxZ - minZ) / 2 * 1.15f + 1;
  }
  return json({{"prefix", prefix}, {"camera", {{"x", cx}, {"z", cz}, {"orthographicSize", size}}}, {"traces", traces}})
      .dump();
}

// Address and path are the same string, because BuildWorldPreviews writes each of these files to
// its own address under outDir.
std::vector<std::pair<std::string, std::string>> CatalogueFiles(const WorldScene& world) {
  std::vector<std::pair<std::string, std::string>> out;
  out.push_back({MiniMapAddress(world.prefix), MiniMapAddress(world.prefix)});
  for (const auto& r : world.roads)
    out.push_back({ElevationInfoAddress(world.prefix, r.id), ElevationInfoAddress(world.prefix, r.id)});
  return out;
}

bool BuildWorldPreviews(const std::string& worldJsonPath, const std::string& outDir, std::string* error) {
  auto text = ReadFile(worldJsonPath);
  if (!text) {
    if (error) *error = "cannot read " + worldJsonPath;
    return false;
  }
  auto world = WorldScene::Parse(*text, error);
  if (!world) return false;
  std::filesystem::path root(outDir);
  // Every route record is read and decoded before the first write, so a missing or unreadable one
  // leaves the output folder untouched. A write that fails later leaves the files already written
  // in place.
  std::vector<RouteData> roads;
  for (const auto& r : world->roads) {
    auto bytes = ReadFile(root / (RouteAssets::GetMapsDataPath(world->prefix, r.id)));
    if (!bytes) {
      if (error) *error = "route asset of road " + std::to_string(r.id) + " missing";
      return false;
    }
    std::string why;
    auto data = DecodeRouteData(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), &why);
    if (!data) {
      if (error) *error = "route asset of road " + std::to_string(r.id) + ": " + why;
      return false;
    }
    roads.push_back(*data);
  }
  auto previews = BuildRoads(*world, roads);
  for (const auto& p : previews) {
    // A bare trace with only prefix and id, made to ask for the picture's path.
    RouteMinTrace t;
    t.prefix = world->prefix;
    t.roadId = p.roadId;
    if (!WriteFile(root / t.ElevationPicturePath(), p.picture.EncodeToPNG(), error)) return false;
    if (!WriteFile(root / ElevationInfoAddress(world->prefix, p.roadId), p.elevation.ToJson(), error)) return false;
    // The same asset as a resource, for worlds built into the app ("ElevationInfo/" + prefix + road).
    if (!WriteFile(root / ("Assets/Resources/" + Util::ElevationInfoResource(world->prefix, p.roadId) + ".bytes"),
                   p.elevation.ToJson(), error))
      return false;
  }
  // Written last, so a failure on any road's files returns before the minimap is replaced.
  return WriteFile(root / MiniMapAddress(world->prefix), MiniMapJson(world->prefix, previews), error);
}

std::shared_ptr<engine::GameObject> MiniMapFromJson(const std::string& text, engine::GameObject* parent) {
  // With exceptions switched off, bad text gives a discarded value, which is not an object and so
  // fails the next test.
  auto j = json::parse(text, nullptr, false);
  if (!j.is_object() || !j.contains("traces") || !j["traces"].is_array()) return nullptr;
  std::shared_ptr<engine::GameObject> go;
  // Inside this block a missing required key or a value of the wrong type throws, and the whole
  // minimap is dropped. Keys read with a default may be absent.
  try {
    go = engine::GameObject::Create("MiniMapCtl", parent);
    auto* map = go->AddComponent<RouteMinMap>();
    auto cam = engine::GameObject::Create("MapCamera", go.get());
    map->mapCamera = cam->AddComponent<PreviewCamera>();
    if (j.contains("camera")) {
      const auto& c = j["camera"];
      // Only x and z matter to RouteMinMap::ToBox; the height does not change the painted picture.
      cam->transform().SetLocalPosition({c.value("x", 0.0f), 300.0f, c.value("z", 0.0f)});
      map->mapCamera->orthographicSize = c.value("orthographicSize", 50.0f);
    }
    std::string prefix = j.value("prefix", std::string());
    for (const auto& t : j["traces"]) {
      auto tgo = engine::GameObject::Create("Trace" + std::to_string(JsonGet<int>(t.at("roadId"))), go.get());
      auto* trace = tgo->AddComponent<RouteMinTrace>();
      trace->roadId = JsonGet<int32_t>(t.at("roadId"));
      trace->prefix = prefix;
      trace->totalDistance = t.value("totalDistance", 0.0f);
      trace->elevationCount = JsonValue(t, "elevationCount", 0);
      trace->minElevation = t.value("minElevation", 0.0f);
      trace->maxElevation = t.value("maxElevation", 0.0f);
      for (const auto& p : t.at("points")) trace->render.points.push_back({p.at(0).get<float>(), p.at(1).get<float>(), p.at(2).get<float>()});
      // The list holds plain pointers and owns nothing; each trace belongs to its own object, made
      // under the minimap.
      map->traces.push_back(trace);
    }
    auto start = engine::GameObject::Create("StartIcon", go.get());
    auto end = engine::GameObject::Create("EndIcon", go.get());
    // Both icons stay inactive until SetStart or SetEnd places them, and OnPaint skips an inactive
    // icon.
    start->SetActive(false);
    end->SetActive(false);
    map->startIcon = start.get();
    map->endIcon = end.get();
    return go;
  } catch (const std::exception&) {
    if (go) engine::GameObject::DestroyImmediate(go.get());  // no half-made minimap is left
    return nullptr;
  }
}

}  // namespace quorin::PreviewAssets
