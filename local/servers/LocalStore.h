// The local services' own database: what the stand-in servers accept (accounts, password
// digests and tokens, the rides received with their record files, history, sign-ups and
// results, rooms, follows, rewards, what the rider changed) kept in one SQLite file in the
// rider's data folder, so that the services keep it across starts as a real server does. The
// servers keep their state in memory as before, write every change through here and read it
// back when they start: documents (an area per kind of thing, a key, a JSON or byte value) and
// objects (the stored record files).
//
//   LocalStore store;
//   if (!store.Open(dataDir + "/" + LocalStore::kFileName, &error)) Fail(error);
//   if (!store.Notice().empty()) Tell(store.Notice());       // an unreadable file was moved aside
//   store.PutJson("history", key, summary);
//   for (auto& [key, summary] : store.ListJson("history")) Keep(key, summary);
//
// Writes made on a thread while an Answer is open there are written together, in one
// transaction, when it commits (LocalHttpServer opens one around each route's answer); other
// writes go at once, each in its own. Every write carries a version taken when it is made, so
// that of two writes of one document committed out of order the later one stands. A file can
// be open in one store at a time: a second app started on the same data folder gets a clear
// error. Any thread may call.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace quorin::testing {

class LocalStore {
 public:
  // The schema this build writes (PRAGMA user_version); older files are migrated.
  static constexpr int kSchemaVersion = 2;
  static constexpr const char* kFileName = "local_services.db";

  LocalStore();
  ~LocalStore();
  LocalStore(const LocalStore&) = delete;
  LocalStore& operator=(const LocalStore&) = delete;

  // Opens (or creates) the database file `path`. A file that cannot be read as this database
  // is moved aside ("<path>.corrupt-N") and a fresh one is started; Notice() then says so.
  // False with `error` when the file is in use by another app, was written by a newer schema,
  // or no database can be created there (nothing is moved then).
  bool Open(const std::string& path, std::string* error);
  // A database in memory only (the same schema): a fresh world that is gone with Close.
  bool OpenInMemory(std::string* error);
  void Close();
  bool IsOpen() const;
  // The file open ("" in memory or closed).
  std::string Path() const;
  // What Open had to do to an unreadable file ("" when nothing).
  std::string Notice() const;

  // The document `key` of `area`, if stored.
  std::optional<std::string> Get(const std::string& area, const std::string& key) const;
  // The documents of `area` as (key, value), in the order they were first written.
  std::vector<std::pair<std::string, std::string>> List(const std::string& area) const;
  // The same as JSON; a stored value that does not parse is left out with a log line (and
  // stays in the file).
  std::optional<nlohmann::json> GetJson(const std::string& area, const std::string& key) const;
  std::vector<std::pair<std::string, nlohmann::json>> ListJson(const std::string& area) const;
  void Put(const std::string& area, const std::string& key, std::string value);
  void PutJson(const std::string& area, const std::string& key, const nlohmann::json& value);
  void Remove(const std::string& area, const std::string& key);

  // Stored objects (record files): bytes by key.
  std::optional<std::string> Object(const std::string& key) const;
  void PutObject(const std::string& key, std::string bytes);

  // The writes one answer makes on this thread, from here to Commit. Without a store, or
  // inside another open answer, it keeps nothing of its own.
  class Answer {
   public:
    explicit Answer(LocalStore* store);
    ~Answer();  // commits what is left
    Answer(const Answer&) = delete;
    Answer& operator=(const Answer&) = delete;
    // Writes the answer's changes in one transaction; false with `error` when they could not
    // be written (none of them is then).
    bool Commit(std::string* error);

   private:
    friend class LocalStore;
    struct Pending;
    // The answer open on this thread.
    static thread_local Pending* current_;
    static thread_local const LocalStore* currentStore_;
    LocalStore* store_ = nullptr;
    std::unique_ptr<Pending> pending_;
  };

 private:
  struct Impl;
  struct Write;
  void Enqueue(Write write);
  std::unique_ptr<Impl> impl_;
};

// Keeps an area of a store equal to a set of small documents: each Sync writes the documents
// that changed since the last one and removes the ones gone. The caller serialises its calls
// (its own lock).
class StoreMirror {
 public:
  StoreMirror(LocalStore* store, std::string area) : store_(store), area_(std::move(area)) {}
  // The documents stored, taken as the ones already written.
  std::vector<std::pair<std::string, nlohmann::json>> Load();
  void Sync(const std::vector<std::pair<std::string, nlohmann::json>>& documents);
  LocalStore* store() const { return store_; }

 private:
  LocalStore* store_;
  std::string area_;
  std::vector<std::pair<std::string, std::string>> written_;  // key, JSON text (sorted by key)
};

}  // namespace quorin::testing
