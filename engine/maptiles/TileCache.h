// The map tiles kept on disk in the data folder: one file per tile and kind, named only from
// the tile's integers, written through a temporary file and renamed into place, with the total
// size bounded (the least recently used files go first). Only tiles that came with a 2xx reply
// and decoded are stored; a stored file that no longer decodes is removed and fetched again.
//
//   maptiles::TileCache cache(engine::Paths::PersistentDataPath() + "/maptiles", 64 << 20);
//   if (auto bytes = cache.Read(maptiles::TileKind::Image, id)) Use(*bytes);
//   cache.Write(maptiles::TileKind::Image, id, reply.body);
//
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "engine/maptiles/TileId.h"

namespace quorin::engine::maptiles {

enum class TileKind { Image, Height };

class TileCache {
 public:
  // Files under `folder` (created on demand), at most `maxBytes` together.
  TileCache(std::string folder, uint64_t maxBytes);

  // The stored bytes of a tile, or none.
  std::optional<std::string> Read(TileKind kind, const TileId& id);
  // Stores a tile's bytes; false when it could not be written (nothing half-written stays).
  bool Write(TileKind kind, const TileId& id, const std::string& bytes);
  // Removes a stored tile (one that would not decode).
  void Remove(TileKind kind, const TileId& id);
  uint64_t StoredBytes() const { return total_; }
  size_t StoredFiles() const { return files_.size(); }
  // The file a tile is stored in.
  std::string PathOf(TileKind kind, const TileId& id) const;

 private:
  void Scan();
  void Evict();
  struct File {
    uint64_t bytes = 0;
    uint64_t used = 0;  // recency order
  };
  std::string folder_;
  uint64_t maxBytes_;
  bool scanned_ = false;
  std::map<std::string, File> files_;  // by file name
  uint64_t total_ = 0, clock_ = 0;
};

}  // namespace quorin::engine::maptiles
