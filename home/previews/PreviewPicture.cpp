#include "home/previews/PreviewPicture.h"

#include <cairo.h>
#include <zlib.h>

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
    cairo_surface_destroy(surface);
    return nullptr;
  }
  {
    cairo_t* cr = cairo_create(surface);
    engine::render::CairoPainter painter(cr, 1.0f, 1.0f);
    if (draw) draw(painter, {0, 0, static_cast<float>(width), static_cast<float>(height)});
    cairo_destroy(cr);
  }
  cairo_surface_flush(surface);
  return surface;
}

// Straight RGBA rows of a premultiplied ARGB surface, each after a PNG filter byte ("Sub").
std::string FilteredRows(cairo_surface_t* surface, int width, int height) {
  const uint8_t* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  std::string raw(static_cast<size_t>(height) * (1 + static_cast<size_t>(width) * 4), '\0');
  auto* out = reinterpret_cast<uint8_t*>(raw.data());
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    uint8_t* o = out + static_cast<size_t>(y) * (1 + static_cast<size_t>(width) * 4);
    *o++ = 1;
    uint8_t prev[4] = {0, 0, 0, 0};
    for (int x = 0; x < width; ++x) {
      uint32_t v = row[x];
      uint32_t a = v >> 24;
      auto un = [a](uint32_t c) {
        return static_cast<uint8_t>(a == 0 ? 0 : a == 255 ? c : std::min<uint32_t>(255, (c * 255 + a / 2) / a));
      };
      uint8_t px[4] = {un((v >> 16) & 0xFF), un((v >> 8) & 0xFF), un(v & 0xFF), static_cast<uint8_t>(a)};
      for (int k = 0; k < 4; ++k) {
        *o++ = static_cast<uint8_t>(px[k] - prev[k]);
        prev[k] = px[k];
      }
    }
  }
  return raw;
}

void Chunk(std::string& png, const char* type, const std::string& body) {
  auto be32 = [&png](uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) png.push_back(static_cast<char>((v >> s) & 0xFF));
  };
  be32(static_cast<uint32_t>(body.size()));
  std::string typed = std::string(type, 4) + body;
  png += typed;
  be32(static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

}  // namespace

std::string DrawPng(int width, int height, const DrawFn& draw) {
  cairo_surface_t* surface = Paint(width, height, draw);
  if (!surface) return "";
  std::string raw = FilteredRows(surface, width, height);
  cairo_surface_destroy(surface);
  // A preview is made while a page waits: the fast end of deflate.
  uLongf packedLen = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedLen, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedLen, reinterpret_cast<const Bytef*>(raw.data()),
                static_cast<uLong>(raw.size()), 1) != Z_OK)
    return "";
  packed.resize(packedLen);
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  for (uint32_t v : {static_cast<uint32_t>(width), static_cast<uint32_t>(height)})
    for (int s = 24; s >= 0; s -= 8) ihdr.push_back(static_cast<char>((v >> s) & 0xFF));
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, adaptive filters, no interlace
  Chunk(png, "IHDR", ihdr);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", "");
  return png;
}

engine::Image Draw(int width, int height, const DrawFn& draw) {
  cairo_surface_t* surface = Paint(width, height, draw);
  if (!surface) return {};
  engine::Image out(width, height);
  const uint8_t* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  auto& px = out.pixels();
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      uint32_t v = row[x];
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

}  // namespace quorin::PreviewPicture
