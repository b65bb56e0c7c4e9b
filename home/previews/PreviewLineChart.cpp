/*
 * Draws line series through the Painter and sets up the app's standard chart. The caller fills a
 * series and then calls RefreshChart, which widens the growing axes; OnPaint maps the points
 * through ToBox on each paint. New points show without a refresh, but against the old axis range.
 */
#include "home/previews/PreviewLineChart.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/RectTransform.h"
#include "foundation/UtilColor.h"
#include "shell/Resources.h"

namespace quorin {

// The series are held by unique_ptr, so the returned pointer stays valid when the vector grows.
ChartSeries* PreviewLineChart::AddSerie() {
  series.push_back(std::make_unique<ChartSeries>());
  return series.back().get();
}

// Ranges widen but do not shrink back: on a y axis of 0 to 10, a value of 14 moves the maximum to
// 14, and smaller data later leaves it there. Only the y axis is grown here.
void PreviewLineChart::RefreshChart() {
  if (yAxis.autoGrowMin || yAxis.autoGrowMax)
    for (const auto& s : series)
      for (auto p : s->points) {
        if (yAxis.autoGrowMin) yAxis.min = std::min(yAxis.min, p.y);
        if (yAxis.autoGrowMax) yAxis.max = std::max(yAxis.max, p.y);
      }
  ++refreshCount;
}

// Screen y runs downward, so the vertical share is taken from the bottom. In a 400 x 200 box at
// the origin, without padding and with both axes 0 to 10, (5, 6) lands at (200, 80). An axis of
// zero length puts its values at the left or bottom edge instead of dividing by zero.
engine::Vector2 PreviewLineChart::ToBox(engine::Vector2 v, engine::Rect box) const {
  engine::Rect in{box.x + padding[0], box.y + padding[1], box.width - padding[0] - padding[2],
                  box.height - padding[1] - padding[3]};
  float xr = xAxis.max - xAxis.min, yr = yAxis.max - yAxis.min;
  float tx = xr != 0 ? (v.x - xAxis.min) / xr : 0, ty = yr != 0 ? (v.y - yAxis.min) / yr : 0;
  return {in.x + tx * in.width, in.y + in.height - ty * in.height};
}

void PreviewLineChart::OnPaint(engine::render::Painter& painter, engine::Rect box) {
  painter.PushClip(box);
  for (const auto& s : series) {
    if (s->points.size() < 2) continue;
    std::vector<engine::Vector2> line;
    for (auto p : s->points) line.push_back(ToBox(p, box));
    if (s->areaShown) {
      float floorY = ToBox({0, yAxis.min}, box).y;
      std::vector<engine::Vector2> area = line;
      // Closes the shape along the axis minimum, right end first, so that the outline does not
      // cross itself.
      area.push_back({line.back().x, floorY});
      area.push_back({line.front().x, floorY});
      if (!s->areaGradientToMin) {
        painter.FillPolygon(area, s->areaColor);
      } else {
        // Bands from the top of the line down to the minimum, each fainter than the one above.
        float top = line.front().y;
        for (auto p : line) top = std::min(top, p.y);
        const int bands = 8;
        float h = (floorY - top) / bands;
        // With the top at 40 and the floor at 200 each band is 20 high, and the alpha falls from
        // full in the first to one eighth in the last. A line lying on the floor has no height and
        // gets no bands.
        for (int b = 0; b < bands && h > 0; ++b) {
          engine::Color c = s->areaColor;
          c.a *= 1.0f - static_cast<float>(b) / bands;
          // The same polygon is filled each time and the clip picks out the band. The extra 0.5
          // makes neighbours overlap, so rounding leaves no gap.
          painter.PushClip({box.x, top + h * b, box.width, h + 0.5f});
          painter.FillPolygon(area, c);
          painter.PopClip();
        }
      }
    }
    painter.Polyline(line, s->lineColor, std::max(0.5f, 2 * s->lineScale));
    if (s->pointColor.a > 0)
      for (auto p : line) painter.FillCircle(p, s->pointSize / 2, s->pointColor);
  }
  // The axis line needs ticks or labels as well as a width, so charts from DrawChart, which turns
  // both off, show none.
  if (xAxis.lineWidth > 0 && (xAxis.showTicks || xAxis.showLabels)) {
    auto a = ToBox({xAxis.min, yAxis.min}, box), b = ToBox({xAxis.max, yAxis.min}, box);
    painter.Line(a, b, xAxis.labelColor, xAxis.lineWidth);
  }
  painter.PopClip();
}

namespace Util {

void RegisterChartTemplate() {
  if (Resources::HasTemplate("Chart/EmptyGraph")) return;
  Resources::RegisterTemplate("Chart/EmptyGraph", [](engine::GameObject* parent) {
    auto go = engine::GameObject::Create("EmptyGraph", parent);
    engine::ui::RectTransform::Of(go.get())->sizeDelta = {400, 200};
    go->AddComponent<PreviewLineChart>();
    return go;
  });
}

std::pair<PreviewLineChart*, ChartSeries*> DrawChart(engine::GameObject* parent) {
  RegisterChartTemplate();
  auto go = Resources::Instantiate("Chart/EmptyGraph", parent);
  PreviewLineChart* chart = go ? go->GetComponent<PreviewLineChart>() : nullptr;
  if (!chart) return {nullptr, nullptr};
  ChartSeries* serie = chart->AddSerie();
  chart->legendShown = false;
  chart->stretchToParent = true;
  engine::ui::RectTransform::Of(go.get())->SetStretch();
  chart->autoPadding = false;
  std::fill(std::begin(chart->padding), std::end(chart->padding), 0.0f);
  auto& x = chart->xAxis;
  x.labelsByTicks = true;
  x.showLabels = x.showTicks = x.showGrid = false;
  auto& y = chart->yAxis;
  y.splitNumber = 6;
  y.showTicks = y.showLabels = false;
  y.autoGrowMin = y.autoGrowMax = true;
  x.lineWidth = y.lineWidth = 1;
  chart->animations = false;
  serie->pointColor = {1, 1, 1, 0};
  serie->pointSize = 8;
  serie->lineColor = {1, 1, 1, 0.5f};
  serie->lineScale = 0.5f;
  serie->areaShown = true;
  serie->areaGradientToMin = true;
  serie->areaComputeShaders = false;
  serie->areaColor = GetColorFromString("#C0FF35", 0.15f);
  // Starting ranges: y grows from here, while x stays fixed until the caller changes it, and
  // points past its ends are clipped away.
  x.min = 0, x.max = 10;
  y.min = 0, y.max = 10;
  chart->tooltipSeriesName = false;
  y.labelSpaceOffset = 10;
  y.labelColor = GetColorFromString("#4C5462FF");
  chart->RefreshChart();
  return {chart, serie};
}

}  // namespace Util
}  // namespace quorin
