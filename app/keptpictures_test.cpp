// The pictures the local services draw at start are kept in the cache folder between starts of
// one build: read back the same to the byte, drawn again when other pictures are asked for or
// the kept file is short or damaged; one file a tag is kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/MainLoop.h"
#include "engine/image/Image.h"
#include "engine/storage/Paths.h"
#include "local/KeptPictures.h"
#include "local/LocalServices.h"
#include "shell/assets/SpriteTable.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

namespace fs = std::filesystem;

class KeptPicturesTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    cache_ = (fs::path(data().Path()) / "cache").string();
    engine::Paths::SetTemporaryCachePath(cache_);
  }
  void TearDown() override {
    engine::Paths::SetTemporaryCachePath("");
    engine::MainLoop::Reset();
    DataDirTest::TearDown();
  }
  std::string cache_;
};

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST_F(KeptPicturesTest, KeptPicturesReadBackTheSameAndAreDrawnAgainWhenTheFileIsNotWhole) {
  const std::vector<std::string> names = {"red", "green", "blue"};
  int drawn = 0;
  auto draw = [&drawn](size_t i) {
    ++drawn;
    engine::Image image(8 + static_cast<int>(i), 4);
    image.Fill({static_cast<uint8_t>(80 * i), 200, 40, 255});
    return image;
  };
  const std::vector<std::string> made = engine::Image::EncodeAllToPNG(names.size(), draw);
  drawn = 0;

  EXPECT_EQ(KeptPictures("test", names, draw), made);
  EXPECT_EQ(drawn, 3);
  const std::string kept = KeptPicturesPath("test", names);
  ASSERT_FALSE(kept.empty());
  ASSERT_EQ(kept.rfind(cache_, 0), 0u) << kept;
  const std::string whole = Read(kept);
  ASSERT_FALSE(whole.empty());
  EXPECT_EQ(KeptPictures("test", names, draw), made);
  EXPECT_EQ(drawn, 3) << "read back, not drawn";

  // Other names are another file, which takes the place of the one kept before under the tag;
  // another tag's file stays.
  const std::string other = KeptPicturesPath("test", {"red", "green"});
  EXPECT_NE(other, kept);
  EXPECT_NE(KeptPicturesPath("other", names), kept);
  const std::string otherTag = KeptPicturesPath("other", names);
  Write(otherTag, whole);
  drawn = 0;
  EXPECT_EQ(KeptPictures("test", {"red", "green"}, draw).size(), 2u);
  EXPECT_EQ(drawn, 2);
  EXPECT_TRUE(fs::is_regular_file(other));
  EXPECT_FALSE(fs::exists(kept));
  EXPECT_TRUE(fs::is_regular_file(otherTag));
  drawn = 0;
  EXPECT_EQ(KeptPictures("test", names, draw), made);
  EXPECT_EQ(drawn, 3);
  EXPECT_FALSE(fs::exists(other));

  struct Damage {
    const char* what;
    std::string bytes;
  };
  std::string badSignature = whole;
  badSignature[8 + 4 + 1] = 'X';  // the first picture's "PNG"
  std::string otherCount = whole;
  otherCount[4] = 2;
  const Damage damages[] = {
      {"empty", ""},
      {"cut short", whole.substr(0, whole.size() - 5)},
      {"longer", whole + "more"},
      {"a picture's signature", badSignature},
      {"another count", otherCount},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    Write(kept, d.bytes);
    drawn = 0;
    EXPECT_EQ(KeptPictures("test", names, draw), made);
    EXPECT_EQ(drawn, 3);
    EXPECT_EQ(Read(kept), whole) << "kept again";
  }
}

// A start of the local services keeps the app's art; the next start reads it back.
TEST_F(KeptPicturesTest, TheLocalServicesKeepTheAppsArtBetweenStarts) {
  std::vector<std::string> names;
  for (const SpriteEntry* e : SpriteTable::Art()) names.push_back(e->name);
  const std::string kept = KeptPicturesPath("ui-art", names);
  ASSERT_FALSE(kept.empty());
  std::string first;
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    LocalServices services;
    std::string error;
    ASSERT_TRUE(services.Start(&error)) << error;
    ASSERT_TRUE(fs::is_regular_file(kept));
    if (start == 0) first = Read(kept);
    EXPECT_EQ(Read(kept), first);
    engine::MainLoop::Reset();
  }
  EXPECT_GT(first.size(), names.size() * 8);
}

}  // namespace
}  // namespace quorin::app
