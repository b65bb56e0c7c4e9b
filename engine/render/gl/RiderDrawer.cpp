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
        for (const ModelPiece& piece : p.pieces) part.push_back({piece.slot, std::make_unique<InstancedMesh>(piece.mesh)});
      }
    }
  }
  MeshData blob;
  AddDisc(blob, 20, 0, {0, 0, 0});
  blob_ = std::make_unique<InstancedMesh>(blob);
}

RiderDrawer::~RiderDrawer() = default;

Detail RiderDrawer::DetailAt(float distance, float zoom, const RenderQuality& q) {
  float seen = distance / std::max(zoom, 1e-3f);
  return seen <= q.nearDetail ? Detail::Near : seen <= q.farDetail ? Detail::Far : Detail::Dot;
}

RiderDrawer::Part* RiderDrawer::PartOf(const std::string& model, const std::string& part) {
  auto m = parts_.find(model);
  if (m == parts_.end()) return nullptr;
  auto p = m->second.find(part);
  return p == m->second.end() ? nullptr : &p->second;
}

void RiderDrawer::Put(Part* part, const glm::mat4& at, const Colours& colours) {
  if (!part) return;
  for (Piece& piece : *part) piece.mesh->Add(at, colours[static_cast<size_t>(piece.slot)]);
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
  Color jersey = r.jersey.a > 0 ? r.jersey : marker;
  Colours c;
  c[static_cast<size_t>(Slot::None)] = {1, 1, 1, 1};
  c[static_cast<size_t>(Slot::Jersey)] = C4(jersey);
  c[static_cast<size_t>(Slot::Helmet)] = C4(r.helmet.a > 0 ? r.helmet : Darker(jersey, 0.55f));
  c[static_cast<size_t>(Slot::Skin)] = r.skin.a > 0 ? C4(r.skin) : glm::vec4(0.93f, 0.76f, 0.62f, 1);
  c[static_cast<size_t>(Slot::Shorts)] = r.shorts.a > 0 ? C4(r.shorts) : glm::vec4(0.1f, 0.1f, 0.12f, 1);
  c[static_cast<size_t>(Slot::Shoes)] = r.shoes.a > 0 ? C4(r.shoes) : glm::vec4(0.92f, 0.92f, 0.94f, 1);
  c[static_cast<size_t>(Slot::Frame)] = C4(r.frame.a > 0 ? r.frame : Darker(jersey, 0.8f));
  const std::string body = r.rower ? "rower" : "rider";
  if (detail == Detail::Dot) {
    Put(PartOf(body, "Dot"), B, c);
  } else if (detail == Detail::Far) {
    Put(PartOf(body, "Far"), B, c);
    Put(PartOf(r.rower ? "boat" : "bike", "Far"), B, c);
  } else if (r.rower) {
    AddRower(r, B, c);
  } else {
    AddBike(r, B, c);
  }
  if (shadow && detail != Detail::Dot) {
    glm::mat4 s = glm::scale(B * At({0, 0.03f, 0}), {0.45f, 1, r.rower ? 1.7f : 1.0f});
    blob_->Add(s, {0, 0, 0, 0.35f});
  }
}

void RiderDrawer::AddBike(const WorldRider& r, const glm::mat4& B, const Colours& c) {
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

void RiderDrawer::AddRower(const WorldRider& r, const glm::mat4& B, const Colours& c) {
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
  for (auto& [name, parts] : parts_)
    for (auto& [partName, part] : parts)
      for (Piece& piece : part) {
        lastVertices_ += static_cast<int64_t>(piece.mesh->instances()) * piece.mesh->vertices();
        shader.Draw(*piece.mesh);
        piece.mesh->Clear();
      }
  added_ = {};
}

void RiderDrawer::DrawShadows(InstancedShader& shader) {
  shader.Draw(*blob_, false);
  blob_->Clear();
}

}  // namespace quorin::engine::render::gl
