// One shape drawn many times in one call: each instance its own placement and colour (times the
// shape's vertex colours), so a crowd of riders costs a few draws a frame however many there
// are. The shader is the scene's (sun, ambient, fog) with the placement read per instance.
//
//   gl::InstancedMesh wheel(wheelData);
//   wheel.Add(placement, {1, 1, 1, 1});
//   gl::InstancedShader shader;
//   shader.Begin(camera, fog);
//   shader.Draw(wheel);  // and then wheel.Clear() for the next frame
//
// Main thread only; the context must be current.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/render/gl/GlScene.h"

namespace quorin::engine::render::gl {

class InstancedMesh {
 public:
  explicit InstancedMesh(const MeshData& shape);
  ~InstancedMesh();
  InstancedMesh(const InstancedMesh&) = delete;
  InstancedMesh& operator=(const InstancedMesh&) = delete;
  void Add(const glm::mat4& model, glm::vec4 colour) { instances_.push_back({model, colour}); }
  void Clear() { instances_.clear(); }
  int instances() const { return static_cast<int>(instances_.size()); }
  int vertices() const { return vertices_; }
  // Uploads this frame's instances and draws them all (nothing when there are none).
  void Draw();

 private:
  struct Instance {
    glm::mat4 model;
    glm::vec4 colour;
  };
  unsigned vao_ = 0, vbo_ = 0, ibo_ = 0, instanceBuffer_ = 0;
  int count_ = 0, vertices_ = 0;
  std::vector<Instance> instances_;
};

class InstancedShader {
 public:
  InstancedShader();
  ~InstancedShader();
  InstancedShader(const InstancedShader&) = delete;
  InstancedShader& operator=(const InstancedShader&) = delete;
  bool ok() const { return program_ != 0; }
  void Begin(const CameraMatrices& camera, const Fog& fog, glm::vec3 sunDirection, glm::vec3 sun, glm::vec3 ambient);
  // Draws the mesh's instances lit (or in their colours as they are) and blended by their alpha
  // where blending is on.
  void Draw(InstancedMesh& mesh, bool lit = true);

 private:
  unsigned program_ = 0;
  int uViewProjection_ = -1, uView_ = -1, uLit_ = -1;
  LightUniforms light_;
};

}  // namespace quorin::engine::render::gl
