/*
 * Sorts the world's triangles into a map of square tiles and draws those that are near and
 * visible. Callers fill a tile's CPU data first; Draw then settles its bounds, measures its
 * distance and builds a mesh on first need. The CPU data stays, so a freed mesh can be built
 * again. Finish filling a tile before it is drawn, as settled bounds do not grow.
 */
#include "engine/render/gl/WorldTiles.h"

#include <algorithm>
#include <cmath>

namespace quorin::engine::render::gl {
namespace {
// Whether a box lies wholly outside one of the view's clip planes.
bool Outside(const glm::mat4& viewProjection, glm::vec3 lo, glm::vec3 hi) {
  int out[6] = {};
  for (int i = 0; i < 8; ++i) {
    // The bits of `i` pick low or high per axis, giving all eight corners.
    glm::vec4 p = viewProjection * glm::vec4(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z, 1);
    out[0] += p.x < -p.w, out[1] += p.x > p.w, out[2] += p.y < -p.w;
    out[3] += p.y > p.w, out[4] += p.z < -p.w, out[5] += p.z > p.w;
  }
  // One plane must have all eight corners beyond it; a box outside only by several planes together
  // still counts as visible.
  return std::any_of(std::begin(out), std::end(out), [](int n) { return n == 8; });
}
}  // namespace

std::pair<int, int> WorldTiles::KeyOf(glm::vec3 p) const {
  // Floor, not a bare cast: with size 256, x = -10 gives tile -1, while a cast would put it in
  // tile 0.
  return {static_cast<int>(std::floor(p.x / size_)), static_cast<int>(std::floor(p.z / size_))};
}

MeshData& WorldTiles::At(glm::vec3 p) {
  // The bounds grow with what is added: they are settled when first drawn.
  return tiles_[KeyOf(p)].data;
}

MeshData& WorldTiles::FarAt(glm::vec3 p) { return tiles_[KeyOf(p)].far; }

bool WorldTiles::InView(const glm::mat4& viewProjection, glm::vec3 lo, glm::vec3 hi) {
  return !Outside(viewProjection, lo, hi);
}

int WorldTiles::loaded() const {
  return static_cast<int>(std::count_if(tiles_.begin(), tiles_.end(), [](const auto& t) {
    return t.second.mesh != nullptr || t.second.farMesh != nullptr;
  }));
}

int WorldTiles::Draw(SceneShader& shader, const CameraMatrices& camera, float reach, glm::vec4 tint, float fineWithin) {
  glm::mat4 vp = camera.projection * camera.view;
  int drawn = 0;
  for (auto& [key, t] : tiles_) {
    if (t.lo.x > t.hi.x)
      for (const MeshData* m : {&t.data, &t.far})
        for (const Vertex& v : m->vertices) t.lo = glm::min(t.lo, v.position), t.hi = glm::max(t.hi, v.position);
    // Still inverted means the tile has no vertices.
    if (t.lo.x > t.hi.x) continue;
    // Distance from the eye to the tile's box on the ground.
    glm::vec3 nearest = glm::clamp(camera.eye, t.lo, t.hi);
    float d = std::hypot(nearest.x - camera.eye.x, nearest.z - camera.eye.z);
    // With reach 900, meshes go beyond 1350; between the two they are kept undrawn, so an eye
    // hovering at the edge causes no repeated uploads.
    if (d > reach * 1.5f) {
      t.mesh.reset();
      t.farMesh.reset();
      continue;
    }
    if (d > reach || Outside(vp, t.lo, t.hi)) continue;
    const bool far = d > fineWithin && !t.far.indices.empty();
    std::unique_ptr<Mesh>& mesh = far ? t.farMesh : t.mesh;
    if (!mesh) mesh = std::make_unique<Mesh>(far ? t.far : t.data);
    shader.Draw(*mesh, glm::mat4(1), tint);
    ++drawn;
  }
  return drawn;
}

}  // namespace quorin::engine::render::gl
