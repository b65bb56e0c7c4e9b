#include "engine/storage/Paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "engine/storage/KeyValueStore.h"
#include "testing/TempDataDir.h"

namespace quorin::engine {
namespace {

namespace fs = std::filesystem;
using quorin::testing::TempDataDir;

unsigned Mode(const fs::path& p) {
  struct stat st{};
  if (::lstat(p.c_str(), &st) != 0) return 0xFFFF;
  return st.st_mode & 07777;
}

void Write(const fs::path& p) { std::ofstream(p) << "x"; }

// A data folder left readable by an earlier version: the folder, its subfolders and its files
// are the user's alone after the first use in a run, and what a link points at is left alone.
TEST(PathsTest, ExistingDataFolderIsTightenedAtFirstUse) {
  TempDataDir tmp;
  fs::path old = fs::path(tmp.Root()) / "old-data";
  fs::path outside = fs::path(tmp.Root()) / "outside.txt";
  fs::create_directories(old / "1001" / "records");
  Write(old / "prefs.db");
  Write(old / "1001" / "records" / "ride.st");
  Write(outside);
  fs::create_symlink(outside, old / "link");
  for (const fs::path& p : {old, old / "1001", old / "1001" / "records"}) ::chmod(p.c_str(), 0755);
  for (const fs::path& p : {old / "prefs.db", old / "1001" / "records" / "ride.st", outside}) ::chmod(p.c_str(), 0644);

  KeyValueStore::Get().Close();
  Paths::SetPersistentDataPath(old.string());
  ASSERT_EQ(Paths::PersistentDataPath(), old.string());

  EXPECT_EQ(Mode(old), 0700u);
  EXPECT_EQ(Mode(old / "1001"), 0700u);
  EXPECT_EQ(Mode(old / "1001" / "records"), 0700u);
  EXPECT_EQ(Mode(old / "prefs.db"), 0600u);
  EXPECT_EQ(Mode(old / "1001" / "records" / "ride.st"), 0600u);
  EXPECT_EQ(Mode(outside), 0644u);
  KeyValueStore::Get().Close();
}

// What the app creates in the data folder afterwards: new folders 0700, the key-value store
// and any file written there 0600.
TEST(PathsTest, NewDataFolderAndItsFilesArePrivate) {
  TempDataDir tmp;
  fs::path fresh = fs::path(tmp.Root()) / "new" / "data";
  KeyValueStore::Get().Close();
  Paths::SetPersistentDataPath(fresh.string());
  ASSERT_EQ(Paths::PersistentDataPath(), fresh.string());
  EXPECT_EQ(Mode(fresh), 0700u);

  std::string user = Paths::DataSubfolder("1001");
  ASSERT_FALSE(user.empty());
  EXPECT_EQ(Mode(user), 0700u);
  Write(fs::path(user) / "settings.stf");
  EXPECT_EQ(Mode(fs::path(user) / "settings.stf"), 0600u);

  KeyValueStore::Get().SetString("token", "secret");
  KeyValueStore::Get().Save();
  EXPECT_EQ(Mode(fresh / "prefs.db"), 0600u);
  KeyValueStore::Get().Close();
}

}  // namespace
}  // namespace quorin::engine
