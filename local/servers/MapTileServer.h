// The map tile service for tests and the app's local services: picture tiles and height tiles
// generated from a smooth function of the place (so neighbouring tiles meet), a chosen tile
// failing, garbled, slow or dropped on demand, and a log of the tiles asked for. Mounted on a
// LocalHttpServer at "/maptiles/img/{z}/{x}/{y}.png" and "/maptiles/dem/{z}/{x}/{y}.png".
//
//   testing::MapTileServer tiles(http);
//   engine::AppConfig::Set("map_tile_url", tiles.ImageUrl());
//   tiles.Fail({15, 17158, 11476}, 503);          // answers 503 until Clear
//   EXPECT_EQ(tiles.RequestsFor({15, 17158, 11476}), 2u);
//
// Any thread; the tiles are made on the server's threads.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/image/Image.h"
#include "engine/maptiles/TileId.h"
#include "local/servers/LocalHttpServer.h"

namespace quorin::testing {

class MapTileServer {
 public:
  using TileId = engine::maptiles::TileId;
  enum class Kind { Image, Height };
  struct Logged {
    Kind kind;
    TileId id;
  };

  explicit MapTileServer(LocalHttpServer& http);

  // The address templates the tile view's settings take.
  std::string ImageUrl() const;
  std::string HeightUrl() const;

  // The ground height (metres) and picture colour the generated tiles carry at a place.
  static double HeightAt(double lat, double lng);
  static engine::Color32 ColourAt(double lat, double lng);

  // A tile (both kinds) answered with `status` until Clear.
  void Fail(const TileId& id, int status = 503);
  // A tile answered 200 with bytes that are no picture.
  void Garble(const TileId& id);
  // A tile answered after `seconds` (wall clock, on the server thread).
  void Slow(const TileId& id, double seconds);
  // A tile whose connection is dropped before any body byte.
  void Drop(const TileId& id);
  // The tile is served normally again.
  void Clear(const TileId& id);

  std::vector<Logged> Requests() const;
  size_t RequestsFor(const TileId& id, Kind kind = Kind::Image) const;
  size_t RequestCount() const;
  void ClearLog();

 private:
  enum class Mode { Normal, Fail, Garble, Slow, Drop };
  struct Rule {
    Mode mode = Mode::Normal;
    int status = 0;
    double seconds = 0;
  };
  // Shared with the routes, which may answer a request on the server's thread after this
  // object is gone.
  struct State {
    std::mutex m;
    std::map<TileId, Rule> rules;
    std::vector<Logged> log;
  };
  static LocalHttpServer::Reply Serve(State& state, Kind kind, const LocalHttpServer::Request& req);

  LocalHttpServer& http_;
  std::shared_ptr<State> state_;
};

}  // namespace quorin::testing
