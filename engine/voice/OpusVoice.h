// Opus for voice chat: 48 kHz mono in 20 ms frames (960 samples) of float PCM.
//
//   VoiceEncoder enc;                       // VoIP tuning, 32 kbit/s
//   std::vector<uint8_t> packet = enc.Encode(pcm960);
//   VoiceDecoder dec;
//   dec.Decode(packet, out960);             // or dec.Conceal(out960) for a lost frame
//
// One object per thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct OpusEncoder;
struct OpusDecoder;

namespace quorin::engine {

constexpr int kVoiceRate = 48000;
constexpr int kVoiceFrameSamples = 960;  // 20 ms at 48 kHz

class VoiceEncoder {
 public:
  explicit VoiceEncoder(int bitrate = 32000);
  ~VoiceEncoder();
  VoiceEncoder(const VoiceEncoder&) = delete;
  VoiceEncoder& operator=(const VoiceEncoder&) = delete;
  bool Ok() const { return enc_ != nullptr; }
  // One packet for kVoiceFrameSamples samples; empty when the encoder fails.
  std::vector<uint8_t> Encode(const float* pcm);

 private:
  OpusEncoder* enc_ = nullptr;
};

class VoiceDecoder {
 public:
  VoiceDecoder();
  ~VoiceDecoder();
  VoiceDecoder(const VoiceDecoder&) = delete;
  VoiceDecoder& operator=(const VoiceDecoder&) = delete;
  bool Ok() const { return dec_ != nullptr; }
  // Decodes one packet into kVoiceFrameSamples samples; false (and silence) for a packet Opus
  // cannot read.
  bool Decode(const uint8_t* data, size_t size, float* out);
  // Fills a lost frame from what came before (Opus packet-loss concealment).
  void Conceal(float* out);

 private:
  OpusDecoder* dec_ = nullptr;
};

// The talking level of a frame, 0..100: its RMS level over a 60 dB range up to full scale.
int VoiceLevel(const float* pcm, size_t n);

}  // namespace quorin::engine
