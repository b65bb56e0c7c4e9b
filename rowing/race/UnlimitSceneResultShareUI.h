// The share card of the rowing race result: the result page's figures and marks with the
// signed-in rower's name, avatar and the race's date, shown only while a screenshot is taken.
//
//   card->resultUI = page;
//   card->InitUI("2026.01.01");
//
// Main thread only.
#pragma once

#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace quorin {

class UnlimitSceneResultUI;

class UnlimitSceneResultShareUI : public engine::Component {
 public:
  UnlimitSceneResultUI* resultUI = nullptr;
  engine::ui::Text* gameNameText = nullptr;
  engine::GameObject* rankObj = nullptr;
  engine::ui::Text* rankText = nullptr;
  engine::GameObject* UnFinishObj = nullptr;
  engine::ui::Text *totalTimeText = nullptr, *distanceText = nullptr, *paceText = nullptr,
                   *avgSpeedText = nullptr, *strokeCountText = nullptr, *avgPowerText = nullptr,
                   *maxSpeedText = nullptr, *bottomKcalText = nullptr, *strokeRateText = nullptr;
  engine::ui::Image* headImage = nullptr;
  engine::ui::Text *nameText = nullptr, *timeText = nullptr;

  static UnlimitSceneResultShareUI* Build(engine::GameObject* go);
  // Copies the result page into the card; `matchTime` is the race's date.
  void InitUI(const std::string& matchTime);
};

}  // namespace quorin
