/*
 * Serves generated picture and height tiles through two GET prefix routes on a LocalHttpServer it
 * is handed. A request's path is parsed into a tile id, the request is logged and the tile's rule
 * looked up; unless that rule answers at once, a PNG is drawn pixel by pixel from ColourAt or
 * HeightAt. Rules and log sit in one shared state behind one mutex, since the control calls change
 * them while server threads read them.
 */
#include "local/servers/MapTileServer.h"

#include <cmath>
#include <cstdlib>

#include "engine/image/Image.h"
#include "engine/maptiles/TileDecoder.h"

namespace quorin::testing {
namespace {

constexpr const char* kImagePrefix = "/maptiles/img/";
constexpr const char* kHeightPrefix = "/maptiles/dem/";

// "z/x/y.png" with plain decimal integers, else false.
bool ParseTile(const std::string& rest, engine::maptiles::TileId& out) {
  // At most eight digits are taken, which keeps atoi within int; a ninth digit then stands where
  // the separator is wanted and the parse fails. "15/17158/11476.png" gives {15, 17158, 11476},
  // while "15//3.png" fails on its empty second number.
  int v[3] = {0, 0, 0};
  size_t at = 0;
  for (int k = 0; k < 3; ++k) {
    size_t start = at;
    while (at < rest.size() && at - start < 8 && rest[at] >= '0' && rest[at] <= '9') ++at;
    if (at == start) return false;
    v[k] = std::atoi(rest.substr(start, at - start).c_str());
    const char want = k < 2 ? '/' : '.';
    if (at >= rest.size() || rest[at] != want) return false;
    ++at;
  }
  if (rest.substr(at) != "png") return false;
  out = {v[0], v[1], v[2]};
  return out.Valid();
}

}  // namespace

MapTileServer::MapTileServer(LocalHttpServer& http) : http_(http), state_(std::make_shared<State>()) {
  // A local copy for the lambdas to capture: naming the member there would capture `this` instead.
  auto state = state_;
  http_.RoutePrefix("GET", kImagePrefix, [state](const LocalHttpServer::Request& r) { return Serve(*state, Kind::Image, r); });
  http_.RoutePrefix("GET", kHeightPrefix, [state](const LocalHttpServer::Request& r) { return Serve(*state, Kind::Height, r); });
}

std::string MapTileServer::ImageUrl() const { return http_.BaseUrl() + kImagePrefix + "{z}/{x}/{y}.png"; }
std::string MapTileServer::HeightUrl() const { return http_.BaseUrl() + kHeightPrefix + "{z}/{x}/{y}.png"; }

double MapTileServer::HeightAt(double lat, double lng) {
  return 400.0 + 40.0 * std::sin(lat * 300.0) + 25.0 * std::cos(lng * 200.0);
}

engine::Color32 MapTileServer::ColourAt(double lat, double lng) {
  // Fields, meadows and woods as a picture from above shows them: greens and browns that drift
  // from place to place.
  auto wave = [](double middle, double swing, double v) {
    // The swings keep each channel inside a byte, so the cast cannot wrap: red runs from 70 to
    // 140, green from 100 to 156, blue from 52 to 80.
    return static_cast<uint8_t>(std::lround(middle + swing * std::sin(v)));
  };
  return {wave(105, 35, lat * 900.0), wave(128, 28, lng * 700.0 + 1.0), wave(66, 14, lat * 500.0 + lng * 400.0), 255};
}

LocalHttpServer::Reply MapTileServer::Serve(State& state, Kind kind, const LocalHttpServer::Request& req) {
  const std::string prefix = kind == Kind::Image ? kImagePrefix : kHeightPrefix;
  TileId id;
  if (!ParseTile(req.path.substr(prefix.size()), id)) return LocalHttpServer::Reply::Status(404);
  Rule rule;
  {
    std::lock_guard lock(state.m);
    // Logged before the rule applies, so failed and garbled tiles count as requests too; a path
    // that names no valid tile has already had its 404 and is not logged.
    state.log.push_back({kind, id});
    // The rule is copied out so that the drawing below runs without the lock.
    if (auto it = state.rules.find(id); it != state.rules.end()) rule = it->second;
  }
  LocalHttpServer::Reply reply;
  switch (rule.mode) {
    case Mode::Fail: return LocalHttpServer::Reply::Status(rule.status);
    case Mode::Garble: return LocalHttpServer::Reply::Text("this is not a picture");
    default: break;
  }
  constexpr int n = engine::maptiles::kTileSize;
  engine::Image img(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Samples the pixel's centre in the grid of the whole zoom level: the last column of tile x
      // lies at (x + 1) * n - 0.5 and the first of tile x + 1 at (x + 1) * n + 0.5, one step apart
      // as within a tile.
      auto at = engine::maptiles::FromPixels({id.x * double{n} + x + 0.5, id.y * double{n} + y + 0.5}, id.z);
      img.SetPixel(x, y, kind == Kind::Image ? ColourAt(at.lat, at.lng)
                                             : engine::maptiles::EncodeHeight(HeightAt(at.lat, at.lng)));
    }
  reply.body = img.EncodeToPNG();
  reply.contentType = "image/png";
  if (rule.mode == Mode::Slow) reply.delaySeconds = rule.seconds;
  if (rule.mode == Mode::Drop) reply.dropAfterBytes = 0;
  return reply;
}

void MapTileServer::Fail(const TileId& id, int status) {
  std::lock_guard lock(state_->m);
  // A tile holds one rule at a time: a later call replaces the earlier one, whatever its mode.
  state_->rules[id] = {Mode::Fail, status, 0};
}

void MapTileServer::Garble(const TileId& id) {
  std::lock_guard lock(state_->m);
  state_->rules[id] = {Mode::Garble, 200, 0};
}

void MapTileServer::Slow(const TileId& id, double seconds) {
  std::lock_guard lock(state_->m);
  state_->rules[id] = {Mode::Slow, 200, seconds};
}

void MapTileServer::Drop(const TileId& id) {
  std::lock_guard lock(state_->m);
  state_->rules[id] = {Mode::Drop, 200, 0};
}

void MapTileServer::Clear(const TileId& id) {
  std::lock_guard lock(state_->m);
  state_->rules.erase(id);
}

std::vector<MapTileServer::Logged> MapTileServer::Requests() const {
  std::lock_guard lock(state_->m);
  return state_->log;
}

size_t MapTileServer::RequestsFor(const TileId& id, Kind kind) const {
  std::lock_guard lock(state_->m);
  size_t n = 0;
  for (auto& l : state_->log) n += l.id == id && l.kind == kind;
  return n;
}

size_t MapTileServer::RequestCount() const {
  std::lock_guard lock(state_->m);
  return state_->log.size();
}

void MapTileServer::ClearLog() {
  std::lock_guard lock(state_->m);
  state_->log.clear();
}

}  // namespace quorin::testing
