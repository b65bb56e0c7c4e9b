#include "engine/render/gl/RiderDrawer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/AppConfig.h"
#include "engine/Log.h"

#ifndef QUORIN_MODELS_DIR
#define QUORIN_MODELS_DIR "models"
#endif

namespace quorin::engine::render::gl {
namespace {
constexpr float kTau = 6.28318530717958647692f;
// Wheel turns for each crank turn: a middle gear.
constexpr float kGear = 2.6f;
constexpr float kWheel = 0.34f;

const AppConfig::Setting kModelsDir{"models_dir", QUORIN_MODELS_DIR, 0,
                                    "The folder of the riders' glTF models (bike, rider, rower, boat)"};

glm::vec4 C4(Color c) { return {c.r, c.g, c.b, 1}; }
Color Darker(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// The knee of a leg from the hip to the pedal in the bike's side plane (along, up), bent forwards.
glm::vec2 Knee(glm::vec2 hip, glm::vec2 pedal, float len) {
  glm::vec2 d = pedal - hip;
  float n = std::max(1e-4f, glm::length(d));
  float dist = std::min(n, 2 * len * 0.999f);
  float along = dist / 2, off = std::sqrt(std::max(0.0f, len * len - along * along));
  glm::vec2 u = d / n;
  return {hip.x + u.x * along - u.y * off, hip.y + u.y * along + u.x * off};
}

// A limb (y 0..1, radius 1) stretched from `a` to `b` with radius `r`.
glm::mat4 Limb(glm::vec3 a, glm::vec3 b, float r) {
  glm::vec3 d = b - a;
  float len = glm::length(d);
  glm::vec3 y = len > 1e-5f ? d / len : glm::vec3(0, 1, 0);
  glm::vec3 x = glm::normalize(glm::cross(y, std::abs(y.z) < 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(1, 0, 0)));
  glm::vec3 z = glm::cross(x, y);
  glm::mat4 m(1);
  m[0] = glm::vec4(x * r, 0);
  m[1] = glm::vec4(y * len, 0);
  m[2] = glm::vec4(z * r, 0);
  m[3] = glm::vec4(a, 1);
  return m;
}

glm::mat4 At(glm::vec3 p) { return glm::translate(glm::mat4(1), p); }
// A point of the side plane (along, up) at `side` metres to the right.
glm::vec3 P(glm::vec2 p, float side = 0) { return {side, p.y, p.x}; }
}  // namespace

std::string RiderDrawer::ModelsFolder() { return kModelsDir.Get(); }

RiderDrawer::RiderDrawer(const std::string& modelsDir) {
  std::string dir = modelsDir.empty() ? ModelsFolder() : modelsDir;
  for (const std::string& name : ModelNames()) {
    Model built = BuildModel(name), loaded;
    std::string why, path = dir + "/" + name + ".glb";
    bool fromFile = LoadModel(path, &loaded, &why);
    if (!fromFile) Log::Warning("[GL] model ", name, " built in code: ", why);
    sources_[name] = fromFile ? path : "built in";
    auto& parts = parts_[name];
    for (const Model* m : {fromFile ? &loaded : nullptr, &built}) {
      if (!m) continue;
      for (const ModelPart& p : m->parts) {
        if (parts.count(p.name)) continue;  // the file's part stands
        Part& part = parts[p.name];
        part.fromFile = m == &loaded;
        for (const ModelPiece& piece : p.pieces) {
          Piece& made = part.pieces.emplace_back();
          made.slot = piece.slot;
          made.mesh = std::make_unique<InstancedMesh>(piece.mesh);
          made.shape = piece.mesh;
          FindFaces(made);
          for (const Vertex& v : piece.mesh.vertices) part.lo = glm::min(part.lo, v.position), part.hi = glm::max(part.hi, v.position);
        }
      }
    }
    // A lighter part made for another model than its whole one (art that replaced the whole
    // part only) is not used: the rider would change shape with the distance.
    for (auto& [partName, part] : parts) {
      auto lighter = parts.find(partName + "Mid");
      if (lighter != parts.end() && lighter->second.fromFile == part.fromFile) part.lighter = &lighter->second;
    }
  }
  for (int rower = 0; rower < 2; ++rower) {
    const std::string body = rower ? "rower" : "rider";
    farBody_[rower] = PartOf(body, "Far");
    farVehicle_[rower] = PartOf(rower ? "boat" : "bike", "Far");
    dot_[rower] = PartOf(body, "Dot");
  }
  MeshData blob;
  AddDisc(blob, 20, 0, {0, 0, 0});
  blob_ = std::make_unique<InstancedMesh>(blob);
}

void RiderDrawer::FindFaces(Piece& piece) {
  const MeshData& m = piece.shape;
  const size_t triangles = m.indices.size() / 3;
  auto fail = [&piece] {
    piece.faces.clear();
    piece.faceOf.clear();
  };
  if (triangles == 0 || m.indices.size() % 3 != 0) return;
  for (uint32_t i : m.indices)
    if (i >= m.vertices.size()) return;
  // The solids: vertices joined by their triangles and by standing at the same place.
  std::vector<uint32_t> root(m.vertices.size());
  for (uint32_t i = 0; i < root.size(); ++i) root[i] = i;
  auto find = [&root](uint32_t i) {
    while (root[i] != i) i = root[i] = root[root[i]];
    return i;
  };
  auto join = [&](uint32_t a, uint32_t b) { root[find(a)] = find(b); };
  std::map<std::array<float, 3>, uint32_t> at;
  for (uint32_t i = 0; i < m.vertices.size(); ++i) {
    const glm::vec3& p = m.vertices[i].position;
    auto [it, fresh] = at.emplace(std::array<float, 3>{p.x, p.y, p.z}, i);
    if (!fresh) join(i, it->second);
  }
  for (size_t t = 0; t < triangles; ++t) join(m.indices[3 * t], m.indices[3 * t + 1]), join(m.indices[3 * t], m.indices[3 * t + 2]);
  // Each triangle flat (its corners' normals its own) and on the one plane of its solid's
  // faces turned that way.
  std::vector<uint32_t> solidOf;
  piece.faceOf.resize(triangles);
  constexpr float kFlat = 1e-4f;
  for (size_t t = 0; t < triangles; ++t) {
    const Vertex& a = m.vertices[m.indices[3 * t]];
    const Vertex& b = m.vertices[m.indices[3 * t + 1]];
    const Vertex& c = m.vertices[m.indices[3 * t + 2]];
    glm::vec3 n = a.normal;
    if (n != b.normal || n != c.normal || std::abs(glm::length(n) - 1) > 1e-3f) return fail();
    glm::vec3 g = glm::cross(b.position - a.position, c.position - a.position);
    if (glm::length(g) > 1e-9f && std::abs(glm::dot(glm::normalize(g), n)) < 0.999f) return fail();
    uint32_t solid = find(m.indices[3 * t]);
    float d = glm::dot(n, a.position);
    size_t f = 0;
    while (f < piece.faces.size() && !(solidOf[f] == solid && piece.faces[f].normal == n)) ++f;
    if (f == piece.faces.size()) {
      if (f == 64) return fail();
      piece.faces.push_back({n, d});
      solidOf.push_back(solid);
    }
    for (const Vertex* v : {&a, &b, &c})
      if (std::abs(glm::dot(n, v->position) - piece.faces[f].d) > kFlat) return fail();
    piece.faceOf[t] = static_cast<uint8_t>(f);
  }
  // Every solid lies behind each of its faces: the normals point out of closed convex solids.
  for (uint32_t i = 0; i < m.vertices.size(); ++i)
    for (size_t f = 0; f < piece.faces.size(); ++f)
      if (solidOf[f] == find(i) && glm::dot(piece.faces[f].normal, m.vertices[i].position) > piece.faces[f].d + kFlat)
        return fail();
  // A solid has faces all round (a face alone, a card, is seen from both sides).
  std::map<uint32_t, int> facesOfSolid;
  for (uint32_t solid : solidOf) ++facesOfSolid[solid];
  for (const auto& [solid, n] : facesOfSolid)
    if (n < 4) return fail();
}

void RiderDrawer::See(const glm::mat4& viewProjection, glm::vec3 eye, int width, int height) {
  seeing_ = width > 0 && height > 0;
  viewProjection_ = viewProjection;
  eye_ = eye;
  width_ = width;
  height_ = height;
}

bool RiderDrawer::Unseen(const glm::mat4& at, glm::vec3 lo, glm::vec3 hi) const {
  if (!seeing_ || lo.x > hi.x) return false;
  glm::mat4 m = viewProjection_ * at;
  float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
  for (int i = 0; i < 8; ++i) {
    glm::vec4 p = m * glm::vec4(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z, 1);
    if (!(p.w > 1e-3f)) return false;  // about the eye: clipped, not judged here
    float x = (p.x / p.w * 0.5f + 0.5f) * static_cast<float>(width_);
    float y = (p.y / p.w * 0.5f + 0.5f) * static_cast<float>(height_);
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  // A pixel is drawn when its centre (i + 0.5) lies in a triangle; a margin for the
  // rasteriser's snapping of the corners and for the rounding of this sum against its own.
  constexpr float kMargin = 0.05f;
  auto none = [](float a, float b, int size) {
    float first = std::max(std::ceil(a - kMargin - 0.5f), 0.0f);
    float last = std::min(std::floor(b + kMargin - 0.5f), static_cast<float>(size - 1));
    return first > last;
  };
  return none(x0, x1, width_) || none(y0, y1, height_);
}

RiderDrawer::~RiderDrawer() = default;

Detail RiderDrawer::DetailAt(float distance, float zoom, const RenderQuality& q) {
  float seen = distance / std::max(zoom, 1e-3f);
  if (seen <= q.nearDetail) return seen <= q.wholeDetail ? Detail::Near : Detail::Mid;
  return seen <= q.farDetail ? Detail::Far : Detail::Dot;
}

RiderDrawer::Part* RiderDrawer::PartOf(const std::string& model, const std::string& part) {
  auto m = parts_.find(model);
  if (m == parts_.end()) return nullptr;
  auto p = m->second.find(part);
  return p == m->second.end() ? nullptr : &p->second;
}

RiderDrawer::Part* RiderDrawer::Posed(const std::string& model, const std::string& part, bool lighter) {
  Part* p = PartOf(model, part);
  return p && lighter && p->lighter ? p->lighter : p;
}

void RiderDrawer::Put(Part* part, const glm::mat4& at, const Colours& colours, const glm::vec3* eye) {
  if (!part) return;
  for (Piece& piece : part->pieces) {
    glm::vec4 colour = colours[static_cast<size_t>(piece.slot)];
    if (!eye || piece.faces.empty()) {
      piece.mesh->Add(at, colour);
      continue;
    }
    // The faces the eye is in front of (a little behind the plane counts: those edge on
    // show nothing either way).
    uint64_t seen = 0;
    for (size_t f = 0; f < piece.faces.size(); ++f)
      if (glm::dot(piece.faces[f].normal, *eye) > piece.faces[f].d - 1e-3f) seen |= uint64_t{1} << f;
    const uint64_t all = piece.faces.size() == 64 ? ~uint64_t{0} : (uint64_t{1} << piece.faces.size()) - 1;
    if (seen == all) {
      piece.mesh->Add(at, colour);
      continue;
    }
    if (seen == 0) continue;  // inside the solids
    std::unique_ptr<InstancedMesh>& mesh = piece.seen[seen];
    if (!mesh) {
      MeshData d;
      std::vector<uint32_t> to(piece.shape.vertices.size(), UINT32_MAX);
      for (size_t t = 0; t < piece.faceOf.size(); ++t) {
        if (!(seen >> piece.faceOf[t] & 1)) continue;
        for (size_t k = 0; k < 3; ++k) {
          uint32_t i = piece.shape.indices[3 * t + k];
          if (to[i] == UINT32_MAX) to[i] = static_cast<uint32_t>(d.vertices.size()), d.vertices.push_back(piece.shape.vertices[i]);
          d.indices.push_back(to[i]);
        }
      }
      mesh = std::make_unique<InstancedMesh>(d);
    }
    mesh->Add(at, colour);
  }
}

void RiderDrawer::Add(const WorldRider& r, Color marker, Detail detail, bool shadow) {
  ++added_[static_cast<size_t>(detail)];
  Vector3 f{r.forward.x, 0, r.forward.z};
  f = f.SqrMagnitude() > 1e-6f ? f.Normalized() : Vector3::Forward();
  // The rider's own axes: x to the right, y up, z ahead.
  glm::vec3 fwd(f.x, f.y, f.z), right = glm::normalize(glm::cross(glm::vec3(0, 1, 0), fwd));
  glm::mat4 B(1);
  B[0] = glm::vec4(right, 0);
  B[1] = glm::vec4(0, 1, 0, 0);
  B[2] = glm::vec4(fwd, 0);
  B[3] = glm::vec4(r.position.x, r.position.y, r.position.z, 1);
  const size_t kind = r.rower ? 1 : 0;
  // The eye in the rider's axes, for the faces of the far boxes turned to it.
  glm::vec3 toEye = eye_ - glm::vec3(B[3]);
  glm::vec3 eye(glm::dot(right, toEye), toEye.y, glm::dot(fwd, toEye));
  if ((detail == Detail::Far || detail == Detail::Dot) && seeing_) {
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (Part* p : detail == Detail::Dot ? std::array<Part*, 2>{dot_[kind], nullptr}
                                          : std::array<Part*, 2>{farBody_[kind], farVehicle_[kind]})
      if (p) lo = glm::min(lo, p->lo), hi = glm::max(hi, p->hi);
    if (shadow && detail == Detail::Far) {  // the blob: a disc of radius 1 scaled as below
      float len = r.rower ? 1.7f : 1.0f;
      lo = glm::min(lo, glm::vec3(-0.45f, 0.03f, -len)), hi = glm::max(hi, glm::vec3(0.45f, 0.03f, len));
    }
    if (Unseen(B, lo, hi)) {
      ++unseen_;
      return;
    }
  }
  Color jersey = r.jersey.a > 0 ? r.jersey : marker;
  Colours c;
  c[static_cast<size_t>(Slot::None)] = {1, 1, 1, 1};
  c[static_cast<size_t>(Slot::Jersey)] = C4(jersey);
  c[static_cast<size_t>(Slot::Helmet)] = C4(r.helmet.a > 0 ? r.helmet : Darker(jersey, 0.55f));
  c[static_cast<size_t>(Slot::Skin)] = r.skin.a > 0 ? C4(r.skin) : glm::vec4(0.93f, 0.76f, 0.62f, 1);
  c[static_cast<size_t>(Slot::Shorts)] = r.shorts.a > 0 ? C4(r.shorts) : glm::vec4(0.1f, 0.1f, 0.12f, 1);
  c[static_cast<size_t>(Slot::Shoes)] = r.shoes.a > 0 ? C4(r.shoes) : glm::vec4(0.92f, 0.92f, 0.94f, 1);
  c[static_cast<size_t>(Slot::Frame)] = C4(r.frame.a > 0 ? r.frame : Darker(jersey, 0.8f));
  const glm::vec3* seenFrom = seeing_ ? &eye : nullptr;
  if (detail == Detail::Dot) {
    Put(dot_[kind], B, c, seenFrom);
  } else if (detail == Detail::Far) {
    Put(farBody_[kind], B, c, seenFrom);
    Put(farVehicle_[kind], B, c, seenFrom);
  } else {
    // Near, the bike and rider lean about the line of the wheels on the ground; the shadow
    // stays flat under them.
    const glm::mat4 L = r.roll != 0 ? glm::rotate(B, r.roll, {0, 0, 1}) : B;
    if (r.rower) AddRower(r, L, c, detail == Detail::Mid);
    else AddBike(r, L, c, detail == Detail::Mid);
  }
  if (shadow && detail != Detail::Dot) {
    glm::mat4 s = glm::scale(B * At({0, 0.03f, 0}), {0.45f, 1, r.rower ? 1.7f : 1.0f});
    blob_->Add(s, {0, 0, 0, 0.35f});
  }
}

void RiderDrawer::AddBike(const WorldRider& r, const glm::mat4& B, const Colours& c, bool lighter) {
  auto PartOf = [&](const std::string& model, const std::string& part) { return Posed(model, part, lighter); };
  Put(PartOf("bike", "Frame"), B, c);
  // The wheels turn with the cranks through the gear.
  float wheelAngle = -r.crankTurns * kGear * kTau;
  for (float hub : {-0.52f, 0.52f})
    Put(PartOf("bike", "Wheel"), B * glm::rotate(At({0, kWheel, hub}), wheelAngle, {1, 0, 0}), c);
  // Legs from the hip to the pedals, half a turn apart.
  float angle = r.crankTurns * kTau;
  glm::vec2 hip{-0.15f, 0.9f}, bb{0, 0.3f}, bar{0.45f, 0.95f};
  for (int leg = 0; leg < 2; ++leg) {
    float a = angle + (leg == 0 ? kTau / 2 : 0);
    float sd = leg == 0 ? -0.12f : 0.12f;
    glm::vec2 pedal{0.17f * std::cos(a), 0.3f + 0.17f * std::sin(a)};
    glm::vec2 knee = Knee(hip, pedal, 0.45f);
    Put(PartOf("rider", "Thigh"), B * Limb(P(hip, sd), P(knee, sd), 0.075f), c);
    Put(PartOf("rider", "Shin"), B * Limb(P(knee, sd), P(pedal, sd), 0.055f), c);
    Put(PartOf("rider", "Shoe"), B * At(P(pedal, sd)), c);
    Put(PartOf("bike", "Crank"), B * Limb(P(bb, sd * 0.6f), P(pedal, sd), 0.015f), c);
  }
  // The body in the jersey, arms to the bar, the head in the helmet.
  glm::vec2 shoulder{0.22f, 1.32f};
  Put(PartOf("rider", "Torso"), B * Limb(P(hip), P(shoulder), 0.18f), c);
  Put(PartOf("rider", "Shoulders"), B * At(P(shoulder)), c);
  for (float sd : {-0.15f, 0.15f}) Put(PartOf("rider", "Arm"), B * Limb(P(shoulder, sd), P(bar, sd * 1.3f), 0.045f), c);
  glm::mat4 head = B * At(P({0.36f, 1.5f}));
  Put(PartOf("rider", "Head"), head, c);
  Put(PartOf("rider", "Helmet"), head, c);
}

void RiderDrawer::AddRower(const WorldRider& r, const glm::mat4& B, const Colours& c, bool lighter) {
  auto PartOf = [&](const std::string& model, const std::string& part) { return Posed(model, part, lighter); };
  Put(PartOf("boat", "Hull"), B, c);
  float angle = r.crankTurns * kTau;
  float drive = 0.5f - 0.5f * std::cos(angle);  // 0 at the catch, 1 at the finish
  float seat = -0.2f + 0.35f * drive, lean = 0.25f - 0.45f * drive;
  glm::vec2 hip{seat, 0.4f}, shoulder{seat + lean, 0.95f};
  float sweep = 0.6f - 1.2f * drive;
  for (float sd : {-1.0f, 1.0f})
    Put(PartOf("boat", "Oar"), B * Limb({sd * 0.2f, 0.7f, shoulder.x + 0.25f}, {sd * 1.6f, 0.2f, sweep}, 0.025f), c);
  Put(PartOf("rower", "Thigh"), B * Limb(P(hip), P({hip.x + 0.55f - 0.3f * drive, 0.55f}), 0.08f), c);
  Put(PartOf("rower", "Torso"), B * Limb(P(hip), P(shoulder), 0.18f), c);
  glm::mat4 head = B * At(P({shoulder.x + 0.05f, 1.15f}));
  Put(PartOf("rower", "Head"), head, c);
  Put(PartOf("rower", "Helmet"), head, c);
}

void RiderDrawer::Draw(InstancedShader& shader) {
  lastVertices_ = 0;
  auto draw = [&](InstancedMesh& mesh) {
    lastVertices_ += static_cast<int64_t>(mesh.instances()) * mesh.vertices();
    shader.Draw(mesh);
    mesh.Clear();
  };
  for (auto& [name, parts] : parts_)
    for (auto& [partName, part] : parts)
      for (Piece& piece : part.pieces) {
        draw(*piece.mesh);
        for (auto& [faces, mesh] : piece.seen) draw(*mesh);
      }
  added_ = {};
  unseen_ = 0;
}

void RiderDrawer::DrawShadows(InstancedShader& shader) {
  shader.Draw(*blob_, false);
  blob_->Clear();
}

}  // namespace quorin::engine::render::gl
