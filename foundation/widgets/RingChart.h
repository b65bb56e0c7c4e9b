// One ring chart drawn through the painter: a grey full ring and the data arc from `startAngle`
// (degrees clockwise from the top, as a pedal turns) over `value` of `max`. The pedalling rings
// of the ride's data page and of the finish page's analysis are these.
//
//   auto* ring = go->AddComponent<RingChart>();
//   ring->startAngle = 30, ring->value = 120;   // an arc from 30° to 150°
//
// Main thread only.
#pragma once

#include "engine/GameObject.h"
#include "engine/render/Painter.h"
#include "foundation/UtilColor.h"

namespace quorin {

class RingChart : public engine::Component, public engine::render::Paintable {
 public:
  float startAngle = 0;
  float value = 0;
  float max = 360;
  engine::Color color{Util::AccentColor()};
  engine::Color trackColor{0.26f, 0.27f, 0.29f, 1};
  int refreshCount = 0;

  void ClearData() { value = 0, startAngle = 0; }
  void RefreshChart() { ++refreshCount; }
  void OnPaint(engine::render::Painter& painter, engine::Rect box) override;
};

}  // namespace quorin
