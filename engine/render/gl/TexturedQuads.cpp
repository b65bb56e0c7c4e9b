/*
 * Draws textured quads from one static pair of triangles, keeping a GL copy of each engine texture
 * it is given. Begin makes the program current and sets the frame's camera, light and fog; Draw
 * relies on that state, so no other program may be made current in between. Bind finds or
 * refreshes the copy and marks it used, and EndFrame drops the unmarked ones. Copies are keyed by
 * address, with a weak pointer to tell a new texture from an old one at the same place.
 */
#include "engine/render/gl/TexturedQuads.h"

#include <epoxy/gl.h>

#include <glm/gtc/type_ptr.hpp>

#include "engine/Log.h"
#include "engine/render/gl/GlContext.h"

namespace quorin::engine::render::gl {
namespace {

// Lit and fogged at the corners as the scene's other shaders are; the picture per pixel.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
uniform mat4 uMvp, uModel, uView;
uniform vec3 uSunDir, uSun, uAmbient;
uniform float uFogStart, uFogEnd;
uniform vec2 uOffset;
out vec2 vUv;
out vec3 vLight;
out float vFog;
void main() {
  vec4 world = uModel * vec4(aCorner, 0.0, 1.0);
  vec3 n = mat3(uModel) * vec3(0.0, 0.0, 1.0);
  float len = length(n);
  vLight = uAmbient + uSun * (len > 0.0 ? max(dot(n / len, uSunDir), 0.0) : 0.0);
  float depth = -(uView * world).z;
  vFog = uFogEnd > uFogStart ? clamp((depth - uFogStart) / (uFogEnd - uFogStart), 0.0, 1.0) : 0.0;
  vUv = vec2(aCorner.x * 0.5 + 0.5, 0.5 - aCorner.y * 0.5) + uOffset;
  gl_Position = uMvp * vec4(aCorner, 0.0, 1.0);
})";

// Red and blue are swapped last, after light and fog, so both are worked out in plain RGB. Fog
// leaves the picture's alpha alone.
const char* kFragment = R"(#version 330 core
in vec2 vUv;
in vec3 vLight;
in float vFog;
uniform sampler2D uPicture;
uniform vec3 uFogColour;
uniform int uBlueFirst;
out vec4 fragColour;
void main() {
  vec4 p = texture(uPicture, vUv);
  vec4 c = vec4(mix(p.rgb * vLight, uFogColour, vFog), p.a);
  fragColour = uBlueFirst != 0 ? c.bgra : c;
})";

}  // namespace

TexturedQuads::TexturedQuads() {
  program_ = BuildProgram(kVertex, kFragment, "picture shader");
  // Leaves every name at 0, which ok(), Draw and the destructor test for.
  if (!program_) return;
  uMvp_ = glGetUniformLocation(program_, "uMvp");
  uModel_ = glGetUniformLocation(program_, "uModel");
  uView_ = glGetUniformLocation(program_, "uView");
  uPicture_ = glGetUniformLocation(program_, "uPicture");
  uOffset_ = glGetUniformLocation(program_, "uOffset");
  light_.Locate(program_);
  // Two triangles, both counterclockwise seen from +z. The shader turns corner (-1, 1) into UV (0,
  // 0), so the first row uploaded appears at the top.
  const float corners[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  CountCreated(2);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glBindVertexArray(0);
}

TexturedQuads::~TexturedQuads() {
  for (auto& [key, u] : uploads_) Free(u);
  if (vao_) glDeleteVertexArrays(1, &vao_), CountDeleted(1);
  if (vbo_) glDeleteBuffers(1, &vbo_), CountDeleted(1);
  if (program_) glDeleteProgram(program_), CountDeleted(1);
}

void TexturedQuads::Free(Upload& u) {
  if (!u.name) return;
  glDeleteTextures(1, &u.name);
  // Zero tells Bind to make a new name and keeps a second call from deleting or counting twice.
  u.name = 0;
  CountDeleted(1);
}

void TexturedQuads::Begin(const CameraMatrices& camera, const Fog& fog, glm::vec3 sunDirection, glm::vec3 sun,
                          glm::vec3 ambient) {
  // Kept for Draw, which needs projection and view for each quad's matrix.
  camera_ = camera;
  glUseProgram(program_);
  glUniformMatrix4fv(uView_, 1, GL_FALSE, glm::value_ptr(camera.view));
  light_.Set(fog, sunDirection, sun, ambient, camera.blueFirst);
  // Texture unit 0, the one Bind activates.
  glUniform1i(uPicture_, 0);
}

unsigned TexturedQuads::Bind(const std::shared_ptr<const Texture2D>& texture) {
  const Image& image = texture->image();
  // Rejects a picture with fewer pixels than its size claims, since the upload would read past the
  // end: 32 by 16 needs 2048. Tested before the map is touched, so a rejected texture gets no
  // entry.
  if (image.width() <= 0 || image.height() <= 0 ||
      image.pixels().size() < static_cast<size_t>(image.width()) * static_cast<size_t>(image.height()) * 4)
    return 0;
  Upload& u = uploads_[texture.get()];
  // Another texture at the address of a freed one: upload it as new.
  if (u.name && (u.source.expired() || u.source.lock() != texture)) Free(u);
  if (!u.name) {
    glGenTextures(1, &u.name);
    CountCreated(1);
    // Any value but the current revision will do: it forces the upload below for a name that has
    // no pixels yet.
    u.revision = texture->revision() + 1;
  }
  u.source = texture;
  u.used = true;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, u.name);
  // An unchanged revision costs only the bind. Pixels edited without a new revision are not picked
  // up.
  if (u.revision != texture->revision()) {
    u.revision = texture->revision();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width(), image.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.pixels().data());
    // The minifying filter below reads the smaller levels, so they are rebuilt after each upload.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  }
  return u.name;
}

void TexturedQuads::Draw(const std::shared_ptr<const Texture2D>& texture, const glm::mat4& model, glm::vec2 offset) {
  // A texture that Bind rejects is not marked used, so an earlier copy of it goes at the next
  // EndFrame.
  if (!program_ || !texture || !Bind(texture)) return;
  // A scrolled picture repeats; one in place keeps its edges.
  const bool scrolled = offset != glm::vec2(0);
  const GLint wrap = scrolled ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  // Wrapping belongs to the texture, not the draw, so it is set each time: the same picture may be
  // drawn both scrolled and in place.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glUniform2f(uOffset_, offset.x, offset.y);
  glm::mat4 mvp = camera_.projection * camera_.view * model;
  glUniformMatrix4fv(uMvp_, 1, GL_FALSE, glm::value_ptr(mvp));
  glUniformMatrix4fv(uModel_, 1, GL_FALSE, glm::value_ptr(model));
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 6);
}

void TexturedQuads::EndFrame() {
  for (auto it = uploads_.begin(); it != uploads_.end();) {
    // Not drawn since the previous call. A texture drawn in one frame and skipped in the next is
    // freed at the end of the second.
    if (!it->second.used) {
      Free(it->second);
      it = uploads_.erase(it);
    } else {
      it->second.used = false;
      ++it;
    }
  }
}

}  // namespace quorin::engine::render::gl
