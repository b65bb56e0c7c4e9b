/*
 * Runs the picture caches against a local HTTP server and a temporary data folder. The tests judge
 * by outside effects: which sprite an image shows, how many requests the server saw, which files
 * exist and which callbacks ran. Weak pointers tell whether a picture was really freed. Because
 * the caches are static, the fixture resets them around each test, and some tests call the same
 * reset to stand for a restart of the app.
 */
#include "net/pictures/ImageCache.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unordered_map>

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/WebRequest.h"
#include "engine/assets/ContentHash.h"
#include "net/pictures/PicturesTestSupport.h"
#include "shell/GameController.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

namespace fs = std::filesystem;
using pictures_test::PictureServer;
using pictures_test::Png;
using pictures_test::SceneImage;
using Reply = testing::LocalHttpServer::Reply;

class ImageCacheTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    // Pictures or queue records left by an earlier test in this process would otherwise turn
    // expected downloads into cache hits.
    ImageCache::ResetForTests();
  }
  void TearDown() override {
    ImageCache::ResetForTests();
    DataDirTest::TearDown();
  }
  // Runs the routine until it ends (real sockets, so a wall deadline).
  void Run(engine::Task<void> task) {
    auto handle = engine::StartDetached(std::move(task));
    // A failed ASSERT leaves this helper but not the test that called it, so the checks after a
    // timed-out Run still execute.
    ASSERT_TRUE(loop().RunUntil([&] { return !handle.IsRunning(); }, 10));
  }
  PictureServer pics;
};

TEST_F(ImageCacheTest, DownloadShowsCachesAndServesAgainFromMemory) {
  SceneImage a;
  int done = 0, queued = 0;
  const std::string url = pics.Url("cover.png");
  // Queue mode is switched on so that both callbacks can be counted.
  Run(ImageCache::DownloadImage(url, ImageTarget::Of(a.image), [&] { ++done; }, true, [&] { ++queued; }));
  EXPECT_EQ(done, 1);
  EXPECT_EQ(queued, 1);
  ASSERT_TRUE(ImageCache::Find(url));
  // The image reports the address as its sprite's name, because PictureOfReply names the sprite
  // after the address.
  EXPECT_EQ(a.image->sprite, url);
  EXPECT_EQ(PictureHolder::SpriteOf(a.image), ImageCache::Find(url));
  auto req = pics.server.LastRequest("/pic/cover.png");
  ASSERT_TRUE(req);
  EXPECT_EQ(req->Header("Version"), GameController::appVersion);

  SceneImage b;
  Run(ImageCache::DownloadImage(url, ImageTarget::Of(b.image), [&] { ++done; }));
  EXPECT_EQ(done, 2);
  // Still one request after two calls: the second picture came from memory, and its success
  // callback ran all the same.
  EXPECT_EQ(pics.server.RequestsTo("/pic/cover.png").size(), 1u);
  EXPECT_EQ(PictureHolder::SpriteOf(b.image), ImageCache::Find(url));
}

// A failed reply is never cached, shown or written; only the queue callback runs.
TEST_F(ImageCacheTest, FailuresAreNeverCachedShownOrWritten) {
  struct Case {
    const char* name;
    Reply reply;
  };
  Reply dropped = Reply::Text(Png());
  // The connection breaks after three bytes, so what arrives is not the whole picture.
  dropped.dropAfterBytes = 3;
  // The body is a valid picture, so the status is the one reason to refuse it.
  Reply png404;
  png404.status = 404;
  png404.body = Png();
  const Case cases[] = {{"not_found", png404}, {"text", Reply::Text("<html>busy</html>")}, {"dropped", dropped},
                        {"server_error", Reply::Status(500)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = std::string("/bad/") + c.name;
    // The route keeps its own copy of the reply, independent of the loop's reference.
    pics.server.Route("GET", path, [r = c.reply](const auto&) { return r; });
    const std::string url = pics.server.BaseUrl() + path;
    SceneImage img;
    // A marker that would be replaced if a failed picture were shown.
    img.image->sprite = "placeholder";
    int done = 0, queued = 0;
    Run(ImageCache::DownloadImage(url, ImageTarget::Of(img.image), [&] { ++done; }, true, [&] { ++queued; }));
    EXPECT_EQ(done, 0);
    EXPECT_EQ(queued, 1);
    EXPECT_FALSE(ImageCache::Find(url));
    EXPECT_TRUE(ImageCache::cachedImageQueue.empty());
    EXPECT_EQ(img.image->sprite, "placeholder");

    const std::string local = data().Path() + "/local_" + c.name;
    // The same address goes through the other two downloaders as well. They share the counter
    // done, so the final zero covers all three.
    Run(ImageCache::DownloadImageToLocal(url, local, ImageTarget::Of(img.image), [&] { ++done; }));
    EXPECT_FALSE(fs::exists(local));
    Run(ImageCache::SetNetImageP(ImageTarget::Of(img.image), url, [&] { ++done; }));
    EXPECT_FALSE(fs::exists(ImageCache::DiskCachePath(url)));
    EXPECT_FALSE(ImageCache::HasCache(url));
    EXPECT_EQ(done, 0);
    EXPECT_EQ(img.image->sprite, "placeholder");
  }
}

TEST_F(ImageCacheTest, NonWebAddressesShowNothingButFreeTheQueueSlot) {
  // The last one is a complete address of another scheme, and it is refused for its prefix just
  // like the empty text and the relative path.
  for (const std::string url : {"", "pic/cover.png", "ftp://host/a.png"}) {
    int done = 0, queued = 0;
    Run(ImageCache::DownloadImage(url, {}, [&] { ++done; }, true, [&] { ++queued; }));
    EXPECT_EQ(done, 0);
    // The queue callback must run even here, or a bad address in the queue would keep its slot for
    // good.
    EXPECT_EQ(queued, 1);
  }
  EXPECT_EQ(pics.server.RequestCount(), 0u);
}

// Beyond 200 downloads the oldest picture leaves the cache and is freed unless an image shows it;
// a replaced picture is freed as well.
TEST_F(ImageCacheTest, EvictedAndReplacedPicturesAreFreed) {
  SceneImage shows;
  // Weak pointers watch the sprites without keeping them alive, so expired() shows whether the
  // cache held the last reference.
  std::weak_ptr<engine::Sprite> first, kept;
  // The bound is inclusive: addresses 0 to 200 make 201 downloads, and the last one evicts address
  // 0. Picture 1 alone gets an image, which makes it the next to leave and the one that must
  // survive its eviction.
  for (size_t i = 0; i <= ImageCache::kMaxCachedImages; ++i) {
    const std::string url = pics.Url(std::to_string(i));
    Run(ImageCache::DownloadImage(url, i == 1 ? ImageTarget::Of(shows.image) : ImageTarget{}));
    if (i == 0) first = ImageCache::Find(url);
    if (i == 1) kept = ImageCache::Find(url);
  }
  EXPECT_EQ(ImageCache::cachedImageDic.size(), ImageCache::kMaxCachedImages);
  EXPECT_FALSE(ImageCache::Find(pics.Url("0")));
  // No image shows picture 0, so leaving the cache frees it.
  EXPECT_TRUE(first.expired());
  EXPECT_TRUE(ImageCache::Find(pics.Url("1")));

  // Another download evicts the shown picture: the image keeps it, the cache lets it go.
  Run(ImageCache::DownloadImage(pics.Url("extra")));
  EXPECT_FALSE(ImageCache::Find(pics.Url("1")));
  // The image's reference alone keeps the sprite alive now.
  ASSERT_FALSE(kept.expired());
  EXPECT_EQ(PictureHolder::SpriteOf(shows.image), kept.lock());

  // Showing the first again downloads it again.
  Run(ImageCache::DownloadImage(pics.Url("0")));
  // One request from the loop and one from this call, as eviction left nothing to answer from.
  EXPECT_EQ(pics.server.RequestsTo("/pic/0").size(), 2u);

  // Two downloads of one address: the later replaces the earlier, which is freed, and the
  // address stands once in the eviction queue.
  ImageCache::ClearImageCache();
  const std::string url = pics.Url("twice");
  std::weak_ptr<engine::Sprite> w1, w2;
  // Both start before either reply is in, so both miss the cache and download. Each callback runs
  // right after its picture is stored and therefore records its own sprite.
  auto h1 = engine::StartDetached(ImageCache::DownloadImage(url, {}, [&] { w1 = ImageCache::Find(url); }));
  auto h2 = engine::StartDetached(ImageCache::DownloadImage(url, {}, [&] { w2 = ImageCache::Find(url); }));
  ASSERT_TRUE(loop().RunUntil([&] { return !h1.IsRunning() && !h2.IsRunning(); }, 10));
  // The later download takes the address out of the eviction queue before adding it again;
  // otherwise it would be counted twice against the limit.
  EXPECT_EQ(std::count(ImageCache::cachedImageQueue.begin(), ImageCache::cachedImageQueue.end(), url), 1);
  EXPECT_NE(w1.lock(), w2.lock());
  // Exactly one of the two is gone: the stored sprite lives in the cache, and no image holds the
  // other.
  EXPECT_EQ(w1.expired() + w2.expired(), 1);  // the replaced one is freed
}

TEST_F(ImageCacheTest, ClearImageCacheFreesEveryPicture) {
  SceneImage img;
  Run(ImageCache::DownloadImage(pics.Url("a"), ImageTarget::Of(img.image)));
  // This reference keeps the sprite object alive past the clearing, so the test can see that its
  // texture was released.
  auto sprite = ImageCache::Find(pics.Url("a"));
  engine::Log::StartCapture();
  ImageCache::ClearImageCache();
  EXPECT_TRUE(ImageCache::cachedImageDic.empty());
  EXPECT_TRUE(ImageCache::cachedImageQueue.empty());
  EXPECT_FALSE(sprite->texture);
  EXPECT_TRUE(engine::Log::CapturedContains("已释放资源: " + pics.Url("a")));
  Run(ImageCache::DownloadImage(pics.Url("a"), ImageTarget::Of(img.image)));
  // The second request shows that the cleared address was no longer served from memory.
  EXPECT_EQ(pics.server.RequestsTo("/pic/a").size(), 2u);
}

// The queue starts one download a frame and never runs more than maxDownloadNum at once, even
// when it is stopped and started again while downloads are in flight.
TEST_F(ImageCacheTest, QueueRunsAtMostTheStatedNumberOfDownloads) {
  // Slow replies make the downloads overlap; with instant ones the limit might not be reached.
  pics.delay = 0.15;
  std::vector<std::unique_ptr<SceneImage>> rows;
  int done = 0;
  for (int i = 0; i < 8; ++i) {
    // Held by pointer so that the scene objects stay where they are when the vector grows.
    rows.push_back(std::make_unique<SceneImage>());
    ImageCache::downloadImageQueue.push_back({pics.Url("q" + std::to_string(i)), ImageTarget::Of(rows.back()->image),
                                              [&] { ++done; }});
  }
  ImageCache::StartDownload();
  size_t most = 0;
  bool restarted = false;
  ASSERT_TRUE(loop().RunUntil([&] {
    // Sampled each time the condition is evaluated, and the highest value is kept.
    most = std::max(most, engine::WebRequest::PendingCount());
    // The restart comes while every slot is taken. If it forgot the three downloads in flight,
    // three more could start beside them and the highest value would pass the limit.
    if (!restarted && ImageCache::currentDownloadNum == ImageCache::maxDownloadNum) {
      ImageCache::StopDownLoad();
      EXPECT_FALSE(ImageCache::QueueRunning());
      ImageCache::StartDownload();
      restarted = true;
    }
    return done == 8;
  }, 20));
  EXPECT_TRUE(restarted);
  // Equality checks both sides: the limit is kept, and the queue really uses all of its slots.
  EXPECT_EQ(most, static_cast<size_t>(ImageCache::maxDownloadNum));
  EXPECT_TRUE(ImageCache::downloadImageQueue.empty());
  for (auto& r : rows) EXPECT_TRUE(PictureHolder::SpriteOf(r->image));
  // The last picture can arrive before the routine has cleared its running flag, so this is waited
  // for separately.
  ASSERT_TRUE(loop().RunUntil([&] { return !ImageCache::QueueRunning(); }, 5));
  // Each download has given its slot back, including those started before the restart.
  EXPECT_EQ(ImageCache::currentDownloadNum, 0);
}

TEST_F(ImageCacheTest, StopLeavesRecordsQueuedForTheNextStart) {
  ImageCache::downloadImageQueue.push_back({pics.Url("s1"), {}, {}});
  ImageCache::downloadImageQueue.push_back({pics.Url("s2"), {}, {}});
  ImageCache::StartDownload();
  // Stopped while the routine is still in its first pause, so no record has been taken yet.
  ImageCache::StopDownLoad();
  // Longer than the routine's pause of 0.1 seconds, so a routine that had survived the stop would
  // have begun downloading by now.
  loop().RunFor(0.5);
  EXPECT_EQ(ImageCache::downloadImageQueue.size(), 2u);
  // Works because stopping cleared the running flag; otherwise this call would return at once.
  ImageCache::StartDownload();
  ASSERT_TRUE(loop().RunUntil([&] { return ImageCache::Find(pics.Url("s1")) && ImageCache::Find(pics.Url("s2")); }, 10));
}

// The disk cache writes the picture once, under the SHA-256 of its address, and later runs
// read the file without asking the network; the folder of an earlier version goes.
TEST_F(ImageCacheTest, DiskCacheSurvivesARestartWithoutRequests) {
  const std::string oldFolder = data().Path() + "/ImageCache";
  // A folder with a file in it, so that its removal has to go through the contents.
  fs::create_directories(oldFolder);
  { std::ofstream(oldFolder + "/-468965076") << Png(); }
  const std::string url = pics.Url("logo.png");
  SceneImage img;
  int done = 0;
  Run(ImageCache::SetNetImageP(ImageTarget::Of(img.image), url, [&] { ++done; }));
  EXPECT_EQ(done, 1);
  // The first use of the disk cache in a run removes the old folder, before the picture is looked
  // up on disk.
  EXPECT_FALSE(fs::exists(oldFolder));
  const std::string file = data().Path() + "/PictureCache/" + engine::ContentHash::Of(engine::HashKind::Sha256, url);
  EXPECT_EQ(ImageCache::DiskCachePath(url), file);
  // A literal digest fixes the file name itself. The check above computes it with the same
  // function as the cache and would not notice a change in that function.
  EXPECT_EQ(ImageCache::DiskCachePath("a"),
            data().Path() + "/PictureCache/ca978112ca1bbdcafac231b39a23dc4da786eff8147c4e72b9807785afee48bb");
  engine::Image onDisk;
  ASSERT_EQ(engine::Image::LoadFile(file, onDisk), engine::ImageError::None);
  EXPECT_EQ(onDisk.width(), 2);

  // Empties the maps but leaves the files, which is the state after a restart.
  ImageCache::ResetForTests();  // a new run
  // Cleared so that the counts below include just the requests made from here on.
  pics.server.ClearLog();
  SceneImage again;
  Run(ImageCache::SetNetImageP(ImageTarget::Of(again.image), url, [&] { ++done; }));
  // The finish callback also runs when the picture comes from the file.
  EXPECT_EQ(done, 2);
  EXPECT_EQ(pics.server.RequestCount(), 0u);
  EXPECT_TRUE(PictureHolder::SpriteOf(again.image));

  // A damaged file is downloaded again and replaced.
  ImageCache::ResetForTests();
  { std::ofstream(file, std::ios::trunc) << "garbage"; }
  Run(ImageCache::SetNetImageP(ImageTarget::Of(again.image), url, {}));
  // The one request since the log was cleared is the new download; the disk hit before it made
  // none.
  EXPECT_EQ(pics.server.RequestCount(), 1u);
  // The file decodes again, so the bad content was replaced and not merely passed over.
  ASSERT_EQ(engine::Image::LoadFile(file, onDisk), engine::ImageError::None);
}

// Two riders' avatars whose addresses shared the earlier 32-bit name each show their own
// picture, from memory and from the disk in a later run.
TEST_F(ImageCacheTest, AddressesOfTheSameShortHashKeepTheirOwnPictures) {
  // 32-bit FNV-1a: each byte is xored in before the multiplication, and the unsigned product wraps
  // modulo 2^32.
  auto fnv = [](const std::string& text) {
    uint32_t h = 2166136261u;
    for (unsigned char c : text) h = (h ^ c) * 16777619u;
    return h;
  };
  // A birthday search for two paths under this server whose addresses hash alike.
  std::unordered_map<uint32_t, std::string> seen;
  std::string first, second;
  // With 2^32 possible values a first collision is expected after roughly 82,000 paths, far below
  // the bound, which is there to end the loop. The server's base address is hashed too, because
  // the whole address has to collide.
  for (uint32_t i = 0; second.empty() && i < 4000000; ++i) {
    const std::string path = "/avatar/" + std::to_string(i) + ".png";
    // emplace keeps the path that came first, so when the value is already taken the iterator
    // points at the earlier partner of the pair.
    auto [it, fresh] = seen.emplace(fnv(pics.server.BaseUrl() + path), path);
    if (!fresh) first = it->second, second = path;
  }
  ASSERT_FALSE(second.empty());
  for (const auto& [path, shade] : {std::pair{first, engine::Color32{250, 0, 0, 255}}, {second, {0, 0, 250, 255}}}) {
    const engine::Color32 colour = shade;  // a copy the answer keeps
    pics.server.Route("GET", path, [colour](const testing::LocalHttpServer::Request&) {
      Reply r;
      r.body = engine::Image(2, 2, colour).EncodeToPNG();
      r.contentType = "image/png";
      return r;
    });
  }
  const std::string a = pics.server.BaseUrl() + first, b = pics.server.BaseUrl() + second;
  // The first pass downloads both pictures. The reset at its end empties the memory, so the second
  // pass has to read the two files.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "downloaded" : "from the disk");
    SceneImage red, blue;
    Run(ImageCache::SetNetImageP(ImageTarget::Of(red.image), a, {}));
    Run(ImageCache::SetNetImageP(ImageTarget::Of(blue.image), b, {}));
    ASSERT_TRUE(PictureHolder::SpriteOf(red.image) && PictureHolder::SpriteOf(blue.image));
    // PNG is lossless, so the channel value comes back exactly. The other picture has 0 in this
    // channel, so a mix-up would fail here.
    EXPECT_EQ(PictureHolder::SpriteOf(red.image)->texture->image().GetPixel(1, 1).r, 250);
    EXPECT_EQ(PictureHolder::SpriteOf(blue.image)->texture->image().GetPixel(1, 1).b, 250);
    ImageCache::ResetForTests();
  }
  // One request for each address over both passes: neither picture was served from the other's
  // file, and the second pass needed no network.
  EXPECT_EQ(pics.server.RequestsTo(first).size(), 1u);
  EXPECT_EQ(pics.server.RequestsTo(second).size(), 1u);
}

TEST_F(ImageCacheTest, LocalFilesAndDestroyedImages) {
  const std::string path = data().Path() + "/face.png";
  Run(ImageCache::DownloadImageToLocal(pics.Url("face"), path, {}));
  ASSERT_TRUE(fs::exists(path));
  EXPECT_TRUE(ImageCache::Find(pics.Url("face")));
  // Pictures saved to a chosen path are cached but not queued, so they are not evicted by later
  // downloads.
  EXPECT_TRUE(ImageCache::cachedImageQueue.empty());

  SceneImage img;
  int done = 0;
  Run(ImageCache::LoadImageFormLocal(path, ImageTarget::Of(img.image), [&] { ++done; }));
  EXPECT_EQ(done, 1);
  // The sprite is named after the file path here, not after the address it was downloaded from.
  EXPECT_EQ(img.image->sprite, path);
  Run(ImageCache::LoadImageFormLocal(data().Path() + "/missing.png", ImageTarget::Of(img.image), [&] { ++done; }));
  // The missing file did not run the callback, so the count stays at one.
  EXPECT_EQ(done, 1);

  // The image's object goes away during the download: nothing is touched, the callback still runs.
  auto gone = std::make_unique<SceneImage>();
  auto target = ImageTarget::Of(gone->image);
  // Started before the object is destroyed, so the reply arrives for an image that no longer
  // exists.
  auto handle = engine::StartDetached(ImageCache::DownloadImage(pics.Url("late"), target, [&] { ++done; }));
  engine::GameObject::DestroyImmediate(gone->go.get());
  gone.reset();
  ASSERT_TRUE(loop().RunUntil([&] { return !handle.IsRunning(); }, 10));
  // The picture was still downloaded and cached, which counts as success for the callback even
  // with nothing left to show it.
  EXPECT_EQ(done, 2);
  EXPECT_FALSE(target.Get());
}

}  // namespace
}  // namespace quorin
