// The native audio player over the simulated plug-in: ids, volumes sent only on change, mute,
// and tracks that play for their FFmpeg-read length on virtual time.
#include "engine/media/NativeAVPlayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Log.h"
#include "engine/plugins/avplayer/SimNativeAVPlayer.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

namespace fs = std::filesystem;

// MPEG-1 layer III frames of 128 kbit/s at 44.1 kHz (417 bytes, 26.12 ms each).
std::string Mp3(double seconds) {
  // Rounded down to whole frames: 3 s gives 114 frames, about 2.98 s, so lengths are compared with
  // a tolerance.
  const int frames = static_cast<int>(seconds / 0.026122449);
  std::string out;
  for (int i = 0; i < frames; ++i) {
    // One frame is 144 * 128000 / 44100 bytes, cut to 417; after the four header bytes it stays
    // zero.
    std::string f(417, '\0');
    f[0] = static_cast<char>(0xFF);
    f[1] = static_cast<char>(0xFB);
    f[2] = static_cast<char>(0x90);
    f[3] = static_cast<char>(0x64);
    out += f;
  }
  return out;
}

// Gives each test fresh ids, the simulated plug-in and a folder with two readable tracks and one
// file that is not audio.
class NativeAVPlayerTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    // Ids start at 1 again for each test, which the expected call texts rely on.
    NativeAVPlayer::ResetForTests();
    engine::SimNativeAVPlayer::Install();
    // The process id keeps test processes running at the same time out of each other's folder.
    dir = fs::temp_directory_path() / ("avplayer-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Write("a.mp3", Mp3(3));
    Write("b.mp3", Mp3(1));
    Write("broken.mp3", "not music");
  }
  void TearDown() override {
    NativeAVPlayer::ResetForTests();
    engine::SimNativeAVPlayer::Uninstall();
    fs::remove_all(dir);
    EngineTest::TearDown();
  }
  void Write(const std::string& name, const std::string& bytes) { std::ofstream(dir / name, std::ios::binary) << bytes; }
  std::string Path(const std::string& name) const { return (dir / name).string(); }
  fs::path dir;
};

// The missing file is tried between two good ones, so an id drawn for it would show as a gap: b
// would get 3 instead of 2.
TEST_F(NativeAVPlayerTest, IdsCountFromOneAndAMissingFileDrawsNone) {
  NativeAVPlayer a, missing, b;
  EXPECT_TRUE(a.Create(Path("a.mp3")));
  EXPECT_FALSE(missing.Create(Path("none.mp3")));
  EXPECT_TRUE(b.Create(Path("b.mp3")));
  EXPECT_EQ(a.currentID, 1);
  EXPECT_EQ(missing.currentID, 0);
  EXPECT_EQ(b.currentID, 2);
  EXPECT_EQ(engine::SimNativeAVPlayer::Calls(),
            (std::vector<std::string>{"Create(1, " + Path("a.mp3") + ")", "Create(2, " + Path("b.mp3") + ")"}));
}

TEST_F(NativeAVPlayerTest, VolumeGoesOutOnlyWhenItChangesAndPlayStartsAtTheObjectsVolume) {
  NativeAVPlayer a;
  ASSERT_TRUE(a.Create(Path("a.mp3")));
  struct Case {
    float volume;
    bool sent, mute;
  };
  // The cases run in order on one player, each starting from the volume the last one left. The
  // first equals the initial volume of 1, so nothing goes out. 0.005 is sent but still counts as
  // mute, being below 0.01. The last sum rounds to exactly 0.5 as a float.
  const Case cases[] = {{1, false, false}, {0, true, true}, {0, false, true}, {0.005f, true, true},
                        {0.5f, true, false}, {0.5f + 1e-8f, false, false}};
  for (const Case& c : cases) {
    const size_t before = engine::SimNativeAVPlayer::Calls().size();
    a.SetVolume(c.volume);
    EXPECT_EQ(engine::SimNativeAVPlayer::Calls().size() - before, c.sent ? 1u : 0u) << c.volume;
    EXPECT_EQ(a.IsMute(), c.mute) << c.volume;
  }
  a.SetVolume(0);
  a.Play();
  const auto& calls = engine::SimNativeAVPlayer::Calls();
  // Stops here if there are too few calls, as the index size() - 2 would wrap around.
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[calls.size() - 2], "Play(1)");
  // Play sends the volume even though 0 had already gone out.
  EXPECT_EQ(calls.back(), "SetVolume(1, 0)");
}

TEST_F(NativeAVPlayerTest, ATrackPlaysForItsLengthPausesAndAnUnreadableFileNeverPlays) {
  NativeAVPlayer a, broken;
  ASSERT_TRUE(a.Create(Path("a.mp3")));
  // Create only looks for a regular file, so it accepts this one; the bad content shows only after
  // Play.
  ASSERT_TRUE(broken.Create(Path("broken.mp3")));
  const double length = engine::SimNativeAVPlayer::ReadLength(Path("a.mp3"));
  EXPECT_NEAR(length, 3.0, 0.1);
  a.Play();
  broken.Play();
  EXPECT_FALSE(broken.IsPlaying());
  loop().RunFor(1.0);
  EXPECT_TRUE(a.IsPlaying());
  a.Pause();
  loop().RunFor(5.0);  // paused: the track waits
  EXPECT_FALSE(a.IsPlaying());
  a.Play();
  // One second was played before the pause, so this stops 0.2 s short of the end and the next 0.4
  // s run past it. Had the pause not held the position, the track would be over by now.
  loop().RunFor(length - 1.0 - 0.2);
  EXPECT_TRUE(a.IsPlaying());
  loop().RunFor(0.4);
  EXPECT_FALSE(a.IsPlaying());  // the track ended
  a.Play();                     // a finished player starts its track again
  // Nearly a whole length again: still playing here shows that the track began from its start.
  loop().RunFor(length - 0.2);
  EXPECT_TRUE(a.IsPlaying());
  loop().RunFor(0.4);
  EXPECT_FALSE(a.IsPlaying());
}

}  // namespace
}  // namespace quorin
