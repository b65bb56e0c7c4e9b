// Pictures on flat faces in the 3D world (a sponsor's banner on an arch, a board): the picture
// of an engine texture uploaded once per revision, drawn on a quad with its corners' UVs, lit by
// the sun and fogged like the rest of the scene.
//
//   gl::TexturedQuads quads;
//   quads.Begin(camera, fog, sunDirection, sun, ambient);
//   quads.Draw(*texture, placement);   // the quad from -1 to 1 in x and y, facing +z
//   quads.EndFrame();                  // textures not drawn this frame are freed
//
// Main thread only; the context must be current. Every GL object goes with it.
#pragma once

#include <map>
#include <memory>

#include <glm/glm.hpp>

#include "engine/image/Texture2D.h"
#include "engine/render/gl/GlScene.h"

namespace quorin::engine::render::gl {

class TexturedQuads {
 public:
  TexturedQuads();
  ~TexturedQuads();
  TexturedQuads(const TexturedQuads&) = delete;
  TexturedQuads& operator=(const TexturedQuads&) = delete;
  bool ok() const { return program_ != 0; }
  void Begin(const CameraMatrices& camera, const Fog& fog, glm::vec3 sunDirection, glm::vec3 sun, glm::vec3 ambient);
  // The texture's picture (its top row at +y) on the unit quad placed by `model`, moved by
  // `offset` texture sizes (repeating when moved).
  void Draw(const std::shared_ptr<const Texture2D>& texture, const glm::mat4& model, glm::vec2 offset = glm::vec2(0));
  // Frees the uploads of the textures that were not drawn since the last call.
  void EndFrame();
  int textures() const { return static_cast<int>(uploads_.size()); }

 private:
  struct Upload {
    std::weak_ptr<const Texture2D> source;
    unsigned name = 0;
    uint64_t revision = 0;
    bool used = false;
  };
  unsigned Bind(const std::shared_ptr<const Texture2D>& texture);
  void Free(Upload& u);
  unsigned program_ = 0, vao_ = 0, vbo_ = 0;
  int uMvp_ = -1, uModel_ = -1, uView_ = -1, uPicture_ = -1, uOffset_ = -1;
  LightUniforms light_;
  CameraMatrices camera_;
  std::map<const Texture2D*, Upload> uploads_;
};

}  // namespace quorin::engine::render::gl
