/*
 * Hands out voice in frames of kVoiceFrameSamples floats, either from samples held in memory or
 * from an SDL capture device. A WAV file becomes the first kind: FromWav loads the bytes,
 * ReadWavMono48k parses, mixes and resamples them, and FromSamples wraps the result. In live
 * capture SDL's audio thread appends to a ring and ReadFrame takes from its front, both under one
 * mutex. Open picks the source.
 */
#include "engine/voice/Microphone.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <mutex>

#include "engine/AppConfig.h"
#include "engine/voice/OpusVoice.h"

namespace quorin::engine {
namespace {

// Little-endian read without a bounds check: the caller must know that at + 3 lies inside `b`. The
// step through uint8_t keeps a byte of 0x80 or more from being sign-extended over the higher ones.
uint32_t U32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
uint16_t U16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

class SampleMic : public Microphone {
 public:
  explicit SampleMic(std::vector<float> s) : samples_(std::move(s)) {}
  bool Paced() const override { return true; }
  bool ReadFrame(float* out) override {
    // pos_ runs on past the end, so a last partial frame is filled up with zeros: of 1000 samples
    // the second frame holds 40, then 920 zeros.
    for (int i = 0; i < kVoiceFrameSamples; ++i, ++pos_) out[i] = pos_ < samples_.size() ? samples_[pos_] : 0.0f;
    return true;
  }

 private:
  std::vector<float> samples_;
  size_t pos_ = 0;
};

class CaptureMic : public Microphone {
 public:
  ~CaptureMic() override {
    // Closing the device first ends the callbacks, which use `this`, before the ring and the mutex
    // are destroyed.
    if (dev_) SDL_CloseAudioDevice(dev_);
    if (inited_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  bool Start(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      if (error) *error = std::string("audio capture unavailable: ") + SDL_GetError();
      return false;
    }
    // Set before the device is opened, so that the destructor gives the subsystem back even when
    // opening fails.
    inited_ = true;
    SDL_AudioSpec want{}, have{};
    want.freq = kVoiceRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = kVoiceFrameSamples;
    want.callback = [](void* self, Uint8* data, int len) {
      static_cast<CaptureMic*>(self)->Captured(reinterpret_cast<const float*>(data), static_cast<size_t>(len) / sizeof(float));
    };
    want.userdata = this;
    dev_ = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);  // SDL converts to what we asked for
    if (dev_ == 0) {
      if (error) *error = std::string("no capture device: ") + SDL_GetError();
      return false;
    }
    // SDL opens a device paused: no samples reach Captured before this call.
    SDL_PauseAudioDevice(dev_, 0);
    return true;
  }
  bool Paced() const override { return false; }
  bool ReadFrame(float* out) override {
    std::lock_guard lock(m_);
    // All or nothing: short of a whole frame, `out` stays untouched and the samples wait for a
    // later call.
    if (ring_.size() < static_cast<size_t>(kVoiceFrameSamples)) return false;
    std::copy_n(ring_.begin(), kVoiceFrameSamples, out);
    ring_.erase(ring_.begin(), ring_.begin() + kVoiceFrameSamples);
    return true;
  }

 private:
  void Captured(const float* s, size_t n) {
    std::lock_guard lock(m_);
    ring_.insert(ring_.end(), s, s + n);
    // Nobody reads (the link stalled): keep the latest half second only.
    const size_t cap = kVoiceRate / 2;
    // The oldest samples go: 24000 held plus 960 new make 24960, so 960 are dropped from the
    // front.
    if (ring_.size() > cap) ring_.erase(ring_.begin(), ring_.begin() + static_cast<std::ptrdiff_t>(ring_.size() - cap));
  }
  SDL_AudioDeviceID dev_ = 0;
  bool inited_ = false;
  std::mutex m_;
  std::deque<float> ring_;
};

}  // namespace

bool ReadWavMono48k(const std::string& b, std::vector<float>* out, std::string* error) {
  auto fail = [error](const char* why) {
    if (error) *error = why;
    return false;
  };
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return fail("not a WAV file");
  uint16_t format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  bool haveFmt = false;
  size_t at = 12;
  std::string_view data;
  // Walks the chunks, each an 8-byte header (id, size) and a body. The data chunk ends the walk,
  // so the format chunk must come before it; unknown chunks are skipped.
  while (at + 8 <= b.size()) {
    uint32_t size = U32(b, at + 4);
    size_t body = at + 8;
    if (size > b.size() - body) size = static_cast<uint32_t>(b.size() - body);  // a cut file: what is there
    // The size is already cut to the bytes present, so 16 covers the reads up to body + 15, and 26
    // below covers the sub-format.
    if (b.compare(at, 4, "fmt ") == 0 && size >= 16) {
      format = U16(b, body);
      channels = U16(b, body + 2);
      rate = U32(b, body + 4);
      bits = U16(b, body + 14);
      if (format == 0xFFFE && size >= 26) format = U16(b, body + 24);  // extensible: the sub-format
      haveFmt = true;
    } else if (b.compare(at, 4, "data") == 0) {
      data = std::string_view(b).substr(body, size);
      break;
    }
    // Chunk bodies are padded to an even length and the pad byte is not counted in the size: a
    // body of 5 bytes takes 6.
    at = body + size + (size & 1);
  }
  if (!haveFmt) return fail("WAV file without a format");
  if (channels == 0 || channels > 16 || rate < 1000 || rate > 384000) return fail("WAV file with an unusable format");
  bool isFloat = format == 3 && bits == 32;
  bool isInt = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  if (!isFloat && !isInt) return fail("WAV sample format not supported");
  const size_t bytes = bits / 8, frameBytes = bytes * channels;
  // The division drops an incomplete frame at the end of the data.
  const size_t frames = data.size() / frameBytes;
  std::vector<float> mono(frames);
  for (size_t f = 0; f < frames; ++f) {
    double sum = 0;
    for (size_t c = 0; c < channels; ++c) {
      const char* p = data.data() + f * frameBytes + c * bytes;
      double v;
      if (isFloat) {
        float x;
        std::memcpy(&x, p, 4);
        v = x;
      } else if (bits == 8) {
        // 8-bit WAV samples are unsigned around 128: 0 gives -1.0 and 192 gives 0.5.
        v = (static_cast<uint8_t>(p[0]) - 128) / 128.0;
      } else {
        int32_t x = 0;
        // Puts the sample's bytes at the top of the 32 bits, so that its sign lands in bit 31 and
        // one divisor serves every width. A 16-bit 0x4000 becomes 0x40000000, which is 0.5.
        for (size_t k = 0; k < bytes; ++k) x |= static_cast<int32_t>(static_cast<uint8_t>(p[k])) << (8 * (k + 4 - bytes));
        v = x / 2147483648.0;
      }
      sum += v;
    }
    mono[f] = static_cast<float>(sum / channels);
  }
  // `out` is first written here, so a failed read leaves it as it was.
  out->clear();
  if (rate == static_cast<uint32_t>(kVoiceRate)) {
    *out = std::move(mono);
    return true;
  }
  // Linear interpolation is enough for speech at the rates microphones and files use.
  const double step = static_cast<double>(rate) / kVoiceRate;
  // At 24000 Hz the step is 0.5, so 100 frames become 200; output 3 sits at position 1.5, halfway
  // between inputs 1 and 2.
  const size_t n = frames == 0 ? 0 : static_cast<size_t>(static_cast<double>(frames) / step);
  out->resize(n);
  for (size_t i = 0; i < n; ++i) {
    double pos = static_cast<double>(i) * step;
    size_t k = static_cast<size_t>(pos);
    double t = pos - static_cast<double>(k);
    // The last outputs can reach past the final input, which is then repeated: in that example
    // output 199 needs inputs 99 and 100, and 100 becomes 99.
    float a = mono[std::min(k, frames - 1)], c = mono[std::min(k + 1, frames - 1)];
    (*out)[i] = static_cast<float>(a + (c - a) * t);
  }
  return true;
}

// Writes a 44-byte header and then the samples. The RIFF size leaves out its own first 8 bytes,
// hence 36 plus the data: 960 samples give 1920 data bytes and a RIFF size of 1956.
std::string WavMono16(const std::vector<float>& pcm, int rate) {
  auto u32 = [](std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
  };
  auto u16 = [](std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v));
    s.push_back(static_cast<char>(v >> 8));
  };
  std::string s = "RIFF";
  u32(s, static_cast<uint32_t>(36 + pcm.size() * 2));
  s += "WAVEfmt ";
  u32(s, 16);
  u16(s, 1);
  u16(s, 1);
  u32(s, static_cast<uint32_t>(rate));
  u32(s, static_cast<uint32_t>(rate) * 2);
  u16(s, 2);
  u16(s, 16);
  s += "data";
  u32(s, static_cast<uint32_t>(pcm.size() * 2));
  // Clamping comes before the cut to 16 bits, or a sample beyond full scale would wrap to the
  // other sign: 1.5 is stored as 32767.
  for (float x : pcm)
    u16(s, static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f))));
  return s;
}

std::unique_ptr<Microphone> Microphone::FromSamples(std::vector<float> samples) {
  return std::make_unique<SampleMic>(std::move(samples));
}

std::unique_ptr<Microphone> Microphone::FromWav(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "microphone file not found";
    return nullptr;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<float> samples;
  if (!ReadWavMono48k(bytes, &samples, error)) return nullptr;
  return FromSamples(std::move(samples));
}

std::unique_ptr<Microphone> Microphone::Capture(std::string* error) {
  auto mic = std::make_unique<CaptureMic>();
  // On failure the half-started object is destroyed here and releases what it took.
  if (!mic->Start(error)) return nullptr;
  return mic;
}

std::unique_ptr<Microphone> Microphone::Open(std::string* error) {
  std::string file = AppConfig::GetString("voice_mic_file");
  if (!file.empty()) return FromWav(file, error);
  // An initialised SDL video subsystem stands for having a window. A configured file that fails
  // has already returned above, without falling back to capture.
  if (SDL_WasInit(SDL_INIT_VIDEO)) return Capture(error);
  if (error) *error = "no microphone on this run";
  return nullptr;
}

}  // namespace quorin::engine
