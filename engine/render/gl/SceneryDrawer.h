// The scenery beside the roads: trees (a trunk and a crown) standing on the terrain away from
// the roads and spectators at the road's edge, each with a rank so that the graphics level's
// scenery density keeps a share of them, and houses (walls and a roof) further off, grouped in square
// tiles so that only the tiles in view near the eye are drawn, all in a few instanced draws.
//
//   gl::SceneryDrawer scenery(256);
//   scenery.AddTree({x, y, z}, 6.5f, 0.3f);          // while building the world
//   scenery.AddHouse({x, y, z}, {5, 4, 6}, 0.6f, {0.8f, 0.7f, 0.6f});
//   scenery.AddSpectator({x, y, z}, 1.2f, {0.9f, 0.2f, 0.2f}, 0.5f);
//   scenery.Draw(shader, camera, 600, q.sceneryDensity);
//
// Main thread only; the context must be current. Every GL object goes with it.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/render/gl/InstancedMesh.h"

namespace quorin::engine::render::gl {

class SceneryDrawer {
 public:
  explicit SceneryDrawer(float tileSize);
  ~SceneryDrawer();
  SceneryDrawer(const SceneryDrawer&) = delete;
  SceneryDrawer& operator=(const SceneryDrawer&) = delete;
  // A tree standing at `foot`, `height` metres tall; drawn while `rank` (0..1) is below the density.
  void AddTree(glm::vec3 foot, float height, float rank);
  // A house standing at `foot`, `half` its half width, wall height and half depth, turned by
  // `yaw` (radians) about the vertical, its walls in `walls`; houses are few and mark the place,
  // so every level draws them all.
  void AddHouse(glm::vec3 foot, glm::vec3 half, float yaw, glm::vec3 walls);
  // A spectator standing at `foot` facing `yaw`, in a shirt of `shirt`.
  void AddSpectator(glm::vec3 foot, float yaw, glm::vec3 shirt, float rank);
  // Draws the trees and houses within `reach` of the eye (spectators within a third of it)
  // that the camera sees, at `density` (0..1); returns how many trees.
  int Draw(InstancedShader& shader, const CameraMatrices& camera, float reach, float density);
  int trees() const { return count_; }
  int houses() const { return houses_; }
  int spectators() const { return spectators_; }
  // What stands within `radius` of `p` on the ground: its foot, size (a house's half size),
  // colour (walls, shirt) and the way it faces.
  struct Standing {
    glm::vec3 foot, size, colour, facing;
  };
  std::vector<Standing> HousesWithin(glm::vec3 p, float radius) const;
  std::vector<Standing> SpectatorsWithin(glm::vec3 p, float radius) const;
  // Those drawn last frame.
  int housesDrawn() const { return housesDrawn_; }
  int spectatorsDrawn() const { return spectatorsDrawn_; }

 private:
  struct Tree {
    glm::vec3 foot;
    float height, rank;
  };
  struct Placed {
    glm::mat4 at;  // the foot's place and turn
    glm::vec3 size, colour;
    float rank;
  };
  struct Tile {
    std::vector<Tree> trees;
    std::vector<Placed> houses, spectators;
    glm::vec3 lo{1e30f}, hi{-1e30f};
  };
  float size_;
  Tile& TileAt(glm::vec3 p);
  std::vector<Standing> Within(std::vector<Placed> Tile::*list, glm::vec3 p, float radius) const;
  void Grow(Tile& t, glm::vec3 foot, float radius, float height);
  int count_ = 0, houses_ = 0, spectators_ = 0, housesDrawn_ = 0, spectatorsDrawn_ = 0;
  std::map<std::pair<int, int>, Tile> tiles_;
  std::unique_ptr<InstancedMesh> trunk_, crown_, walls_, roof_, body_, person_;
};

}  // namespace quorin::engine::render::gl
