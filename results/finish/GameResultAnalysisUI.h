// The pedalling analysis page of the cycling finish page (shown for trainers with pedal data):
// the left and right power phase rings, the mean left/right balance with the left and right
// power, and the balance and pedal smoothness over the ride. It reads the ride samples once,
// when it first starts.
//
//   auto* page = go->AddComponent<GameResultAnalysisUI>();
//   std::string png = page->RenderPng(812, 400);   // rings over the balance chart
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "results/finish/ResultLineChart.h"
#include "results/finish/ResultWidgets.h"
#include "ride/samples/RidingStatusData.h"

namespace quorin {

struct testData {
  float x = 0, y = 0;
};

class GameResultAnalysisUI : public engine::Component {
 public:
  enum class AnalysisUIChartType { Balance = 0, CadenceSmooth = 1 };

  engine::ui::Text* gameNameText = nullptr;
  RingChart* leftPowerRingChart = nullptr;
  engine::ui::Text* leftPowerText = nullptr;
  RingChart* rightPowerRingChart = nullptr;
  engine::ui::Text* rightPowerText = nullptr;
  ResultLineChart *banlanceChart = nullptr, *cadenceChart = nullptr;
  engine::ui::Text *balanceTitle = nullptr, *smoothTitle = nullptr;
  engine::ui::Button *showTipButton = nullptr, *hideTipButton = nullptr;
  engine::GameObject* tip = nullptr;
  std::vector<testData> balanceList, candenceList;
  std::vector<std::string> balanceLabels, smoothLabels;
  // Turns the result pager's swiping off (false) and on; set by the finish page.
  std::function<void(bool)> enablePager;
  bool drawn = false;

  void Awake() override;
  void Start() override;

  void UpdatePawerRingChart();
  void CalculateAveragesBalance();
  void ShowAveragesBalanceText(double right);
  void DrawXCharts(AnalysisUIChartType type);
  // The rings above the balance chart, as PNG bytes.
  std::string RenderPng(int width, int height) const;

 private:
  RidingStatusData* stats_ = nullptr;
};

}  // namespace quorin
