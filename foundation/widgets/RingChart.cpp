#include "foundation/widgets/RingChart.h"

#include <algorithm>

namespace quorin {

void RingChart::OnPaint(engine::render::Painter& painter, engine::Rect box) {
  float r = std::min(box.width, box.height) / 2;
  engine::Vector2 c{box.x + box.width / 2, box.y + box.height / 2};
  float inner = r * 0.7f;
  painter.Ring(c, inner, r, 0, 360, trackColor);
  if (max <= 0 || value <= 0) return;
  // The painter's angles start at the positive x axis: the top of the ring is -90.
  float from = startAngle - 90, sweep = std::min(value, max) / max * 360;
  painter.Ring(c, inner, r, from, from + sweep, color);
}

}  // namespace quorin
