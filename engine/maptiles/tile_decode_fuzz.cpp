// Fuzz target: downloaded map tiles (pictures and height tiles) decode or are refused, never
// crash or take more than the bounded memory.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/maptiles/TileDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  quorin::engine::Image img;
  quorin::engine::maptiles::DecodeTileImage(bytes, img);
  quorin::engine::maptiles::HeightGrid g;
  if (quorin::engine::maptiles::DecodeHeightTile(bytes, g).empty() && !g.Empty()) (void)g.At(0.5, 0.5);
  return 0;
}
