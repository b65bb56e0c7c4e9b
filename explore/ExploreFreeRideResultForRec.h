// The explore body of a stored ride in the activity history: the same totals, power bests,
// NP, AP, W/kg, explored share and stage rows as the fresh explore result, all from the stored
// record, with its ridden roads painted on the route preview's map 9 (no charts, riders or
// animations).
//
//   auto* body = host->AddComponent<ExploreFreeRideResultForRec>();
//   body->Build();
//   body->Show(record);
//
// Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "explore/ExploreRows.h"

namespace quorin {

class RouteMinMap;

class ExploreFreeRideResultForRec : public engine::Component {
 public:
  // Shows the route preview's map 9 and hands it over (nullptr, or unset: nothing is painted).
  static inline std::function<void(std::function<void(RouteMinMap*)>)> loadMap;
  RouteMinMap* mapController = nullptr;

  engine::ui::Text *gameNameText = nullptr, *totalTimeText = nullptr, *distanceText = nullptr,
                   *climbText = nullptr, *totalTimeDataText = nullptr, *distanceDataText = nullptr,
                   *climbDataText = nullptr, *wkgText = nullptr, *power5SecText = nullptr,
                   *power1MinText = nullptr, *power5MinText = nullptr, *power20MinText = nullptr,
                   *npText = nullptr, *apText = nullptr, *legNumText = nullptr,
                   *adventureText = nullptr;
  engine::ui::Button *trainDataButton = nullptr, *backButton = nullptr, *shareBtn = nullptr;
  engine::ui::Toggle *detailToggle = nullptr, *legToggle = nullptr;
  engine::GameObject *detailScrollObj = nullptr, *legScrollObj = nullptr, *exploreDataObj = nullptr,
                     *traingDataObj = nullptr, *content = nullptr, *rightBts = nullptr;
  engine::ui::Slider *adventureSlider = nullptr, *animSlider = nullptr;
  RecordDetailInfo selfInfo;
  engine::RoutineHandle painting;
  int paintRuns = 0, paintsDone = 0;

  void Build();
  void Show(const RecordDetailInfo& info);
  void HideBtns();
  void OnDisable() override;
  std::vector<LegInfoItem*> LegRows() const;

 private:
  void InitUI();
  bool built_ = false;
  int shows_ = 0;
};

}  // namespace quorin
