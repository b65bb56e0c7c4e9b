#include "engine/render/gl/WorldRenderer3D.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <unordered_map>

#include "engine/render/Camera.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/GlScene.h"

namespace quorin::engine::render::gl {
namespace {
constexpr float kTau = 6.28318530717958647692f;
// Wheel turns for each crank turn: a middle gear.
constexpr float kGear = 2.6f;
constexpr float kWheel = 0.34f;

glm::vec3 V(Vector3 v) { return {v.x, v.y, v.z}; }
glm::vec3 C(Color c) { return {c.r, c.g, c.b}; }
glm::vec4 C4(Color c) { return {c.r, c.g, c.b, c.a}; }
Color Darker(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

float Hash01(int x, int z) {
  uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(z) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return static_cast<float>(h & 0xFFFF) / 65536.0f;
}

// The knee of a leg from the hip to the pedal in the bike's side plane (along, up), bent forwards.
glm::vec2 Knee(glm::vec2 hip, glm::vec2 pedal, float len) {
  glm::vec2 d = pedal - hip;
  float n = std::max(1e-4f, glm::length(d));
  float dist = std::min(n, 2 * len * 0.999f);
  float along = dist / 2, off = std::sqrt(std::max(0.0f, len * len - along * along));
  glm::vec2 u = d / n;
  return {hip.x + u.x * along - u.y * off, hip.y + u.y * along + u.x * off};
}

// A unit cylinder (y 0..1, radius 1) stretched from `a` to `b` with radius `r`.
glm::mat4 Tube(glm::vec3 a, glm::vec3 b, float r) {
  glm::vec3 d = b - a;
  float len = glm::length(d);
  glm::vec3 y = len > 1e-5f ? d / len : glm::vec3(0, 1, 0);
  glm::vec3 x = glm::cross(y, std::abs(y.z) < 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(1, 0, 0));
  x = glm::normalize(x);
  glm::vec3 z = glm::cross(x, y);
  glm::mat4 m(1);
  m[0] = glm::vec4(x * r, 0);
  m[1] = glm::vec4(y * len, 0);
  m[2] = glm::vec4(z * r, 0);
  m[3] = glm::vec4(a, 1);
  return m;
}

// The nearest road point of a world place, through buckets of road samples.
struct RoadIndex {
  static constexpr float kBucket = 40;
  struct Sample {
    glm::vec3 p;
    float halfWidth;
  };
  std::unordered_map<int64_t, std::vector<Sample>> buckets;
  static int64_t Key(int bx, int bz) { return (static_cast<int64_t>(bx) << 32) ^ static_cast<uint32_t>(bz); }
  void Add(glm::vec3 p, float halfWidth) {
    buckets[Key(static_cast<int>(std::floor(p.x / kBucket)), static_cast<int>(std::floor(p.z / kBucket)))].push_back(
        {p, halfWidth});
  }
  // False when no road is within `reach` buckets.
  bool Nearest(float x, float z, int reach, Sample* out, float* dist) const {
    int bx = static_cast<int>(std::floor(x / kBucket)), bz = static_cast<int>(std::floor(z / kBucket));
    float best = 1e30f;
    for (int ring = 0; ring <= reach; ++ring) {
      if (best < (static_cast<float>(ring) - 1) * kBucket) break;  // nothing nearer further out
      for (int dz = -ring; dz <= ring; ++dz)
        for (int dx = -ring; dx <= ring; ++dx) {
          if (std::max(std::abs(dx), std::abs(dz)) != ring) continue;
          auto it = buckets.find(Key(bx + dx, bz + dz));
          if (it == buckets.end()) continue;
          for (const Sample& s : it->second) {
            float d = std::hypot(s.p.x - x, s.p.z - z);
            if (d < best) best = d, *out = s;
          }
        }
    }
    *dist = best;
    return best < 1e29f;
  }
};
}  // namespace

WorldRenderer3D::WorldRenderer3D() {
  frame_ = std::make_unique<FrameBuffer>();
  shader_ = std::make_unique<SceneShader>();
  MeshData d;
  AddBox(d, {0, 0, 0}, {1, 1, 1}, {1, 1, 1});
  box_ = std::make_unique<Mesh>(d);
  d = {};
  AddCylinder(tube_, 8, {1, 1, 1});
  AddSphere(sphere_, 6, 10, {1, 1, 1});
  AddDisc(blob_, 20, 0, {0, 0, 0});
  riders_ = std::make_unique<Mesh>();
  shadows_ = std::make_unique<Mesh>();
  d = {};
  AddDisc(d, 28, 0.82f, {1, 1, 1});
  ring_ = std::make_unique<Mesh>(d);
  d = {};
  AddWheel(wheel_, 24, {0.12f, 0.12f, 0.14f}, {0.78f, 0.78f, 0.8f});
  d = {};
  // The boat: a pointed hull, broad in the middle.
  {
    glm::vec3 w(0.92f, 0.92f, 0.9f);
    glm::vec3 bow(0, 0.15f, 1.7f), stern(0, 0.15f, -1.6f), l0(-0.25f, 0.15f, 0.6f), l1(-0.25f, 0.15f, -0.9f),
        r0(0.25f, 0.15f, 0.6f), r1(0.25f, 0.15f, -0.9f), keel0(0, -0.05f, 0.6f), keel1(0, -0.05f, -0.9f);
    d.Quad(stern, r1, r0, bow, {0, 1, 0}, w);
    d.Quad(stern, bow, l0, l1, {0, 1, 0}, w);
    d.Quad(keel1, keel0, r0, r1, {1, -0.3f, 0}, w * 0.8f);
    d.Quad(keel0, keel1, l1, l0, {-1, -0.3f, 0}, w * 0.8f);
    d.Quad(keel0, bow, r0, keel0, {0.5f, -0.3f, 0.5f}, w * 0.8f);
    d.Quad(keel0, l0, bow, keel0, {-0.5f, -0.3f, 0.5f}, w * 0.8f);
    d.Quad(keel1, r1, stern, keel1, {0.5f, -0.3f, -0.5f}, w * 0.8f);
    d.Quad(keel1, stern, l1, keel1, {-0.5f, -0.3f, -0.5f}, w * 0.8f);
  }
  hull_ = d;
}

WorldRenderer3D::~WorldRenderer3D() = default;

void WorldRenderer3D::BuildWorld(const WorldView& view) {
  terrain_.reset();
  roads_.reset();
  marks_.reset();
  ground_.reset();
  MeshData road, marks;
  RoadIndex index;
  glm::vec3 lo(1e30f), hi(-1e30f);
  const glm::vec3 up(0, 1, 0), white(0.9f, 0.9f, 0.88f), lane(0.95f, 0.85f, 0.35f);
  for (const WorldRoad& r : view.roads) {
    size_t n = std::min(r.centre.size(), r.right.size());
    if (n < 2) continue;
    float half = std::max(r.width, 0.5f) / 2;
    std::vector<glm::vec3> c(n), side(n);
    for (size_t i = 0; i < n; ++i) {
      c[i] = V(r.centre[i]);
      glm::vec3 s = V(r.right[i]) - c[i];
      s.y = 0;
      side[i] = glm::length(s) > 1e-6f ? glm::normalize(s) : glm::vec3(1, 0, 0);
      lo = glm::min(lo, c[i]);
      hi = glm::max(hi, c[i]);
    }
    float along = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
      glm::vec3 a = c[i], b = c[i + 1], sa = side[i], sb = side[i + 1];
      road.Quad(a - sa * half, a + sa * half, b + sb * half, b - sb * half, up, C(view.road));
      // Edge lines just inside both edges.
      for (float s : {-1.0f, 1.0f}) {
        float o0 = half - 0.45f, o1 = half - 0.25f;
        if (o0 <= 0) continue;
        marks.Quad(a + sa * (s * o0), a + sa * (s * o1), b + sb * (s * o1), b + sb * (s * o0), up, white);
      }
      // The centre line in dashes of 3 m every 9 m.
      float len = glm::distance(a, b);
      for (float t = 0; t < len;) {
        float phase = std::fmod(along + t, 9.0f);
        float dash = phase < 3 ? std::min(3 - phase, len - t) : 0;
        if (dash > 0 && half > 1.5f) {
          glm::vec3 p = glm::mix(a, b, t / len), q = glm::mix(a, b, (t + dash) / len);
          glm::vec3 sp = glm::mix(sa, sb, t / len), sq = glm::mix(sa, sb, (t + dash) / len);
          marks.Quad(p - sp * 0.08f, p + sp * 0.08f, q + sq * 0.08f, q - sq * 0.08f, up, lane);
        }
        t += phase < 3 ? std::max(dash, 1e-3f) : 9 - phase;
      }
      along += len;
    }
    for (size_t i = 0; i < n; ++i) index.Add(c[i], half);
  }
  roads_ = std::make_unique<Mesh>(road);
  marks_ = std::make_unique<Mesh>(marks);
  float baseY = lo.x > hi.x ? 0 : lo.y;
  // The height field: each point at the nearest road's height (a little below it beside the
  // road), rising into gentle hills away from it.
  MeshData terrain;
  if (lo.x <= hi.x) {
    const float margin = 400;
    float x0 = lo.x - margin, z0 = lo.z - margin, x1 = hi.x + margin, z1 = hi.z + margin;
    float cell = std::max(8.0f, std::max(x1 - x0, z1 - z0) / 128);
    int nx = static_cast<int>(std::ceil((x1 - x0) / cell)) + 1, nz = static_cast<int>(std::ceil((z1 - z0) / cell)) + 1;
    std::vector<float> h(static_cast<size_t>(nx * nz));
    for (int iz = 0; iz < nz; ++iz)
      for (int ix = 0; ix < nx; ++ix) {
        float x = x0 + static_cast<float>(ix) * cell, z = z0 + static_cast<float>(iz) * cell;
        RoadIndex::Sample s{};
        float dist = 0;
        float y = baseY - 0.3f;
        if (index.Nearest(x, z, 12, &s, &dist)) {
          float away = std::max(0.0f, dist - s.halfWidth - 4);
          y = s.p.y - 0.3f + std::min(away, 300.0f) * 0.06f * (0.3f + 0.7f * Hash01(ix / 4, iz / 4));
        }
        h[static_cast<size_t>(iz * nx + ix)] = y;
      }
    auto at = [&](int ix, int iz) {
      return glm::vec3(x0 + static_cast<float>(ix) * cell, h[static_cast<size_t>(iz * nx + ix)],
                       z0 + static_cast<float>(iz) * cell);
    };
    for (int iz = 0; iz + 1 < nz; ++iz)
      for (int ix = 0; ix + 1 < nx; ++ix) {
        glm::vec3 a = at(ix, iz), b = at(ix + 1, iz), c = at(ix + 1, iz + 1), e = at(ix, iz + 1);
        glm::vec3 n = glm::normalize(glm::cross(e - a, b - a) + glm::cross(b - c, e - c));
        if (n.y < 0) n = -n;
        float k = 0.94f + 0.12f * Hash01(ix, iz);
        terrain.Quad(a, e, c, b, n, C(view.ground) * k);
      }
  }
  terrain_ = std::make_unique<Mesh>(terrain);
  // The ground beyond the height field reaches to the far plane.
  MeshData g;
  AddDisc(g, 48, 0, C(Darker(view.ground, 0.92f)));
  ground_ = std::make_unique<Mesh>(g);
  groundY_ = baseY - 1;
}

bool WorldRenderer3D::Draw(const WorldView& view, const Camera& camera, const RenderQuality& q, uint8_t* argb, int width,
                           int height, int stride, float aspect) {
  if (!shader_->ok() || width <= 0 || height <= 0) return false;
  // The roads' shape, as a cheap hash: the world is built again when it changes.
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](const void* p, size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  for (const WorldRoad& r : view.roads) {
    mix(r.centre.data(), r.centre.size() * sizeof(Vector3));
    mix(r.right.data(), r.right.size() * sizeof(Vector3));
    mix(&r.width, sizeof r.width);
  }
  mix(&view.ground, sizeof view.ground);
  mix(&view.road, sizeof view.road);
  if (!built_ || h != roadsHash_) {
    BuildWorld(view);
    roadsHash_ = h;
    built_ = true;
  }
  // Single-sampled: on the software rasteriser four samples cost three times the frame.
  if (!frame_->Bind(width, height, 0)) return false;

  CameraMatrices cam = CameraMatrices::Of(camera, aspect);
  Fog fog;
  if (q.fog) {
    fog.colour = C(q.fogColor);
    fog.start = cam.farClip * q.fogStart;
    fog.end = cam.farClip;
  }
  glm::vec3 haze = q.fog ? C(q.fogColor) : glm::vec3(0.82f, 0.9f, 0.97f);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glClearColor(haze.r, haze.g, haze.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  shader_->Begin(cam, fog, {-0.4f, 0.8f, -0.3f}, {0.68f, 0.65f, 0.59f}, {0.42f, 0.45f, 0.5f});

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Near to far, so that the rasteriser shades each pixel about once: the riders, the roads and
  // their marks (pulled towards the eye so that they lie on the road), the terrain, the ground
  // beyond it to the far plane, and the sky where nothing else is; then the blended shadows.
  std::vector<WorldRider> list;
  if (view.riders) view.riders(list);
  auto visible = [&](const WorldRider& r) {
    float d = camera.ToView(r.position).z;
    return d > -4 && d < cam.farClip;
  };
  for (const WorldRider& r : list) {
    if (!visible(r)) continue;
    BatchRider(r, r.own ? view.ownMarker : r.bot ? view.botMarker : view.riderMarker);
  }
  riders_->Upload(riderBatch_, true);
  shader_->Draw(*riders_, glm::mat4(1), {1, 1, 1, 1});
  riderBatch_.Clear();
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-2, -8);
  if (q.kerbs) shader_->Draw(*marks_, glm::mat4(1), {1, 1, 1, 1});
  glPolygonOffset(-1, -4);
  shader_->Draw(*roads_, glm::mat4(1), {1, 1, 1, 1});
  glDisable(GL_POLYGON_OFFSET_FILL);
  shader_->Draw(*terrain_, glm::mat4(1), {1, 1, 1, 1});
  glm::mat4 groundAt = glm::translate(glm::mat4(1), {cam.eye.x, groundY_, cam.eye.z}) *
                       glm::scale(glm::mat4(1), glm::vec3(cam.farClip));
  shader_->Draw(*ground_, groundAt, {1, 1, 1, 1});
  // The sky, on the far plane: from its colour at the top of the picture to the haze at the bottom.
  glDepthMask(GL_FALSE);
  glm::vec3 top(view.sky.r * 0.75f, view.sky.g * 0.8f, view.sky.b);
  if (!sky_ || top != skyTop_ || haze != skyHaze_) {
    skyTop_ = top, skyHaze_ = haze;
    MeshData d;
    d.vertices = {{{-1, -1, 1}, {0, 0, 1}, haze}, {{1, -1, 1}, {0, 0, 1}, haze},
                  {{1, 1, 1}, {0, 0, 1}, top}, {{-1, 1, 1}, {0, 0, 1}, top}};
    d.indices = {0, 1, 2, 0, 2, 3};
    sky_ = std::make_unique<Mesh>(d);
  }
  shader_->DrawScreen(*sky_);
  // Shadows and the own rider's ring on the road, blended, under what stands on it.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-3, -12);
  for (const WorldRider& r : list) {
    if (!visible(r)) continue;
    Vector3 f{r.forward.x, 0, r.forward.z};
    f = f.SqrMagnitude() > 1e-6f ? f.Normalized() : Vector3::Forward();
    float yaw = std::atan2(f.x, f.z);
    glm::mat4 base = glm::rotate(glm::translate(glm::mat4(1), V(r.position) + glm::vec3(0, 0.03f, 0)), yaw, {0, 1, 0});
    float len = r.rower ? 1.7f : 1.0f;
    shadowBatch_.Append(blob_, glm::scale(base, {0.45f, 1, len}), {1, 1, 1});
    if (r.own) shader_->Draw(*ring_, glm::scale(base, {0.75f, 1, len * 1.15f}), {1.0f, 0.55f, 0.2f, 0.9f}, false);
  }
  shadows_->Upload(shadowBatch_, true);
  shader_->Draw(*shadows_, glm::mat4(1), {1, 1, 1, 0.35f}, false);
  shadowBatch_.Clear();
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  frame_->ReadArgb(argb, stride);
  return true;
}

void WorldRenderer3D::BatchRider(const WorldRider& r, Color marker) {
  Vector3 f{r.forward.x, 0, r.forward.z};
  f = f.SqrMagnitude() > 1e-6f ? f.Normalized() : Vector3::Forward();
  // The rider's own axes: x to the right, y up, z ahead.
  glm::vec3 fwd = V(f), right = glm::normalize(glm::cross(glm::vec3(0, 1, 0), fwd));
  glm::mat4 B(1);
  B[0] = glm::vec4(right, 0);
  B[1] = glm::vec4(0, 1, 0, 0);
  B[2] = glm::vec4(fwd, 0);
  B[3] = glm::vec4(V(r.position), 1);
  Color jersey = r.jersey.a > 0 ? r.jersey : marker;
  jersey.a = 1;
  Color helmet = r.helmet.a > 0 ? r.helmet : Darker(jersey, 0.55f);
  helmet.a = 1;
  const glm::vec4 skin(0.93f, 0.76f, 0.62f, 1), shorts(0.1f, 0.1f, 0.12f, 1), frame = C4(Darker(jersey, 0.8f));
  // A point of the side plane (along, up) at `side` metres to the right.
  auto P = [](glm::vec2 p, float side) { return glm::vec3(side, p.y, p.x); };
  auto tube = [&](glm::vec3 a, glm::vec3 b, float radius, glm::vec4 c) {
    riderBatch_.Append(tube_, B * Tube(a, b, radius), glm::vec3(c));
  };
  auto ball = [&](glm::vec3 at, glm::vec3 size, glm::vec4 c) {
    riderBatch_.Append(sphere_, B * glm::scale(glm::translate(glm::mat4(1), at), size), glm::vec3(c));
  };
  float angle = r.crankTurns * kTau;
  if (r.rower) {
    riderBatch_.Append(hull_, B, {1, 1, 1});
    float drive = 0.5f - 0.5f * std::cos(angle);  // 0 at the catch, 1 at the finish
    float seat = -0.2f + 0.35f * drive, lean = 0.25f - 0.45f * drive;
    glm::vec2 hip{seat, 0.4f}, shoulder{seat + lean, 0.95f};
    float sweep = 0.6f - 1.2f * drive;
    for (float sd : {-1.0f, 1.0f})
      tube({sd * 0.2f, 0.7f, shoulder.x + 0.25f}, {sd * 1.6f, 0.2f, sweep}, 0.025f, {0.55f, 0.4f, 0.25f, 1});
    tube(P(hip, 0), P({hip.x + 0.55f - 0.3f * drive, 0.55f}, 0), 0.08f, shorts);
    tube(P(hip, 0), P(shoulder, 0), 0.18f, C4(jersey));
    ball(P({shoulder.x + 0.05f, 1.15f}, 0), glm::vec3(0.12f), skin);
    ball(P({shoulder.x + 0.03f, 1.2f}, 0), {0.13f, 0.09f, 0.14f}, C4(helmet));
    return;
  }
  // The bike: wheels turning with the cranks through the gear, the frame and the handlebar.
  float wheelAngle = -r.crankTurns * kGear * kTau;
  for (float hub : {-0.52f, 0.52f})
    riderBatch_.Append(wheel_,
                       B * glm::scale(glm::rotate(glm::translate(glm::mat4(1), {0, kWheel, hub}), wheelAngle, {1, 0, 0}),
                                      glm::vec3(kWheel)),
                       {1, 1, 1});
  glm::vec2 rear{-0.52f, kWheel}, front{0.52f, kWheel}, bb{0, 0.3f}, seatTop{-0.17f, 0.82f}, headTube{0.38f, 0.8f},
      bar{0.45f, 0.95f};
  for (auto [a, b] : {std::pair{rear, bb}, {bb, seatTop}, {seatTop, rear}, {seatTop, headTube}, {headTube, bb},
                      {headTube, front}, {headTube, bar}})
    tube(P(a, 0), P(b, 0), 0.025f, frame);
  tube(P(bar, -0.22f), P(bar, 0.22f), 0.02f, {0.15f, 0.15f, 0.17f, 1});
  // Legs from the hip to the pedals, half a turn apart.
  glm::vec2 hip{-0.15f, 0.9f};
  for (int leg = 0; leg < 2; ++leg) {
    float a = angle + (leg == 0 ? kTau / 2 : 0);
    float sd = leg == 0 ? -0.12f : 0.12f;
    glm::vec2 pedal{0.17f * std::cos(a), 0.3f + 0.17f * std::sin(a)};
    glm::vec2 knee = Knee(hip, pedal, 0.45f);
    tube(P(hip, sd), P(knee, sd), 0.075f, shorts);
    tube(P(knee, sd), P(pedal, sd), 0.055f, skin);
    tube(P(bb, sd * 0.6f), P(pedal, sd), 0.015f, {0.3f, 0.3f, 0.32f, 1});
  }
  // The body in the jersey, arms to the bar, the head in the helmet.
  glm::vec2 shoulder{0.22f, 1.32f};
  tube(P(hip, 0), P(shoulder, 0), 0.18f, C4(jersey));
  ball(P(shoulder, 0), {0.19f, 0.1f, 0.12f}, C4(jersey));
  for (float sd : {-0.15f, 0.15f}) tube(P(shoulder, sd), P(bar, sd * 1.3f), 0.045f, C4(jersey));
  ball(P({0.36f, 1.5f}, 0), glm::vec3(0.12f), skin);
  ball(P({0.33f, 1.56f}, 0), {0.13f, 0.09f, 0.15f}, C4(helmet));
}

}  // namespace quorin::engine::render::gl
