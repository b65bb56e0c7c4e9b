// The key-value store: small typed values (int, float, text) by key, kept in one SQLite file
// "prefs.db" in the persistent data folder.
//
//   auto& store = engine::KeyValueStore::Get();
//   int nid = store.GetInt("lastLogNid", 0);
//   store.SetString("UserID", "1234");
//   store.Save();
//
// A key holds one value of one type; reading it as another type gives the default. Every Set
// and Delete is committed at once (its own transaction), so values survive a crash of the app
// without Save(); Save() also forces them to the disk against a power loss. A crash never
// leaves a half-written store. A file that is not a readable store is moved aside as
// "prefs.db.corrupt-<n>" and the store starts empty. The store follows the data folder: when
// the folder changes (tests) the next call opens the file there. Made for the main thread;
// any thread may call.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quorin::engine {

class KeyValueStore {
 public:
  static constexpr const char* kFileName = "prefs.db";

  // The single store.
  static KeyValueStore& Get();

  // Stores `value` under `key` (replacing a value of any type) and commits it.
  void SetInt(const std::string& key, int value);
  // The int under `key`, or `defaultValue` when missing or not an int.
  int GetInt(const std::string& key, int defaultValue = 0);
  // A read its caller keeps for the next one (a value asked every frame).
  struct KeptInt {
    uint64_t changes = 0;  // the store's count of changes it was read at (0: none read)
    std::string key;
    int defaultValue = 0;
    int value = 0;
  };
  // What GetInt(key, defaultValue) gives; the key is looked up again only when `kept` holds
  // another key or default, or the store changed since (a value written or removed, the store
  // opened, closed or following another data folder).
  int GetInt(const std::string& key, int defaultValue, KeptInt& kept);
  // Stores a float under `key` and commits it.
  void SetFloat(const std::string& key, float value);
  // The float under `key`, or `defaultValue` when missing or not a float.
  float GetFloat(const std::string& key, float defaultValue = 0.0f);
  // Stores a text under `key` and commits it.
  void SetString(const std::string& key, const std::string& value);
  // The text under `key`, or `defaultValue` when missing or not a text.
  std::string GetString(const std::string& key, const std::string& defaultValue = "");
  // True when `key` holds a value of any type.
  bool HasKey(const std::string& key);
  // Removes `key` and its value (no-op when missing).
  void DeleteKey(const std::string& key);
  // Removes `key` and leaves no copy of its value in the store's files (a secret an earlier
  // version stored); false when the file could not be cleaned.
  bool ForgetKey(const std::string& key);
  // Removes every key, in one transaction.
  void DeleteAll();
  // Forces what is stored to the disk. Returns false when the store cannot be written.
  bool Save();

  // Every key, sorted (diagnostics, tests).
  std::vector<std::string> Keys();
  // The file in use (opens it when needed); "" when no store could be opened.
  std::string FilePath();
  // Closes the file; the next call opens it again (tests before removing a data folder).
  void Close();

  ~KeyValueStore();

 private:
  KeyValueStore();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorin::engine
