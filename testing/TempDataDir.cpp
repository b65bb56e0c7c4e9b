/*
 * Moves the engine's data and cache folders to a new temporary folder and back again. The
 * constructor notes the old settings and the destructor restores them, closing the key-value store
 * each time before the folders change. DataDirTest does this around each test.
 */
#include "testing/TempDataDir.h"

#include <cstdlib>
#include <filesystem>

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/Paths.h"

namespace quorin::testing {
namespace fs = std::filesystem;

TempDataDir::TempDataDir() {
  std::string pattern = (fs::temp_directory_path() / "quorin-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    engine::Log::Error("[Test] cannot create a temporary data folder");
    // Going on would run the test on the folders configured before.
    std::abort();
  }
  root_ = pattern;
  data_ = (fs::path(root_) / "data").string();
  cache_ = (fs::path(root_) / "cache").string();
  fs::create_directories(data_);
  fs::create_directories(cache_);
  using engine::AppConfig;
  // Noted before the switch below, and needed because a restored default must be unset, not set as
  // an explicit value.
  hadData_ = AppConfig::IsOverridden("data_dir");
  hadCache_ = AppConfig::IsOverridden("cache_dir");
  previousData_ = AppConfig::GetString("data_dir");
  previousCache_ = AppConfig::GetString("cache_dir");
  engine::KeyValueStore::Get().Close();
  engine::Paths::SetPersistentDataPath(data_);
  engine::Paths::SetTemporaryCachePath(cache_);
}

TempDataDir::~TempDataDir() {
  engine::KeyValueStore::Get().Close();
  // Back to what was there: an explicit value (Set or environment) or the default.
  if (hadData_) engine::AppConfig::Set("data_dir", previousData_); else engine::AppConfig::Unset("data_dir");
  if (hadCache_) engine::AppConfig::Set("cache_dir", previousCache_); else engine::AppConfig::Unset("cache_dir");
  std::error_code ec;
  fs::remove_all(root_, ec);
}

void DataDirTest::SetUp() {
  EngineTest::SetUp();
  data_ = std::make_unique<TempDataDir>();
}

void DataDirTest::TearDown() {
  // Reverse order of SetUp: the folders are restored before EngineTest is torn down.
  data_.reset();
  EngineTest::TearDown();
}

}  // namespace quorin::testing
