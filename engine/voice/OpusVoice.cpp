/*
 * Wraps one Opus encoder or decoder per object and measures how loud a frame is. If Opus cannot
 * create its state the pointer stays null, and later calls give an empty packet or silence instead
 * of failing hard.
 */
#include "engine/voice/OpusVoice.h"

#include <opus.h>

#include <algorithm>
#include <cmath>

namespace quorin::engine {

VoiceEncoder::VoiceEncoder(int bitrate) {
  int err = 0;
  enc_ = opus_encoder_create(kVoiceRate, 1, OPUS_APPLICATION_VOIP, &err);
  if (err != OPUS_OK) {
    enc_ = nullptr;
    return;
  }
  opus_encoder_ctl(enc_, OPUS_SET_BITRATE(bitrate));
  opus_encoder_ctl(enc_, OPUS_SET_SIGNAL(OPUS_SIGNAL_VOICE));
}

VoiceEncoder::~VoiceEncoder() {
  if (enc_) opus_encoder_destroy(enc_);
}

// `pcm` must hold kVoiceFrameSamples samples. The buffer starts at the largest Opus packet size
// and is cut to what was written.
std::vector<uint8_t> VoiceEncoder::Encode(const float* pcm) {
  if (!enc_) return {};
  std::vector<uint8_t> out(1275);
  opus_int32 n = opus_encode_float(enc_, pcm, kVoiceFrameSamples, out.data(), static_cast<opus_int32>(out.size()));
  if (n <= 0) return {};
  out.resize(static_cast<size_t>(n));
  return out;
}

VoiceDecoder::VoiceDecoder() {
  int err = 0;
  dec_ = opus_decoder_create(kVoiceRate, 1, &err);
  if (err != OPUS_OK) dec_ = nullptr;
}

VoiceDecoder::~VoiceDecoder() {
  if (dec_) opus_decoder_destroy(dec_);
}

bool VoiceDecoder::Decode(const uint8_t* data, size_t size, float* out) {
  // An empty packet is kept from Opus, which would take it as a lost frame and conceal it.
  int n = dec_ && size > 0 ? opus_decode_float(dec_, data, static_cast<opus_int32>(size), out, kVoiceFrameSamples, 0)
                           : -1;
  if (n == kVoiceFrameSamples) return true;
  // A packet of another duration or an unreadable one: its samples are not ours to play.
  std::fill(out, out + kVoiceFrameSamples, 0.0f);
  return false;
}

void VoiceDecoder::Conceal(float* out) {
  // Null data asks Opus to extrapolate from its decoder state.
  int n = dec_ ? opus_decode_float(dec_, nullptr, 0, out, kVoiceFrameSamples, 0) : -1;
  if (n != kVoiceFrameSamples) std::fill(out, out + kVoiceFrameSamples, 0.0f);
}

int VoiceLevel(const float* pcm, size_t n) {
  if (n == 0) return 0;
  double sum = 0;
  for (size_t i = 0; i < n; ++i) sum += static_cast<double>(pcm[i]) * pcm[i];
  double rms = std::sqrt(sum / static_cast<double>(n));
  // Also keeps log10 away from zero. Above it, an RMS of 0.1 is -20 dB, and 40 of 60 dB gives 67.
  if (rms <= 1e-3) return 0;  // below -60 dBFS: silence
  double db = 20.0 * std::log10(rms);
  return std::clamp(static_cast<int>(std::lround((db + 60.0) * 100.0 / 60.0)), 0, 100);
}

}  // namespace quorin::engine
