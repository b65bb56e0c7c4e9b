#include "results/finish/ResultLineChart.h"

#include <algorithm>

namespace quorin {

ResultChartSeries* ResultLineChart::AddSerie() {
  series.push_back(std::make_unique<ResultChartSeries>());
  return series.back().get();
}

engine::Vector2 ResultLineChart::ToBox(engine::Vector2 v, engine::Rect box) const {
  float left = box.x + padding[0], top = box.y + padding[1];
  float w = box.width - padding[0] - padding[2], h = box.height - padding[1] - padding[3];
  float xr = xAxis.max - xAxis.min, yr = yAxis.max - yAxis.min;
  float tx = xr != 0 ? (v.x - xAxis.min) / xr : 0, ty = yr != 0 ? (v.y - yAxis.min) / yr : 0;
  return {left + tx * w, top + h - ty * h};
}

void ResultLineChart::OnPaint(engine::render::Painter& painter, engine::Rect box) {
  engine::Vector2 origin = ToBox({xAxis.min, yAxis.min}, box), corner = ToBox({xAxis.max, yAxis.max}, box);
  // Split lines of the y axis, then the x axis line.
  for (int i = 1; i <= std::max(1, yAxis.splitNumber); ++i) {
    float y = origin.y + (corner.y - origin.y) * static_cast<float>(i) / std::max(1, yAxis.splitNumber);
    painter.Line({origin.x, y}, {corner.x, y}, {yAxis.lineColor.r, yAxis.lineColor.g, yAxis.lineColor.b, 0.4f}, 1);
  }
  painter.Line(origin, {corner.x, origin.y}, xAxis.lineColor, 1);
  painter.PushClip({origin.x - 2, corner.y - 2, corner.x - origin.x + 4, origin.y - corner.y + 4});
  for (const auto& s : series) {
    if (s->points.size() < 2) continue;
    std::vector<engine::Vector2> line;
    line.reserve(s->points.size() + 2);
    for (auto p : s->points) line.push_back(ToBox(p, box));
    if (s->areaShown) {
      std::vector<engine::Vector2> area = line;
      area.push_back({line.back().x, origin.y});
      area.push_back({line.front().x, origin.y});
      painter.FillPolygon(area, s->areaColor);
    }
    painter.Polyline(line, s->lineColor, s->lineWidth);
  }
  painter.PopClip();
}

}  // namespace quorin
