// The explore panel of the finish page, fresh after an explore ride: map name, time, distance
// and climb, power bests, NP, AP and W/kg, the power, heart-rate and cadence charts (about 50
// points each), the explored share growing from before to after the ride, the ride's stages
// with rank, time and state, the riders met (follow, like), and a route-line map on which the
// roads ridden are drawn one after the other in riding order at 850 m a second, with the stage
// icons of this ride.
//
//   auto* panel = finishPage->exploreResultUI->AddComponent<ExploreResultUI>();
//   panel->Build(finishPage);
//   panel->Begin();          // totals, charts, the riding-data request
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "explore/ExploreRows.h"

namespace quorin {

class GameResultUI;
class ResultLineChart;
class RidingStatusData;

// A road's trace on the route-line map: its points' heights (raised to 200 where ridden).
struct ExploreLineTrace {
  int32_t lid = 0;
  float length = 0;
  std::vector<float> heights;
};

class ExploreResultUI : public engine::Component {
 public:
  enum class ChartType { Power = 0, HeartRate = 1, Cadence = 2, StrokeRate = 3 };
  static constexpr float speed = 850;         // metres of road drawn per second
  static constexpr float kShownHeight = 200;  // a ridden point's height on the map
  static constexpr float kHiddenHeight = -20;

  // What the panel reads around it; unset ones are skipped.
  struct Hooks {
    std::function<const RidingStatusData*()> stats;
    std::function<float()> distance;  // metres ridden
    std::function<float()> weight;    // the rider's weight, kg
    // A road's trace on the map: point count and length (0 points: none).
    std::function<std::pair<int, float>(int lid)> roadTrace;
    std::function<void()> openSportApp;  // default: the sibling sports app
    // The trainer is the maker's eco model (its pedalling analysis is shown).
    std::function<bool()> showAnalysis;
    // Calls `changed` on each change of the rider's follow list from now on; returns the call
    // that ends it (unset: the panel hears of no change).
    std::function<std::function<void()>(std::function<void()> changed)> watchFollowList;
  };
  static inline Hooks hooks;

  GameResultUI* page = nullptr;
  engine::GameObject *dataUI = nullptr, *peopleUI = nullptr, *exploreDataObj = nullptr;
  engine::ui::Text *gameNameText = nullptr, *totalTimeText = nullptr, *distanceText = nullptr,
                   *climbText = nullptr, *totalTimeDataText = nullptr, *distanceDataText = nullptr,
                   *climbDataText = nullptr, *wkgText = nullptr, *power5SecText = nullptr,
                   *power1MinText = nullptr, *power5MinText = nullptr, *power20MinText = nullptr,
                   *npText = nullptr, *apText = nullptr, *legNumText = nullptr,
                   *adventureText = nullptr, *tipText = nullptr;
  // The details tab: the ride's power figures (the data panel's), each over its caption.
  engine::ui::Text *detailApText = nullptr, *detailNpText = nullptr, *detailWkgText = nullptr;
  engine::ui::Button *trainDataButton = nullptr, *backButton = nullptr,
                     *jumpQuorinFitNessButton = nullptr;
  engine::ui::Toggle *detailToggle = nullptr, *legToggle = nullptr;
  engine::GameObject *detailScrollObj = nullptr, *legScrollObj = nullptr, *content = nullptr,
                     *nearContent = nullptr;
  engine::ui::CanvasGroup* traingDataCanvas = nullptr;
  engine::ui::Slider *adventureSlider = nullptr, *animSlider = nullptr;
  ResultLineChart *powerChart = nullptr, *heartChart = nullptr, *cadenceChart = nullptr;
  engine::GameObject *normalMap = nullptr, *lineMap = nullptr, *analysisUI = nullptr;
  // The totals' row layout (switched off three frames after the panel begins), the data
  // panel's scroll list and its vertical bar (attached while the bar is shown).
  engine::ui::HorizontalLayoutGroup* group = nullptr;
  engine::ui::ScrollRect* scroll = nullptr;
  engine::ui::Slider* ver = nullptr;
  bool verAttached = true;

  int event_count = 0;
  std::vector<RecordLegInfo> recordLegInfoList;
  std::vector<LegNearInfo> legNearInfoList;
  std::map<int32_t, ExploreLineTrace> lineRenderList;  // by road id
  bool answered = false;
  bool tabsAttached = false;
  std::string riderIds;  // the ids of the riders met, as asked for

  void Build(GameResultUI* finishPage);
  // Lays the page out on its card (called by Build).
  void Layout();
  // Totals, charts and the riding-data request.
  void Begin();
  void OnDestroy() override;
  // The rider's follow list changed: the riding data again, only the rider rows rebuilt.
  void OnFollowListChanged();
  void SwitchMap(bool isShowNormal);
  void Screen(bool isFinish);
  std::vector<LegInfoItem*> LegRows() const;
  std::vector<LegNearInfoItem*> NearRows() const;

  // The chart points of `values` over `times` (ms): from the first value above 0, a step that
  // gives about 50 points, the key points before each drawn sample; x in seconds from there.
  static std::vector<engine::Vector2> ChartPoints(const std::vector<float>& values,
                                                  const std::vector<int64_t>& times,
                                                  const std::vector<int>& keyPoints);
  // The trace indexes a ridden span covers: ceil(min / m) .. ceil(max / m), m = length / points.
  static std::pair<int, int> SpanIndexes(float minDistance, float maxDistance, float length,
                                         int points);

 private:
  void InitUI();
  void RequestThisRecordInfo(bool ridersOnly = false);
  std::string ParseResulInfo(const nlohmann::json& data);
  void Complete();
  void InitDetailUI();
  void SetLegInfoList();
  void InitNearUI();
  void SetMinMap();
  void PlayMapAnim();
  void InitCharts();
  void TrainData();
  void Back();
  // The explore pages (share, stages, riders) or the data panel.
  void ShowExploreData(bool on);
  int requests_ = 0;
  std::function<void()> unwatchFollowList_;
};

}  // namespace quorin
