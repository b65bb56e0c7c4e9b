/*
 * Painting goes over the stored points twice: once for the bounds shared by the series, once to
 * map each point into the padded box. Points are kept as given and scaled anew on each paint.
 */
#include "services/LineChart.h"

#include <algorithm>
#include <limits>

namespace quorin {

size_t LineChart::Count(int series) const {
  auto it = series_.find(series);
  return it == series_.end() ? 0 : it->second.size();
}

size_t LineChart::TotalPoints() const {
  size_t n = 0;
  for (const auto& [id, points] : series_) n += points.size();
  return n;
}

const std::vector<std::pair<double, double>>& LineChart::Series(int series) const {
  static const std::vector<std::pair<double, double>> kNone;
  auto it = series_.find(series);
  return it == series_.end() ? kNone : it->second;
}

void LineChart::OnPaint(engine::render::Painter& painter, engine::Rect box) {
  painter.FillRoundedRect(box, 6, background);
  // The bounds start inverted, so the first point sets all four, and x0 > x1 afterwards means
  // there were no points.
  double x0 = std::numeric_limits<double>::max(), x1 = -x0, y0 = x0, y1 = -x0;
  for (const auto& [id, points] : series_)
    for (const auto& [x, y] : points) {
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  if (x0 > x1) return;
  // A flat range is widened to 1 to keep the division below finite: points all at y = 60 scale to
  // 0 and lie on the bottom edge.
  if (x1 - x0 < 1e-9) x1 = x0 + 1;
  if (y1 - y0 < 1e-9) y1 = y0 + 1;
  const float pad = 8;
  engine::Rect in{box.x + pad, box.y + pad, box.width - 2 * pad, box.height - 2 * pad};
  size_t colour = 0;
  for (const auto& [id, points] : series_) {
    std::vector<engine::Vector2> line;
    line.reserve(points.size());
    for (const auto& [x, y] : points)
      line.push_back({in.x + static_cast<float>((x - x0) / (x1 - x0)) * in.width,
                      in.y + in.height - static_cast<float>((y - y0) / (y1 - y0)) * in.height});  // y up
    painter.Polyline(line, colours[colour++ % colours.size()], 2);
  }
}

}  // namespace quorin
