/*
 * Shows the ride's power, heart rate and cadence as three charts of which one is visible at a
 * time, beside the best mean powers over four time spans. Awake builds the widgets and links each
 * toggle to its chart by index. Start takes the ride samples once, draws all three charts, fills
 * the texts and then shows the power chart. The slider and the colours of its marks are worked out
 * from the best-power texts, so those must be filled first.
 */
#include "results/finish/GameResultChartUI.h"

#include "engine/text/Texts.h"
#include <cmath>
#include <cstdio>

#include "engine/Log.h"
#include "foundation/UtilColor.h"
#include "home/previews/PreviewPicture.h"
#include "results/finish/ResultLayout.h"
#include "results/finish/ResultMath.h"
#include "results/finish/ResultSources.h"
#include "results/finish/ResultText.h"
#include "results/finish/ResultWidgets.h"
#include "shell/I18N.h"

namespace quorin {

namespace {

// A time chart in the page's style: fixed y range, the line over a shaded area.
ResultLineChart* MakeChart(engine::GameObject* parent, const std::string& name, const std::string& color) {
  auto* go = ResultWidgets::MakeObject(parent, name, {760, 300});
  auto* chart = go->AddComponent<ResultLineChart>();
  chart->padding[0] = 40, chart->padding[1] = 20, chart->padding[2] = 20, chart->padding[3] = 30;
  chart->xAxis.splitNumber = 5;
  ResultChartSeries* s = chart->AddSerie();
  s->lineColor = Util::GetColorFromString(color);
  // The area is filled in the line's own colour, passed with 0.25 as the second argument.
  s->areaShown = true;
  s->areaColor = Util::GetColorFromString(color, 0.25f);
  return chart;
}

}  // namespace

void GameResultChartUI::Awake() {
  engine::GameObject* go = gameObject();
  gameNameText = ResultWidgets::MakeText(go, "GameNameText");
  power5SecText = ResultWidgets::MakeText(go, "Power5SecText");
  power1MinText = ResultWidgets::MakeText(go, "Power1MinText");
  power5MinText = ResultWidgets::MakeText(go, "Power5MinText");
  power20MinText = ResultWidgets::MakeText(go, "Power20MinText");
  powerSlider = ResultWidgets::MakeObject(go, "PowerSlider")->AddComponent<engine::ui::Slider>();
  const char* marks[] = {"5s", "1min", "5min", "20min"};
  const char* labels[] = {"5 s", "1 min", "5 min", "20 min"};
  for (int i = 0; i < 4; ++i) {
    nodeImages[i] = ResultWidgets::MakeImage(go, std::string("Node") + marks[i]);
    nodeTexts[i] = ResultWidgets::MakeText(go, std::string("NodeText") + marks[i]);
    nodeTexts[i]->SetText(labels[i]);
  }
  auto* charts = ResultWidgets::MakeObject(go, "Charts", {760, 300});
  powerChart = MakeChart(charts, "PowerChart", Util::AccentHex());
  heartChart = MakeChart(charts, "HeartChart", "#FF3B5C");
  cadenceChart = MakeChart(charts, "CadenceChart", "#35C0FF");
  const char* titles[] = {"POWER", "HEART RATE", "CADENCE"};
  // The order here fixes the index that the titles, the toggles and ShowChart share: 0 power, 1
  // heart rate, 2 cadence.
  ResultLineChart* all[] = {powerChart, heartChart, cadenceChart};
  for (int i = 0; i < 3; ++i) {
    dataCharts.push_back(all[i]->gameObject());
    auto* toggle = ResultWidgets::MakeObject(go, std::string("ChartBtn") + std::to_string(i))->AddComponent<engine::ui::Toggle>();
    toggle->onValueChanged.AddListener([this, i](bool on) {
      // Only switching on acts. The toggle that goes off is ignored, as the one going on already
      // hides the other charts.
      if (on) ShowChart(i);
    });
    chartBtnsList.push_back(toggle);
    chartTitles[i] = ResultWidgets::MakeText(all[i]->gameObject(), "Title");
    chartTitles[i]->SetText(Tr(titles[i]));
  }
  ResultLayout::ChartPage(*this);
}

void GameResultChartUI::Start() {
  // The samples are read at the first start only; a later one leaves the charts and the chosen tab
  // alone.
  if (drawn) return;
  drawn = true;
  auto& src = ResultSources::Get();
  stats_ = src.stats ? src.stats() : nullptr;
  DrawXCharts(ChartType::Power);
  DrawXCharts(ChartType::HeartRate);
  DrawXCharts(ChartType::Cadence);
  InitUI();
  ShowChart(0);
  // ShowChart(0) has just run, so the toggle is set without calling its listener, which would show
  // the chart again.
  chartBtnsList[0]->SetIsOnWithoutNotify(true);
}

ResultLineChart* GameResultChartUI::GetChartByType(ChartType type) const {
  switch (type) {
    case ChartType::Power: return powerChart;
    case ChartType::HeartRate: return heartChart;
    case ChartType::Cadence: return cadenceChart;
  }
  return nullptr;
}

// Draws one value list against the ride time. Without ride samples no list is chosen, so it logs
// an error and leaves the chart as it was. Drawing again is possible, since the old points and
// labels are cleared first.
void GameResultChartUI::DrawXCharts(ChartType type) {
  ResultLineChart* chart = GetChartByType(type);
  const std::vector<float>* list = nullptr;
  float maxValue = 0;
  if (stats_) {
    switch (type) {
      case ChartType::Power: list = &stats_->powerlst, maxValue = stats_->maxPower; break;
      case ChartType::HeartRate: list = &stats_->heartlst, maxValue = stats_->maxHeart; break;
      case ChartType::Cadence: list = &stats_->cadencelst, maxValue = stats_->maxCadence; break;
    }
  }
  if (!chart || !list) {
    engine::Log::Error("Invalid chart or data list.");
    return;
  }
  auto& labels = xLabels[static_cast<int>(type)];
  labels.clear();
  ResultChartSeries& s = *chart->series[0];
  s.points.clear();
  chart->yAxis.min = 0;
  // Leaves room above the highest value: a maximum of 250.6 gives an axis up to 270, and a ride
  // without any value still gets 0 to 20.
  chart->yAxis.max = std::floor(maxValue) + 20;
  chart->xAxis.splitNumber = 5;
  chart->xAxis.timeLabels = true;  // the ride's time along the bottom
  // The time list may be shorter than a value list on a ride cut short: draw what both hold.
  int count = static_cast<int>(std::min(list->size(), stats_->timelst.size()));
  // FindStartIndex looks at the value list alone, which may be longer than the time list. With 600
  // times, an index of 700 is cut to 600, so no time past the end is read.
  int start = std::min(ResultChartMath::FindStartIndex(*list), count);
  int step = ResultChartMath::CalculateInterval(count, start);
  float maxX = 0;
  // The ride's key point indexes go in along with the regular step, so the choice of samples can
  // take both into account.
  for (int j : ResultChartMath::SelectSamples(count, start, step, stats_->keyPointIndexes)) {
    // Milliseconds become seconds since the start sample: times of 5000 and 65000 give x = 60 for
    // the second.
    float x = static_cast<float>(stats_->timelst[j] - stats_->timelst[start]) / 1000.0f;
    s.points.push_back({x, (*list)[j]});
    labels.push_back(ResultText::Format(x, 0));
    maxX = std::max(maxX, x);
  }
  chart->xAxis.min = 0;
  // A ride with no point, or only one at x = 0, keeps an axis from 0 to 1 instead of one without
  // width.
  chart->xAxis.max = maxX > 0 ? maxX : 1;
  chart->RefreshChart();
}

void GameResultChartUI::InitUI() {
  auto& src = ResultSources::Get();
  // Without a match type source the page takes the name of a free ride.
  gameNameText->SetText(ResultText::GameName(src.matchType ? src.matchType() : MatchType::FreeRide));
  // A best over a span longer than the ride has no value: "--", as any missing figure.
  auto best = [this](AvgPowerType t) {
    float v = stats_ ? stats_->GetAvgPowerByType(t) : 0;
    return v > 0 ? ResultText::Format(v, 0) : std::string("--");
  };
  power5SecText->SetText(best(AvgPowerType::Sec5));
  power1MinText->SetText(best(AvgPowerType::Min1));
  power5MinText->SetText(best(AvgPowerType::Min5));
  power20MinText->SetText(best(AvgPowerType::Min20));
  // Comes after the four texts because GetPowerSliderValue reads them back.
  powerSlider->SetValueWithoutNotify(GetPowerSliderValue());
}

// Returns the bar's value and, in passing, recolours the four marks, so a call changes the page as
// well.
float GameResultChartUI::GetPowerSliderValue() {
  // All marks get the normal colour first; otherwise one greyed by an earlier call would stay
  // grey.
  for (int i = 0; i < 4; ++i) SetColor(i, colors[0]);
  // The bar reads the texts as shown: a best below 0.5 W reads 0, a missing one "--".
  auto shown = [](engine::ui::Text* t) { return t->text == "0" || t->text == "--" ? 0 : 1; };
  std::array<bool, 4> grey{};
  // The texts go in from the shortest span to the longest, the order of the marks, so grey[i]
  // belongs to mark i.
  float v = ResultChartMath::PowerSliderValue(
      {shown(power5SecText), shown(power1MinText), shown(power5MinText), shown(power20MinText)}, &grey);
  for (int i = 0; i < 4; ++i)
    if (grey[i]) SetColor(i, colors[1]);
  return v;
}

// An index outside 0 to 3 is ignored, and so is a mark whose image or text is null.
void GameResultChartUI::SetColor(int index, const std::string& color) {
  if (index < 0 || index > 3) return;
  engine::Color c = Util::GetColorFromString(color);
  if (nodeImages[index]) nodeImages[index]->color = c;
  if (nodeTexts[index]) nodeTexts[index]->color = c;
}

void GameResultChartUI::ShowChart(int index) {
  // Every chart is set, not just the chosen one, so at most one stays active; an index without a
  // chart hides them all.
  for (size_t i = 0; i < dataCharts.size(); ++i) dataCharts[i]->SetActive(static_cast<int>(i) == index);
}

std::string GameResultChartUI::RenderPng(int width, int height) const {
  ResultLineChart* shown = nullptr;
  // If several charts are active, as can be before ShowChart has run, the last in this list is
  // drawn. With none active the picture is the plain background.
  for (ResultLineChart* c : {powerChart, heartChart, cadenceChart})
    if (c && c->gameObject()->activeSelf()) shown = c;
  return PreviewPicture::DrawPng(width, height, [shown](engine::render::Painter& p, engine::Rect box) {
    p.FillRoundedRect(box, 0, Util::GetColorFromString("#1B1D21"));
    if (shown) shown->OnPaint(p, box);
  });
}

}  // namespace quorin
