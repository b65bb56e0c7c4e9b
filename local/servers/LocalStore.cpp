/*
 * Keeps documents (by area and key) and larger objects (by key) in one SQLite database, with one
 * mutex around each use of the connection. Opening takes a file lock, checks the file, brings its
 * schema up to date and continues the version counter from what is stored. Each write gets its
 * version when it is made, then goes to the database at once or, while an Answer is current on the
 * thread, waits to be committed with the answer's other writes in one transaction. Reads go
 * straight to the database and so do not see waiting writes. StoreMirror turns whole lists of
 * documents into just the puts and removes that changed.
 */
#include "local/servers/LocalStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "engine/Log.h"
#include "engine/storage/FileLock.h"

namespace quorin::testing {
namespace {

namespace fs = std::filesystem;

// The schema, one step per version: step N brings a file of version N-1 to version N.
const char* const kMigrations[] = {
    // 1: the servers' documents; a removed document stays as a row without value, so that an
    // older write committed after its removal cannot bring it back.
    "CREATE TABLE documents (area TEXT NOT NULL, key TEXT NOT NULL, value BLOB, version INTEGER NOT NULL,"
    " PRIMARY KEY (area, key))",
    // 2: the stored objects (record files), apart from the small documents read at every start.
    "CREATE TABLE objects (key TEXT PRIMARY KEY NOT NULL, bytes BLOB NOT NULL, version INTEGER NOT NULL)",
};
// The migration loop indexes kMigrations up to kSchemaVersion - 1, so a step added without raising
// the constant, or the reverse, must not compile.
static_assert(std::size(kMigrations) == LocalStore::kSchemaVersion);

// Decides whether Open may move the file aside. Extended result codes carry the primary code in
// their low byte, so the mask makes every kind of SQLITE_CORRUPT count; other failures, such as a
// busy database, leave the file where it is.
bool IsUnreadable(int rc) {
  rc &= 0xff;
  return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

}  // namespace

// One change waiting for or on its way to WriteAll. `object` picks the table, `area` matters for
// documents only, and the higher `version` wins for the same row.
struct LocalStore::Write {
  bool object = false;
  std::string area, key;
  std::optional<std::string> value;  // none: removed
  int64_t version = 0;
};

// The writes in the order they were made; WriteAll keeps that order.
struct LocalStore::Answer::Pending {
  std::vector<Write> writes;
};

// Per thread, so answers running at the same time on different threads gather their writes apart.
// The store is kept beside it so that a write to another store is not gathered by mistake.
thread_local LocalStore::Answer::Pending* LocalStore::Answer::current_ = nullptr;
thread_local const LocalStore* LocalStore::Answer::currentStore_ = nullptr;

struct LocalStore::Impl {
  // Unreadable makes Open move the file aside and start afresh; Refused leaves the file in place
  // and fails the opening.
  enum class Outcome { Ok, Unreadable, Refused };

  // Guards everything below except `version`. The methods of Impl do not lock it themselves: their
  // callers in LocalStore hold it.
  mutable std::mutex mu;
  sqlite3* db = nullptr;
  std::string path, notice;
  engine::FileLock lock;  // the database file's, held while it is open
  // Atomic because Put, Remove and PutObject take their number before the mutex is held.
  std::atomic<int64_t> version{0};

  // One statement run to its end with text and blob parameters; an SQLite result code.
  struct Statement {
    sqlite3_stmt* st = nullptr;
    // A constructor returns nothing, so the result goes through `rc`; callers check it before they
    // bind or step.
    Statement(sqlite3* db, const char* sql, int* rc) { *rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr); }
    ~Statement() { sqlite3_finalize(st); }
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string need not outlive the call.
    void Text(int i, const std::string& s) { sqlite3_bind_text(st, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT); }
    void Blob(int i, const std::optional<std::string>& b) {
      // An empty string is bound as a blob of no bytes, not as NULL, so an empty document stays
      // distinct from a removed one.
      if (b)
        sqlite3_bind_blob(st, i, b->data(), static_cast<int>(b->size()), SQLITE_TRANSIENT);
      else
        sqlite3_bind_null(st, i);
    }
    std::string Column(int i) const {
      // SQLite gives a null pointer for NULL and for a blob of no bytes; both come back as an
      // empty string.
      const void* p = sqlite3_column_blob(st, i);
      return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(st, i))) : "";
    }
  };

  int Exec(const char* sql) const { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

  // The message belongs to the connection's latest call, so it must be taken before a ROLLBACK or
  // CloseDb replaces or ends it.
  std::string Error(int rc) const { return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc); }

  void CloseDb() {
    // The v2 form matters: TryOpen may close while its quick_check statement still exists. The
    // connection then ends when that statement is finalized, where plain sqlite3_close would
    // refuse.
    if (db) sqlite3_close_v2(db);
    db = nullptr;
  }

  // Reads the first column of the first row. No row, or a NULL such as MAX over an empty table,
  // gives 0, and both ways of ending well are turned into SQLITE_OK so that callers test one code.
  int64_t ReadInt(const char* sql, int* rc) const {
    Statement s(db, sql, rc);
    if (*rc != SQLITE_OK) return 0;
    *rc = sqlite3_step(s.st);
    int64_t v = *rc == SQLITE_ROW ? sqlite3_column_int64(s.st, 0) : 0;
    if (*rc == SQLITE_ROW || *rc == SQLITE_DONE) *rc = SQLITE_OK;
    return v;
  }

  // Opens `file` (":memory:" for none), brings its schema up to date and checks it.
  Outcome TryOpen(const std::string& file, std::string* why) {
    // NOMUTEX leaves out SQLite's own locking of the connection, so `mu` has to be held wherever
    // `db` is used.
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    auto fail = [&](int code, const std::string& what) {
      *why = what + ": " + Error(code);
      // Also needed when the opening itself failed, since SQLite usually hands out a handle even
      // then.
      CloseDb();
      return IsUnreadable(code) ? Outcome::Unreadable : Outcome::Refused;
    };
    if (rc != SQLITE_OK) return fail(rc, "cannot open it");
    sqlite3_busy_timeout(db, 5000);
    // Read and checked before anything is written to it: a file moved aside is as it was found.
    int64_t have = ReadInt("PRAGMA user_version", &rc);
    if (rc != SQLITE_OK) return fail(rc, "cannot read it");
    if (have > kSchemaVersion) {
      *why = "it was written by a newer Quorin (schema " + std::to_string(have) + "; this one reads up to " +
             std::to_string(kSchemaVersion) + ")";
      CloseDb();
      return Outcome::Refused;
    }
    if (have == 0) {
      // A file of no schema is new, or holds something else.
      int64_t tables = ReadInt("SELECT COUNT(*) FROM sqlite_schema", &rc);
      if (rc != SQLITE_OK) return fail(rc, "cannot read it");
      if (tables > 0) {
        *why = "it holds tables of something else";
        CloseDb();
        return Outcome::Unreadable;
      }
    } else {
      std::string verdict;
      Statement check(db, "PRAGMA quick_check", &rc);
      if (rc != SQLITE_OK) return fail(rc, "cannot check it");
      // A sound file answers with the single row "ok". Otherwise the first row describes a
      // problem, and up to 200 characters of it go into the message.
      if ((rc = sqlite3_step(check.st)) == SQLITE_ROW) verdict = check.Column(0);
      if (rc != SQLITE_ROW && rc != SQLITE_DONE) return fail(rc, "cannot check it");
      if (verdict != "ok") {
        *why = "its check says " + (verdict.empty() ? std::string("nothing") : verdict.substr(0, 200));
        CloseDb();
        return Outcome::Unreadable;
      }
    }
    // WAL: a commit is one append; a process killed at any moment leaves the last commit
    // standing. NORMAL: no disk flush per commit (a power loss may lose the newest answers).
    if ((rc = Exec("PRAGMA journal_mode=WAL")) != SQLITE_OK || (rc = Exec("PRAGMA synchronous=NORMAL")) != SQLITE_OK)
      return fail(rc, "cannot read it");
    // A new file runs both steps, a file of schema 1 only kMigrations[1]. Each step commits
    // together with its new user_version, so a process killed midway leaves the schema before or
    // after the step, never half of one.
    for (int64_t next = have + 1; next <= kSchemaVersion; ++next) {
      std::string step = std::string("BEGIN IMMEDIATE; ") + kMigrations[next - 1] + "; PRAGMA user_version = " +
                         std::to_string(next) + "; COMMIT;";
      if ((rc = Exec(step.c_str())) != SQLITE_OK) {
        std::string what = "cannot bring it to schema " + std::to_string(next) + ": " + Error(rc);
        // The script stops at the failing statement, which can leave its transaction open.
        Exec("ROLLBACK");
        *why = what;
        CloseDb();
        return Outcome::Refused;
      }
    }
    // The statements of the stores must work on what the file holds.
    int64_t last = ReadInt(
        "SELECT MAX(v) FROM (SELECT MAX(version) AS v FROM documents UNION ALL SELECT MAX(version) FROM objects)", &rc);
    // A missing table or column would be a plain SQL error; passing SQLITE_CORRUPT makes the
    // outcome Unreadable, so Open moves the file aside.
    if (rc != SQLITE_OK) return fail(SQLITE_CORRUPT, "its tables are not this database's");
    // New writes must outrank all stored rows, removed ones included. With 41 as the highest
    // stored version the next write gets 42; a counter starting again at 0 would have its writes
    // ignored.
    version = last;
    return Outcome::Ok;
  }

  // Moves the file and its companions aside; the name it went to.
  static std::string MoveAside(const std::string& file) {
    std::error_code ec;
    std::string aside;
    // Takes the first free number, so a file moved aside earlier is not overwritten.
    for (int n = 1;; ++n) {
      aside = file + ".corrupt-" + std::to_string(n);
      if (!fs::exists(aside, ec)) break;
    }
    fs::rename(file, aside, ec);
    // SQLite finds these companions by the database's name; left behind, they would lie next to
    // the fresh database that takes over that name.
    for (const char* suffix : {"-wal", "-shm"})
      if (fs::exists(file + suffix, ec)) fs::rename(file + suffix, aside + suffix, ec);
    return aside;
  }

  // Writes `writes` in one transaction (mutex held).
  bool WriteAll(const std::vector<Write>& writes, std::string* why) {
    if (!db) {
      *why = "the database is closed";
      return false;
    }
    // IMMEDIATE takes the write lock at the start, so waiting for another connection happens here
    // and not between two writes.
    int rc = Exec("BEGIN IMMEDIATE");
    for (size_t i = 0; rc == SQLITE_OK && i < writes.size(); ++i) {
      const Write& w = writes[i];
      // Both statements use ?1 to ?3 for key, content and version, so the binding below is shared;
      // only documents have an area, as ?4. A write older than the stored row changes nothing and
      // still ends in SQLITE_DONE, so it counts as a success.
      const char* sql = w.object
                            ? "INSERT INTO objects (key, bytes, version) VALUES (?1, ?2, ?3) ON CONFLICT (key) DO UPDATE"
                              " SET bytes = excluded.bytes, version = excluded.version WHERE excluded.version > objects.version"
                            : "INSERT INTO documents (area, key, value, version) VALUES (?4, ?1, ?2, ?3) ON CONFLICT (area, key)"
                              " DO UPDATE SET value = excluded.value, version = excluded.version"
                              " WHERE excluded.version > documents.version";
      Statement s(db, sql, &rc);
      if (rc != SQLITE_OK) break;
      s.Text(1, w.key);
      s.Blob(2, w.value);
      sqlite3_bind_int64(s.st, 3, w.version);
      if (!w.object) s.Text(4, w.area);
      rc = sqlite3_step(s.st);
      if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc == SQLITE_OK) rc = Exec("COMMIT");
    if (rc == SQLITE_OK) return true;
    *why = Error(rc);
    // Drops all the writes of the call. If BEGIN itself failed there is nothing to roll back, and
    // the result is ignored.
    Exec("ROLLBACK");
    return false;
  }
};

LocalStore::LocalStore() : impl_(std::make_unique<Impl>()) {}
LocalStore::~LocalStore() { Close(); }

bool LocalStore::Open(const std::string& path, std::string* error) {
  // Close locks the same mutex, which is not recursive, so it has to run before the lock below is
  // taken.
  Close();
  auto refuse = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  // The lock outlives nothing: the system drops it with the process, killed or not.
  std::lock_guard lock(impl_->mu);
  std::string lockError;
  // Taken before the database is touched, so two processes cannot both migrate it or move it
  // aside. The lock is a file of its own and stays held while the database is renamed.
  switch (impl_->lock.Take(path + ".lock", &lockError)) {
    case engine::FileLock::Outcome::Taken:
      break;
    case engine::FileLock::Outcome::HeldElsewhere:
      return refuse(path + " is in use by another Quorin started on the same data folder; close that one first");
    case engine::FileLock::Outcome::Failed:
      return refuse(lockError);
  }
  std::string why;
  auto outcome = impl_->TryOpen(path, &why);
  if (outcome == Impl::Outcome::Unreadable) {
    std::string aside = Impl::MoveAside(path);
    impl_->notice = "the local services' database " + path + " could not be read (" + why + "); it was moved aside to " +
                    aside + " and a fresh one started";
    engine::Log::Error("[LocalStore] ", impl_->notice);
    // Tried once more only: if the fresh file fails too, the opening is refused with the new
    // reason.
    outcome = impl_->TryOpen(path, &why);
  }
  if (outcome != Impl::Outcome::Ok) {
    impl_->lock.Release();
    return refuse("the local services' database " + path + ": " + why);
  }
  impl_->path = path;
  return true;
}

// Takes no file lock and leaves Path empty; the content is gone after Close.
bool LocalStore::OpenInMemory(std::string* error) {
  Close();
  std::lock_guard lock(impl_->mu);
  std::string why;
  if (impl_->TryOpen(":memory:", &why) == Impl::Outcome::Ok) return true;
  if (error) *error = "the local services' database in memory: " + why;
  return false;
}

void LocalStore::Close() {
  std::lock_guard lock(impl_->mu);
  // The database closes before the lock is released, so the next holder does not meet this
  // connection. With nothing open this does no more than clear the strings.
  impl_->CloseDb();
  impl_->lock.Release();
  impl_->path.clear();
  impl_->notice.clear();
}

bool LocalStore::IsOpen() const {
  std::lock_guard lock(impl_->mu);
  return impl_->db != nullptr;
}

std::string LocalStore::Path() const {
  std::lock_guard lock(impl_->mu);
  return impl_->path;
}

std::string LocalStore::Notice() const {
  std::lock_guard lock(impl_->mu);
  return impl_->notice;
}

// A closed store, a missing or removed document and a failed statement all give nullopt.
std::optional<std::string> LocalStore::Get(const std::string& area, const std::string& key) const {
  std::lock_guard lock(impl_->mu);
  if (!impl_->db) return std::nullopt;
  int rc = SQLITE_OK;
  Impl::Statement s(impl_->db, "SELECT value FROM documents WHERE area = ?1 AND key = ?2 AND value IS NOT NULL", &rc);
  if (rc != SQLITE_OK) return std::nullopt;
  s.Text(1, area);
  s.Text(2, key);
  if (sqlite3_step(s.st) != SQLITE_ROW) return std::nullopt;
  return s.Column(0);
}

std::vector<std::pair<std::string, std::string>> LocalStore::List(const std::string& area) const {
  std::vector<std::pair<std::string, std::string>> out;
  std::lock_guard lock(impl_->mu);
  if (!impl_->db) return out;
  int rc = SQLITE_OK;
  // Ordered by first insertion: overwriting keeps a document's row and so its place, and one put
  // back after its removal returns to its old place.
  Impl::Statement s(impl_->db, "SELECT key, value FROM documents WHERE area = ?1 AND value IS NOT NULL ORDER BY rowid", &rc);
  if (rc != SQLITE_OK) return out;
  s.Text(1, area);
  while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) out.emplace_back(s.Column(0), s.Column(1));
  // The rows read before the error are still returned.
  if (rc != SQLITE_DONE) engine::Log::Error("[LocalStore] the area ", area, " could not be read whole: ", impl_->Error(rc));
  return out;
}

std::optional<nlohmann::json> LocalStore::GetJson(const std::string& area, const std::string& key) const {
  auto text = Get(area, key);
  if (!text) return std::nullopt;
  // With exceptions off, bad text gives a discarded value instead of a throw.
  auto j = nlohmann::json::parse(*text, nullptr, false);
  if (j.is_discarded()) {
    engine::Log::Error("[LocalStore] ", area, "/", key, " is not readable JSON; left out");
    return std::nullopt;
  }
  return j;
}

std::vector<std::pair<std::string, nlohmann::json>> LocalStore::ListJson(const std::string& area) const {
  std::vector<std::pair<std::string, nlohmann::json>> out;
  for (auto& [key, text] : List(area)) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded())
      engine::Log::Error("[LocalStore] ", area, "/", key, " is not readable JSON; left out");
    else
      out.emplace_back(key, std::move(j));
  }
  return out;
}

void LocalStore::Put(const std::string& area, const std::string& key, std::string value) {
  // The version is fixed here, not at the commit. If an answer puts a key with version 7 and
  // another thread then writes it directly with 8, the answer's later commit leaves the 8
  // standing.
  Enqueue({false, area, key, std::move(value), impl_->version.fetch_add(1) + 1});
}

void LocalStore::PutJson(const std::string& area, const std::string& key, const nlohmann::json& value) {
  Put(area, key, value.dump());
}

void LocalStore::Remove(const std::string& area, const std::string& key) {
  Enqueue({false, area, key, std::nullopt, impl_->version.fetch_add(1) + 1});
}

std::optional<std::string> LocalStore::Object(const std::string& key) const {
  std::lock_guard lock(impl_->mu);
  if (!impl_->db) return std::nullopt;
  int rc = SQLITE_OK;
  Impl::Statement s(impl_->db, "SELECT bytes FROM objects WHERE key = ?1", &rc);
  if (rc != SQLITE_OK) return std::nullopt;
  s.Text(1, key);
  if (sqlite3_step(s.st) != SQLITE_ROW) return std::nullopt;
  return s.Column(0);
}

void LocalStore::PutObject(const std::string& key, std::string bytes) {
  Enqueue({true, "", key, std::move(bytes), impl_->version.fetch_add(1) + 1});
}

// Gathers the write if this thread's answer belongs to this store, otherwise writes it in a
// transaction of its own. The caller learns of no failure, which is only logged; with the store
// closed the write is dropped.
void LocalStore::Enqueue(Write write) {
  if (Answer::currentStore_ == this && Answer::current_) {
    Answer::current_->writes.push_back(std::move(write));
    return;
  }
  std::string why;
  std::lock_guard lock(impl_->mu);
  if (impl_->db && !impl_->WriteAll({write}, &why))
    engine::Log::Error("[LocalStore] ", write.area, "/", write.key, " not written: ", why);
}

LocalStore::Answer::Answer(LocalStore* store) {
  // One answer per thread: an inner one stays empty and its Commit does nothing, so writes to the
  // outer answer's store keep going to the outer one. A null store gives an empty answer too.
  if (!store || Answer::current_) return;
  store_ = store;
  pending_ = std::make_unique<Pending>();
  Answer::currentStore_ = store;
  Answer::current_ = pending_.get();
}

// Commits what was not committed by hand, so leaving the scope early still writes the changes;
// there is no way to discard them.
LocalStore::Answer::~Answer() {
  std::string why;
  if (pending_ && !Commit(&why)) engine::Log::Error("[LocalStore] an answer's changes were not written: ", why);
}

bool LocalStore::Answer::Commit(std::string* error) {
  if (!pending_) return true;
  // The pointers belong to the thread, so Commit has to run on the one that made the answer.
  // Taking `pending_` out makes a second call, the destructor's included, do nothing, even after a
  // failure.
  Answer::currentStore_ = nullptr;
  Answer::current_ = nullptr;
  std::unique_ptr<Pending> pending = std::move(pending_);
  if (pending->writes.empty()) return true;
  std::lock_guard lock(store_->impl_->mu);
  if (!store_->impl_->db) return true;  // closed: the world lives in memory only
  std::string why;
  if (store_->impl_->WriteAll(pending->writes, &why)) return true;
  if (error) *error = why;
  return false;
}

std::vector<std::pair<std::string, nlohmann::json>> StoreMirror::Load() {
  written_.clear();
  if (!store_) return {};
  auto docs = store_->ListJson(area_);
  // Dumping again brings the stored text into the form Sync compares with, so mere differences in
  // spacing do not cause a write. The copy is sorted by key; the returned list keeps the store's
  // order.
  for (auto& [key, value] : docs) written_.emplace_back(key, value.dump());
  std::sort(written_.begin(), written_.end());
  return docs;
}

// Expects the area's whole list, since a key missing from it is removed from the store.
void StoreMirror::Sync(const std::vector<std::pair<std::string, nlohmann::json>>& documents) {
  if (!store_) return;
  std::vector<std::pair<std::string, std::string>> now;
  now.reserve(documents.size());
  for (auto& [key, value] : documents) now.emplace_back(key, value.dump());
  std::sort(now.begin(), now.end());
  // Walks both sorted lists side by side. With a, b, c written and a unchanged, c changed and d
  // new, it leaves a alone, removes b and puts c and d.
  auto was = written_.begin();
  for (auto& [key, text] : now) {
    while (was != written_.end() && was->first < key) store_->Remove(area_, (was++)->first);
    bool same = was != written_.end() && was->first == key && was->second == text;
    if (was != written_.end() && was->first == key) ++was;
    if (!same) store_->Put(area_, key, text);
  }
  // Old keys left over sort after the last new one, so they are gone from the list; an empty list
  // removes everything written before.
  for (; was != written_.end(); ++was) store_->Remove(area_, was->first);
  written_ = std::move(now);
}

}  // namespace quorin::testing
