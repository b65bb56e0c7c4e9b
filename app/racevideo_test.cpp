// The start video of an organised race, played from the app's asset as the rider sees it: ten
// seconds before the start the video of the local asset service plays in the race screen, second
// by second in its own colours, and the sequence ends it after seven seconds for the countdown.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <vector>

#include "app/AppDisplay.h"
#include "local/LocalServices.h"
#include "local/LocalStartVideo.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "engine/media/Mp4Recorder.h"
#include "engine/media/ScreenCapture.h"
#include "engine/media/VideoLibrary.h"
#include "engine/media/VideoPlayer.h"
#include "engine/ui/RectTransform.h"
#include "events/raceday/EventPreUI.h"
#include "shell/SceneFlow.h"
#include "local/servers/ColourVideo.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

class RaceVideoTest : public testing::DataDirTest {
 protected:
  void TearDown() override {
    EventPreUI::hooks.sceneBuildIndex = nullptr;
    testing::DataDirTest::TearDown();
  }
};

struct Sample {
  double time = 0;  // the video's position
  engine::Color32 texture, screen;
};

TEST_F(RaceVideoTest, TheStartVideoPlaysTheAppsAssetBeforeTheStartAndEndsForTheCountdown) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  std::string error;
  AppDisplay display;  // frames are drawn for the screen captures below
  ASSERT_TRUE(display.Start({}, false, &error)) << error;
  // The local races ride the downloaded fixture world, whose scene shows no start video: the
  // race is taken as one on the default world's scene.
  EventPreUI::hooks.sceneBuildIndex = [] { return SceneFlow::kDefaultMapScene; };
  RideScriptOptions opt = rider.Script("signin; connect; race; ride 3; finish", kAlone);
  std::vector<Sample> played;
  bool ended = false;      // stopped and put away after it played
  bool unloaded = false;   // and its address dropped
  opt.eachSecond = [&](int) {
    EventPreUI* pre = EventPreUI::instance;
    if (!pre || !pre->vp) return;
    engine::VideoPlayer* vp = pre->vp;
    if (vp->isPlaying() && vp->hasPicture()) {
      Sample s;
      s.time = vp->time();
      const engine::Image& frame = vp->targetTexture->image();
      s.texture = frame.GetPixel(frame.width() / 2, frame.height() / 2);
      // The middle of the video's rectangle (rectangles count from the bottom of the screen).
      const engine::Image screen = engine::ScreenCapture::CaptureScreenshotAsImage();
      const engine::Rect box = engine::ui::RectTransform::WorldRectOf(vp->gameObject());
      s.screen = screen.GetPixel(static_cast<int>(box.x + box.width / 2),
                                 screen.height() - static_cast<int>(box.y + box.height / 2));
      played.push_back(s);
    } else if (!played.empty() && !vp->gameObject()->activeSelf() && !vp->isPlaying()) {
      ended = true;
      unloaded = vp->url().empty();
    }
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));

  // The address of the start video names the file of the app's asset.
  auto clip = engine::VideoLibrary::Find(EventPreUI::VideoClipPath);
  ASSERT_TRUE(clip.has_value());
  EXPECT_FALSE(clip->source.empty());
  // Played for the sequence's seven seconds, each second in its colour on the screen.
  ASSERT_GE(played.size(), 5u);
  EXPECT_LE(played.size(), 8u);
  int checked = 0;
  for (const Sample& s : played) {
    // The frame on show is the last one at or before the position.
    using F = LocalStartVideoFixture;
    const double frames = s.time * F::kFps;
    const long nearest = std::lround(frames);
    if (std::abs(frames - static_cast<double>(nearest)) < 0.1 && nearest % F::kFps == 0) continue;  // a change of colour
    const size_t second = static_cast<size_t>(std::floor(frames + 1e-6)) / F::kFps;
    if (second >= std::size(F::kColours)) continue;
    const engine::Color32 want = F::kColours[second];
    EXPECT_TRUE(testing::ColourVideo::Near(s.texture, want)) << "second " << second << ": " << int(s.texture.r) << ","
                                                            << int(s.texture.g) << "," << int(s.texture.b);
    EXPECT_TRUE(testing::ColourVideo::Near(s.screen, want)) << "second " << second << ": " << int(s.screen.r) << ","
                                                           << int(s.screen.g) << "," << int(s.screen.b);
    ++checked;
  }
  EXPECT_GE(checked, 3);
  EXPECT_LT(played.back().time, EventPreUI::VideoPlayDuration + 0.5);
  EXPECT_GT(played.back().time - played.front().time, 4);
  // Then the sequence ended it: stopped, put away and unloaded.
  EXPECT_TRUE(ended);
  EXPECT_TRUE(unloaded);
}


// The start video is encoded by the first start of the local services and kept in the cache
// folder: a later start takes the kept file as it is, and one that finds it gone makes it again.
TEST_F(RaceVideoTest, TheStartVideoIsMadeOnceAndKeptInTheCacheFolder) {
  namespace fs = std::filesystem;
  using F = LocalStartVideoFixture;
  const fs::path folder = fs::path(data().CachePath()) / "local-services";
  auto kept = [&] {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
      if (e.path().extension() == ".mp4") return e.path();
    return fs::path();
  };
  auto start = [] {
    LocalServices services;
    std::string error;
    EXPECT_TRUE(services.Start(&error)) << error;
  };
  start();
  const fs::path video = kept();
  ASSERT_FALSE(video.empty());
  auto media = engine::Mp4Recorder::ReadMedia(video.string());
  ASSERT_TRUE(media.has_value());
  EXPECT_EQ(media->width, F::kWidth);
  EXPECT_EQ(media->height, F::kHeight);
  EXPECT_NEAR(media->length, static_cast<double>(std::size(F::kColours)), 0.2);

  // Marked as written long ago: a start that encoded it again would write it anew.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(48);
  fs::last_write_time(video, old);
  start();
  EXPECT_EQ(fs::last_write_time(video), old);
  EXPECT_EQ(kept(), video);

  fs::remove(video);
  start();
  ASSERT_EQ(kept(), video);
  EXPECT_NE(fs::last_write_time(video), old);
  EXPECT_TRUE(engine::Mp4Recorder::ReadMedia(video.string()).has_value());
}

}  // namespace
}  // namespace quorin::app
