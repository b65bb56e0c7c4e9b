#include "ride/hud/scene/WorldScenery.h"

#include "engine/Log.h"

namespace quorin {

using nlohmann::json;

namespace {

bool ReadPoint(const json& j, engine::Vector3* out) {
  if (!j.is_array() || j.size() != 3) return false;
  for (const auto& v : j)
    if (!v.is_number()) return false;
  *out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
  return true;
}

float Number(const json& j, const char* key, float fallback) {
  auto it = j.find(key);
  return it != j.end() && it->is_number() ? it->get<float>() : fallback;
}

bool Flag(const json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_boolean() && it->get<bool>();
}

std::string Str(const json& j, const char* key, std::string fallback) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : fallback;
}

std::shared_ptr<engine::GameObject> Child(engine::GameObject* parent, const std::string& name, engine::Vector3 at) {
  auto go = engine::GameObject::Create(name, parent);
  go->transform().localPosition = at;
  return go;
}

// A plane and its circuit: child 0 the plane, then one way point per point, each turned
// toward the next.
void AddPlane(WorldScenery& s, engine::GameObject* root, const json& j, size_t index) {
  std::vector<engine::Vector3> points;
  if (j.contains("points") && j["points"].is_array())
    for (const auto& p : j["points"]) {
      engine::Vector3 v;
      if (ReadPoint(p, &v)) points.push_back(v);
    }
  if (points.size() < 2) {
    engine::Log::Warning("[Scenery] a plane's circuit needs two way points; skipped");
    return;
  }
  auto circuit = Child(root, "AirPlane_" + std::to_string(index), {});
  engine::GameObject::Create("Plane", circuit.get());
  for (size_t i = 0; i < points.size(); ++i) {
    auto wp = Child(circuit.get(), "WayPoint_" + std::to_string(i + 1), points[i]);
    engine::Vector3 ahead = points[(i + 1) % points.size()] - points[i];
    if (ahead.SqrMagnitude() > 1e-6f) wp->transform().localRotation = engine::Quaternion::LookRotation(ahead);
  }
  auto* cruise = circuit->AddComponent<AirPlaneCruse>();
  cruise->speed = Number(j, "speed", cruise->speed);
  s.planes.push_back(cruise);
}

// A beacon: its halo, the blinking (off on the template) and the random start of the blinking.
void AddBeacon(WorldScenery& s, engine::GameObject* root, const json& j, size_t index) {
  engine::Vector3 at;
  if (!ReadPoint(j, &at)) {
    engine::Log::Warning("[Scenery] a beacon without a place; skipped");
    return;
  }
  auto beacon = Child(root, "Beacon_" + std::to_string(index), at);
  beacon->AddComponent<Halo>();
  auto* blink = beacon->AddComponent<BlinkLight>();
  blink->SetEnabled(false);
  auto* start = beacon->AddComponent<RandomStartAnim>();
  start->anim = blink;
  s.beacons.push_back(blink);
  s.beaconStarts.push_back(start);
}

void AddAdverts(WorldScenery& s, engine::GameObject* root, const json& list) {
  auto holder = Child(root, "Adverts", {});
  s.adverts = holder->AddComponent<AdvertiseControl>();
  for (const auto& j : list) {
    engine::Vector3 at;
    if (!j.is_object() || !j.contains("at") || !ReadPoint(j["at"], &at)) {
      engine::Log::Warning("[Scenery] an advert board without a place; skipped");
      continue;
    }
    std::string name = Str(j, "name", "Board_" + std::to_string(s.adverts->AdvertiseList_751.size() + 1));
    auto board = Child(holder.get(), name, at);
    board->AddComponent<AdvertBoard>()->texture = Str(j, "texture", "");
    s.adverts->AdvertiseList_751.push_back(board.get());
  }
}

void AddLand(WorldScenery& s, engine::GameObject* root, const json& j) {
  auto go = Child(root, "Land", {});
  LandMaster* land = go->AddComponent<LandMaster>();
  land->landParent = &go->transform();
  land->baseX = Number(j, "baseX", land->baseX);
  land->baseY = Number(j, "baseY", land->baseY);
  land->xSize = Number(j, "xSize", land->xSize);
  land->ySize = Number(j, "ySize", land->ySize);
  land->xCount = static_cast<int>(Number(j, "xCount", static_cast<float>(land->xCount)));
  land->yCount = static_cast<int>(Number(j, "yCount", static_cast<float>(land->yCount)));
  if (auto it = j.find("xRevert"); it != j.end() && it->is_boolean()) land->xRevert = it->get<bool>();
  if (land->xSize <= 0 || land->ySize <= 0 || land->xCount <= 0 || land->yCount <= 0) {
    engine::Log::Warning("[Scenery] a land grid without blocks; skipped");
    engine::GameObject::Destroy(go.get());
    return;
  }
  s.land = land;
}

void AddRoads(WorldScenery& s, engine::GameObject* root, const json& list) {
  for (const auto& j : list) {
    if (!j.is_object() || !j.contains("roadId") || !j["roadId"].is_number_integer()) {
      engine::Log::Warning("[Scenery] a road mesh without its road; skipped");
      continue;
    }
    int id = j["roadId"].get<int>();
    auto mesh = Child(root, "Road_" + std::to_string(id), {});
    auto* mat = mesh->AddComponent<RoadMatLoad>();
    mat->roadId = id;
    mat->loadName = Str(j, "block", "");
    s.roads.push_back(mat);
  }
}

}  // namespace

WorldScenery* WorldScenery::Build(engine::GameObject* terrain, const std::string& text) {
  json j = json::parse(text, nullptr, false);
  return j.is_discarded() ? nullptr : Build(terrain, j);
}

WorldScenery* WorldScenery::Build(engine::GameObject* terrain, const json& description) {
  if (!terrain || !description.is_object()) return nullptr;
  auto it = description.find("scenery");
  if (it == description.end() || !it->is_object()) return nullptr;
  const json& d = *it;
  auto root = engine::GameObject::Create("Scenery", terrain);
  auto* s = root->AddComponent<WorldScenery>();
  if (auto p = d.find("planes"); p != d.end() && p->is_array())
    for (size_t i = 0; i < p->size(); ++i) AddPlane(*s, root.get(), (*p)[i], i);
  if (auto b = d.find("beacons"); b != d.end() && b->is_array())
    for (size_t i = 0; i < b->size(); ++i) AddBeacon(*s, root.get(), (*b)[i], i);
  if (Flag(d, "sky")) {
    // Placed when it is shown, once its target (the ride's camera) is linked.
    auto sky = Child(root.get(), "Sky", {});
    sky->SetActive(false);
    s->sky = sky->AddComponent<ActiveSpace>();
  }
  if (auto a = d.find("adverts"); a != d.end() && a->is_array()) AddAdverts(*s, root.get(), *a);
  if (auto l = d.find("land"); l != d.end() && l->is_object()) AddLand(*s, root.get(), *l);
  if (auto r = d.find("roads"); r != d.end() && r->is_array()) AddRoads(*s, root.get(), *r);
  // The streamed blocks: the catalogue's terrain list for the loader camera, with the scene's
  // load square and, when given, its growth at the start of the ride.
  if (auto st = d.find("streamed"); st != d.end() && (st->is_object() || (st->is_boolean() && st->get<bool>()))) {
    auto holder = Child(root.get(), "Streamed", {});
    s->streamed = holder->AddComponent<AddressableThunkLoader>();
    if (st->is_object()) {
      s->loadSize = Number(*st, "loadSize", -1);
      s->unLoadBuffer = Number(*st, "unLoadBuffer", -1);
      if (auto g = st->find("grow"); g != st->end() && g->is_object()) {
        s->grow = holder->AddComponent<TestJoinGameLoadTerrain>();
        if (auto f = g->find("from"); f != g->end() && f->is_array() && f->size() == 2 && (*f)[0].is_number() &&
                                      (*f)[1].is_number())
          s->grow->startValue = {(*f)[0].get<float>(), (*f)[1].get<float>()};
        s->grow->changeSpeed = Number(*g, "seconds", s->grow->changeSpeed);
      }
    }
  }
  return s;
}

}  // namespace quorin
