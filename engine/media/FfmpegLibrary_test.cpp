// FFmpeg's libraries are not part of a process until a video or sound is first handled: a
// fresh process of this test binary has none of them mapped, and the first decode loads them.
#include "engine/media/FfmpegLibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/media/AudioDecode.h"

namespace quorin::engine {
namespace {

// Whether a library whose file name starts with `name` is mapped into this process.
bool Mapped(const std::string& name) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find("/" + name) != std::string::npos) return true;
  return false;
}

// A tenth of a second of a 16-bit mono 8 kHz WAV file, a rising ramp.
std::string SmallWav() {
  const uint32_t frames = 800;
  auto le = [](std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
  };
  std::string wav = "RIFF";
  le(wav, 36 + frames * 2, 4);
  wav += "WAVEfmt ";
  le(wav, 16, 4), le(wav, 1, 2), le(wav, 1, 2), le(wav, 8000, 4), le(wav, 16000, 4), le(wav, 2, 2), le(wav, 16, 2);
  wav += "data";
  le(wav, frames * 2, 4);
  for (uint32_t i = 0; i < frames; ++i) le(wav, (i * 40) & 0xffff, 2);
  return wav;
}

TEST(FfmpegLibraryTest, LoadedByTheFirstDecodeNotByTheStart) {
  // A fresh process (the test binary started again for this test alone): what the libraries
  // of the other tests loaded does not count.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        bool before = Mapped("libavcodec.so") || Mapped("libavformat.so") || Mapped("libx264.so");
        std::string error;
        auto pcm = DecodeAudio(SmallWav(), &error);
        bool decoded = pcm && !pcm->samples.empty();
        bool after = Mapped("libavcodec.so") && Mapped("libavformat.so");
        std::exit(!before && decoded && after && ffmpeg::Load() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace quorin::engine
