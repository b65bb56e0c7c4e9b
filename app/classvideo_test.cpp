// Coach videos as a rider meets them: a structured workout whose steps carry coach videos is
// followed from its link on the local services; the class video manager asks the local API for
// each video's play addresses, the in-ride video player page decodes the generated MP4 the
// address names (the picture drawn on screen is the step's colour), its sound follows the
// settings' video volume, each step's video starts at the step's begin, and the settings page's
// volume reaches the playing video.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "app/AppDisplay.h"
#include "local/LocalClassVideo.h"
#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "engine/media/ScreenCapture.h"
#include "engine/media/SoundMixer.h"
#include "engine/ui/RectTransform.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/panels/HudPanels.h"
#include "ride/hud/panels/NearByUI.h"
#include "shell/GameController.h"
#include "settings/MediaVolumes.h"
#include "local/servers/ColourVideo.h"
#include "testing/TempDataDir.h"
#include "workouts/model/TrainingMan.h"
#include "workouts/video/VideoManager.h"
#include "workouts/video/VideoPlayerCtrlUI.h"

namespace quorin::app {
namespace {

using F = LocalClassVideoFixture;

class ClassVideoAppTest : public testing::DataDirTest {};

TEST_F(ClassVideoAppTest, AWorkoutsCoachVideosPlayStepByStepDrawnAndHeardAsSet) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  std::string error;
  AppDisplay pictures;  // the app's renderer draws the screen the capture reads
  ASSERT_TRUE(pictures.Start(DisplayOptions{}, false, &error)) << error;
  RideScriptOptions opt;
  ASSERT_TRUE(RideScript::Parse("signin; connect; workout 541; start; ride 1.2; finish", &opt.actions, &error)) << error;
  opt.printSeconds = false;
  opt.peers = false;
  opt.bots = false;

  struct Seen {
    int clock = -1;  // the workout clock (s) of the ridden second
    std::string url;
    bool shown = false;
    bool colour = false;  // the step's colour drawn in the page's window
    float volume = -1;
    bool nearby = false;  // the in-ride nearby panel is shown
    size_t heardUpTo = 0;  // the run's mix heard by the end of the second
  };
  std::map<int, Seen> seen;
  // The run's mix (left channel): the coach videos come over http with their sound.
  std::vector<float> heard;
  const int sink = engine::SoundMixer::Get().AddSink([&](const float* s, int frames) {
    for (int i = 0; i < frames; ++i) heard.push_back(s[2 * i]);
  });
  engine::SoundMixer::Get().StartDriver();
  bool volumeFollowed = false;
  std::string coachName;
  bool coachShown = false;
  opt.afterAction = [&](size_t index) {
    if (index == 1 && GameController::manager && GameController::manager->settingsInfo)
    {
      GameController::manager->settingsInfo->videoVoiceVolume = 0.8f;  // the rider's stored video volume
      GameController::manager->settingsInfo->graphQuality = 2;         // the top quality: the "SD" rendition
    }
    return true;
  };
  opt.eachSecond = [&](int s) {
    auto* page = VideoPlayerCtrlUI::instance;
    auto* ui = GameUIControl::instance;
    Seen& x = seen[s];
    x.heardUpTo = heard.size();
    auto* vm = VideoManager::Current();
    auto* bm = BikeManager::manager;
    if (vm && bm && bm->primaryBike) x.clock = static_cast<int>(vm->GetCurrentRidingTime(bm->primaryBike));
    if (HudPanels::instance && HudPanels::instance->nearBy)
      x.nearby = HudPanels::instance->nearBy->gameObject()->activeSelf();
    if (!page || !ui || !ui->videoPlayerCtrlUI) return;
    x.url = page->videoPlayer->url();
    x.shown = ui->videoPlayerCtrlUI->activeInHierarchy() && page->GetIsPlaying();
    x.volume = page->videoPlayer->EffectiveAudioVolume(0);
    if (x.shown) {
      coachShown = page->coachMiniGo->activeSelf();
      coachName = page->coachNameText->text;
    }
    if (!x.shown || !page->windowImage) return;
    // The window presentation's centre on the captured screen.
    engine::Image shot = engine::ScreenCapture::CaptureScreenshotAsImage();
    engine::Rect r = engine::ui::RectTransform::WorldRectOf(page->windowImage->gameObject());
    int cx = static_cast<int>(r.x + r.width / 2), cy = shot.height() - static_cast<int>(r.y + r.height / 2);
    int step = -1;
    for (int i = 0; i < F::kSteps; ++i)
      if (x.url.find(F::kVideoIds[i]) != std::string::npos) step = i;
    x.colour = step >= 0 && testing::ColourVideo::Near(shot.GetPixel(cx, cy), F::kColours[step]);
    if (x.clock >= 44 && !volumeFollowed) {
      ClassVideoVolume::Set(0.3f);  // the settings page's slider
      volumeFollowed = std::abs(page->videoPlayer->EffectiveAudioVolume(0) - 0.3f) < 1e-4f;
    }
  };
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  engine::SoundMixer::Get().RemoveSink(sink);
  ASSERT_TRUE(r.ok) << out.str();

  const std::string base = services.ApiBaseUrl() + F::kVideoPrefix;
  // The 440 Hz of the videos' sound track in the mix of one ridden second.
  auto tone = [&](int second) {
    if (!seen.count(second - 1) || !seen.count(second)) return -1.0;
    const size_t from = seen[second - 1].heardUpTo, to = seen[second].heardUpTo;
    double re = 0, im = 0;
    for (size_t i = from; i < to; ++i) {
      const double w = 2 * M_PI * 440 * static_cast<double>(i - from) / engine::kMixRate;
      re += heard[i] * std::cos(w);
      im -= heard[i] * std::sin(w);
    }
    return to > from ? 2 * std::hypot(re, im) / static_cast<double>(to - from) : -1.0;
  };
  double loudestShown = 0, loudestHidden = 0;
  int shownHeard = 0;
  for (const auto& [second, x] : seen) {
    const int into = x.clock >= 0 ? x.clock % F::kStepSeconds : -1;
    const double level = tone(second);
    if (x.shown && into >= 2 && into <= 4) {
      shownHeard += level > 0.005;
      loudestShown = std::max(loudestShown, level);
    } else if (!x.shown && into >= 12) {
      loudestHidden = std::max(loudestHidden, level);
    }
  }
  EXPECT_GE(shownHeard, 6) << "the coach videos' sound while they play";
  EXPECT_LT(loudestHidden, loudestShown / 10) << "and none once they are hidden";
  auto url = [&](int step) { return base + F::kVideoIds[step] + "_SD.mp4"; };
  // Each step's video plays from the step's begin for its 6 s, drawn in the page's window; the
  // page is hidden for the rest of the step. The first one began while the ride was counted in
  // (its address fetched on the spot, the cache being filled): the first ridden seconds show it.
  for (int second : {1, 2}) {
    EXPECT_EQ(seen[second].url, url(0));
    EXPECT_TRUE(seen[second].shown && seen[second].colour);
    EXPECT_NEAR(seen[second].volume, 0.8f, 1e-4);
  }
  for (int step = 0; step < F::kSteps; ++step) {
    SCOPED_TRACE(step);
    int playing = 0, hiddenAfter = 0, shownAfter = 0;
    for (const auto& [second, x] : seen) {
      const int into = x.clock - step * F::kStepSeconds;
      if (into >= 1 && into <= 4 && x.url == url(step) && x.shown && x.colour && std::abs(x.volume - 0.8f) < 1e-4f) ++playing;
      if (into >= 12 && into < F::kStepSeconds) (x.shown ? shownAfter : hiddenAfter)++;
    }
    if (step > 0) {
      EXPECT_GE(playing, 3);
    }
    EXPECT_GT(hiddenAfter, 5);
    EXPECT_EQ(shownAfter, 0);
  }
  // The nearby panel gives way to the video and comes back when the video goes.
  int nearbyWithVideo = 0, nearbyWithout = 0, seconds = 0;
  for (const auto& [second, x] : seen) {
    if (x.clock < 0) continue;
    ++seconds;
    if (x.shown && x.nearby) ++nearbyWithVideo;
    if (!x.shown && x.nearby) ++nearbyWithout;
  }
  EXPECT_EQ(nearbyWithVideo, 0);
  EXPECT_GT(nearbyWithout, 5) << seconds;
  EXPECT_TRUE(volumeFollowed);
  // The class's coach (a name, no picture) is on the page's badge.
  EXPECT_TRUE(coachShown);
  EXPECT_EQ(coachName, "Ada");
}

}  // namespace
}  // namespace quorin::app

namespace quorin::app {
namespace {

TEST_F(ClassVideoAppTest, ABrokenVideoStreamOffersARetryThatPlaysIt) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  std::string error;
  AppDisplay pictures;
  ASSERT_TRUE(pictures.Start(DisplayOptions{}, false, &error)) << error;
  // The second step's video: its first request is refused by the server.
  const std::string path = std::string(F::kVideoPrefix) + F::kVideoIds[1] + "_SD.mp4";
  services.Http().FailNext(path, testing::LocalHttpServer::Reply::Status(503));
  RideScriptOptions opt;
  ASSERT_TRUE(RideScript::Parse("signin; connect; workout 541; start; ride 0.6; finish", &opt.actions, &error)) << error;
  opt.printSeconds = false;
  opt.peers = false;
  opt.bots = false;
  opt.afterAction = [&](size_t index) {
    if (index == 1 && GameController::manager && GameController::manager->settingsInfo)
      GameController::manager->settingsInfo->graphQuality = 2;
    return true;
  };
  bool retryOffered = false, retried = false, playedAfterRetry = false;
  opt.eachSecond = [&](int) {
    auto* page = VideoPlayerCtrlUI::instance;
    if (!page || page->videoPlayer->url().find(F::kVideoIds[1]) == std::string::npos) return;
    // The window presentation's retry panel (the rider has not chosen full screen).
    if (!retried && page->retryPanels[1]->activeInHierarchy()) {
      retryOffered = !page->GetIsPlaying() && !page->loadings[1]->activeSelf();
      page->retryButtons[1]->onClick.Invoke();  // the rider taps retry
      retried = true;
      return;
    }
    if (retried && page->GetIsPlaying() && page->videoPlayer->hasPicture()) {
      engine::Image shot = engine::ScreenCapture::CaptureScreenshotAsImage();
      engine::Rect r = engine::ui::RectTransform::WorldRectOf(page->windowImage->gameObject());
      playedAfterRetry = testing::ColourVideo::Near(
          shot.GetPixel(static_cast<int>(r.x + r.width / 2), shot.height() - static_cast<int>(r.y + r.height / 2)),
          F::kColours[1]);
    }
  };
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  ASSERT_TRUE(r.ok) << out.str();
  EXPECT_TRUE(retryOffered);
  EXPECT_TRUE(retried);
  EXPECT_TRUE(playedAfterRetry);
}

}  // namespace
}  // namespace quorin::app
