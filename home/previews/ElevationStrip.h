// The route's elevation strip: one piece per road of the route, side by side in riding order,
// each as wide (flexible width) as its road has samples, each drawing its road's elevation
// picture as a profile line with the area under it, in one elevation range for the route.
// Also the elevation-info assets the pieces come from (built-in resources "ElevationInfo/" +
// prefix + road, or the downloadable map's own).
//
//   engine::StartRoutine(Util::DrawAndSetChartValue(strip, nullptr, {1, 3}, {true, false}, 650, false));
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/image/Texture2D.h"
#include "engine/render/Painter.h"

namespace quorin {

// One road's elevation-info asset.
struct ElevationInfo {
  int32_t roadId = 0;
  std::string prefix;
  int32_t elevationCount = 0;
  float minElevation = 0, maxElevation = 0;
  std::shared_ptr<engine::Sprite> tex;

  // The asset as stored: JSON with the fields and the picture as Base64 PNG ("tex").
  std::string ToJson() const;
  static std::optional<ElevationInfo> FromJson(const std::string& text);
};

// The inputs of one piece's material.
struct ElevationMaterial {
  float lineDirection = 0;  // 0 forwards, 1 backwards
  float ratio = 1.8f;
  float lineWidth = 0.03f;
  engine::Color lineColor{1, 219.0f / 255.0f, 20.0f / 255.0f, 0.75f};
  engine::Color chartColor{1, 219.0f / 255.0f, 20.0f / 255.0f, 0.2f};
  engine::Color bgColor{0, 0, 0, 0};
  float isSmooth = 1;
  float maxElevation = 0, minElevation = 0;
};

// One road's piece of the strip. It draws the profile its picture encodes: the line (width
// lineWidth x height) and the area under it, the route's range minElevation..maxElevation
// spanning the middle 80 % of the height; ridden backwards, the profile is mirrored.
class ElevationChartPiece : public engine::Component, public engine::render::Paintable {
 public:
  std::shared_ptr<engine::Sprite> tex;
  ElevationMaterial material;
  bool maskable = true;
  void OnPaint(engine::render::Painter& painter, engine::Rect box) override;
  // The profile's points in `box` (one per picture column, left to right as drawn).
  std::vector<engine::Vector2> ProfilePoints(engine::Rect box) const;
};

namespace Util {

// Makes one strip piece under `parent` (the image template of the callers).
using ChartPieceTemplate = std::function<engine::GameObject*(engine::GameObject* parent)>;
// The default piece: a rect with a layout element and an ElevationChartPiece.
engine::GameObject* DefaultChartPiece(engine::GameObject* parent);

// Where elevation-info assets are read: built-in ones by resource path, downloadable ones by
// catalogue address. The defaults read the app's resources and the asset catalogue.
struct ElevationInfoSource {
  std::function<std::optional<ElevationInfo>(const std::string& resourcePath)> builtIn;
  std::function<engine::Task<std::optional<ElevationInfo>>(const std::string& address)> downloadable;
};
void SetElevationInfoSource(ElevationInfoSource source);  // empty members: the defaults
// "ElevationInfo/" + prefix + road for built-in maps.
std::string ElevationInfoResource(const std::string& prefix, int roadId);

// Rebuilds the strip under `elevationTransform` for the route (roads in riding order, one
// direction flag each, true = forwards). Roads whose asset does not load are left out. For a
// built-in map the strip is complete when the first step returns.
engine::Task<void> DrawAndSetChartValue(engine::GameObject* elevationTransform, ChartPieceTemplate imageTemplate,
                                        std::vector<int> lines, std::vector<bool> directions, uint32_t mapId,
                                        bool maskable);

}  // namespace Util
}  // namespace quorin
