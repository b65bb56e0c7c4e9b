// Screen capture: the picture of the screen as an Image, drawn afresh by the renderer when one is
// registered (render::Renderer::InstallScreenCapture, which the app does at start), else a blank
// (opaque black) picture of the screen size.
//
//   engine::ScreenCapture::SetScreenSize(1920, 1080);
//   engine::Image shot = engine::ScreenCapture::CaptureScreenshotAsImage();
//   engine::ScreenCapture::CaptureScreenshot(folder + "/share.png");
//
// Main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/image/Image.h"
#include "engine/image/Texture2D.h"

namespace quorin::engine {

class ScreenCapture {
 public:
  // Draws the current screen into an image of the given size.
  using RenderCallback = std::function<Image(int width, int height)>;

  static void SetScreenSize(int width, int height);  // default 1920 x 1080
  static int screenWidth();
  static int screenHeight();
  // Registers the renderer (nullptr: back to the blank picture). Returns the previous one.
  static RenderCallback SetRenderCallback(RenderCallback render);

  // The screen drawn at `width` x `height` by the renderer (a blank picture without one). A
  // camera's picture (a video's frame) holds the world and only the canvases drawn into camera
  // pictures (ui::Canvas::inCameraPictures), not the pages on the screen.
  static Image RenderImage(int width, int height, bool cameraPicture = false);
  // True while a camera's picture is drawn.
  static bool DrawingCameraPicture();
  // The screen, scaled up by `superSize` (1..4) with nearest-neighbour pixels.
  static Image CaptureScreenshotAsImage(int superSize = 1);
  static std::shared_ptr<Texture2D> CaptureScreenshotAsTexture(int superSize = 1);
  // Writes the screen as PNG (or JPEG for a .jpg path); returns the error.
  static ImageError CaptureScreenshot(const std::string& path, int superSize = 1);
  // Screen size back to the default and no renderer (tests).
  static void Reset();
};

}  // namespace quorin::engine
