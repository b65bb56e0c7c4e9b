// The data body of a stored record's detail page: name, result and best times, ranks, distance,
// climb, TSS, calories, total time, W/kg, NP and AP, with the texts each ride mode adds.
//
//   body->ShowRecordData(detail);   // e.g. a free ride's Score 754.3 shows "12:34.30"
//
// Main thread only.
#pragma once

#include "engine/GameObject.h"
#include "engine/ui/Text.h"
#include "results/history/ActivityRecordManager.h"

namespace quorin {

class ResultDataUIForRec : public engine::Component {
 public:
  engine::ui::Text *gameNameText = nullptr, *resultTimeText = nullptr, *ifText = nullptr,
                   *bestResultTimeText = nullptr, *bestRankText = nullptr, *integralText = nullptr,
                   *distanceText = nullptr, *climbText = nullptr, *tssText = nullptr,
                   *kcalText = nullptr, *totalTimeText = nullptr, *wkgText = nullptr,
                   *npText = nullptr, *apText = nullptr;
  engine::GameObject *bestResultGo = nullptr, *bestRankGo = nullptr, *resultGo = nullptr,
                     *iscountry = nullptr;

  // Builds the body's widgets under its object.
  void Build();
  void ShowRecordData(const RecordDetailInfo& info);
};

}  // namespace quorin
