/*
 * Checks audio sources and mixer groups by running the main loop for set times and reading the
 * state back. Most source cases share a fixture with one object and one source. The largest case
 * replays one random series of calls with idle resting on and off, and compares what can be seen
 * and heard after each frame.
 */
#include "engine/media/AudioSource.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "testing/EngineTest.h"

namespace quorin::engine {
namespace {

// The listener's volume and pause are static, so they are reset on both sides of a test to keep a
// pause from holding the next one's sources.
class AudioTest : public quorin::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    AudioListener::Reset();
    go = GameObject::Create("Sound");
    src = go->AddComponent<AudioSource>();
  }
  void TearDown() override {
    AudioListener::Reset();
    EngineTest::TearDown();
  }
  // Holds the object whose component src points at; src itself owns nothing.
  std::shared_ptr<GameObject> go;
  AudioSource* src = nullptr;
};

TEST_F(AudioTest, ClipPlaysToItsEndOnceOrWrapsWhenLooping) {
  int ended = 0;
  src->onEnded = [&](AudioSource&) { ++ended; };
  src->clip = AudioClip::Create("tick", 1.0);
  src->Play();
  loop().RunFor(0.5);
  EXPECT_TRUE(src->isPlaying());
  EXPECT_NEAR(src->time(), 0.5, 0.02);
  // 1.1 s in total passes the 1 s end once, and the position returns to 0 instead of staying at
  // the end.
  loop().RunFor(0.6);
  EXPECT_FALSE(src->isPlaying());
  EXPECT_EQ(src->time(), 0);
  EXPECT_EQ(ended, 1);

  src->clip = AudioClip::Create("bg", 2.0);
  src->loop = true;
  src->Play();
  // 5 s of a 2 s clip wraps at 2 and at 4, leaving 1 s into the third pass.
  loop().RunFor(5.0);
  EXPECT_TRUE(src->isPlaying());
  EXPECT_EQ(src->loopCount(), 2);
  EXPECT_NEAR(src->time(), 1.0, 0.02);
  EXPECT_EQ(ended, 1);  // a looping clip never ends
}

TEST_F(AudioTest, PauseResumeRestartStopAndDelayedStart) {
  src->clip = AudioClip::Create("music", 10.0);
  src->Play();
  loop().RunFor(2.0);
  src->Pause();
  double at = src->time();
  loop().RunFor(3.0);
  EXPECT_TRUE(src->isPaused());
  // Compared exactly, since a paused source must not move at all.
  EXPECT_EQ(src->time(), at);
  EXPECT_EQ(src->EffectiveVolume(), 0.0f);
  src->Play();  // continues from the paused position
  loop().RunFor(1.0);
  EXPECT_NEAR(src->time(), at + 1.0, 0.02);
  src->Play();  // while playing: from the start
  EXPECT_EQ(src->time(), 0);
  src->SetTime(99);
  EXPECT_EQ(src->time(), 10.0);  // clamped to the clip
  src->Stop();
  EXPECT_FALSE(src->isPlaying());
  EXPECT_EQ(src->time(), 0);

  src->PlayDelayed(1.0);
  loop().RunFor(0.9);
  EXPECT_TRUE(src->isScheduled());
  EXPECT_FALSE(src->isPlaying());
  // 1.1 s after the call, the clip has played for about 0.1 s, hence the bound of 0.15 below.
  loop().RunFor(0.2);
  EXPECT_TRUE(src->isPlaying());
  EXPECT_LT(src->time(), 0.15);

  // No clip: nothing plays, a warning says why.
  Log::StartCapture();
  src->clip = nullptr;
  // Play returns early without a clip and leaves the state alone, so the source has to be stopped
  // first for the check below to hold.
  src->Stop();
  src->Play();
  EXPECT_FALSE(src->isPlaying());
  EXPECT_TRUE(Log::CapturedContains("without a clip"));
  Log::StopCapture();
}

TEST_F(AudioTest, PlaybackIgnoresGameTimeScaleButHoldsForListenerPause) {
  src->clip = AudioClip::Create("music", 10.0);
  src->Play();
  // A scale of 0 would freeze the position if playback followed scaled time.
  loop().SetTimeScale(0);
  loop().RunFor(1.0);
  EXPECT_NEAR(src->time(), 1.0, 0.02);
  AudioListener::SetPause(true);
  loop().RunFor(1.0);
  EXPECT_NEAR(src->time(), 1.0, 0.02);
  EXPECT_EQ(src->EffectiveVolume(), 0.0f);
  AudioListener::SetPause(false);
  src->pitch = 2.0f;
  // 1 s before the pause plus 1 s at double pitch gives 3; the paused second adds nothing.
  loop().RunFor(1.0);
  EXPECT_NEAR(src->time(), 3.0, 0.05);
}

TEST_F(AudioTest, DisablingStopsAndPlayOnAwakeStartsAgain) {
  src->clip = AudioClip::Create("amb", 5.0);
  src->playOnAwake = true;
  // Start comes with the first frame, so the clip and flag set after AddComponent are in place.
  loop().RunFrame();  // Start
  EXPECT_TRUE(src->isPlaying());
  loop().RunFor(1.0);
  go->SetActive(false);
  EXPECT_FALSE(src->isPlaying());
  EXPECT_EQ(src->time(), 0);
  go->SetActive(true);
  // No frame is needed here: OnEnable plays at once because Start has already run.
  EXPECT_TRUE(src->isPlaying());
}

TEST_F(AudioTest, OneShotsSoundBesideTheClipAndStopEndsThem) {
  auto click = AudioClip::Create("click", 0.2);
  src->PlayOneShot(click);
  src->PlayOneShot(click, 0.5f);
  EXPECT_EQ(src->oneShotsPlaying(), 2);
  // One-shots leave the main clip's state at Stopped, so isPlaying stays false.
  EXPECT_FALSE(src->isPlaying());
  loop().RunFor(0.3);
  EXPECT_EQ(src->oneShotsPlaying(), 0);
  src->PlayOneShot(click);
  src->Stop();
  EXPECT_EQ(src->oneShotsPlaying(), 0);
}

// Runs `poke` in its object's frame: made before or after the sources, it calls them ahead of
// or behind their own updates.
class Poker : public Component {
 public:
  std::function<void()> poke;
  void Update() override {
    if (poke) poke();
  }
};

// A clip of `seconds` whose samples rise steadily (each span of it sounds different).
std::shared_ptr<AudioClip> Ramp(const char* name, double seconds) {
  auto pcm = std::make_shared<PcmBuffer>();
  // The cast to whole frames comes before the channel factor, so the buffer never ends in half a
  // frame: 0.155 s gives 7,440 frames and 14,880 floats.
  pcm->samples.resize(static_cast<size_t>(seconds * kMixRate) * kMixChannels);
  // Climbs from 0 to 976/977 and starts over every 977 floats. The odd period makes left and right
  // swap their parts at each restart.
  for (size_t i = 0; i < pcm->samples.size(); ++i) pcm->samples[i] = static_cast<float>(i % 977) / 977;
  return AudioClip::FromSamples(name, pcm);
}

// What anyone can see and hear of a source, its time to the bit.
std::string Seen(AudioSource& s, int ended) {
  // The raw bits go into the text, so even a difference in the last place of the position shows
  // up.
  uint64_t bits = 0;
  const double t = s.time();
  std::memcpy(&bits, &t, sizeof bits);
  // 800 frames are 1/60 s at 48 kHz, with two floats each.
  std::vector<float> heard(2 * 800, 0);  // a frame's sound
  // Called directly with a scale of 1, so the sum shows the rendered samples without the
  // listener's gain; EffectiveVolume is recorded separately.
  const bool sounds = s.MixRender(heard.data(), 800, 1);
  double sum = 0;
  for (float v : heard) sum += v;
  std::ostringstream o;
  o.precision(17);
  o << s.isPlaying() << s.isPaused() << s.isScheduled() << ' ' << bits << ' ' << s.loopCount() << ' '
    << s.oneShotsPlaying() << ' ' << ended << ' ' << s.EffectiveVolume() << ' ' << sounds << ' ' << sum << ';';
  return o.str();
}

// Idle sources rest: 3,000 frames of random calls between frames and from components updated
// before and after the sources (plays, delayed plays, pauses, one-shots, stops, objects turned
// off and on, the listener paused) leave every source's state and sound after each frame as
// they are when every frame's update runs.
TEST_F(AudioTest, IdleSourcesRestWithTheStateEveryFrameGives) {
  auto ride = [&](bool rest, int* rested) {
    // Both rides need the same starting point: a fresh loop, a reset listener and the same seed,
    // so that the random calls match one for one.
    MainLoop::Reset();
    AudioListener::Reset();
    AudioSource::SetIdleRest(rest);
    std::mt19937 random(11);
    auto before = GameObject::Create("Before")->AddComponent<Poker>();
    std::vector<std::shared_ptr<GameObject>> objects;
    std::vector<AudioSource*> sources;
    std::vector<int> ended(3, 0);
    for (int i = 0; i < 3; ++i) {
      objects.push_back(GameObject::Create("Source" + std::to_string(i)));
      AudioSource* s = objects.back()->AddComponent<AudioSource>();
      // Clips of 0.3, 0.7 and 1.1 s; the second loops and the third plays on awake, so each source
      // takes a different path through Advance.
      s->clip = Ramp("clip", 0.3 + 0.4 * i);
      s->loop = i == 1;
      s->playOnAwake = i == 2;
      s->onEnded = [&ended, i](AudioSource&) { ++ended[i]; };
      sources.push_back(s);
    }
    auto after = GameObject::Create("After")->AddComponent<Poker>();
    // At 60 frames a second this is 9.3 frames, so a one-shot started between frames ends partway
    // through one.
    auto click = Ramp("click", 0.155);  // ends within a frame
    auto act = [&] {
      std::uniform_int_distribution<int> pick(0, 59), which(0, 2);
      AudioSource* s = sources[static_cast<size_t>(which(random))];
      // Nine of the 60 values do something, about 15% of the calls, which leaves quiet stretches
      // in which sources can rest.
      switch (pick(random)) {
        case 0: s->Play(); break;
        case 1: s->PlayDelayed(std::uniform_real_distribution<double>(0, 0.4)(random)); break;
        case 2: s->Pause(); break;
        case 3: s->UnPause(); break;
        case 4: s->Stop(); break;
        case 5: s->PlayOneShot(click); break;
        case 6: s->SetTime(0.1); break;
        case 7: s->gameObject()->SetActive(!s->gameObject()->activeSelf()); break;
        case 8: AudioListener::SetPause(!AudioListener::pause()); break;
        default: break;
      }
    };
    before->poke = act;
    after->poke = act;
    std::vector<std::string> frames;
    for (int f = 0; f < 3000; ++f) {
      act();
      // Frames 3, 10, 17 and so on have a step of 0, in which endings must be cleared although no
      // time passes.
      loop().RunFrame(f % 7 == 3 ? 0.0 : 1.0 / 60);
      std::string line;
      for (int i = 0; i < 3; ++i) {
        line += Seen(*sources[static_cast<size_t>(i)], ended[static_cast<size_t>(i)]);
        if (sources[static_cast<size_t>(i)]->resting()) ++*rested;
      }
      frames.push_back(line);
    }
    // The switch is static, so the default is restored for the tests that follow.
    AudioSource::SetIdleRest(true);
    return frames;
  };
  int restedOn = 0, restedOff = 0;
  const std::vector<std::string> resting = ride(true, &restedOn);
  const std::vector<std::string> plain = ride(false, &restedOff);
  // Out of 9,000 checks, three sources over 3,000 frames. Without this bound the comparison could
  // pass with no source ever resting.
  EXPECT_GT(restedOn, 1000);  // the sources did rest
  EXPECT_EQ(restedOff, 0);
  ASSERT_EQ(resting.size(), plain.size());
  // Stops at the first frame that differs, which is the useful one, as later frames build on its
  // state.
  for (size_t f = 0; f < plain.size(); ++f) ASSERT_EQ(resting[f], plain[f]) << "frame " << f;
}

TEST(AudioMixerTest, DecibelConversions) {
  struct {
    float db, linear;
  } cases[] = {{0, 1}, {-6.0206f, 0.5f}, {20, 10}, {-80, 0}, {-200, 0}};
  for (auto& c : cases) EXPECT_NEAR(DbToLinear(c.db), c.linear, 1e-4) << c.db;
  EXPECT_NEAR(LinearToDb(0.5f), -6.0206f, 1e-3);
  EXPECT_EQ(LinearToDb(0), kMinDb);
  EXPECT_EQ(LinearToDb(-1), kMinDb);
  // A gain of 1000 would be 60 dB and is held at the upper limit.
  EXPECT_EQ(LinearToDb(1000), kMaxDb);
}

TEST_F(AudioTest, MixerGroupsAndExposedParametersShapeTheHeardVolume) {
  auto mixer = std::make_shared<AudioMixer>("Main");
  auto sfx = mixer->AddGroup("SFX");
  auto ui = mixer->AddGroup("UI", sfx);
  mixer->ExposeParameter("Master", mixer->master());
  mixer->ExposeParameter("UIVolumn", ui);
  EXPECT_EQ(ui->Path(), "Master/SFX/UI");
  EXPECT_EQ(mixer->FindMatchingGroups("SFX/UI").size(), 1u);
  EXPECT_EQ(mixer->FindMatchingGroups("I").size(), 0u);  // whole names only
  EXPECT_EQ(mixer->FindMatchingGroups("").size(), 3u);

  src->clip = AudioClip::Create("click", 5);
  src->outputAudioMixerGroup = ui;
  src->SetVolume(0.5f);
  src->Play();
  // Every group starts at 0 dB, a gain of 1, so just the source's own volume counts.
  EXPECT_NEAR(src->EffectiveVolume(), 0.5f, 1e-6);

  EXPECT_TRUE(mixer->SetFloat("UIVolumn", -6.0206f));
  EXPECT_TRUE(mixer->SetFloat("Master", 6.0206f));
  EXPECT_NEAR(src->EffectiveVolume(), 0.5f, 1e-3);  // -6 dB and +6 dB cancel
  EXPECT_TRUE(mixer->SetFloat("Master", -80));
  EXPECT_EQ(src->EffectiveVolume(), 0.0f);
  EXPECT_TRUE(mixer->SetFloat("Master", 500));  // clamped
  float v = 0;
  EXPECT_TRUE(mixer->GetFloat("Master", v));
  EXPECT_EQ(v, kMaxDb);
  // The default is the level Master had when it was exposed, 0 dB.
  EXPECT_TRUE(mixer->ClearFloat("Master"));
  EXPECT_TRUE(mixer->GetFloat("Master", v));
  EXPECT_EQ(v, 0);

  // A marker value that shows a failed GetFloat leaves its output alone.
  v = 42;
  EXPECT_FALSE(mixer->SetFloat("NoSuch", 1));
  EXPECT_FALSE(mixer->GetFloat("NoSuch", v));
  EXPECT_EQ(v, 42);

  // Puts UI back to 0 dB, so that the final check sees only source volume times listener volume,
  // 0.5 x 0.5.
  mixer->SetFloat("UIVolumn", 0);
  // SFX is the parent of the source's group, so this checks that a mute higher up the chain
  // silences it.
  sfx->mute = true;
  EXPECT_EQ(src->EffectiveVolume(), 0.0f);
  sfx->mute = false;
  src->mute = true;
  EXPECT_EQ(src->EffectiveVolume(), 0.0f);
  src->mute = false;
  AudioListener::SetVolume(0.5f);
  EXPECT_NEAR(src->EffectiveVolume(), 0.25f, 1e-6);
}

}  // namespace
}  // namespace quorin::engine
