// The sound manager over a real mixer: the game sound level in dB (10 log10, -80 at 0), the
// master level silencing the class music while it is negative, the common source not taking a
// clip while a tip plays, the road loop started once, and a scene's ambient sources taking the
// environment volume four frames after it starts.
#include "settings/MediaVolumes.h"

#include <gtest/gtest.h>

#include "engine/media/AudioClip.h"
#include "engine/ui/Button.h"
#include "shell/GameController.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

class SoundManTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    mixer = std::make_shared<engine::AudioMixer>("MainMixer");
    StaticSoundMan::Install(mixer);
    sm = StaticSoundMan::instance;
    sm->maxDb = 8;
    rootGo = engine::GameObject::Create("GameController");
    gc = rootGo->AddComponent<GameController>();
    loop().RunFrames(1);
    gc->settingsInfo = SystemSettingsInfo{};
    gc->settingsInfo->bgVolumeValue = 0.6f;
    gc->settingsInfo->envirVolumeValue = 0.3f;
  }
  void TearDown() override {
    StaticSoundMan::Uninstall();
    NativeAVPlayer::ClassMusic().SetVolume(1);
    engine::AudioListener::Reset();
    rootGo.reset();
    EngineTest::TearDown();
  }
  float Param(const char* name) {
    float v = 999;
    mixer->GetFloat(name, v);
    return v;
  }
  std::shared_ptr<engine::AudioMixer> mixer;
  StaticSoundMan* sm = nullptr;
  std::shared_ptr<engine::GameObject> rootGo;
  GameController* gc = nullptr;
};

TEST_F(SoundManTest, GameSoundSetsTheFiveGroupsInDecibelsAndTheSourcesLinearly) {
  struct Case {
    float volume, db;
  };
  for (Case c : {Case{1, 8}, Case{0.5f, 4.9897f}, Case{0.1f, -2}, Case{0.01f, -12}, Case{0, -80}}) {
    SCOPED_TRACE(c.volume);
    sm->SetGameSound(c.volume);
    for (const char* p : StaticSoundMan::kGameParameters) EXPECT_NEAR(Param(p), c.db, 1e-3) << p;
    EXPECT_FLOAT_EQ(sm->click->volume(), c.volume);
    EXPECT_FLOAT_EQ(sm->roadBg->volume(), c.volume);
  }
  sm->SetCommonSound(1.7f);
  EXPECT_FLOAT_EQ(sm->common->volume(), 1.0f);
}

TEST_F(SoundManTest, ANegativeMasterSilencesTheClassMusicWhileTheMixerOnlyAttenuates) {
  // Silent from the start, until the first level at or above 0 dB.
  EXPECT_TRUE(sm->needPauseMusic());
  NativeAVPlayer::ClassMusic().SetVolume(0.6f);
  // The class track playing now follows the class music's volume.
  NativeAVPlayer track;
  track.SetVolume(0.6f);
  NativeAVPlayer::classTrack = [&track] { return &track; };
  struct Case {
    float db;
    bool musicSilent;
  };
  for (Case c : {Case{-20, true}, Case{0, false}, Case{-80, true}, Case{0, false}}) {
    SCOPED_TRACE(c.db);
    sm->SetMasterVolume(c.db);
    EXPECT_FLOAT_EQ(Param("Master"), c.db);
    EXPECT_EQ(sm->needPauseMusic(), c.musicSilent);
    EXPECT_FLOAT_EQ(NativeAVPlayer::ClassMusic().currentVolume, c.musicSilent ? 0.0f : 0.6f);
    EXPECT_FLOAT_EQ(track.currentVolume, c.musicSilent ? 0.0f : 0.6f);
    // The mixer attenuates; no source is held.
    EXPECT_FALSE(engine::AudioListener::pause());
  }
  NativeAVPlayer::classTrack = nullptr;
}

TEST_F(SoundManTest, CommonSourceRoadLoopClickAndSceneAmbience) {
  auto tip = engine::AudioClip::Create("tip", 3);
  auto beep = engine::AudioClip::Create("beep", 1);
  sm->PlayTipMusicAudio(tip);
  sm->PlayAudioByClip(beep);  // a tip plays: the countdown clip is not played
  EXPECT_EQ(sm->common->clip, tip);
  loop().RunFor(3.5);
  sm->PlayAudioByClip(beep);
  EXPECT_EQ(sm->common->clip, beep);
  EXPECT_TRUE(sm->common->isPlaying());

  sm->roadBg->clip = engine::AudioClip::Create("road", 10);
  sm->PlayRoadBg(true);
  loop().RunFor(1);
  double at = sm->roadBg->time();
  sm->PlayRoadBg(true);  // already playing: not started again
  EXPECT_DOUBLE_EQ(sm->roadBg->time(), at);
  EXPECT_TRUE(sm->roadBg->isPlaying());
  sm->PlayRoadBg(false);
  EXPECT_FALSE(sm->roadBg->isPlaying());

  sm->click->clip = engine::AudioClip::Create("click", 0.2);
  auto btnGo = engine::GameObject::Create("Button");
  auto* btn = btnGo->AddComponent<engine::ui::Button>();
  btnGo->AddComponent<ButtonSoundEffect>();
  loop().RunFrames(1);
  btn->onClick.Invoke();
  EXPECT_TRUE(sm->click->isPlaying());

  auto scene = engine::GameObject::Create("Scene");
  auto* ctrl = scene->AddComponent<CtrlAudio>();
  auto a = engine::GameObject::Create("wind", scene.get())->AddComponent<engine::AudioSource>();
  auto b = engine::GameObject::Create("birds", scene.get())->AddComponent<engine::AudioSource>();
  loop().RunFrames(3);
  EXPECT_FLOAT_EQ(a->volume(), 1.0f);
  loop().RunFrames(3);
  EXPECT_EQ(ctrl->list.size(), 2u);
  EXPECT_FLOAT_EQ(a->volume(), 0.3f);
  EXPECT_FLOAT_EQ(b->volume(), 0.3f);
  sm->SetGameSound(0.7f);  // the game sound level reaches the scene's sources
  EXPECT_FLOAT_EQ(b->volume(), 0.7f);
  // A second instance in the same scene goes away.
  auto other = engine::GameObject::Create("Other");
  other->AddComponent<CtrlAudio>();
  loop().RunFrames(2);
  EXPECT_EQ(CtrlAudio::instance, ctrl);
  scene.reset();
}

}  // namespace
}  // namespace quorin
