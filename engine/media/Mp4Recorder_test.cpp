// The MP4 recorder end to end: frames and sound from the recorder inputs over the pausable
// clock, written on the worker and read back with ffprobe; a failed write and an abandoned
// recording hand nothing over and leave no file.
#include "engine/media/Mp4Recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/media/AudioDecode.h"
#include "engine/media/AudioSource.h"
#include "engine/media/RecorderInputs.h"
#include "engine/media/SoundMixer.h"
#include "engine/media/ToneSynth.h"
#include "engine/media/VideoPlayer.h"
#include "testing/TempDataDir.h"
#include "testing/VideoProbe.h"

namespace quorin::engine {
namespace {
namespace fs = std::filesystem;

class Mp4RecorderTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    // A plain moving picture stands in for the renderer.
    CameraInput::SetFrameSource([this](int w, int h, render::Camera*) {
      ++drawn;
      return Image(w, h, Color32{static_cast<uint8_t>(drawn * 7), 80, 160, 255});
    });
  }
  void TearDown() override {
    CameraInput::SetFrameSource(nullptr);
    DataDirTest::TearDown();
  }
  // Finishes and waits (real worker, deadline) for the hand-over.
  std::string Finish(Mp4Recorder& rec, bool* called) {
    std::string got = "unset";
    rec.FinishWriting([&](const std::string& p) {
      got = p;
      *called = true;
    });
    loop().RunUntilFrozen([&] { return *called; }, 30);
    return got;
  }
  int drawn = 0;
};

// The amplitude of the `hz` part of the left channel of interleaved stereo `s`, frames [from, to).
double ToneAmplitude(const std::vector<float>& s, int64_t from, int64_t to, double hz) {
  double re = 0, im = 0;
  for (int64_t i = from; i < to; ++i) {
    const double w = 2 * M_PI * hz * static_cast<double>(i) / kMixRate;
    re += s[static_cast<size_t>(2 * i)] * std::cos(w);
    im -= s[static_cast<size_t>(2 * i)] * std::sin(w);
  }
  return 2 * std::hypot(re, im) / static_cast<double>(to - from);
}

TEST_F(Mp4RecorderTest, ShotsOverThePausedClockMakeOneVideoOfTheirLength) {
  struct Case {
    int w, h;
    float fps;
    double shot1, gap, shot2;
  };
  for (Case c : {Case{1280, 720, 28, 1.5, 0.7, 1.0}, Case{1024, 576, 24, 1.0, 0.0, 1.5}}) {
    SCOPED_TRACE(c.w);
    auto rec = Mp4Recorder::Create({c.w, c.h, c.fps, 44100, 2, 10'000'000, 2}, data().Path());
    ASSERT_NE(rec, nullptr);
    auto go = GameObject::Create("music");
    auto* music = go->AddComponent<AudioSource>();
    // A 1 kHz tone that loops (whole cycles in its 2 s).
    music->clip = AudioClip::FromSamples("yundongy", SynthTone(2, {{1000, 0.3f}}, 0, 0));
    music->loop = true;
    music->SetVolume(0.5f);
    music->Play();
    RealtimeClock clock;
    auto cam = CameraInput::Attach(*rec, clock, {});
    auto mic = AudioInput::Attach(*rec, clock, music, true);
    EXPECT_TRUE(music->mute);  // the rider no longer hears the recorded music
    loop().RunFor(c.shot1);
    cam.reset();
    mic.reset();
    clock.SetPaused(true);
    loop().RunFor(c.gap);  // left out of the video
    clock.SetPaused(false);
    cam = CameraInput::Attach(*rec, clock, {});
    mic = AudioInput::Attach(*rec, clock, music, true);
    loop().RunFor(c.shot2);
    cam.reset();
    mic.reset();
    bool called = false;
    std::string path = Finish(*rec, &called);
    ASSERT_TRUE(called);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(fs::path(path).filename().string().rfind("recording_", 0), 0u);
    auto p = testing::VideoProbe::Read(path);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.videoCodec, "h264");
    EXPECT_EQ(p.audioCodec, "aac");
    EXPECT_EQ(p.width, c.w);
    EXPECT_EQ(p.height, c.h);
    EXPECT_NEAR(p.frameRate, c.fps, 0.01);
    double length = c.shot1 + c.shot2;
    EXPECT_NEAR(p.videoDuration, length, 1.0 / c.fps);
    EXPECT_NEAR(p.videoFrames, length * c.fps, 1.0);
    EXPECT_NEAR(p.audioDuration, length, 0.05);
    EXPECT_EQ(p.audioChannels, 2);
    ASSERT_EQ(p.keyFrameTimes.size(), 2u);  // 0 s and 2 s
    EXPECT_NEAR(p.keyFrameTimes[0], 0.0, 1e-3);
    EXPECT_NEAR(p.keyFrameTimes[1], 2.0, 1e-3);
    // The sound track is the source's own sound at its volume, though the rider did not hear it.
    auto sound = DecodeAudioFile(path);
    ASSERT_TRUE(sound);
    EXPECT_NEAR(ToneAmplitude(sound->samples, 4800, sound->frames() - 4800, 1000), 0.15, 0.015);

    // Played back, the video's sound is heard through the mixer's video group.
    auto mixer = std::make_shared<AudioMixer>("Test");
    SoundMixer::Get().SetMixer(mixer);
    SoundMixer::Get().NamedGroup("Video")->SetVolumeDb(-6.0206f);
    std::vector<float> heard;
    const int sink = SoundMixer::Get().AddSink(
        [&](const float* s, int frames) { heard.insert(heard.end(), s, s + 2 * frames); });
    SoundMixer::Get().StartDriver();
    auto screen = GameObject::Create("screen");
    auto* vp = screen->AddComponent<VideoPlayer>();
    vp->SetUrl(path);
    vp->Play();
    loop().RunFor(1.0);
    EXPECT_TRUE(vp->hasSound());
    const auto frames = static_cast<int64_t>(heard.size() / 2);
    EXPECT_NEAR(ToneAmplitude(heard, frames - 24000, frames, 1000), 0.075, 0.0075);
    GameObject::Destroy(screen.get());  // not heard in the next case's recording
    GameObject::Destroy(go.get());
    loop().RunFrames(1);
    SoundMixer::Get().RemoveSink(sink);
    SoundMixer::Get().SetMixer(nullptr);
  }
}

// The video's sound is the mix the listener hears while the audio input is attached (what a
// WAV output of the run holds), at the recorder's rate, shot after shot: a tone sequence heard
// through a group at -6 dB comes back at its level and shape, the paused span left out.
TEST_F(Mp4RecorderTest, TheSoundTrackIsTheMixHeardOverTheRecordedShots) {
  auto mixer = std::make_shared<AudioMixer>("Test");
  SoundMixer::Get().SetMixer(mixer);
  AudioMixerGroup* group = SoundMixer::Get().NamedGroup("Music");
  group->SetVolumeDb(-6.0206f);
  std::vector<float> heard;  // left channel of everything mixed
  const int sink = SoundMixer::Get().AddSink([&](const float* s, int frames) {
    for (int i = 0; i < frames; ++i) heard.push_back(s[2 * i]);
  });
  SoundMixer::Get().StartDriver();
  // Notes of 100 ms stepping through six pitches, looping.
  auto pcm = std::make_shared<PcmBuffer>();
  for (int i = 0; i < 6 * 4800; ++i) {
    const double f = 300 + 90 * (i / 4800);
    const auto v = static_cast<float>(0.6 * std::sin(2 * M_PI * f * (i % 4800) / kMixRate));
    pcm->samples.insert(pcm->samples.end(), {v, v});
  }
  auto go = GameObject::Create("tones");
  auto* tones = go->AddComponent<AudioSource>();
  tones->clip = AudioClip::FromSamples("tones", pcm);
  tones->loop = true;
  tones->outputAudioMixerGroup = mixer->FindMatchingGroups("Music")[0];
  tones->Play();
  loop().RunFor(0.3);

  auto rec = Mp4Recorder::Create({320, 240, 25, 44100, 2, 1'000'000, 2}, data().Path());
  ASSERT_NE(rec, nullptr);
  RealtimeClock clock;
  std::vector<std::pair<int64_t, int64_t>> shots;  // spans of `heard` recorded
  for (double length : {1.0, 1.2}) {
    auto cam = CameraInput::Attach(*rec, clock, {});
    auto input = AudioInput::Attach(*rec, clock, nullptr, false);  // what was heard so far is out
    const auto from = static_cast<int64_t>(heard.size());
    loop().RunFor(length);
    cam.reset();
    input.reset();  // between two frames: everything mixed so far went in
    shots.emplace_back(from, static_cast<int64_t>(heard.size()));
    clock.SetPaused(true);
    loop().RunFor(0.4);  // heard, not recorded
    clock.SetPaused(false);
  }
  bool called = false;
  const std::string path = Finish(*rec, &called);
  ASSERT_FALSE(path.empty());
  std::vector<float> expected;
  for (auto [from, to] : shots) expected.insert(expected.end(), heard.begin() + from, heard.begin() + to);
  auto sound = DecodeAudioFile(path);
  ASSERT_TRUE(sound);
  std::vector<float> video(static_cast<size_t>(sound->frames()));
  for (size_t i = 0; i < video.size(); ++i) video[i] = sound->samples[2 * i];
  EXPECT_NEAR(static_cast<double>(video.size()), static_cast<double>(expected.size()), kMixRate * 0.05);
  // Against the heard mix at the best small offset (the encoder's start-up delay).
  auto compare = [&](int lag, double* rmsVideo, double* rmsHeard) {
    double xy = 0, xx = 0, yy = 0;
    for (size_t i = 4800; i + 4800 < expected.size(); ++i) {
      const int64_t j = static_cast<int64_t>(i) + lag;
      if (j < 0 || j >= static_cast<int64_t>(video.size())) continue;
      xy += static_cast<double>(expected[i]) * video[static_cast<size_t>(j)];
      xx += static_cast<double>(expected[i]) * expected[i];
      yy += static_cast<double>(video[static_cast<size_t>(j)]) * video[static_cast<size_t>(j)];
    }
    *rmsHeard = xx;
    *rmsVideo = yy;
    return xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0.0;
  };
  double best = -1, energyVideo = 0, energyHeard = 0;
  for (int lag = -2048; lag <= 2048; ++lag) {
    double v = 0, h = 0;
    if (double c = compare(lag, &v, &h); c > best) best = c, energyVideo = v, energyHeard = h;
  }
  EXPECT_GT(best, 0.95);
  EXPECT_NEAR(10 * std::log10(energyVideo / energyHeard), 0.0, 1.0) << "level in dB against the mix";
  SoundMixer::Get().RemoveSink(sink);
  SoundMixer::Get().SetMixer(nullptr);
}

TEST_F(Mp4RecorderTest, FailedWriteOrAbandonedRecordingHandsNothingOver) {
  auto rec = Mp4Recorder::Create({320, 240, 10, 0, 0, 500'000, 2}, data().Path());
  ASSERT_NE(rec, nullptr);
  std::string path = rec->path();
  RealtimeClock clock;
  auto cam = CameraInput::Attach(*rec, clock, {});
  rec->FailNextWriteForTest();
  loop().RunFor(1.0);
  bool called = false;
  EXPECT_EQ(Finish(*rec, &called), "");
  EXPECT_TRUE(called);
  EXPECT_TRUE(rec->failed());
  EXPECT_FALSE(fs::exists(path));
  cam.reset();

  // Dropped before it was finished: the partial file goes too.
  auto rec2 = Mp4Recorder::Create({320, 240, 10, 0, 0, 500'000, 2}, data().Path());
  ASSERT_NE(rec2, nullptr);
  std::string path2 = rec2->path();
  EXPECT_TRUE(fs::exists(path2));
  rec2->CommitFrame(Image(320, 240));
  rec2.reset();
  EXPECT_FALSE(fs::exists(path2));
}

TEST_F(Mp4RecorderTest, RefusesUnusableOptions) {
  std::string error;
  EXPECT_EQ(Mp4Recorder::Create({1281, 720, 28, 0, 0, 1, 2}, data().Path(), &error), nullptr);
  EXPECT_EQ(error, "bad video size");
  EXPECT_EQ(Mp4Recorder::Create({1280, 720, 0, 0, 0, 1, 2}, data().Path(), &error), nullptr);
  EXPECT_EQ(error, "bad frame rate");
}

}  // namespace
}  // namespace quorin::engine
