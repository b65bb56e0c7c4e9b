// Every test process has user folders of its own: a test that reaches the default data or cache
// folder (no TempDataDir) lands in a fresh temporary folder, never in the user's home.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/AppConfig.h"
#include "engine/storage/Paths.h"

namespace quorin::testing {
namespace {

namespace fs = std::filesystem;

TEST(UserFoldersTest, TheDefaultDataAndCacheFoldersLieInTheProcessesOwnTemporaryFolder) {
  ASSERT_FALSE(engine::AppConfig::IsOverridden("data_dir"));
  ASSERT_FALSE(engine::AppConfig::IsOverridden("cache_dir"));
  const char* own = std::getenv("QUORIN_TEST_USER_FOLDERS");
  ASSERT_TRUE(own && *own);
  const fs::path root(own);
  EXPECT_TRUE(fs::is_directory(root));
  EXPECT_EQ(root.parent_path(), fs::temp_directory_path());
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  for (const auto& [var, path] : {std::pair<const char*, std::string>{"XDG_DATA_HOME", engine::Paths::PersistentDataPath()},
                                  {"XDG_CACHE_HOME", engine::Paths::TemporaryCachePath()}}) {
    const char* value = std::getenv(var);
    ASSERT_TRUE(value) << var;
    EXPECT_EQ(fs::path(value).parent_path(), root) << var;
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(value)) << var << ": " << path;
    if (!home.empty()) {
      EXPECT_NE(path.rfind(home + "/", 0), 0u) << var << ": " << path;
    }
  }
}

}  // namespace
}  // namespace quorin::testing
