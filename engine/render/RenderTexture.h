// A render texture: a picture a camera draws into instead of the screen, with the format, depth,
// colour space, anti-aliasing, wrap and filter settings of a graphics-side texture, and the
// device copy from one render texture into another. Its pixels are a Texture2D that UI raw
// images show once the texture is registered under a name (Renderer::RegisterSprite).
//
//   auto target = std::make_shared<render::RenderTexture>(320, 180, 24);
//   target->Render([&](render::Painter& p, engine::Rect box) { map->OnPaint(p, box); });
//   render::RenderTexture copy(target->descriptor());
//   render::RenderTexture::CopyTexture(*target, copy);    // pixels copied, none read back
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/image/Texture2D.h"
#include "engine/render/Painter.h"

namespace quorin::engine::render {

enum class RenderTextureFormat { ARGB32, RGB565, ARGBHalf };
enum class TextureWrapMode { Repeat, Clamp, Mirror };
enum class FilterMode { Point, Bilinear, Trilinear };

// What a render texture is made of.
struct RenderTextureDescriptor {
  int width = 0, height = 0;
  int depthBufferBits = 24;
  RenderTextureFormat colorFormat = RenderTextureFormat::ARGB32;
  bool sRGB = false;
  int msaaSamples = 1;
};

class RenderTexture {
 public:
  explicit RenderTexture(const RenderTextureDescriptor& descriptor);
  RenderTexture(int width, int height, int depth, RenderTextureFormat format = RenderTextureFormat::ARGB32,
                bool sRGB = false);
  ~RenderTexture();
  RenderTexture(const RenderTexture&) = delete;
  RenderTexture& operator=(const RenderTexture&) = delete;

  int width() const { return desc_.width; }
  int height() const { return desc_.height; }
  int depth() const { return desc_.depthBufferBits; }
  RenderTextureFormat format() const { return desc_.colorFormat; }
  bool sRGB() const { return desc_.sRGB; }
  RenderTextureDescriptor descriptor() const;

  int antiAliasing = 1;
  TextureWrapMode wrapMode = TextureWrapMode::Clamp;
  FilterMode filterMode = FilterMode::Bilinear;
  std::string name;

  // Makes the pixels (all clear); false for a size below 1. Drawing and copying create it.
  bool Create();
  bool IsCreated() const { return texture_ != nullptr; }
  // Frees the pixels; the texture may be created again.
  void Release();
  // The pixels as a texture (nullptr while not created).
  const std::shared_ptr<Texture2D>& texture() const { return texture_; }

  // Draws into the texture: cleared to `clear`, then painted by `draw` into (0, 0, width,
  // height). False when the texture cannot be made.
  bool Render(const std::function<void(Painter&, Rect box)>& draw, Color clear = {0, 0, 0, 0});

  // Copies the pixels of `src` into `dst` of the same size and format (creating `dst` when
  // needed); false, with `dst` unchanged, when they differ or `src` has no pixels.
  static bool CopyTexture(const RenderTexture& src, RenderTexture& dst);
  // Render textures whose pixels exist now (created and not released).
  static int LiveCount();

 private:
  RenderTextureDescriptor desc_;
  std::shared_ptr<Texture2D> texture_;
};

}  // namespace quorin::engine::render
