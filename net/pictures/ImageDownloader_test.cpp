/*
 * Exercises both download forms against a local picture server while the test pumps the engine
 * loop. Replies arrive only as the loop runs, so counts read straight after the calls show the
 * queue before anything has finished. The callbacks count into locals, and RunUntil waits for
 * those counts to reach the expected total or for its time to run out.
 */
#include "net/pictures/ImageDownloader.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/WebRequest.h"
#include "net/pictures/ImageCache.h"
#include "net/pictures/PicturesTestSupport.h"
#include "shell/GameController.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using pictures_test::PictureServer;
using pictures_test::SceneImage;
using Reply = testing::LocalHttpServer::Reply;

// The cache and the download state are static and outlive a test, so both are reset around each
// one.
class ImageDownloaderTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ImageCache::ResetForTests();
    pics.server.Route("GET", "/text", [](const auto&) { return Reply::Text("not a picture"); });
  }
  void TearDown() override {
    ImageDownloader::Clear();
    // Plain downloads aren't cancelled by Clear, so the loop runs until no request is pending, for
    // at most 5 seconds, before the fixture goes away.
    loop().RunUntil([] { return engine::WebRequest::PendingCount() == 0; }, 5);
    ImageCache::ResetForTests();
    EngineTest::TearDown();
  }
  PictureServer pics;
};

// Seven downloads against a limit of six leave one waiting, which starts when the first transfer
// ends.
TEST_F(ImageDownloaderTest, AtMostSixTransfersAndEachPictureLandsInTheSharedCache) {
  pics.delay = 0.1;
  int ok = 0, failed = 0;
  for (int i = 0; i < 7; ++i)
    ImageDownloader::DownloadImage(pics.Url(std::to_string(i)), [&] { ++ok; }, [&] { ++failed; });
  EXPECT_EQ(ImageDownloader::Running(), 6);
  EXPECT_EQ(ImageDownloader::Waiting(), 1);
  int most = 0;
  ASSERT_TRUE(loop().RunUntil([&] {
    // Sampled on each check of the condition, so the peak covers the whole run, including the
    // moment the seventh takes over a slot.
    most = std::max(most, ImageDownloader::Running());
    return ok + failed == 7;
  }, 10));
  EXPECT_EQ(ok, 7);
  EXPECT_EQ(most, 6);
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(ImageCache::Find(pics.Url(std::to_string(i))));
  // Guarded downloads go into cachedImageDic and leave this queue alone.
  EXPECT_TRUE(ImageCache::cachedImageQueue.empty());

  // Cached: success before the call returns, no request, no slot.
  pics.server.ClearLog();
  ImageDownloader::DownloadImage(pics.Url("0"), [&] { ++ok; }, [&] { ++failed; });
  // Checked without running the loop, which shows that success ran inside the call.
  EXPECT_EQ(ok, 8);
  EXPECT_EQ(ImageDownloader::Running(), 0);
  // Not a web address: fail, no request.
  ImageDownloader::DownloadImage("", [&] { ++ok; }, [&] { ++failed; });
  ImageDownloader::DownloadImage("/pic/1", [&] { ++ok; }, [&] { ++failed; });
  EXPECT_EQ(failed, 2);
  EXPECT_EQ(pics.server.RequestCount(), 0u);
}

// Of the eight downloads six are transferring and two still queued when Clear comes, so both ways
// of failing are covered.
TEST_F(ImageDownloaderTest, ClearFailsEveryDownloadAndStartsAFreshLimit) {
  pics.delay = 0.2;
  int ok = 0, failed = 0;
  for (int i = 0; i < 8; ++i)
    ImageDownloader::DownloadImage(pics.Url("c" + std::to_string(i)), [&] { ++ok; }, [&] { ++failed; });
  ImageDownloader::Clear();
  // The new limit has no entry yet, so it counts as 0 whatever the old transfers are doing.
  EXPECT_EQ(ImageDownloader::Running(), 0);
  int fresh = 0;
  for (int i = 0; i < 7; ++i) ImageDownloader::DownloadImage(pics.Url("n" + std::to_string(i)), [&] { ++fresh; }, {});
  // All six slots are free at once; the old transfers don't hold any of them back.
  EXPECT_EQ(ImageDownloader::Running(), 6);
  int most = 0;
  ASSERT_TRUE(loop().RunUntil([&] {
    most = std::max(most, ImageDownloader::Running());
    return failed == 8 && fresh == 7;
  }, 10));
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(most, 6);  // the cancelled ones gave their slots back to the old limit
  EXPECT_EQ(ImageDownloader::Running(), 0);
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(ImageCache::Find(pics.Url("c" + std::to_string(i))));
}

// Three ways to fail: a 200 reply whose body is no picture, an address with no route, and a good
// picture whose success callback throws.
TEST_F(ImageDownloaderTest, BadRepliesAndThrowingCallbacksFail) {
  int ok = 0, failed = 0;
  ImageDownloader::DownloadImage(pics.server.BaseUrl() + "/text", [&] { ++ok; }, [&] { ++failed; });
  ImageDownloader::DownloadImage(pics.server.BaseUrl() + "/missing", [&] { ++ok; }, [&] { ++failed; });
  engine::Log::StartCapture();
  ImageDownloader::DownloadImage(pics.Url("throws"), [&] { throw std::runtime_error("page gone"); },
                                 [&] { ++failed; });
  // The third failure comes from the throwing success callback, after which fail runs too.
  ASSERT_TRUE(loop().RunUntil([&] { return failed == 3; }, 10));
  EXPECT_EQ(ok, 0);
  EXPECT_FALSE(ImageCache::Find(pics.server.BaseUrl() + "/text"));
  EXPECT_TRUE(engine::Log::CapturedContains("下载失败: page gone"));

  // A failure callback that throws is logged, not raised.
  ImageDownloader::SafeInvoke([] { throw std::runtime_error("boom"); });
  EXPECT_TRUE(engine::Log::CapturedContains("回调异常: boom"));
}

// Four calls give two successes and two failures: the live image and the destroyed one succeed,
// the text reply and the file address fail.
TEST_F(ImageDownloaderTest, PlainDownloadShowsWithoutCaching) {
  SceneImage img;
  int ok = 0, failed = 0;
  ImageDownloader::DownloadImageAsync(pics.Url("logo"), ImageTarget::Of(img.image), [&] { ++ok; }, [&] { ++failed; });
  auto gone = std::make_unique<SceneImage>();
  ImageDownloader::DownloadImageAsync(pics.Url("logo"), ImageTarget::Of(gone->image), [&] { ++ok; }, [&] { ++failed; });
  // Destroyed while its download is pending; the target holds only a weak reference, so the reply
  // finds no image, yet the success callback still counts.
  engine::GameObject::DestroyImmediate(gone->go.get());
  gone.reset();
  ImageDownloader::DownloadImageAsync(pics.server.BaseUrl() + "/text", ImageTarget::Of(img.image), [&] { ++ok; },
                                      [&] { ++failed; });
  ImageDownloader::DownloadImageAsync("file:///x", {}, [&] { ++ok; }, [&] { ++failed; });
  ASSERT_TRUE(loop().RunUntil([&] { return ok + failed == 4; }, 10));
  EXPECT_EQ(ok, 2);
  EXPECT_EQ(failed, 2);
  // The sprite is named after its address, and that name is what the image carries.
  EXPECT_EQ(img.image->sprite, pics.Url("logo"));
  EXPECT_FALSE(ImageCache::Find(pics.Url("logo")));
  EXPECT_EQ(pics.server.LastRequest("/pic/logo")->Header("Version"), GameController::appVersion);
}

}  // namespace
}  // namespace quorin
