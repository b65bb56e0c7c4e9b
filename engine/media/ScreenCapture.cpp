/*
 * Draws a picture on demand through the registered renderer and falls back to opaque black when
 * there is none or its picture has the wrong size. The screenshot calls all go through
 * CaptureScreenshotAsImage, which draws at the stored screen size and then enlarges the result,
 * while RenderImage takes its size from the caller and leaves the stored one alone. Screen size,
 * renderer and camera-picture flag are file-wide state without locks.
 */
#include "engine/media/ScreenCapture.h"

#include <algorithm>
#include <utility>

#include "engine/Log.h"

namespace quorin::engine {
namespace {
int screenW = 1920;
int screenH = 1080;
// Built on first use, so a renderer registered during another file's static initialization finds
// it ready.
ScreenCapture::RenderCallback& Renderer() {
  static ScreenCapture::RenderCallback r;
  return r;
}

Image Upscale(const Image& src, int factor) {
  if (factor <= 1 || src.Empty()) return src;
  Image out(src.width() * factor, src.height() * factor);
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) out.SetPixel(x, y, src.GetPixel(x / factor, y / factor));
  return out;
}
}  // namespace

void ScreenCapture::SetScreenSize(int width, int height) {
  screenW = std::clamp(width, 1, 16384);
  screenH = std::clamp(height, 1, 16384);
}

int ScreenCapture::screenWidth() { return screenW; }
int ScreenCapture::screenHeight() { return screenH; }

ScreenCapture::RenderCallback ScreenCapture::SetRenderCallback(RenderCallback render) {
  auto old = std::move(Renderer());
  Renderer() = std::move(render);
  return old;
}

Image ScreenCapture::CaptureScreenshotAsImage(int superSize) {
  superSize = std::clamp(superSize, 1, 4);
  Image shot;
  // Calls a copy, so a renderer that replaces or clears the registration while drawing does not
  // destroy the function being run.
  if (auto render = Renderer()) {
    shot = render(screenW, screenH);
    if (shot.width() != screenW || shot.height() != screenH) {
      Log::Warning("[Capture] renderer gave ", shot.width(), "x", shot.height(), " for a ", screenW, "x", screenH,
                   " screen; using a blank picture");
      shot = Image();
    }
  }
  if (shot.Empty()) shot = Image(screenW, screenH, Color32{0, 0, 0, 255});
  return Upscale(shot, superSize);
}

namespace {
bool cameraPictureNow = false;
}

bool ScreenCapture::DrawingCameraPicture() { return cameraPictureNow; }

Image ScreenCapture::RenderImage(int width, int height, bool cameraPicture) {
  Image shot;
  if (auto render = Renderer()) {
    // The old value is put back afterwards, not false, so a picture drawn inside another leaves
    // the outer one's flag intact.
    const bool was = std::exchange(cameraPictureNow, cameraPicture);
    shot = render(width, height);
    cameraPictureNow = was;
  }
  // Also covers the case without a renderer; unlike the screenshot path, a wrong size is not
  // logged here.
  if (shot.width() != width || shot.height() != height) shot = Image(width, height, Color32{0, 0, 0, 255});
  return shot;
}

std::shared_ptr<Texture2D> ScreenCapture::CaptureScreenshotAsTexture(int superSize) {
  return std::make_shared<Texture2D>(CaptureScreenshotAsImage(superSize), "Screenshot");
}

ImageError ScreenCapture::CaptureScreenshot(const std::string& path, int superSize) {
  ImageError e = CaptureScreenshotAsImage(superSize).SaveFile(path);
  if (e != ImageError::None) Log::Error("[Capture] could not write ", path, ": ", ToString(e));
  return e;
}

void ScreenCapture::Reset() {
  screenW = 1920;
  screenH = 1080;
  Renderer() = nullptr;
}

}  // namespace quorin::engine
