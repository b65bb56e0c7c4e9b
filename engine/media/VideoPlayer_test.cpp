/*
 * Drives the player over the test loop's virtual time and checks the events, position and sound
 * that come out. The fixture gives each test an object named "Video" whose player appends a short
 * word to `events` from its handlers, so a test can compare the order in which things happened.
 * Most tests register timing-only media under one address, call the player, step the loop and then
 * look at the state, since events arrive in the player's Update. The last one plays a generated
 * file instead, from disk and over http, and compares how loud its sound track is heard.
 */
#include "engine/media/VideoPlayer.h"

#include <cmath>

#include "engine/Log.h"
#include "engine/media/AudioMixer.h"
#include "engine/media/SoundMixer.h"
#include "local/servers/ColourVideo.h"
#include "testing/EngineTest.h"
#include "local/servers/LocalHttpServer.h"
#include "testing/TempDataDir.h"

namespace quorin::engine {
namespace {

// Register enters media without a `source` under this address, so these tests run on timing alone,
// without a decoder or a network.
constexpr const char* kUrl = "https://cdn.test/class.mp4";

class VideoTest : public quorin::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The library is static and shared between tests, so it is emptied on both sides of each one;
    // a leftover entry would change what an address opens.
    VideoLibrary::Clear();
    go = GameObject::Create("Video");
    vp = go->AddComponent<VideoPlayer>();
    vp->prepareCompleted = [this](VideoPlayer&) { events.push_back("prepared"); };
    vp->started = [this](VideoPlayer&) { events.push_back("started"); };
    vp->loopPointReached = [this](VideoPlayer&) { events.push_back("end"); };
    vp->seekCompleted = [this](VideoPlayer&) { events.push_back("seeked"); };
    vp->errorReceived = [this](VideoPlayer&, const std::string& m) { events.push_back("error:" + m); };
  }
  void TearDown() override {
    VideoLibrary::Clear();
    EngineTest::TearDown();
  }
  // A negative `stallAt` or `errorAt` leaves that fault out; otherwise it is the position in
  // seconds where the media stalls or fails.
  void Register(double length, double stallAt = -1, double errorAt = -1) {
    VideoMedia m;
    m.length = length;
    m.frameRate = 25;
    m.stallAt = stallAt;
    m.errorAt = errorAt;
    m.errorMessage = "decoder lost";
    VideoLibrary::Register(kUrl, m);
  }
  std::shared_ptr<GameObject> go;
  VideoPlayer* vp = nullptr;
  std::vector<std::string> events;
};

TEST_F(VideoTest, PreparePlayAndEndInOrder) {
  Register(2.0);
  vp->SetUrl(kUrl);
  vp->Prepare();
  EXPECT_TRUE(events.empty());  // never inside the call
  loop().RunFor(0.25);
  EXPECT_TRUE(vp->isPrepared());
  EXPECT_EQ(vp->length(), 2.0);
  // 2.0 s at 25 frames a second.
  EXPECT_EQ(vp->frameCount(), 50u);
  vp->targetTexture = std::make_shared<Texture2D>(720, 405);
  vp->Play();
  loop().RunFor(1.0);
  EXPECT_TRUE(vp->isPlaying());
  EXPECT_NEAR(vp->time(), 1.0, 0.05);
  EXPECT_NEAR(static_cast<double>(vp->frame()), 25, 2);
  EXPECT_GT(vp->targetTexture->revision(), 20u);  // a new picture per video frame
  // Together with the second before, this is 2.2 s of playback for 2.0 s of media, so the end is
  // passed and the position must rest exactly on the length.
  loop().RunFor(1.2);
  EXPECT_FALSE(vp->isPlaying());
  EXPECT_EQ(vp->time(), 2.0);
  EXPECT_EQ(events, (std::vector<std::string>{"prepared", "started", "end"}));

  vp->Play();  // after the end: from the start
  loop().RunFrame();
  EXPECT_LT(vp->time(), 0.1);
  vp->Stop();
  EXPECT_FALSE(vp->isPrepared());
  EXPECT_EQ(vp->time(), 0);
}

TEST_F(VideoTest, PlayWithoutPrepareLoopsAndPauses) {
  Register(1.0);
  vp->SetUrl(kUrl);
  vp->isLooping = true;
  vp->Play();
  // Covers the prepare time as well, leaving more than 2 s but less than 3 s of playback: two
  // wraps of the 1 s media.
  loop().RunFor(2.6);
  EXPECT_TRUE(vp->isPlaying());
  int ends = static_cast<int>(std::count(events.begin(), events.end(), "end"));
  EXPECT_EQ(ends, 2);
  vp->Pause();
  double at = vp->time();
  loop().RunFor(1.0);
  EXPECT_EQ(vp->time(), at);
  EXPECT_TRUE(vp->isPaused());
  vp->Play();
  loop().RunFor(0.1);
  EXPECT_GT(vp->time(), at);
}

TEST_F(VideoTest, UnknownAddressAndPlaybackErrorsReachTheErrorEvent) {
  Log::StartCapture();
  vp->SetUrl("https://cdn.test/missing.mp4");
  vp->Play();
  loop().RunFrames(2);
  // The failure is the only event: neither "prepared" nor "started" may come before it.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], "error:cannot open https://cdn.test/missing.mp4");
  EXPECT_FALSE(vp->isPlaying());
  Log::StopCapture();

  events.clear();
  Register(10.0, -1, 3.0);
  vp->SetUrl(kUrl);
  vp->Play();
  loop().RunFor(4.0);
  EXPECT_EQ(events.back(), "error:decoder lost");
  EXPECT_FALSE(vp->isPlaying());
  EXPECT_FALSE(vp->isPrepared());
  // The failure releases the media but keeps the position, which the retry below continues from.
  EXPECT_EQ(vp->time(), 3.0);
  // A retry of the same address plays past the fault.
  vp->Play();
  // Two seconds from 0 could not get beyond 3.0, so the check on the time also proves that the
  // retry resumed where the fault struck.
  loop().RunFor(2.0);
  EXPECT_TRUE(vp->isPlaying());
  EXPECT_GT(vp->time(), 3.0);
}

TEST_F(VideoTest, StallHoldsThePositionAndARetrySeeksPastIt) {
  Register(600.0, 42.3);
  vp->SetUrl(kUrl);
  vp->Play();
  loop().RunFor(50.0);
  EXPECT_TRUE(vp->isPlaying());  // still "playing" while the stream delivers nothing
  EXPECT_NEAR(vp->time(), 42.3, 1e-9);
  double stalled = vp->time();

  events.clear();
  vp->Stop();
  // Seeking from inside prepareCompleted must take effect before playback starts, hence "seeked"
  // ahead of "started" below.
  vp->prepareCompleted = [&](VideoPlayer& p) {
    events.push_back("prepared");
    p.SetTime(stalled);
  };
  vp->Play();
  loop().RunFor(0.5);
  EXPECT_EQ(events, (std::vector<std::string>{"prepared", "seeked", "started"}));
  loop().RunFor(1.0);
  // The stall happens once per address and Stop does not rearm it; if it did, the position would
  // be held at 42.3 again.
  EXPECT_GT(vp->time(), 43.0);
}

TEST_F(VideoTest, DirectAudioTracksAndFrameEvents) {
  Register(5.0);
  vp->SetUrl(kUrl);
  vp->SetControlledAudioTrackCount(1);
  EXPECT_TRUE(vp->SetDirectAudioVolume(0, 0.3f));
  // With one controlled track, index 0 is the only valid one.
  EXPECT_FALSE(vp->SetDirectAudioVolume(1, 0.3f));
  EXPECT_EQ(vp->EffectiveAudioVolume(0), 0.0f);  // not playing yet
  std::vector<int64_t> frames;
  vp->sendFrameReadyEvents = true;
  vp->frameReady = [&](VideoPlayer&, int64_t f) { frames.push_back(f); };
  vp->Play();
  loop().RunFor(0.5);
  EXPECT_NEAR(vp->EffectiveAudioVolume(0), 0.3f, 1e-6);
  vp->SetDirectAudioMute(0, true);
  EXPECT_EQ(vp->EffectiveAudioVolume(0), 0.0f);
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.front(), 0);
  // Frames may be skipped when the loop steps past them, but none may be reported twice or out of
  // order.
  for (size_t i = 1; i < frames.size(); ++i) EXPECT_GT(frames[i], frames[i - 1]);
}

TEST_F(VideoTest, HandlersThatStopOrDestroyThePlayerAreSafe) {
  Register(5.0);
  vp->SetUrl(kUrl);
  // Stop here must also cancel the Play that is still waiting for the prepare to finish.
  vp->prepareCompleted = [](VideoPlayer& p) { p.Stop(); };
  vp->Play();
  loop().RunFor(0.5);
  EXPECT_FALSE(vp->isPlaying());
  EXPECT_EQ(vp->time(), 0);

  vp->prepareCompleted = nullptr;
  // A raw pointer, because a shared one stored in the player's own handler would keep the object
  // alive. Once the handler has run, `vp` dangles and must not be used.
  GameObject* object = go.get();
  vp->started = [object](VideoPlayer&) { GameObject::DestroyImmediate(object); };
  go.reset();  // the scene holds the only reference now
  vp->Play();
  loop().RunFor(0.5);
  EXPECT_EQ(GameObject::FindObject("Video"), nullptr);
}

// A video over http is heard as the same file from disk is: its sound track is read on a
// worker while the pictures play, then mixed through the "Video" group from where the player
// is.
TEST_F(VideoTest, AVideoOverHttpIsHeardAsTheSameFileFromDisk) {
  quorin::testing::TempDataDir dir;
  const std::string file = quorin::testing::ColourVideo::Make(dir.Path(), "class.mp4",
                                                              {{200, 0, 0, 255}, {0, 200, 0, 255}, {0, 0, 200, 255}},
                                                              25, 160, 90, true);
  ASSERT_FALSE(file.empty());
  quorin::testing::LocalHttpServer http;
  http.ServeStatic("/videos/", dir.Path());
  ASSERT_TRUE(http.Start());
  auto mixer = std::make_shared<AudioMixer>("Test");
  SoundMixer::Get().SetMixer(mixer);
  std::vector<float> heard;
  const int sink = SoundMixer::Get().AddSink([&](const float* s, int frames) {
    // Samples are interleaved stereo; the left one of each pair is enough.
    for (int i = 0; i < frames; ++i) heard.push_back(s[2 * i]);
  });
  SoundMixer::Get().StartDriver();
  // Correlates the samples with a cosine and a sine and combines both, so the result does not
  // depend on the phase, which differs with the position where the sound sets in. The factor 2/N
  // makes a pure tone of amplitude 0.3 give about 0.3.
  auto amplitude = [&](double hz) {  // of the `hz` part of what was heard
    double re = 0, im = 0;
    for (size_t i = 0; i < heard.size(); ++i) {
      const double w = 2 * M_PI * hz * static_cast<double>(i) / kMixRate;
      re += heard[i] * std::cos(w);
      im -= heard[i] * std::sin(w);
    }
    return heard.empty() ? 0.0 : 2 * std::hypot(re, im) / static_cast<double>(heard.size());
  };
  double fromDisk = 0;
  // The file goes first, as its level is the reference the http pass is divided by.
  for (const std::string& address : {file, http.BaseUrl() + "/videos/class.mp4"}) {
    SCOPED_TRACE(address);
    vp->SetUrl(address);
    vp->Play();
    ASSERT_TRUE(loop().RunUntil([&] { return vp->hasSound() && vp->isPlaying(); }, 10));
    // Drops what was collected while waiting; silence in it would lower the average.
    heard.clear();
    loop().RunFor(1.0);
    const double a = amplitude(440);
    if (address == file) fromDisk = a;
    // Requires an audible level in each pass, not just equal ones.
    EXPECT_GT(a, 0.005);
    // 1 dB allows the amplitudes to differ by roughly 12 percent.
    EXPECT_NEAR(20 * std::log10(a / fromDisk), 0.0, 1.0) << "dB against the file from disk";
    vp->Stop();
  }
  SoundMixer::Get().RemoveSink(sink);
  SoundMixer::Get().SetMixer(nullptr);
}

}  // namespace
}  // namespace quorin::engine
