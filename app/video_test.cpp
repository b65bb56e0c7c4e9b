// The finish highlight video as a rider makes it: a local race won at rank 1 ends on the finish
// page, whose highlight button opens the video page and records the show through the app's own
// recording (the scene's cameras drawn by the app's display, encoded to MP4); ffprobe reads the
// file and a few decoded frames show the ride's world;
// a quality row records again at its preset; save and share reach the simulated gallery and
// share sheet; closing the page mid-way hands nothing over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>
#include <sstream>

#include "app/AppDisplay.h"
#include "app/AppResults.h"
#include "app/AppVideo.h"
#include "engine/text/Texts.h"
#include "local/LocalEvents.h"
#include "local/LocalRewards.h"
#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "engine/AppConfig.h"
#include "engine/MainLoop.h"
#include "engine/plugins/gallery/SimGallery.h"
#include "engine/plugins/system/SimSystem.h"
#include "engine/media/ScreenCapture.h"
#include "engine/media/VideoDecoder.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "events/raceday/MatchVideoUI.h"
#include "net/pictures/PictureHolder.h"
#include "net/api/ResultApi.h"
#include "results/finish/GameResultUI.h"
#include "results/share/GameRecording.h"
#include "results/share/GameRecordingView.h"
#include "results/share/SceneRaceShow.h"
#include "ride/hud/GameUIControl.h"
#include "shell/GameController.h"
#include "shell/GameQualitySetting.h"
#include "testing/TempDataDir.h"
#include "engine/media/AudioDecode.h"
#include "engine/media/AudioSource.h"
#include "testing/VideoProbe.h"

namespace quorin::app {
namespace {
namespace fs = std::filesystem;

class AppVideoTest : public testing::DataDirTest {
 protected:
  void TearDown() override {
    LocalEventFixture::leadersAhead = true;
    DataDirTest::TearDown();
  }
};

double Total(const std::vector<GameRecording::Shot>& shots) {
  double s = 0;
  for (const auto& shot : shots) s += shot.seconds;
  return s;
}

TEST_F(AppVideoTest, ARaceWonAtRankOneGivesAHighlightVideoToSaveAndShare) {
  ResultApi::ResetAccepted();
  LocalEventFixture::leadersAhead = false;  // the rider wins
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  std::string error;
  RideScriptOptions opt;
  ASSERT_TRUE(RideScript::Parse("signin; connect; race; ride 8; finish", &opt.actions, &error))
      << error;
  opt.printSeconds = false;
  opt.peers = false;
  opt.bots = false;
  // The app's display: the frames are drawn as the app draws them, the ride's world under the
  // pages, downloaded pictures included.
  AppDisplay pictures;
  ASSERT_TRUE(pictures.Start(DisplayOptions{}, false, &error)) << error;
  auto& loop = engine::MainLoop::Get();
  bool reached = false;
  opt.atResultPage = [&] {
    GameResultUI* page = CurrentResultPage();
    ASSERT_NE(page, nullptr);
    loop.RunFrames(3);
    auto* ui = GameUIControl::instance;
    ASSERT_NE(ui, nullptr);
    GameRecording* rec = ui->gameRecording;
    ASSERT_NE(rec, nullptr);
    ASSERT_EQ(rec->recordInfoList.size(), 3u);  // a race has the presets
    // Short shots keep the test quick; the script is the app's own.
    rec->firstTime1 = 1;
    rec->fourthTime1 = 0.5f;
    rec->sixthTime1 = 0.5f;
    rec->seventhTime1 = 0.5f;
    static_cast<SceneRaceShow*>(rec->show.get())->podiumAnimationSeconds = 0.5;
    rec->random.seed(7);
    GameController::manager->gameQualitySetting->SetQualityValue(2, false);
    ASSERT_TRUE(page->generateRecBtn->gameObject()->activeInHierarchy());
    const double frameStep = loop.FrameInterval();
    ASSERT_TRUE(page->generateRecBtn->Click());
    GameRecordingView* view = CurrentRecordingView();
    ASSERT_NE(view, nullptr);
    loop.RunFrames(2);
    // The still of the ride's main camera shows while the video is made; the loop steps at the
    // video's 28 frames a second until it is written.
    EXPECT_EQ(view->captureImage->texture, "RecordCapture");
    EXPECT_NE(engine::render::Renderer::FindSprite("RecordCapture"), nullptr);
    ASSERT_TRUE(loop.RunUntil([&] { return rec->recording(); }, 5));
    EXPECT_DOUBLE_EQ(loop.FrameInterval(), 1.0 / 28);
    // The first shot films the replay cover: the race, the rider and the sponsor's logo over
    // the sponsor's background.
    MatchVideoUI* overlay = ui->matchVideoUI;
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->cover->activeInHierarchy());
    EXPECT_EQ(overlay->nameText->text, "Local race");
    EXPECT_EQ(overlay->nikNameText->text, GameController::manager->userInfo.nickname);
    EXPECT_NE(overlay->enrollNumText->text.find("Event size: "), std::string::npos);
    EXPECT_TRUE(overlay->renderCamera && overlay->renderCamera->enabled());
    ASSERT_TRUE(loop.RunUntil([&] { return overlay->adLogo->gameObject()->activeSelf(); }, 0.8));
    {
      engine::Image shot = engine::ScreenCapture::CaptureScreenshotAsImage();
      const engine::Rect screen = engine::ui::Canvas::ScreenRect();
      auto pixelAt = [&](const engine::ui::Image* img) {
        engine::Rect r = engine::ui::RectTransform::WorldRectOf(img->gameObject());
        const float sx = shot.width() / screen.width, sy = shot.height() / screen.height;
        return shot.GetPixel(static_cast<int>((r.x + r.width / 2) * sx),
                             shot.height() - 1 - static_cast<int>((r.y + r.height / 2) * sy));
      };
      auto near = [](engine::Color32 c, const uint8_t* rgb) {
        return std::abs(c.r - rgb[0]) < 12 && std::abs(c.g - rgb[1]) < 12 && std::abs(c.b - rgb[2]) < 12;
      };
      EXPECT_TRUE(near(pixelAt(overlay->adLogo), LocalRewardsFixture::kSponsorBanner));
      // Left of the centre line, below the texts: the background shows.
      engine::Rect bg = engine::ui::RectTransform::WorldRectOf(overlay->bg->gameObject());
      const float sx = shot.width() / screen.width, sy = shot.height() / screen.height;
      EXPECT_TRUE(near(shot.GetPixel(static_cast<int>((bg.x + 20) * sx), shot.height() - 1 - static_cast<int>((bg.y + 20) * sy)),
                       LocalRewardsFixture::kSponsorHalf));
    }
    EXPECT_EQ(view->itemList[2]->levelText->text, "HD (recommended)");
    EXPECT_EQ(view->timeText->text, "Making the video, about 18 s…");
    // Before the file is there every button answers with its toast only.
    EXPECT_TRUE(view->saveButton->Click());
    EXPECT_TRUE(engine::SimGallery::SavedVideos().empty());
    ASSERT_TRUE(loop.RunUntil([&] { return !view->filePath.empty(); }, 120));
    EXPECT_TRUE(rec->isRecordFinish);
    EXPECT_DOUBLE_EQ(loop.FrameInterval(), frameStep);
    std::vector<std::string> names;
    for (const auto& s : rec->shots) names.push_back(s.name);
    // The race kept the own rider's last states: the cover, the two replay passes with the
    // finish camera between them, the intro and the podium shots.
    EXPECT_EQ(names, (std::vector<std::string>{"第一个镜头", "第二个镜头", "第三个镜头", "第四个镜头",
                                               "第五个镜头", "第六个镜头", "第七个镜头", "第八个镜头"}));
    auto p = testing::VideoProbe::Read(view->filePath);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.videoCodec, "h264");
    EXPECT_EQ(p.audioCodec, "aac");
    // Its sound track: silent over the cover, then the highlight's music from its start, played
    // on across the shots while the finish page holds the ride's sound at -80 dB.
    {
      std::string why;
      auto track = engine::DecodeAudioFile(view->filePath, &why);
      ASSERT_TRUE(track) << why;
      ASSERT_TRUE(rec->backGround->clip && rec->backGround->clip->pcm);
      const engine::PcmBuffer& music = *rec->backGround->clip->pcm;
      auto left = [](const engine::PcmBuffer& b, size_t from, size_t n) {
        std::vector<float> v;
        for (size_t i = from; i < from + n && 2 * i < b.samples.size(); ++i) v.push_back(b.samples[2 * i]);
        return v;
      };
      const size_t cover = static_cast<size_t>(rec->shots[0].seconds * engine::kMixRate);
      const size_t span = engine::kMixRate * 3 / 2;  // within the second shot
      ASSERT_GT(rec->shots[1].seconds, 1.7);
      const std::vector<float> heard = left(*track, cover, span + engine::kMixRate / 5);
      const std::vector<float> played = left(music, 0, span);
      double best = 0;
      for (size_t lag = 0; lag + span <= heard.size(); lag += 2) {
        double xy = 0, xx = 0, yy = 0;
        for (size_t i = 0; i < span; ++i) {
          xy += static_cast<double>(played[i]) * heard[lag + i];
          xx += static_cast<double>(played[i]) * played[i];
          yy += static_cast<double>(heard[lag + i]) * heard[lag + i];
        }
        if (xx > 0 && yy > 0) best = std::max(best, xy / std::sqrt(xx * yy));
      }
      EXPECT_GE(best, 0.9);
      double coverEnergy = 0;
      for (float v : left(*track, engine::kMixRate / 10, cover - engine::kMixRate / 5)) coverEnergy += v * v;
      EXPECT_LT(coverEnergy / static_cast<double>(cover), 1e-6);
    }
    EXPECT_EQ(p.width, 1280);
    EXPECT_EQ(p.height, 720);
    EXPECT_NEAR(p.frameRate, 28, 0.01);
    EXPECT_NEAR(p.videoDuration, Total(rec->shots), 1.0 / 28);
    EXPECT_NEAR(rec->shots[0].seconds, 1.0, 1.0 / 28);
    ASSERT_GE(p.keyFrameTimes.size(), 2u);
    EXPECT_NEAR(p.keyFrameTimes[1] - p.keyFrameTimes[0], 2.0, 1e-3);
    EXPECT_TRUE(view->video->isPlaying());
    EXPECT_NEAR(view->video->length(), p.videoDuration, 0.05);
    // Its frames are not blank, and the shots of the ride show the world: sky above, the
    // ground and the road below.
    {
      std::string why;
      auto decoder = engine::VideoDecoder::Open(view->filePath, &why);
      ASSERT_NE(decoder, nullptr) << why;
      auto sky = [](engine::Color32 c) { return c.b > c.r + 40 && c.b > 150; };
      auto grass = [](engine::Color32 c) { return c.g > c.r + 20 && c.g > c.b + 20; };
      auto road = [](engine::Color32 c) {
        return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) < 14 && c.r > 50 && c.r < 130;
      };
      int worldFrames = 0;
      const int kSamples = 12;
      for (int i = 0; i < kSamples; ++i) {
        double t = p.videoDuration * (i + 0.5) / kSamples;
        engine::Image frame(320, 180);
        ASSERT_TRUE(decoder->FrameAt(t, frame)) << decoder->error();
        int lo = 255 * 3, hi = 0, skyAbove = 0, grassBelow = 0, roadBelow = 0;
        for (int y = 2; y < 180; y += 4)
          for (int x = 2; x < 320; x += 4) {
            engine::Color32 c = frame.GetPixel(x, y);
            lo = std::min(lo, c.r + c.g + c.b);
            hi = std::max(hi, c.r + c.g + c.b);
            if (y < 90) {
              skyAbove += sky(c);
            } else {
              grassBelow += grass(c);
              roadBelow += road(c);
            }
          }
        EXPECT_GT(hi - lo, 120) << "a blank frame at " << t << " s";
        worldFrames += skyAbove > 20 && grassBelow > 20 && roadBelow > 20;
      }
      EXPECT_GE(worldFrames, 3) << "of " << kSamples << " frames show the ride's world";
    }

    // Save and share.
    size_t sharedBefore = engine::SimSystem::Shared().size();
    EXPECT_TRUE(view->saveButton->Click());
    auto saved = engine::SimGallery::SavedVideos();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(fs::path(saved[0]).parent_path().filename(), "QuorinMatch");
    EXPECT_EQ(fs::path(saved[0]).filename().string().rfind("Record_Video", 0), 0u);
    EXPECT_EQ(fs::file_size(saved[0]), fs::file_size(view->filePath));
    EXPECT_TRUE(view->shareBtn->Click());
    auto shared = engine::SimSystem::Shared();
    ASSERT_EQ(shared.size(), sharedBefore + 1);
    EXPECT_EQ(shared.back().first, view->filePath);

    // The lowest quality records the show again at 1024 x 576, 24 frames a second.
    ASSERT_TRUE(view->itemList[0]->button->Click());
    EXPECT_TRUE(view->filePath.empty());
    ASSERT_TRUE(loop.RunUntil([&] { return !view->filePath.empty(); }, 120));
    auto low = testing::VideoProbe::Read(view->filePath);
    ASSERT_TRUE(low.ok) << low.error;
    EXPECT_EQ(low.width, 1024);
    EXPECT_EQ(low.height, 576);
    EXPECT_NEAR(low.frameRate, 24, 0.01);
    EXPECT_NEAR(low.videoDuration, Total(rec->shots), 1.0 / 24);

    // Closed while the next video is made: nothing is handed over, nothing previewed.
    ASSERT_TRUE(view->itemList[1]->button->Click());
    loop.RunFor(1.0);
    ASSERT_TRUE(rec->recording());
    EXPECT_TRUE(view->closeBtn->Click());
    EXPECT_FALSE(rec->recording());
    loop.RunFor(3.0);
    EXPECT_TRUE(view->filePath.empty());
    EXPECT_FALSE(view->gameObject()->activeSelf());
    reached = true;
  };
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
  EXPECT_TRUE(reached) << out.str();
}

}  // namespace
}  // namespace quorin::app
