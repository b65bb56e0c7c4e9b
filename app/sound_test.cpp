// The run's sound output takes the voices heard in voice rooms: each member's stream is mixed
// through the mixer's "Voice" group into the sound file, and leaves it when the member goes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/AppSound.h"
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

}  // namespace
}  // namespace quorin::app
