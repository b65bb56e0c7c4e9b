/*
 * Shows the menu over the ride: a page of figures, peaks and charts, a device list and an options
 * page, with buttons to share and to exit. TrainingDataUI owns the pages and keeps the current one
 * in pageType; SwitchTab and Close carry out what leaving a page needs, while ShowPage swaps what
 * is visible. TrainingData reads the ride driver's statistics, refreshing its figures about once a
 * second and its charts when it is enabled. Saving options and taking the share picture can
 * outlast the call that starts them, so the rest of their work sits in callbacks and a coroutine.
 */
#include "ride/hud/panels/TrainingDataUI.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/ui/Canvas.h"
#include "foundation/PageGround.h"
#include "ride/hud/GameUIControl.h"
#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/media/ScreenCapture.h"
#include "engine/plugins/NativePlugin.h"
#include "engine/plugins/system/SimSystem.h"
#include "engine/storage/Paths.h"
#include "engine/ui/RectTransform.h"
#include "net/http/Telemetry.h"
#include "foundation/UtilColor.h"
#include "foundation/UtilText.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/RideQuit.h"
#include "ride/hud/panels/PanelKit.h"
#include "shell/GameController.h"
#include "ride/hud/GameUIControl.h"
#include "shell/RideModeUtil.h"
#include "settings/SettingInterface.h"
#include "engine/text/Texts.h"

namespace quorin {

namespace {
using M = MatchType;
using engine::ui::Text;
using engine::ui::TextAnchor;

bool RowingMode(M m) { return m == M::FreeRow || m == M::RowMusicWorkout || m == M::RowerRoomMatch; }
// A music free ride counts only while duringMusicFreeRide returns true. Without the UI or the hook
// it keeps the ordinary figures.
bool MusicFigures(M m) {
  if (m == M::MusicWorkout || m == M::MusicTeam || m == M::MusicMatch) return true;
  auto* ui = GameUIControl::instance;
  return m == M::MusicFreeRide && ui && ui->duringMusicFreeRide && ui->duringMusicFreeRide();
}
// "0.0"-style figure, or "--" when it is 0.
std::string OrDash(double v, int decimals) { return v == 0 ? "--" : panels::Fixed(v, decimals); }

// A caption and its value below it.
Text* Figure(engine::GameObject* parent, const std::string& name, const std::string& key, float x, float y) {
  auto* caption = panels::MakeText(parent, name + "Caption", {x, y}, {200, 26}, 18, TextAnchor::MiddleLeft);
  caption->text = panels::Tr(key, key);
  caption->color = {0.6f, 0.62f, 0.66f, 1};
  return panels::MakeText(parent, name, {x, y + 26}, {200, 40}, 30, TextAnchor::MiddleLeft);
}
}  // namespace



// --- line chart --------------------------------------------------------------------------------

void PanelLineChart::OnPaint(engine::render::Painter& p, engine::Rect box) {
  p.FillRoundedRect(box, 8, {0.1f, 0.11f, 0.13f, 0.9f});
  p.Text(title, {box.x + 10, box.y + 4, box.width - 20, 22}, {.size = 16, .color = {0.8f, 0.8f, 0.85f, 1}});
  // One point makes no line, and the two range checks keep the divisions below away from zero. The
  // x range is taken from the first and last points, so points have to be added in ascending x.
  if (points.size() < 2 || yMax <= yMin) return;
  float x0 = points.front().x, x1 = points.back().x;
  if (x1 <= x0) return;
  engine::Rect plot{box.x + 10, box.y + 30, box.width - 20, box.height - 40};
  std::vector<engine::Vector2> line;
  line.reserve(points.size());
  for (auto& pt : points) {
    // Values outside yMin to yMax are held at the plot's edge. Screen y grows downwards, hence 1 -
    // fy: with a range of 0 to 220, a value of 55 gives fy 0.25 and lies three quarters of the way
    // down.
    float fx = (pt.x - x0) / (x1 - x0), fy = std::clamp((pt.y - yMin) / (yMax - yMin), 0.0f, 1.0f);
    line.push_back({plot.x + fx * plot.width, plot.y + (1 - fy) * plot.height});
  }
  p.Polyline(line, lineColor, 2);
}

// --- data page --------------------------------------------------------------------------------------

bool TrainingData::Rowing() const { return RowingMode(panels::Mode()); }

void TrainingData::Awake() {
  auto* go = gameObject();
  otherObj = panels::MakeNode(go, "OtherObj", {0, 0}, {0, 0}, {900, 260});
  gameNameText = panels::MakeText(otherObj, "GameNameText", {20, 0}, {860, 40}, 28, TextAnchor::MiddleLeft);
  distanceText = Figure(otherObj, "DistanceText", "Distance(km)", 20, 50);
  climbText = Figure(otherObj, "ClimbText", "Climb(m)", 240, 50);
  totalTimeText = Figure(otherObj, "TotalTimeText", "Time", 460, 50);
  kcalText = Figure(otherObj, "KcalText", "Calories(kcal)", 680, 50);
  npText = Figure(otherObj, "NpText", "NP", 20, 130);
  apText = Figure(otherObj, "ApText", "Avg Power", 240, 130);
  ifText = Figure(otherObj, "IfText", "IF", 460, 130);
  tssText = Figure(otherObj, "TssText", "TSS", 680, 130);
  wkgText = Figure(otherObj, "WkgText", "W/kg", 20, 200);
  musicObj = panels::MakeNode(go, "MusicObj", {0, 0}, {0, 0}, {900, 260});
  musicObj->SetActive(false);
  // The peaks hang beside OtherObj and MusicObj, not inside either, so they stay visible when
  // InitUI swaps those two.
  auto* peaks = panels::MakeNode(go, "Peaks", {0, 0}, {0, 280}, {900, 120});
  power5SecText = Figure(peaks, "Power5SecText", "5s", 20, 0);
  power1MinText = Figure(peaks, "Power1MinText", "1min", 240, 0);
  power5MinText = Figure(peaks, "Power5MinText", "5min", 460, 0);
  power20MinText = Figure(peaks, "Power20MinText", "20min", 680, 0);
  auto* slider = panels::MakeNode(peaks, "PowerSlider", {0, 0}, {20, 80}, {860, 8});
  powerSlider = slider->AddComponent<engine::ui::Slider>();
  // Where each node sits along the slider, as a fraction of its 860 width. These must equal the
  // values GetPowerSliderValue returns, or the bar would stop beside a node instead of at it: the
  // 5min node is placed at 20 + 860 * 0.328 = 302.08, which is where a slider value of 0.328 ends.
  const float nodeAt[4] = {0, 0.038f, 0.328f, 0.681f};
  for (int i = 0; i < 4; ++i) {
    nodeImages[i] = panels::MakeBox(peaks, "Node" + std::to_string(i), {20 + 860 * nodeAt[i], 76}, {16, 16},
                                    engine::Color::White())->GetComponent<engine::ui::Image>();
    nodeTexts[i] = panels::MakeText(peaks, "NodeText" + std::to_string(i), {10 + 860 * nodeAt[i], 94}, {60, 20}, 14);
  }
  powerDistribution = panels::MakeNode(go, "PowerDistribution", {0, 0}, {0, 410}, {900, 40});
  auto ring = [&](const std::string& name, float x) {
    return panels::MakeNode(powerDistribution, name, {0, 0}, {x, 0}, {40, 40})->AddComponent<RingChart>();
  };
  leftPowerRingChart = ring("LeftPowerRingChart", 20);
  leftPowerText = panels::MakeText(powerDistribution, "LeftPowerText", {70, 0}, {160, 40}, 24);
  rightPowerRingChart = ring("RightPowerRingChart", 460);
  rightPowerText = panels::MakeText(powerDistribution, "RightPowerText", {510, 0}, {160, 40}, 24);
  auto chart = [&](const std::string& name, float y) {
    auto* n = panels::MakeNode(go, name, {0, 0}, {20, y}, {860, 130});
    return n->AddComponent<PanelLineChart>();
  };
  // Three charts one under the other, the last ending above the panel's foot.
  powerChart = chart("PowerChart", 460);
  heartChart = chart("HeartChart", 600);
  cadenceChart = chart("CadenceChart", 740);
  powerChart->title = Tr("POWER");
  // A rower reuses the same chart objects: heartChart holds the stroke rate and cadenceChart the
  // heart rate. DrawLineChart makes the matching choice, so the two places must change together.
  if (Rowing()) {
    heartChart->title = Tr("STROKE RATE");
    cadenceChart->title = Tr("HEART RATE");
  } else {
    heartChart->title = Tr("HEART RATE");
    cadenceChart->title = Tr("CADENCE");
  }
}

// Fills the figures at once instead of waiting for the first second to pass. The charts are drawn
// here and not in Update, so they show each series as it stood when the page was enabled.
void TrainingData::OnEnable() {
  timer = 0;
  InitUI();
  DrawLineChart(ChartType::Power);
  if (Rowing()) {
    DrawLineChart(ChartType::StrokeRate);
    DrawLineChart(ChartType::HeartRate);
  } else {
    DrawLineChart(ChartType::HeartRate);
    DrawLineChart(ChartType::Cadence);
  }
  bool analysis = BLEBridge::manager && BLEBridge::manager->IsShowCyclingAnalysis();
  engine::SetActiveFast(powerDistribution, analysis);
}

void TrainingData::Update() {
  timer += static_cast<float>(engine::MainLoop::Get().DeltaTime());
  if (timer < 1) return;
  // Subtracting instead of zeroing keeps the remainder: 1.02 s leaves 0.02 s, so the refreshes do
  // not drift. After a 3.5 s frame there is one refresh now and one in each of the next two
  // frames.
  timer -= 1;
  InitUI();
}

void TrainingData::InitUI() {
  auto* bm = panels::Ride();
  // Without a ride driver the texts keep what they last showed.
  if (!bm) return;
  RidingStatusData& s = bm->statsData;
  M mode = panels::Mode();
  auto* gc = GameController::manager;
  if (gameName) gameNameText->text = gameName();
  else if (gc) gameNameText->text = Util::GetGameName(mode, gc->rideSelections);
  // A best the ride did not reach reads "--" (the bar below reads it as none).
  auto peak = [&](AvgPowerType t) {
    float v = s.GetAvgPowerByType(t);
    return v > 0 ? panels::Fixed(v, 0) : std::string("--");
  };
  power5SecText->text = peak(AvgPowerType::Sec5);
  power1MinText->text = peak(AvgPowerType::Min1);
  power5MinText->text = peak(AvgPowerType::Min5);
  power20MinText->text = peak(AvgPowerType::Min20);
  // The slider value is worked out from the four peak texts, so this must come after they are
  // written.
  powerSlider->SetValue(GetPowerSliderValue());
  UpdatePawerRingChart();
  bool music = MusicFigures(mode);
  engine::SetActiveFast(musicObj, music);
  engine::SetActiveFast(otherObj, !music);
  MBike* me = bm->primaryBike;
  if (!music && me) {
    // The game controller's user is taken when it has an id, otherwise the ride driver's own. The
    // weight below follows the same choice, which keeps both figures on one user.
    float ftp = gc && gc->userInfo.id ? gc->userInfo.FTP : bm->user.FTP;
    float np = s.NP;
    // Without an FTP the intensity and the training stress have no value.
    double intensity = ftp > 0 ? np / ftp : 0;
    // The 36 is 3600 seconds an hour divided by 100 for the usual scale. A riding time of 3600 at
    // NP 200 with FTP 250 has an intensity of 0.8 and gives 3600 * 200 * 0.8 / (250 * 36) = 64.
    double tss = ftp > 0 ? me->RidingTime() * np * intensity / (ftp * 36.0) : 0;
    distanceText->text = OrDash(s.AccumulateDistance() / 1000.0, 1);
    climbText->text = OrDash(s.totalElevation, 1);
    tssText->text = OrDash(tss, 2);
    ifText->text = OrDash(intensity, 2);
    float weight = gc && gc->userInfo.id ? gc->userInfo.weight : bm->user.weight;
    float avg = s.AvgPower(false);
    // A weight of 0 has no power-to-weight figure.
    wkgText->text = avg == 0 || weight <= 0 ? "--" : panels::Fixed(avg / weight, 1);
    npText->text = OrDash(np, 1);
    apText->text = OrDash(avg, 1);
  }
  kcalText->text = s.IsShowCalorieNumber() ? panels::Fixed(s.calorie, 1) : "--";
  float total = bm->startRidingTime != 0 ? s.GetTotalTime() : s.ctx.lastRacingTime;
  totalTimeText->text = Util::SecondToStringWithFormat(total, "h:m:s");
}

// Draws each pedal's power phase as an arc and splits the bike's current power between left and
// right. It leaves early under the same condition that makes OnEnable hide these charts.
void TrainingData::UpdatePawerRingChart() {
  auto* hub = BLEBridge::manager;
  if (!hub || !hub->IsShowCyclingAnalysis()) return;
  const BLEBridge::PowerPhase phase = hub->GetPowerPhase();
  const BLEBridge::PowerData pedals = hub->GetPowerData();
  auto arc = [](RingChart* ring, uint32_t start, uint32_t end) {
    ring->ClearData();
    ring->startAngle = static_cast<float>(start);
    // A phase that ends before it starts (or within 2 degrees) shows a sliver.
    const int64_t d = static_cast<int64_t>(end) - static_cast<int64_t>(start);
    // The angles are unsigned, so the difference is taken in signed 64 bits: from 350 to 10 it is
    // -340 and becomes the sliver, where an unsigned subtraction would wrap to a huge value.
    ring->value = d < 2 ? 1.0f : static_cast<float>(d);
    ring->max = 360;
  };
  arc(leftPowerRingChart, phase.leftStartPeakAngle, phase.leftEndPeakAngle);
  arc(rightPowerRingChart, phase.rightStartPeakAngle, phase.rightEndPeakAngle);
  // The power now: what the ride took from the devices this second.
  auto* bm = panels::Ride();
  const float power = bm && bm->primaryBike ? std::max(0.0f, bm->primaryBike->Power()) : 0.0f;
  // The balance byte holds 128 plus the right pedal's percent.
  const uint32_t b = pedals.LeftRightBalance;
  // 228 - b is the left pedal's percent. A byte of 176 means 48 percent right and 52 left, so a
  // power of 250 splits into 130 and 120. A byte outside 128 to 228 carries no usable split, and
  // all the power is shown on the left.
  const float share = b >= 128 && b <= 228 ? static_cast<float>(228 - b) : 100.0f;
  const float left = power * share / 100;
  leftPowerText->text = left > 0 ? panels::Fixed(left, 0) : "0";
  const float right = std::trunc(power - left);
  rightPowerText->text = right >= 1 ? panels::Fixed(right, 0) : "0";
}

// Reads the peaks back from their texts, where atof turns "--" into 0, and colours the nodes to
// match. The tests run from the longest peak to the shortest, so the shortest missing one has the
// last word: with 5s and 1min present but 5min and 20min missing, value goes to 0.681 and then
// 0.328, and the bar ends at the 5min node.
float TrainingData::GetPowerSliderValue() {
  engine::Color reached = Util::GetColorFromString(colors[0]), ahead = Util::GetColorFromString(colors[1]);
  for (int i = 0; i < 4; ++i) nodeImages[i]->color = nodeTexts[i]->color = reached;
  float value = 1;
  auto zero = [](Text* t) { return std::atof(t->text.c_str()) == 0; };
  auto mark = [&](int i) { nodeImages[i]->color = nodeTexts[i]->color = ahead; };
  if (zero(power20MinText)) mark(3), value = 0.681f;
  if (zero(power5MinText)) mark(2), value = 0.328f;
  if (zero(power1MinText)) mark(1), value = 0.038f;
  if (zero(power5SecText)) mark(0), value = 0;
  return value;
}

// Picks which samples to plot, starting the thinning at the first value above zero. Key points are
// merged in between so that thinning does not drop them; keyPoints must be ascending for the
// result to stay in order. An empty series, or one with nothing above zero, gives an empty list.
std::vector<int> TrainingData::PlotIndexes(const std::vector<float>& values, const std::vector<int>& keyPoints) {
  std::vector<int> out;
  int count = static_cast<int>(values.size());
  int start = 0;
  while (start < count && !(values[start] > 0)) ++start;
  if (start >= count) return out;
  // Aims at about 50 samples. With 230 values and start at 20 the step is 210 / 50 = 4, which
  // gives 53 samples. Below 100 remaining values the step is 1 and every one is kept.
  int step = std::max(1, (count - start) / 50);
  size_t k = 0;
  for (int i = start; i < count; i += step) {
    while (k < keyPoints.size() && keyPoints[k] < i) {
      if (keyPoints[k] >= 0 && keyPoints[k] < count) out.push_back(keyPoints[k]);
      ++k;
    }
    out.push_back(i);
  }
  return out;
}

void TrainingData::DrawLineChart(ChartType type) {
  auto* bm = panels::Ride();
  bool rowing = Rowing();
  PanelLineChart* chart = nullptr;
  const std::vector<float>* series = nullptr;
  float top = 0;
  if (bm) {
    RidingStatusData& s = bm->statsData;
    switch (type) {
      // The headroom of 20 keeps the highest value off the chart's top edge: a maximum of 312.6
      // gives a top of 332. Stroke rate uses a fixed top of 100 instead.
      case ChartType::Power: chart = powerChart, series = &s.powerlst, top = std::trunc(s.maxPower) + 20; break;
      case ChartType::HeartRate:
        chart = rowing ? cadenceChart : heartChart, series = &s.heartlst, top = std::trunc(s.maxHeart) + 20;
        break;
      case ChartType::Cadence:
        chart = cadenceChart, series = &s.cadencelst, top = std::trunc(s.maxCadence) + 20;
        break;
      case ChartType::StrokeRate: chart = rowing ? heartChart : cadenceChart, series = &s.strokeRatelst, top = 100; break;
    }
  }
  if (!chart || !series) {
    engine::Log::Error("Invalid chart or data list.");
    return;
  }
  // Cleared before the check for an empty list, so a series with nothing to plot leaves an empty
  // chart and not the line from an earlier opening.
  chart->ClearData();
  chart->yMin = 0;
  chart->yMax = top;
  const auto& times = bm->statsData.TimeList();
  std::vector<int> idx = PlotIndexes(*series, bm->statsData.keyPointIndexes);
  if (idx.empty()) return;
  int start = 0;
  while (start < static_cast<int>(series->size()) && !((*series)[start] > 0)) ++start;
  auto timeOf = [&](int i) { return i < static_cast<int>(times.size()) ? times[i] : 0; };
  for (int i : idx) {
    // The x axis is seconds since the first value above zero, from times in milliseconds: a sample
    // at 65000 with the start at 5000 lands at 60.
    float x = static_cast<float>(timeOf(i) - timeOf(start)) / 1000.0f;
    chart->AddData(x, (*series)[i], panels::Fixed(x, 0));
  }
}

// --- the menu ------------------------------------------------------------------------------------

TrainingDataUI* TrainingDataUI::instance = nullptr;

void TrainingDataUI::Awake() {
  instance = this;
  auto* go = gameObject();
  // Over the ride as a dialog: above the ride's bar and panels, the ride dimmed around it.
  auto* canvas = go->AddComponent<engine::ui::Canvas>();
  canvas->overrideSorting = true;
  canvas->sortingOrder = kSortingOrder;
  PageGround::MakeShade(go, 0.6f);
  auto* panel = panels::MakeNode(go, "Panel", {0.5f, 0.5f}, {0, 0}, {940, 1000});
  panels::MakeBox(panel, "Background", {0, 0}, {940, 1000}, {0.04f, 0.05f, 0.06f, 0.94f});
  labelText = panels::MakeText(panel, "LabelText", {20, 10}, {400, 40}, 30, TextAnchor::MiddleLeft);
  labelText->text = Tr("Riding Data");
  const char* tabs[3] = {"Data", "Equipment", "Options"};
  // The tabs' captions ("Equipment" lists the connected devices).
  const char* captions[3] = {"Data", "Equipment (devices)", "Options"};
  for (int i = 0; i < 3; ++i) {
    auto* tab = panels::MakeNode(panel, std::string("Tab") + tabs[i], {0, 0}, {20 + 160.0f * i, 60}, {150, 40});
    tab->AddComponent<engine::ui::Image>()->color = {1, 1, 1, 0.12f};
    panels::MakeText(tab, "Label", {0, 0}, {150, 40}, 20)->text = Tr(captions[i]);
    togglesList[i] = tab->AddComponent<engine::ui::Button>();
    // The tab's number is cast straight to the page type, and ShowPage uses the type as an index
    // into pages. The order of the tabs, the pages and the enum values must therefore agree.
    togglesList[i]->onClick.AddListener([this, i] { SwitchTab(static_cast<TrainingDataUIType>(i)); });
    pages[i] = panels::MakeNode(panel, std::string(tabs[i]) + "Page", {0, 0}, {0, 110}, {940, 890});
  }
  data = pages[0]->AddComponent<TrainingData>();
  equipmentText = panels::MakeText(pages[1], "EquipmentText", {20, 0}, {900, 400}, 22, TextAnchor::UpperLeft);
  equipmentText->wrap = true;
  // The options page is optional: with systemSettingsUI null, SaveOptionsIfChanged has nothing to
  // save and goes straight to its callback.
  if (buildOptionsPage) systemSettingsUI = buildOptionsPage(pages[2]);
  // In the tab row beside the tabs, whichever page is shown: a save that fails as the rider
  // leaves the options page is told on the page the rider went to.
  saveFailedText = panels::MakeText(panel, "SaveFailedText", {500, 60}, {420, 40}, 22, TextAnchor::MiddleRight);
  saveFailedText->color = Util::AccentColor();
  saveFailedText->gameObject()->SetActive(false);
  if (buildEquipmentPage) buildEquipmentPage(pages[1]);
  engine::ui::Text* label = nullptr;
  auto button = [&](const std::string& name, const std::string& key, float x) {
    auto* b = panels::MakeNode(panel, name, {0, 0}, {x, 10}, {160, 40});
    b->AddComponent<engine::ui::Image>()->color = {1, 1, 1, 0.12f};
    label = panels::MakeText(b, "Label", {0, 0}, {160, 40}, 20);
    label->text = panels::Tr(key, key);
    return b->AddComponent<engine::ui::Button>();
  };
  closeBtn = button("CloseBtn", "Close", 760);
  exitBtn = button("ExitBtn", "Exit Ride", 590);
  // Each call of button overwrites label, so the exit caption has to be picked up before the share
  // button is made.
  exitText = label;
  shareBtn = button("ShareBtn", "Share", 420);
  shareBtn->onClick.AddListener([this] { StartTakeScreenshot(); });
  shareImg = panels::MakeNode(panel, "ShareImg", {0, 0}, {0, 0}, {940, 1000});
  shareImg->SetActive(false);
  closeBtn->onClick.AddListener([this] { Close(); });
  exitBtn->onClick.AddListener([this] { ExitRide(); });
  // Comes last because ShowPage switches the exit and share buttons, which do not exist earlier in
  // this method.
  ShowPage(TrainingDataUIType::CyclingDataUI);
}

void TrainingDataUI::LateUpdate() {
  // Hides the menu once the game result is up. The options page is left standing, since hiding it
  // this way would skip the save that leaving it performs.
  if (GameUIControl::instance && GameUIControl::instance->isShowGameResult && pageType != TrainingDataUIType::OptionsUI)
    gameObject()->SetActive(false);
}

void TrainingDataUI::OnEnable() {
  // The captions of the machine: a rower's data and exit, else the ride's.
  bool rower = BLEBridge::manager && BLEBridge::manager->connectMode() == ConnectMode::Rower;
  // The null checks let this run before Awake has made the texts and buttons.
  if (labelText) labelText->text = rower ? Tr("Data") : Tr("Riding Data");
  if (exitText) exitText->text = rower ? Tr("Exit") : Tr("Exit Ride");
  if (shareBtn) ShowShareButton();
}

void TrainingDataUI::OnDestroy() {
  // Cleared only if it still points here, so destroying an old menu does not unregister a newer
  // one that has taken its place.
  if (instance == this) instance = nullptr;
}

void TrainingDataUI::Open(TrainingDataUIType k) {
  // Activated first, since SwitchTab looks at activeInHierarchy to tell whether the wanted page is
  // already on show.
  gameObject()->SetActive(true);
  SwitchTab(k);
}

// Runs the leaving steps of the current page and then shows k, which must be one of the three
// pages because it indexes the array. The new page does not wait for an options save; if that
// fails, the message appears in the tab row.
void TrainingDataUI::SwitchTab(TrainingDataUIType k) {
  if (k == pageType && pages[static_cast<int>(k)]->activeInHierarchy()) return;
  if (pageType == TrainingDataUIType::EquipmentUI && k != pageType) OnEquipmentBackEvent(false);
  if (pageType == TrainingDataUIType::OptionsUI && k != pageType) SaveOptionsIfChanged();
  ShowPage(k);
}

// Runs saved at once when there is nothing to save, otherwise only after the save has succeeded.
// On failure saved is not called, so a caller that closes the menu in it leaves the menu open with
// the message showing. A message from an earlier attempt is hidden before the new one starts.
void TrainingDataUI::SaveOptionsIfChanged(std::function<void()> saved) {
  if (!systemSettingsUI || !systemSettingsUI->IsAnythingChanged()) {
    if (saved) saved();
    return;
  }
  // The menu may be closed or destroyed before the save answers.
  std::weak_ptr<engine::GameObject> self = gameObject()->Handle();
  auto standing = [self] {
    auto s = self.lock();
    // The handle can still be held elsewhere after the object was destroyed, so both the lock and
    // the flag are tested. Both callbacks ask this before they touch the menu, since this and
    // whatever saved captured may be gone by then.
    return s && !s->destroyed();
  };
  engine::SetActiveFast(saveFailedText ? saveFailedText->gameObject() : nullptr, false);
  systemSettingsUI->SaveSettingsThen(
      [standing, saved] {
        if (standing() && saved) saved();
      },
      [this, standing](const std::string& why) {
        if (!standing()) return;
        engine::Log::Warning("[HUD] the options were not saved: ", why);
        if (!saveFailedText) return;
        saveFailedText->text = Tr("Save failed, please try again");
        engine::SetActiveFast(saveFailedText->gameObject(), true);
      });
}

// The page is reset before hiding, so the next opening starts from the data page and SwitchTab
// does not run the leaving steps of a page that was already left.
void TrainingDataUI::HideOnDataPage() {
  ShowPage(TrainingDataUIType::CyclingDataUI);
  gameObject()->SetActive(false);
}

// Changes what is visible and records it in pageType, but runs no leaving steps; those belong to
// SwitchTab, Close and ExitRide. The device list is rebuilt each time its page is shown here.
void TrainingDataUI::ShowPage(TrainingDataUIType k) {
  engine::Log::Info("show page type is ", static_cast<int>(k));
  pageType = k;
  for (int i = 0; i < 3; ++i) engine::SetActiveFast(pages[i], i == static_cast<int>(k));
  engine::SetActiveFast(exitBtn->gameObject(), true);
  ShowShareButton();
  if (k == TrainingDataUIType::EquipmentUI) RefreshEquipment();
}

void TrainingDataUI::ShowShareButton() {
  bool rower = BLEBridge::manager && BLEBridge::manager->connectMode() == ConnectMode::Rower;
  engine::SetActiveFast(shareBtn->gameObject(), pageType == TrainingDataUIType::CyclingDataUI && !rower);
}

// Reports the click, then hides both buttons until Capture has finished. With the share button
// gone, a second tap cannot start another capture in the meantime.
void TrainingDataUI::StartTakeScreenshot() {
  bool spinning = BLEBridge::manager && BLEBridge::manager->connectMode() == ConnectMode::SpinningBike;
  nlohmann::json body = {{"id", Telemetry::GetShareBehaviorId()}, {"type", Util::GetGameType(spinning, panels::Mode())}};
  Telemetry::SendButtonClickEvent("TrainingDataUI", "shareBtn", body.dump());
  engine::SetActiveFast(shareBtn->gameObject(), false);
  engine::SetActiveFast(exitBtn->gameObject(), false);
  shareImg->SetActive(true);
  StartCoroutine(Capture());
}

engine::Task<void> TrainingDataUI::Capture() {
  // The frame after the buttons went: the data page as the screen shows it.
  co_await engine::WaitFrames{1};
  engine::Image screen = engine::ScreenCapture::CaptureScreenshotAsImage();
  engine::Rect area = engine::ui::RectTransform::WorldRectOf(pages[0]);
  int x0 = std::max(0, static_cast<int>(area.x)), y0 = std::max(0, static_cast<int>(area.y));
  // The page's rectangle is cut to what the screen holds: at x 500 with a width of 940 on a 1280
  // wide screen, w is 780. A page lying wholly past the right or bottom edge gives a size of 0 or
  // less, and then nothing is saved or shared.
  int w = std::min(screen.width() - x0, static_cast<int>(area.width));
  int h = std::min(screen.height() - y0, static_cast<int>(area.height));
  shareImg->SetActive(false);
  if (w > 0 && h > 0) {
    engine::Image cut(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) cut.SetPixel(x, y, screen.GetPixel(x0 + x, y0 + y));
    auto folder = std::filesystem::path(engine::Paths::PersistentDataPath()) / "share";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string path = (folder / "TrainingData.png").string();
    if (cut.SaveFile(path) == engine::ImageError::None) {
      shareFile = path;
      Share(path);
    } else {
      engine::Log::Warning("[HUD] the data page could not be saved for sharing");
    }
  }
  // Reached whether or not the picture was saved, so the buttons come back after a failure too.
  // The share button goes through ShowShareButton because the rider may have changed page during
  // the wait.
  ShowShareButton();
  engine::SetActiveFast(exitBtn->gameObject(), true);
}

// Returns false only when the file is not there. A share that was cancelled or failed still
// returns true, so the result says that sharing was offered, not that it was completed.
bool TrainingDataUI::Share(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return false;
  engine::PluginObject system(engine::SimSystem::kClassName);
  const std::string answer = system.CallString("shareFile", {path, std::string("TrainingData")});
  // Only a completed share is counted, with the app the rider shared to.
  auto reply = nlohmann::json::parse(answer, nullptr, false);
  // The parse is told not to throw, so an unreadable answer arrives as a discarded value. That is
  // not an object and counts as not shared.
  if (!reply.is_object() || reply.value("result", "") != "shared") {
    engine::Log::Info("[HUD] the data page was not shared");
    return true;
  }
  nlohmann::json body = {{"ui", "TrainingDataUI"}, {"channel", reply.value("target", "")}};
  Telemetry::SendButtonClickEvent("NSShareResultCallback", "OnShareCompleted", body.dump());
  return true;
}

void TrainingDataUI::RefreshEquipment() {
  std::string lines;
  auto* hub = BLEBridge::manager;
  // Indexed by the device type's number, so the order must follow those numbers and there must be
  // at least kBLETypeCount names.
  const char* names[] = {"Trainer", "Power Meter", "Speed Sensor", "Cadence Sensor", "Heart Rate", "Spinning Bike",
                         "Rower", "Shifter"};
  for (int t = 0; hub && t < kBLETypeCount; ++t) {
    auto d = hub->GetDeviceInfoByType(t);
    if (!d) continue;
    // A device without a name is listed by its UUID. The star marks the default power device.
    lines += panels::Tr(names[t], names[t]) + ": " + (d->Name.empty() ? d->UUID : d->Name) +
             (d->connectStatus == 1 ? "" : " (" + Tr("Device no signal") + ")") +
             (hub->defaultPowerDevice == t ? "  *" : "") + "\n";
  }
  // Covers both having no device bridge and having no device in any slot.
  equipmentText->text = lines.empty() ? Tr("Device Disconnected") : lines;
}

// Runs when the device page is left, either for another tab or, with closing true, to close the
// menu. If leaveEquipmentPage returns true it has taken the leaving over and is expected to call
// finish, which does the closing part. Otherwise the default power source is settled here: a
// spinning bike is chosen if present, and on other machines a source is chosen only when it is the
// single candidate. The connected devices are then stored.
void TrainingDataUI::OnEquipmentBackEvent(bool closing) {
  if (leaveEquipmentPage) {
    auto finish = [this, closing] {
      if (!closing) return;
      pageType = TrainingDataUIType::CyclingDataUI;
      ShowPage(TrainingDataUIType::CyclingDataUI);
      gameObject()->SetActive(false);
    };
    if (leaveEquipmentPage(finish)) return;
  }
  auto* hub = BLEBridge::manager;
  TrainingDataUIType next = TrainingDataUIType::CyclingDataUI;
  if (hub) {
    if (hub->connectMode() == ConnectMode::SpinningBike) {
      if (hub->GetDeviceInfoByType(BLEType::SpinningBike)) hub->SetDefaultPowerDevice(ToInt(BLEType::SpinningBike));
      next = TrainingDataUIType::NUll;
    } else {
      int type = 0;
      int count = hub->GetDefaultDeviceCountAndType(type);
      // With several sources the rider keeps the chosen one (the power source panel is the
      // device pages' own).
      if (count == 1) hub->SetDefaultPowerDevice(type);
    }
    hub->StoreConnectedDevice();
  }
  if (closing) {
    pageType = next;
    ShowPage(TrainingDataUIType::CyclingDataUI);
    gameObject()->SetActive(false);
  }
}

// What closing means depends on the page. The device page settles its power source first, and the
// options page waits for its save. The data page has nothing to finish and just hides.
void TrainingDataUI::Close() {
  switch (pageType) {
    case TrainingDataUIType::EquipmentUI: OnEquipmentBackEvent(true); return;
    case TrainingDataUIType::OptionsUI:
      // The menu stays on the page until the save has answered: a failed save says so there.
      SaveOptionsIfChanged([this] { HideOnDataPage(); });
      return;
    case TrainingDataUIType::CyclingDataUI: gameObject()->SetActive(false); return;
    case TrainingDataUIType::NUll: return;
  }
}

// With unchanged options SaveOptionsIfChanged calls back immediately, so the menu is hidden before
// the quit request. With changed ones the request may overtake the save.
void TrainingDataUI::ExitRide() {
  // The options page closes once its save has answered; the quit request starts at once.
  if (pageType == TrainingDataUIType::OptionsUI) SaveOptionsIfChanged([this] { HideOnDataPage(); });
  else if (pageType != TrainingDataUIType::NUll) gameObject()->SetActive(false);
  // The hook replaces the usual quit flow when it is set; the two never both run.
  if (startToQuit) startToQuit();
  else Util::StartToQuitGame();
}

}  // namespace quorin
