// The world's ground and roads cut into square tiles: each tile's triangles are kept on the CPU,
// uploaded when the eye comes within reach and freed when it has gone well beyond, and only the
// tiles inside the camera's view are drawn, so a long route costs what is seen of it. A tile may
// hold coarser triangles of its own for when it is far away (fewer, larger ones that look the
// same from there).
//
//   gl::WorldTiles terrain(256);
//   terrain.At(p).Quad(...);             // while building the world
//   terrain.FarAt(p).Quad(...);          // (what stands for the tile from afar, where it has one)
//   terrain.Draw(shader, camera, 900, {1, 1, 1, 1}, 600);   // each frame
//
// Main thread only; the context must be current for Draw. Every GL object goes with it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "engine/render/gl/GlScene.h"

namespace quorin::engine::render::gl {

class WorldTiles {
 public:
  explicit WorldTiles(float tileSize) : size_(tileSize) {}
  // The triangles of the tile holding `p` (x and z), to add to; and those drawn instead of them
  // when the tile is far away.
  MeshData& At(glm::vec3 p);
  MeshData& FarAt(glm::vec3 p);
  // The tile holding `p`.
  std::pair<int, int> KeyOf(glm::vec3 p) const;
  // Uploads the tiles within `reach` metres of the eye, frees those beyond 1.5 times it, and
  // draws those within reach that the camera sees, those further than `fineWithin` by their far
  // triangles where they have them; returns how many it drew.
  int Draw(SceneShader& shader, const CameraMatrices& camera, float reach, glm::vec4 tint = {1, 1, 1, 1},
           float fineWithin = 1e30f);
  int tiles() const { return static_cast<int>(tiles_.size()); }
  int loaded() const;
  // Whether any of the box from `lo` to `hi` may be inside the view of `viewProjection`.
  static bool InView(const glm::mat4& viewProjection, glm::vec3 lo, glm::vec3 hi);

 private:
  struct Tile {
    MeshData data, far;
    glm::vec3 lo{1e30f}, hi{-1e30f};
    std::unique_ptr<Mesh> mesh, farMesh;
  };
  float size_;
  std::map<std::pair<int, int>, Tile> tiles_;
};

}  // namespace quorin::engine::render::gl
