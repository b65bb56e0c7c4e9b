/*
 * Turns tile bytes into pictures or height grids and reads heights back between the samples.
 * DecodeHeightTile runs the bytes through DecodeTileImage first, so both kinds of tile pass the
 * same limits. Results are built in locals and moved to the caller as the last step, so a refused
 * tile leaves the caller's object as it was.
 */
#include "engine/maptiles/TileDecoder.h"

#include <algorithm>
#include <cmath>

namespace quorin::engine::maptiles {

float HeightGrid::At(double u, double v) const {
  if (Empty()) return 0;
  // Samples sit at pixel centres, hence the half. With a width of 256, u = 0.5 gives 127.5,
  // halfway between columns 127 and 128; u = 0 gives -0.5, which the clamps below turn into column
  // 0 with weight 0.
  const double fx = std::clamp(u, 0.0, 1.0) * width - 0.5, fy = std::clamp(v, 0.0, 1.0) * height - 0.5;
  const int x0 = std::clamp(static_cast<int>(std::floor(fx)), 0, width - 1);
  const int y0 = std::clamp(static_cast<int>(std::floor(fy)), 0, height - 1);
  const int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
  const float tx = static_cast<float>(std::clamp(fx - x0, 0.0, 1.0));
  const float ty = static_cast<float>(std::clamp(fy - y0, 0.0, 1.0));
  auto h = [&](int x, int y) { return metres[static_cast<size_t>(y) * width + x]; };
  const float top = h(x0, y0) + (h(x1, y0) - h(x0, y0)) * tx;
  const float bottom = h(x0, y1) + (h(x1, y1) - h(x0, y1)) * tx;
  return top + (bottom - top) * ty;
}

std::string DecodeTileImage(std::string_view bytes, Image& out) {
  if (bytes.empty()) return "empty tile";
  if (bytes.size() > kMaxTileBytes) return "tile too large";
  int w = 0, h = 0;
  // The size is read from the header first, so a small file that claims a huge picture is refused
  // before its pixels are decoded.
  if (Image::ReadSize(bytes, w, h) != ImageError::None) return "not a picture";
  if (w <= 0 || h <= 0 || w > kMaxTileEdge || h > kMaxTileEdge) return "tile picture of a bad size";
  Image img;
  if (ImageError e = Image::Decode(bytes, img); e != ImageError::None) return ToString(e);
  if (img.width() != w || img.height() != h) return "tile picture of a bad size";
  out = std::move(img);
  return {};
}

std::string DecodeHeightTile(std::string_view bytes, HeightGrid& out) {
  Image img;
  if (std::string err = DecodeTileImage(bytes, img); !err.empty()) return err;
  HeightGrid g;
  g.width = img.width();
  g.height = img.height();
  g.metres.resize(static_cast<size_t>(g.width) * g.height);
  const auto& px = img.pixels();
  for (size_t i = 0; i < g.metres.size(); ++i) {
    // Pixels take four bytes, of which the fourth is ignored. The colour 128, 100, 128 gives 32768
    // + 100 + 0.5 - 32768 = 100.5 metres.
    const uint8_t* p = &px[i * 4];
    g.metres[i] = static_cast<float>(p[0] * 256.0 + p[1] + p[2] / 256.0 - 32768.0);
  }
  out = std::move(g);
  return {};
}

Color32 EncodeHeight(double metres) {
  const double v = std::clamp(metres + 32768.0, 0.0, 65535.99);
  const int whole = static_cast<int>(std::floor(v));
  // A fraction just under 1 rounds to 256, which would wrap to 0 in a byte and lose almost a
  // metre; it is held at 255.
  const int frac = std::clamp(static_cast<int>(std::lround((v - whole) * 256)), 0, 255);
  return {static_cast<uint8_t>(whole >> 8), static_cast<uint8_t>(whole & 255), static_cast<uint8_t>(frac), 255};
}

}  // namespace quorin::engine::maptiles
