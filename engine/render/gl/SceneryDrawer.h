// The scenery beside the roads: trees (a trunk and a crown) standing on the terrain away from
// the roads, each with a rank so that the graphics level's scenery density keeps a share of
// them, grouped in square tiles so that only the tiles in view near the eye are drawn, all in
// two instanced draws.
//
//   gl::SceneryDrawer scenery(256);
//   scenery.AddTree({x, y, z}, 6.5f, 0.3f);          // while building the world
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
  // Draws the trees within `reach` of the eye that the camera sees, at `density` (0..1);
  // returns how many.
  int Draw(InstancedShader& shader, const CameraMatrices& camera, float reach, float density);
  int trees() const { return count_; }

 private:
  struct Tree {
    glm::vec3 foot;
    float height, rank;
  };
  struct Tile {
    std::vector<Tree> trees;
    glm::vec3 lo{1e30f}, hi{-1e30f};
  };
  float size_;
  int count_ = 0;
  std::map<std::pair<int, int>, Tile> tiles_;
  std::unique_ptr<InstancedMesh> trunk_, crown_;
};

}  // namespace quorin::engine::render::gl
