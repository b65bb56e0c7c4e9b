// The desktop's sound output: SDL's audio device at 48 kHz stereo, fed from the main loop
// through a lock-free ring that the device's own thread drains (silence when it runs dry; the
// newest samples are dropped when the ring is full, as when the loop runs ahead of the clock).
//
//   engine::AudioDevice out;
//   if (out.Open(&error)) mixer.AddSink([&](const float* s, int n) { out.Push(s, n); });
//
// Push: main thread. The device thread only reads the ring.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace quorin::engine {

class AudioDevice {
 public:
  AudioDevice();
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // Opens the default output (SDL_AUDIODRIVER picks the driver); false with SDL's reason.
  bool Open(std::string* error);
  void Close();
  bool isOpen() const { return device_ != 0; }
  // Queues `frames` stereo frames; returns how many fitted.
  int Push(const float* samples, int frames);
  // Frames the device thread has taken (played or, when the ring was dry, filled with silence).
  int64_t FramesPlayed() const { return played_.load(std::memory_order_acquire); }
  int64_t FramesQueued() const;

 private:
  static void Callback(void* self, uint8_t* stream, int len);
  uint32_t device_ = 0;
  std::vector<float> ring_;  // interleaved stereo frames
  std::atomic<uint64_t> head_{0}, tail_{0};  // frames written / read
  std::atomic<int64_t> played_{0};
  bool initedSdl_ = false;
};

}  // namespace quorin::engine
