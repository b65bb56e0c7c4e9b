#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "records/RecordTestSupport.h"
#include "records/RideRecorder.h"
#include "records/crash_writer/SimRide.h"

namespace quorin {
namespace {

namespace fs = std::filesystem;
using recordtest::ReadAll;
using recordtest::ReadEntries;

constexpr int kSeconds = 3000;

// The writer process, its reports of flushed bytes and its input for the step mode.
struct Writer {
  pid_t pid = -1;
  FILE* reports = nullptr;
  int go = -1;

  Writer(const std::string& path, int64_t start, bool step) {
    int out[2], in[2];
    EXPECT_EQ(pipe(out), 0);
    EXPECT_EQ(pipe(in), 0);
    std::string seconds = std::to_string(kSeconds), startText = std::to_string(start);
    pid = fork();
    if (pid == 0) {
      dup2(out[1], 1);
      dup2(in[0], 0);
      close(out[0]);
      close(in[1]);
      execl(QUORIN_CRASH_WRITER, QUORIN_CRASH_WRITER, path.c_str(), seconds.c_str(), startText.c_str(),
            step ? "step" : "free", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    close(in[0]);
    reports = fdopen(out[0], "r");
    go = in[1];
  }
  // The next report, or -1 when the writer has ended.
  int64_t Next() {
    long long n = -1;
    return std::fscanf(reports, "%lld", &n) == 1 ? n : -1;
  }
  void Step() { ASSERT_EQ(write(go, "x", 1), 1); }
  // Stops reading: the writer runs on freely (its reports fail) until the kill lands.
  void StopListening() {
    fclose(reports);
    reports = nullptr;
  }
  // Kills the writer; returns whether the kill ended it (rather than its own finish).
  bool Kill() {
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status);
  }
  ~Writer() {
    if (reports) fclose(reports);
    if (go >= 0) close(go);
  }
};

class CrashTest : public recordtest::RecordSessionTest {
 protected:
  void SetUp() override {
    RecordSessionTest::SetUp();
    signal(SIGPIPE, SIG_IGN);
    fs::create_directories(RiderFolder() + "/records");
    path = RiderFolder() + "/records/MATCH_123456-2025-12-18-09-38-38-log.st";
    // What the writer produces in full, for comparing entry for entry.
    QuorinSTEncoder enc(&expected, nowMs);
    enc.isShowCyclingAnalysis = [] { return false; };
    enc.WriteHeader(1, nowMs, 1);
    enc.WriteActStart(nowMs, 16);
    for (int i = 0; i < kSeconds; ++i) sim::WriteSimSecond(enc, nowMs, i);
  }

  // The killed file holds a prefix of the full ride whose whole entries reach at least the last
  // length reported written; returns the length of those whole entries. A kill that lands in
  // the middle of a write may leave the start of the entry being written after them: the kernel
  // ends a write to a file at a page's edge when a fatal signal is pending.
  size_t CheckPrefix(int64_t flushed) {
    auto bytes = ReadAll(path);
    EXPECT_GE(static_cast<int64_t>(bytes.size()), flushed);
    EXPECT_LE(bytes.size(), expected.bytes.size());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), expected.bytes.begin()));
    auto e = ReadEntries(bytes);
    EXPECT_TRUE(e.result.ok()) << e.result.error;
    EXPECT_GE(e.result.consumed, flushed);
    return static_cast<size_t>(e.result.consumed);
  }

  // Resumes the killed ride and finishes it; the file reads back whole.
  void RestoreAndFinish(size_t killedSize) {
    auto before = ReadEntries(ReadAll(path));
    QuorinSTManager::lastFilePath = path;
    QuorinSTManager::restoreLastUnfinish = true;
    QuorinSTManager man;
    RideRecorder rec(man);
    int64_t back = nowMs + (kSeconds + 30) * 1000LL;
    auto r = rec.Start(back, {});
    ASSERT_EQ(r.outcome, RestoredRide::Outcome::Restored) << r.error;
    size_t restored = before.records.size();
    EXPECT_EQ(r.samples.size(), restored == 0 ? 1 : restored + 2);
    RideSecond s;
    s.t = back + 1000;
    s.speed = 7;
    rec.Second(s);
    ASSERT_TRUE(rec.Finish(RideTotals{.t = back + 2000}, std::nullopt));
    auto bytes = ReadAll(path);
    EXPECT_TRUE(std::equal(expected.bytes.begin(), expected.bytes.begin() + killedSize, bytes.begin()));
    auto after = ReadEntries(bytes);
    ASSERT_TRUE(after.result.ok()) << after.result.error;
    EXPECT_EQ(after.result.consumed, static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(after.records.size(), restored + (restored == 0 ? 0 : 2) + 1);  // read back, quiet seconds, new
    EXPECT_EQ(after.stamps.size(), 1u);
    EXPECT_EQ(after.types.back(), 3);
  }

  std::string path;
  recordtest::VectorOutput expected;
};

TEST_F(CrashTest, KilledAtExactPointsKeepsEveryFlushedEntryAndNothingMore) {
  std::mt19937 rng(20251218);
  for (int run = 0; run < 3; ++run) {
    int stopAt = std::uniform_int_distribution<int>(0, 400)(rng);
    int64_t flushed = 0;
    {
      Writer w(path, nowMs, true);
      flushed = w.Next();  // header and activity start
      for (int i = 0; i < stopAt; ++i) {
        w.Step();
        flushed = w.Next();
      }
      EXPECT_TRUE(w.Kill());
    }
    ASSERT_EQ(static_cast<int64_t>(fs::file_size(path)), flushed);
    size_t size = CheckPrefix(flushed);
    RestoreAndFinish(size);
  }
}

TEST_F(CrashTest, KilledWhileRunningKeepsAWholeEntryPrefix) {
  std::mt19937 rng(1766050718);
  for (int run = 0; run < 3; ++run) {
    int reports = std::uniform_int_distribution<int>(1, 2000)(rng);
    int64_t flushed = 0;
    {
      Writer w(path, nowMs, false);
      for (int i = 0; i < reports; ++i) {
        int64_t n = w.Next();
        if (n < 0) break;
        flushed = n;
      }
      w.StopListening();
      w.Kill();
    }
    size_t size = CheckPrefix(flushed);
    RestoreAndFinish(size);
  }
}

}  // namespace
}  // namespace quorin
