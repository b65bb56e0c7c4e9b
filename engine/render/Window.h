// A desktop window (SDL2) that shows the renderer's frames and passes mouse presses, moves,
// drags, releases and the wheel to the UI's event system and keys and typed text to the
// keyboard routing (ui::Keyboard), so a person can use the pages. Opening fails
// cleanly without a display; tests use SDL's dummy video driver (SDL_VIDEODRIVER=dummy).
//
// Unless the setting "renderer" is "2d", the window asks for an OpenGL 3.3 core context of its
// own: the 3D world is then drawn straight into it and the frame's UI blended over it
// (DrawAndPresent), and the renderer's GL objects live in that context while it is there.
// Without one (no GL on the driver, an older GL) the drawn frames are shown as pictures, with a
// log line saying which.
//
//   render::Window window;
//   if (!window.Open("Quorin", 960, 540, &error)) { puts(error.c_str()); return 2; }
//   while (window.PumpEvents()) { window.DrawAndPresent(renderer); loop.RunFrame(); }
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/Math.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace quorin::engine::render {

class Renderer;
namespace gl {
class GlContext;
class WindowLayer;
}  // namespace gl

class Window {
 public:
  Window();
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Opens a window of `width` x `height` pixels; false with the reason when there is no
  // display (or SDL cannot start).
  bool Open(const std::string& title, int width, int height, std::string* error);
  // Closes the window and stops SDL's video (safe to call twice).
  void Close();
  bool IsOpen() const { return window_ != nullptr; }

  // Shows the renderer's last frame, scaled to the window.
  void Present(const Renderer& renderer);
  // Draws a frame of the renderer for the window and shows it: with the window's GL context the
  // 3D world goes straight into the window and the frame's UI over it; otherwise as
  // renderer.DrawFrame() and Present().
  void DrawAndPresent(Renderer& renderer);
  // Whether the window draws through an OpenGL context of its own.
  bool usesOpenGL() const { return gl_ != nullptr; }
  // The frames shown so far.
  int framesShown() const { return framesShown_; }
  // Handles the pending events; false once the window was asked to close (or is not open).
  bool PumpEvents();
  bool CloseRequested() const { return closeRequested_; }
  // Told when the window loses (true) or regains (false) the input focus, as a phone app is
  // sent to the background and brought back; unset: ignored.
  std::function<void(bool paused)> onPause;

  // The screen point (canvas units, origin bottom-left) under a window pixel.
  Vector2 ToScreen(int x, int y) const;
  // The window's pixel size and position on the desktop.
  int width() const;
  int height() const;
  void Position(int* x, int* y) const;
  // The native window id of the X11 window (0 on other drivers).
  unsigned long NativeId() const;
  // The name of SDL's video driver in use ("x11", "dummy", ...).
  static std::string VideoDriver();
  // The window open now (the last one opened), or nullptr.
  static Window* Current();

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdlRenderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  // The window's GL context (SDL's handle), its stand-in for the renderer and the frame's layer.
  void* glHandle_ = nullptr;
  std::unique_ptr<gl::GlContext> gl_;
  std::unique_ptr<gl::WindowLayer> layer_;
  // Opens the GL context; false with the reason (the window is then made again without GL).
  bool OpenGl(std::string* why);
  void PresentGl(const Renderer& renderer, bool overWorld);
  int texW_ = 0, texH_ = 0;
  bool closeRequested_ = false;
  int framesShown_ = 0;
  bool sdlStarted_ = false;
};

}  // namespace quorin::engine::render
