// The sound mixer: group volumes, mute and fades on what is heard, gains that move without
// jumps, spans that follow the sources' positions on virtual time (audio sources and the native
// media players), the WAV output, decoding of files and the desktop output's device thread.
#include "engine/media/SoundMixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/media/AudioDevice.h"
#include "engine/media/AudioSource.h"
#include "engine/media/ToneSynth.h"
#include "engine/media/WavWriter.h"
#include "engine/plugins/avplayer/SimNativeAVPlayer.h"
#include "testing/EngineTest.h"

namespace quorin::engine {
namespace {

namespace fs = std::filesystem;

// A steady level on both channels.
struct Level : MixerInput {
  explicit Level(float v) : value(v) { SoundMixer::Get().Attach(this); }
  AudioMixerGroup* MixGroup() const override { return group; }
  float MixGain() const override { return gain; }
  bool MixRender(float* out, int frames, float scale) override {
    for (int i = 0; i < 2 * frames; ++i) out[i] += value * scale;
    return true;
  }
  float value;
  float gain = 1;
  AudioMixerGroup* group = nullptr;
};

// `frames` stereo frames of the mix.
std::vector<float> MixOf(int frames) {
  std::vector<float> out(static_cast<size_t>(frames) * 2);
  SoundMixer::Get().Mix(out.data(), frames);
  return out;
}

double Rms(const std::vector<float>& s, size_t from, size_t to) {
  double sum = 0;
  to = std::min(to, s.size());
  if (to <= from) return 0;
  for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

class SoundMixerTest : public quorin::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Log::SetEcho(false);
    AudioListener::Reset();
    mixer = std::make_shared<AudioMixer>("Test");
    SoundMixer::Get().SetMixer(mixer);
  }
  void TearDown() override {
    if (sink) SoundMixer::Get().RemoveSink(sink);
    SoundMixer::Get().SetMixer(nullptr);
    AudioListener::Reset();
    EngineTest::TearDown();
  }
  // Every mixed frame from now on, left channel only.
  void Record() {
    sink = SoundMixer::Get().AddSink([this](const float* s, int frames) {
      for (int i = 0; i < frames; ++i) heard.push_back(s[2 * i]);
    });
    SoundMixer::Get().StartDriver();
  }
  std::shared_ptr<AudioMixer> mixer;
  std::vector<float> heard;
  int sink = 0;
};

TEST_F(SoundMixerTest, GroupVolumesMuteAndTheSourcesGainSetWhatIsHeard) {
  struct Case {
    const char* what;
    float masterDb, groupDb, childDb;
    bool muteGroup, muteMaster;
    float gain;
    float heard;  // of a 0.5 level
  };
  const Case cases[] = {
      {"all at 0 dB", 0, 0, 0, false, false, 1, 0.5f},
      {"group at -6.02 dB", 0, -6.0206f, 0, false, false, 1, 0.25f},
      {"master -20 dB, group +6.02 dB", -20, 6.0206f, 0, false, false, 1, 0.1f},
      {"parent and child levels multiply", 0, -6.0206f, -6.0206f, false, false, 1, 0.125f},
      {"source at half", 0, 0, 0, false, false, 0.5f, 0.25f},
      {"group muted", 0, 0, 0, true, false, 1, 0},
      {"master muted", 0, 0, 0, false, true, 1, 0},
      {"group at the floor", 0, kMinDb, 0, false, false, 1, 0},
      {"loud levels clip at full scale", 0, 20, 0, false, false, 1, 1},
  };
  for (const Case& c : cases) {
    auto m = std::make_shared<AudioMixer>("Table");
    SoundMixer::Get().SetMixer(m);
    auto group = m->AddGroup("Music");
    auto child = m->AddGroup("Tips", group);
    m->master()->SetVolumeDb(c.masterDb);
    m->master()->mute = c.muteMaster;
    group->SetVolumeDb(c.groupDb);
    group->mute = c.muteGroup;
    child->SetVolumeDb(c.childDb);
    Level in(0.5f);
    in.gain = c.gain;
    in.group = child.get();
    auto out = MixOf(64);
    EXPECT_NEAR(out[0], c.heard, 1e-4) << c.what;
    EXPECT_NEAR(out.back(), c.heard, 1e-4) << c.what;
  }
}

TEST_F(SoundMixerTest, ASourceWithoutAGroupPlaysThroughTheMaster) {
  Level in(0.5f);
  mixer->master()->SetVolumeDb(-6.0206f);
  EXPECT_NEAR(MixOf(16)[0], 0.25f, 1e-4);
  EXPECT_EQ(SoundMixer::Get().NamedGroup("Music"), SoundMixer::Get().NamedGroup("Music"));
  EXPECT_EQ(SoundMixer::Get().NamedGroup("Music")->parent(), mixer->master().get());
}

TEST_F(SoundMixerTest, AGainChangeMovesAcrossTheSpanWithoutAJump) {
  Level in(1.0f);
  MixOf(100);
  in.gain = 0.1f;
  auto out = MixOf(100);
  EXPECT_NEAR(out[0], 1.0f, 0.01f);
  EXPECT_NEAR(out[2 * 99], 0.1f, 1e-4);
  for (int i = 1; i < 100; ++i) EXPECT_LE(std::fabs(out[2 * i] - out[2 * i - 2]), 0.0091f) << i;
  EXPECT_NEAR(MixOf(10)[0], 0.1f, 1e-4);  // and stays there
}

TEST_F(SoundMixerTest, AFadeMovesTheGroupLevelOverVirtualTime) {
  auto group = mixer->AddGroup("Music");
  Level in(0.5f);
  in.group = group.get();
  Record();
  group->FadeTo(-20, 1.0);
  loop().RunFor(0.5);
  EXPECT_NEAR(group->volumeDb(), -10, 0.5);
  EXPECT_NEAR(heard.back(), 0.5f * DbToLinear(group->volumeDb()), 0.01f);
  loop().RunFor(0.6);
  EXPECT_FALSE(group->fading());
  EXPECT_FLOAT_EQ(group->volumeDb(), -20);
  EXPECT_NEAR(heard.back(), 0.05f, 1e-3);
  group->FadeTo(0, 2);
  loop().RunFor(0.2);
  group->SetVolumeDb(-6);  // a level set at once ends the fade
  loop().RunFor(0.5);
  EXPECT_FLOAT_EQ(group->volumeDb(), -6);
}

TEST_F(SoundMixerTest, ASpanEndsAtThePositionAndLoopsWrap) {
  // Sample i holds i / 1000 on both channels.
  PcmBuffer ramp;
  for (int i = 0; i < 1000; ++i) ramp.samples.insert(ramp.samples.end(), 2, static_cast<float>(i) / 1000);
  const double frame = 1.0 / kMixRate;
  struct Case {
    const char* what;
    double end, loop;
    bool wrapped;
    float first, last;  // -1: silent
  };
  const Case cases[] = {
      {"inside the sound", 500 * frame, 0, false, 0.490f, 0.499f},
      {"started during the span", 4 * frame, 0, false, -1, 0.003f},
      {"past the end", 1005 * frame, 0, false, 0.995f, -1},
      {"wrapped around a loop", 1005 * frame, 1000 * frame, true, 0.995f, 0.004f},
      {"a first round does not wrap back", 4 * frame, 1000 * frame, false, -1, 0.003f},
  };
  for (const Case& c : cases) {
    std::vector<float> out(20, 0.0f);
    EXPECT_TRUE(RenderPcmSpan(ramp, c.end, c.loop, c.wrapped, 1.0f, out.data(), 10)) << c.what;
    EXPECT_NEAR(out[0], c.first < 0 ? 0.0f : c.first, 1e-6) << c.what;
    EXPECT_NEAR(out[18], c.last < 0 ? 0.0f : c.last, 1e-6) << c.what;
  }
  std::vector<float> out(20, 0.0f);
  EXPECT_FALSE(RenderPcmSpan(ramp, 2000 * frame, 0, false, 1.0f, out.data(), 10));
}

TEST_F(SoundMixerTest, AnAudioSourceIsHeardForItsClipsLengthAndNotWhilePausedOrMuted) {
  auto go = GameObject::Create("Sound");
  auto* src = go->AddComponent<AudioSource>();
  src->clip = AudioClip::FromSamples("beep", SynthTone(0.1, {{1000, 0.5f}}, 0, 0));
  Record();
  auto audible = [&](size_t from) {
    size_t n = 0;
    for (size_t i = from; i < heard.size(); ++i) n += std::fabs(heard[i]) > 1e-4f;
    return n;
  };
  src->Play();
  loop().RunFor(0.3);
  // 0.1 s of a 1 kHz tone: 4800 frames less the 200 that fall on its zero crossings, and
  // nothing after it.
  EXPECT_NEAR(static_cast<double>(audible(0)), 4600, 2);
  EXPECT_FALSE(src->isPlaying());

  src->loop = true;
  src->Play();
  loop().RunFor(0.05);
  src->Pause();
  size_t at = heard.size();
  loop().RunFor(0.1);
  EXPECT_EQ(audible(at), 0u) << "paused";
  src->UnPause();
  src->mute = true;
  at = heard.size();
  loop().RunFor(0.1);
  EXPECT_LE(audible(at), 800u) << "muted (the gain falls within one frame's span)";
  src->mute = false;
  AudioListener::SetPause(true);
  loop().RunFor(0.05);
  at = heard.size();
  loop().RunFor(0.1);
  EXPECT_EQ(audible(at), 0u) << "listener paused";
  AudioListener::SetPause(false);
  at = heard.size();
  loop().RunFor(0.25);  // loops: heard throughout
  EXPECT_GT(audible(at), 11000u);
  EXPECT_NEAR(Rms(heard, at + 1000, heard.size()), 0.5 / std::sqrt(2.0), 0.01);
}

// Frequency of a steady tone from its upward zero crossings.
double Frequency(const std::vector<float>& s, size_t from, size_t to) {
  size_t first = 0, last = 0, crossings = 0;
  for (size_t i = from + 1; i < std::min(to, s.size()); ++i)
    if (s[i - 1] < 0 && s[i] >= 0) {
      if (crossings++ == 0) first = i;
      last = i;
    }
  return crossings < 2 ? 0 : (crossings - 1) * static_cast<double>(kMixRate) / static_cast<double>(last - first);
}

// The pitch sets the speed the clip's samples play at: its tone's frequency moves with it, a
// clip that does not loop ends sooner (or later), a loop goes on without a gap, 0 is silent.
TEST(ToneSynthTest, ALongToneOfSeveralPartialsIsTheirSinesSummedUnderItsEnvelope) {
  // Six seconds, as the road's loop: any drift of the stepped sines shows at its end.
  const std::vector<Partial> partials = {{55, 0.08f}, {82.5, 0.05f}, {1870, 0.3f}};
  const double seconds = 6, attack = 0.01, release = 0.5;
  auto pcm = SynthTone(seconds, partials, attack, release);
  ASSERT_EQ(pcm->samples.size(), static_cast<size_t>(seconds * kMixRate) * kMixChannels);
  double worst = 0;
  for (size_t i = 0; i < pcm->samples.size() / 2; ++i) {
    const double t = static_cast<double>(i) / kMixRate;
    double v = 0;
    for (const Partial& p : partials) v += p.amplitude * std::sin(2 * M_PI * p.frequency * t);
    double env = std::min(1.0, t / attack);
    env = std::min(env, std::max(0.0, (seconds - t) / release));
    worst = std::max(worst, std::fabs(pcm->samples[2 * i] - v * env));
    ASSERT_EQ(pcm->samples[2 * i], pcm->samples[2 * i + 1]) << "both channels at " << i;
  }
  EXPECT_LT(worst, 1e-6);
}

TEST_F(SoundMixerTest, ThePitchResamplesTheClipItsToneMovesWithIt) {
  struct Case {
    float pitch;
    bool loop;
  };
  const Case cases[] = {{1.0f, false}, {1.5f, false}, {0.5f, false}, {2.0f, true}, {0.75f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "pitch " << c.pitch << (c.loop ? ", looping" : ""));
    heard.clear();
    auto go = GameObject::Create("Sound");
    auto* src = go->AddComponent<AudioSource>();
    // 0.4 s of 400 Hz: whole cycles, so the loop has no seam.
    src->clip = AudioClip::FromSamples("tone", SynthTone(0.4, {{400, 0.5f}}, 0, 0));
    src->loop = c.loop;
    src->pitch = c.pitch;
    if (!sink) Record();
    src->Play();
    loop().RunFor(1.2);
    const size_t playedFrames = c.loop ? heard.size() : static_cast<size_t>(0.4 / c.pitch * kMixRate);
    // Inside what played (away from its edges) the tone is 400 Hz times the pitch at full level.
    const size_t from = 1200, to = std::min(heard.size(), playedFrames) - 1200;
    EXPECT_NEAR(Frequency(heard, from, to), 400.0 * c.pitch, 400.0 * c.pitch * 0.005);
    EXPECT_NEAR(Rms(heard, from, to), 0.5 / std::sqrt(2.0), 0.01);
    if (!c.loop) {
      EXPECT_FALSE(src->isPlaying());
      EXPECT_LT(Rms(heard, playedFrames + 1000, heard.size()), 1e-4) << "silent after its end";
    }
    GameObject::Destroy(go.get());
    loop().RunFrames(1);
  }
  // Pitch 0 holds the position: nothing is heard.
  heard.clear();
  auto go = GameObject::Create("Held");
  auto* src = go->AddComponent<AudioSource>();
  src->clip = AudioClip::FromSamples("tone", SynthTone(0.4, {{400, 0.5f}}, 0, 0));
  src->pitch = 0;
  src->Play();
  loop().RunFor(0.2);
  EXPECT_TRUE(src->isPlaying());
  EXPECT_LT(Rms(heard, 0, heard.size()), 1e-6);
}

TEST_F(SoundMixerTest, ANativePlayersTrackIsHeardThroughTheMusicGroupFromItsPosition) {
  SimNativeAVPlayer::Install();
  const fs::path dir = fs::temp_directory_path() / ("mixer-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "track.wav").string();
  {
    // One second of a steady 0.5: its first half and second half differ in sign.
    WavWriter w;
    ASSERT_TRUE(w.Open(path, nullptr));
    std::vector<float> s(static_cast<size_t>(kMixRate) * 2, 0.5f);
    std::fill(s.begin() + kMixRate, s.end(), -0.5f);
    w.Write(s.data(), kMixRate);
  }
  Record();
  {
    PluginObject p(SimNativeAVPlayer::kClassName);
    p.Call("Create", {int64_t{1}, path});
    loop().RunFor(0.1);
    EXPECT_NEAR(Rms(heard, 0, heard.size()), 0, 1e-6) << "made, not started";
    p.Call("Play", {int64_t{1}});
    p.Call("SetVolume", {int64_t{1}, 0.5});
    loop().RunFor(0.4);
    EXPECT_NEAR(heard.back(), 0.25f, 1e-3);
    p.Call("Pause", {int64_t{1}});
    size_t at = heard.size();
    loop().RunFor(0.5);
    EXPECT_NEAR(Rms(heard, at + 1000, heard.size()), 0, 1e-6) << "paused";
    // It goes on where it was held: the second half follows after 0.1 s more.
    p.Call("Play", {int64_t{1}});
    SoundMixer::Get().NamedGroup("Music")->SetVolumeDb(-6.0206f);
    at = heard.size();
    loop().RunFor(0.3);
    EXPECT_NEAR(heard[at + 1000], 0.125f, 2e-3);
    EXPECT_NEAR(heard.back(), -0.125f, 2e-3);
    loop().RunFor(0.5);
    EXPECT_NEAR(heard.back(), 0, 1e-6) << "played to its end";
  }
  SimNativeAVPlayer::Uninstall();
  fs::remove_all(dir);
}

TEST_F(SoundMixerTest, TheWavOutputHoldsTheSamplesAndAHeaderThatFitsThem) {
  const fs::path file = fs::temp_directory_path() / ("mixer-" + std::to_string(::getpid()) + ".wav");
  WavWriter w;
  ASSERT_TRUE(w.Open(file.string(), nullptr));
  std::vector<float> s = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 2.0f};  // the last one clamped
  w.Write(s.data(), 3);
  w.Write(s.data(), 3);
  int channels = 0, rate = 0;
  auto back = ReadWav16(file.string(), &channels, &rate);  // readable before the close
  ASSERT_EQ(back.size(), 12u);
  EXPECT_EQ(channels, 2);
  EXPECT_EQ(rate, kMixRate);
  for (size_t i = 0; i < back.size(); ++i) EXPECT_NEAR(back[i], std::clamp(s[i % 6], -1.0f, 1.0f), 1e-4) << i;
  w.Close();
  EXPECT_EQ(fs::file_size(file), 44u + 24u);
  fs::remove(file);
  std::string error;
  EXPECT_FALSE(w.Open("/nonexistent-folder/x.wav", &error));
  EXPECT_NE(error.find("/nonexistent-folder/x.wav"), std::string::npos) << error;
}

TEST_F(SoundMixerTest, FilesAreDecodedToTheMixRateOnceAndDamagedDataIsRefused) {
  const fs::path file = fs::temp_directory_path() / ("decode-" + std::to_string(::getpid()) + ".wav");
  // Half a second of 1 kHz at 44.1 kHz mono, 16 bit.
  auto wav44 = [](double seconds) {
    const int n = static_cast<int>(seconds * 44100);
    std::string b = "RIFF____WAVEfmt ";
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b += static_cast<char>(v >> (8 * i)); };
    auto u16 = [&](uint16_t v) { b += static_cast<char>(v), b += static_cast<char>(v >> 8); };
    u32(16), u16(1), u16(1), u32(44100), u32(88200), u16(2), u16(16);
    b += "data";
    u32(static_cast<uint32_t>(n * 2));
    for (int i = 0; i < n; ++i) u16(static_cast<uint16_t>(static_cast<int16_t>(16384 * std::sin(2 * M_PI * 1000 * i / 44100.0))));
    return b;
  };
  std::ofstream(file, std::ios::binary) << wav44(0.5);
  std::string error;
  auto pcm = DecodeAudioFile(file.string(), &error);
  ASSERT_TRUE(pcm) << error;
  EXPECT_NEAR(pcm->seconds(), 0.5, 0.01);
  EXPECT_NEAR(Rms(pcm->samples, 4000, pcm->samples.size() - 4000), 0.5 / std::sqrt(2.0), 0.01);
  EXPECT_EQ(DecodeAudioFile(file.string()), pcm) << "decoded once";
  std::ofstream(file, std::ios::binary) << wav44(0.25);  // a new file of the same name
  auto again = DecodeAudioFile(file.string());
  ASSERT_TRUE(again);
  EXPECT_NEAR(again->seconds(), 0.25, 0.01);
  fs::remove(file);
  for (std::string bad : {std::string(), std::string("not music at all"), wav44(0.1).substr(0, 30)}) {
    error.clear();
    EXPECT_FALSE(DecodeAudio(bad, &error)) << bad.size();
    EXPECT_FALSE(error.empty());
  }
  EXPECT_FALSE(DecodeAudioFile("/nonexistent/x.mp3", &error));
  // A clip read from bytes carries its samples.
  auto clip = AudioClip::FromBytes(wav44(0.5), "tip");
  ASSERT_TRUE(clip && clip->pcm);
  EXPECT_NEAR(clip->pcm->seconds(), clip->length, 0.01);
}

TEST_F(SoundMixerTest, FramesThatChangeTheirChannelsMidStreamAreSkippedNotResampled) {
  // MPEG-1 layer III frames of silence at 128 kbit/s and 44.1 kHz (1152 samples each): twenty
  // stereo, then twenty mono, as in a damaged or spliced file. The resampler was set up for the
  // stereo the stream opened with and would read a second plane the mono frames do not have.
  auto frames = [](int n, bool mono) {
    std::string b;
    for (int i = 0; i < n; ++i) {
      b += std::string(mono ? "\xFF\xFB\x90\xC0" : "\xFF\xFB\x90\x00", 4);
      b += std::string(417 - 4, '\0');
    }
    return b;
  };
  const double frameSeconds = 1152 / 44100.0;
  std::string error;
  auto stereo = DecodeAudio(frames(20, false), &error);
  ASSERT_TRUE(stereo) << error;
  auto spliced = DecodeAudio(frames(20, false) + frames(20, true), &error);
  ASSERT_TRUE(spliced) << error;
  EXPECT_GT(stereo->seconds(), 15 * frameSeconds);
  EXPECT_NEAR(spliced->seconds(), stereo->seconds(), 2 * frameSeconds) << "only the stereo frames are kept";
  // Mono from the start is read as mono.
  auto mono = DecodeAudio(frames(20, true), &error);
  ASSERT_TRUE(mono) << error;
  EXPECT_NEAR(mono->seconds(), stereo->seconds(), 2 * frameSeconds);
}

TEST_F(SoundMixerTest, TheDesktopOutputPlaysTheQueuedSamplesOnItsOwnThread) {
  // SDL's file-writing driver stands in for a sound card: what its thread takes lands in a file.
  const fs::path file = fs::temp_directory_path() / ("device-" + std::to_string(::getpid()) + ".raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "1", 1);
  AudioDevice device;
  std::string error;
  ASSERT_TRUE(device.Open(&error)) << error;
  std::vector<float> s(4096 * 2);
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<float>(i % 200) / 400.0f;
  EXPECT_EQ(device.Push(s.data(), 4096), 4096);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (device.FramesQueued() > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(device.FramesQueued(), 0);
  device.Close();
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
  unsetenv("SDL_DISKAUDIODELAY");
  std::ifstream in(file, std::ios::binary);
  std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::remove(file);
  ASSERT_GE(raw.size(), s.size() * sizeof(float));
  std::vector<float> played(raw.size() / sizeof(float));
  std::memcpy(played.data(), raw.data(), played.size() * sizeof(float));
  // The queued samples, in order, from the first callback on.
  auto at = std::search(played.begin(), played.end(), s.begin() + 2, s.begin() + 40);
  ASSERT_NE(at, played.end());
  EXPECT_TRUE(std::equal(s.begin() + 2, s.end(), at));
}

}  // namespace
}  // namespace quorin::engine
