/*
 * Paints the chart from one mapping: ToBox turns axis units into box units, and OnPaint uses it
 * for two opposite corners of the plot and for each series point, so grid, values and lines agree.
 * Painting goes from back to front: split lines, axis line, values, then the series in list order.
 */
#include "results/finish/ResultLineChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quorin {

std::string ResultChartAxis::Label(float v) const {
  char buf[32];
  if (timeLabels) {
    // Negative values are held at 0, and minutes run on past 60, so 3725 gives "62:05".
    const int secs = std::max(0, static_cast<int>(std::lround(v)));
    std::snprintf(buf, sizeof buf, "%d:%02d", secs / 60, secs % 60);
  } else {
    std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(v));
  }
  return buf;
}

ResultChartSeries* ResultLineChart::AddSerie() {
  // Each series has its own allocation, so the returned pointer stays good when the list grows.
  series.push_back(std::make_unique<ResultChartSeries>());
  return series.back().get();
}

engine::Vector2 ResultLineChart::ToBox(engine::Vector2 v, engine::Rect box) const {
  float left = box.x + padding[0], top = box.y + padding[1];
  float w = box.width - padding[0] - padding[2], h = box.height - padding[1] - padding[3];
  float xr = xAxis.max - xAxis.min, yr = yAxis.max - yAxis.min;
  // An empty range puts the point on the left or bottom edge instead of dividing by 0. With x
  // range 0..95, y range 0..220 and the default padding in a 760 x 300 box, (95, 110) lands at
  // (740, 145).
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
  // The values: the y axis's at its split lines in the left margin, the x axis's under it.
  auto label = [&](const ResultChartAxis& axis, float f, engine::Rect at, engine::ui::TextAnchor alignment) {
    engine::render::TextStyle style;
    style.size = 12;
    style.color = axis.labelColor;
    style.alignment = alignment;
    style.wrap = false;
    painter.Text(axis.Label(axis.min + (axis.max - axis.min) * f), at, style);
  };
  const int ySplits = std::max(1, yAxis.splitNumber), xSplits = std::max(1, xAxis.splitNumber);
  for (int i = 0; yAxis.labels && i <= ySplits; ++i) {
    const float f = static_cast<float>(i) / static_cast<float>(ySplits), y = origin.y + (corner.y - origin.y) * f;
    label(yAxis, f, {box.x, y - 8, origin.x - box.x - 6, 16}, engine::ui::TextAnchor::MiddleRight);
  }
  for (int i = 0; xAxis.labels && i <= xSplits; ++i) {
    const float f = static_cast<float>(i) / static_cast<float>(xSplits), x = origin.x + (corner.x - origin.x) * f;
    label(xAxis, f, {x - 30, origin.y + 6, 60, 16}, engine::ui::TextAnchor::UpperCenter);
  }
  // ToBox does not clamp, so the clip cuts what lies outside the ranges; the 2 extra units leave
  // room for strokes along the edge.
  painter.PushClip({origin.x - 2, corner.y - 2, corner.x - origin.x + 4, origin.y - corner.y + 4});
  for (const auto& s : series) {
    if (s->points.size() < 2) continue;
    std::vector<engine::Vector2> line;
    line.reserve(s->points.size() + 2);
    for (auto p : s->points) line.push_back(ToBox(p, box));
    if (s->areaShown) {
      std::vector<engine::Vector2> area = line;
      // Down to the axis under the last point, then back under the first, so the outline closes
      // along the axis.
      area.push_back({line.back().x, origin.y});
      area.push_back({line.front().x, origin.y});
      painter.FillPolygon(area, s->areaColor);
    }
    painter.Polyline(line, s->lineColor, s->lineWidth);
  }
  painter.PopClip();
}

}  // namespace quorin
