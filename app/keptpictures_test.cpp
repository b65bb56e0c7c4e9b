// The pictures the local services draw at start are kept in the cache folder between starts of
// one build: read back the same to the byte, drawn again when other pictures are asked for or
// the kept file is short or damaged; one file a tag (and program) is kept.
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
  const std::string kept = KeptPicturesPath("test");
  ASSERT_FALSE(kept.empty());
  ASSERT_EQ(kept.rfind(cache_, 0), 0u) << kept;
  const std::string whole = Read(kept);
  ASSERT_FALSE(whole.empty());
  EXPECT_EQ(KeptPictures("test", names, draw), made);
  EXPECT_EQ(drawn, 3) << "read back, not drawn";

  // Other pictures under the tag are drawn and kept in the same file, in the place of the first;
  // another tag's file stays.
  const std::string otherTag = KeptPicturesPath("other");
  ASSERT_NE(otherTag, kept);
  Write(otherTag, "another tag's");
  drawn = 0;
  EXPECT_EQ(KeptPictures("test", {"red", "green"}, draw).size(), 2u);
  EXPECT_EQ(drawn, 2);
  EXPECT_NE(Read(kept), whole);
  EXPECT_EQ(Read(otherTag), "another tag's");
  drawn = 0;
  EXPECT_EQ(KeptPictures("test", names, draw), made);
  EXPECT_EQ(drawn, 3);
  EXPECT_EQ(Read(kept), whole);

  struct Damage {
    const char* what;
    std::string bytes;
  };
  // The file: "QKP1", the key's 32 digits, the count, then each picture's length and bytes.
  std::string otherKey = whole;
  otherKey[4] = otherKey[4] == 'z' ? 'y' : 'z';
  std::string otherCount = whole;
  otherCount[4 + 32] = 2;
  std::string badSignature = whole;
  badSignature[4 + 32 + 4 + 4 + 1] = 'X';  // the first picture's "PNG"
  const Damage damages[] = {
      {"empty", ""},
      {"cut short", whole.substr(0, whole.size() - 5)},
      {"longer", whole + "more"},
      {"another key", otherKey},
      {"another count", otherCount},
      {"a picture's signature", badSignature},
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
  const std::string kept = KeptPicturesPath("ui-art");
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
