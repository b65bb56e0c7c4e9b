/*
 * Turns the "scenery" section of a JSON description into a tree of game objects under the terrain,
 * and draws that tree as plain coloured boxes each time a camera asks. Build reads one kind of
 * object after another and keeps raw pointers to the new components in the WorldScenery's lists.
 * OnEnable registers Boxes with the world view and OnDisable takes it out again. Boxes first
 * brings the moving objects up to date, then walks the same lists and emits boxes for what is
 * active and within reach of the camera. A malformed entry costs itself rather than the whole
 * scenery: it is skipped with a warning or keeps its default.
 */
#include "ride/hud/scene/WorldScenery.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/render/Camera.h"
#include "shell/Resources.h"

namespace quorin {

using nlohmann::json;

namespace {

// A number of the description as a float, brought within what a world holds.
float Real(const json& j) { return static_cast<float>(std::clamp(j.get<double>(), -1e7, 1e7)); }

// Writes `out` after the whole array has been checked, so a failed read leaves the caller's value
// alone. The palette key and the flag colour rely on this: they pass in their default and ignore
// the result.
bool ReadPoint(const json& j, engine::Vector3* out) {
  if (!j.is_array() || j.size() != 3) return false;
  for (const auto& v : j)
    if (!v.is_number()) return false;
  *out = {Real(j[0]), Real(j[1]), Real(j[2])};
  return true;
}

// The fallback is returned as given, without the clamp that Real applies. A value of another type,
// such as "5" in quotes, counts as absent.
float Number(const json& j, const char* key, float fallback) {
  auto it = j.find(key);
  return it != j.end() && it->is_number() ? Real(*it) : fallback;
}

// A whole number of the description within [lo, hi] (any number outside, or none, is brought in).
int Count(const json& j, const char* key, int fallback, int lo, int hi) {
  // The clamp happens while the value is still a float, so a huge number cannot overflow the
  // conversion to int. The cast then drops the fraction: with limits 1 to 8, 3.9 gives 3 and 500
  // gives 8.
  const float v = Number(j, key, static_cast<float>(fallback));
  return static_cast<int>(std::clamp(v, static_cast<float>(lo), static_cast<float>(hi)));
}

// True for a literal JSON true; 1 or "true" in quotes reads as false.
bool Flag(const json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_boolean() && it->get<bool>();
}

std::string Str(const json& j, const char* key, std::string fallback) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// Callers mostly let the returned pointer go and keep raw pointers to the components, so they
// depend on the parent holding its child.
std::shared_ptr<engine::GameObject> Child(engine::GameObject* parent, const std::string& name, engine::Vector3 at) {
  auto go = engine::GameObject::Create(name, parent);
  go->transform().SetLocalPosition(at);
  return go;
}

// Turns an object to face the description's "facing" direction on the ground (x, z), if given.
void Face(engine::GameObject& go, const json& j) {
  // The height is dropped before the length test, so a direction such as (0, 5, 0) has nothing
  // left on the ground and the object keeps its rotation. Without the test, LookRotation would be
  // given a zero vector.
  auto it = j.find("facing");
  engine::Vector3 f;
  if (it == j.end() || !ReadPoint(*it, &f)) return;
  f.y = 0;
  if (f.SqrMagnitude() > 1e-8f) go.transform().SetLocalRotation(engine::Quaternion::LookRotation(f));
}

// A set `pictureNamed` hook replaces the resource lookup entirely, even when it returns null. An
// empty name gives null without asking either.
std::shared_ptr<engine::Texture2D> Picture(const std::string& name) {
  if (name.empty()) return nullptr;
  if (WorldScenery::pictureNamed) return WorldScenery::pictureNamed(name);
  auto sprite = Resources::LoadSprite("Image/" + name);
  return sprite ? sprite->texture : nullptr;
}

// A flat picture in the world with its material (the named picture as its main texture).
std::shared_ptr<engine::GameObject> Panel(engine::GameObject* root, const std::string& name, const json& j,
                                          engine::Vector3 at) {
  // Each side of "size" is raised to at least 0.1, so [0, 3] becomes 0.1 by 3. If the pair is
  // missing or malformed, the panel keeps the size its component starts with.
  auto go = Child(root, name, at);
  auto* panel = go->AddComponent<SceneryPanel>();
  if (auto sz = j.find("size"); sz != j.end() && sz->is_array() && sz->size() == 2 && (*sz)[0].is_number() &&
                                (*sz)[1].is_number())
    panel->size = {std::max(Real((*sz)[0]), 0.1f), std::max(Real((*sz)[1]), 0.1f)};
  auto mat = std::make_shared<engine::WorldMaterial>(name);
  mat->SetTexture("_MainTex", Picture(Str(j, "picture", "")));
  go->AddComponent<engine::MeshRenderer>()->sharedMaterial = mat;
  Face(*go, j);
  return go;
}

// Calls `add` for each entry of the list that is an object with a readable "at". The index passed
// on is the place in the list, not a count of accepted entries: if the second of three is skipped,
// the names end in _0 and _2, and colours picked by index do not shift.
template <typename F>
void EachPlaced(const json& d, const char* key, const char* what, F add) {
  auto list = d.find(key);
  if (list == d.end() || !list->is_array()) return;
  for (size_t i = 0; i < list->size(); ++i) {
    const json& j = (*list)[i];
    engine::Vector3 at;
    if (!j.is_object() || !j.contains("at") || !ReadPoint(j["at"], &at)) {
      engine::Log::Warning("[Scenery] ", what, " without a place; skipped");
      continue;
    }
    add(j, at, i);
  }
}

// Reads `s.palette.m_colors` for the flags, so the palette has to be generated before this runs.
// Components marked `movesForPictures` are the ones Boxes moves through CatchUp.
void AddMoving(WorldScenery& s, engine::GameObject* root, const json& d) {
  EachPlaced(d, "turning", "a turning object", [&](const json& j, engine::Vector3 at, size_t i) {
    auto go = Child(root, "Turning_" + std::to_string(i), at);
    // Both kinds of turning object go into the same list as plain components; Boxes tells them
    // apart again by dynamic_cast. A further kind would need its own branch there, or it would be
    // drawn but not caught up.
    if (Flag(j, "whileSeen")) {
      auto* r = go->AddComponent<Rotation_>();
      r->movesForPictures = true;
      r->m_Axis = 1;
      r->f_Speed = Number(j, "speed", r->f_Speed);
      s.turning.push_back(r);
    } else {
      auto* r = go->AddComponent<Rotateobject>();
      r->movesForPictures = true;
      r->speed = Number(j, "speed", 30);
      s.turning.push_back(r);
    }
  });
  EachPlaced(d, "billboards", "a billboard", [&](const json& j, engine::Vector3 at, size_t i) {
    auto* board = Panel(root, "BillBoard_" + std::to_string(i), j, at)->AddComponent<BillBoard>();
    board->movesForPictures = true;
    s.billboards.push_back(board);
  });
  EachPlaced(d, "scrolling", "a scrolling picture", [&](const json& j, engine::Vector3 at, size_t i) {
    auto* scroll = Panel(root, "Scrolling_" + std::to_string(i), j, at)->AddComponent<UVScroll>();
    scroll->movesForPictures = true;
    scroll->scrollSpeed = Number(j, "speed", scroll->scrollSpeed);
    if (auto it = j.find("direction"); it != j.end() && it->is_boolean()) scroll->direction = it->get<bool>();
    if (auto it = j.find("keyOn"); it != j.end() && it->is_boolean()) scroll->keyOn = it->get<bool>();
    s.scrolling.push_back(scroll);
  });
  auto flags = d.find("flags");
  // An empty list makes no holder, so `s.flags` stays unset; Boxes tests it for null before
  // drawing.
  if (flags != d.end() && flags->is_array() && !flags->empty()) {
    auto holder = Child(root, "Flags", {});
    s.flags = holder->AddComponent<FlagRandom>();
    EachPlaced(d, "flags", "a flag", [&](const json& j, engine::Vector3 at, size_t i) {
      auto flag = Child(holder.get(), "Flag_" + std::to_string(i), at);
      Face(*flag, j);
      auto mat = std::make_shared<engine::WorldMaterial>("Flag");
      // Its own colour, else the palette's, else blue.
      engine::Vector3 c{0.2f, 0.4f, 0.9f};
      if (const auto& colours = s.palette.m_colors; !colours.empty()) {
        // The index wraps round the palette: with three colours, flag 4 takes colour 1.
        const engine::Color p = colours[i % colours.size()];
        c = {p.r, p.g, p.b};
      }
      if (auto it = j.find("colour"); it != j.end()) ReadPoint(*it, &c);
      // The colour travels to Boxes through these three material values, which it reads back under
      // the same names when it draws the cloth.
      mat->SetFloat("_R", c.x), mat->SetFloat("_G", c.y), mat->SetFloat("_B", c.z);
      flag->AddComponent<engine::MeshRenderer>()->sharedMaterial = mat;
      s.flags->flags.push_back(flag.get());
    });
  }
  EachPlaced(d, "sweeps", "a sweep", [&](const json& j, engine::Vector3 at, size_t i) {
    auto go = Child(root, "Sweep_" + std::to_string(i), at);
    Face(*go, j);
    // The arms hang at heights 2.6, 3.5 and 4.4 above the sweep's foot. Boxes draws each one from
    // its own transform, so they may turn independently.
    auto* sweep = go->AddComponent<Rotation_HXS>();
    sweep->movesForPictures = true;
    sweep->speed = Number(j, "speed", sweep->speed);
    // The three arms one above the other on the post.
    for (size_t k = 0; k < 3; ++k)
      sweep->hxsTransforms[k] = &Child(go.get(), "Arm_" + std::to_string(k), {0, 2.6f + 0.9f * static_cast<float>(k), 0})
                                     ->transform();
    s.sweeps.push_back(sweep);
  });
  // The buoys share one material; each float's own values ride on its buoy's property block.
  std::shared_ptr<engine::WorldMaterial> bobbing;
  EachPlaced(d, "floats", "a float", [&](const json& j, engine::Vector3 at, size_t i) {
    // Made at the first accepted entry, so a description without usable floats creates no
    // material.
    if (!bobbing) bobbing = std::make_shared<engine::WorldMaterial>("VertUpDown");
    auto go = Child(root, "Float_" + std::to_string(i), at);
    // Boxes finds this child by the name "Buoy" and draws nothing for the float if it or its
    // renderer is missing.
    Child(go.get(), "Buoy", {})->AddComponent<engine::MeshRenderer>()->sharedMaterial = bobbing;
    auto* setup = go->AddComponent<VertUpDownInstanceSetup>();
    setup->range = Number(j, "range", setup->range);
    setup->ratioRot = Number(j, "ratioRot", setup->ratioRot);
    setup->ratioMov = Number(j, "ratioMov", setup->ratioMov);
    setup->offset = Number(j, "offset", setup->offset);
    s.floats.push_back(setup);
  });
  EachPlaced(d, "sprays", "a spray", [&](const json& j, engine::Vector3 at, size_t i) {
    auto go = Child(root, "Spray_" + std::to_string(i), at);
    const int jets = Count(j, "jets", 3, 1, 8);
    for (int k = 0; k < jets; ++k) {
      // Spreads the jets evenly on a circle of radius 0.9: three jets stand at 0, 120 and 240
      // degrees. A single jet is put in the centre instead.
      const float turn = 6.2831853f * static_cast<float>(k) / static_cast<float>(jets);
      auto jet = Child(go.get(), "Jet_" + std::to_string(k),
                       jets == 1 ? engine::Vector3{} : engine::Vector3{std::cos(turn), 0, std::sin(turn)} * 0.9f);
      auto* p = jet->AddComponent<engine::ParticleSystem>();
      p->loop = true;
      // Each jet's cycle is a little longer than the one before (1.2, 1.35, 1.5 seconds), so their
      // bursts drift apart instead of rising together.
      p->duration = 1.2f + 0.15f * static_cast<float>(k);
      jet->AddComponent<engine::ParticleSystemRenderer>();
      p->Play();
    }
    // The scaler records the jets as they are, then follows the fountain's scale.
    auto* spray = go->AddComponent<ParticleScale>();
    spray->movesForPictures = true;
    s.sprays.push_back(spray);
    // The floor of 0.05 keeps a zero or negative scale from collapsing or mirroring the fountain.
    // It is the same on all axes, which lets Boxes size the basin from the x scale alone.
    const float scale = std::max(Number(j, "scale", 1), 0.05f);
    go->transform().SetLocalScale({scale, scale, scale});
  });
  if (auto h = d.find("holders"); h != d.end() && h->is_string()) {
    auto go = Child(root, "Holders", {});
    s.holders = go->AddComponent<ReadHolders>();
    s.holders->assetName = h->get<std::string>();
  }
}

// A plane and its circuit: child 0 the plane, then one way point per point, each turned
// toward the next.
void AddPlane(WorldScenery& s, engine::GameObject* root, const json& j, size_t index) {
  // Unreadable points are dropped one by one and the circuit closes over the gap. An entry that is
  // not an object ends up with no points and is refused below.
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
    // The modulo closes the circuit: with four points, the last one looks back at the first. The
    // height difference is kept, so a way point may tilt up or down. Two points in the same place
    // give no direction, and the first of them keeps its default rotation.
    engine::Vector3 ahead = points[(i + 1) % points.size()] - points[i];
    if (ahead.SqrMagnitude() > 1e-6f) wp->transform().SetLocalRotation(engine::Quaternion::LookRotation(ahead));
  }
  auto* cruise = circuit->AddComponent<AirPlaneCruse>();
  cruise->movesForPictures = true;
  cruise->speed = Number(j, "speed", cruise->speed);
  s.planes.push_back(cruise);
}

// A beacon: its halo, the blinking (off on the template) and the random start of the blinking.
void AddBeacon(WorldScenery& s, engine::GameObject* root, const json& j, size_t index) {
  engine::Vector3 at;
  // A beacon entry is the bare [x, y, z] array itself, not an object with an "at" member like the
  // other placed things.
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
    // The default number comes from the boards accepted so far, so skipped entries leave no gap,
    // unlike the names given through EachPlaced. Named boards count too: an unnamed one after two
    // named ones is "Board_3".
    std::string name = Str(j, "name", "Board_" + std::to_string(s.adverts->AdvertiseList_751.size() + 1));
    auto board = Child(holder.get(), name, at);
    Face(*board, j);
    const std::string material = Str(j, "texture", "");
    board->AddComponent<AdvertBoard>()->texture = material;
    // The board's sponsor material: the sponsor's picture of that name once it is here.
    board->AddComponent<engine::MeshRenderer>()->sharedMaterial = std::make_shared<engine::WorldMaterial>(material);
    s.adverts->AdvertiseList_751.push_back(board.get());
  }
}

void AddLand(WorldScenery& s, engine::GameObject* root, const json& j) {
  auto go = Child(root, "Land", {});
  LandMaster* land = go->AddComponent<LandMaster>();
  land->landParent = &go->transform();
  // Fields absent from the description keep the values the component was created with, so the
  // check further down tests the merged result.
  land->baseX = Number(j, "baseX", land->baseX);
  land->baseY = Number(j, "baseY", land->baseY);
  land->xSize = Number(j, "xSize", land->xSize);
  land->ySize = Number(j, "ySize", land->ySize);
  land->xCount = Count(j, "xCount", land->xCount, 0, 10000);
  land->yCount = Count(j, "yCount", land->yCount, 0, 10000);
  if (auto it = j.find("xRevert"); it != j.end() && it->is_boolean()) land->xRevert = it->get<bool>();
  // The counts are read with a lower limit of 0 rather than 1 so that a zero or negative count
  // arrives here and refuses the grid. The object is then destroyed and `s.land` left unset, so no
  // pointer to it remains.
  if (land->xSize <= 0 || land->ySize <= 0 || land->xCount <= 0 || land->yCount <= 0) {
    engine::Log::Warning("[Scenery] a land grid without blocks; skipped");
    engine::GameObject::Destroy(go.get());
    return;
  }
  s.land = land;
}

void AddRoads(WorldScenery& s, engine::GameObject* root, const json& list) {
  for (const auto& j : list) {
    // The id has to be written as a whole number: 3 is accepted, 3.0 and "3" are skipped.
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
  // With exceptions turned off, malformed text yields a discarded value, which is turned into a
  // null result here.
  json j = json::parse(text, nullptr, false);
  return j.is_discarded() ? nullptr : Build(terrain, j);
}

WorldScenery* WorldScenery::Build(engine::GameObject* terrain, const json& description) {
  // Null means that there is no terrain or no "scenery" object, and nothing has been created by
  // then. Past these checks the result is a component, even if every list in the description is
  // empty.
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
    // Deactivated before ActiveSpace is added, so the component joins an object that is already
    // inactive.
    sky->SetActive(false);
    s->sky = sky->AddComponent<ActiveSpace>();
  }
  if (auto a = d.find("adverts"); a != d.end() && a->is_array()) AddAdverts(*s, root.get(), *a);
  if (auto l = d.find("land"); l != d.end() && l->is_object()) AddLand(*s, root.get(), *l);
  if (auto r = d.find("roads"); r != d.end() && r->is_array()) AddRoads(*s, root.get(), *r);
  if (auto p = d.find("palette"); p != d.end() && p->is_object()) {
    engine::Vector3 key{1, 1, 1};
    // A missing or malformed key colour leaves white.
    if (auto k = p->find("key"); k != p->end()) ReadPoint(*k, &key);
    s->palette.m_keyColor = {key.x, key.y, key.z, 1};
    s->palette.m_numColors = Count(*p, "colours", 3, 1, 16);
    s->palette.m_hueRange = Number(*p, "hue", 0);
    s->palette.m_saturationRange = Number(*p, "saturation", 0);
    s->palette.m_valueRange = Number(*p, "value", 0);
    s->palette.GeneratePalette();
  }
  // Has to follow GeneratePalette: run earlier, it would find no generated colours and the flags
  // without a colour of their own would all turn blue.
  AddMoving(*s, root.get(), d);
  // The streamed blocks: the catalogue's terrain list for the loader camera, with the scene's
  // load square and, when given, its growth at the start of the ride.
  if (auto st = d.find("streamed"); st != d.end() && (st->is_object() || (st->is_boolean() && st->get<bool>()))) {
    // "streamed" may be a bare true or an object. With true the loader is added but the sizes and
    // the growth are not touched.
    auto holder = Child(root.get(), "Streamed", {});
    s->streamed = holder->AddComponent<AddressableThunkLoader>();
    if (st->is_object()) {
      // A size that is not given is stored as -1, which keeps it apart from a given 0.
      s->loadSize = Number(*st, "loadSize", -1);
      s->unLoadBuffer = Number(*st, "unLoadBuffer", -1);
      if (auto g = st->find("grow"); g != st->end() && g->is_object()) {
        s->grow = holder->AddComponent<TestJoinGameLoadTerrain>();
        if (auto f = g->find("from"); f != g->end() && f->is_array() && f->size() == 2 && (*f)[0].is_number() &&
                                      (*f)[1].is_number())
          s->grow->startValue = {Real((*f)[0]), Real((*f)[1])};
        s->grow->changeSpeed = Number(*g, "seconds", s->grow->changeSpeed);
      }
    }
  }
  return s;
}

void WorldScenery::OnEnable() {
  // Guards against a second registration, which would draw the boxes twice and lose the first
  // source's handle.
  if (source_) return;
  // The callback holds a bare `self`, so it checks this handle before using it; once the object is
  // gone, the call adds nothing.
  auto handle = gameObject()->Handle();
  WorldScenery* self = this;
  source_ = engine::render::WorldView::AddBoxes(
      [handle, self](const engine::render::Camera& camera, std::vector<engine::render::WorldBox>& out) {
        if (!handle.expired()) self->Boxes(camera, out);
      });
}

void WorldScenery::OnDisable() {
  if (source_) engine::render::WorldView::RemoveBoxes(*source_);
  // Cleared so that the next OnEnable passes its guard and registers again.
  source_.reset();
}

namespace {

using engine::Color;
using engine::Vector3;
using engine::render::WorldBox;

// Keeps boxes upright by ignoring any tilt. A direction pointing straight up or down has no
// heading, so it becomes forward rather than a zero vector being normalised.
Vector3 Flat(Vector3 f) {
  f.y = 0;
  return f.SqrMagnitude() > 1e-8f ? f.Normalized() : Vector3::Forward();
}

// The scenery's own colours: greys, whites, blues and greens (orange and red mark the riders).
constexpr Color kMast{0.55f, 0.57f, 0.6f, 1};
constexpr Color kHull{0.93f, 0.94f, 0.96f, 1};
constexpr Color kWings{0.7f, 0.74f, 0.8f, 1};
constexpr Color kHalo{0.8f, 0.93f, 1.0f, 1};
constexpr Color kBoard{0.95f, 0.95f, 0.93f, 1};
constexpr Color kFoam{0.86f, 0.93f, 0.97f, 1};

// Tests whether the object is active, not whether the component is enabled. That matters for the
// beacons, whose BlinkLight is added disabled: mast and lamp are still drawn.
bool Shown(const engine::Component* c) { return c && c->gameObject()->activeInHierarchy(); }

}  // namespace

// Runs the CatchUp calls before it reads positions, directions or offsets; the other way round,
// the boxes would show the previous picture's state. The lists hold raw pointers and the CatchUp
// loops use them unchecked, so an object removed from the tree must leave its list first.
void WorldScenery::Boxes(const engine::render::Camera& camera, std::vector<WorldBox>& out) {
  if (!gameObject()->activeInHierarchy()) return;
  // What moves only for pictures moves now, through the frames since the last picture (the
  // boards turn to the camera, the scrolling pictures take the time's offset, the sprays
  // their scale).
  for (AirPlaneCruse* plane : planes) plane->CatchUp();
  for (Rotation_HXS* sweep : sweeps) sweep->CatchUp();
  for (BillBoard* board : billboards) board->CatchUp();
  for (UVScroll* scroll : scrolling) scroll->CatchUp();
  for (ParticleScale* spray : sprays) spray->CatchUp();
  for (engine::Component* c : turning) {
    if (auto* seen = dynamic_cast<Rotation_*>(c)) seen->CatchUp();
    else if (auto* always = dynamic_cast<Rotateobject*>(c)) always->CatchUp();
  }
  const Vector3 eye = camera.transform().Position();
  const float reach = camera.farClipPlane;
  // Compares the distance from the eye in all directions, not the view direction. The margin keeps
  // large things from vanishing while part of them is still in reach: with a far plane of 1000 and
  // a margin of 20, a plane 1015 away is drawn.
  auto near = [&](Vector3 p, float size) { return Vector3::Distance(p, eye) < reach + size; };
  const Vector3 up = Vector3::Up();
  for (const AirPlaneCruse* plane : planes) {
    if (!Shown(plane) || !plane->target) continue;
    Vector3 at = plane->target->Position();
    if (!near(at, 20)) continue;
    Vector3 f = Flat(plane->target->Forward());
    // Box sizes are half extents, ordered sideways, up and along the heading. The hull is thus 12
    // long and the wings 15 across, and the tail pieces 5.2 behind the centre still touch the
    // hull, which ends at 6.
    out.push_back({at, f, {0.9f, 0.9f, 6}, kHull});
    out.push_back({at + f * 0.5f, f, {7.5f, 0.18f, 1.3f}, kWings});
    out.push_back({at - f * 5.2f + up * 1.3f, f, {0.15f, 1.3f, 0.8f}, kWings});
    out.push_back({at - f * 5.2f + up * 0.4f, f, {2.6f, 0.12f, 0.6f}, kWings});
  }
  for (const BlinkLight* beacon : beacons) {
    if (!Shown(beacon)) continue;
    Vector3 at = beacon->transform().Position();
    if (!near(at, 10)) continue;
    // A mast from the ground up to the lamp, and the halo round the lamp while it is lit.
    const float h = std::max(at.y - transform().Position().y, 0.5f);
    // The ground is taken as the height of the scenery's own object. A lamp 12 above it gives a
    // box centred 6 below the lamp with half height 6, reaching exactly from ground to lamp. The
    // minimum of 0.5 keeps the mast's height positive for a lamp at or below that level.
    out.push_back({at - up * (h / 2), Vector3::Forward(), {0.18f, h / 2, 0.18f}, kMast});
    // The lamp in its dark housing; lit, it glows a little larger. (A halo drawn at its full
    // size is a bright cube in the sky that reads as a sign without a picture.)
    out.push_back({at + up * 0.1f, Vector3::Forward(), {0.3f, 0.3f, 0.3f}, kMast});
    const Halo* halo = beacon->gameObject()->GetComponent<Halo>();
    // The halo's enabled state is what decides between the lit and the dark lamp, so switching
    // that component is enough to change the drawing.
    const bool lit = halo && halo->enabled();
    out.push_back({at - up * 0.25f, Vector3::Forward(), Vector3::One() * (lit ? 0.26f : 0.18f), kHalo, lit});
  }
  if (adverts)
    for (const engine::GameObject* board : adverts->AdvertiseList_751) {
      if (!board || !board->activeInHierarchy()) continue;
      Vector3 foot = board->transform().Position();
      if (!near(foot, 10)) continue;
      // The heading is flat and of unit length, so the cross product gives the board's sideways
      // direction. The posts stand 2.7 to each side, inside the half width of 3, and end at 1.2,
      // where the board (centre 2.2, half height 1) begins.
      Vector3 f = Flat(board->transform().Forward()), right = Vector3::Cross(up, f).Normalized();
      for (float side : {-1.0f, 1.0f})
        out.push_back({foot + right * (side * 2.7f) + up * 0.6f, f, {0.08f, 0.6f, 0.08f}, kMast});
      WorldBox b{foot + up * 2.2f, f, {3, 1, 0.08f}, kBoard};
      auto* r = board->GetComponent<engine::MeshRenderer>();
      // Looked up anew for each picture, so a texture that is set later appears without further
      // work. Without a material the board stays plain.
      if (auto m = r ? r->drawnMaterial() : nullptr) b.picture = m->GetTexture("_MainTex");
      out.push_back(b);
    }
  for (const engine::Component* c : turning) {
    if (!Shown(c)) continue;
    Vector3 at = c->transform().Position();
    if (!near(at, 10)) continue;
    // A post with a vane turning on top.
    Vector3 f = Flat(c->transform().Forward());
    out.push_back({at + up * 2, f, {0.15f, 2, 0.15f}, kMast});
    // The vane is long along its heading (4.8) and thin across it, which is what makes the turning
    // visible.
    out.push_back({at + up * 4.2f, f, {0.12f, 0.5f, 2.4f}, kWings});
  }
  const std::vector<Color>& colours = palette.m_colors;
  auto paletteColour = [&colours](size_t i, Color fallback) { return colours.empty() ? fallback : colours[i % colours.size()]; };
  for (const Rotation_HXS* sweep : sweeps) {
    if (!Shown(sweep)) continue;
    Vector3 at = sweep->transform().Position();
    if (!near(at, 10)) continue;
    // The post, and each arm reaching out the way it points now.
    out.push_back({at + up * 2.3f, Flat(sweep->transform().Forward()), {0.15f, 2.3f, 0.15f}, kMast});
    for (size_t k = 0; k < 3; ++k) {
      const engine::Transform* arm = sweep->hxsTransforms[k];
      if (!arm) continue;
      Vector3 f = Flat(arm->Forward());
      // The centre lies as far out as the box's half length, so the arm starts at its pivot on the
      // post and reaches 3.2 outwards.
      out.push_back({arm->Position() + f * 1.6f, f, {0.1f, 0.1f, 1.6f}, paletteColour(k, kWings)});
    }
  }
  const float now = static_cast<float>(engine::MainLoop::Get().Time());
  for (size_t i = 0; i < floats.size(); ++i) {
    const VertUpDownInstanceSetup* f = floats[i];
    if (!Shown(f)) continue;
    const engine::GameObject* buoy = f->gameObject()->Find("Buoy");
    auto* r = buoy ? buoy->GetComponent<engine::MeshRenderer>() : nullptr;
    Vector3 at = f->transform().Position();
    if (!r || !near(at, 10)) continue;
    // What the shared material's shader does with each buoy's own values: it rides up and down
    // by its range and sways about its post, each at its own pace and phase.
    auto value = [r](const char* key) { return r->DrawnFloat(key).value_or(0); };
    const float range = value("_Range"), phase = value("_Offset");
    // The shift is half the range each way: a range of 0.4 moves the buoy 0.2 up and 0.2 down. One
    // full rise and fall takes 2 / _RatioMov seconds, so 4 seconds at 0.5. A value the renderer
    // does not have counts as 0, which leaves the buoy still.
    const float lift = 0.5f * range * std::sin(3.1415926f * value("_RatioMov") * now + phase);
    // _RatioRot sets both the width and the pace of the sway. The result is in radians and is
    // converted for Euler below: with range and ratio both 1 it reaches 0.35, about 20 degrees to
    // each side.
    const float sway = 0.35f * range * value("_RatioRot") * std::sin(2.1f * value("_RatioRot") * now + phase);
    Vector3 f2 = engine::Quaternion::Euler(0, sway * engine::kRad2Deg, 0) * Vector3::Forward();
    const Color body = paletteColour(i, kHull);
    out.push_back({at + up * (0.3f + lift), f2, {0.45f, 0.3f, 0.45f}, body});
    out.push_back({at + up * (1.0f + lift), f2, {0.05f, 0.45f, 0.05f}, kMast});
  }
  for (const ParticleScale* spray : sprays) {
    if (!Shown(spray)) continue;
    Vector3 at = spray->transform().Position();
    if (!near(at, 10)) continue;
    out.push_back({at + up * 0.2f, Vector3::Forward(), Vector3{1.3f, 0.2f, 1.3f} * spray->transform().localScale().x, kMast});
    for (const auto* jet : spray->gameObject()->GetComponentsInChildren<engine::ParticleSystem>()) {
      // A stopped jet loses its water, while the basin above is drawn regardless.
      if (!jet->isPlaying()) continue;
      auto* jr = jet->gameObject()->GetComponent<engine::ParticleSystemRenderer>();
      // A column of water as high as the particles are stretched, as thick as they are big, the
      // drops at its top rising and falling with each burst.
      const float size = jet->startSize, high = (jr ? jr->lengthScale : 2) * 1.2f;
      Vector3 foot = jet->transform().Position();
      // With a length scale of 2 the column is 2.4 high: centred at 1.2 with half height 1.2, it
      // stands on the jet's foot.
      out.push_back({foot + up * (high / 2), Vector3::Forward(), {0.09f * size, high / 2, 0.09f * size}, kFoam, true});
      // As the phase goes from 0 to 1 the sine goes from 0 up to 1 and back, so the drop starts
      // and ends at the column's top and is highest halfway through.
      const float rise = std::sin(3.1415926f * jet->BurstPhase());
      out.push_back({foot + up * (high + 0.3f * size * rise), Vector3::Forward(), Vector3::One() * (0.2f * size), kFoam, true});
    }
  }
  // Draws billboards and scrolling pictures alike. The panel's size is its full width and height,
  // so it is halved for the box: 6 by 3 becomes 3 by 1.5. The transform is the panel's centre, not
  // its foot as with the advert boards.
  auto panel = [&](const engine::Component* c, Color colour) {
    if (!Shown(c)) return;
    auto* p = c->gameObject()->GetComponent<SceneryPanel>();
    Vector3 at = c->transform().Position();
    if (!p || !near(at, p->size.x)) return;
    WorldBox b{at, Flat(c->transform().Forward()), {p->size.x / 2, p->size.y / 2, 0.05f}, colour};
    auto* r = c->gameObject()->GetComponent<engine::MeshRenderer>();
    if (auto m = r ? r->drawnMaterial() : nullptr) {
      b.picture = m->GetTexture("_MainTex");
      // Carries the scroll into the picture: the offset has been brought up to date by the CatchUp
      // calls at the start.
      b.pictureOffset = m->GetTextureOffset("_MainTex");
    }
    out.push_back(b);
  };
  for (const BillBoard* b : billboards) panel(b, kBoard);
  for (const UVScroll* u : scrolling) panel(u, {0.2f, 0.45f, 0.75f, 1});
  if (Shown(flags)) {
    const float t = now;
    for (const engine::GameObject* flag : flags->flags) {
      if (!flag || !flag->activeInHierarchy()) continue;
      Vector3 foot = flag->transform().Position();
      if (!near(foot, 10)) continue;
      Vector3 f = Flat(flag->transform().Forward()), right = Vector3::Cross(up, f).Normalized();
      out.push_back({foot + up * 3, f, {0.06f, 3, 0.06f}, kMast});
      auto* r = flag->GetComponent<engine::MeshRenderer>();
      auto value = [r](const char* key, float fallback) {
        // Covers both a flag without a renderer and a value that is not set; the colour fallbacks
        // are the same blue that AddMoving starts from.
        auto v = r ? r->DrawnFloat(key) : std::nullopt;
        return v ? *v : fallback;
      };
      const Color cloth{value("_R", 0.2f), value("_G", 0.4f), value("_B", 0.9f), 1};
      const float magnitude = value("_Magnitude", 0.85f), frequency = value("_Frequency", 0.5f),
                  waves = value("_InvWaveLength", 1.1f);
      // The cloth in strips from the pole out, each swung by the wave at its place.
      constexpr int kStrips = 6;
      constexpr float kLength = 1.8f;
      for (int i = 0; i < kStrips; ++i) {
        // Middle of strip i: 0.15 for the first and 1.65 for the last. Each strip is 0.15 to
        // either side of it, so the six join without gaps from the pole to 1.8.
        float x = (static_cast<float>(i) + 0.5f) * kLength / kStrips;
        // The factor x / kLength holds the cloth nearly still at the pole and lets it swing most
        // at the free end: about 0.19 at the last strip with a magnitude of 0.85. Subtracting the
        // place from the time makes the wave run outwards from the pole, and a frequency of 0.5
        // repeats it every 2 seconds.
        float swing = 0.25f * magnitude * (x / kLength) * std::sin(6.2831853f * (frequency * t - waves * x / kLength));
        out.push_back({foot + up * 5.3f + right * x + f * swing, f, {kLength / kStrips / 2, 0.55f, 0.03f}, cloth});
      }
    }
  }
}

}  // namespace quorin
