// The hashed file cache: byte blobs stored by type and id in "<data>/<type>/<id>", each file
// starting with the hash it was saved with. The route data of real-route events use "Road".
//
//   if (!cache::Cache::GetRoadFromCache(eventId, routeHash, [&](auto& bytes) { return Parse(bytes); }))
//     Download(...) then cache::Cache::SaveRoadCache(eventId, routeHash, bytes);
//
// Types and ids must be plain file names (no separators, no ".."); others are refused as a
// miss. I/O errors are logged as warnings and count as a miss. Main thread only.
#pragma once

#include <functional>
#include <string>

namespace quorin::cache {

// One cache type and its folder.
class CacheType {
 public:
  // Sets the folder "<data>/<type>" and creates it; isInit is false when it cannot be made.
  explicit CacheType(std::string type);
  static CacheType FromString(const std::string& type) { return CacheType(type); }
  // The file of `id`; "" (logged "CacheType is no Initial") before the folder exists, and ""
  // for an id that is not a plain file name.
  std::string GetCacheFileById(const std::string& id) const;

  std::string type;
  std::string directoryPath;
  bool isInit = false;
};

class Cache {
 public:
  // Answers whether a payload that was read is usable.
  using AfterReadingCache = std::function<bool(const std::string& content)>;

  // An entry ready for saving.
  Cache(CacheType cacheType, std::string id, std::string hash, std::string content, bool hasLoaded);
  // An entry to be read.
  Cache(CacheType cacheType, std::string id, std::string hash);

  void SetValidateFunc(AfterReadingCache f) { afterReadingCache = std::move(f); }
  void ResetValidateFunc() { afterReadingCache = nullptr; }
  // Writes hash then content, replacing the whole file (only when hasLoaded).
  void SaveToDisk();
  // Reads the file; hasLoaded when it starts with the expected hash (content read only with a
  // validator set).
  void ReadFromDisk();
  // Read plus validation.
  bool FetchFromCache();

  // True when the entry exists with that hash and `f` accepts its payload.
  static bool HitCache(const std::string& type, const std::string& id, const std::string& hash, AfterReadingCache f);
  // Stores `bs` under type and id with `hash`.
  static void SaveCache(const std::string& type, const std::string& id, const std::string& hash, const std::string& bs);
  static bool GetRoadFromCache(const std::string& id, const std::string& hash, AfterReadingCache f) {
    return HitCache("Road", id, hash, std::move(f));
  }
  static void SaveRoadCache(const std::string& id, const std::string& hash, const std::string& bs) {
    SaveCache("Road", id, hash, bs);
  }

  std::string id;
  std::string hash;
  std::string content;
  CacheType cacheType;
  bool hasLoaded = false;
  AfterReadingCache afterReadingCache;
};

}  // namespace quorin::cache
