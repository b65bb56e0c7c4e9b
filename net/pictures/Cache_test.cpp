#include "net/pictures/Cache.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "testing/TempDataDir.h"

namespace quorin::cache {
namespace {

class FileCacheTest : public testing::DataDirTest {
 protected:
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(FileCacheTest, EntriesHitOnlyWithTheirHashAndAnAcceptingValidator) {
  const std::string hashA(32, 'a'), hashB(32, 'b');
  Cache::SaveRoadCache("42", hashA, "route bytes, long version");
  EXPECT_EQ(Read(data().Path() + "/Road/42"), hashA + "route bytes, long version");

  std::string got;
  int calls = 0;
  auto keep = [&](const std::string& c) { ++calls; got = c; return true; };
  EXPECT_TRUE(Cache::GetRoadFromCache("42", hashA, keep));
  EXPECT_EQ(got, "route bytes, long version");
  // Another hash is a miss and the validator is not asked.
  EXPECT_FALSE(Cache::GetRoadFromCache("42", hashB, keep));
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(Cache::GetRoadFromCache("7", hashA, keep));
  // A rejected or throwing validator is a miss.
  EXPECT_FALSE(Cache::GetRoadFromCache("42", hashA, [](const std::string&) { return false; }));
  EXPECT_FALSE(Cache::GetRoadFromCache("42", hashA, [](const std::string&) -> bool { throw std::runtime_error("bad"); }));

  // A shorter entry leaves no tail of the old one.
  Cache::SaveRoadCache("42", hashB, "short");
  EXPECT_EQ(Read(data().Path() + "/Road/42"), hashB + "short");
  EXPECT_TRUE(Cache::GetRoadFromCache("42", hashB, keep));
  EXPECT_EQ(got, "short");

  // Without a validator only the hash is read.
  Cache entry(CacheType("Road"), "42", hashB);
  EXPECT_TRUE(entry.FetchFromCache());
  EXPECT_TRUE(entry.content.empty());
}

TEST_F(FileCacheTest, TypesAndIdsNeverLeaveTheDataFolder) {
  Cache::SaveCache("Road", "../../outside", "h", "x");
  Cache::SaveCache("../Road", "1", "h", "x");
  EXPECT_FALSE(std::filesystem::exists(data().Root() + "/outside"));
  EXPECT_FALSE(Cache::HitCache("Road", "../Road/1", "h", {}));
  CacheType bad("a/b");
  EXPECT_FALSE(bad.isInit);
  EXPECT_EQ(bad.GetCacheFileById("1"), "");
}

}  // namespace
}  // namespace quorin::cache
