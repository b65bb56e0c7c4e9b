// The class music over files in the music folder on the simulated native player: tracks that
// change at named steps and play on through unnamed ones, a resumed class on its own step's
// track, an unreadable track, the root's manager replaced at a class entry, the tip index at the
// ride time and the volume balance.
#include "workouts/music/MusicManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/Log.h"
#include "engine/plugins/avplayer/SimNativeAVPlayer.h"
#include "testing/TempDataDir.h"
#include "workouts/music/MusicDownloadManager.h"

namespace quorin {
namespace {

// `frames` MPEG-1 layer III frames at 128 kbit/s, 44.1 kHz: 417 bytes and 1152 samples each.
void WriteMp3(const std::string& name, int frames) {
  std::filesystem::create_directories(MusicDownloadManager::MusicFolder());
  std::ofstream out(std::filesystem::path(MusicDownloadManager::MusicFolder()) / name, std::ios::binary);
  for (int i = 0; i < frames; ++i) {
    std::string frame(417, '\0');
    frame[0] = '\xFF', frame[1] = '\xFB', frame[2] = '\x90';
    out << frame;
  }
}

class MusicManagerTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    engine::Log::SetEcho(false);
    NativeAVPlayer::ResetForTests();
    engine::SimNativeAVPlayer::Install();
    WriteMp3("a.mp3", 383);  // 10.005 s
    WriteMp3("c.mp3", 766);  // 20.010 s
    cls = std::make_shared<MusicWorkout>();
    for (const char* name : {"a.mp3", "", "c.mp3"}) {
      auto s = std::make_shared<WorkoutStep>();
      s->musicName = name;
      cls->stepList.push_back(s);
    }
  }
  void TearDown() override {
    MusicManager::Replace(nullptr);
    NativeAVPlayer::ResetForTests();
    engine::SimNativeAVPlayer::Uninstall();
    DataDirTest::TearDown();
  }
  static std::string Name(const std::shared_ptr<NativeAVPlayer>& p) {
    return p ? std::filesystem::path(p->filePath).filename().string() : "";
  }
  // The length the native player found in the file of player `id`.
  static double Length(int id) {
    auto* players = engine::SimNativeAVPlayer::Players();
    return players && players->count(id) ? players->at(id).length : -1;
  }
  MusicWorkoutPtr cls;
};

TEST_F(MusicManagerTest, TracksChangeAtNamedStepsAndPlayOnThroughEmptyOnes) {
  MusicManager m(cls);
  m.InitBackgroundMusic();
  ASSERT_TRUE(m.currentMusicAudio);
  EXPECT_EQ(Name(m.currentMusicAudio), "a.mp3");
  EXPECT_EQ(m.currentMusicAudio->currentID, 1);
  EXPECT_NEAR(Length(1), 383 * 1152 / 44100.0, 0.1);  // FFmpeg estimates from the bit rate
  EXPECT_TRUE(m.shouldChangeMusic);
  m.currentMusicAudio->Play();
  EXPECT_TRUE(m.IsPlaying());
  EXPECT_FALSE(m.EnterNextMusic());  // step 2 names none: A plays on
  EXPECT_EQ(Name(m.currentMusicAudio), "a.mp3");
  EXPECT_TRUE(m.IsPlaying());
  // C's player was made while A played; at step 3 A stops and C is current.
  EXPECT_EQ(Name(m.nextMusicAudio), "c.mp3");
  EXPECT_TRUE(m.EnterNextMusic());
  EXPECT_EQ(Name(m.currentMusicAudio), "c.mp3");
  EXPECT_EQ(m.currentMusicAudio->currentID, 2);
  EXPECT_NEAR(Length(2), 766 * 1152 / 44100.0, 0.1);
  const auto& calls = engine::SimNativeAVPlayer::Calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "Stop(1)"), calls.end());
  EXPECT_FALSE(m.EnterNextMusic());  // no step left
  EXPECT_EQ(m.currentMusicIndex, 2);
  // Pause and resume reach the current track; closing the music stops it.
  m.currentMusicAudio->Play();
  m.Pause();
  EXPECT_FALSE(m.IsPlaying());
  m.UnPause();
  EXPECT_TRUE(m.IsPlaying());
  m.StopNativeMusic();
  EXPECT_EQ(calls.back(), "Stop(2)");
  EXPECT_FALSE(m.IsPlaying());
}

TEST_F(MusicManagerTest, AResumedClassPlaysItsOwnStepsTrack) {
  struct Case {
    int step;
    const char* track;
  } cases[] = {{0, "a.mp3"}, {1, "a.mp3"}, {2, "c.mp3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    MusicManager m(cls);
    ASSERT_TRUE(m.EnterMusicAt(c.step));
    EXPECT_EQ(Name(m.currentMusicAudio), c.track);
  }
  MusicManager m(cls);
  m.EnterMusicAt(1);
  EXPECT_TRUE(m.EnterNextMusic());  // the step end after the resume switches to C
  EXPECT_EQ(Name(m.currentMusicAudio), "c.mp3");
}

TEST_F(MusicManagerTest, AnUnreadableTrackKeepsTheLoadedOne) {
  std::ofstream(std::filesystem::path(MusicDownloadManager::MusicFolder()) / "c.mp3") << "not audio";
  MusicManager m(cls);
  m.InitBackgroundMusic();
  m.EnterNextMusic();
  EXPECT_TRUE(m.EnterNextMusic());
  EXPECT_EQ(Name(m.currentMusicAudio), "a.mp3");  // the preloaded player stayed
  // Names that leave the folder and missing files make no player and draw no id.
  const int ids = NativeAVPlayer::GenerateID();
  for (const char* name : {"../a.mp3", "sub/a.mp3", "gone.mp3", ""})
    EXPECT_EQ(MusicManager::CreateTrack(name), nullptr) << name;
  EXPECT_EQ(NativeAVPlayer::GenerateID(), ids + 1);
}

TEST_F(MusicManagerTest, AClassEntryReplacesTheHeldMusicAndStopsTheOldTracks) {
  MusicManager* empty = MusicManager::Current();
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->currentMusicIndex, -1);
  EXPECT_FALSE(empty->currentMusicAudio);
  MusicManager::Replace(std::make_unique<MusicManager>(cls));
  MusicManager* first = MusicManager::Current();
  EXPECT_EQ(first->workout(), cls);
  EXPECT_EQ(first->maxMusicIndex, 2);
  first->InitBackgroundMusic();
  first->currentMusicAudio->Play();
  MusicManager::Replace(std::make_unique<MusicManager>(cls));
  const auto* players = engine::SimNativeAVPlayer::Players();
  ASSERT_TRUE(players);
  EXPECT_LT(players->at(1).playingSince, 0);  // the replaced class's track was stopped
  EXPECT_EQ(MusicManager::Current()->currentMusicIndex, -1);
}

TEST_F(MusicManagerTest, TheTipIndexPointsBeforeTheFirstTipNotYetDue) {
  for (float b : {5.f, 30.f, 60.f}) {
    auto t = std::make_shared<TipOffset>();
    t->beginTime = b;
    cls->tipList.push_back(t);
  }
  struct Case {
    float t;
    int index;
  } cases[] = {{0, -1}, {5, -1}, {6, 0}, {30, 0}, {59, 1}, {3600, 2}};
  for (const Case& c : cases) EXPECT_EQ(MusicManager::TipIndexAt(*cls, c.t), c.index) << c.t;
}

TEST_F(MusicManagerTest, TipsLoadOneAheadAndAFailedTipPlaysNoEarlierClip) {
  WriteMp3("t1.mp3", 50);
  WriteMp3("t3.mp3", 60);
  std::ofstream(std::filesystem::path(MusicDownloadManager::MusicFolder()) / "t2.mp3") << "not audio";
  for (auto [key, at] : {std::pair{"t1.mp3", 5.f}, {"t2.mp3", 10.f}, {"t3.mp3", 15.f}}) {
    auto t = std::make_shared<TipOffset>();
    t->key = key;
    t->beginTime = at;
    cls->tipList.push_back(t);
  }
  MusicManager m(cls);
  EXPECT_EQ(m.InitTip(0), -1);
  ASSERT_TRUE(m.nextTipReady && m.nextTipAudio);
  EXPECT_EQ(m.nextTipAudio->name, "t1.mp3");
  m.EnterNextTip();  // tip 1 plays, tip 2 loads and fails
  EXPECT_EQ(m.currentTipAudio->name, "t1.mp3");
  EXPECT_TRUE(m.nextTipReady);
  EXPECT_EQ(m.nextTipAudio, nullptr);
  m.EnterNextTip();  // tip 2's text shows without audio: tip 1's clip is not heard again
  EXPECT_EQ(m.currentTipAudio, nullptr);
  EXPECT_EQ(m.nextTipAudio->name, "t3.mp3");
  // A resumed class past every tip loads none; one between tips loads the next one due.
  MusicManager late(cls);
  EXPECT_EQ(late.InitTip(3600), 2);
  EXPECT_EQ(late.nextTipAudio, nullptr);
  MusicManager mid(cls);
  EXPECT_EQ(mid.InitTip(12), 1);
  EXPECT_EQ(mid.nextTipAudio->name, "t3.mp3");
  // A tip passed over (the class video plays) drops its clip: the next tip plays its own.
  MusicManager skip(cls);
  skip.InitTip(0);
  skip.DropNextTip();
  skip.DropNextTip();
  EXPECT_EQ(skip.nextTipAudio->name, "t3.mp3");
  skip.EnterNextTip();
  EXPECT_EQ(skip.currentTipAudio->name, "t3.mp3");
}

TEST(MusicVolumes, BalanceOfMusicTipsAndVideo) {
  struct Case {
    float b, t, v;
    bool paused, video, tip;
    float music, tipOut, videoOut;
  } cases[] = {
      {0.8f, 0.5f, 0.5f, false, true, false, 0.08f, 0.f, 0.7f},   // the video speaks
      {0.8f, 0.5f, 0.f, false, true, true, 0.8f, 0.f, 0.f},       // a silent video
      {0.5f, 0.8f, 0.f, false, false, true, 0.05f, 1.f, 0.f},     // a tip (1.12 held to 1)
      {0.5f, 0.f, 0.f, false, false, true, 0.5f, 0.f, 0.f},       // tips off
      {0.5f, 0.3f, 0.f, false, false, false, 0.5f, 0.3f, 0.f},    // the music alone
      {0.5f, 0.8f, 0.f, true, false, true, 0.f, 1.f, 0.f},        // everything paused
  };
  for (const Case& c : cases) {
    auto out = MusicManager::Balance(c.b, c.t, c.v, c.paused, c.video, c.tip);
    EXPECT_NEAR(out.music, c.music, 1e-5);
    EXPECT_NEAR(out.tip, c.tipOut, 1e-5);
    EXPECT_NEAR(out.video, c.videoOut, 1e-5);
  }
}

}  // namespace
}  // namespace quorin
