// The run's sound output takes the voices heard in voice rooms: each member's stream is mixed
// through the mixer's "Voice" group into the sound file, and leaves it when the member goes; a
// second rider's microphone file, spoken into the room the app's rider joined from the command
// line, comes out of the app's sound file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <filesystem>

#include "app/AppCommandLine.h"
#include "app/AppRideSounds.h"
#include "engine/media/AudioDecode.h"
#include "engine/media/ToneSynth.h"
#include "foundation/InfoConfirmAlert.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "settings/MediaVolumes.h"
#include "shell/GameController.h"
#include "engine/storage/KeyValueStore.h"
#include "ride/hud/GameUIControl.h"
#include "services/voice/VoiceManager.h"
#include "workouts/musicplayer/MusicPlayerUI.h"
#include "app/AppSound.h"
#include "engine/plugins/voice/SimVoiceEngine.h"
#include "engine/voice/Microphone.h"
#include "engine/voice/OpusVoice.h"
#include "local/LocalServices.h"
#include "net/session/NetworkController.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/media/AudioMixer.h"
#include "engine/media/SoundMixer.h"
#include "engine/media/WavWriter.h"
#include "engine/voice/VoiceStream.h"
#include "testing/EngineTest.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

// A member talking at a steady level.
struct SteadyVoice : engine::VoiceStream {
  explicit SteadyVoice(float l) : level(l) {}
  size_t Pull(float* out, size_t samples) override {
    for (size_t i = 0; i < samples; ++i) out[i] = level;
    return samples;
  }
  float level;
};

class AppSoundVoiceTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    mixer = std::make_shared<engine::AudioMixer>("MainMixer");
    engine::SoundMixer::Get().SetMixer(mixer);
  }
  void TearDown() override {
    engine::SoundMixer::Get().SetMixer(nullptr);
    EngineTest::TearDown();
  }
  std::shared_ptr<engine::AudioMixer> mixer;
  testing::TempDataDir dir;
};

// The mean absolute left-channel level of the file's samples from `from` to `to` seconds.
float Level(const std::vector<float>& s, double from, double to) {
  size_t a = static_cast<size_t>(from * 48000) * 2, b = static_cast<size_t>(to * 48000) * 2;
  double sum = 0;
  size_t n = 0;
  for (size_t i = a; i < b && i < s.size(); i += 2, ++n) sum += std::fabs(s[i]);
  return n ? static_cast<float>(sum / static_cast<double>(n)) : -1;
}

TEST_F(AppSoundVoiceTest, AMembersVoiceIsMixedThroughTheVoiceGroupUntilTheMemberGoes) {
  const std::string wav = dir.Path() + "/voice.wav";
  AppSound sound;
  std::string error;
  ASSERT_TRUE(sound.Start(SoundOptions{wav}, false, &error)) << error;
  loop().RunFor(0.5);  // nobody talks
  engine::VoiceStreams::Notify("2001", std::make_shared<SteadyVoice>(0.25f));
  loop().RunFor(1.0);  // the member talks
  engine::SoundMixer::Get().NamedGroup("Voice")->SetVolumeDb(-6.0206f);
  loop().RunFor(1.0);  // at half the level through the group
  engine::VoiceStreams::Notify("2001", nullptr);
  loop().RunFor(1.0);  // gone
  sound.Stop();
  int channels = 0, rate = 0;
  std::vector<float> s = engine::ReadWav16(wav, &channels, &rate);
  ASSERT_EQ(channels, 2);
  ASSERT_EQ(rate, 48000);
  EXPECT_LT(Level(s, 0.05, 0.45), 0.001f);
  EXPECT_NEAR(Level(s, 0.6, 1.4), 0.25f, 0.01f);
  EXPECT_NEAR(Level(s, 1.6, 2.4), 0.125f, 0.01f);
  EXPECT_LT(Level(s, 2.6, 3.4), 0.001f);
  EXPECT_EQ(engine::SoundMixer::Get().InputCount(), 0u);
}

// The best normalised correlation of `ref` with `out` from `at` on, over lags 0..maxLag (frames), and
// that lag.
std::pair<double, size_t> BestCorrelation(const std::vector<float>& ref, const std::vector<float>& out, size_t at,
                                          size_t maxLag) {
  auto corr = [&](size_t lag) {
    double xy = 0, xx = 0, yy = 0;
    for (size_t i = 0; i < ref.size() && at + i + lag < out.size(); ++i) {
      const double y = out[at + i + lag];
      xy += ref[i] * y;
      xx += static_cast<double>(ref[i]) * ref[i];
      yy += y * y;
    }
    return xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0.0;
  };
  double best = -1;
  size_t found = 0;
  for (size_t lag = 0; lag <= maxLag; lag += 4)
    if (double c = corr(lag); c > best) best = c, found = lag;
  for (size_t lag = found >= 4 ? found - 4 : 0; lag <= found + 4 && lag <= maxLag; ++lag)
    if (double c = corr(lag); c > best) best = c, found = lag;
  return {best, found};
}

class VoiceRoomSoundTest : public testing::DataDirTest {};

// Holds the loop to the wall clock from its start on, as a rider's window does: the voice link is
// a real socket, so the delay it adds is only measured in the loop's time when that time is the
// wall clock's.
class WallClockPace : public engine::Component {
 public:
  void Update() override {
    auto& loop = engine::MainLoop::Get();
    const auto now = std::chrono::steady_clock::now();
    if (!started_) {
      started_ = true;
      wallStart_ = now;
      virtualStart_ = loop.UnscaledTime();
    }
    const auto due = wallStart_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(loop.UnscaledTime() - virtualStart_));
    if (due > now) std::this_thread::sleep_until(due);
  }

 private:
  bool started_ = false;
  std::chrono::steady_clock::time_point wallStart_;
  double virtualStart_ = 0;
};

// Rider B runs the app as a user does (a free ride that joins voice room 4711 once under way,
// its sound to a WAV file); rider A, in the same room of B's local services, speaks a phrase
// from a microphone file (a tone sequence) and mutes the microphone halfway, both at the wall
// clock's pace while A talks. B's file holds the first half of the phrase, the same sound within 300 ms,
// and nothing of the rest.
TEST_F(VoiceRoomSoundTest, ARidersPhraseComesOutOfTheOtherRidersSoundFileUntilTheMicrophoneIsMuted) {
  const std::string micFile = data().Path() + "/a.wav", wav = data().Path() + "/b.wav";
  std::vector<float> phrase(4 * engine::kVoiceRate);
  for (size_t i = 0; i < phrase.size(); ++i) {
    const double t = static_cast<double>(i) / engine::kVoiceRate;
    const double f = 300 + 80 * static_cast<double>(i / 7200 % 6);  // 150 ms notes
    phrase[i] = static_cast<float>(0.5 * std::sin(2 * 3.14159265358979 * f * t));
  }
  std::ofstream(micFile, std::ios::binary) << engine::WavMono16(phrase, engine::kVoiceRate);
  const std::string room = "4711";
  std::vector<std::string> args = {"quorin",   "--local-services", "--quiet", "--no-peers", "--no-bots",
                                   "--audio-out", wav,              "--script",
                                   "signin; connect; freeride; start; ride 0.1; voice " + room + "; ride 0.1; finish"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::unique_ptr<engine::SimVoiceEngine> a;
  std::shared_ptr<engine::GameObject> pace;
  int64_t firstFrame = 0, spoke = -1, muted = -1;
  const double muteAfter = 2.0;
  auto frameNow = [&] { return engine::SoundMixer::Get().FramesRendered() - firstFrame; };
  CommandLineHooks hooks;
  hooks.adjust = [&](RideScriptOptions& opt) {
    firstFrame = std::llround(engine::MainLoop::Get().UnscaledTime() * engine::kMixRate);
    ASSERT_EQ(opt.actions.size(), 8u);
    opt.afterAction = [&](size_t index) {
      if (opt.actions[index].kind != RideAction::Kind::Voice) return true;
      // Rider A joins B's room on B's voice node and starts speaking.
      a = std::make_unique<engine::SimVoiceEngine>();
      a->SetAppInfo(LocalVoice::kAppId, LocalVoice::kAppKey, "2001");
      a->SetServerInfo(NetworkController::manager->voiceNode, "");
      if (a->Init() != 0 || a->JoinNationalRoom(room, engine::VoiceEngine::kRoleAnchor, 1000) != 0) return false;
      if (!engine::MainLoop::Get().RunUntil([&] { return a->Poll(), a->Rooms().count(room) == 1; }, 5)) return false;
      std::string error;
      auto mic = engine::Microphone::FromWav(micFile, &error);
      if (!mic) return false;
      pace = engine::GameObject::Create("WallClockPace");
      pace->DontDestroyOnLoad();
      pace->AddComponent<WallClockPace>();
      a->SetMicrophone(std::move(mic));
      a->OpenMic();
      spoke = frameNow();
      return true;
    };
    opt.eachSecond = [&](int) {
      if (a) a->Poll();
      if (spoke >= 0 && muted < 0 && frameNow() - spoke >= std::llround(muteAfter * engine::kMixRate)) {
        a->CloseMic();
        muted = frameNow();
      }
      // What follows the mute is heard; the rest of the ride may run at its own pace.
      if (pace && muted >= 0 && frameNow() - muted >= std::llround(1.6 * engine::kMixRate)) {
        engine::GameObject::Destroy(pace.get());
        pace.reset();
      }
    };
  };
  hooks.finished = [&](LocalServices&, const RideResult&) {
    a.reset();
    if (pace) engine::GameObject::Destroy(pace.get());
  };
  std::ostringstream out, err;
  const int rc = AppCommandLine::Run(static_cast<int>(args.size()), argv.data(), out, err, hooks);
  ASSERT_EQ(rc, 0) << out.str() << err.str();
  EXPECT_NE(out.str().find("voice room 4711 joined"), std::string::npos) << out.str();
  ASSERT_GE(spoke, 0);
  ASSERT_GT(muted, spoke);
  int channels = 0, rate = 0;
  std::vector<float> s = engine::ReadWav16(wav, &channels, &rate);
  ASSERT_EQ(channels, 2);
  ASSERT_EQ(rate, engine::kMixRate);
  std::vector<float> left(s.size() / 2);
  for (size_t i = 0; i < left.size(); ++i) left[i] = s[2 * i];
  ASSERT_GT(left.size(), static_cast<size_t>(muted + 2 * engine::kMixRate));
  // What A said before muting, against what B heard from that moment on.
  const size_t spoken = static_cast<size_t>(muted - spoke) - engine::kMixRate / 5;
  const std::vector<float> said(phrase.begin(), phrase.begin() + static_cast<std::ptrdiff_t>(spoken));
  const auto [correlation, lag] = BestCorrelation(said, left, static_cast<size_t>(spoke), engine::kMixRate * 3 / 10);
  EXPECT_GE(correlation, 0.8);
  EXPECT_LT(lag, static_cast<size_t>(engine::kMixRate * 3 / 10));
  // After the mute (and the frames already on their way) B hears nothing of the rest.
  auto rms = [&](size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(left[i]) * left[i];
    return std::sqrt(sum / static_cast<double>(to - from));
  };
  const double heard = rms(static_cast<size_t>(spoke) + lag, static_cast<size_t>(spoke) + lag + spoken);
  const double after = rms(static_cast<size_t>(muted) + lag + engine::kMixRate / 5,
                           static_cast<size_t>(muted) + lag + engine::kMixRate * 3 / 2);
  // The ride's own sound (its rolling and ambience) goes on under the voice: what is heard after
  // the mute is measured against that ground, taken in the half second before A spoke.
  const size_t groundFrom = static_cast<size_t>(spoke) > engine::kMixRate / 2 ? static_cast<size_t>(spoke) - engine::kMixRate / 2 : 0;
  const double ground = rms(groundFrom, static_cast<size_t>(spoke));
  EXPECT_GT(heard, 0.05);
  EXPECT_LT(after, heard / 30 + 1.5 * ground) << "heard " << heard << ", after the mute " << after << ", the ride's own " << ground;
  // Nor does the rest of the phrase come out after the mute.
  const std::vector<float> rest(phrase.begin() + static_cast<std::ptrdiff_t>(spoken + engine::kMixRate / 2), phrase.end());
  const auto [restCorrelation, restLag] = BestCorrelation(rest, left, static_cast<size_t>(muted), engine::kMixRate * 3 / 10);
  (void)restLag;
  EXPECT_LT(restCorrelation, 0.3);
}

// The source folder's file at `rel` (the test runner names the folder; else this file's place).
std::string SourceFile(const std::string& rel) {
  namespace fs = std::filesystem;
  if (const char* src = std::getenv("QUORIN_SOURCE_DIR")) return (fs::path(src) / rel).string();
  for (fs::path at = fs::current_path(); !at.empty() && at != at.parent_path(); at = at.parent_path())
    if (fs::exists(at / rel)) return (at / rel).string();
  return rel;
}

// The run's sound file as its left channel.
std::vector<float> LeftOf(const std::string& wav) {
  int channels = 0, rate = 0;
  std::vector<float> s = engine::ReadWav16(wav, &channels, &rate);
  EXPECT_EQ(channels, 2);
  EXPECT_EQ(rate, engine::kMixRate);
  std::vector<float> left(s.size() / 2);
  for (size_t i = 0; i < left.size(); ++i) left[i] = s[2 * i];
  return left;
}

// How much of `ref` (from its frame `from`, `n` frames) the sound holds at frame `at`:
// the least-squares factor of `ref` in it (1: exactly that sound, 0: none of it).
double Share(const std::vector<float>& ref, size_t from, const std::vector<float>& out, size_t at, size_t n) {
  double xy = 0, xx = 0;
  for (size_t i = 0; i < n && from + i < ref.size() && at + i < out.size(); ++i) {
    xy += static_cast<double>(ref[from + i]) * out[at + i];
    xx += static_cast<double>(ref[from + i]) * ref[from + i];
  }
  return xx > 0 ? xy / xx : 0;
}

class MusicPlayerSoundTest : public testing::DataDirTest {};

// The rider opens the own music player in a ride, picks a folder with one song and presses play,
// and pauses 0.8 s later: the run's sound file holds the song from its start at the player's
// level (volume 0.5 of the slider: 136 of the voice service's 800), and nothing of it after the
// pause.
TEST_F(MusicPlayerSoundTest, TheRidersOwnMusicIsHeardAtItsLevelUntilPaused) {
  namespace fs = std::filesystem;
  const std::string wav = data().Path() + "/ride.wav", song = SourceFile("testing/fixtures/music/tone2s.ogg");
  ASSERT_TRUE(fs::exists(song)) << song;
  const fs::path folder = fs::path(data().Path()) / "songs";
  fs::create_directories(folder);
  fs::copy_file(song, folder / "tone.ogg");
  std::string error;
  auto pcm = engine::DecodeAudioFile(song, &error);
  ASSERT_TRUE(pcm) << error;
  std::vector<float> music(static_cast<size_t>(pcm->frames()));
  for (size_t i = 0; i < music.size(); ++i) music[i] = pcm->samples[2 * i];

  std::vector<std::string> args = {"quorin", "--local-services", "--quiet",  "--no-peers", "--no-bots",
                                   "--audio-out", wav,              "--script",
                                   "signin; connect; freeride; start; voice 4712; ride 0.1; finish"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int64_t firstFrame = 0, played = -1, paused = -1;
  CommandLineHooks hooks;
  hooks.adjust = [&](RideScriptOptions& opt) {
    firstFrame = std::llround(engine::MainLoop::Get().UnscaledTime() * engine::kMixRate);
    opt.afterAction = [&](size_t index) {
      if (opt.actions[index].kind != RideAction::Kind::Voice) return true;
      GameUIControl* ui = GameUIControl::instance;
      if (!ui || !ui->musicPlayerUI) return false;
      auto& store = engine::KeyValueStore::Get();
      store.SetInt("agreeMusicProtocol", 1);
      store.SetString("musicPlayerPath", folder.string());
      ui->musicPlayerUI->SetActive(true);
      auto& loop = engine::MainLoop::Get();
      loop.RunFrames(2);
      auto* player = ui->musicPlayerUI->GetComponent<MusicPlayerUI>();
      if (!player || player->musicFiles.size() != 1 || !player->playMusicBtn->Press()) return false;
      loop.RunFrames(1);
      played = engine::SoundMixer::Get().FramesRendered() - firstFrame;
      loop.RunFor(0.8);
      if (!player->pauseMusicBtn->Press()) return false;
      loop.RunFrames(1);
      paused = engine::SoundMixer::Get().FramesRendered() - firstFrame;
      loop.RunFor(1.0);
      return true;
    };
  };
  std::ostringstream out, err;
  const int rc = AppCommandLine::Run(static_cast<int>(args.size()), argv.data(), out, err, hooks);
  ASSERT_EQ(rc, 0) << out.str() << err.str();
  ASSERT_GT(played, 0);
  ASSERT_GT(paused, played);
  const std::vector<float> left = LeftOf(wav);
  ASSERT_GT(left.size(), static_cast<size_t>(paused + engine::kMixRate));
  // The song from its start where play was pressed (within a frame), at 136 / 800 of its level.
  const size_t span = static_cast<size_t>(paused - played) - engine::kMixRate / 10;
  const std::vector<float> start(music.begin(), music.begin() + static_cast<std::ptrdiff_t>(span));
  const size_t from = static_cast<size_t>(played) - engine::kMixRate / 20;
  const auto [correlation, lag] = BestCorrelation(start, left, from, engine::kMixRate / 10);
  EXPECT_GE(correlation, 0.3);  // beside the ride's own sounds
  EXPECT_NEAR(Share(music, 0, left, from + lag, span), 136.0 / 800.0, 0.02);
  // After the pause nothing of the rest of the song.
  const size_t at = static_cast<size_t>(paused) + engine::kMixRate / 10;
  EXPECT_LT(std::fabs(Share(music, at - from - lag, left, at, engine::kMixRate * 8 / 10)), 0.01);
}

// The amplitude of the `hz` component of `left` over frames [from, to).
double Amplitude(const std::vector<float>& left, size_t from, size_t to, double hz) {
  const double w = 2 * 3.14159265358979 * hz / engine::kMixRate;
  double re = 0, im = 0;
  for (size_t i = from; i < to && i < left.size(); ++i) {
    re += left[i] * std::cos(w * static_cast<double>(i));
    im -= left[i] * std::sin(w * static_cast<double>(i));
  }
  return to > from ? 2 * std::hypot(re, im) / static_cast<double>(to - from) : 0;
}

class RideSoundTest : public testing::DataDirTest {};

// A free ride heard from its sound file: riding, the rolling sound's lowest note moves with
// the speed (harder, then easier); the
// quit dialog's button clicks when pressed, at the environment volume through the interface
// sounds' group.
TEST_F(RideSoundTest, TheRollingSoundFollowsTheSpeedAndTheQuitButtonClicks) {
  const std::string wav = data().Path() + "/ride.wav";
  std::vector<std::string> args = {"quorin",  "--local-services", "--quiet",    "--no-peers", "--no-bots",
                                   "--rider", "0:320/95/140,70:100/70/110",       "--audio-out", wav,
                                   "--script", "signin; connect; freeride; start; ride 1.5; finish"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  struct Second {
    int64_t frame;
    float speed;
  };
  struct State {
    int64_t firstFrame = 0, go = -1, click = -1;
    float clickGain = 0;
    std::vector<Second> seconds;
  };
  auto st = std::make_shared<State>();
  auto frameNow = [st] { return engine::SoundMixer::Get().FramesRendered() - st->firstFrame; };
  CommandLineHooks hooks;
  hooks.adjust = [&](RideScriptOptions& opt) {
    st->firstFrame = std::llround(engine::MainLoop::Get().UnscaledTime() * engine::kMixRate);
    opt.afterAction = [&, st, frameNow](size_t index) {
      const RideAction::Kind kind = opt.actions[index].kind;
      if (kind == RideAction::Kind::Start) st->go = frameNow();
      if (kind == RideAction::Kind::Ride) {
        auto* gc = GameController::manager;
        if (!gc || !gc->infoConfirmAlert || !StaticSoundMan::instance) return false;
        gc->infoConfirmAlert->confirmBtn->onClick.AddListener([st, frameNow] {
          if (st->click >= 0) return;
          st->click = frameNow();
          const StaticSoundMan* s = StaticSoundMan::instance;
          const float v = s->gameVolume;
          st->clickGain = v * std::pow(10.0f, (s->maxDb + 10 * std::log10(v)) / 20);
        });
      }
      return true;
    };
    opt.eachSecond = [st, frameNow](int) {
      auto* bm = BikeManager::manager;
      st->seconds.push_back({frameNow(), bm && bm->primaryBike ? bm->primaryBike->Speed() : 0.0f});
    };
  };
  std::ostringstream out, err;
  const int rc = AppCommandLine::Run(static_cast<int>(args.size()), argv.data(), out, err, hooks);
  ASSERT_EQ(rc, 0) << out.str() << err.str();
  const std::vector<float> left = LeftOf(wav);
  ASSERT_GT(st->go, engine::kMixRate * 3);
  ASSERT_GT(st->click, st->go);
  ASSERT_GT(left.size(), static_cast<size_t>(st->click + engine::kMixRate / 5));
  // The lowest note of the rolling sound in [from, to): the strongest of 8 .. 160 Hz.
  auto note = [&](size_t from, size_t to) {
    double best = 0, at = 0;
    for (double hz = 8; hz <= 160; hz += 0.5)
      if (double a = Amplitude(left, from, to, hz); a > best) best = a, at = hz;
    return std::pair{at, best};
  };
  // Riding: at each steady second the note is where the speed puts it.
  int steady = 0;
  float fastest = 0, slowest = 100;
  for (size_t k = 1; k < st->seconds.size(); ++k) {
    const Second& a = st->seconds[k - 1];
    const Second& b = st->seconds[k];
    if (a.frame <= st->go || b.speed < 2 || std::fabs(b.speed - a.speed) > 0.03f * b.speed) continue;
    const auto [hz, level] = note(static_cast<size_t>(a.frame), static_cast<size_t>(b.frame));
    const double want = kRollingHz * (a.speed + b.speed) / 2 / kRollingSpeed;
    EXPECT_NEAR(hz, want, want * 0.06 + 1) << "at " << a.speed << " m/s";
    EXPECT_GT(level, 0.01);
    fastest = std::max(fastest, b.speed);
    slowest = std::min(slowest, b.speed);
    ++steady;
  }
  EXPECT_GE(steady, 10);
  EXPECT_GT(fastest, slowest * 1.2f) << "the speed did not change";
  // The click where the button was pressed: the tick at the interface sounds' level.
  ASSERT_GT(st->clickGain, 0);
  auto tick = engine::SynthTone(0.03, {{2000, 0.25f}}, 0.001, 0.025);
  std::vector<float> ref(static_cast<size_t>(tick->frames()));
  for (size_t i = 0; i < ref.size(); ++i) ref[i] = tick->samples[2 * i];
  const auto [correlation, lag] = BestCorrelation(ref, left, static_cast<size_t>(st->click), engine::kMixRate / 10);
  EXPECT_GE(correlation, 0.9);
  EXPECT_NEAR(Share(ref, 0, left, static_cast<size_t>(st->click) + lag, ref.size()), st->clickGain, 0.1 * st->clickGain);
  // Before it, no click.
  EXPECT_LT(std::fabs(Share(ref, 0, left, static_cast<size_t>(st->click) - engine::kMixRate / 2, ref.size())),
            0.05 * st->clickGain);
}

}  // namespace
}  // namespace quorin::app
