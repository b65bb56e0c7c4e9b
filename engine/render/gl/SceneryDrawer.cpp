#include "engine/render/gl/SceneryDrawer.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/gl/WorldTiles.h"

namespace quorin::engine::render::gl {
namespace {
constexpr float kTrunksWithin = 150;
}  // namespace

SceneryDrawer::SceneryDrawer(float tileSize) : size_(tileSize) {
  // Few vertices: there may be hundreds in view.
  MeshData trunk, crown;
  AddBox(trunk, {0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, {0.42f, 0.3f, 0.18f});
  AddSphere(crown, 4, 6, {0.16f, 0.42f, 0.16f});
  trunk_ = std::make_unique<InstancedMesh>(trunk);
  crown_ = std::make_unique<InstancedMesh>(crown);
}

SceneryDrawer::~SceneryDrawer() = default;

void SceneryDrawer::AddTree(glm::vec3 foot, float height, float rank) {
  Tile& t = tiles_[{static_cast<int>(std::floor(foot.x / size_)), static_cast<int>(std::floor(foot.z / size_))}];
  t.trees.push_back({foot, height, rank});
  float r = height * 0.35f;
  t.lo = glm::min(t.lo, foot - glm::vec3(r, 0, r));
  t.hi = glm::max(t.hi, foot + glm::vec3(r, height, r));
  ++count_;
}

int SceneryDrawer::Draw(InstancedShader& shader, const CameraMatrices& camera, float reach, float density) {
  if (density <= 0 || tiles_.empty()) return 0;
  glm::mat4 vp = camera.projection * camera.view;
  int drawn = 0;
  for (auto& [key, t] : tiles_) {
    glm::vec3 nearest = glm::clamp(camera.eye, t.lo, t.hi);
    if (std::hypot(nearest.x - camera.eye.x, nearest.z - camera.eye.z) > reach) continue;
    if (!WorldTiles::InView(vp, t.lo, t.hi)) continue;
    for (const Tree& tree : t.trees) {
      if (tree.rank >= density) continue;
      float h = tree.height, r = h * 0.3f;
      glm::mat4 at = glm::translate(glm::mat4(1), tree.foot);
      // Far off a crown alone looks the same.
      if (glm::distance(tree.foot, camera.eye) < kTrunksWithin) trunk_->Add(glm::scale(at, {0.35f, h * 0.45f, 0.35f}), {1, 1, 1, 1});
      crown_->Add(glm::scale(glm::translate(at, {0, h * 0.62f, 0}), {r, h * 0.4f, r}), {1, 1, 1, 1});
      ++drawn;
    }
  }
  shader.Draw(*trunk_);
  shader.Draw(*crown_);
  trunk_->Clear();
  crown_->Clear();
  return drawn;
}

}  // namespace quorin::engine::render::gl
