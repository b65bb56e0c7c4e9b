#include "engine/render/Window.h"

#include <epoxy/gl.h>

#include <cstdlib>

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/WindowLayer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Keyboard.h"
#include "engine/web/WebView.h"

// After the engine's headers: the window system's headers define names such as None.
#include <SDL.h>
#include <SDL_syswm.h>

namespace quorin::engine::render {
namespace {

// The engine's key for an SDL key; the empty key for keys the app does not use.
ui::KeyCode KeyOf(SDL_Keycode k) {
  using ui::KeyCode;
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
  switch (k) {
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_RETURN: return KeyCode::Return;
    case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_MENU: return KeyCode::Menu;
    case SDLK_BACKQUOTE: return KeyCode::BackQuote;
    case SDLK_HOME: return KeyCode::Home;
    case SDLK_END: return KeyCode::End;
    case SDLK_PAGEUP: return KeyCode::PageUp;
    case SDLK_PAGEDOWN: return KeyCode::PageDown;
    case SDLK_F1: return KeyCode::F1;
    default: return KeyCode{};  // none (the window headers define None)
  }
}

Window* openWindow = nullptr;  // the open window (main thread)

}  // namespace

Window::Window() = default;
Window::~Window() { Close(); }

Window* Window::Current() { return openWindow; }

bool Window::Open(const std::string& title, int width, int height, std::string* error) {
  if (window_) return true;
  // Without a chosen driver SDL falls back to drawing off screen, which nobody would see.
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  bool desktop = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  if ((!chosen || !*chosen) && !desktop) {
    if (error) *error = "no display for the window (DISPLAY is not set)";
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = std::string("no display for the window (") + SDL_GetError() + ")";
    return false;
  }
  sdlStarted_ = true;
  if ((!chosen || !*chosen) && VideoDriver() == "offscreen") {
    if (error) *error = "no display for the window (only off-screen drawing is available)";
    Close();
    return false;
  }
  const bool wantGl = AppConfig::GetString("renderer") != "2d";
  if (wantGl) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The headless context is made first and kept for the run (pictures can be drawn without the
    // window, and it keeps the GL driver both use loaded: SDL unloads its GL library with the
    // window, and the driver keeps memory it never gives back each time it is unloaded).
    gl::GlContext::Headless();
    // The window system refuses a context of its own (SDL makes one to look at GL already while
    // it opens a GL window) while a headless one is current.
    gl::GlContext::ReleaseCurrent();
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                               SDL_WINDOW_SHOWN | SDL_WINDOW_OPENGL);
    std::string why = window_ ? "" : std::string("no OpenGL window: ") + SDL_GetError();
    if (window_ && !OpenGl(&why)) {
      SDL_DestroyWindow(window_);  // its visual was chosen for GL: made again plainly
      window_ = nullptr;
    }
    if (gl_) {
      Log::Info("[Window] OpenGL context (", gl_->rendererName(), "): the 3D world is drawn straight into the window");
      closeRequested_ = false;
      SDL_StartTextInput();
      Log::Info("[Window] opened ", width, "x", height, " on ", VideoDriver());
      openWindow = this;
      return true;
    }
    Log::Info("[Window] no OpenGL context for the window (", why, "): frames are drawn off screen and shown");
  } else {
    Log::Info("[Window] renderer=2d: the window shows the frames as pictures, without OpenGL");
  }
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                             SDL_WINDOW_SHOWN);
  if (!window_) {
    if (error) *error = std::string("the window did not open (") + SDL_GetError() + ")";
    Close();
    return false;
  }
  // The frames are drawn in software and shown through the window system's own framebuffer:
  // without this SDL opens a hidden GL window and context at every start only to choose how to
  // show them (and the GL driver it loads keeps memory it never gives back when unloaded).
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!sdlRenderer_) {
    if (error) *error = std::string("the window cannot draw (") + SDL_GetError() + ")";
    Close();
    return false;
  }
  closeRequested_ = false;
  SDL_StartTextInput();  // typed text arrives as UTF-8 text events
  Log::Info("[Window] opened ", width, "x", height, " on ", VideoDriver());
  openWindow = this;
  return true;
}

bool Window::OpenGl(std::string* why) {
  gl::GlContext::ReleaseCurrent();
  SDL_GLContext handle = SDL_GL_CreateContext(window_);
  if (!handle) {
    *why = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    return false;
  }
  if (epoxy_gl_version() < 33) {
    *why = "OpenGL below 3.3";
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(handle);
    return false;
  }
  SDL_GL_SetSwapInterval(0);  // the app paces its frames itself
  const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  glHandle_ = handle;
  SDL_Window* w = window_;
  gl_ = gl::GlContext::ForWindow(name ? name : "unknown",
                                 [w, handle](bool current) { return SDL_GL_MakeCurrent(w, current ? handle : nullptr) == 0; });
  layer_ = std::make_unique<gl::WindowLayer>();
  return true;
}

void Window::Close() {
  if (gl_) {
    // The layer's objects go in their context, then those the renderers made there (the
    // context tells them as it goes), then the context.
    gl_->MakeCurrent();
    layer_.reset();
    gl_.reset();
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(glHandle_));
    glHandle_ = nullptr;
  }
  if (openWindow == this) openWindow = nullptr;
  if (texture_) SDL_DestroyTexture(texture_);
  if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  sdlRenderer_ = nullptr;
  window_ = nullptr;
  if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  sdlStarted_ = false;
}

void Window::DrawAndPresent(Renderer& renderer) {
  if (!window_) return;
  if (gl_ && gl_->MakeCurrent()) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    renderer.DrawFrameOver({gl_.get(), 0, w, h});
    PresentGl(renderer, renderer.frameOverWorld());
    return;
  }
  renderer.DrawFrame();
  Present(renderer);
}

void Window::PresentGl(const Renderer& renderer, bool overWorld) {
  if (!gl_->MakeCurrent()) return;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  if (!layer_->Draw(renderer.data(), renderer.width(), renderer.height(), renderer.stride(), w, h, overWorld)) {
    static bool told = false;
    if (!told) Log::Warning("[Window] the frame cannot be put on the window through OpenGL");
    told = true;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  SDL_GL_SwapWindow(window_);
  ++framesShown_;
}

void Window::Present(const Renderer& renderer) {
  if (!window_) return;
  if (gl_) {  // the whole frame, as a picture
    PresentGl(renderer, false);
    return;
  }
  if (!texture_ || texW_ != renderer.width() || texH_ != renderer.height()) {
    if (texture_) SDL_DestroyTexture(texture_);
    texW_ = renderer.width();
    texH_ = renderer.height();
    texture_ = SDL_CreateTexture(sdlRenderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, texW_, texH_);
    if (!texture_) return;
  }
  SDL_UpdateTexture(texture_, nullptr, renderer.data(), renderer.stride());
  SDL_RenderClear(sdlRenderer_);
  SDL_RenderCopy(sdlRenderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(sdlRenderer_);
  ++framesShown_;
}

Vector2 Window::ToScreen(int x, int y) const {
  Rect s = ui::Canvas::ScreenRect();
  float w = static_cast<float>(std::max(1, width())), h = static_cast<float>(std::max(1, height()));
  return {(static_cast<float>(x) + 0.5f) * s.width / w, s.height - (static_cast<float>(y) + 0.5f) * s.height / h};
}

int Window::width() const {
  int w = 0;
  if (window_) SDL_GetWindowSize(window_, &w, nullptr);
  return w;
}

int Window::height() const {
  int h = 0;
  if (window_) SDL_GetWindowSize(window_, nullptr, &h);
  return h;
}

void Window::Position(int* x, int* y) const {
  *x = *y = 0;
  if (window_) SDL_GetWindowPosition(window_, x, y);
}

unsigned long Window::NativeId() const {
  if (!window_) return 0;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window_, &info)) return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem == SDL_SYSWM_X11) return static_cast<unsigned long>(info.info.x11.window);
#endif
  return 0;
}

std::string Window::VideoDriver() {
  const char* d = SDL_GetCurrentVideoDriver();
  return d ? d : "";
}

bool Window::PumpEvents() {
  if (!window_) return false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: closeRequested_ = true; break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) closeRequested_ = true;
        else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && onPause) onPause(true);
        else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && onPause) onPause(false);
        break;
      case SDL_MOUSEMOTION: ui::EventSystem::PointerHeldMove(ToScreen(e.motion.x, e.motion.y)); break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) ui::EventSystem::PointerDown(ToScreen(e.button.x, e.button.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT) ui::EventSystem::PointerUp(ToScreen(e.button.x, e.button.y));
        break;
      case SDL_KEYDOWN:
        // A web page over the app takes the back key, as the phone's web view does.
        if (e.key.keysym.sym == SDLK_ESCAPE && e.key.repeat == 0 && web::WebView::TakeBackKey()) break;
        if (ui::KeyCode k = KeyOf(e.key.keysym.sym); k != ui::KeyCode{}) ui::Keyboard::KeyDown(k, e.key.repeat != 0);
        break;
      case SDL_KEYUP:
        if (ui::KeyCode k = KeyOf(e.key.keysym.sym); k != ui::KeyCode{}) ui::Keyboard::KeyUp(k);
        break;
      case SDL_TEXTINPUT: ui::Keyboard::Text(e.text.text); break;
      case SDL_TEXTEDITING: ui::Keyboard::Editing(e.edit.text, e.edit.start); break;
      case SDL_MOUSEWHEEL: {
        int mx = 0, my = 0;
        SDL_GetMouseState(&mx, &my);
        ui::EventSystem::Scroll(ToScreen(mx, my), {static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)});
        break;
      }
      default: break;
    }
  }
  return !closeRequested_;
}

}  // namespace quorin::engine::render
