#include "engine/render/RenderTexture.h"

#include <cairo.h>

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/render/CairoPainter.h"
#include "engine/render/Renderer.h"
#include "engine/render/WorldView.h"

namespace quorin::engine::render {

RenderTexture::RenderTexture(std::string name, int width, int height)
    : name_(std::move(name)), texture_(std::make_shared<Texture2D>(std::max(width, 1), std::max(height, 1))) {
  texture_->name = name_;
  if (!name_.empty()) Renderer::RegisterSprite(name_, Sprite::Create(texture_, name_));
}

RenderTexture::~RenderTexture() {
  // Only the registration this texture made goes (a later texture may have taken the name).
  if (auto s = name_.empty() ? nullptr : Renderer::FindSprite(name_); s && s->texture == texture_)
    Renderer::RegisterSprite(name_, nullptr);
}

void RenderTexture::Render(const Camera& camera, const WorldView& world, const RenderQuality& quality) {
  RenderTexture* target = camera.targetTexture.get();
  if (!target || !camera.gameObject()) return;
  const int w = target->width(), h = target->height();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return;
  }
  cairo_t* cr = cairo_create(surface);
  {
    CairoPainter painter(cr, 1, 1);
    world.Draw(painter, camera, {0, 0, static_cast<float>(w), static_cast<float>(h)}, quality);
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  // Premultiplied ARGB words to straight RGBA bytes.
  const uint8_t* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  Image& out = target->texture_->image();
  auto& px = out.pixels();
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      const uint32_t v = row[x], a = v >> 24;
      auto un = [a](uint32_t c) { return static_cast<uint8_t>(a == 0 ? 0 : std::min<uint32_t>(255, (c * 255 + a / 2) / a)); };
      uint8_t* p = &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
      p[0] = un((v >> 16) & 0xFF);
      p[1] = un((v >> 8) & 0xFF);
      p[2] = un(v & 0xFF);
      p[3] = static_cast<uint8_t>(a);
    }
  }
  cairo_surface_destroy(surface);
  target->texture_->Apply();
  ++target->renders_;
}

}  // namespace quorin::engine::render
