/*
 * Builds the pedalling page's widgets in Awake and fills them once in Start from the ride samples
 * that ResultSources gives. The rings and the balance texts come from figures worked out by
 * ResultChartMath, while DrawXCharts thins the samples into chart points. The balance points are
 * also kept in a list, which a step three frames later uses to close the line at 0. Without ride
 * samples the rings get an empty phase list and the charts stay undrawn.
 */
#include "results/finish/GameResultAnalysisUI.h"

#include "engine/text/Texts.h"
#include <cmath>

#include "engine/Log.h"
#include "foundation/UtilColor.h"
#include "home/previews/PreviewPicture.h"
#include "results/finish/ResultLayout.h"
#include "results/finish/ResultMath.h"
#include "results/finish/ResultSources.h"
#include "results/finish/ResultText.h"

namespace quorin {

namespace {

// At most two series: the colour table has two entries, and a third series would read past its
// end.
ResultLineChart* MakeChart(engine::GameObject* parent, const std::string& name, int seriesCount) {
  auto* chart = ResultWidgets::MakeObject(parent, name, {760, 200})->AddComponent<ResultLineChart>();
  chart->padding[0] = 40, chart->padding[1] = 20, chart->padding[2] = 20, chart->padding[3] = 30;
  const std::string colours[] = {Util::AccentHex(), "#35C0FF"};
  for (int i = 0; i < seriesCount; ++i) {
    ResultChartSeries* s = chart->AddSerie();
    s->lineColor = Util::GetColorFromString(colours[i]);
  }
  return chart;
}

}  // namespace

void GameResultAnalysisUI::Awake() {
  engine::GameObject* go = gameObject();
  gameNameText = ResultWidgets::MakeText(go, "GameNameText");
  leftPowerRingChart = ResultWidgets::MakeObject(go, "LeftPowerRing", {120, 120})->AddComponent<RingChart>();
  rightPowerRingChart = ResultWidgets::MakeObject(go, "RightPowerRing", {120, 120})->AddComponent<RingChart>();
  leftPowerText = ResultWidgets::MakeText(go, "LeftPowerText");
  rightPowerText = ResultWidgets::MakeText(go, "RightPowerText");
  banlanceChart = MakeChart(go, "BalanceChart", 1);
  cadenceChart = MakeChart(go, "SmoothnessChart", 2);
  balanceTitle = ResultWidgets::MakeText(banlanceChart->gameObject(), "Title");
  smoothTitle = ResultWidgets::MakeText(cadenceChart->gameObject(), "Title");
  tip = ResultWidgets::MakeObject(go, "Tip");
  tip->SetActive(false);
  showTipButton = ResultWidgets::MakeButton(go, "ShowTipButton");
  hideTipButton = ResultWidgets::MakeButton(tip, "HideTipButton");
  showTipButton->onClick.AddListener([this] {
    // Swiping is off while the tip is open, and the hide button turns it on again. The callback is
    // tested at each click because the page may not have set it.
    if (enablePager) enablePager(false);
    tip->SetActive(true);
  });
  hideTipButton->onClick.AddListener([this] {
    if (enablePager) enablePager(true);
    tip->SetActive(false);
  });
  ResultLayout::AnalysisPage(*this);
}

void GameResultAnalysisUI::Start() {
  // Later starts keep what the first one drew; the late balance point below is thus added once.
  if (drawn) return;
  drawn = true;
  auto& src = ResultSources::Get();
  stats_ = src.stats ? const_cast<RidingStatusData*>(src.stats()) : nullptr;
  gameNameText->SetText(ResultText::GameName(src.matchType ? src.matchType() : MatchType::FreeRide));
  UpdatePawerRingChart();
  CalculateAveragesBalance();
  smoothTitle->SetText(Tr("踏频平顺度"));
  // DrawXCharts clears the chart's points and labels but only appends to these two lists, so they
  // are emptied here.
  balanceList.clear();
  candenceList.clear();
  DrawXCharts(AnalysisUIChartType::Balance);
  DrawXCharts(AnalysisUIChartType::CadenceSmooth);
  // The balance line drops to 0 after the last sample.
  ResultWidgets::AfterFrames(gameObject(), 3, [this] {
    // Empty when there were no ride samples or no non-zero balance value; there is no line to
    // close then.
    if (balanceList.empty()) return;
    banlanceChart->series[0]->points.push_back({balanceList.back().x + 1, 0});
    // The added point lies one second past the last one, so the axis has to grow with it: a line
    // ending at x = 600 gets the point (601, 0) and a maximum of at least 601.
    banlanceChart->xAxis.max = std::max(banlanceChart->xAxis.max, balanceList.back().x + 1);
    banlanceChart->RefreshChart();
  });
}

void GameResultAnalysisUI::UpdatePawerRingChart() {
  static const std::vector<PowerPhase> none;
  auto [left, right] = ResultChartMath::PhaseRings(stats_ ? stats_->powerPhaseList : none);
  for (auto [ring, r] : {std::pair{leftPowerRingChart, left}, std::pair{rightPowerRingChart, right}}) {
    ring->ClearData();
    ring->startAngle = static_cast<float>(r.start);
    ring->value = static_cast<float>(r.value);
    // The full circle is 360, so start and value are both taken in degrees.
    ring->max = 360;
    ring->RefreshChart();
  }
}

void GameResultAnalysisUI::CalculateAveragesBalance() {
  static const std::vector<PowerData> none;
  ShowAveragesBalanceText(ResultChartMath::MeanBalance(stats_ ? stats_->powerDataList : none));
}

// Splits the mean power by the right share, with the left side as the remainder. At a mean of 200
// W and a right share of 48 the title reads 52 and 48, the right power is 200 * 48 * 0.01 = 96 W
// and the left 104 W. A share of 0 counts as no data and shows dashes.
void GameResultAnalysisUI::ShowAveragesBalanceText(double right) {
  int r = ResultChartMath::RightShare(right);
  if (r == 0) {
    balanceTitle->SetText(Tr("左：{0}%         右：{1}%", "--", "--"));
    leftPowerText->SetText("--");
    rightPowerText->SetText("--");
    return;
  }
  balanceTitle->SetText(Tr("左：{0}%         右：{1}%", 100 - r, r));
  float avg = stats_ ? stats_->AvgPower(false) : 0;
  float rightPower = avg * static_cast<float>(r) * 0.01f;
  rightPowerText->SetText(ResultText::Format(rightPower, 0));
  leftPowerText->SetText(ResultText::Format(avg - rightPower, 0));
}

// Draws one of the two charts from the samples after the leading zeros, with x in seconds since
// the first sample drawn. Needs ride samples; without them it logs an error and changes nothing.
void GameResultAnalysisUI::DrawXCharts(AnalysisUIChartType type) {
  bool balance = type == AnalysisUIChartType::Balance;
  ResultLineChart* chart = balance ? banlanceChart : cadenceChart;
  if (!chart || !stats_) {
    engine::Log::Error("Invalid chart or data list.");
    return;
  }
  const auto& list = stats_->powerDataList;
  for (auto& s : chart->series) s->points.clear();
  auto& labels = balance ? balanceLabels : smoothLabels;
  auto& points = balance ? balanceList : candenceList;
  labels.clear();
  chart->yAxis.min = 0, chart->yAxis.max = 100;
  chart->xAxis.splitNumber = balance ? 4 : 5;
  // Samples and times are read by the same index, so the shorter list sets the limit.
  int count = static_cast<int>(std::min(list.size(), stats_->timelst.size()));
  // Stays at count when every value is 0; the drawing loop then never runs and the chart is left
  // without points.
  int start = count;
  for (int i = 0; i < count; ++i)
    if ((balance ? list[i].LeftRightBalance : list[i].LeftPedalSmoothness) != 0) {
      start = i;
      break;
    }
  int step = ResultChartMath::CalculateInterval(count, start, balance ? 700 : 50);
  float maxX = 0;
  // The step must be above 0 whenever start is below count, or this loop would not end.
  for (int i = start; i < count; i += step) {
    // Times are in milliseconds: with a first drawn sample at 12000, one at 72000 lands at x = 60.
    float x = static_cast<float>(stats_->timelst[i] - stats_->timelst[start]) / 1000.0f;
    if (balance) {
      int b = ResultChartMath::BalancePoint(list[i].LeftRightBalance);
      // A point of 0 is logged with its raw value but still drawn, so the line dips there.
      if (b == 0) engine::Log::Warning("rightValue" + std::to_string(list[i].LeftRightBalance));
      chart->series[0]->points.push_back({x, static_cast<float>(b)});
      points.push_back({x, static_cast<float>(b)});
    } else {
      int l = ResultChartMath::SmoothnessPoint(list[i].LeftPedalSmoothness);
      int r = ResultChartMath::SmoothnessPoint(list[i].RightPedalSmoothness);
      if (l == 0) engine::Log::Warning("leftValue" + std::to_string(list[i].LeftPedalSmoothness));
      if (r == 0) engine::Log::Warning("rightValue" + std::to_string(list[i].RightPedalSmoothness));
      chart->series[0]->points.push_back({x, static_cast<float>(l)});
      chart->series[1]->points.push_back({x, static_cast<float>(r)});
      // Only the left pedal's points are kept in the list; the right pedal's go to the chart
      // alone.
      points.push_back({x, static_cast<float>(l)});
    }
    labels.push_back(ResultChartMath::ConvertSecondsToHMS(x));
    maxX = std::max(maxX, x);
  }
  chart->xAxis.min = 0;
  // With no point, or a single one at x = 0, the axis still gets a width of 1 rather than an empty
  // range.
  chart->xAxis.max = maxX > 0 ? maxX : 1;
  chart->RefreshChart();
}

// The rings take the top 40% of the height, centred at a quarter and three quarters of the width.
// At 812 x 400 each ring is 160 wide, starting at x = 123 and x = 529, and the balance chart fills
// the 240 below. The smoothness chart is not part of the picture.
std::string GameResultAnalysisUI::RenderPng(int width, int height) const {
  return PreviewPicture::DrawPng(width, height, [this](engine::render::Painter& p, engine::Rect box) {
    p.FillRoundedRect(box, 0, Util::GetColorFromString("#1B1D21"));
    float ringSize = box.height * 0.4f;
    leftPowerRingChart->OnPaint(p, {box.x + box.width * 0.25f - ringSize / 2, box.y, ringSize, ringSize});
    rightPowerRingChart->OnPaint(p, {box.x + box.width * 0.75f - ringSize / 2, box.y, ringSize, ringSize});
    banlanceChart->OnPaint(p, {box.x, box.y + ringSize, box.width, box.height - ringSize});
  });
}

}  // namespace quorin
