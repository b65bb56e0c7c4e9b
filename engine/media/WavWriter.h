// A WAV file of the mixer's sound: 16-bit PCM, 48 kHz stereo, written as the samples come; the
// header's sizes are brought up to date on every write, so the file plays whole at any moment.
//
//   engine::WavWriter wav;
//   if (!wav.Open("ride.wav", &error)) ...;
//   wav.Write(samples, frames);      // interleaved stereo floats, clamped to -1..1
//   wav.Close();
//
// One thread at a time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace quorin::engine {

class WavWriter {
 public:
  WavWriter() = default;
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;
  ~WavWriter() { Close(); }

  // Creates (or replaces) the file; false with `error` when it cannot be written.
  bool Open(const std::string& path, std::string* error);
  // Appends `frames` stereo frames; false (logged once) when the disk refuses them.
  bool Write(const float* samples, int frames);
  void Close();
  bool isOpen() const { return file_ != nullptr; }
  int64_t framesWritten() const { return frames_; }

 private:
  bool WriteHeader();
  std::FILE* file_ = nullptr;
  std::string path_;
  int64_t frames_ = 0;
  bool failed_ = false;
  std::vector<int16_t> buffer_;
};

// The samples of a 16-bit PCM WAV file as floats (interleaved; `channels` and `rate` set), empty
// when it is not one. For tests and tools.
std::vector<float> ReadWav16(const std::string& path, int* channels = nullptr, int* rate = nullptr);

}  // namespace quorin::engine
