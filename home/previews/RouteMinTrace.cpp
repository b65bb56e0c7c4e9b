/*
 * Turns a road's data into what a minimap keeps for it: a thinned line of points and a
 * one-pixel-high picture with elevation and slope packed into each column. The points are made at
 * kHiddenHeight and must be raised before the road shows. EncodeColumn and the two decoders share
 * one byte layout and have to change together. JoiningElevation picks the neighbour heights that
 * CreateMiniElevation can blend between.
 */
#include "home/previews/RouteMinTrace.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/UtilText.h"

namespace quorin {

using engine::Vector3;

std::vector<Vector3> RouteMinTrace::MiniRoutePoints(const RouteData& data, float ratio) {
  std::vector<Vector3> out;
  auto mini = [](Vector3 p) { return Vector3{p.x * kScale, kHiddenHeight, p.z * kScale}; };
  const auto& pts = data.points;
  if (pts.empty()) return out;
  // Whole hundreds of metres set the count: 1250 m at ratio 1 gives k = 12. Below 2 only the two
  // ends are kept.
  float k = ratio * std::floor(data.totalDistance / 100.0f);
  if (k < 2) {
    out.push_back(mini(pts.front()));
    out.push_back(mini(pts.back()));
    return out;
  }
  float n = static_cast<float>(pts.size());
  // The step is at least 1, so a sparse road is not sampled twice at one index. 50 points with k =
  // 12 step by about 4.17 and take indices 0, 4, 8, 12, 16, 20 and on.
  float s = std::max(n / k, 1.0f);
  for (int i = 0;; ++i) {
    float v = s * static_cast<float>(i);
    if (!(v < n)) break;
    out.push_back(mini(pts[static_cast<size_t>(std::floor(v))]));
  }
  // The end is added whatever the steps hit, so the line reaches the road's last point; with a
  // step of 1 that point is in the list twice.
  out.push_back(mini(pts.back()));
  return out;
}

void RouteMinTrace::CreateMiniRoute(const RouteData& data, float ratio) {
  render.points = MiniRoutePoints(data, ratio);
  totalDistance = data.totalDistance;
}

int RouteMinTrace::ElevationWidth(int samples) { return Util::UnCeilToTowPower(std::max(samples, 0) / 10); }

static uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

engine::Color32 RouteMinTrace::EncodeColumn(float elevation, float slopePercent) {
  // Whole metres toward zero; the magnitude is stored, the sign in the alpha.
  long e = std::isfinite(elevation) ? static_cast<long>(std::trunc(elevation)) : 0;
  bool negative = e < 0;
  long m = negative ? -e : e;
  engine::Color32 c;
  // For -300 m: m = 300, red 45, green 26 (one tenth of 255, rounded), alpha 254. Decoding rounds
  // green back to 1 and gives -(45 + 255) = -300.
  c.r = ToByte(static_cast<float>(m % 255) / 255.0f);
  c.g = ToByte(static_cast<float>(m / 255) / 10.0f);
  float s = std::isfinite(slopePercent) ? slopePercent : 0;
  c.b = ToByte((s + 20.0f) / 40.0f);
  c.a = negative ? 254 : 255;
  return c;
}

float RouteMinTrace::DecodeElevation(engine::Color32 c) {
  float m = static_cast<float>(c.r) + std::round(static_cast<float>(c.g) / 255.0f * 10.0f) * 255.0f;
  return c.a == 254 ? -m : m;
}

float RouteMinTrace::DecodeSlope(engine::Color32 c) { return static_cast<float>(c.b) / 255.0f * 40.0f - 20.0f; }

std::optional<float> RouteMinTrace::JoiningElevation(const std::vector<float>& neighbour, bool dir) {
  if (neighbour.empty()) return std::nullopt;
  if (dir) return neighbour.front();
  size_t L = neighbour.size();
  // Steps back from the last index to a multiple of ten: 25 samples give index 20, and so do 21.
  return neighbour[L - ((L - 1) % 10) - 1];
}

engine::Image RouteMinTrace::CreateMiniElevation(const RouteData& data, std::optional<float> startJoin,
                                                 std::optional<float> endJoin) {
  const auto& elev = data.elevations;
  int E = static_cast<int>(elev.size());
  int W = ElevationWidth(E);
  // One joining value alone is ignored, and the road's own samples are used.
  bool blend = startJoin.has_value() && endJoin.has_value();
  engine::Image img(W, 1);
  for (int i = 0; i < W; ++i) {
    // Spreads the columns over the samples: 25 samples in 3 columns read indices 0, 8 and 16. The
    // slope comes from this index even when the elevation is blended.
    int b = static_cast<int>(std::floor(static_cast<double>(E) / W * i));
    b = std::clamp(b, 0, std::max(E - 1, 0));
    float e = 0;
    if (blend) {
      float t = W > 1 ? static_cast<float>(i) / static_cast<float>(W - 1) : 0.0f;
      e = *startJoin + (*endJoin - *startJoin) * t;
    } else if (E > 0) {
      e = elev[static_cast<size_t>(b)];
    }
    float s = static_cast<size_t>(b) < data.slopes.size() ? data.slopes[static_cast<size_t>(b)] : 0.0f;
    img.SetPixel(i, 0, EncodeColumn(e, s));
  }
  elevationCount = E;
  if (blend) {
    minElevation = std::min(*startJoin, *endJoin);
    maxElevation = std::max(*startJoin, *endJoin);
  } else if (E > 0) {
    auto [lo, hi] = std::minmax_element(elev.begin(), elev.end());
    minElevation = *lo;
    maxElevation = *hi;
  } else {
    minElevation = maxElevation = 0;
  }
  return img;
}

std::string RouteMinTrace::ElevationPicturePath() const {
  return "Assets/RouteElevationMap/" + prefix + std::to_string(roadId) + ".png";
}

}  // namespace quorin
