/*
 * Keeps byte blobs in files whose first bytes are the hash they were saved with, so a lookup with
 * another hash is a miss. HitCache and SaveCache build a CacheType for the folder and a
 * short-lived Cache for the entry, then read or write through it. Reading checks the hash first
 * and loads the content just when a validator is there to judge it. No state is kept in memory
 * between calls, so each lookup goes to the disk.
 */
#include "net/pictures/Cache.h"

#include <filesystem>
#include <fstream>

#include "engine/Log.h"
#include "engine/storage/Paths.h"
#include "net/pictures/ServerImageHelper.h"

namespace quorin::cache {

namespace fs = std::filesystem;

CacheType::CacheType(std::string t) : type(std::move(t)) {
  directoryPath = engine::Paths::DataSubfolder(type);  // "" for a type that is not a plain name
  if (directoryPath.empty()) {
    engine::Log::Warning("[Cache] cannot use the cache folder of type " + type);
    engine::Log::Info("");
    return;
  }
  // Set last, so a type whose folder was refused stays uninitialised and GetCacheFileById gives ""
  // for it.
  isInit = true;
}

std::string CacheType::GetCacheFileById(const std::string& id) const {
  if (!isInit) {
    engine::Log::Error("[Cache] CacheType is no Initial");
    return "";
  }
  if (!ServerImageHelper::IsPlainName(id)) {
    engine::Log::Warning("[Cache] refused cache id " + id);
    return "";
  }
  return directoryPath + "/" + id;
}

Cache::Cache(CacheType type, std::string i, std::string h, std::string c, bool loaded)
    : id(std::move(i)), hash(std::move(h)), content(std::move(c)), cacheType(std::move(type)), hasLoaded(loaded) {}

Cache::Cache(CacheType type, std::string i, std::string h)
    : id(std::move(i)), hash(std::move(h)), cacheType(std::move(type)) {}

void Cache::ReadFromDisk() {
  // Cleared first, so each early return below leaves the entry marked as a miss.
  hasLoaded = false;
  const std::string path = cacheType.GetCacheFileById(id);
  std::error_code ec;
  if (path.empty() || !fs::exists(path, ec)) return;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    engine::Log::Warning("[Cache] cannot open " + path);
    return;
  }
  // The file stores no length for the hash, so the expected hash says how many bytes to compare.
  // With a hash of 32 characters, bytes 0 to 31 are compared and the content starts at byte 32; a
  // file of 20 bytes gives a short count and is a miss.
  std::string stored(hash.size(), '\0');
  in.read(stored.data(), static_cast<std::streamsize>(stored.size()));
  if (in.gcount() != static_cast<std::streamsize>(stored.size()) || stored != hash) return;
  if (afterReadingCache) {
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
      engine::Log::Warning("[Cache] cannot read " + path);
      content.clear();
      return;
    }
  } else {
    content.clear();
  }
  hasLoaded = true;
}

bool Cache::FetchFromCache() {
  ReadFromDisk();
  if (!hasLoaded) return false;
  // With no validator the matching hash alone makes the hit, and the content stays empty.
  if (!afterReadingCache) return true;
  try {
    return afterReadingCache(content);
  } catch (const std::exception& e) {
    // A validator that throws a std::exception counts as one that rejects, so the caller can
    // simply fetch the data again.
    engine::Log::Warning(std::string("[Cache] validator failed: ") + e.what());
    return false;
  }
}

void Cache::SaveToDisk() {
  // An entry made with the three-argument constructor has nothing to save until a read has
  // succeeded.
  if (!hasLoaded) return;
  const std::string path = cacheType.GetCacheFileById(id);
  if (path.empty()) return;
  // Written beside and renamed over, so a failed write leaves the old entry whole.
  const std::string tmp = path + ".part";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(hash.data(), static_cast<std::streamsize>(hash.size()));
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) {
      engine::Log::Warning("[Cache] cannot write " + path);
      std::error_code ec;
      fs::remove(tmp, ec);
      return;
    }
  }
  std::error_code ec;
  fs::rename(tmp, path, ec);
  if (ec) {
    engine::Log::Warning("[Cache] cannot write " + path + ": " + ec.message());
    fs::remove(tmp, ec);
  }
}

bool Cache::HitCache(const std::string& type, const std::string& id, const std::string& hash, AfterReadingCache f) {
  CacheType cacheType(type);
  // The constructor has already logged the refused type, so this is a plain miss.
  if (!cacheType.isInit) return false;
  Cache entry(cacheType, id, hash);
  entry.SetValidateFunc(std::move(f));
  return entry.FetchFromCache();
}

void Cache::SaveCache(const std::string& type, const std::string& id, const std::string& hash, const std::string& bs) {
  CacheType cacheType(type);
  if (!cacheType.isInit) return;
  // Passing true marks the given bytes as loaded; without it SaveToDisk would return at once.
  Cache entry(cacheType, id, hash, bs, true);
  entry.SaveToDisk();
}

}  // namespace quorin::cache
