// A line chart drawn through the Painter: numbered series of (x, y) points, each a polyline in
// its own colour, scaled together into the chart's rectangle.
//
//   auto* chart = go->AddComponent<LineChart>();
//   chart->Clear();
//   chart->AddData(0, t, fps);
//   chart->Refresh();
//
// Main thread only.
#pragma once

#include <map>
#include <vector>

#include "engine/GameObject.h"
#include "engine/render/Painter.h"

namespace quorin {

class LineChart : public engine::Component, public engine::render::Paintable {
 public:
  std::vector<engine::Color> colours = {{0.2f, 0.8f, 0.3f, 1}, {1, 0.6f, 0.1f, 1}, {0.3f, 0.6f, 1, 1}};
  engine::Color background{0, 0, 0, 0.6f};

  void Clear() { series_.clear(); }
  void AddData(int series, double x, double y) { series_[series].push_back({x, y}); }
  // Marks the data complete: the next frame draws it.
  void Refresh() { ++refreshes_; }
  // Points of a series, and of all series.
  size_t Count(int series) const;
  size_t TotalPoints() const;
  int Refreshes() const { return refreshes_; }
  const std::vector<std::pair<double, double>>& Series(int series) const;

  void OnPaint(engine::render::Painter& painter, engine::Rect box) override;

 private:
  std::map<int, std::vector<std::pair<double, double>>> series_;
  int refreshes_ = 0;
};

}  // namespace quorin
