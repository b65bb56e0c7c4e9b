// The rowing race result on the finish page: the figures of the ride that just ended and the
// race's final ranking from the server (UnlimitSceneRankUI with one UnlimitRankItem per rower);
// the rower's own rank, or the "not finished" mark without a rank row.
//
//   auto* page = UnlimitSceneResultUI::Build(panel);
//   page->rideFigures = [] { return figures; };
//   page->InitUI();                       // asks the server's ranking of the race
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Text.h"
#include "rowing/race/UnlimitSceneRankUI.h"

namespace quorin {

class UnlimitSceneResultUI : public engine::Component {
 public:
  // What a fresh result reads of the ride that just ended (the app links them).
  struct RideFigures {
    bool hasDetail = false;
    int raceDistance = 0;  // m
    int eid = 0;
    double ridingTime = 0, distance = 0, avgSpeed = 0, strokes = 0, avgPower = 0, maxSpeed = 0, calorie = 0,
           avgStrokeRate = 0;
  };
  std::function<RideFigures()> rideFigures;

  engine::ui::Text* gameNameText = nullptr;
  engine::GameObject* rankObj = nullptr;
  engine::ui::Text* rankText = nullptr;
  engine::GameObject* UnFinishObj = nullptr;
  engine::ui::Text *totalTimeText = nullptr, *distanceText = nullptr, *paceText = nullptr,
                   *avgSpeedText = nullptr, *strokeCountText = nullptr, *avgPowerText = nullptr,
                   *maxSpeedText = nullptr, *bottomKcalText = nullptr, *strokeRateText = nullptr;
  UnlimitSceneRankUI* rankUI = nullptr;
  bool isGameResult = true;

  static UnlimitSceneResultUI* Build(engine::GameObject* go);
  // Fills the fresh result and asks for the race's ranking.
  void InitUI();
  // The own rank of the last fetch: the mark and the time.
  void SetRank();
  void SetRankTime();
};

}  // namespace quorin
