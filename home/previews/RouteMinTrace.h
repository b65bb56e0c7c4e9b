// One road's trace on a minimap: the line through the road's points at one tenth of world
// scale (hidden at height -20, shown at 200), the road's length and elevation range, and its
// elevation picture. The asset-building steps make the trace's points and the picture.
//
//   auto* trace = go->AddComponent<RouteMinTrace>();
//   trace->CreateMiniRoute(roadData, 1.0f);          // points at height -20
//   engine::Image strip = trace->CreateMiniElevation(roadData, {}, {});
//
// Main thread for the component; the static helpers are pure.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/image/Image.h"
#include "engine/image/Texture2D.h"
#include "ride/routes/RouteData.h"

namespace quorin {

// The line renderer of a trace: points in the minimap's space, its material colour, its colour
// gradient and its widths.
struct MinTraceLine {
  std::vector<engine::Vector3> points;
  engine::Color color{0.62f, 0.66f, 0.72f, 1};
  engine::Color gradient = engine::Color::White();
  float startWidth = 4, endWidth = 4;
  int positionCount() const { return static_cast<int>(points.size()); }
};

class RouteMinTrace : public engine::Component {
 public:
  static constexpr float kHiddenHeight = -20;
  static constexpr float kShownHeight = 200;
  static constexpr float kScale = 0.1f;

  MinTraceLine render;
  float minElevation = 0, maxElevation = 0;
  int32_t elevationCount = 0;
  float totalDistance = 0;
  int32_t roadId = 0;
  std::string prefix;
  std::shared_ptr<engine::Sprite> tex;

  // Builds the trace's points from the road's geometry: ratio x floor(length / 100) points
  // (at least the two ends), every point at one tenth scale and hidden. Sets totalDistance.
  void CreateMiniRoute(const RouteData& data, float ratio);
  // The points CreateMiniRoute makes.
  static std::vector<engine::Vector3> MiniRoutePoints(const RouteData& data, float ratio);

  // Makes the road's elevation picture (W x 1, see ElevationWidth) and fills elevationCount,
  // minElevation and maxElevation. A road that blends into its neighbours passes its two
  // joining elevations (both set): its picture is a ramp between them.
  engine::Image CreateMiniElevation(const RouteData& data, std::optional<float> startJoin,
                                    std::optional<float> endJoin);
  // Where the asset builder writes the picture: "Assets/RouteElevationMap/" + prefix + roadId + ".png".
  std::string ElevationPicturePath() const;

  // The picture width for E samples: floor(E / 10), plus 1 when that is a power of two; a road
  // of fewer than ten samples still gets one column.
  static int ElevationWidth(int samples);
  // One column's colour: red = (e mod 255) / 255, green = floor(e / 255) / 10, blue =
  // (slope + 20) / 40, alpha 1 for e >= 0. An elevation below 0 stores its magnitude the same
  // way with alpha 254 / 255, so it is not wrapped.
  static engine::Color32 EncodeColumn(float elevation, float slopePercent);
  // The whole-metre elevation and the slope a column holds.
  static float DecodeElevation(engine::Color32 c);
  static float DecodeSlope(engine::Color32 c);
  // The joining elevation taken from a neighbour road's samples: its first sample when the
  // link's direction flag is set, else its last sample at a multiple of ten; nullopt for none.
  static std::optional<float> JoiningElevation(const std::vector<float>& neighbour, bool dir);
};

}  // namespace quorin
