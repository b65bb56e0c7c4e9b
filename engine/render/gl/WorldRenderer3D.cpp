#include "engine/render/gl/WorldRenderer3D.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <unordered_map>

#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/GlScene.h"

namespace quorin::engine::render::gl {
namespace {
constexpr float kTau = 6.28318530717958647692f;
// How far open water reaches beyond a rowing course's lanes before its banks.
constexpr float kShore = 30;
// Trees further away than this are lost in the haze of the far terrain.
constexpr float kTreesWithin = 450;
// The road's lines are thinner than a pixel further away than this (through a 60 degree lens).
constexpr float kMarksWithin = 300;
// How far the ground beyond the height field reaches from the world's origin.
constexpr float kGroundReach = 200000;
// Half the side of the floor square in the middle of a ground without roads, in metres.
constexpr float kBareFloor = 1000;
// Beyond these distances (through a 60 degree lens) the roads and the ground are drawn by their
// far triangles: a road's runs of segments that stray less than kFarRoadStray from one straight
// piece as that piece (at most kFarRoadRun segments), the ground in cells twice as wide (kept
// whole about the roads, and with skirts where they meet finer cells, so that no gap opens).
constexpr float kFineRoadsWithin = 400;
constexpr float kFarRoadStray = 0.05f;
constexpr size_t kFarRoadRun = 8;
constexpr float kFineGroundWithin = 600;
// Ground cells within this of a road keep their size from afar: larger ones would rise over it.
constexpr float kFineGroundBesideRoads = 32;
// Cells wider than this (the field of a large world) are coarse enough already.
constexpr float kWidestCellDoubled = 50;

glm::vec3 V(Vector3 v) { return {v.x, v.y, v.z}; }
glm::vec3 C(Color c) { return {c.r, c.g, c.b}; }
Color Darker(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

float Hash01(int x, int z) {
  uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(z) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return static_cast<float>(h & 0xFFFF) / 65536.0f;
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

// The lowest height of the picture (-1 at its bottom, 1 at its top) where the sky may show: the
// ground plane at `groundY` cut by the far plane, at the picture's left and right edges; -1 when
// the camera is rolled so far that the ground's edge is no line across the picture.
float SkyBottom(const CameraMatrices& cam, float groundY) {
  const glm::mat4& p = cam.projection;
  if (p[3][3] != 0 || p[0][0] == 0 || p[1][1] == 0) return -1;  // orthographic: the whole picture
  // The world's up and the ground's height in the camera's axes (looking down -z).
  glm::vec3 n = glm::vec3(cam.view * glm::vec4(0, 1, 0, 0));
  float d = glm::dot(n, glm::vec3(cam.view * glm::vec4(0, groundY, 0, 1)));
  if (n.y < 0.05f) return -1;
  const float f = cam.farClip;
  float lowest = 1;
  for (float side : {-1.0f, 1.0f}) {
    float x = side * f / p[0][0];
    float y = (d + n.z * f - n.x * x) / n.y;  // on the ground and on the far plane
    lowest = std::min(lowest, p[1][1] * y / f);
  }
  // A pixel's margin for the rasteriser's rounding; the gradient stays where it was.
  return std::clamp(lowest - 0.02f, -1.0f, 1.0f);
}
}  // namespace

WorldRenderer3D::WorldRenderer3D() {
  shader_ = std::make_unique<SceneShader>();
  instanced_ = std::make_unique<InstancedShader>();
  pictures_ = std::make_unique<TexturedQuads>();
  riders_ = std::make_unique<RiderDrawer>();
  MeshData d;
  AddBox(d, {0, 0, 0}, {1, 1, 1}, {1, 1, 1});
  box_ = std::make_unique<InstancedMesh>(d);
  glowBox_ = std::make_unique<InstancedMesh>(d);
  d = {};
  AddDisc(d, 28, 0.82f, {1, 1, 1});
  ring_ = std::make_unique<Mesh>(d);
}

WorldRenderer3D::~WorldRenderer3D() = default;

void WorldRenderer3D::BuildWorld(const WorldView& view) {
  terrain_.reset();
  scenery_.reset();
  roads_.reset();
  marks_.reset();
  ground_.reset();
  fieldLo_ = glm::vec2(1e30f), fieldHi_ = glm::vec2(-1e30f);
  constexpr float kTile = 256;
  roads_ = std::make_unique<WorldTiles>(kTile);
  marks_ = std::make_unique<WorldTiles>(kTile);
  terrain_ = std::make_unique<WorldTiles>(kTile);
  scenery_ = std::make_unique<SceneryDrawer>(kTile);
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
    double along = 0;  // the dashes' phase along the whole road
    for (size_t i = 0; i + 1 < n; ++i) {
      glm::vec3 a = c[i], b = c[i + 1], sa = side[i], sb = side[i + 1];
      MeshData& road = roads_->At(a);
      MeshData& marks = marks_->At(a);
      road.Quad(a - sa * half, a + sa * half, b + sb * half, b - sb * half, up,
                C(view.water ? view.waterColour : view.road));
      if (view.water) continue;  // open water: no lines
      // Edge lines just inside both edges.
      for (float s : {-1.0f, 1.0f}) {
        float o0 = half - 0.45f, o1 = half - 0.25f;
        if (o0 <= 0) continue;
        marks.Quad(a + sa * (s * o0), a + sa * (s * o1), b + sb * (s * o1), b + sb * (s * o0), up, white);
      }
      // The centre line in dashes of 3 m every 9 m.
      float len = glm::distance(a, b);
      // At most two pieces (a dash and a gap) every 9 m; a step that no longer moves the float on
      // ends the segment.
      const float pieces = 2 * std::ceil(len / 9) + 4;
      int piecesLeft = pieces > 0 ? static_cast<int>(std::min(pieces, 1e6f)) : 0;
      for (float t = 0; t < len && piecesLeft-- > 0;) {
        float phase = static_cast<float>(std::fmod(static_cast<double>(along) + t, 9.0));
        float dash = phase < 3 ? std::min(3 - phase, len - t) : 0;
        if (dash > 0 && half > 1.5f) {
          glm::vec3 p = glm::mix(a, b, t / len), q = glm::mix(a, b, (t + dash) / len);
          glm::vec3 sp = glm::mix(sa, sb, t / len), sq = glm::mix(sa, sb, (t + dash) / len);
          marks.Quad(p - sp * 0.08f, p + sp * 0.08f, q + sq * 0.08f, q - sq * 0.08f, up, lane);
        }
        float next = t + (phase < 3 ? std::max(dash, 1e-3f) : std::max(9 - phase, 1e-3f));
        if (!(next > t)) break;
        t = next;
      }
      along += len;
    }
    // The road seen from afar: runs of segments within one tile as one piece where they stray
    // little from it (its ends are the segments' own, so the pieces meet those drawn whole).
    auto straight = [&](size_t from, size_t to) {
      glm::vec3 chord = c[to] - c[from];
      float len = glm::length(chord);
      if (len < 1e-4f) return false;
      for (size_t m = from + 1; m < to; ++m) {
        glm::vec3 p = c[m] - c[from];
        float t = std::clamp(glm::dot(p, chord) / (len * len), 0.0f, 1.0f);
        if (glm::length(p - chord * t) > kFarRoadStray) return false;
        if (glm::length(side[m] - glm::mix(side[from], side[to], t)) * half > kFarRoadStray) return false;
      }
      return true;
    };
    const glm::vec3 surface = C(view.water ? view.waterColour : view.road);
    for (size_t i = 0; i + 1 < n;) {
      const auto tile = roads_->KeyOf(c[i]);
      size_t j = i + 1;
      while (j + 1 < n && j - i < kFarRoadRun && roads_->KeyOf(c[j]) == tile && straight(i, j + 1)) ++j;
      roads_->FarAt(c[i]).Quad(c[i] - side[i] * half, c[i] + side[i] * half, c[j] + side[j] * half, c[j] - side[j] * half,
                               up, surface);
      i = j;
    }
    for (size_t i = 0; i < n; ++i) index.Add(c[i], half);
    // Spectators here and there along both edges, facing the road (not beside open water).
    if (view.water) continue;
    static const glm::vec3 kShirts[] = {{0.8f, 0.15f, 0.5f}, {0.95f, 0.8f, 0.15f}, {0.15f, 0.35f, 0.8f},
                                        {0.95f, 0.95f, 0.95f}, {0.2f, 0.6f, 0.25f}, {0.55f, 0.3f, 0.7f}};
    auto roadId = static_cast<int>(&r - view.roads.data());
    for (size_t i = 0; i < n; ++i)
      for (float s : {-1.0f, 1.0f}) {
        int key = static_cast<int>(i) * 2 + (s > 0);
        if (Hash01(key * 5 + 1, roadId * 31 + 7) >= 0.22f) continue;
        float out = half + 1.2f + 2.0f * Hash01(key + 13, roadId + 3);
        glm::vec3 foot = c[i] + side[i] * (s * out) - glm::vec3(0, 0.3f, 0);
        float yaw = std::atan2(-side[i].x * s, -side[i].z * s);
        scenery_->AddSpectator(foot, yaw, kShirts[static_cast<int>(Hash01(key + 7, roadId + 11) * 6) % 6],
                               Hash01(key + 19, roadId + 17));
      }
  }
  // Without roads the ground lies at the view's bare height (a metre below the base).
  float baseY = lo.x > hi.x ? view.bareGroundY + 1 : lo.y;
  // The height field: each point at the nearest road's height (a little below it beside the
  // road), rising into gentle hills away from it.
  if (lo.x <= hi.x) {
    const float margin = 400;
    float x0 = lo.x - margin, z0 = lo.z - margin, x1 = hi.x + margin, z1 = hi.z + margin;
    float cell = std::max(8.0f, std::max(x1 - x0, z1 - z0) / 128);
    int nx = static_cast<int>(std::ceil((x1 - x0) / cell)) + 1, nz = static_cast<int>(std::ceil((z1 - z0) / cell)) + 1;
    std::vector<float> h(static_cast<size_t>(nx * nz));
    std::vector<float> roadDist(h.size(), 1e30f);
    std::vector<bool> water(h.size());
    for (int iz = 0; iz < nz; ++iz)
      for (int ix = 0; ix < nx; ++ix) {
        float x = x0 + static_cast<float>(ix) * cell, z = z0 + static_cast<float>(iz) * cell;
        RoadIndex::Sample s{};
        float dist = 0;
        float y = baseY - 0.3f;
        bool wet = false;
        if (index.Nearest(x, z, 12, &s, &dist)) {
          // On a rowing course the water reaches a little beyond the lanes; the banks rise there.
          float shore = view.water ? kShore : 4;
          float away = std::max(0.0f, dist - s.halfWidth - shore);
          wet = view.water && away <= 0;
          y = s.p.y - (wet ? 0.05f : 0.3f) +
              std::min(away, 300.0f) * (view.water ? 0.12f : 0.06f) * (0.3f + 0.7f * Hash01(ix / 4, iz / 4));
        }
        h[static_cast<size_t>(iz * nx + ix)] = y;
        roadDist[static_cast<size_t>(iz * nx + ix)] = dist;
        water[static_cast<size_t>(iz * nx + ix)] = wet;
        // Trees on the land beside the roads, here and there, never on the road or the water.
        float fromRoad = dist - s.halfWidth;
        float jx = (Hash01(ix + 17, iz + 5) - 0.5f) * cell * 0.5f, jz = (Hash01(ix + 3, iz + 29) - 0.5f) * cell * 0.5f;
        if (!wet && fromRoad > 8 && fromRoad < 160 && Hash01(ix * 7 + 3, iz * 13 + 1) < 0.35f) {
          scenery_->AddTree({x + jx, y - 0.4f, z + jz}, 5 + 4 * Hash01(ix + 41, iz + 11), Hash01(ix + 101, iz + 57));
        } else if (!wet && !view.water && fromRoad > 24 && fromRoad < 140 && Hash01(ix * 11 + 5, iz * 3 + 7) < 0.07f) {
          // Now and then a house, its gable towards the road.
          glm::vec3 half(3 + 3 * Hash01(ix + 7, iz + 71), 3 + 5 * Hash01(ix + 61, iz + 9), 4 + 3 * Hash01(ix + 23, iz + 43));
          float reachOut = std::max(half.x, half.z) * 1.2f;
          // The foot a little into the ground, which slopes gently about the field's point.
          glm::vec3 foot(x + jx, y - 1, z + jz);
          float toRoad = std::atan2(s.p.x - foot.x, s.p.z - foot.z);
          if (fromRoad - reachOut - std::hypot(jx, jz) > 6) {
            static const glm::vec3 kWalls[] = {{0.86f, 0.8f, 0.68f}, {0.78f, 0.76f, 0.72f}, {0.9f, 0.88f, 0.84f},
                                               {0.72f, 0.6f, 0.48f}};
            scenery_->AddHouse(foot, half, toRoad, kWalls[static_cast<int>(Hash01(ix + 5, iz + 3) * 4) % 4]);
          }
        }
      }
    fieldLo_ = {x0, z0};
    fieldHi_ = {x0 + static_cast<float>(nx - 1) * cell, z0 + static_cast<float>(nz - 1) * cell};
    auto at = [&](int ix, int iz) {
      return glm::vec3(x0 + static_cast<float>(ix) * cell, h[static_cast<size_t>(iz * nx + ix)],
                       z0 + static_cast<float>(iz) * cell);
    };
    auto wetAt = [&](int ix, int iz) { return static_cast<bool>(water[static_cast<size_t>(iz * nx + ix)]); };
    // A cell from corner (ix, iz) `span` cells wide each way: its corners, normal and colour.
    auto quad = [&](MeshData& into, int ix, int iz, int span, float k) {
      glm::vec3 a = at(ix, iz), b = at(ix + span, iz), c = at(ix + span, iz + span), e = at(ix, iz + span);
      glm::vec3 n = glm::normalize(glm::cross(e - a, b - a) + glm::cross(b - c, e - c));
      if (n.y < 0) n = -n;
      bool wet = wetAt(ix, iz) && wetAt(ix + span, iz) && wetAt(ix, iz + span) && wetAt(ix + span, iz + span);
      into.Quad(a, e, c, b, wet ? up : n, wet ? C(view.waterColour) : C(view.ground) * k);
      return std::make_pair(wet ? up : n, wet ? C(view.waterColour) : C(view.ground) * k);
    };
    auto tint = [](int ix, int iz) { return 0.94f + 0.12f * Hash01(ix, iz); };
    // The cells go by blocks of two by two into the tile of the block's corner, each whole and,
    // for afar, as one cell of the block where that looks the same: not about a road, not along
    // a shore, not at the field's edge.
    const bool doubled = cell <= kWidestCellDoubled;
    auto blockTile = [&](int bx, int bz) { return terrain_->KeyOf(at(bx, bz)); };
    auto coarse = [&](int bx, int bz) {
      if (!doubled || bx < 0 || bz < 0 || bx + 2 > nx - 1 || bz + 2 > nz - 1) return false;
      bool wet = wetAt(bx, bz);
      for (int dz = 0; dz <= 2; ++dz)
        for (int dx = 0; dx <= 2; ++dx)
          if (roadDist[static_cast<size_t>((bz + dz) * nx + bx + dx)] < kFineGroundBesideRoads || wetAt(bx + dx, bz + dz) != wet)
            return false;
      return true;
    };
    for (int iz = 0; iz + 1 < nz; ++iz)
      for (int ix = 0; ix + 1 < nx; ++ix) {
        const int bx = doubled ? ix & ~1 : ix, bz = doubled ? iz & ~1 : iz;
        quad(terrain_->At(at(bx, bz)), ix, iz, 1, tint(ix, iz));
        if (doubled && !coarse(bx, bz)) quad(terrain_->FarAt(at(bx, bz)), ix, iz, 1, tint(ix, iz));
      }
    for (int bz = 0; doubled && bz + 1 < nz; bz += 2)
      for (int bx = 0; bx + 1 < nx; bx += 2) {
        if (!coarse(bx, bz)) continue;
        MeshData& far = terrain_->FarAt(at(bx, bz));
        // The block's colour is its four cells' on average, as they blend from afar.
        float k = (tint(bx, bz) + tint(bx + 1, bz) + tint(bx, bz + 1) + tint(bx + 1, bz + 1)) / 4;
        auto [n, colour] = quad(far, bx, bz, 2, k);
        // Where the next block is drawn in finer cells, the gap between this block's edge and
        // theirs (through the edge's middle point) is filled. Where it is in another tile, which
        // may be drawn either way, only a gap below the edge is: a fin above it would stand up
        // between two coarse tiles, while those drawn fine rise over this edge there.
        const std::array<std::array<int, 4>, 4> edges = {{{0, 0, 2, 0}, {2, 0, 2, 2}, {2, 2, 0, 2}, {0, 2, 0, 0}}};
        const std::array<std::array<int, 2>, 4> across = {{{0, -2}, {2, 0}, {0, 2}, {-2, 0}}};
        for (size_t e = 0; e < 4; ++e) {
          int ox = bx + across[e][0], oz = bz + across[e][1];
          if (ox < 0 || oz < 0 || ox + 1 > nx - 1 || oz + 1 > nz - 1) continue;  // the field's edge
          bool fineThere = !coarse(ox, oz);
          if (!fineThere && blockTile(ox, oz) == blockTile(bx, bz)) continue;
          glm::vec3 p0 = at(bx + edges[e][0], bz + edges[e][1]), p1 = at(bx + edges[e][2], bz + edges[e][3]);
          glm::vec3 mid = at(bx + (edges[e][0] + edges[e][2]) / 2, bz + (edges[e][1] + edges[e][3]) / 2);
          float below = (p0.y + p1.y) / 2 - mid.y;
          if (below > 1e-3f || (fineThere && below < -1e-3f)) {
            auto base = static_cast<uint32_t>(far.vertices.size());
            for (glm::vec3 p : {p0, mid, p1}) far.vertices.push_back({p, n, colour});
            for (uint32_t i : {0u, 1u, 2u}) far.indices.push_back(base + i);
          }
        }
      }
  }
  // The ground beyond the height field reaches far past any far plane: a frame around the field,
  // so that no pixel of the field is drawn twice. Where there is none, a floor square of its
  // own in the middle: a plane of two triangles this wide, clipped near the eye, leaves a crack
  // of the sky along its diagonal.
  MeshData g;
  const glm::vec3 gc = C(Darker(view.ground, 0.92f));
  groundY_ = baseY - 1;
  const float y = groundY_, e = kGroundReach;
  const bool field = fieldLo_.x <= fieldHi_.x;
  const float x0 = field ? fieldLo_.x : -kBareFloor, z0 = field ? fieldLo_.y : -kBareFloor;
  const float x1 = field ? fieldHi_.x : kBareFloor, z1 = field ? fieldHi_.y : kBareFloor;
  if (!field) g.Quad({x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}, up, gc);
  g.Quad({-e, y, -e}, {-e, y, z0}, {e, y, z0}, {e, y, -e}, up, gc);  // before the field
  g.Quad({-e, y, z1}, {-e, y, e}, {e, y, e}, {e, y, z1}, up, gc);    // beyond it
  g.Quad({-e, y, z0}, {-e, y, z1}, {x0, y, z1}, {x0, y, z0}, up, gc);  // on either side
  g.Quad({x1, y, z0}, {x1, y, z1}, {e, y, z1}, {e, y, z0}, up, gc);
  ground_ = std::make_unique<Mesh>(g);
}

bool WorldRenderer3D::Draw(const WorldView& view, const Camera& camera, const RenderQuality& q, uint8_t* argb, int width,
                           int height, int stride, float aspect, const std::vector<WorldRider>* riders,
                           const std::function<void()>& meanwhile) {
  if (!shader_->ok() || width <= 0 || height <= 0) return false;
  // Single-sampled: on the software rasteriser four samples cost three times the frame.
  // A frame for each picture size drawn lately (the screen and the cameras' textures), so
  // that drawing both in one frame does not make them again and again.
  auto key = std::make_pair(width, height);
  auto found = frames_.find(key);
  if (found == frames_.end()) {
    if (frames_.size() >= 4) frames_.erase(frames_.begin());
    found = frames_.emplace(key, std::make_unique<FrameBuffer>()).first;
  }
  FrameBuffer& frame = *found->second;
  if (!frame.Bind(width, height, 0)) return false;
  // Drawn as the frame's words are laid out (blue first, alpha kept at one), it is read back as
  // it stands; the camera's image effects take the picture in its own order.
  const bool asArgb = ImageEffects::Of(camera).empty();
  DrawScene(view, camera, q, aspect, width, height, riders, asArgb);
  RunEffects(camera, frame.id(), width, height);
  if (meanwhile) {
    glFlush();  // the rasteriser's threads start on the picture
    meanwhile();
  }
  frame.ReadArgb(argb, stride, asArgb);
  return true;
}

bool WorldRenderer3D::DrawInto(const WorldView& view, const Camera& camera, const RenderQuality& q,
                               unsigned framebuffer, int width, int height, float aspect,
                               const std::vector<WorldRider>* riders) {
  if (!shader_->ok() || width <= 0 || height <= 0) return false;
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
  glViewport(0, 0, width, height);
  DrawScene(view, camera, q, aspect, width, height, riders);
  RunEffects(camera, framebuffer, width, height);
  return true;
}

void WorldRenderer3D::RunEffects(const Camera& camera, unsigned framebuffer, int width, int height) {
  if (!effects_ && ImageEffects::Of(camera).empty()) return;
  if (!effects_) effects_ = std::make_unique<ImageEffects>();
  effects_->Run(camera, framebuffer, width, height);
}

void WorldRenderer3D::DrawScene(const WorldView& view, const Camera& camera, const RenderQuality& q, float aspect,
                                int width, int height, const std::vector<WorldRider>* riders, bool asArgb) {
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
  mix(&view.water, sizeof view.water);
  mix(&view.waterColour, sizeof view.waterColour);
  mix(&view.bareGroundY, sizeof view.bareGroundY);
  if (!built_ || h != roadsHash_) {
    BuildWorld(view);
    roadsHash_ = h;
    built_ = true;
  }
  CameraMatrices cam = CameraMatrices::Of(camera, aspect);
  cam.blueFirst = asArgb;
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
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (asArgb) glClearColor(haze.b, haze.g, haze.r, 1);
  else glClearColor(haze.r, haze.g, haze.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The alpha stays one where the shadows blend (it would be a² + 1 - a under them).
  if (asArgb) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Near to far, so that the rasteriser shades each pixel about once: the riders, the roads and
  // their marks (pulled towards the eye so that they lie on the road), the terrain, the ground
  // beyond it to the far plane, and the sky where nothing else is; then the blended shadows.
  std::vector<WorldRider> asked;
  if (!riders && view.riders) view.riders(asked);
  const std::vector<WorldRider>& list = riders ? *riders : asked;
  // Nothing beyond the camera's cull distance of its layer (0: the far plane).
  auto culled = [&camera](int layer, Vector3 at) {
    const float reach = camera.layerCullDistances[static_cast<size_t>(layer) & 31];
    return reach > 0 && camera.ToView(at).z > reach;
  };
  auto visible = [&](const WorldRider& r) {
    float d = camera.ToView(r.position).z;
    return d > -4 && d < cam.farClip && !culled(r.layer, r.position);
  };
  // Through a narrow lens riders stay whole further away.
  float zoom = camera.orthographic ? 1
                                  : std::tan(30 * kTau / 360) /
                                        std::tan(std::clamp(camera.fieldOfView, 1.0f, 179.0f) * kTau / 720);
  // Through a lens the far riders are seen from the eye, left out where no pixel shows them.
  if (camera.orthographic) riders_->See(glm::mat4(1), {}, 0, 0);
  else riders_->See(cam.projection * cam.view, cam.eye, width, height);
  for (const WorldRider& r : list) {
    if (!visible(r)) continue;
    // Through an orthographic camera a rider is as big as seen from where a 60 degree view
    // would show the same height.
    float dist = camera.orthographic ? camera.orthographicSize / std::tan(30 * kTau / 360)
                                     : glm::distance(V(r.position), cam.eye);
    // The rider's own avatar keeps every side at any distance.
    Detail detail = RiderDrawer::DetailAt(dist, zoom, q);
    if (r.own && detail == Detail::Mid) detail = Detail::Near;
    riders_->Add(r, r.own ? view.ownMarker : r.bot ? view.botMarker : view.riderMarker, detail,
                 q.shadowBlobs || r.blobShadow);
  }
  for (Detail d : {Detail::Near, Detail::Mid, Detail::Far, Detail::Dot})
    drawn_[static_cast<size_t>(d)] = riders_->added(d);
  unseen_ = riders_->unseen();
  glm::vec3 sunDir{-0.4f, 0.8f, -0.3f}, sun{0.68f, 0.65f, 0.59f}, ambient{0.42f, 0.45f, 0.5f};
  instanced_->Begin(cam, fog, sunDir, sun, ambient);
  riders_->Draw(*instanced_);
  // What stands in the world besides (gates and marks), as lit boxes.
  boxes_.clear();
  WorldView::CollectBoxes(camera, boxes_);
  std::erase_if(boxes_, [&](const WorldBox& b) { return culled(b.layer, b.centre); });
  for (const WorldBox& b : boxes_) {
    if (b.flat) continue;  // a print on the ground is only its picture
    Vector3 f{b.forward.x, 0, b.forward.z};
    f = f.SqrMagnitude() > 1e-8f ? f.Normalized() : Vector3::Forward();
    glm::vec3 fwd = V(f), right = glm::normalize(glm::cross(glm::vec3(0, 1, 0), fwd));
    glm::mat4 m(1);
    m[0] = glm::vec4(right * b.half.x, 0);
    m[1] = glm::vec4(0, b.half.y, 0, 0);
    m[2] = glm::vec4(fwd * b.half.z, 0);
    m[3] = glm::vec4(V(b.centre), 1);
    (b.glow ? glowBox_ : box_)->Add(m, {b.colour.r, b.colour.g, b.colour.b, 1});
  }
  instanced_->Draw(*box_);
  instanced_->Draw(*glowBox_, false);
  box_->Clear();
  glowBox_->Clear();
  treesDrawn_ = scenery_ ? scenery_->Draw(*instanced_, cam, std::min(cam.farClip * 0.7f, kTreesWithin), q.sceneryDensity) : 0;
  // The boxes' pictures on their front and back faces, just off them (the programs change).
  bool anyPicture = false;
  for (const WorldBox& b : boxes_) {
    if (!b.picture) continue;
    if (!anyPicture) pictures_->Begin(cam, fog, sunDir, sun, ambient), anyPicture = true;
    Vector3 f{b.forward.x, 0, b.forward.z};
    f = f.SqrMagnitude() > 1e-8f ? f.Normalized() : Vector3::Forward();
    glm::vec3 fwd = V(f), right = glm::normalize(glm::cross(glm::vec3(0, 1, 0), fwd));
    if (b.flat) {
      // Face up just over the road, pulled towards the eye more than the road and its marks
      // are (less than the shadows, which lie over it).
      glm::vec3 along = V(b.forward);
      along = glm::dot(along, along) > 1e-8f ? glm::normalize(along) : fwd;
      glm::vec3 up = glm::normalize(glm::cross(along, right));
      glm::mat4 m(1);
      m[0] = glm::vec4(right * b.half.x, 0);
      m[1] = glm::vec4(along * b.half.z, 0);
      m[2] = glm::vec4(up, 0);
      m[3] = glm::vec4(V(b.centre) + up * 0.02f, 1);
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(-2.5f, -10);
      pictures_->Draw(b.picture, m);
      glDisable(GL_POLYGON_OFFSET_FILL);
      continue;
    }
    for (float side : {1.0f, -1.0f}) {
      // Seen from the front the picture's x runs to the box's left (the viewer's right).
      glm::mat4 m(1);
      m[0] = glm::vec4(-right * (b.half.x * side), 0);
      m[1] = glm::vec4(0, b.half.y, 0, 0);
      m[2] = glm::vec4(fwd * side, 0);
      m[3] = glm::vec4(V(b.centre) + fwd * (side * (b.half.z + 0.01f)), 1);
      pictures_->Draw(b.picture, m, {b.pictureOffset.x, b.pictureOffset.y});
    }
  }
  pictures_->EndFrame();
  if (anyPicture) glBindTexture(GL_TEXTURE_2D, 0);
  shader_->Begin(cam, fog, sunDir, sun, ambient);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-2, -8);
  if (q.kerbs) marks_->Draw(*shader_, cam, std::min(cam.farClip, kMarksWithin * std::max(zoom, 1.0f)));
  // Lines (a stage's guide line) as flat ribbons on the road in their colour, through a lens;
  // the maps seen from above draw them as strokes over the picture.
  if (!camera.orthographic) {
    lines_.Clear();
    LineRenderer::ForEachDrawn(camera, [&](const LineRenderer& line, const std::vector<Vector3>& points) {
      const float half = std::max((line.startWidth + line.endWidth) / 4, 0.02f);
      const glm::vec3 colour = C(line.color);
      for (size_t i = 0; i + 1 < points.size(); ++i) {
        glm::vec3 a = V(points[i]) + glm::vec3(0, 0.05f, 0), b = V(points[i + 1]) + glm::vec3(0, 0.05f, 0);
        glm::vec3 along = b - a;
        along.y = 0;
        if (glm::length(along) < 1e-4f) continue;
        glm::vec3 side = glm::normalize(glm::cross(glm::vec3(0, 1, 0), along)) * half;
        lines_.Quad(a - side, b - side, b + side, a + side, {0, 1, 0}, colour);
      }
    });
    if (!lines_.indices.empty()) {
      if (!lineMesh_) lineMesh_ = std::make_unique<Mesh>();
      lineMesh_->Upload(lines_, true);
      // Lifted off the road enough; a steep offset would pull a far line through what stands on it.
      glPolygonOffset(-1, -2);
      shader_->Draw(*lineMesh_, glm::mat4(1), {1, 1, 1, 1}, false);
    }
  }
  glPolygonOffset(-1, -4);
  // Through a narrow lens the far roads and ground stay whole further away.
  const float lens = std::max(zoom, 1.0f);
  roads_->Draw(*shader_, cam, cam.farClip, {1, 1, 1, 1}, kFineRoadsWithin * lens);
  glDisable(GL_POLYGON_OFFSET_FILL);
  terrain_->Draw(*shader_, cam, cam.farClip, {1, 1, 1, 1}, kFineGroundWithin * lens);
  shader_->Draw(*ground_, glm::mat4(1), {1, 1, 1, 1});
  // The sky, on the far plane: from its colour at the top of the picture to the haze at the bottom,
  // drawn only above the far edge of the ground (below it every pixel is taken already).
  glDepthMask(GL_FALSE);
  glm::vec3 top(view.sky.r * 0.75f, view.sky.g * 0.8f, view.sky.b);
  float bottom = SkyBottom(cam, groundY_);
  if (bottom < 1) {
    if (!sky_ || top != skyTop_ || haze != skyHaze_ || bottom != skyBottom_) {
      skyTop_ = top, skyHaze_ = haze, skyBottom_ = bottom;
      glm::vec3 low = glm::mix(haze, top, (bottom + 1) / 2);
      MeshData d;
      d.vertices = {{{-1, bottom, 1}, {0, 0, 1}, low}, {{1, bottom, 1}, {0, 0, 1}, low},
                    {{1, 1, 1}, {0, 0, 1}, top}, {{-1, 1, 1}, {0, 0, 1}, top}};
      d.indices = {0, 1, 2, 0, 2, 3};
      if (!sky_) sky_ = std::make_unique<Mesh>();
      sky_->Upload(d, true);
    }
    shader_->DrawScreen(*sky_);
  }
  // Shadows and the own rider's ring on the road, blended, under what stands on it.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-3, -12);
  for (const WorldRider& r : list) {
    if (!r.own || !visible(r)) continue;
    Vector3 f{r.forward.x, 0, r.forward.z};
    f = f.SqrMagnitude() > 1e-6f ? f.Normalized() : Vector3::Forward();
    float yaw = std::atan2(f.x, f.z);
    glm::mat4 base = glm::rotate(glm::translate(glm::mat4(1), V(r.position) + glm::vec3(0, 0.03f, 0)), yaw, {0, 1, 0});
    float len = r.rower ? 1.7f : 1.0f;
    shader_->Draw(*ring_, glm::scale(base, {0.75f, 1, len * 1.15f}), {1.0f, 0.55f, 0.2f, 0.9f}, false);
  }
  instanced_->Begin(cam, fog, sunDir, sun, ambient);
  riders_->DrawShadows(*instanced_);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

}  // namespace quorin::engine::render::gl
