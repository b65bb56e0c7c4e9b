// Our map tile view: z/x/y Web-Mercator picture tiles (and height tiles) around a centre,
// fetched through the engine's web requests from address templates that are settings, kept in
// a bounded disk cache, and placed in the world with the centre at the origin: x east, z north,
// one world unit per map pixel of the current zoom, heights (when asked for) in the same units.
// The view tells when a redraw starts (with the tiles it loads), when each tile is done, when
// a redraw is done and when a tile failed; a tile can be disposed and loaded again by its id.
// It draws itself into the world view (Draw) as textured ground.
//
//   maptiles::MapTileView map;
//   map.onTileFailed = [&](const maptiles::TileId& id) { failed.push_back(id); };
//   map.SetCenter({47.3, 8.5}, 15);                       // redraw around the place
//   engine::Vector3 p = map.ToWorld({47.301, 8.5}, true);  // with terrain height
//   map.Dispose(id); map.Reload(id);                       // fetch a failed tile again
//
// The settings "map_tile_url" and "map_height_url" hold the templates ({z}, {x} and {y} are
// replaced by the tile's integers; an empty height template means flat ground), and
// "map_tile_cache_mb" the disk cache's bound. Tile requests carry no token.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/image/Image.h"
#include "engine/maptiles/TileCache.h"
#include "engine/maptiles/TileDecoder.h"
#include "engine/maptiles/TileId.h"

typedef struct _cairo_surface cairo_surface_t;

namespace quorin::engine::render {
class CairoPainter;
class Camera;
}  // namespace quorin::engine::render

namespace quorin::engine::maptiles {

class MapTileView {
 public:
  enum class TileState { Loading, Done, Failed };
  struct Tile {
    TileId id;
    TileState state = TileState::Loading;
    Image image;
    HeightGrid heights;
    bool imageReady = false, heightReady = false;
    uint64_t imageRequest = 0, heightRequest = 0;
    int generation = 0;  // replies of an earlier load are dropped
    std::shared_ptr<cairo_surface_t> surface;  // drawn picture, made on first draw
  };

  MapTileView();
  ~MapTileView();
  MapTileView(const MapTileView&) = delete;
  MapTileView& operator=(const MapTileView&) = delete;

  // The templates and cache (read from the settings on construction; tests may change them).
  std::string imageUrl, heightUrl;
  std::string cacheFolder;   // "" keeps nothing on disk
  uint64_t cacheBytes = 0;
  int radius = 1;            // tiles on each side of the centre tile
  float heightScale = 1;     // exaggeration of the terrain

  std::function<void(const TileId&)> onTileFailed;
  std::function<void(const std::vector<TileId>&)> onRedrawStart;
  std::function<void(const TileId&)> onTileDone;
  std::function<void()> onRedrawDone;

  // Re-centres on a place at a zoom; tiles no longer around it go, new ones start loading (a
  // redraw, told with their ids). The world's origin follows the centre at once.
  void SetCenter(LatLng centre, int zoom);
  LatLng Center() const { return centre_; }
  int Zoom() const { return zoom_; }
  // The world position of a place; y is the terrain's height there when asked for and known
  // (0 otherwise).
  Vector3 ToWorld(LatLng at, bool withHeight) const;
  // The terrain height of a place in metres (0 where no height tile is loaded).
  float HeightAt(LatLng at) const;
  // Drops a tile's pictures and cancels its requests.
  void Dispose(const TileId& id);
  // Loads a tile around the centre again (from the cache or the server).
  void Reload(const TileId& id);

  std::vector<TileId> TileIds() const;
  const Tile* Find(const TileId& id) const;
  // Tiles of the view not yet done (loading or failed).
  size_t PendingCount() const;
  // The address of a tile from a template.
  static std::string UrlFor(const std::string& urlTemplate, const TileId& id);

  // Draws the loaded tiles as ground seen through `camera` (screen units).
  void Draw(render::CairoPainter& painter, const render::Camera& camera, Rect screen) const;

 private:
  void StartLoad(Tile& tile);
  void Fetch(Tile& tile, TileKind kind);
  // Takes a tile's bytes of one kind; empty, or why they do not decode.
  std::string Accept(Tile& tile, TileKind kind, const std::string& bytes);
  void Finish(Tile& tile);
  void Fail(Tile& tile, const std::string& why);
  std::set<TileId> Wanted() const;
  float HeightAtPixels(PixelXY p) const;
  TileCache* Cache();

  LatLng centre_;
  int zoom_ = -1;
  PixelXY centrePx_;
  double unitsPerMetre_ = 1;
  std::map<TileId, Tile> tiles_;
  std::set<TileId> redraw_;  // tiles of the running redraw not yet done
  std::unique_ptr<TileCache> cache_;
  std::shared_ptr<int> alive_;
};

}  // namespace quorin::engine::maptiles
