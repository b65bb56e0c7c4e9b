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

#include "app/AppCommandLine.h"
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

// Rider B runs the app as a user does (a free ride that joins voice room 4711, its sound to a
// WAV file); rider A, in the same room of B's local services, speaks a phrase from a
// microphone file (a tone sequence) and mutes the microphone halfway, both at the wall clock's
// pace while A talks. B's file holds the first half of the phrase, the same sound within 300 ms,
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
                                   "signin; connect; freeride; start; voice " + room + "; ride 0.1; finish"};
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
    ASSERT_EQ(opt.actions.size(), 7u);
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
  EXPECT_GT(heard, 0.05);
  EXPECT_LT(after, heard / 30) << "heard " << heard << ", after the mute " << after;
}

}  // namespace
}  // namespace quorin::app
