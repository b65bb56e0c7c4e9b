// Feeds arbitrary bytes to the picture decoder; it must return an error, never crash or leak.
#include <cstddef>
#include <cstdint>

#include "engine/image/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using quorin::engine::Image;
  static bool once = [] {
    Image::SetMaxDecodePixels(4096 * 4096);  // keeps each run's memory small
    return true;
  }();
  (void)once;
  Image img;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (Image::Decode(bytes, img) == quorin::engine::ImageError::None) {
    // A decoded picture must be consistent and encodable.
    if (img.pixels().size() != static_cast<size_t>(img.width()) * img.height() * 4) __builtin_trap();
    if (img.width() <= 256 && img.height() <= 256) (void)img.EncodeToPNG();
  }
  return 0;
}
