// The sound mixer's work for one second of output: 16 playing sources (decoded clips at their
// positions, each through a mixer group with its own level) mixed in the 60 spans of a second's
// frames.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/media/AudioMixer.h"
#include "engine/media/SoundMixer.h"
#include "engine/media/ToneSynth.h"

namespace {

using namespace quorin::engine;

// A clip playing from `offset` on a clock the benchmark moves.
struct Playing : MixerInput {
  Playing(std::shared_ptr<const PcmBuffer> p, AudioMixerGroup* g, double offset, const double* clock)
      : pcm(std::move(p)), group(g), offset(offset), clock(clock) {
    SoundMixer::Get().Attach(this);
  }
  AudioMixerGroup* MixGroup() const override { return group; }
  float MixGain() const override { return 0.7f; }
  bool MixRender(float* out, int frames, float scale) override {
    return RenderPcmSpan(*pcm, offset + *clock, pcm->seconds(), true, scale, out, frames);
  }
  std::shared_ptr<const PcmBuffer> pcm;
  AudioMixerGroup* group;
  double offset;
  const double* clock;
};

void BM_MixSixteenSourcesForOneSecond(benchmark::State& state) {
  auto mixer = std::make_shared<AudioMixer>("Bench");
  SoundMixer::Get().SetMixer(mixer);
  std::vector<std::shared_ptr<AudioMixerGroup>> groups = {mixer->AddGroup("Music"), mixer->AddGroup("SFX"),
                                                          mixer->AddGroup("Voice"), mixer->AddGroup("Video")};
  double clock = 0;
  std::vector<std::unique_ptr<Playing>> inputs;
  for (int i = 0; i < 16; ++i) {
    auto pcm = SynthTone(2.0, {{220.0 + 55 * i, 0.05f}}, 0, 0);
    inputs.push_back(std::make_unique<Playing>(pcm, groups[static_cast<size_t>(i % 4)].get(), 0.1 * i, &clock));
  }
  constexpr int kSpan = kMixRate / 60;
  std::vector<float> out(static_cast<size_t>(kSpan) * kMixChannels);
  for (auto _ : state) {
    for (int f = 0; f < 60; ++f) {
      clock += 1.0 / 60;
      groups[0]->SetVolumeDb(-6.0f - static_cast<float>(f % 2));  // a level that moves every span
      SoundMixer::Get().Mix(out.data(), kSpan);
      benchmark::DoNotOptimize(out.data());
    }
  }
  inputs.clear();
  SoundMixer::Get().SetMixer(nullptr);
}
BENCHMARK(BM_MixSixteenSourcesForOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace
