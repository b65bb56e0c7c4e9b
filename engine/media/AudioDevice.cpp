/*
 * Passes stereo frames from Push to SDL's callback through a ring indexed by two frame counters.
 * Push alone advances head_ and Callback alone advances tail_; each release store pairs with the
 * other side's acquire load, so samples are written before they count as queued. The counters are
 * reduced modulo the ring size only when indexing, which makes head minus tail the fill level.
 */
#include "engine/media/AudioDevice.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

#include "engine/media/AudioDecode.h"

namespace quorin::engine {
namespace {
constexpr uint64_t kRingFrames = kMixRate / 2;  // half a second
}

AudioDevice::AudioDevice() : ring_(kRingFrames * kMixChannels, 0.0f) {}

AudioDevice::~AudioDevice() { Close(); }

bool AudioDevice::Open(std::string* error) {
  Close();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = std::string("no audio output: ") + SDL_GetError();
    return false;
  }
  // Set before the device is opened, so that the Close on the failure path below also shuts the
  // subsystem down.
  initedSdl_ = true;
  SDL_AudioSpec want{}, have{};
  want.freq = kMixRate;
  want.format = AUDIO_F32SYS;
  want.channels = kMixChannels;
  want.samples = 1024;
  want.callback = &AudioDevice::Callback;
  want.userdata = this;
  // The final 0 allows no format changes: SDL converts for the hardware, and Callback can rely on
  // stereo floats.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    if (error) *error = std::string("the audio device cannot open: ") + SDL_GetError();
    Close();
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioDevice::Close() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
  if (initedSdl_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    initedSdl_ = false;
  }
}

int64_t AudioDevice::FramesQueued() const {
  return static_cast<int64_t>(head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_acquire));
}

int AudioDevice::Push(const float* samples, int frames) {
  const uint64_t head = head_.load(std::memory_order_relaxed);
  const uint64_t tail = tail_.load(std::memory_order_acquire);
  // With head at 30,000 and tail at 10,000, 20,000 frames wait and 4,000 fit, so a push of 5,000
  // returns 4,000.
  const uint64_t room = kRingFrames - (head - tail);
  const int n = static_cast<int>(std::min<uint64_t>(room, static_cast<uint64_t>(std::max(0, frames))));
  for (int i = 0; i < n; ++i) {
    const size_t at = static_cast<size_t>((head + static_cast<uint64_t>(i)) % kRingFrames) * kMixChannels;
    ring_[at] = samples[2 * i];
    ring_[at + 1] = samples[2 * i + 1];
  }
  head_.store(head + static_cast<uint64_t>(n), std::memory_order_release);
  return n;
}

void AudioDevice::Callback(void* self, uint8_t* stream, int len) {
  auto* d = static_cast<AudioDevice*>(self);
  auto* out = reinterpret_cast<float*>(stream);
  const uint64_t want = static_cast<uint64_t>(len) / (sizeof(float) * kMixChannels);
  const uint64_t tail = d->tail_.load(std::memory_order_relaxed);
  const uint64_t head = d->head_.load(std::memory_order_acquire);
  const uint64_t n = std::min(want, head - tail);
  for (uint64_t i = 0; i < n; ++i) {
    const size_t at = static_cast<size_t>((tail + i) % kRingFrames) * kMixChannels;
    out[2 * i] = d->ring_[at];
    out[2 * i + 1] = d->ring_[at + 1];
  }
  std::memset(out + 2 * n, 0, static_cast<size_t>(want - n) * sizeof(float) * kMixChannels);
  d->tail_.store(tail + n, std::memory_order_release);
  // Counts the frames asked for, not the n copied, so the count keeps moving through silence.
  d->played_.fetch_add(static_cast<int64_t>(want), std::memory_order_acq_rel);
}

}  // namespace quorin::engine
