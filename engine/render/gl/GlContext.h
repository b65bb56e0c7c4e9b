// The OpenGL 3.3 core context the 3D world draws with: headless through EGL on the surfaceless
// platform (a software rasteriser is enough: no display, no GPU), drawing into an off-screen
// frame buffer that is read back into the renderer's frame. The window keeps presenting that
// frame, so screenshots, the window and the video show the same picture.
//
//   gl::GlContext* gl = gl::GlContext::Shared();      // nullptr: no OpenGL here (logged once)
//   if (gl && gl->MakeCurrent()) { ... }
//
// Live GL objects are counted (gl::LiveObjects()) so that leaks show in tests.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorin::engine::render::gl {

class GlContext {
 public:
  // The process's context, made on first use; nullptr when EGL or OpenGL 3.3 is not available
  // (the reason is logged once and kept in FailureReason()).
  static GlContext* Shared();
  static const std::string& FailureReason();
  bool MakeCurrent();
  const std::string& rendererName() const { return renderer_; }
  ~GlContext();

 private:
  GlContext() = default;
  bool Init(std::string* why);
  void* display_ = nullptr;
  void* context_ = nullptr;
  std::string renderer_;
};

// GL objects made through the helpers below and not yet freed.
int LiveObjects();
void CountCreated(int n);
void CountDeleted(int n);

// An off-screen frame of colour and depth (with multisampling resolved before reading).
class FrameBuffer {
 public:
  FrameBuffer() = default;
  ~FrameBuffer();
  FrameBuffer(const FrameBuffer&) = delete;
  FrameBuffer& operator=(const FrameBuffer&) = delete;
  // Makes (or keeps) a frame of this size and binds it for drawing; false on an incomplete frame.
  bool Bind(int width, int height, int samples);
  // The drawn pixels as ARGB 32-bit words (native order) top row first, `stride` bytes a row.
  void ReadArgb(uint8_t* out, int stride);
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  void Free();
  unsigned fbo_ = 0, colour_ = 0, depth_ = 0;
  unsigned resolveFbo_ = 0, resolveColour_ = 0;
  int width_ = 0, height_ = 0, samples_ = 0;
  std::vector<uint8_t> rows_;
};

}  // namespace quorin::engine::render::gl
