/*
 * Keeps an in-memory index of the stored tile files, with their sizes and order of use, in step
 * with the folder. Read, Write and Remove first call Scan, which fills the index from the disk on
 * the first call and returns at once afterwards. All three then work through files_, total_ and
 * clock_, where a higher clock value means used more recently. Scan and Write end in Evict, which
 * brings the total back under the limit.
 */
#include "engine/maptiles/TileCache.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/Log.h"

namespace quorin::engine::maptiles {
namespace fs = std::filesystem;

namespace {
// Image tile 15/17158/11476 becomes img-15-17158-11476.tile. Scan recognises stored files by the
// same .tile ending, so the two must change together.
std::string FileName(TileKind kind, const TileId& id) {
  return std::string(kind == TileKind::Image ? "img" : "dem") + "-" + std::to_string(id.z) + "-" +
         std::to_string(id.x) + "-" + std::to_string(id.y) + ".tile";
}
}  // namespace

TileCache::TileCache(std::string folder, uint64_t maxBytes) : folder_(std::move(folder)), maxBytes_(maxBytes) {}

std::string TileCache::PathOf(TileKind kind, const TileId& id) const {
  return (fs::path(folder_) / FileName(kind, id)).string();
}

void TileCache::Scan() {
  if (scanned_) return;
  // Set before the folder is looked at, so a missing folder also counts as scanned: the index
  // starts empty and Write fills it.
  scanned_ = true;
  std::error_code ec;
  if (folder_.empty() || !fs::is_directory(folder_, ec)) return;
  // Files already there take their age as their order of use.
  std::vector<std::pair<fs::file_time_type, std::pair<std::string, uint64_t>>> found;
  for (const auto& e : fs::directory_iterator(folder_, ec)) {
    if (!e.is_regular_file(ec)) continue;
    const std::string name = e.path().filename().string();
    if (name.size() < 5 || name.substr(name.size() - 5) != ".tile") {
      if (name.find(".tmp") != std::string::npos) fs::remove(e.path(), ec);  // a write cut short
      continue;
    }
    found.push_back({e.last_write_time(ec), {name, static_cast<uint64_t>(e.file_size(ec))}});
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Oldest first, so the oldest file gets the lowest clock value and is the first that Evict
  // picks.
  for (auto& [when, f] : found) {
    files_[f.first] = {f.second, ++clock_};
    total_ += f.second;
  }
  Evict();
}

std::optional<std::string> TileCache::Read(TileKind kind, const TileId& id) {
  Scan();
  auto it = files_.find(FileName(kind, id));
  if (it == files_.end()) return std::nullopt;
  std::ifstream in(PathOf(kind, id), std::ios::binary);
  // The file has gone since it was indexed, so its entry and its bytes leave the books and the
  // tile counts as not stored.
  if (!in) {
    total_ -= it->second.bytes;
    files_.erase(it);
    return std::nullopt;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  it->second.used = ++clock_;
  return bytes;
}

bool TileCache::Write(TileKind kind, const TileId& id, const std::string& bytes) {
  Scan();
  // A tile larger than the whole limit is refused here, since storing it would make Evict empty
  // the cache, the new tile included.
  if (folder_.empty() || bytes.size() > maxBytes_) return false;
  std::error_code ec;
  fs::create_directories(folder_, ec);
  const std::string name = FileName(kind, id);
  const fs::path target = fs::path(folder_) / name;
  const fs::path temp = fs::path(folder_) / (name + ".tmp");
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Writes are buffered, so a full disk may show up only at the flush; the stream is tested
    // after it.
    out.flush();
    if (!out) {
      out.close();
      fs::remove(temp, ec);
      engine::Log::Warning("[MapTiles] a tile could not be stored: ", name);
      return false;
    }
  }
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    return false;
  }
  // A new name starts with 0 bytes, so one formula serves both cases: replacing 100 bytes by 150
  // in a total of 1000 gives 1050.
  auto& f = files_[name];
  total_ = total_ - f.bytes + bytes.size();
  // The newest clock value must be set before Evict runs, or the tile just written could be the
  // first to go.
  f = {bytes.size(), ++clock_};
  Evict();
  return true;
}

void TileCache::Remove(TileKind kind, const TileId& id) {
  Scan();
  std::error_code ec;
  fs::remove(PathOf(kind, id), ec);
  auto it = files_.find(FileName(kind, id));
  if (it == files_.end()) return;
  total_ -= it->second.bytes;
  files_.erase(it);
}

void TileCache::Evict() {
  std::error_code ec;
  while (total_ > maxBytes_ && !files_.empty()) {
    auto oldest = std::min_element(files_.begin(), files_.end(),
                                   [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
    fs::remove(fs::path(folder_) / oldest->first, ec);
    total_ -= oldest->second.bytes;
    files_.erase(oldest);
  }
}

}  // namespace quorin::engine::maptiles
