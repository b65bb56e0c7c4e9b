// The finish page's line chart: series of (x, y) points, each a line over an optional shaded
// area, in fixed axis ranges with split lines, drawn through the engine's Painter.
//
//   auto* chart = go->AddComponent<ResultLineChart>();
//   ResultChartSeries* s = chart->AddSerie();
//   s->points = {{0, 120}, {60, 180}};
//   chart->xAxis.max = 60, chart->yAxis.max = 200;
//   chart->RefreshChart();
//
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/render/Painter.h"

namespace quorin {

struct ResultChartAxis {
  float min = 0, max = 1;
  int splitNumber = 5;  // split lines across the range
  engine::Color lineColor{0.3f, 0.33f, 0.38f, 1};
  bool labels = true;       // the values at the split lines, beside the axis
  bool timeLabels = false;  // the values are seconds, written "m:ss"
  engine::Color labelColor{0.6f, 0.62f, 0.64f, 1};
  // The label of `v` on this axis ("120", or "1:05" with timeLabels).
  std::string Label(float v) const;
};

struct ResultChartSeries {
  std::vector<engine::Vector2> points;  // in axis units
  engine::Color lineColor = engine::Color::White();
  float lineWidth = 2;
  bool areaShown = false;
  engine::Color areaColor{1, 1, 1, 0.2f};
};

class ResultLineChart : public engine::Component, public engine::render::Paintable {
 public:
  ResultChartAxis xAxis, yAxis;
  std::vector<std::unique_ptr<ResultChartSeries>> series;
  float padding[4] = {40, 20, 20, 30};  // left, top, right, bottom
  int refreshCount = 0;

  ResultChartSeries* AddSerie();
  // Marks the chart for drawing with its current points.
  void RefreshChart() { ++refreshCount; }
  void OnPaint(engine::render::Painter& painter, engine::Rect box) override;
  // A point in axis units as drawn in `box` (y grows downwards).
  engine::Vector2 ToBox(engine::Vector2 v, engine::Rect box) const;
};

}  // namespace quorin
