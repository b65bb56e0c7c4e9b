/*
 * Uploads a CPU frame to a texture and stretches it over the window with a single triangle. GL
 * objects are made on the first Draw with usable arguments, so constructing a layer needs no
 * context. Later calls reuse them and reallocate the texture only when the frame's size changes.
 */
#include "engine/render/gl/WindowLayer.h"

#include <epoxy/gl.h>

#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/GlScene.h"

namespace quorin::engine::render::gl {
namespace {

// One triangle over the whole viewport from the vertex number alone; the frame's first row is
// its top, GL's is the bottom.
const char* kVertex = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = vec2(p.x, 1.0 - p.y);
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uFrame;
out vec4 outColour;
void main() { outColour = texture(uFrame, vUv); }
)";

}  // namespace

WindowLayer::~WindowLayer() {
  int n = 0;
  if (texture_) glDeleteTextures(1, &texture_), ++n;
  if (vao_) glDeleteVertexArrays(1, &vao_), ++n;
  if (program_) glDeleteProgram(program_), ++n;
  CountDeleted(n);
}

bool WindowLayer::Draw(const uint8_t* argb, int width, int height, int stride, int windowW, int windowH, bool over) {
  // GL takes the row length in whole pixels, hence the stride test.
  if (failed_ || !argb || width <= 0 || height <= 0 || windowW <= 0 || windowH <= 0 || stride % 4) return false;
  if (!program_) {
    program_ = BuildProgram(kVertex, kFragment, "window layer");  // counted there
    if (!program_) {
      // Remembered, so a shader that does not build is not tried again every frame.
      failed_ = true;
      return false;
    }
    // Holds no attributes, but the core profile draws nothing without a vertex array bound.
    glGenVertexArrays(1, &vao_);
    glGenTextures(1, &texture_);
    CountCreated(2);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // Lets rows carry padding: a stride of 7680 bytes is 1920 pixels, even if the width is 1918.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, stride / 4);
  // BGRA bytes in 8_8_8_8_REV words are the frame's 0xAARRGGBB words.
  if (width != texW_ || height != texH_) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb);
    texW_ = width, texH_ = height;
  } else {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb);
  }
  // This setting outlives the call and would skew later uploads that expect tightly packed rows.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, windowW, windowH);
  // Depth test and culling stay off after the call, so a 3D pass that follows must enable what it
  // needs.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  if (over) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // Cairo's words are premultiplied
  } else {
    glDisable(GL_BLEND);
  }
  glUseProgram(program_);
  glActiveTexture(GL_TEXTURE0);
  glUniform1i(glGetUniformLocation(program_, "uFrame"), 0);
  glBindVertexArray(vao_);
  // Vertices 0, 1 and 2 land at (-1, -1), (3, -1) and (-1, 3), a triangle that contains the whole
  // viewport.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  return true;
}

}  // namespace quorin::engine::render::gl
