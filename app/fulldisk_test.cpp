// The app on a disk that fills up, as a rider's phone does: the real `quorin` binary with a
// shim that makes every write into its data folder fail with ENOSPC while a flag file exists.
// While recording the rider is told, the ride goes on and the record keeps every whole entry it
// could write (and the rest once the disk takes bytes again); a disk still full at the ride's
// end keeps the ride queued until its record is whole; a start on a full disk leaves the last
// saved settings; the key-value store stays whole throughout.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/AppProcess.h"
#include "records/QuorinSTManager.h"
#include "records/RecordTestSupport.h"
#include "shell/SystemSettingsInfo.h"
#include "local/servers/ObjectStorageServer.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

namespace fs = std::filesystem;

bool StoreIsWhole(const std::string& path) {
  sqlite3* db = nullptr;
  std::string verdict;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    sqlite3_exec(
        db, "PRAGMA integrity_check",
        [](void* v, int, char** cols, char**) {
          *static_cast<std::string*>(v) += cols[0] ? cols[0] : "";
          return 0;
        },
        &verdict, nullptr);
  sqlite3_close(db);
  return verdict == "ok";
}

// In an AddressSanitizer build the sanitizer's runtime refuses to start behind a preloaded
// library; the shim is built with the same sanitizer, so the app's own options are kept and only
// that check of the library order is left out (other builds ignore the variable).
std::string AsanOptions() {
  const char* own = getenv("ASAN_OPTIONS");
  return std::string("ASAN_OPTIONS=") + (own && *own ? std::string(own) + ":" : "") + "verify_asan_link_order=0";
}

class FullDiskTest : public ::testing::Test {
 protected:
  std::string Data() const { return dir.Path() + "/data"; }
  std::string Flag() const { return dir.Path() + "/disk-is-full"; }
  std::string Journal() const { return dir.Path() + "/storage-journal"; }

  // One start of the app on the shimmed disk; the disk fills when a line starting with
  // `fullAt` is printed ("": from the start) and is freed at one starting with `freeAt`. Full
  // are the files under `paths` (':' between them; "": the whole data folder). With `counted`
  // ("PREFIX:FROM:REFUSED") the app's own writes say when instead: the disk fills at its
  // FROM-th write to a file under PREFIX and is freed once REFUSED of those were refused.
  AppProcess Run(const std::string& script, const std::string& fullAt, const std::string& freeAt,
                 const std::string& paths = "", const std::vector<std::string>& extra = {},
                 const std::string& counted = "") {
    fs::create_directories(Data());
    std::error_code ec;
    fs::remove(Flag(), ec);
    if (fullAt.empty()) std::ofstream(Flag()).put('x');
    std::vector<std::string> args = {QUORIN_APP_BINARY, "--local-services", "--data-dir", Data(), "--no-bots",
                                     "--no-peers", "--verbose", "--set", "local_storage_journal=" + Journal(),
                                     "--script", script};
    args.insert(args.end(), extra.begin(), extra.end());
    return AppProcess(args,
                      {"LD_PRELOAD=" QUORIN_FULL_DISK_SHIM, "QUORIN_FULL_DISK_PATHS=" + (paths.empty() ? Data() + "/" : paths),
                       "QUORIN_FULL_DISK_FLAG=" + Flag(), "QUORIN_FULL_DISK_COUNTED=" + counted, AsanOptions()},
                      dir.Path() + "/log", [&](const std::string& line) -> std::optional<int> {
                        if (!fullAt.empty() && line.rfind(fullAt, 0) == 0) std::ofstream(Flag()).put('x');
                        if (!freeAt.empty() && line.rfind(freeAt, 0) == 0) fs::remove(Flag(), ec);
                        return std::nullopt;
                      });
  }
  std::string Log() const { return recordtest::ReadText(dir.Path() + "/log"); }

  testing::TempDataDir dir;
};

const std::string kRide = "signin; connect; freeride; start; ride 2; finish";
const std::string kNever = "(never)";  // no printed line starts so

// The disk fills a moment into the ride (the record's fifteenth write) and is freed half a minute
// later (thirty of its writes refused): the rider is told once, the ride finishes, and its
// record reaches the server whole, once. The record's own writes set the moments, so a test
// process slow to read the ride's lines cannot move them.
TEST_F(FullDiskTest, WhileRecordingTheRiderIsToldAndTheRecordIsKeptWhole) {
  AppProcess run = Run(kRide, kNever, kNever, "", {}, Data() + "/1001/records/:15:30");
  ASSERT_EQ(run.exitCode, 0) << run.out;
  const std::string toast = "toast: " + QuorinSTManager::kWriteFailedText;
  EXPECT_NE(run.out.find(toast), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find(toast), run.out.rfind(toast)) << "told more than once\n" << run.out;
  // The seconds the disk refused were kept and written once it took bytes again.
  const std::string log = Log();
  EXPECT_NE(log.find("[RECORD] write failed"), std::string::npos);
  EXPECT_NE(log.find("[RECORD] writing recovered"), std::string::npos);
  EXPECT_NE(run.out.find("uploaded as "), std::string::npos) << run.out;
  auto counts = testing::ObjectStorageServer::ReadJournal(Journal());
  ASSERT_EQ(counts.size(), 1u);
  EXPECT_EQ(counts.begin()->second, 1);
  EXPECT_TRUE(StoreIsWhole(Data() + "/prefs.db"));
}

// The sizes of the completed objects of a storage journal, in order ("<key> <size>" lines).
std::vector<std::pair<std::string, int64_t>> JournalLines(const std::string& path) {
  std::vector<std::pair<std::string, int64_t>> lines;
  std::ifstream in(path);
  std::string key;
  int64_t size = 0;
  while (in >> key >> size) lines.emplace_back(key, size);
  return lines;
}

// The disk fills in the ride's last seconds and is still full when the ride ends: the upload
// does not send the record cut but keeps the ride queued; once the disk takes bytes again the
// kept seconds and the closing entries are written, and the next start uploads the record
// once, whole. (The storage refuses every upload of the first start, so the record is seen
// whole on the disk before it goes.)
TEST_F(FullDiskTest, AFullDiskAtTheRidesEndKeepsTheRideQueuedUntilItsRecordIsWhole) {
  const std::string records = Data() + "/1001/records/";
  // Full from the record's hundredth write (some twenty seconds before the end), set by the app's
  // own writes so that a test process slow to read the ride's lines cannot miss the ride.
  AppProcess first = Run(kRide, "", "record waits for space", records, {"--faults", "storage=500"}, records + ":100:0");
  ASSERT_EQ(first.exitCode, 0) << first.out;
  EXPECT_NE(first.out.find("toast: " + QuorinSTManager::kWriteFailedText), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("record waits for space: the ride stays queued"), std::string::npos) << first.out;
  EXPECT_NE(Log().find("[UPLOAD] the ride's record is not written whole yet"), std::string::npos);
  EXPECT_TRUE(JournalLines(Journal()).empty()) << "uploaded while not whole";
  // Written whole once there was space: every second of the two minutes, the end after them.
  std::vector<fs::path> streams;
  for (auto& e : fs::directory_iterator(records))
    if (e.path().extension() == ".st") streams.push_back(e.path());
  ASSERT_EQ(streams.size(), 1u);
  auto bytes = recordtest::ReadAll(streams[0].string());
  auto entries = recordtest::ReadEntries(bytes);
  ASSERT_TRUE(entries.result.ok()) << entries.result.error;
  EXPECT_TRUE(QuorinSTManager::StreamClosedWhole(streams[0].string()));
  ASSERT_FALSE(entries.types.empty());
  EXPECT_EQ(entries.types.back(), 3) << "no activity end before the end marker";
  EXPECT_GE(entries.records.size(), 115u);
  EXPECT_LT(entries.records.back().timestampoffset() - entries.records.front().timestampoffset(),
            entries.records.size() + 2);  // no gap where the disk was full
  // The next start sends the queue: that record once, as it was on the disk.
  AppProcess second = Run(kRide, kNever, "");
  ASSERT_EQ(second.exitCode, 0) << second.out;
  int copies = 0;
  for (const auto& [key, size] : JournalLines(Journal()))
    if (key == streams[0].filename().string()) {
      ++copies;
      EXPECT_EQ(size, static_cast<int64_t>(bytes.size()));
    }
  EXPECT_EQ(copies, 1);
}

// A start with no space for the settings and the key-value store (the app saves its settings
// at every start, and the store cannot even be opened): the save fails with a log line, the
// file keeps the settings saved before, and the app goes on to the home page.
TEST_F(FullDiskTest, ASettingsSaveOnAFullDiskLeavesTheLastSavedSettings) {
  AppProcess first = Run("signin", kNever, "");
  ASSERT_EQ(first.exitCode, 0) << first.out;
  const auto saved = recordtest::ReadAll(Data() + "/" + SystemSettingsInfo::fileName);
  ASSERT_TRUE(SystemSettingsInfo::Deserialize(saved));
  AppProcess full = Run("signin", "", "", Data() + "/" + SystemSettingsInfo::fileName + ":" + Data() + "/prefs.db");
  ASSERT_EQ(full.exitCode, 0) << full.out;
  EXPECT_NE(full.out.find("signed in as"), std::string::npos) << full.out;
  EXPECT_NE(Log().find("[Settings]"), std::string::npos);
  EXPECT_EQ(recordtest::ReadAll(Data() + "/" + SystemSettingsInfo::fileName), saved);
  EXPECT_TRUE(StoreIsWhole(Data() + "/prefs.db"));
}

}  // namespace
}  // namespace quorin::app
