#include "engine/storage/KeyValueStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>

#include "engine/Log.h"
#include "engine/storage/Paths.h"
#include "testing/TempDataDir.h"

namespace quorin::engine {
namespace {

namespace fs = std::filesystem;
using quorin::testing::DataDirTest;
using quorin::testing::TempDataDir;

class KeyValueStoreTest : public DataDirTest {
 protected:
  KeyValueStore& store() { return KeyValueStore::Get(); }

  // Runs `child` in a forked process that reports progress by writing one byte per step to the
  // pipe, reads `steps` bytes, then kills the child with SIGKILL. Returns the bytes read.
  template <typename Fn>
  int RunAndKill(int steps, Fn child) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      child(fds[1]);
      ::_exit(0);
    }
    ::close(fds[1]);
    int got = 0;
    char c;
    while (got < steps && ::read(fds[0], &c, 1) == 1) ++got;
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(fds[0]);
    return got;
  }
};

TEST_F(KeyValueStoreTest, TypedValuesWithDefaults) {
  auto& s = store();
  s.SetInt("i", 42);
  s.SetFloat("f", 1.25f);
  s.SetString("s", "text");
  s.SetString("empty", "");

  EXPECT_EQ(s.GetInt("i", -1), 42);
  EXPECT_FLOAT_EQ(s.GetFloat("f", -1), 1.25f);
  EXPECT_EQ(s.GetString("s", "d"), "text");
  EXPECT_EQ(s.GetString("empty", "d"), "");
  EXPECT_TRUE(s.HasKey("empty"));
  // Another type, or no key at all, gives the default.
  EXPECT_EQ(s.GetInt("f", -1), -1);
  EXPECT_EQ(s.GetInt("s", -1), -1);
  EXPECT_FLOAT_EQ(s.GetFloat("i", -1), -1);
  EXPECT_EQ(s.GetString("i", "d"), "d");
  EXPECT_EQ(s.GetInt("missing", 7), 7);
  EXPECT_FALSE(s.HasKey("missing"));

  // A key holds one value: writing another type replaces it.
  s.SetString("i", "now text");
  EXPECT_EQ(s.GetInt("i", -1), -1);
  EXPECT_EQ(s.GetString("i"), "now text");

  s.DeleteKey("s");
  EXPECT_FALSE(s.HasKey("s"));
  EXPECT_EQ(s.GetString("s", "gone"), "gone");
  s.DeleteAll();
  EXPECT_TRUE(s.Keys().empty());
  EXPECT_TRUE(s.Save());
}

TEST_F(KeyValueStoreTest, ValuesComeBackFromTheFile) {
  auto& s = store();
  const std::string odd = "x'); DROP TABLE kv; --";
  s.SetInt("lastLogNid", -2147483647 - 1);
  s.SetFloat("numA", 0.1f);
  s.SetString(odd, "名前\n\"quoted\"");
  s.SetString("UserID", std::string("a\0b", 3));
  s.SetInt("deleted", 1);
  s.DeleteKey("deleted");
  EXPECT_EQ(s.FilePath(), (fs::path(data().Path()) / "prefs.db").string());
  s.Close();  // no Save: every write is already committed

  EXPECT_EQ(s.GetInt("lastLogNid"), -2147483647 - 1);
  EXPECT_EQ(s.GetFloat("numA"), 0.1f);
  EXPECT_EQ(s.GetString(odd), "名前\n\"quoted\"");
  EXPECT_EQ(s.GetString("UserID"), std::string("a\0b", 3));
  EXPECT_FALSE(s.HasKey("deleted"));
  EXPECT_EQ(s.Keys().size(), 4u);
}

TEST_F(KeyValueStoreTest, FollowsTheDataFolder) {
  store().SetString("where", "outer");
  {
    TempDataDir inner;
    EXPECT_EQ(Paths::PersistentDataPath(), inner.Path());
    EXPECT_FALSE(store().HasKey("where"));
    store().SetString("where", "inner");
  }
  EXPECT_EQ(Paths::PersistentDataPath(), data().Path());
  EXPECT_EQ(store().GetString("where"), "outer");
}

// A folder from the environment can change with no setting moving: the store still follows it.
TEST_F(KeyValueStoreTest, FollowsADataFolderFromTheEnvironment) {
  const char* old = std::getenv("QUORIN_DATA_DIR");
  const std::string saved = old ? old : "";
  const std::string a = data().Root() + "/env-a", b = data().Root() + "/env-b";
  Paths::SetPersistentDataPath("");
  ::setenv("QUORIN_DATA_DIR", a.c_str(), 1);
  store().SetString("where", "a");
  EXPECT_EQ(store().GetString("where"), "a");
  ::setenv("QUORIN_DATA_DIR", b.c_str(), 1);
  EXPECT_FALSE(store().HasKey("where"));
  store().SetString("where", "b");
  ::setenv("QUORIN_DATA_DIR", a.c_str(), 1);
  EXPECT_EQ(store().GetString("where"), "a");
  EXPECT_EQ(fs::path(store().FilePath()).parent_path(), fs::path(a));
  // A Set override with the very text of the environment's folder, then another folder.
  Paths::SetPersistentDataPath(a);
  EXPECT_EQ(store().GetString("where"), "a");
  Paths::SetPersistentDataPath(b);
  EXPECT_EQ(store().GetString("where"), "b");
  if (old) ::setenv("QUORIN_DATA_DIR", saved.c_str(), 1); else ::unsetenv("QUORIN_DATA_DIR");
  store().Close();
  Paths::SetPersistentDataPath(data().Path());
}

TEST_F(KeyValueStoreTest, KillBetweenWritesKeepsEveryCommittedValue) {
  store().SetString("before", "kept");
  store().Close();
  int acked = RunAndKill(300, [](int out) {
    auto& s = KeyValueStore::Get();
    for (int i = 0; i < 100000; ++i) {
      s.SetInt("k" + std::to_string(i), i);
      s.SetString("last", std::to_string(i));
      if (::write(out, "x", 1) != 1) return;
    }
  });
  ASSERT_EQ(acked, 300);

  auto& s = store();
  EXPECT_EQ(s.GetString("before"), "kept");
  int last = std::stoi(s.GetString("last", "-1"));
  EXPECT_GE(last, acked - 1);  // every acknowledged write is there
  // What is there is whole and in order: no gaps, nothing beyond the last full step but at
  // most the one write in flight.
  int present = 0;
  while (s.HasKey("k" + std::to_string(present))) {
    EXPECT_EQ(s.GetInt("k" + std::to_string(present), -1), present);
    ++present;
  }
  EXPECT_TRUE(present == last + 1 || present == last + 2) << present << " " << last;
  EXPECT_FALSE(s.HasKey("k" + std::to_string(present + 1)));
  EXPECT_FALSE(fs::exists(fs::path(data().Path()) / "prefs.db.corrupt-1"));
  s.SetInt("after", 1);  // and the store still writes
  EXPECT_TRUE(s.Save());
}

TEST_F(KeyValueStoreTest, KillInsideATransactionLeavesThePreviousState) {
  store().SetInt("balance", 10);
  store().Close();
  std::string file = (fs::path(data().Path()) / "prefs.db").string();
  int acked = RunAndKill(1, [file](int out) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "BEGIN; UPDATE kv SET value = 99 WHERE key = 'balance';", nullptr, nullptr, nullptr);
    for (int i = 0; i < 2000; ++i) {
      std::string sql = "INSERT INTO kv VALUES ('junk" + std::to_string(i) + "', zeroblob(500))";
      sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    if (::write(out, "x", 1) != 1) return;
    ::pause();  // killed here, before COMMIT
  });
  ASSERT_EQ(acked, 1);
  EXPECT_EQ(store().GetInt("balance"), 10);
  EXPECT_EQ(store().Keys(), std::vector<std::string>{"balance"});
}

TEST_F(KeyValueStoreTest, UnreadableFileIsMovedAsideNotLost) {
  fs::path file = fs::path(data().Path()) / "prefs.db";
  {
    std::ofstream out(file, std::ios::binary);
    out << std::string(4096, '\x5a');
  }
  Log::StartCapture();
  store().SetInt("fresh", 1);
  Log::StopCapture();
  EXPECT_TRUE(Log::CapturedContains("prefs.db.corrupt-1"));
  EXPECT_EQ(store().GetInt("fresh"), 1);
  std::ifstream aside(fs::path(data().Path()) / "prefs.db.corrupt-1", std::ios::binary);
  std::string kept((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, std::string(4096, '\x5a'));
  store().Close();
  EXPECT_EQ(store().GetInt("fresh"), 1);  // the new file is a sound store
}

// A kept read gives what the plain read gives, whatever happened to the store between the two:
// values of every type written, written again unchanged, removed, forgotten, all removed, the
// store closed, another data folder taken and left, and the kept read asked for other keys
// and defaults.
TEST_F(KeyValueStoreTest, AKeptReadIsThePlainRead) {
  std::mt19937 rng(134);
  const std::string keys[] = {"BulletScreeState", "volume", "name"};
  KeyValueStore::KeptInt kept, other;
  std::optional<TempDataDir> inner;
  // A second folder the data setting moves to and back while the store is open.
  const std::string moved = data().Root() + "/moved";
  std::filesystem::create_directories(moved);
  bool isMoved = false;
  auto key = [&] { return keys[rng() % 3]; };
  for (int step = 0; step < 1500; ++step) {
    const int v = static_cast<int>(rng() % 3);
    switch (rng() % 13) {
      case 0:
      case 1:
      case 2: store().SetInt(key(), v); break;
      case 3: store().SetFloat(key(), static_cast<float>(v)); break;
      case 4: store().SetString(key(), std::to_string(v)); break;
      case 5: store().DeleteKey(key()); break;
      case 6: store().ForgetKey(key()); break;
      case 7:
        if (rng() % 8 == 0) store().DeleteAll();
        break;
      case 8:
        if (rng() % 8 == 0) store().Close();
        break;
      case 9:  // another data folder, and back
        if (rng() % 6 != 0) break;
        if (inner) inner.reset();
        else inner.emplace();
        break;
      case 10:  // the setting alone names another folder, and back
        if (inner || rng() % 4 != 0) break;
        isMoved = !isMoved;
        Paths::SetPersistentDataPath(isMoved ? moved : data().Path());
        break;
      default: break;  // reads only
    }
    // Mostly the same key and default again (a kept read that stands), at times another.
    for (int read = 0; read < 3; ++read) {
      const std::string& k = keys[read == 2 ? rng() % 3 : 0];
      const int fallback = rng() % 8 == 0 ? 7 : 1;
      // The kept read first: the plain one would bring the store up to date before it.
      const int keptValue = store().GetInt(k, fallback, read == 2 ? other : kept);
      EXPECT_EQ(keptValue, store().GetInt(k, fallback)) << "step " << step << ", key " << k;
    }
  }
  inner.reset();
  if (isMoved) Paths::SetPersistentDataPath(data().Path());
  EXPECT_EQ(Paths::PersistentDataPath(), data().Path());
}

}  // namespace
}  // namespace quorin::engine
