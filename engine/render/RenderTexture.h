// A render texture: a picture a camera draws into instead of the screen, with the format, depth,
// colour space, anti-aliasing, wrap and filter settings of a graphics-side texture, and the
// device copy from one render texture into another. Its pixels are a Texture2D; a texture made
// with a name is registered under it, so a raw image whose `texture` is that name shows what was
// drawn last (without a renderer, in headless runs, a camera's picture stays clear).
//
//   auto target = std::make_shared<render::RenderTexture>(320, 180, 24);
//   target->Render([&](render::Painter& p, engine::Rect box) { map->OnPaint(p, box); });
//   render::RenderTexture copy(target->descriptor());
//   render::RenderTexture::CopyTexture(*target, copy);    // pixels copied, none read back
//
//   camera->targetTexture = std::make_shared<render::RenderTexture>("MiniMapCamera", 812, 375);
//   rawImage->texture = camera->targetTexture->name;      // the renderer draws the camera into it
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/image/Texture2D.h"
#include "engine/render/Painter.h"
#include "engine/render/RenderQuality.h"

typedef struct _cairo_surface cairo_surface_t;

namespace quorin::engine::render {

class Camera;
class WorldView;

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
  // A clear picture of `width` x `height` pixels (at least 1 x 1), made at once and shown under
  // `name`.
  RenderTexture(std::string name, int width, int height);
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
  // Frees the pixels (and the name's registration); the texture may be created again.
  void Release();
  // The pixels as a texture (nullptr while not created).
  const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  // Times something drew into it.
  int renders() const { return renders_; }

  // Draws into the texture: cleared to `clear`, then painted by `draw` into (0, 0, width,
  // height). False when the texture cannot be made.
  bool Render(const std::function<void(Painter&, Rect box)>& draw, Color clear = {0, 0, 0, 0});
  // Draws `world` as `camera` sees it into the camera's target texture (nothing when it has none).
  static void Render(const Camera& camera, const WorldView& world, const RenderQuality& quality = {});
  // The same with the world's picture drawn by `drawWorld` (ARGB words, width, height, stride in
  // bytes; false when it could not draw, and the 2D view is drawn), the world's overlay over it.
  using WorldPicture = std::function<bool(uint8_t* argb, int width, int height, int stride)>;
  static void Render(const Camera& camera, const WorldView& world, const RenderQuality& quality,
                     const WorldPicture& drawWorld);

  // Copies the pixels of `src` into `dst` of the same size and format (creating `dst` when
  // needed); false, with `dst` unchanged, when they differ or `src` has no pixels.
  static bool CopyTexture(const RenderTexture& src, RenderTexture& dst);
  // Render textures whose pixels exist now (created and not released).
  static int LiveCount();

 private:
  // Takes a drawn surface's pixels (premultiplied ARGB) as the texture's straight RGBA.
  void Store(cairo_surface_t* surface);
  void Unregister();

  RenderTextureDescriptor desc_;
  std::shared_ptr<Texture2D> texture_;
  bool registered_ = false;
  int renders_ = 0;
};

}  // namespace quorin::engine::render
