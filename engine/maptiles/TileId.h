// A map tile's place in the z/x/y Web-Mercator scheme (256-pixel tiles, x east from the
// antimeridian, y south from the top), and the projection helpers of the tile view.
//
//   maptiles::TileId id = maptiles::TileAt({47.3, 8.5}, 15);   // the tile under a place
//   std::string name = id.Key();                               // "15/17158/11476"
//
// Plain values; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace quorin::engine::maptiles {

inline constexpr int kTileSize = 256;
inline constexpr int kMinZoom = 0, kMaxZoom = 22;

struct LatLng {
  double lat = 0, lng = 0;
  bool operator==(const LatLng&) const = default;
};

struct TileId {
  int z = 0, x = 0, y = 0;
  auto operator<=>(const TileId&) const = default;
  // "z/x/y".
  std::string Key() const;
  // True for a tile that exists at its zoom.
  bool Valid() const;
};

// Global pixel coordinates of a place at a zoom (x east, y south, 256 * 2^zoom a side).
struct PixelXY {
  double x = 0, y = 0;
};
PixelXY ToPixels(LatLng at, int zoom);
LatLng FromPixels(PixelXY p, int zoom);
// The tile that holds a place at a zoom.
TileId TileAt(LatLng at, int zoom);
// Ground metres one pixel covers at a latitude and zoom.
double MetresPerPixel(double lat, int zoom);

}  // namespace quorin::engine::maptiles
