/*
 * Exercises LocalStore, its Answer and StoreMirror on real SQLite files in a temporary data
 * folder. The usual path is to write through one store, let it go out of scope, and read back
 * through a new one, because a file can be open in one store at a time. Plain SQLite calls stand
 * beside the store to prepare files it did not write and to inspect what it left. One test forks a
 * writer and kills it, so what it checks is what reached the file and not what a process still
 * held in memory.
 */
#include "local/servers/LocalStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "testing/TempDataDir.h"

namespace quorin::testing {
namespace {

namespace fs = std::filesystem;

// Reads in binary, so that before and after comparisons are exact to the byte. A file that cannot
// be opened gives "", which then fails the comparison instead of throwing.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Uses a connection of its own, outside any LocalStore, and creates the file when it is absent.
// The ASSERT macros return from this helper only: after a failure here the calling test still runs
// on.
void RunSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

class LocalStoreTest : public ::testing::Test {
 protected:
  // Must stay declared above `file`, whose initialiser calls dir.Path(): members are built in
  // declaration order.
  TempDataDir dir;
  std::string file = dir.Path() + "/" + LocalStore::kFileName;
};

TEST_F(LocalStoreTest, KeepsDocumentsAndObjectsAcrossOpensInTheirOrder) {
  {
    // The block ends this store before the second one opens the same file; without it the second
    // Open would be refused.
    LocalStore store;
    std::string error;
    ASSERT_TRUE(store.Open(file, &error)) << error;
    EXPECT_EQ(store.Notice(), "");
    store.PutJson("history", "r2", {{"km", 2}});
    store.PutJson("history", "r1", {{"km", 1}});
    store.PutJson("history", "gone", {{"km", 0}});
    store.Remove("history", "gone");
    store.PutJson("history", "r2", {{"km", 2.5}});  // changed in place, keeps its place
    // The length is given because the first byte is NUL: built from the literal alone the string
    // would be empty, and the test would not show that bytes after a NUL survive.
    store.PutObject("ride.st", std::string("\0\1\2", 3));
    store.PutJson("accounts", "rider", {{"id", 1001}});
  }
  LocalStore store;
  std::string error;
  ASSERT_TRUE(store.Open(file, &error)) << error;
  auto history = store.ListJson("history");
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0].first, "r2");
  EXPECT_EQ(history[0].second["km"], 2.5);
  EXPECT_EQ(history[1].first, "r1");
  EXPECT_FALSE(store.Get("history", "gone"));
  EXPECT_EQ(store.Object("ride.st"), std::string("\0\1\2", 3));
  EXPECT_EQ(store.GetJson("accounts", "rider")->at("id"), 1001);
  // The file is in WAL mode at the schema this build writes.
  sqlite3* db = nullptr;
  // A second, read-only connection looks at the file while the store is still open, so the check
  // itself cannot alter it.
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), LocalStore::kSchemaVersion);
  sqlite3_finalize(st);
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
  sqlite3_finalize(st);
  sqlite3_close(db);
}

// An answer's writes land together when it commits; of two writes of one document the one made
// later stands, whichever commits first; a removal is not undone by an older write.
TEST_F(LocalStoreTest, AnswersCommitTogetherAndTheLaterWriteStands) {
  LocalStore store;
  std::string error;
  ASSERT_TRUE(store.Open(file, &error)) << error;
  {
    LocalStore::Answer answer(&store);
    // Takes its version here, not at the commit. If this write got version n, "x" and "y" get n+1
    // and n+2 and the other thread's "newer" n+3, so "newer" stands although "older" is committed
    // after it.
    store.PutJson("a", "k", "older");
    store.PutJson("a", "x", "one");
    store.PutJson("a", "y", "two");
    EXPECT_FALSE(store.Get("a", "x"));  // not before the commit
    // Answers belong to a thread, so this write does not join the one open here and goes to the
    // file at once. Joining the thread before Commit fixes the order under test: later version
    // first, earlier version second.
    std::thread other([&] { store.PutJson("a", "k", "newer"); });  // another thread, no answer open
    other.join();
    ASSERT_TRUE(answer.Commit(&error)) << error;
  }
  EXPECT_EQ(store.GetJson("a", "k"), "newer");
  EXPECT_EQ(store.GetJson("a", "x"), "one");
  EXPECT_EQ(store.GetJson("a", "y"), "two");
  {
    LocalStore::Answer answer(&store);
    store.PutJson("a", "x", "stale");
    // The removal has the later version but reaches the file first. The store must therefore
    // remember it after the document is gone, or the commit of "stale" below would bring "x" back.
    std::thread other([&] { store.Remove("a", "x"); });
    other.join();
  }  // committed when it goes
  EXPECT_FALSE(store.Get("a", "x"));
  // Nested answers are one.
  {
    LocalStore::Answer outer(&store);
    {
      LocalStore::Answer inner(&store);
      store.PutJson("a", "z", 1);
      // Succeeds without writing anything, as the inner answer keeps nothing of its own. "z"
      // becomes readable only when `outer` is destroyed.
      ASSERT_TRUE(inner.Commit(&error));
    }
    EXPECT_FALSE(store.Get("a", "z"));
  }
  EXPECT_TRUE(store.Get("a", "z"));
}

// A process killed while it writes answers leaves every answer whole or absent, and each answer
// it reported done is there.
TEST_F(LocalStoreTest, AProcessKilledMidWriteLeavesWholeAnswers) {
  // Seeded afresh on each run, so the moment of the kill varies and a failure may not repeat at
  // the same place.
  std::mt19937 rng(std::random_device{}());
  for (int round = 0; round < 3; ++round) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit only, so it runs neither destructors nor the test framework's
    // own ending. Its codes name the step that failed: 3 opening, 4 committing, 5 reporting. The
    // parent prints the code if the child was not ended by the signal.
    if (child == 0) {
      close(pipeFds[0]);
      LocalStore store;
      std::string error;
      if (!store.Open(file, &error)) _exit(3);
      const std::string big(20000, 'r');  // answers of several pages
      for (int i = 0;; ++i) {
        LocalStore::Answer answer(&store);
        const std::string key = std::to_string(round) + "-" + std::to_string(i);
        store.Put("rides", key, big);
        store.PutObject(key, big);
        store.Put("counts", key, "1");
        if (!answer.Commit(&error)) _exit(4);
        // Sent only after Commit returned true, so each number the parent reads stands for an
        // answer that must be found later.
        if (write(pipeFds[1], &i, sizeof i) != sizeof i) _exit(5);
      }
    }
    // With the parent's copy of the write end closed, read returns 0 if the child dies early;
    // otherwise the loop below could wait for ever.
    close(pipeFds[1]);
    // With a target of 5 the loop reads the numbers 0 to 5, six answers, and then kills. The child
    // may have committed more by then, so later keys are allowed but must be whole.
    const int target = std::uniform_int_distribution<int>(5, 60)(rng);
    int done = -1;
    for (int got; done < target && read(pipeFds[0], &got, sizeof got) == sizeof got;) done = got;
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(pipeFds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended on its own: " << WEXITSTATUS(status);
    ASSERT_GE(done, target);

    // All rounds share one file, which is why the keys begin with the round: "1-0" is the first
    // answer of the second round. An empty notice shows that the file left by the kill was read
    // and not moved aside.
    LocalStore store;
    std::string error;
    ASSERT_TRUE(store.Open(file, &error)) << error;
    EXPECT_EQ(store.Notice(), "");
    std::set<std::string> rides, counts;
    for (auto& [k, v] : store.List("rides")) {
      EXPECT_EQ(v.size(), 20000u) << k;
      rides.insert(k);
    }
    for (auto& [k, v] : store.List("counts")) counts.insert(k);
    for (const auto& k : rides) EXPECT_TRUE(store.Object(k)) << k;
    // An answer writes its ride first and its count last, so equal key sets show that none was cut
    // between the two.
    EXPECT_EQ(rides, counts);
    for (int i = 0; i <= done; ++i) EXPECT_TRUE(rides.count(std::to_string(round) + "-" + std::to_string(i))) << i;
  }
}

// A file that is not this database is moved aside whole, with a line saying where, and a fresh
// one starts; nothing of the file is lost.
TEST_F(LocalStoreTest, AnUnreadableFileIsMovedAsideWithItsNotice) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
  };
  // The cases fail at different depths: bytes that are not SQLite at all, a valid database whose
  // `documents` table has other columns, and one that carries the current schema number but has
  // overwritten pages.
  const std::vector<Case> cases = {
      {"not a database", [](const std::string& f) { std::ofstream(f) << "these are not the rides you are looking for"; }},
      {"a database of something else",
       [](const std::string& f) { RunSql(f, "CREATE TABLE documents (name TEXT); INSERT INTO documents VALUES ('x')"); }},
      {"a damaged database",
       [](const std::string& f) {
         RunSql(f, "PRAGMA page_size=1024; CREATE TABLE t (v BLOB); INSERT INTO t VALUES (randomblob(30000));"
                   "PRAGMA user_version=2;");
         std::string bytes = ReadAll(f);
         // Starts after the first two pages of 1024 bytes. The header and the schema number in it
         // stay readable, so the damage has to be noticed further in.
         for (size_t i = 2048; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(0xA5);
         std::ofstream(f, std::ios::binary | std::ios::trunc) << bytes;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(file);
    // Clears what the case before moved aside, since each case expects the name to end in 1.
    for (int n = 1; n < 5; ++n) fs::remove(file + ".corrupt-" + std::to_string(n));
    c.make(file);
    const std::string before = ReadAll(file);
    LocalStore store;
    std::string error;
    ASSERT_TRUE(store.Open(file, &error)) << error;
    EXPECT_NE(store.Notice().find("could not be read"), std::string::npos) << store.Notice();
    EXPECT_NE(store.Notice().find("moved aside to " + file + ".corrupt-1"), std::string::npos) << store.Notice();
    EXPECT_TRUE(ReadAll(file + ".corrupt-1") == before) << "the file moved aside is not as it was";
    store.PutJson("history", "r", 1);
    EXPECT_TRUE(store.Get("history", "r"));
  }
}

// A file of the first schema keeps its documents and gains what the later one adds; a file of
// a newer schema is refused and left as it is; a value that is not JSON is left out of the JSON
// reads but stays.
TEST_F(LocalStoreTest, OlderSchemasAreMigratedNewerOnesRefused) {
  RunSql(file,
         "CREATE TABLE documents (area TEXT NOT NULL, key TEXT NOT NULL, value BLOB, version INTEGER NOT NULL,"
         " PRIMARY KEY (area, key));"
         "INSERT INTO documents VALUES ('history', 'old', '{\"km\":3}', 7);"
         "INSERT INTO documents VALUES ('history', 'torn', '{\"km\":', 8);"
         "PRAGMA user_version=1;");
  {
    LocalStore store;
    std::string error;
    ASSERT_TRUE(store.Open(file, &error)) << error;
    EXPECT_EQ(store.Notice(), "");
    auto history = store.ListJson("history");
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].second["km"], 3);
    EXPECT_EQ(store.List("history").size(), 2u);
    // The row in the file has version 7. A count that began again from 1 would make this write
    // look older, and the next open would still read 3 instead of 4.
    store.PutJson("history", "old", {{"km", 4}});  // versions go on from the file's
    store.PutObject("ride.st", "bytes");
  }
  {
    LocalStore store;
    std::string error;
    ASSERT_TRUE(store.Open(file, &error)) << error;
    EXPECT_EQ(store.GetJson("history", "old")->at("km"), 4);
    EXPECT_EQ(store.Object("ride.st"), "bytes");
  }
  RunSql(file, "PRAGMA user_version=99");
  const std::string before = ReadAll(file);
  LocalStore store;
  std::string error;
  EXPECT_FALSE(store.Open(file, &error));
  EXPECT_NE(error.find("written by a newer Quorin (schema 99"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(file + ".corrupt-1"));
  EXPECT_EQ(ReadAll(file), before);
}

TEST_F(LocalStoreTest, ASecondOpenOfTheSameFileIsRefusedUntilTheFirstCloses) {
  LocalStore first, second;
  std::string error;
  ASSERT_TRUE(first.Open(file, &error)) << error;
  first.PutJson("a", "k", 1);
  EXPECT_FALSE(second.Open(file, &error));
  EXPECT_NE(error.find("in use by another Quorin started on the same data folder"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(file + ".corrupt-1"));
  first.Close();
  // The same object opens after its earlier refusal, so a failed Open leaves the store usable.
  ASSERT_TRUE(second.Open(file, &error)) << error;
  EXPECT_EQ(second.GetJson("a", "k"), 1);
}

TEST_F(LocalStoreTest, AMirrorWritesWhatChangedAndRemovesWhatWent) {
  LocalStore store;
  std::string error;
  ASSERT_TRUE(store.Open(file, &error)) << error;
  StoreMirror mirror(&store, "follows");
  EXPECT_TRUE(mirror.Load().empty());
  mirror.Sync({{"2001", true}, {"2002", true}});
  // Compared with the Sync before: 2001 is missing and is removed, 2002 changed and is rewritten,
  // 2003 is new and is added.
  mirror.Sync({{"2002", false}, {"2003", true}});
  // A new mirror has to read the store, so the result does not rest on what the first one
  // remembers.
  StoreMirror again(&store, "follows");
  auto docs = again.Load();
  ASSERT_EQ(docs.size(), 2u);
  EXPECT_EQ(docs[0].first, "2002");
  EXPECT_EQ(docs[0].second, false);
  EXPECT_EQ(docs[1].first, "2003");
  // A mirror without a store keeps nothing and fails nothing.
  StoreMirror none(nullptr, "follows");
  none.Sync({{"1", 1}});
  EXPECT_TRUE(none.Load().empty());
}

}  // namespace
}  // namespace quorin::testing
