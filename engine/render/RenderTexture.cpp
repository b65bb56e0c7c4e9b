/*
 * Draws into a temporary cairo surface and copies the result into a Texture2D that sprites can
 * show. Create makes the texture and, if it has a name, registers it as a sprite; Release undoes
 * both. Both ways of rendering call Create themselves, draw on a new surface, and pass through
 * Store, which converts cairo's pixels to the texture's layout. A count shared by all objects
 * tracks how many currently hold a texture.
 */
#include "engine/render/RenderTexture.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>

#include "engine/Log.h"
#include "engine/render/CairoPainter.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/WorldView.h"

namespace quorin::engine::render {

namespace {
// Goes up only when Create makes a texture and down only when Release drops one, so objects
// without pixels are not counted.
int& Live() {
  static int live = 0;
  return live;
}

cairo_surface_t* NewSurface(int w, int h) {
  // Cairo reports failure through the status of the returned surface, not a null pointer. On
  // success the caller owns the surface and must destroy it.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) return surface;
  cairo_surface_destroy(surface);
  Log::Error("[RenderTexture] no surface of ", w, " x ", h);
  return nullptr;
}
}  // namespace

RenderTexture::RenderTexture(const RenderTextureDescriptor& descriptor) : desc_(descriptor) {
  // A sample count of 0 or less becomes 1. No texture is made here; that waits for Create.
  antiAliasing = std::max(1, descriptor.msaaSamples);
}

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format, bool sRGB) {
  desc_.width = width;
  desc_.height = height;
  desc_.depthBufferBits = depth;
  desc_.colorFormat = format;
  desc_.sRGB = sRGB;
}

RenderTexture::RenderTexture(std::string textureName, int width, int height) : name(std::move(textureName)) {
  // Sizes are raised to at least 1 so that Create does not refuse them. The name is already set by
  // then, so the sprite is registered at once.
  desc_.width = std::max(width, 1);
  desc_.height = std::max(height, 1);
  Create();
}

RenderTexture::~RenderTexture() { Release(); }

RenderTextureDescriptor RenderTexture::descriptor() const {
  RenderTextureDescriptor d = desc_;
  d.msaaSamples = antiAliasing;
  return d;
}

bool RenderTexture::Create() {
  // Repeated calls keep the existing texture, which lets each render call Create first without
  // losing the pixels or counting twice.
  if (texture_) return true;
  if (desc_.width < 1 || desc_.height < 1) return false;
  texture_ = std::make_shared<Texture2D>(desc_.width, desc_.height);
  texture_->name = name;
  ++Live();
  if (!name.empty()) {
    Renderer::RegisterSprite(name, Sprite::Create(texture_, name));
    registered_ = true;
  }
  return true;
}

void RenderTexture::Unregister() {
  if (!registered_) return;
  registered_ = false;
  // Only the registration this texture made goes (a later texture may have taken the name).
  if (auto s = Renderer::FindSprite(name); s && s->texture == texture_) Renderer::RegisterSprite(name, nullptr);
}

void RenderTexture::Release() {
  if (!texture_) return;
  // Must come before the reset, because Unregister compares the registered sprite's texture with
  // texture_.
  Unregister();
  // Viewers holding the old pixels keep them; the texture itself no longer does.
  texture_.reset();
  --Live();
}

// Needs texture_ to exist and the surface to have the size in desc_. It turns cairo's
// premultiplied 32-bit ARGB words into separate R, G, B, A bytes with straight alpha.
void RenderTexture::Store(cairo_surface_t* surface) {
  // Finishes pending drawing before the pixel memory is read directly.
  cairo_surface_flush(surface);
  const int w = desc_.width, h = desc_.height;
  const uint8_t* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  auto& px = texture_->image().pixels();
  for (int y = 0; y < h; ++y) {
    // Rows are found by the stride, which may be larger than w * 4; the output rows are tightly
    // packed.
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    uint8_t* out = &px[static_cast<size_t>(y) * static_cast<size_t>(w) * 4];
    for (int x = 0; x < w; ++x, out += 4) {
      const uint32_t v = row[x], a = v >> 24;
      auto un = [a](uint32_t c) {
        // Divides the alpha out with rounding: c = 64 at a = 128 gives (16320 + 64) / 128 = 128.
        // Alpha 0 is handled first to avoid dividing by zero.
        return static_cast<uint8_t>(a == 0 ? 0 : a == 255 ? c : std::min<uint32_t>(255, (c * 255 + a / 2) / a));
      };
      out[0] = un((v >> 16) & 0xFF);
      out[1] = un((v >> 8) & 0xFF);
      out[2] = un(v & 0xFF);
      out[3] = static_cast<uint8_t>(a);
    }
  }
  texture_->Apply();
  ++renders_;
}

bool RenderTexture::Render(const std::function<void(Painter&, Rect)>& draw, Color clear) {
  if (!Create()) return false;
  const int w = desc_.width, h = desc_.height;
  cairo_surface_t* surface = NewSurface(w, h);
  if (!surface) return false;
  cairo_t* cr = cairo_create(surface);
  {
    CairoPainter painter(cr, 1.0f, 1.0f);  // restores the context as it goes: before it is destroyed
    const Rect box{0, 0, static_cast<float>(w), static_cast<float>(h)};
    // A new image surface starts fully transparent, so a clear colour with zero alpha needs no
    // fill. Nothing of the previous picture remains either way.
    if (clear.a > 0) painter.FillRoundedRect(box, 0, clear);
    if (draw) draw(painter, box);
  }
  cairo_destroy(cr);
  Store(surface);
  cairo_surface_destroy(surface);
  return true;
}

void RenderTexture::Render(const Camera& camera, const WorldView& world, const RenderQuality& quality) {
  Render(camera, world, quality, nullptr);
}

void RenderTexture::Render(const Camera& camera, const WorldView& world, const RenderQuality& quality,
                           const WorldPicture& drawWorld) {
  // The picture goes to the camera's target texture, and without a target nothing is drawn.
  RenderTexture* target = camera.targetTexture.get();
  if (!target || !camera.gameObject() || !target->Create()) return;
  const int w = target->width(), h = target->height();
  cairo_surface_t* surface = NewSurface(w, h);
  if (!surface) return;
  bool drawn = false;
  if (drawWorld) {
    // drawWorld writes straight into the surface's memory, so cairo must flush before it and be
    // told afterwards that the pixels changed.
    cairo_surface_flush(surface);
    drawn = drawWorld(cairo_image_surface_get_data(surface), w, h, cairo_image_surface_get_stride(surface));
    cairo_surface_mark_dirty(surface);
  }
  cairo_t* cr = cairo_create(surface);
  {
    CairoPainter painter(cr, 1, 1);
    Rect box{0, 0, static_cast<float>(w), static_cast<float>(h)};
    // When the callback has drawn the world, only the overlay pass follows; without a callback, or
    // when it returns false, the painter draws the world itself.
    if (drawn)
      world.DrawOver(painter, camera, box, quality, false);
    else
      world.Draw(painter, camera, box, quality);
  }
  cairo_destroy(cr);
  target->Store(surface);
  cairo_surface_destroy(surface);
}

bool RenderTexture::CopyTexture(const RenderTexture& src, RenderTexture& dst) {
  // Checked before dst.Create, so a mismatch or an empty source leaves dst without a new texture.
  if (!src.texture_ || src.width() != dst.width() || src.height() != dst.height() || src.format() != dst.format())
    return false;
  if (!dst.Create()) return false;
  // Assigns into dst's own Texture2D, so sprites already showing it keep the same texture object.
  dst.texture_->image().pixels() = src.texture_->image().pixels();
  dst.texture_->Apply();
  return true;
}

int RenderTexture::LiveCount() { return Live(); }

}  // namespace quorin::engine::render
