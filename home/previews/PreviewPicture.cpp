/*
 * Runs a drawing callback on an in-memory cairo surface and copies the result into an image. Paint
 * makes and fills the surface; Draw reads it, converts the pixels and destroys it, and DrawPng
 * encodes what Draw returns.
 */
#include "home/previews/PreviewPicture.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>

#include "engine/render/CairoPainter.h"

namespace quorin::PreviewPicture {

namespace {

// A drawn surface (nullptr when it cannot be made); the caller destroys it.
cairo_surface_t* Paint(int width, int height, const DrawFn& draw) {
  if (width < 1 || height < 1) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    // Cairo reports failure through an error surface rather than a null pointer, and that surface
    // must be released too.
    cairo_surface_destroy(surface);
    return nullptr;
  }
  {
    cairo_t* cr = cairo_create(surface);
    engine::render::CairoPainter painter(cr, 1.0f, 1.0f);
    if (draw) draw(painter, {0, 0, static_cast<float>(width), static_cast<float>(height)});
    cairo_destroy(cr);
  }
  // Cairo requires a flush before the pixel data is read directly.
  cairo_surface_flush(surface);
  return surface;
}

}  // namespace

engine::Image Draw(int width, int height, const DrawFn& draw) {
  cairo_surface_t* surface = Paint(width, height, draw);
  if (!surface) return {};
  engine::Image out(width, height);
  const uint8_t* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  auto& px = out.pixels();
  for (int y = 0; y < height; ++y) {
    // Rows are found by the stride, which may be larger than width * 4.
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      uint32_t v = row[x];
      // ARGB32 is a native-endian 32-bit word with alpha in the top byte and colours already
      // multiplied by it. Dividing restores them, rounded to nearest: alpha 128 with a stored 64
      // gives (64 * 255 + 64) / 128 = 128. Alpha 0 has no colour to restore and gives 0.
      uint32_t a = v >> 24;
      auto un = [a](uint32_t c) {
        return static_cast<uint8_t>(a == 0 ? 0 : std::min<uint32_t>(255, (c * 255 + a / 2) / a));
      };
      uint8_t* p = &px[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
      p[0] = un((v >> 16) & 0xFF);
      p[1] = un((v >> 8) & 0xFF);
      p[2] = un(v & 0xFF);
      p[3] = static_cast<uint8_t>(a);
    }
  }
  cairo_surface_destroy(surface);
  return out;
}

std::string DrawPng(int width, int height, const DrawFn& draw) { return Draw(width, height, draw).EncodeToPNG(); }

}  // namespace quorin::PreviewPicture
