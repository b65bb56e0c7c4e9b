// Voice chat's codec work: one second of a talker's voice (50 frames of 20 ms at 48 kHz mono)
// encoded with Opus and decoded again, as each rider's app does for its own voice and for every
// member it hears.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/voice/OpusVoice.h"

namespace {

using namespace quorin::engine;

void BM_VoiceEncodeDecodeOneSecond(benchmark::State& state) {
  std::vector<float> pcm(kVoiceRate);
  for (size_t i = 0; i < pcm.size(); ++i)  // a voice-like mix: a fundamental and formant-ish partials
    pcm[i] = static_cast<float>(0.3 * std::sin(6.2831853 * 140 * i / kVoiceRate) +
                                0.15 * std::sin(6.2831853 * 700 * i / kVoiceRate) +
                                0.08 * std::sin(6.2831853 * 2300 * i / kVoiceRate));
  VoiceEncoder enc;
  VoiceDecoder dec;
  std::vector<float> out(kVoiceFrameSamples);
  for (auto _ : state) {
    for (size_t at = 0; at + kVoiceFrameSamples <= pcm.size(); at += kVoiceFrameSamples) {
      auto packet = enc.Encode(pcm.data() + at);
      dec.Decode(packet.data(), packet.size(), out.data());
      benchmark::DoNotOptimize(out.data());
    }
  }
}
BENCHMARK(BM_VoiceEncodeDecodeOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace
