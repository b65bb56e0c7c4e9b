// The in-ride menu over the ride: the ride's data page (figures, peak powers, the power slider,
// pedal balance and line charts of power, heart rate and cadence or stroke rate), the equipment
// page and the options page behind three tabs, with a close and an exit-ride button. The device
// buttons of the data panels open it on the equipment page.
//
//   TrainingDataUI::instance->Open(TrainingDataUIType::CyclingDataUI);
//   loop.RunFor(1);
//   data->ifText->text;     // "0.80"
//
// Main thread only.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/render/Painter.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "foundation/widgets/RingChart.h"
#include "foundation/UtilColor.h"

namespace quorin {

class SettingInterface;

enum class TrainingDataUIType { CyclingDataUI = 0, EquipmentUI = 1, OptionsUI = 2, NUll = 3 };

// A line chart drawn through the painter: a title, a custom Y range, (x, y) points of one series.
class PanelLineChart : public engine::Component, public engine::render::Paintable {
 public:
  std::string title;
  float yMin = 0, yMax = 100;
  std::vector<engine::Vector2> points;  // x seconds, y value
  std::vector<std::string> xLabels;
  engine::Color lineColor{Util::AccentColor()};
  void ClearData() { points.clear(), xLabels.clear(); }
  void AddData(float x, float y, const std::string& label) { points.push_back({x, y}), xLabels.push_back(label); }
  void OnPaint(engine::render::Painter& p, engine::Rect box) override;
};

class TrainingData : public engine::Component {
 public:
  enum class ChartType { Power = 0, HeartRate = 1, Cadence = 2, StrokeRate = 3 };

  engine::ui::Text *gameNameText = nullptr, *distanceText = nullptr, *climbText = nullptr, *tssText = nullptr,
                   *ifText = nullptr, *kcalText = nullptr, *totalTimeText = nullptr, *wkgText = nullptr,
                   *npText = nullptr, *apText = nullptr, *power5SecText = nullptr, *power1MinText = nullptr,
                   *power5MinText = nullptr, *power20MinText = nullptr, *leftPowerText = nullptr,
                   *rightPowerText = nullptr;
  engine::GameObject *otherObj = nullptr, *musicObj = nullptr, *powerDistribution = nullptr;
  engine::ui::Slider* powerSlider = nullptr;
  std::array<engine::ui::Image*, 4> nodeImages{};
  std::array<engine::ui::Text*, 4> nodeTexts{};
  std::array<std::string, 2> colors{Util::AccentHex(), "#6B6F75"};
  PanelLineChart *powerChart = nullptr, *heartChart = nullptr, *cadenceChart = nullptr;
  // The pedal balance block's rings: each pedal's peak power phase.
  RingChart *leftPowerRingChart = nullptr, *rightPowerRingChart = nullptr;
  float timer = 0;
  // The ride's name as the activity shows it (none: the mode's default name).
  std::function<std::string()> gameName;

  void Awake() override;
  void OnEnable() override;
  void Update() override;

  // Refreshes every figure.
  void InitUI();
  // Draws one chart from the ride samples (about 50 points plus the key points).
  void DrawLineChart(ChartType type);
  // The slider value of the peak powers reached so far; colours the nodes.
  float GetPowerSliderValue();
  // The pedal balance block (with pedal analysis only): each ring's arc from its pedal's peak
  // phase, and each pedal's share of the power now from the balance.
  void UpdatePawerRingChart();

  // The plotted sample indexes of a series: every step-th sample from the first above 0, with
  // the key points in between, in order (public for the benchmarks and tests).
  static std::vector<int> PlotIndexes(const std::vector<float>& values, const std::vector<int>& keyPoints);

 private:
  bool Rowing() const;
};

class TrainingDataUI : public engine::Component {
 public:
  // The panel's sorting order: over the ride's bar and panels, under its settings and dialogs.
  static constexpr int kSortingOrder = 75;
  static TrainingDataUI* instance;
  TrainingDataUIType pageType = TrainingDataUIType::CyclingDataUI;
  std::array<engine::GameObject*, 3> pages{};
  std::array<engine::ui::Button*, 3> togglesList{};
  engine::ui::Button *closeBtn = nullptr, *exitBtn = nullptr, *shareBtn = nullptr;
  engine::GameObject* shareImg = nullptr;  // shown while the page is captured
  std::string shareFile;                   // the last captured picture
  engine::ui::Text* labelText = nullptr;
  TrainingData* data = nullptr;
  engine::ui::Text* equipmentText = nullptr;
  // The options page's content (the settings pages build it and return its settings tab);
  // none: the page stays empty.
  static inline std::function<SettingInterface*(engine::GameObject* page)> buildOptionsPage;
  // The settings tab the options page holds (nullptr when none was built).
  SettingInterface* systemSettingsUI = nullptr;
  // The options page's line that says its last save did not go through (hidden otherwise).
  engine::ui::Text* saveFailedText = nullptr;
  // The equipment page's device page (the device pages build it) and its leave step: true when
  // it opened a choice that ends with `done` (the menu then closes from there).
  static inline std::function<void(engine::GameObject* page)> buildEquipmentPage;
  static inline std::function<bool(std::function<void()> done)> leaveEquipmentPage;
  // Starts the quit request of the ride (none: the display's quit flow).
  std::function<void()> startToQuit;

  engine::ui::Text* exitText = nullptr;
  void Awake() override;
  // Over a ride whose result page came up the panel closes: the result stands alone.
  void LateUpdate() override;
  void OnEnable() override;
  void OnDestroy() override;
  // Shows the menu on the page `k` (the tab is switched on).
  void Open(TrainingDataUIType k);
  // Switches to page `k` (leaving the equipment page settles the power source).
  void SwitchTab(TrainingDataUIType k);
  void ShowPage(TrainingDataUIType k);
  // Settles the power source when the equipment page is left; `closing` also hides the menu.
  void OnEquipmentBackEvent(bool closing);
  void Close();
  void ExitRide();
  // Captures the data page into a PNG and hands it to the phone's share sheet.
  void StartTakeScreenshot();
  // Hands `path` to the share sheet when the file exists; false otherwise.
  bool Share(const std::string& path);

 private:
  // Leaving the options page: changed settings are saved; `saved` runs once they are (at once
  // when nothing changed). A failed save says so on the page and `saved` does not run.
  void SaveOptionsIfChanged(std::function<void()> saved = {});
  // Closes the menu onto its data page.
  void HideOnDataPage();
  void RefreshEquipment();
  void ShowShareButton();
  engine::Task<void> Capture();
};

}  // namespace quorin
