// Helpers for the drawing tests: a fixture with a small screen and a renderer of its size, and
// pixel probes (colour at a point, ink inside or outside a rectangle).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/AppConfig.h"
#include "engine/media/ScreenCapture.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTestSupport.h"

namespace quorin::engine::render::test {

class RenderTest : public ui::test::UiTest {
 protected:
  static constexpr int kW = 200, kH = 100;
  void SetUp() override {
    UiTest::SetUp();
    // The pictures these tests probe are those of the 2D world view; the 3D world's own tests
    // ask for it.
    AppConfig::Set("renderer", "2d");
    ui::Canvas::SetScreenSize(kW, kH);
    renderer = std::make_unique<Renderer>(kW, kH);
  }
  void TearDown() override {
    renderer.reset();
    AppConfig::Unset("renderer");
    Renderer::ClearSprites();
    Renderer::SetSpriteResolver(nullptr);
    ScreenCapture::Reset();
    ui::Canvas::SetScreenSize(1920, 1080);
    UiTest::TearDown();
  }
  Image Draw() {
    renderer->DrawFrame();
    return renderer->FrameImage();
  }
  // A child image of `color` centred at `pos` (from the parent's centre, y up).
  ui::Image* MakeImage(GameObject* parent, const std::string& name, Vector2 pos, Vector2 size, Color color) {
    auto* img = MakeRect(parent, name, pos, size)->AddComponent<ui::Image>();
    img->color = color;
    return img;
  }
  // True when a pixel is not black (something was drawn there).
  static bool Ink(Color32 c, int threshold = 40) { return c.r + c.g + c.b > threshold; }
  // Ink pixels inside and outside a rectangle of the frame (x, y from the top-left).
  static void CountInk(const Image& img, int x0, int y0, int x1, int y1, int* inside, int* outside) {
    *inside = *outside = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (Ink(img.GetPixel(x, y))) ++((x >= x0 && x < x1 && y >= y0 && y < y1) ? *inside : *outside);
  }
  std::unique_ptr<Renderer> renderer;
};

}  // namespace quorin::engine::render::test
