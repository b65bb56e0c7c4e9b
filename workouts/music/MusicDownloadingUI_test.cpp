// The download page fed by the download manager over a local file server: megabytes to 100 %,
// a bar that never moves back and eases 5 % a frame, the remaining time, the late cancel button
// and its cancel reaching the manager.
#include "workouts/music/MusicDownloadingUI.h"

#include <gtest/gtest.h>

#include <atomic>

#include "engine/Log.h"
#include "local/servers/LocalHttpServer.h"
#include "testing/TempDataDir.h"
#include "workouts/music/MusicDownloadManager.h"

namespace quorin {
namespace {

using Reply = testing::LocalHttpServer::Reply;

class MusicDownloadingPageTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    engine::Log::SetEcho(false);
    http.Route("GET", "/m/a.mp3", [](const auto&) { return Reply::Text(std::string(786432, 'a')); });
    http.Route("GET", "/m/b.mp3", [](const auto&) {
      Reply r = Reply::Text(std::string(262144, 'b'));
      r.delaySeconds = slowB ? 30 : 0;
      return r;
    });
    ASSERT_TRUE(http.Start());
    cls = std::make_shared<MusicWorkout>();
    cls->musicFileList = {{"a.mp3", http.BaseUrl() + "/m/a.mp3", 786432, "4feff1bdae53d042e572a5e240b1183f", 0},
                          {"b.mp3", http.BaseUrl() + "/m/b.mp3", 262144, "2959916f2c204080d9fa32ffbc4679da", 0}};
    cls->totalSize = 1048576;
    root = engine::GameObject::Create("Canvas");
    page = MusicDownloadingUI::Create(root.get());
    page->Bind(mdm);
  }
  void TearDown() override {
    http.Stop();
    root.reset();
    slowB = false;
    DataDirTest::TearDown();
  }
  // As the class entry starts it: the progress of each file goes to the page.
  void Start() {
    mdm.StartToDownload(cls, [this](float d, float t) { page->ShowWithText(d, t); }, [this] { ++finished; }, [this] { ++failed; }, 3, 60);
  }
  static inline std::atomic<bool> slowB = false;
  testing::LocalHttpServer http;
  MusicDownloadManager mdm;
  MusicWorkoutPtr cls;
  std::shared_ptr<engine::GameObject> root;
  MusicDownloadingUI* page = nullptr;
  int finished = 0, failed = 0;
};

TEST_F(MusicDownloadingPageTest, ShowsTheDownloadToOneHundredPercent) {
  Start();
  ASSERT_TRUE(loop().RunUntil([&] { return finished == 1; }, 10));
  EXPECT_TRUE(page->gameObject()->activeSelf());
  EXPECT_EQ(page->showText->text, "1.0MB/1.0MB");
  EXPECT_FLOAT_EQ(page->targetValue, 1);
  EXPECT_FLOAT_EQ(page->slider->value(), 1);
  // The cancel button only after 30 s.
  EXPECT_FALSE(page->cancelBtn->gameObject()->activeSelf());
  loop().RunFor(31);
  EXPECT_TRUE(page->cancelBtn->gameObject()->activeSelf());
  page->SetUIStatus(false);
  EXPECT_FALSE(page->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(page->slider->value(), 0);
  EXPECT_FLOAT_EQ(page->targetValue, 0);
}

TEST_F(MusicDownloadingPageTest, TheBarNeverMovesBackAndEasesTowardItsTarget) {
  page->ShowWithText(524288, 1048576);
  EXPECT_EQ(page->showText->text, "0.5MB/1.0MB");
  page->ShowWithText(262144, 1048576);  // a file restarted
  EXPECT_EQ(page->showText->text, "0.5MB/1.0MB");
  EXPECT_FLOAT_EQ(page->targetValue, 0.5f);
  loop().RunFrames(1);
  EXPECT_NEAR(page->slider->value(), 0.025f, 1e-5);  // 5 % of the gap
  loop().RunFrames(1);
  EXPECT_NEAR(page->slider->value(), 0.025f + 0.475f * 0.05f, 1e-5);
}

TEST_F(MusicDownloadingPageTest, TheCancelButtonStopsTheDownload) {
  slowB = true;
  Start();
  ASSERT_TRUE(loop().RunUntil([&] { return http.RequestsTo("/m/b.mp3").size() == 1; }, 10));
  EXPECT_EQ(page->showText->text, "0.8MB/1.0MB");  // the first file (0.75 MB) is in
  EXPECT_NE(page->downloadText->text.find("The course download is expected to be completed in "), std::string::npos);
  loop().RunFor(31);
  ASSERT_TRUE(page->cancelBtn->gameObject()->activeSelf());
  page->cancelBtn->onClick.Invoke();  // no root dialog here: the cancel goes straight through
  ASSERT_TRUE(loop().RunUntil([&] { return failed == 1; }, 5));
  EXPECT_TRUE(mdm.manuCancelDownloading);
  EXPECT_EQ(finished, 0);
}

}  // namespace
}  // namespace quorin
