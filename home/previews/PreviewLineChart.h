// A line chart that draws itself through the Painter: axes with ranges (fixed or grown to the
// data), series of points with their line, point marks and the shaded area under the line.
// Util::DrawChart makes one in the app's standard style from the "Chart/EmptyGraph" template.
//
//   auto [chart, serie] = Util::DrawChart(parent);
//   serie->points = {{0, 2}, {5, 6}, {10, 4}};
//   chart->RefreshChart();
//
// Main thread only.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/render/Painter.h"

namespace quorin {

struct ChartAxis {
  bool labelsByTicks = false;  // labels set from the minimum and maximum
  bool showLabels = true, showTicks = true, showGrid = true;
  int splitNumber = 5;  // ticks
  bool autoGrowMin = false, autoGrowMax = false;
  float min = 0, max = 1;
  float lineWidth = 1;
  float labelSpaceOffset = 0;
  engine::Color labelColor = engine::Color::White();
};

struct ChartSeries {
  std::vector<engine::Vector2> points;  // in axis units
  engine::Color pointColor = engine::Color::White();
  float pointSize = 4;
  engine::Color lineColor = engine::Color::White();
  float lineScale = 1;
  bool areaShown = false;
  bool areaGradientToMin = false;  // fades out toward the y axis's minimum
  bool areaComputeShaders = false;
  engine::Color areaColor{1, 1, 1, 0.2f};
};

class PreviewLineChart : public engine::Component, public engine::render::Paintable {
 public:
  bool legendShown = true;
  bool stretchToParent = false;
  bool autoPadding = true;
  float padding[4] = {10, 10, 10, 10};  // left, top, right, bottom
  bool animations = true;
  bool tooltipSeriesName = true;
  ChartAxis xAxis, yAxis;
  std::vector<std::unique_ptr<ChartSeries>> series;
  int refreshCount = 0;

  ChartSeries* AddSerie();
  // Grows the axes that grow automatically to the series' values and redraws.
  void RefreshChart();
  void OnPaint(engine::render::Painter& painter, engine::Rect box) override;
  // A point in axis units as drawn in `box`.
  engine::Vector2 ToBox(engine::Vector2 v, engine::Rect box) const;
};

namespace Util {
// The chart of the "Chart/EmptyGraph" template under `parent` in the app's standard style,
// and its one series.
std::pair<PreviewLineChart*, ChartSeries*> DrawChart(engine::GameObject* parent);
// Registers the empty chart template (idempotent).
void RegisterChartTemplate();
}  // namespace Util

}  // namespace quorin
