// The OpenGL 3.3 core context the 3D world draws with: headless through EGL on the surfaceless
// platform (a software rasteriser is enough: no display, no GPU), drawing into an off-screen
// frame buffer that is read back into the renderer's frame; or, while a window has a GL context
// of its own, that window's context, where the world is drawn straight into the window and read
// back only for pictures (screenshots, camera textures, video). Only one context is current on
// the thread at a time: making one current lets go of the other first (the window system refuses
// a window's context while a headless one is current).
//
//   gl::GlContext* gl = gl::GlContext::Shared();      // nullptr: no OpenGL here (logged once)
//   if (gl && gl->MakeCurrent()) { ... }
//
// Live GL objects are counted (gl::LiveObjects()) so that leaks show in tests.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorin::engine::render::gl {

class GlContext {
 public:
  // The context the 3D world draws in: the window's while one is there (ForWindow), else the
  // process's headless one, made on first use; nullptr when EGL or OpenGL 3.3 is not available
  // (the reason is logged once and kept in FailureReason()).
  static GlContext* Shared();
  // The headless context alone (made on first use; nullptr as above).
  static GlContext* Headless();
  static const std::string& FailureReason();
  // A window's context, already made by the window system: `makeCurrent(true)` makes it
  // current, `makeCurrent(false)` lets go of it. Shared() answers it while it lives; before it
  // goes, the listeners free what they made in it (it is current then).
  static std::unique_ptr<GlContext> ForWindow(std::string rendererName, std::function<bool(bool)> makeCurrent);
  // Lets go of whichever context is current on this thread (before the window system makes one).
  static void ReleaseCurrent();
  // Told, with the context current, just before a window's context goes; returns an id for
  // RemoveGoingListener.
  static int AddGoingListener(std::function<void(GlContext*)> listener);
  static void RemoveGoingListener(int id);

  bool MakeCurrent();
  const std::string& rendererName() const { return renderer_; }
  ~GlContext();

 private:
  GlContext() = default;
  bool Init(std::string* why);
  void Release();
  void* display_ = nullptr;
  void* context_ = nullptr;
  std::function<bool(bool)> windowCurrent_;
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
  // The drawn pixels as ARGB 32-bit words (native order) top row first, `stride` bytes a row;
  // opaque, as the frame is (blended shadows leave the buffer's own alpha below one).
  // `drawnAsArgb`: the frame was drawn blue first with its alpha kept at one, so that its bytes
  // are those words already.
  void ReadArgb(uint8_t* out, int stride, bool drawnAsArgb = false);
  int width() const { return width_; }
  int height() const { return height_; }
  // The frame buffer drawn into (GL's name for it).
  unsigned id() const { return fbo_; }

 private:
  void Free();
  unsigned fbo_ = 0, colour_ = 0, depth_ = 0;
  unsigned resolveFbo_ = 0, resolveColour_ = 0;
  int width_ = 0, height_ = 0, samples_ = 0;
  std::vector<uint8_t> rows_;
};

}  // namespace quorin::engine::render::gl
