/*
 * Converts between places, global pixels and tile numbers. The projection functions clamp the zoom
 * to the supported range, and TileAt builds on ToPixels.
 */
#include "engine/maptiles/TileId.h"

#include <algorithm>
#include <cmath>

namespace quorin::engine::maptiles {
namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kMaxLat = 85.05112878;  // where the square world of the tiles ends
constexpr double kEarthCircumference = 40075016.686;
}  // namespace

std::string TileId::Key() const { return std::to_string(z) + "/" + std::to_string(x) + "/" + std::to_string(y); }

bool TileId::Valid() const {
  if (z < kMinZoom || z > kMaxZoom) return false;
  // The range check above keeps this shift defined. At zoom 1 there are 2 tiles a side, so x and y
  // may be 0 or 1.
  const int64_t n = int64_t{1} << z;
  return x >= 0 && y >= 0 && x < n && y < n;
}

PixelXY ToPixels(LatLng at, int zoom) {
  const double size = kTileSize * std::ldexp(1.0, std::clamp(zoom, kMinZoom, kMaxZoom));
  // The projection runs to infinity at the poles, so latitude is cut at the edge of the square.
  // Longitude is neither cut nor wrapped.
  const double lat = std::clamp(at.lat, -kMaxLat, kMaxLat) * kPi / 180;
  const double x = (at.lng + 180.0) / 360.0 * size;
  const double y = (1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / kPi) / 2.0 * size;
  return {x, y};
}

LatLng FromPixels(PixelXY p, int zoom) {
  const double size = kTileSize * std::ldexp(1.0, std::clamp(zoom, kMinZoom, kMaxZoom));
  const double lng = p.x / size * 360.0 - 180.0;
  // The inverse of the formula in ToPixels; the half difference of exponentials below is sinh(n).
  // The middle row gives n = 0 and so latitude 0.
  const double n = kPi - 2.0 * kPi * p.y / size;
  const double lat = 180.0 / kPi * std::atan(0.5 * (std::exp(n) - std::exp(-n)));
  return {lat, lng};
}

TileId TileAt(LatLng at, int zoom) {
  zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
  PixelXY p = ToPixels(at, zoom);
  const int n = 1 << zoom;
  // Longitude 180 falls exactly on the far edge: at zoom 1 that is pixel 512, column 2, which the
  // clamp brings back to column 1.
  return {zoom, std::clamp(static_cast<int>(std::floor(p.x / kTileSize)), 0, n - 1),
          std::clamp(static_cast<int>(std::floor(p.y / kTileSize)), 0, n - 1)};
}

double MetresPerPixel(double lat, int zoom) {
  const double size = kTileSize * std::ldexp(1.0, std::clamp(zoom, kMinZoom, kMaxZoom));
  // A pixel covers less ground away from the equator, by the cosine of the latitude: at zoom 0
  // about 156543 metres at the equator and half that at 60 degrees.
  return kEarthCircumference * std::cos(std::clamp(lat, -kMaxLat, kMaxLat) * kPi / 180) / size;
}

}  // namespace quorin::engine::maptiles
