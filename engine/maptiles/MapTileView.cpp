/*
 * Loads picture and height tiles around a centre and draws them as textured, terrain-shaped
 * ground. SetCenter works out which tiles are wanted, drops the rest and starts loads; each half
 * of a tile comes from the disk cache or a web request, passes through Accept, and Finish marks
 * the tile done once both halves are ready. Replies and event handlers can run in the middle of a
 * load and change the tile map, so tiles are looked up again by id and checked against a
 * generation number after such calls. Draw works on whatever pictures are ready at that moment.
 */
#include "engine/maptiles/MapTileView.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/WebRequest.h"
#include "engine/render/CairoPainter.h"
#include "engine/render/Camera.h"
#include "engine/storage/Paths.h"

namespace quorin::engine::maptiles {
namespace {

const AppConfig::Setting kTileUrl{"map_tile_url", "https://maps.quorin.app/satellite/{z}/{x}/{y}.jpg", 0,
                                  "address template of the satellite map tiles"};
const AppConfig::Setting kHeightUrl{"map_height_url", "https://maps.quorin.app/terrain/{z}/{x}/{y}.png", 0,
                                    "address template of the terrain height tiles (empty: flat)"};
const AppConfig::Setting kCacheMB{"map_tile_cache_mb", 64.0, 0, "disk space the map tiles may take"};

constexpr int kCells = 4;  // each tile is drawn as kCells x kCells pieces following the terrain
constexpr int kSplits = 4;  // times a piece reaching behind the camera is quartered

}  // namespace

MapTileView::MapTileView() : alive_(std::make_shared<int>(0)) {
  imageUrl = kTileUrl.Get();
  heightUrl = kHeightUrl.Get();
  // A negative setting becomes 0, which turns the cache off, since converting a negative double to
  // an unsigned integer is undefined. 64 gives 67108864 bytes.
  cacheBytes = static_cast<uint64_t>(std::max(0.0, kCacheMB.Number()) * 1024 * 1024);
  const std::string data = Paths::PersistentDataPath();
  if (!data.empty()) cacheFolder = (std::filesystem::path(data) / "maptiles").string();
}

MapTileView::~MapTileView() {
  // Expires the weak pointers held by the reply handlers before anything is cancelled, so a late
  // reply returns without touching this object.
  alive_.reset();
  for (auto& [id, t] : tiles_) {
    if (t.imageRequest) WebRequest::Cancel(t.imageRequest);
    if (t.heightRequest) WebRequest::Cancel(t.heightRequest);
  }
}

std::string MapTileView::UrlFor(const std::string& urlTemplate, const TileId& id) {
  std::string out;
  out.reserve(urlTemplate.size() + 16);
  for (size_t i = 0; i < urlTemplate.size(); ++i) {
    // Adding 2 here and the loop's own 1 skips the three characters of the placeholder. compare
    // stops at the end of the string, so a cut-off "{z" is copied as it stands.
    if (urlTemplate.compare(i, 3, "{z}") == 0) out += std::to_string(id.z), i += 2;
    else if (urlTemplate.compare(i, 3, "{x}") == 0) out += std::to_string(id.x), i += 2;
    else if (urlTemplate.compare(i, 3, "{y}") == 0) out += std::to_string(id.y), i += 2;
    else out += urlTemplate[i];
  }
  return out;
}

// Created on first use, so folder and size may still be changed after construction. Once the cache
// exists, a different folder or size no longer reaches it, but an empty folder or a size of 0
// still switches it off.
TileCache* MapTileView::Cache() {
  if (cacheFolder.empty() || cacheBytes == 0) return nullptr;
  if (!cache_) cache_ = std::make_unique<TileCache>(cacheFolder, cacheBytes);
  return cache_.get();
}

std::set<TileId> MapTileView::Wanted() const {
  std::set<TileId> out;
  if (zoom_ < 0) return out;
  TileId c = TileAt(centre_, zoom_);
  // A radius of 1 gives up to 3 x 3 = 9 tiles; ids outside the map are left out, so there are
  // fewer at its edge.
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx) {
      TileId id{zoom_, c.x + dx, c.y + dy};
      if (id.Valid()) out.insert(id);
    }
  return out;
}

void MapTileView::SetCenter(LatLng centre, int zoom) {
  zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
  // A centre that is not finite leaves the view and its tiles as they were.
  if (!std::isfinite(centre.lat) || !std::isfinite(centre.lng)) return;
  centre_ = centre;
  zoom_ = zoom;
  centrePx_ = ToPixels(centre, zoom);
  // The scale is taken at the centre's latitude and used for the whole view. At 47.3 degrees and
  // zoom 15 a pixel is about 3.24 m, so 100 m of height becomes about 31 units.
  unitsPerMetre_ = 1.0 / MetresPerPixel(centre.lat, zoom);
  std::set<TileId> wanted = Wanted();
  for (auto it = tiles_.begin(); it != tiles_.end();) {
    if (wanted.count(it->first)) {
      ++it;
      continue;
    }
    if (it->second.imageRequest) WebRequest::Cancel(it->second.imageRequest);
    if (it->second.heightRequest) WebRequest::Cancel(it->second.heightRequest);
    // A dropped tile will never finish, and its id left here would keep the redraw from ending.
    redraw_.erase(it->first);
    it = tiles_.erase(it);
  }
  std::vector<TileId> fresh;
  for (const TileId& id : wanted)
    if (!tiles_.count(id)) fresh.push_back(id);
  if (fresh.empty()) return;
  // All new tiles are entered before any load starts. Otherwise a first tile served from the cache
  // would empty redraw_ at once and report the redraw done too early.
  for (const TileId& id : fresh) {
    tiles_[id].id = id;
    redraw_.insert(id);
  }
  if (onRedrawStart) onRedrawStart(fresh);
  for (const TileId& id : fresh) {
    // The handler above, or one run by an earlier load in this loop, may have moved the centre, so
    // the tile is looked up again.
    auto it = tiles_.find(id);
    if (it != tiles_.end() && it->second.state == TileState::Loading && !it->second.imageReady) StartLoad(it->second);
  }
}

Vector3 MapTileView::ToWorld(LatLng at, bool withHeight) const {
  if (zoom_ < 0) return {};
  PixelXY p = ToPixels(at, zoom_);
  // Map pixels grow southwards while z grows northwards, hence the swapped subtraction.
  // Subtracting in double before narrowing matters: at zoom 15 the map is 8388608 pixels wide,
  // where floats are half a pixel apart.
  Vector3 out{static_cast<float>(p.x - centrePx_.x), 0, static_cast<float>(centrePx_.y - p.y)};
  if (withHeight) out.y = static_cast<float>(HeightAtPixels(p) * unitsPerMetre_ * heightScale);
  return out;
}

float MapTileView::HeightAt(LatLng at) const {
  if (zoom_ < 0) return 0;
  return HeightAtPixels(ToPixels(at, zoom_));
}

float MapTileView::HeightAtPixels(PixelXY p) const {
  // The whole part picks the tile and the rest is the place inside it: with 256-pixel tiles, x =
  // 640 is 2.5, so tile 2 at fraction 0.5.
  TileId id{zoom_, static_cast<int>(std::floor(p.x / kTileSize)), static_cast<int>(std::floor(p.y / kTileSize))};
  auto it = tiles_.find(id);
  if (it == tiles_.end() || !it->second.heightReady) return 0;
  return it->second.heights.At(p.x / kTileSize - id.x, p.y / kTileSize - id.y);
}

// The entry stays in the map as an empty tile in the Loading state with nothing under way until
// Reload is called, and PendingCount counts it. The raised generation makes replies to the old
// load be ignored.
void MapTileView::Dispose(const TileId& id) {
  auto it = tiles_.find(id);
  if (it == tiles_.end()) return;
  Tile& t = it->second;
  if (t.imageRequest) WebRequest::Cancel(t.imageRequest);
  if (t.heightRequest) WebRequest::Cancel(t.heightRequest);
  const int generation = t.generation + 1;
  t = Tile{};
  t.id = id;
  t.generation = generation;
}

void MapTileView::Reload(const TileId& id) {
  auto it = tiles_.find(id);
  if (it == tiles_.end()) {
    if (!Wanted().count(id)) return;  // no longer around the centre
    it = tiles_.emplace(id, Tile{}).first;
    it->second.id = id;
  }
  Tile& t = it->second;
  if (t.imageRequest || t.heightRequest) return;  // a load is under way
  Dispose(id);
  StartLoad(tiles_[id]);
}

std::vector<TileId> MapTileView::TileIds() const {
  std::vector<TileId> out;
  for (auto& [id, t] : tiles_) out.push_back(id);
  return out;
}

const MapTileView::Tile* MapTileView::Find(const TileId& id) const {
  auto it = tiles_.find(id);
  return it == tiles_.end() ? nullptr : &it->second;
}

size_t MapTileView::PendingCount() const {
  return static_cast<size_t>(
      std::count_if(tiles_.begin(), tiles_.end(), [](const auto& e) { return e.second.state != TileState::Done; }));
}

void MapTileView::StartLoad(Tile& tile) {
  tile.state = TileState::Loading;
  // Copied because Fetch may run handlers that erase or replace the tile, after which the
  // reference must not be used.
  const TileId id = tile.id;
  const int generation = tile.generation;
  Fetch(tile, TileKind::Image);
  auto it = tiles_.find(id);  // a cached tile may already be done or failed
  if (it == tiles_.end() || it->second.generation != generation || it->second.state != TileState::Loading) return;
  // Flat ground has no height half to wait for, and Finish needs both flags.
  if (heightUrl.empty()) it->second.heightReady = true;
  else Fetch(it->second, TileKind::Height);
  it = tiles_.find(id);
  // When both halves came from the cache no reply will call Finish, so it is called here; with a
  // request still out it returns without effect.
  if (it != tiles_.end() && it->second.generation == generation) Finish(it->second);
}

void MapTileView::Fetch(Tile& tile, TileKind kind) {
  if (TileCache* cache = Cache()) {
    if (auto bytes = cache->Read(kind, tile.id)) {
      if (Accept(tile, kind, *bytes).empty()) return;
      engine::Log::Warning("[MapTiles] stored tile ", tile.id.Key(), " is unreadable; fetching it again");
      cache->Remove(kind, tile.id);
    }
  }
  WebRequest::Request req;
  req.url = UrlFor(kind == TileKind::Image ? imageUrl : heightUrl, tile.id);
  req.timeoutSeconds = 20;
  std::weak_ptr<int> alive = alive_;
  const TileId id = tile.id;
  const int generation = tile.generation;
  uint64_t requestId = WebRequest::Send(std::move(req), [this, alive, id, generation, kind](const WebRequest::Response& r) {
    if (alive.expired()) return;
    auto it = tiles_.find(id);
    if (it == tiles_.end() || it->second.generation != generation) return;
    Tile& t = it->second;
    (kind == TileKind::Image ? t.imageRequest : t.heightRequest) = 0;
    if (t.state == TileState::Failed) return;  // its other half already failed
    if (!r.Ok()) {
      // Without an error text the status is told, such as "HTTP 503".
      Fail(t, r.error.empty() ? "HTTP " + std::to_string(r.status) : r.error);
      return;
    }
    if (std::string err = Accept(t, kind, r.body); !err.empty()) {
      Fail(t, err);
      return;
    }
    // Stored only after decoding succeeded, so a garbled reply never reaches the disk.
    if (TileCache* cache = Cache()) cache->Write(kind, id, r.body);
    Finish(t);
  });
  // A reply may already have been handled if Send completed at once; keep the id only if not.
  auto it = tiles_.find(id);
  // An id kept for a finished request would make Reload believe a load is still under way and
  // return.
  if (it != tiles_.end() && it->second.generation == generation) {
    bool ready = kind == TileKind::Image ? it->second.imageReady : it->second.heightReady;
    if (!ready && it->second.state == TileState::Loading)
      (kind == TileKind::Image ? it->second.imageRequest : it->second.heightRequest) = requestId;
  }
}

std::string MapTileView::Accept(Tile& tile, TileKind kind, const std::string& bytes) {
  std::string err;
  if (kind == TileKind::Image) {
    err = DecodeTileImage(bytes, tile.image);
    if (err.empty()) {
      tile.imageReady = true;
      // The surface was made from the earlier picture; Draw builds a new one.
      tile.surface.reset();
    }
  } else {
    err = DecodeHeightTile(bytes, tile.heights);
    if (err.empty()) tile.heightReady = true;
  }
  return err;
}

void MapTileView::Finish(Tile& tile) {
  if (tile.state != TileState::Loading || !tile.imageReady || !tile.heightReady) return;
  tile.state = TileState::Done;
  const TileId id = tile.id;
  if (onTileDone) onTileDone(id);
  // A failed tile keeps its id in redraw_, so the redraw ends only when a reload brings it in.
  // Reloading a tile that was already done finds no id here and does not report the redraw again.
  if (redraw_.erase(id) && redraw_.empty() && onRedrawDone) onRedrawDone();
}

void MapTileView::Fail(Tile& tile, const std::string& why) {
  if (tile.state == TileState::Failed) return;
  tile.state = TileState::Failed;
  tile.imageReady = tile.heightReady = false;
  if (tile.imageRequest) WebRequest::Cancel(tile.imageRequest);
  if (tile.heightRequest) WebRequest::Cancel(tile.heightRequest);
  tile.imageRequest = tile.heightRequest = 0;
  tile.generation++;  // whatever is still on its way for this load is dropped
  engine::Log::Warning("[MapTiles] tile ", tile.id.Key(), " failed: ", why);
  if (onTileFailed) onTileFailed(tile.id);
}

void MapTileView::Draw(render::CairoPainter& painter, const render::Camera& camera, Rect screen) const {
  cairo_t* cr = painter.context();
  for (auto& [id, tileRef] : tiles_) {
    const Tile& tile = tileRef;
    if (!tile.imageReady || tile.image.Empty()) continue;
    if (!tile.surface) {
      // Built once per picture and kept in the tile, although Draw is const; the shared pointer
      // destroys it with its last owner.
      cairo_surface_t* s = render::SurfaceCache::FromImage(tile.image, Color::White());
      const_cast<Tile&>(tile).surface = std::shared_ptr<cairo_surface_t>(s, cairo_surface_destroy);
    }
    const double w = tile.image.width(), h = tile.image.height();
    // Corners of the pieces in the world, each at its terrain height.
    Vector2 at[kCells + 1][kCells + 1];
    bool seen[kCells + 1][kCells + 1];
    for (int j = 0; j <= kCells; ++j)
      for (int i = 0; i <= kCells; ++i) {
        PixelXY px{(id.x + static_cast<double>(i) / kCells) * kTileSize, (id.y + static_cast<double>(j) / kCells) * kTileSize};
        Vector3 world{static_cast<float>(px.x - centrePx_.x), 0, static_cast<float>(centrePx_.y - px.y)};
        // While the height half is still loading, the picture is drawn flat at height 0.
        if (tile.heightReady)
          world.y = static_cast<float>(tile.heights.At(static_cast<double>(i) / kCells, static_cast<double>(j) / kCells) *
                                       unitsPerMetre_ * heightScale);
        seen[j][i] = camera.WorldToScreen(world, screen, &at[j][i]);
      }
    // One piece of the tile, between the fractions (u0, v0) and (u1, v1) of its picture, drawn
    // through the map its corners have on the screen.
    auto paint = [&](double u0f, double v0f, double u1f, double v1f, Vector2 p0, Vector2 p1, Vector2 p2, Vector2 p3) {
      const double du = w * (u1f - u0f), dv = h * (v1f - v0f), u0 = u0f * w, v0 = v0f * h;
      cairo_matrix_t m;
      // Maps picture pixels to the screen from three corners; p2 is not used, so perspective is
      // only approximated, which small pieces keep close. If 64 picture pixels span 100 to 132 on
      // the screen, xx is 0.5, and with u0 = 64 the offset x0 is 100 - 32 = 68.
      m.xx = (p1.x - p0.x) / du;
      m.yx = (p1.y - p0.y) / du;
      m.xy = (p3.x - p0.x) / dv;
      m.yy = (p3.y - p0.y) / dv;
      // A piece seen edge-on has no invertible matrix, and cairo would put the whole context into
      // an error state, stopping all later drawing.
      if (std::abs(m.xx * m.yy - m.xy * m.yx) < 1e-9) return;
      m.x0 = p0.x - m.xx * u0 - m.xy * v0;
      m.y0 = p0.y - m.yx * u0 - m.yy * v0;
      cairo_save(cr);
      // Each piece's outline reaches a pixel past its corners, so pieces overlap where they meet
      // and no hairline of what lies under them shows along their shared edges.
      const Vector2 mid{(p0.x + p1.x + p2.x + p3.x) / 4, (p0.y + p1.y + p2.y + p3.y) / 4};
      auto out = [&mid](Vector2 q) {
        const float dx = q.x - mid.x, dy = q.y - mid.y, d = std::sqrt(dx * dx + dy * dy);
        // A corner lying on the middle has no direction to move in and would divide by zero. With
        // the middle at (0, 0), (3, 4) moves to (3.6, 4.8).
        return d > 1e-3f ? Vector2{q.x + dx / d, q.y + dy / d} : q;
      };
      const Vector2 c0 = out(p0), c1 = out(p1), c2 = out(p2), c3 = out(p3);
      cairo_move_to(cr, c0.x, c0.y);
      cairo_line_to(cr, c1.x, c1.y);
      cairo_line_to(cr, c2.x, c2.y);
      cairo_line_to(cr, c3.x, c3.y);
      cairo_close_path(cr);
      // The outline is in screen units, so it must be clipped before the transform switches to
      // picture pixels. A clip can only shrink, so the restore below is what frees the next piece
      // from it.
      cairo_clip(cr);
      cairo_transform(cr, &m);
      cairo_set_source_surface(cr, tile.surface.get(), 0, 0);
      // The widened outline can reach past the picture's edge; padding repeats the border pixels
      // there instead of leaving a transparent rim.
      cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
      cairo_paint(cr);
      cairo_restore(cr);
    };
    const auto tileId = id;  // a structured binding cannot be captured by every compiler
    auto corner = [&](double uf, double vf, Vector2* out) {
      PixelXY px{(tileId.x + uf) * kTileSize, (tileId.y + vf) * kTileSize};
      Vector3 world{static_cast<float>(px.x - centrePx_.x), 0, static_cast<float>(centrePx_.y - px.y)};
      // Same height formula as for the grid above, so that quartered pieces meet their whole
      // neighbours.
      if (tile.heightReady) world.y = static_cast<float>(tile.heights.At(uf, vf) * unitsPerMetre_ * heightScale);
      return camera.WorldToScreen(world, screen, out);
    };
    // A piece reaching behind the camera (the ground under a camera low over the map) is drawn in
    // quarters, down to the ones wholly in front of it, so the map goes on up to the screen's edge.
    std::function<void(double, double, double, int)> split = [&](double uf, double vf, double size, int depth) {
      Vector2 q[4];
      const bool all = corner(uf, vf, &q[0]) && corner(uf + size, vf, &q[1]) &&
                       corner(uf + size, vf + size, &q[2]) && corner(uf, vf + size, &q[3]);
      if (all) return paint(uf, vf, uf + size, vf + size, q[0], q[1], q[2], q[3]);
      // Pieces start at 1/4 of a tile and halve four times to 1/64; one that still has a corner
      // out of view at that size is left out.
      if (depth >= kSplits) return;
      const double half = size / 2;
      // k % 2 picks the column and k / 2 the row, so k = 3 is the quarter at the far end of both.
      for (int k = 0; k < 4; ++k) split(uf + (k % 2) * half, vf + (k / 2) * half, half, depth + 1);
    };
    for (int j = 0; j < kCells; ++j)
      for (int i = 0; i < kCells; ++i) {
        const double cell = 1.0 / kCells;
        if (!seen[j][i] || !seen[j][i + 1] || !seen[j + 1][i] || !seen[j + 1][i + 1]) {
          split(i * cell, j * cell, cell, 0);
          continue;
        }
        // Corners go around the outline, as paint expects; at is indexed by row first.
        paint(i * cell, j * cell, (i + 1) * cell, (j + 1) * cell, at[j][i], at[j][i + 1], at[j + 1][i + 1], at[j + 1][i]);
      }
  }
}

}  // namespace quorin::engine::maptiles
