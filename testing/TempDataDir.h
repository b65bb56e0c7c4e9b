// A fresh, empty data folder (and cache folder) for one test, with a fresh key-value store;
// removed again at the end.
//
//   TEST_F(MyTest, RemembersLogin) {
//     quorin::testing::TempDataDir data;   // or derive the fixture from DataDirTest
//     engine::KeyValueStore::Get().SetString("UserID", "7");
//     ...
//   }
//
//   class LoginTest : public quorin::testing::DataDirTest {};   // EngineTest + TempDataDir
//
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "testing/EngineTest.h"

namespace quorin::testing {

class TempDataDir {
 public:
  // Creates a new folder under the system temporary folder and points the data and cache
  // folders there; the key-value store opens its file there on next use.
  TempDataDir();
  // Closes the store, restores the previous data and cache settings and removes the folder.
  ~TempDataDir();
  TempDataDir(const TempDataDir&) = delete;
  TempDataDir& operator=(const TempDataDir&) = delete;

  // The data folder (engine::Paths::PersistentDataPath() while this object lives).
  const std::string& Path() const { return data_; }
  // The cache folder (engine::Paths::TemporaryCachePath()).
  const std::string& CachePath() const { return cache_; }
  // The folder holding both.
  const std::string& Root() const { return root_; }

 private:
  std::string root_, data_, cache_;
  std::string previousData_, previousCache_;
  bool hadData_ = false, hadCache_ = false;
};

// EngineTest with a TempDataDir for each test.
class DataDirTest : public EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  TempDataDir& data() { return *data_; }

 private:
  std::unique_ptr<TempDataDir> data_;
};

}  // namespace quorin::testing
