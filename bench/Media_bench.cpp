// Asset and media work that runs while a rider waits: opening a bundle of many assets, hashing a
// downloaded bundle, decoding an avatar-sized PNG, and one frame of 200 playing audio sources.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/ContentHash.h"
#include "engine/image/Image.h"
#include "engine/media/AudioSource.h"

namespace {

using namespace quorin::engine;

// Each benchmark prepares its input in memory first and times only the step a rider would wait
// for, so no disk or network time is included. Bundle, hash and picture work run on fixed byte
// strings, with a new output object for every bundle or picture read. The audio benchmark differs:
// it keeps 200 sources alive and times whole main loop frames.
void BM_BundleRead(benchmark::State& state) {
  std::vector<std::pair<std::string, std::string>> assets;
  for (int i = 0; i < state.range(0); ++i)
    assets.emplace_back("Assets/_AB/Medal/_Items/" + std::to_string(i) + ".prefab", std::string(1024, 'm'));
  std::string bytes = AssetBundle::Write(assets);
  for (auto _ : state) {
    AssetBundle b;
    benchmark::DoNotOptimize(AssetBundle::Read(bytes, b));
  }
  // Counts the whole written bundle, names and structure included, and not just the 1,000 KiB of
  // asset contents.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_BundleRead)->Arg(1000);

void BM_BundleHashSha256(benchmark::State& state) {
  std::string bytes(static_cast<size_t>(state.range(0)), 'x');
  for (auto _ : state) benchmark::DoNotOptimize(ContentHash::Of(HashKind::Sha256, bytes));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
// 4 << 20 is 4,194,304 bytes, a 4 MiB input.
BENCHMARK(BM_BundleHashSha256)->Arg(4 << 20);

void BM_DecodeAvatarPng(benchmark::State& state) {
  Image src(256, 256);
  // Red follows x and green follows y, so the picture is a gradient and not one flat colour. Both
  // stay at or below 255 and fit their byte.
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) src.SetPixel(x, y, {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 90, 255});
  std::string png = src.EncodeToPNG();
  for (auto _ : state) {
    Image out;
    benchmark::DoNotOptimize(Image::Decode(png, out));
  }
}
BENCHMARK(BM_DecodeAvatarPng);

void BM_AudioSourcesFrame(benchmark::State& state) {
  Log::SetEcho(false);
  MainLoop::Reset();
  auto root = GameObject::Create("Sounds");
  auto mixer = std::make_shared<AudioMixer>();
  auto sfx = mixer->AddGroup("SFX");
  for (int i = 0; i < 200; ++i) {
    auto go = GameObject::Create("s" + std::to_string(i), root.get());
    auto* s = go->AddComponent<AudioSource>();
    // Clips last 3 to 9 seconds, depending on i % 7, so the sources do not all wrap round in the
    // same frame.
    s->clip = AudioClip::Create("loop", 3.0 + i % 7);
    // Without looping the clips would run out during a long run, and later frames would have fewer
    // playing sources to update.
    s->loop = true;
    s->outputAudioMixerGroup = sfx;
    s->Play();
  }
  for (auto _ : state) MainLoop::Get().RunFrame();
  MainLoop::Reset();
}
BENCHMARK(BM_AudioSourcesFrame);

}  // namespace
