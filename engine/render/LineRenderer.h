// A line through world points, drawn by every camera whose culling mask holds the object's
// layer: its width in world units (the mean of `startWidth` and `endWidth`), in one colour (the
// line's material), over the roads and under the riders.
//
//   auto* line = go->AddComponent<render::LineRenderer>();
//   line->SetPositions(route);
//   line->startWidth = line->endWidth = 80;
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace quorin::engine::render {

class Camera;
class CairoPainter;

class LineRenderer final : public Component {
 public:
  LineRenderer();
  ~LineRenderer() override;

  std::vector<Vector3> positions;
  float startWidth = 1, endWidth = 1;
  Color color = Color::White();
  std::string material;  // the material's name (its colour is `color`)
  bool useWorldSpace = true;

  void SetPositions(std::vector<Vector3> points) { positions = std::move(points); }
  int positionCount() const { return static_cast<int>(positions.size()); }

  // Draws every active, enabled line of a layer the camera draws.
  static void DrawAll(CairoPainter& painter, const Camera& camera, Rect screen);
  // Calls `each` with every line `camera` draws and its points in world terms.
  static void ForEachDrawn(const Camera& camera,
                           const std::function<void(const LineRenderer& line, const std::vector<Vector3>& points)>& each);
};

}  // namespace quorin::engine::render
