#include "engine/storage/KeyValueStore.h"

#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <variant>

#include "engine/Log.h"
#include "engine/detail/Settings.h"
#include "engine/storage/Paths.h"

namespace quorin::engine {
namespace {

namespace fs = std::filesystem;

// One stored value; the SQLite storage class of the column keeps the type in the file
// (INTEGER, REAL, TEXT).
using Value = std::variant<int64_t, double, std::string>;

bool IsCorruption(int rc) {
  rc &= 0xff;
  return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

}  // namespace

struct KeyValueStore::Impl {
  std::mutex mutex;
  sqlite3* db = nullptr;
  bool opened = false;   // an attempt was made for `dir`
  std::string dir;       // the data folder the store belongs to
  std::string source;    // that folder as configured, when absolute (a check that reads no file)
  bool sourceIsSet = false;       // `source` came from a Set override ...
  uint64_t sourceGeneration = 0;  // ... and no setting changed since
  std::string file;
  std::map<std::string, Value> values;
  // Grows with every change of `values` (kept reads stand while it stands). Written under the
  // mutex; a kept read compares it without the lock.
  std::atomic<uint64_t> changes{1};
  // The settings generation at which the open store needs no look at the configured folder
  // (EnsureLocked returns at once while the generation stands), or kUnsteady. Written under
  // the mutex whenever the store's folder state changes; read by kept reads without the lock.
  static constexpr uint64_t kUnsteady = ~uint64_t{0};
  std::atomic<uint64_t> steadyGeneration{kUnsteady};

  void PublishSteadyLocked() {
    steadyGeneration.store(opened && !source.empty() && sourceIsSet ? sourceGeneration : kUnsteady,
                           std::memory_order_release);
  }

  void CloseLocked() {
    if (db) sqlite3_close_v2(db);
    db = nullptr;
    opened = false;
    values.clear();
    ++changes;
    dir.clear();
    source.clear();
    sourceIsSet = false;
    file.clear();
    PublishSteadyLocked();
  }

  // Opens the store of the current data folder when it is not the one open.
  // The store is read every frame by some views: while the configured folder is the same
  // absolute text, the open store is the right one without asking the file system. A folder
  // given by a Set override stays the same text until some setting changes, so then not even
  // the setting is read again (a folder from the environment or the default is).
  void EnsureLocked() {
    EnsureFolderLocked();
    PublishSteadyLocked();
  }
  void EnsureFolderLocked() {
    const uint64_t generation = detail::SettingsGeneration();
    if (opened && !source.empty() && sourceIsSet && generation == sourceGeneration) return;
    std::string configured = Paths::PersistentDataSource();
    const bool isSet = detail::PersistentDataSourceIsSet();
    if (opened && !source.empty() && configured == source) {
      sourceIsSet = isSet;
      sourceGeneration = generation;
      return;
    }
    if (!fs::path(configured).is_absolute()) configured.clear();
    std::string current = Paths::PersistentDataPath();
    if (opened && current == dir) {
      source = configured;
      sourceIsSet = isSet;
      sourceGeneration = generation;
      return;
    }
    CloseLocked();
    opened = true;
    dir = current;
    source = configured;
    sourceIsSet = isSet;
    sourceGeneration = generation;
    if (current.empty()) {
      Log::Error("[Storage] no data folder: the key-value store lives in memory only");
      return;
    }
    file = (fs::path(current) / kFileName).string();
    int rc = TryOpen();
    if (IsCorruption(rc)) {
      std::string aside;
      for (int n = 1;; ++n) {
        aside = file + ".corrupt-" + std::to_string(n);
        std::error_code ec;
        if (!fs::exists(aside, ec)) break;
      }
      Log::Error("[Storage] ", file, " is not a readable store (", sqlite3_errstr(rc), "); moved to ", aside,
                 " and starting empty");
      std::error_code ec;
      fs::rename(file, aside, ec);
      for (const char* suffix : {"-wal", "-shm"}) {
        fs::rename(file + suffix, aside + suffix, ec);
      }
      values.clear();
      ++changes;
      rc = TryOpen();
    }
    if (rc != SQLITE_OK) {
      Log::Error("[Storage] cannot open ", file, ": ", sqlite3_errstr(rc), "; values are kept in memory only");
      if (db) sqlite3_close_v2(db);
      db = nullptr;
    }
  }

  int Exec(const char* sql) {
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    sqlite3_free(err);
    return rc;
  }

  // Opens `file`, checks it and loads every value. Returns an SQLite result code.
  int TryOpen() {
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
      sqlite3_close_v2(db);
      db = nullptr;
      return rc;
    }
    sqlite3_busy_timeout(db, 2000);
    // WAL: a commit is one append, a crash at any point leaves the last commit standing.
    // NORMAL: no disk flush per commit (a power loss may lose the newest commits, never the file).
    // secure_delete: a deleted value's bytes are overwritten, not left in a free part of a page.
    if ((rc = Exec("PRAGMA journal_mode=WAL")) != SQLITE_OK || (rc = Exec("PRAGMA synchronous=NORMAL")) != SQLITE_OK ||
        (rc = Exec("PRAGMA secure_delete=ON")) != SQLITE_OK ||
        (rc = Exec("CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID")) != SQLITE_OK ||
        (rc = Check()) != SQLITE_OK || (rc = Load()) != SQLITE_OK) {
      sqlite3_close_v2(db);
      db = nullptr;
      values.clear();
      ++changes;
      return rc;
    }
    return SQLITE_OK;
  }

  int Check() {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(st);
    bool ok = rc == SQLITE_ROW && std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return rc;
    return ok ? SQLITE_OK : SQLITE_CORRUPT;
  }

  int Load() {
    values.clear();
    ++changes;  // and the values loaded below
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM kv", -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      std::string key(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_bytes(st, 0));
      switch (sqlite3_column_type(st, 1)) {
        case SQLITE_INTEGER:
          values[key] = static_cast<int64_t>(sqlite3_column_int64(st, 1));
          break;
        case SQLITE_FLOAT:
          values[key] = sqlite3_column_double(st, 1);
          break;
        case SQLITE_TEXT:
          values[key] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), sqlite3_column_bytes(st, 1));
          break;
        default:
          break;  // not written by us: ignore
      }
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  void Write(const std::string& key, const Value& value) {
    auto it = values.find(key);
    if (it != values.end() && it->second == value) return;
    values[key] = value;
    ++changes;
    if (!db) return;
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv (key, value) VALUES (?1, ?2)", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
      if (auto* i = std::get_if<int64_t>(&value))
        sqlite3_bind_int64(st, 2, *i);
      else if (auto* d = std::get_if<double>(&value))
        sqlite3_bind_double(st, 2, *d);
      else {
        const auto& s = std::get<std::string>(value);
        sqlite3_bind_text(st, 2, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      }
      rc = sqlite3_step(st);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) Log::Error("[Storage] cannot store '", key, "': ", sqlite3_errmsg(db));
  }

  void Erase(const char* sql, const std::string* key) {
    if (!db) return;
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
      if (key) sqlite3_bind_text(st, 1, key->data(), static_cast<int>(key->size()), SQLITE_TRANSIENT);
      rc = sqlite3_step(st);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) Log::Error("[Storage] cannot delete: ", sqlite3_errmsg(db));
  }

  template <typename T>
  const T* Find(const std::string& key) {
    auto it = values.find(key);
    return it == values.end() ? nullptr : std::get_if<T>(&it->second);
  }
};

KeyValueStore& KeyValueStore::Get() {
  // Never destroyed (it may be used until the very end of exit); closed cleanly at exit and
  // opened again if anything still uses it after that.
  static KeyValueStore* store = [] {
    auto* s = new KeyValueStore;
    std::atexit([] { Get().Close(); });
    return s;
  }();
  return *store;
}

KeyValueStore::KeyValueStore() : impl_(std::make_unique<Impl>()) {}
KeyValueStore::~KeyValueStore() { Close(); }

void KeyValueStore::SetInt(const std::string& key, int value) {
  std::lock_guard lock(impl_->mutex);
  impl_->EnsureLocked();
  impl_->Write(key, Value(static_cast<int64_t>(value)));
}

int KeyValueStore::GetInt(const std::string& key, int defaultValue) {
  std::lock_guard lock(impl_->mutex);
  impl_->EnsureLocked();
  auto* v = impl_->Find<int64_t>(key);
  return v ? static_cast<int>(*v) : defaultValue;
}

int KeyValueStore::GetInt(const std::string& key, int defaultValue, KeptInt& kept) {
  // Without the lock: nothing changed since the kept read (the count is bumped with every
  // change, a close included) and the store would not look at its folder again (its folder
  // state stands at the current settings generation), so the locked read below would give
  // the kept value.
  if (kept.changes == impl_->changes.load(std::memory_order_acquire) && kept.defaultValue == defaultValue &&
      kept.key == key) {
    const uint64_t steady = impl_->steadyGeneration.load(std::memory_order_acquire);
    if (steady != Impl::kUnsteady && steady == detail::SettingsGeneration()) return kept.value;
  }
  std::lock_guard lock(impl_->mutex);
  impl_->EnsureLocked();  // a move to another folder closes the store: a change
  if (kept.changes == impl_->changes && kept.defaultValue == defaultValue && kept.key == key) return kept.value;
  auto* v = impl_->Find<int64_t>(key);
  kept.value = v ? static_cast<int>(*v) : defaultValue;
  kept.changes = impl_->changes;
  kept.defaultValue = defaultValue;
  if (kept.key != key) kept.key = key;
  return kept.value;
}

void KeyValueStore::SetFloat(const std::string& key, float value) {
  std::lock_guard lock(impl_->mutex);
  impl_->EnsureLocked();
  impl_->Write(key, Value(static_cast<double>(value)));
}

float KeyValueStore::GetFloat(const std::string& key, float defaultValue) {
  std::lock_guard lock(impl_->mutex);
  impl_->EnsureLocked();
  auto* v = impl_->Find<double>(key);
  return v ? static_cast<float>(*v) : defaultValue;
}

void KeyValueStore::SetString(const std::string& key, const std::string& value) {
  std::lock_guard lock(impl_->mutex);
  impl_->EnsureLocked();
  impl_->Write(key, Value(value));
}

std::string KeyValueStore::GetString(const std::string& key, const std::string& defaultValue) {
  std::lock_guard lock(impl_->mutex);
  impl_->EnsureLocked();
  auto* v = impl_->Find<std::string>(key);
  return v ? *v : defaultValue;
}

bool KeyValueStore::HasKey(const std::string& key) {
  std::lock_guard lock(impl_->mutex);
  impl_->EnsureLocked();
  return impl_->values.count(key) > 0;
}

void KeyValueStore::DeleteKey(const std::string& key) {
  std::lock_guard lock(impl_->mutex);
  impl_->EnsureLocked();
  if (impl_->values.erase(key) == 0) return;
  ++impl_->changes;
  impl_->Erase("DELETE FROM kv WHERE key = ?1", &key);
}

bool KeyValueStore::ForgetKey(const std::string& key) {
  std::lock_guard lock(impl_->mutex);
  impl_->EnsureLocked();
  if (!impl_->db) return false;
  if (impl_->values.erase(key) > 0) {
    ++impl_->changes;
    impl_->Erase("DELETE FROM kv WHERE key = ?1", &key);
  }
  // The log's earlier copies of the page go once it is written into the file and emptied.
  if (impl_->Exec("PRAGMA wal_checkpoint(TRUNCATE)") != SQLITE_OK) {
    Log::Error("[Storage] cannot empty the log of ", impl_->file, ": ", sqlite3_errmsg(impl_->db));
    return false;
  }
  return true;
}

void KeyValueStore::DeleteAll() {
  std::lock_guard lock(impl_->mutex);
  impl_->EnsureLocked();
  impl_->values.clear();
  ++impl_->changes;
  impl_->Erase("DELETE FROM kv", nullptr);
}

bool KeyValueStore::Save() {
  std::lock_guard lock(impl_->mutex);
  impl_->EnsureLocked();
  if (!impl_->db) return false;
  int rc = impl_->Exec("PRAGMA wal_checkpoint(FULL)");
  if (rc != SQLITE_OK) {
    Log::Error("[Storage] cannot save ", impl_->file, ": ", sqlite3_errmsg(impl_->db));
    return false;
  }
  return true;
}

std::vector<std::string> KeyValueStore::Keys() {
  std::lock_guard lock(impl_->mutex);
  impl_->EnsureLocked();
  std::vector<std::string> out;
  for (auto& [k, v] : impl_->values) out.push_back(k);
  return out;
}

std::string KeyValueStore::FilePath() {
  std::lock_guard lock(impl_->mutex);
  impl_->EnsureLocked();
  return impl_->db ? impl_->file : "";
}

void KeyValueStore::Close() {
  std::lock_guard lock(impl_->mutex);
  impl_->CloseLocked();
}

}  // namespace quorin::engine
