/*
 * Keeps trees, houses and spectators in a map of ground squares and turns them into instanced
 * draws. Each Add call files one item under the square that holds its foot and widens that
 * square's box, which may reach past the square itself. Draw rejects whole squares by distance and
 * view before it looks at their contents, then queues instances on six shared meshes and draws and
 * clears each mesh once. The caller must have begun the shader beforehand. The queries read the
 * same squares and ignore camera and density.
 */
#include "engine/render/gl/SceneryDrawer.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/gl/WorldTiles.h"

namespace quorin::engine::render::gl {
namespace {
constexpr float kTrunksWithin = 150;
// A person is a few pixels tall further away than this share of the scenery's reach.
constexpr float kSpectatorsShare = 1.0f / 3;
}  // namespace

SceneryDrawer::SceneryDrawer(float tileSize) : size_(tileSize) {
  // Few vertices: there may be hundreds in view.
  MeshData trunk, crown;
  // Centre and half extents: the trunk spans 0 to 1 in height and is 1 wide, so Draw's scale
  // factors are its real size.
  AddBox(trunk, {0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, {0.42f, 0.3f, 0.18f});
  AddSphere(crown, 4, 6, {0.16f, 0.42f, 0.16f});
  trunk_ = std::make_unique<InstancedMesh>(trunk);
  crown_ = std::make_unique<InstancedMesh>(crown);
  // A house: walls of a unit box from the ground up, a ridged roof in slate on top (no red or
  // orange in the scenery: those are the riders' marker colours).
  MeshData walls, roof, body, person;
  AddBox(walls, {0, 0.5f, 0}, {1, 0.5f, 1}, {1, 1, 1});
  const glm::vec3 tile(0.3f, 0.31f, 0.38f);
  // The eaves stand at 1.08 where the walls end at 1, so the roof overhangs by 8 percent after
  // both get the house's scale.
  const glm::vec3 l0(-1.08f, 0, -1.08f), l1(-1.08f, 0, 1.08f), r0(1.08f, 0, -1.08f), r1(1.08f, 0, 1.08f),
      ridge0(0, 1, -1.08f), ridge1(0, 1, 1.08f);
  // The slope runs along (1.08, 1), and (-1, 1.08) is at right angles to it: -1.08 + 1.08 = 0.
  roof.Quad(l0, l1, ridge1, ridge0, glm::normalize(glm::vec3(-1, 1.08f, 0)), tile);
  roof.Quad(r1, r0, ridge0, ridge1, glm::normalize(glm::vec3(1, 1.08f, 0)), tile);
  for (float z : {-1.08f, 1.08f}) {  // the gables, in the walls' colour
    // Read before the pushes, so the indices below name this gable's own three vertices.
    auto base = static_cast<uint32_t>(roof.vertices.size());
    glm::vec3 n(0, 0, z > 0 ? 1 : -1);
    for (glm::vec3 p : {glm::vec3(-1, 0, z), glm::vec3(1, 0, z), glm::vec3(0, 1, z)})
      roof.vertices.push_back({p, n, glm::vec3(0.9f, 0.86f, 0.78f)});
    for (uint32_t i : {0u, 1u, 2u}) roof.indices.push_back(base + i);
  }
  // A spectator: the body in the shirt's colour; legs in jeans and a head, the same for all.
  AddBox(body, {0, 1.2f, 0}, {0.22f, 0.3f, 0.13f}, {1, 1, 1});
  // Legs reach from 0 to 0.9, the body from there to 1.5 and the head up to 1.78. The body is a
  // mesh apart because an instance's colour applies to the whole mesh.
  AddBox(person, {0, 0.45f, 0}, {0.17f, 0.45f, 0.11f}, {0.16f, 0.2f, 0.38f});
  AddBox(person, {0, 1.65f, 0}, {0.11f, 0.13f, 0.11f}, {0.93f, 0.76f, 0.62f});
  walls_ = std::make_unique<InstancedMesh>(walls);
  roof_ = std::make_unique<InstancedMesh>(roof);
  body_ = std::make_unique<InstancedMesh>(body);
  person_ = std::make_unique<InstancedMesh>(person);
}

SceneryDrawer::~SceneryDrawer() = default;

SceneryDrawer::Tile& SceneryDrawer::TileAt(glm::vec3 p) {
  // floor keeps squares even across zero: with size 256, x = -10 falls in -1 and x = 10 in 0,
  // where a plain cast would put both in 0. A missing square is created here.
  return tiles_[{static_cast<int>(std::floor(p.x / size_)), static_cast<int>(std::floor(p.z / size_))}];
}

void SceneryDrawer::Grow(Tile& t, glm::vec3 foot, float r, float height) {
  // A new tile's box is inside out (lo 1e30, hi -1e30), so the first item sets both corners.
  t.lo = glm::min(t.lo, foot - glm::vec3(r, 0, r));
  t.hi = glm::max(t.hi, foot + glm::vec3(r, height, r));
}

void SceneryDrawer::AddTree(glm::vec3 foot, float height, float rank) {
  Tile& t = TileAt(foot);
  t.trees.push_back({foot, height, rank});
  Grow(t, foot, height * 0.35f, height);
  ++count_;
}

void SceneryDrawer::AddHouse(glm::vec3 foot, glm::vec3 half, float yaw, glm::vec3 walls) {
  Tile& t = TileAt(foot);
  // Turned first and then moved, so the house turns about its own foot. Column 3 of the matrix is
  // then the foot and column 2 the way it faces, which Within relies on.
  glm::mat4 at = glm::rotate(glm::translate(glm::mat4(1), foot), yaw, {0, 1, 0});
  t.houses.push_back({at, half, walls, 0});
  // Draw works out the same height; change both together or the box no longer fits the roof.
  float roofHeight = std::min(half.x, half.z) * 0.8f;
  // The half diagonal covers every yaw, and 1.1 covers the eaves. Half sizes {5, 4, 6} give a
  // radius of about 8.6 and a height of 4 + 4 = 8.
  Grow(t, foot, glm::length(glm::vec2(half.x, half.z)) * 1.1f, half.y + roofHeight);
  ++houses_;
}

void SceneryDrawer::AddSpectator(glm::vec3 foot, float yaw, glm::vec3 shirt, float rank) {
  Tile& t = TileAt(foot);
  t.spectators.push_back({glm::rotate(glm::translate(glm::mat4(1), foot), yaw, {0, 1, 0}), {1, 1, 1}, shirt, rank});
  Grow(t, foot, 0.3f, 1.8f);
  ++spectators_;
}

// The member pointer picks houses or spectators, so one search serves both. It walks every tile,
// so its cost grows with all that was placed.
std::vector<SceneryDrawer::Standing> SceneryDrawer::Within(std::vector<Placed> Tile::*list, glm::vec3 p,
                                                           float radius) const {
  std::vector<Standing> out;
  for (const auto& [key, t] : tiles_)
    for (const Placed& x : t.*list) {
      glm::vec3 foot(x.at[3]);
      if (std::hypot(foot.x - p.x, foot.z - p.z) <= radius)
        out.push_back({foot, x.size, x.colour, glm::normalize(glm::vec3(x.at[2]))});
    }
  return out;
}

std::vector<SceneryDrawer::Standing> SceneryDrawer::HousesWithin(glm::vec3 p, float radius) const {
  return Within(&Tile::houses, p, radius);
}

std::vector<SceneryDrawer::Standing> SceneryDrawer::SpectatorsWithin(glm::vec3 p, float radius) const {
  return Within(&Tile::spectators, p, radius);
}

int SceneryDrawer::Draw(InstancedShader& shader, const CameraMatrices& camera, float reach, float density) {
  // Reset ahead of the early return, so a frame at density 0 reports none drawn.
  housesDrawn_ = spectatorsDrawn_ = 0;
  if (density <= 0 || tiles_.empty()) return 0;
  glm::mat4 vp = camera.projection * camera.view;
  int drawn = 0;
  const float spectatorsWithin = reach * kSpectatorsShare;
  for (auto& [key, t] : tiles_) {
    // The box's point closest to the eye: the eye's own coordinate where it lies within the box,
    // so a tile around the eye is at distance 0. Trees and houses get no distance test of their
    // own, so a tile partly in reach shows them all.
    glm::vec3 nearest = glm::clamp(camera.eye, t.lo, t.hi);
    if (std::hypot(nearest.x - camera.eye.x, nearest.z - camera.eye.z) > reach) continue;
    if (!WorldTiles::InView(vp, t.lo, t.hi)) continue;
    for (const Tree& tree : t.trees) {
      // Ranks are fixed, so raising the density only adds trees and never swaps them.
      if (tree.rank >= density) continue;
      float h = tree.height, r = h * 0.3f;
      glm::mat4 at = glm::translate(glm::mat4(1), tree.foot);
      // Far off a crown alone looks the same.
      if (glm::distance(tree.foot, camera.eye) < kTrunksWithin) trunk_->Add(glm::scale(at, {0.35f, h * 0.45f, 0.35f}), {1, 1, 1, 1});
      // For a 6.5 m tree the trunk ends at 2.9 and the crown's centre is at 4.0.
      crown_->Add(glm::scale(glm::translate(at, {0, h * 0.62f, 0}), {r, h * 0.4f, r}), {1, 1, 1, 1});
      ++drawn;
    }
    for (const Placed& house : t.houses) {
      const glm::vec3 h = house.size;
      walls_->Add(glm::scale(house.at, {h.x, h.y, h.z}), {house.colour, 1});
      float roof = std::min(h.x, h.z) * 0.8f;
      roof_->Add(glm::scale(glm::translate(house.at, {0, h.y, 0}), {h.x, roof, h.z}), {1, 1, 1, 1});
      ++housesDrawn_;
    }
    // Must follow the trees and houses, which reach further than the spectators.
    if (std::hypot(nearest.x - camera.eye.x, nearest.z - camera.eye.z) > spectatorsWithin) continue;
    for (const Placed& person : t.spectators) {
      if (person.rank >= density) continue;
      glm::vec3 p(person.at[3]);
      if (std::hypot(p.x - camera.eye.x, p.z - camera.eye.z) > spectatorsWithin) continue;
      body_->Add(person.at, {person.colour, 1});
      person_->Add(person.at, {1, 1, 1, 1});
      ++spectatorsDrawn_;
    }
  }
  for (InstancedMesh* m : {trunk_.get(), crown_.get(), walls_.get(), roof_.get(), body_.get(), person_.get()}) {
    shader.Draw(*m);
    // Without this the next frame would draw these instances again.
    m->Clear();
  }
  return drawn;
}

}  // namespace quorin::engine::render::gl
