#include "net/pictures/ServerImageHelper.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "foundation/StringExtension.h"
#include "net/pictures/AvatarDownload.h"
#include "net/pictures/ImageCache.h"
#include "net/pictures/PicturesTestSupport.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

namespace fs = std::filesystem;
using pictures_test::Png;
using pictures_test::SceneImage;
using Reply = testing::LocalHttpServer::Reply;

class ServerPicturesTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    ImageCache::ResetForTests();
    AvatarDownload::avatarResourceDic.clear();
    server.Route("GET", "/login.png", [this](const auto&) { return Reply::Text(served); });
    server.Route("GET", "/notpic", [](const auto&) { return Reply::Text("oops"); });
    server.Start();
  }
  void TearDown() override {
    ImageCache::ResetForTests();
    AvatarDownload::avatarResourceDic.clear();
    DataDirTest::TearDown();
  }
  void Settle() {
    ASSERT_TRUE(loop().RunUntil([] { return engine::WebRequest::PendingCount() == 0; }, 10));
    loop().RunFrames(2);
  }
  std::string FileOf(const std::string& dir, const std::string& name) { return data().Path() + "/" + dir + "/" + name; }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  testing::LocalHttpServer server;
  std::string served = Png({0, 0, 255, 255});
};

TEST_F(ServerPicturesTest, NamedPictureDownloadsOnlyWhenTheHashDiffers) {
  auto& helper = ServerImageHelper::Instance();
  const std::string url = server.BaseUrl() + "/login.png";
  SceneImage img;
  img.image->sprite = "default";

  // No hash and no file: nothing is downloaded, the image keeps its picture.
  helper.UpdateSprite(ImageTarget::Of(img.image), "login", url, "", "NetImageCache");
  Settle();
  EXPECT_EQ(img.image->sprite, "default");
  EXPECT_EQ(server.RequestCount(), 0u);

  const std::string md5 = StringExtension::ConvertToMD5(served);
  helper.UpdateSprite(ImageTarget::Of(img.image), "login", url, md5, "NetImageCache");
  Settle();
  EXPECT_EQ(Read(FileOf("NetImageCache", "login")), served);
  EXPECT_EQ(img.image->sprite, "login");
  EXPECT_EQ(server.RequestCount(), 1u);

  // The file matches: no request.
  SceneImage again;
  helper.UpdateSprite(ImageTarget::Of(again.image), "login", url, md5, "NetImageCache");
  Settle();
  EXPECT_EQ(server.RequestCount(), 1u);
  EXPECT_TRUE(PictureHolder::SpriteOf(again.image));

  // The server announces a new hash but serves bytes that do not match it: the old file stays.
  const std::string old = served;
  served = Png({0, 255, 0, 255});
  helper.UpdateSprite(ImageTarget::Of(again.image), "login", url, std::string(32, 'a'), "NetImageCache");
  Settle();
  EXPECT_EQ(server.RequestCount(), 2u);
  EXPECT_EQ(Read(FileOf("NetImageCache", "login")), old);

  // A reply that is not a picture is never written, even when its hash is the announced one.
  helper.UpdateSprite(ImageTarget::Of(again.image), "login", server.BaseUrl() + "/notpic",
                      StringExtension::ConvertToMD5("oops"), "NetImageCache");
  Settle();
  EXPECT_EQ(Read(FileOf("NetImageCache", "login")), old);
}

// A hash announced in upper case is the same digest: the picture is written and shown once, and
// the next call finds the file current without a request.
TEST_F(ServerPicturesTest, UpperCaseHashIsTheSameDigest) {
  auto& helper = ServerImageHelper::Instance();
  const std::string url = server.BaseUrl() + "/login.png";
  std::string upper = StringExtension::ConvertToMD5(served);
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  SceneImage img;
  helper.UpdateSprite(ImageTarget::Of(img.image), "login", url, upper, "NetImageCache");
  Settle();
  EXPECT_EQ(Read(FileOf("NetImageCache", "login")), served);
  EXPECT_EQ(img.image->sprite, "login");
  SceneImage again;
  helper.UpdateSprite(ImageTarget::Of(again.image), "login", url, upper, "NetImageCache");
  Settle();
  EXPECT_EQ(server.RequestCount(), 1u);
  EXPECT_TRUE(PictureHolder::SpriteOf(again.image));
}

TEST_F(ServerPicturesTest, PictureNamesNeverLeaveTheirFolder) {
  auto& helper = ServerImageHelper::Instance();
  for (const std::string name : {"../escape", "a/b", "..", "", "a\\b"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(helper.GetTargetFileName(name, "NetImageCache"), "");
    helper.UpdateSprite({}, name, server.BaseUrl() + "/login.png", "x", "NetImageCache");
  }
  EXPECT_EQ(helper.GetTargetFileName("login", "../up"), "");
  Settle();
  EXPECT_EQ(server.RequestCount(), 0u);
  EXPECT_FALSE(fs::exists(data().Path() + "/escape"));
  EXPECT_EQ(helper.GetTargetFileName("login", "NetImageCache"), FileOf("NetImageCache", "login"));
}

TEST_F(ServerPicturesTest, AvatarsAreCheckedAgainstTheirHashAndServedFromMemory) {
  const std::string good = Png({9, 9, 9, 255});
  server.Route("GET", "/a/1.png", [&](const auto&) { return Reply::Text(good); });
  server.Route("GET", "/a/3.png", [&](const auto&) { return Reply::Text(good); });
  AvatarDownload::avatarResourceDic["P50001"] = {server.BaseUrl() + "/a/1.png", StringExtension::ConvertToMD5(good)};
  AvatarDownload::avatarResourceDic["P50003"] = {server.BaseUrl() + "/a/3.png", std::string(32, '0')};

  // A download that does not match the catalogue's hash is never written or shown.
  SceneImage img;
  int done = 0;
  AvatarDownload::SetAvatarImage(ImageTarget::Of(img.image), "P50003", [&] { ++done; });
  Settle();
  EXPECT_EQ(done, 0);
  EXPECT_FALSE(fs::exists(AvatarDownload::AvatarPath("P50003")));
  EXPECT_FALSE(AvatarDownload::GetCachedAvatar("P50003"));

  // An unknown id shows the default avatar, whose file matches.
  AvatarDownload::SetAvatarImage(ImageTarget::Of(img.image), "P59999", [&] { ++done; });
  Settle();
  EXPECT_EQ(done, 1);
  EXPECT_EQ(Read(data().Path() + "/AvatarCache/P50001.png"), good);
  ASSERT_TRUE(AvatarDownload::GetCachedAvatar("P50001"));
  EXPECT_EQ(PictureHolder::SpriteOf(img.image), AvatarDownload::GetCachedAvatar("P50001"));

  // From memory: at once, no request, no finish callback.
  server.ClearLog();
  SceneImage other;
  AvatarDownload::SetAvatarImage(ImageTarget::Of(other.image), "P50001", [&] { ++done; });
  EXPECT_EQ(PictureHolder::SpriteOf(other.image), AvatarDownload::GetCachedAvatar("P50001"));
  EXPECT_EQ(done, 1);

  // After a clear the current file is read again without the network, even without an image.
  ImageCache::ClearImageCache();
  EXPECT_FALSE(AvatarDownload::GetCachedAvatar("P50001"));
  engine::StartDetached(AvatarDownload::SetAvatarNetImage({}, "P50001", [&] { ++done; }));
  Settle();
  EXPECT_EQ(done, 2);
  EXPECT_TRUE(AvatarDownload::GetCachedAvatar("P50001"));
  EXPECT_EQ(server.RequestCount(), 0u);

  // A catalogue hash in upper case is the same digest: downloaded and shown.
  std::string upper = StringExtension::ConvertToMD5(good);
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  AvatarDownload::avatarResourceDic["P50003"] = {server.BaseUrl() + "/a/3.png", upper};
  SceneImage third;
  AvatarDownload::SetAvatarImage(ImageTarget::Of(third.image), "P50003", [&] { ++done; });
  Settle();
  EXPECT_EQ(done, 3);
  EXPECT_EQ(Read(AvatarDownload::AvatarPath("P50003")), good);
  EXPECT_TRUE(AvatarDownload::GetCachedAvatar("P50003"));
}

TEST_F(ServerPicturesTest, AvatarIdsNeverMakeAPathOutsideTheCache) {
  AvatarDownload::avatarResourceDic["../../evil"] = {server.BaseUrl() + "/login.png",
                                                    StringExtension::ConvertToMD5(served)};
  AvatarDownload::avatarResourceDic["a/b"] = AvatarDownload::avatarResourceDic["../../evil"];
  for (const std::string aid : {"../../evil", "a/b"}) {
    EXPECT_EQ(AvatarDownload::AvatarPath(aid), "");
    engine::StartDetached(AvatarDownload::SetAvatarNetImage({}, aid, {}));
  }
  Settle();
  EXPECT_EQ(server.RequestCount(), 0u);
  EXPECT_FALSE(fs::exists(data().Root() + "/evil.png"));
}

}  // namespace
}  // namespace quorin
