// Decoding of downloaded map tiles: a picture tile (PNG or JPEG through stb) and a height tile
// (a PNG whose colours carry metres: (R x 256 + G + B / 256) - 32768). Tiles are outside input:
// the bytes, the picture's size and the decoded pixels are bounded before anything is kept.
//
//   engine::Image picture;
//   if (std::string err = maptiles::DecodeTileImage(reply.body, picture); !err.empty()) Fail(err);
//   maptiles::HeightGrid heights;
//   maptiles::DecodeHeightTile(reply.body, heights);
//
// Any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/image/Image.h"

namespace quorin::engine::maptiles {

inline constexpr size_t kMaxTileBytes = 2u << 20;
inline constexpr int kMaxTileEdge = 1024;

// Heights of a tile in metres, row by row from its north-west corner.
struct HeightGrid {
  int width = 0, height = 0;
  std::vector<float> metres;
  bool Empty() const { return width == 0 || height == 0; }
  // Bilinear height at (u, v) in 0..1 across the tile (clamped).
  float At(double u, double v) const;
};

// Decodes a picture tile; empty on success, else why it was refused (`out` unchanged).
std::string DecodeTileImage(std::string_view bytes, Image& out);
// Decodes a height tile; empty on success, else why it was refused (`out` unchanged).
std::string DecodeHeightTile(std::string_view bytes, HeightGrid& out);
// The colour a height tile stores for `metres` (tests and the local tile server).
Color32 EncodeHeight(double metres);

}  // namespace quorin::engine::maptiles
