/*
 * Turns a JSON world description into a WorldScene and builds its roads in a RouteNet. Parse
 * checks the text road by road, then checks the links between roads, then has RouteConfig read its
 * settings from the same document. PlaceRoads takes the resulting scene and creates the roads
 * before joining them, relying on Parse having matched every link to a road. RouteConfigJson goes
 * the other way and writes the scene's route settings back out as JSON.
 */
#include "ride/routes/RouteWorld.h"
#include "foundation/JsonNumbers.h"

#include <nlohmann/json.hpp>
#include <set>

namespace quorin {
namespace {

// Accepts exactly three numbers and leaves `out` untouched on failure, so [1, 2] or [1, 2, "3"] is
// refused before any conversion can throw.
bool ReadVec(const nlohmann::json& v, Vector3& out) {
  if (!v.is_array() || v.size() != 3) return false;
  for (const auto& e : v)
    if (!e.is_number()) return false;
  out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
  return true;
}

bool ReadLinks(const nlohmann::json& road, const char* key, std::vector<BuildConnection>& out) {
  auto it = road.find(key);
  // A missing list is valid and means no links; only a list of the wrong shape fails.
  if (it == road.end()) return true;
  if (!it->is_array()) return false;
  for (const auto& e : *it) {
    if (!e.is_object() || !e.contains("id") || !e["id"].is_number_integer()) return false;
    BuildConnection c;
    c.id = e["id"].get<int>();
    // The default covers an absent key only. A "dir" of another type, such as "yes", makes value()
    // throw, and the try block in Parse turns that into an error.
    c.dir = e.value("dir", true);
    std::string tag = e.value("tag", std::string("Left"));
    // The match is case sensitive, and any unknown tag falls back to Left.
    c.tag = tag == "Straight" ? RouteConnectionDirTag::Straight
            : tag == "Right"  ? RouteConnectionDirTag::Right
                              : RouteConnectionDirTag::Left;
    out.push_back(c);
  }
  return true;
}

}  // namespace

std::optional<WorldScene> WorldScene::Parse(const std::string& text, std::string* error,
                                            bool needPoints) {
  auto fail = [&](const std::string& why) -> std::optional<WorldScene> {
    if (error) *error = why;
    return std::nullopt;
  };
  // With exceptions off, bad syntax yields a discarded value, tested on the next line.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return fail("the world description is not a JSON object");
  WorldScene w;
  w.prefix = j.value("prefix", std::string());
  if (!j.contains("roads") || !j["roads"].is_array()) return fail("no \"roads\" list");
  std::set<int> ids;
  try {
    for (const auto& r : j["roads"]) {
      WorldRoad road;
      if (!r.is_object() || !r.contains("id") || !r["id"].is_number_integer())
        return fail("a road has no integer id");
      road.id = r["id"].get<int>();
      // insert() reports false for an id already in the set, so one test covers both range and
      // duplicates while filling the set for the link check.
      if (road.id < 1 || road.id > 100000 || !ids.insert(road.id).second)
        return fail("road id " + std::to_string(road.id) + " is out of range or repeated");
      road.name = r.value("name", std::string());
      road.roadWidth = r.value("roadWidth", 10.0f);
      std::string type = r.value("roadType", std::string("UpAndDown"));
      road.roadType = type == "Climb" ? RoadType::Climb
                      : type == "Flat" ? RoadType::Flat
                                       : RoadType::UpAndDown;
      road.connector = r.value("connector", false);
      road.shouldRevert = r.value("shouldRevert", false);
      // Out-of-range values are pulled in rather than refused: 0 becomes 1 and 5000 becomes 1000.
      road.resolution = std::clamp(JsonValue(r, "resolution", 10), 1, 1000);
      if (!ReadLinks(r, "forward", road.forward) || !ReadLinks(r, "backward", road.backward))
        return fail("road " + std::to_string(road.id) + " has a malformed link list");
      for (const char* key : {"points", "sidePoints"}) {
        auto it = r.find(key);
        if (it == r.end()) continue;
        if (!it->is_array()) return fail("road " + std::to_string(road.id) + ": bad " + key);
        auto& out = std::string(key) == "points" ? road.points : road.sidePoints;
        for (const auto& p : *it) {
          Vector3 v;
          if (!ReadVec(p, v)) return fail("road " + std::to_string(road.id) + ": bad point in " + key);
          out.push_back(v);
        }
      }
      if (needPoints && road.points.size() < 2)
        return fail("road " + std::to_string(road.id) + " has fewer than two control points");
      w.roads.push_back(std::move(road));
    }
  } catch (const std::exception& e) {
    return fail(std::string("malformed world description: ") + e.what());
  }
  // This waits until all ids are known, because road 1 may link to road 2 listed after it.
  for (const auto& road : w.roads)
    for (const auto* list : {&road.forward, &road.backward})
      for (const auto& c : *list)
        if (!ids.count(c.id))
          return fail("road " + std::to_string(road.id) + " links to missing road " +
                      std::to_string(c.id));
  std::string why;
  auto config = RouteConfig::Parse(j.dump(), &why);
  if (!config) return fail(why);
  w.config = *config;
  return w;
}

std::string WorldScene::RouteConfigJson() const {
  nlohmann::json j;
  // Starting from an explicit array makes an empty list come out as [] rather than a missing key.
  j["forbidden"] = nlohmann::json::array();
  for (const auto& f : config.forbidden)
    j["forbidden"].push_back({{"routeId", f.routeId}, {"direction", f.direction}});
  j["routes"] = nlohmann::json::array();
  for (const auto& r : config.routes)
    j["routes"].push_back({{"from", r.from},
                           {"fromDirection", r.fromDirection},
                           {"to", r.to},
                           {"toDirection", r.toDirection}});
  return j.dump();
}

void PlaceRoads(RouteNet& net, const WorldScene& world) {
  for (const auto& r : world.roads) {
    CatmullRomSpline* road = net.CreateRoad(r.id, world.prefix);
    road->roadName = r.name;
    road->roadWidth = r.roadWidth;
    road->roadType = r.roadType;
    road->blendStartAndEnd = r.connector;
    road->shouldRevert = r.shouldRevert;
    road->resolution = r.resolution;
  }
  // A second pass is needed because links hold road pointers, and a target later in the list would
  // not exist during the first.
  for (const auto& r : world.roads) {
    CatmullRomSpline* road = net.GetRouteById(r.id);
    auto links = [&](const std::vector<BuildConnection>& in) {
      std::vector<RouteConnection> out;
      for (const auto& c : in) out.push_back({net.GetRouteById(c.id), c.dir, c.tag});
      return out;
    };
    road->forwardConnections = links(r.forward);
    road->backwardConnections = links(r.backward);
  }
  // Runs last, once every road and connection is in place.
  net.ResetRouteMatrix();
}

}  // namespace quorin
