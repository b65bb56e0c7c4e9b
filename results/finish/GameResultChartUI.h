// The chart page of the cycling finish page: power, heart rate and cadence over the ride (about
// 50 points each plus the key points), the best 5-second, 1-minute, 5-minute and 20-minute
// powers with their progress bar, and a selector that shows one chart at a time. It reads the
// ride samples once, when it first starts.
//
//   auto* page = go->AddComponent<GameResultChartUI>();   // draws on its first Start
//   std::string png = page->RenderPng(812, 400);          // the shown chart as a PNG
//
// Main thread only.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "results/finish/ResultLineChart.h"
#include "ride/samples/RidingStatusData.h"
#include "foundation/UtilColor.h"

namespace quorin {

class GameResultChartUI : public engine::Component {
 public:
  enum class ChartType { Power = 0, HeartRate = 1, Cadence = 2 };

  engine::ui::Text* gameNameText = nullptr;
  engine::ui::Text *power5SecText = nullptr, *power1MinText = nullptr, *power5MinText = nullptr,
                   *power20MinText = nullptr;
  engine::ui::Slider* powerSlider = nullptr;
  std::array<engine::ui::Image*, 4> nodeImages{};
  std::array<engine::ui::Text*, 4> nodeTexts{};
  std::array<std::string, 2> colors{Util::AccentHex(), "#6B6F75"};
  std::vector<engine::ui::Toggle*> chartBtnsList;
  std::vector<engine::GameObject*> dataCharts;
  ResultLineChart *powerChart = nullptr, *heartChart = nullptr, *cadenceChart = nullptr;
  std::array<engine::ui::Text*, 3> chartTitles{};
  // The x-axis labels of each chart ("0" format seconds), in point order.
  std::array<std::vector<std::string>, 3> xLabels;
  bool drawn = false;

  void Awake() override;
  void Start() override;

  // Draws the chart of `type` from the ride samples.
  void DrawXCharts(ChartType type);
  // The best powers, their marks and the bar.
  void InitUI();
  float GetPowerSliderValue();
  // Colours mark `index` (image and label) with a colour text.
  void SetColor(int index, const std::string& color);
  // Shows chart `index` of dataCharts and hides the others.
  void ShowChart(int index);
  ResultLineChart* GetChartByType(ChartType type) const;
  // The page's shown chart drawn at width x height, as PNG bytes.
  std::string RenderPng(int width, int height) const;

 private:
  const RidingStatusData* stats_ = nullptr;
};

}  // namespace quorin
