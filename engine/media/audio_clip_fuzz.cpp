// Feeds arbitrary bytes to the WAV / MP3 reader; it must refuse or read them without crashing,
// and a clip it reads has a sane length and format.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/media/AudioClip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto clip = quorin::engine::AudioClip::FromBytes(bytes, "fuzz", &error);
  if (clip) {
    if (!(clip->length >= 0) || std::isinf(clip->length) || clip->frequency <= 0 || clip->channels <= 0)
      __builtin_trap();
  } else if (error.empty()) {
    __builtin_trap();
  }
  return 0;
}
