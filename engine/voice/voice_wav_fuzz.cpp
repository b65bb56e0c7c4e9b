// Fuzzes the WAV reader that takes a file as the microphone.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/voice/Microphone.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::vector<float> pcm;
  std::string error;
  if (!quorin::engine::ReadWavMono48k(bytes, &pcm, &error) && error.empty()) __builtin_trap();
  return 0;
}
