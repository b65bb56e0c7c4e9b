// Puts a frame of the renderer on a window's framebuffer in its GL context: the frame's ARGB
// words are uploaded as a texture and drawn over the whole window, either over the 3D world
// drawn there first (blended as premultiplied alpha, which is what the frame's words are) or on
// its own as the whole picture (opaque).
//
//   gl::WindowLayer layer;                      // in the window's context, current
//   layer.Draw(frame, width, height, stride, windowW, windowH, /*over=*/true);
//
// Main thread only; its GL objects go with it (the context must be current then).
#pragma once

#include <cstdint>

namespace quorin::engine::render::gl {

class WindowLayer {
 public:
  WindowLayer() = default;
  ~WindowLayer();
  WindowLayer(const WindowLayer&) = delete;
  WindowLayer& operator=(const WindowLayer&) = delete;

  // Draws `argb` (width x height, `stride` bytes a row, top row first) scaled over framebuffer 0
  // of `windowW` x `windowH` pixels; `over` blends it over what is there, otherwise it replaces
  // it. False when the layer's program or texture cannot be made (nothing drawn).
  bool Draw(const uint8_t* argb, int width, int height, int stride, int windowW, int windowH, bool over);

 private:
  unsigned program_ = 0, vao_ = 0, texture_ = 0;
  int texW_ = 0, texH_ = 0;
  bool failed_ = false;
};

}  // namespace quorin::engine::render::gl
