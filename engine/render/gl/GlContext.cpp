#include "engine/render/gl/GlContext.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <map>
#include <memory>
#include <utility>

#include "engine/Log.h"

namespace quorin::engine::render::gl {
namespace {
int g_live = 0;
GlContext* g_window = nullptr;   // the window's context while it lives
GlContext* g_current = nullptr;  // the context made current last through this class

std::string& Failure() {
  static std::string why;
  return why;
}
std::map<int, std::function<void(GlContext*)>>& GoingListeners() {
  static std::map<int, std::function<void(GlContext*)>> listeners;
  return listeners;
}
}  // namespace

int LiveObjects() { return g_live; }
void CountCreated(int n) { g_live += n; }
void CountDeleted(int n) { g_live -= n; }

const std::string& GlContext::FailureReason() { return Failure(); }

GlContext* GlContext::Shared() { return g_window ? g_window : Headless(); }

std::unique_ptr<GlContext> GlContext::ForWindow(std::string rendererName, std::function<bool(bool)> makeCurrent) {
  auto made = std::unique_ptr<GlContext>(new GlContext());
  made->renderer_ = std::move(rendererName);
  made->windowCurrent_ = std::move(makeCurrent);
  g_current = made.get();  // the window system made it current
  g_window = made.get();
  return made;
}

void GlContext::ReleaseCurrent() {
  if (g_current) g_current->Release();
  g_current = nullptr;
}

int GlContext::AddGoingListener(std::function<void(GlContext*)> listener) {
  static int next = 0;
  GoingListeners()[++next] = std::move(listener);
  return next;
}

void GlContext::RemoveGoingListener(int id) { GoingListeners().erase(id); }

void GlContext::Release() {
  if (windowCurrent_) windowCurrent_(false);
  else if (display_)
    eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

GlContext* GlContext::Headless() {
  // Kept for the whole run: renderers freed late at exit still free their objects in it.
  static GlContext* ctx = nullptr;
  static bool tried = false;
  if (tried) return ctx;
  tried = true;
  auto made = std::unique_ptr<GlContext>(new GlContext());
  std::string why;
  if (made->Init(&why)) {
    ctx = made.release();
    Log::Info("[GL] 3D world drawn through OpenGL (", ctx->renderer_, ")");
  } else {
    Failure() = why;
    Log::Warning("[GL] no OpenGL context (", why, "): the world is drawn in 2D");
  }
  return ctx;
}

bool GlContext::Init(std::string* why) {
  // Asking for a client extension string without a display fails on EGL 1.4 without client
  // extensions: then there is no platform to choose.
  const char* ext = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!ext) {
    *why = "EGL not available";
    return false;
  }
  EGLDisplay dpy = EGL_NO_DISPLAY;
  if (std::strstr(ext, "EGL_MESA_platform_surfaceless")) {
    if (std::strstr(ext, "EGL_EXT_platform_base"))
      dpy = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    else
      dpy = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  }
  if (dpy == EGL_NO_DISPLAY) {
    *why = "no surfaceless EGL platform";
    return false;
  }
  EGLint major = 0, minor = 0;
  if (!eglInitialize(dpy, &major, &minor)) {
    *why = "eglInitialize failed";
    return false;
  }
  display_ = dpy;
  if (!eglBindAPI(EGL_OPENGL_API)) {
    *why = "desktop OpenGL not offered by EGL";
    return false;
  }
  const EGLint configAttrs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // Surfaceless contexts need no config at all where the extension says so.
  bool noConfig = std::strstr(eglQueryString(dpy, EGL_EXTENSIONS), "EGL_KHR_no_config_context") != nullptr;
  if (!noConfig && (!eglChooseConfig(dpy, configAttrs, &config, 1, &count) || count < 1)) {
    *why = "no EGL config for OpenGL";
    return false;
  }
  const EGLint ctxAttrs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
                             EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  EGLContext c = eglCreateContext(dpy, noConfig ? EGL_NO_CONFIG_KHR : config, EGL_NO_CONTEXT, ctxAttrs);
  if (c == EGL_NO_CONTEXT) {
    *why = "no OpenGL 3.3 core context";
    return false;
  }
  context_ = c;
  ReleaseCurrent();
  if (!eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, c)) {
    *why = "surfaceless context cannot be made current";
    return false;
  }
  g_current = this;
  if (epoxy_gl_version() < 33) {
    *why = "OpenGL below 3.3";
    return false;
  }
  const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  renderer_ = name ? name : "unknown";
  return true;
}

bool GlContext::MakeCurrent() {
  if (g_current && g_current != this) g_current->Release();
  g_current = nullptr;
  bool ok = windowCurrent_ ? windowCurrent_(true)
                           : eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE,
                                            static_cast<EGLContext>(context_)) == EGL_TRUE;
  if (ok) g_current = this;
  return ok;
}

GlContext::~GlContext() {
  if (windowCurrent_) {
    // What was made in it goes first, while it is current; then the headless context draws.
    if (MakeCurrent()) {
      auto listeners = GoingListeners();  // a listener may remove itself
      for (auto& [id, tell] : listeners) tell(this);
    }
    Release();
    if (g_current == this) g_current = nullptr;
    if (g_window == this) g_window = nullptr;
    return;
  }
  if (g_current == this) g_current = nullptr;
  if (!display_) return;
  auto dpy = static_cast<EGLDisplay>(display_);
  eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (context_) eglDestroyContext(dpy, static_cast<EGLContext>(context_));
  eglTerminate(dpy);
}

FrameBuffer::~FrameBuffer() { Free(); }

void FrameBuffer::Free() {
  int n = 0;
  for (unsigned* rb : {&colour_, &depth_, &resolveColour_})
    if (*rb) glDeleteRenderbuffers(1, rb), *rb = 0, ++n;
  for (unsigned* fb : {&fbo_, &resolveFbo_})
    if (*fb) glDeleteFramebuffers(1, fb), *fb = 0, ++n;
  CountDeleted(n);
  width_ = height_ = 0;
}

bool FrameBuffer::Bind(int width, int height, int samples) {
  if (width != width_ || height != height_ || samples != samples_ || !fbo_) {
    Free();
    width_ = width, height_ = height, samples_ = samples;
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &colour_);
    glGenRenderbuffers(1, &depth_);
    CountCreated(3);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (samples > 0) {
      glGenFramebuffers(1, &resolveFbo_);
      glGenRenderbuffers(1, &resolveColour_);
      CountCreated(2);
      glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
      glBindRenderbuffer(GL_RENDERBUFFER, resolveColour_);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColour_);
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Log::Warning("[GL] off-screen frame ", width, "x", height, " incomplete");
    return false;
  }
  glViewport(0, 0, width, height);
  return true;
}

namespace {
// One row of RGBA bytes as the frame's opaque 0xAARRGGBB words (red and blue change places,
// alpha is one): blending leaves the buffer's own alpha at a² + (1 - a) under a shadow, which a
// premultiplied frame would take for a lighter colour. `from` may be `to`.
void RgbaToOpaqueArgb(const uint8_t* from, uint8_t* to, int width) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i ga = _mm_set1_epi32(static_cast<int>(0xFF00FF00u)), rb = _mm_set1_epi32(0x00FF00FF);
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; x + 4 <= width; x += 4) {
    __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x * 4));
    __m128i swapped = _mm_and_si128(w, rb);  // 0x00BB00RR
    swapped = _mm_or_si128(_mm_slli_epi32(swapped, 16), _mm_srli_epi32(swapped, 16));
    w = _mm_or_si128(_mm_or_si128(_mm_and_si128(w, ga), swapped), alpha);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x * 4), w);
  }
#endif
  for (; x < width; ++x) {
    uint32_t w;
    std::memcpy(&w, from + x * 4, 4);
    w = 0xFF000000u | (w & 0x0000FF00u) | ((w & 0xFFu) << 16) | ((w >> 16) & 0xFFu);
    std::memcpy(to + x * 4, &w, 4);
  }
}
}  // namespace

void FrameBuffer::ReadArgb(uint8_t* out, int stride, bool drawnAsArgb) {
  unsigned from = fbo_;
  if (resolveFbo_) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    from = resolveFbo_;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  const size_t row = static_cast<size_t>(width_) * 4;
  // The rows are read as the buffer holds them (RGBA bytes, a copy on the software rasteriser,
  // where asking for the frame's own BGRA words is a conversion twice as slow as this) and
  // turned into the frame's words after. GL's first row is the bottom one: where the driver
  // hands the rows over top first, they go straight into the frame; otherwise through a buffer
  // of their own, turned over.
  static const bool topFirst = epoxy_has_gl_extension("GL_MESA_pack_invert");
  if (topFirst && stride % 4 == 0 && static_cast<size_t>(stride) >= row) {
    glPixelStorei(GL_PACK_ROW_LENGTH, stride / 4);
    glPixelStorei(GL_PACK_INVERT_MESA, GL_TRUE);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out);
    glPixelStorei(GL_PACK_INVERT_MESA, GL_FALSE);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    for (int y = 0; y < height_ && !drawnAsArgb; ++y) {
      uint8_t* to = out + static_cast<size_t>(y) * static_cast<size_t>(stride);
      RgbaToOpaqueArgb(to, to, width_);
    }
  } else {
    rows_.resize(row * static_cast<size_t>(height_));
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rows_.data());
    for (int y = 0; y < height_; ++y) {
      const uint8_t* from = rows_.data() + static_cast<size_t>(height_ - 1 - y) * row;
      uint8_t* to = out + static_cast<size_t>(y) * static_cast<size_t>(stride);
      if (drawnAsArgb) std::memcpy(to, from, row);
      else RgbaToOpaqueArgb(from, to, width_);
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
}

}  // namespace quorin::engine::render::gl
