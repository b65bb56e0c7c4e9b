#include "rowing/race/UnlimitSceneResultUI.h"

#include <algorithm>

#include "foundation/UtilText.h"
#include "foundation/UtilUi.h"
#include "results/history/HistoryKit.h"
#include "rowing/rooms/RowerRoomManager.h"
#include "rowing/solo/RowingRecords.h"

namespace quorin {
namespace {

using HistoryKit::Fixed;
using HistoryKit::Label;


}  // namespace

UnlimitSceneResultUI* UnlimitSceneResultUI::Build(engine::GameObject* go) {
  auto* p = go->AddComponent<UnlimitSceneResultUI>();
  p->gameNameText = Label(go, "gameNameText", {0, 400}, {800, 60});
  p->rankObj = HistoryKit::Group(go, "rankObj", {0, 320});
  p->rankText = Label(p->rankObj, "rankText");
  p->UnFinishObj = HistoryKit::Group(go, "UnFinishObj", {0, 320});
  Label(p->UnFinishObj, "unFinishText")->SetText("未完赛");
  p->totalTimeText = Label(go, "totalTimeText", {-500, 150});
  p->distanceText = Label(go, "distanceText", {-250, 150});
  p->paceText = Label(go, "paceText", {0, 150});
  p->avgSpeedText = Label(go, "avgSpeedText", {250, 150});
  p->strokeCountText = Label(go, "strokeCountText", {500, 150});
  p->avgPowerText = Label(go, "avgPowerText", {-500, 0});
  p->maxSpeedText = Label(go, "maxSpeedText", {-250, 0});
  p->bottomKcalText = Label(go, "bottomKcalText", {0, 0});
  p->strokeRateText = Label(go, "strokeRateText", {250, 0});
  p->rankUI = UnlimitSceneRankUI::Build(HistoryKit::Group(go, "rankUI", {0, -300}, {700, 500}));
  p->rankUI->IsRankUI = false;
  p->rankObj->SetActive(false);
  p->UnFinishObj->SetActive(false);
  return p;
}

void UnlimitSceneResultUI::InitUI() {
  rankObj->SetActive(false);
  UnFinishObj->SetActive(false);
  const RideFigures f = rideFigures ? rideFigures() : RideFigures{};
  double distance = f.distance;
  if (f.hasDetail) {
    gameNameText->SetText(std::to_string(f.raceDistance) + "m划船竞速赛");
    rankUI->SetName("个人竞速赛-" + std::to_string(f.raceDistance) + "m");
    distance = std::min(distance, static_cast<double>(f.raceDistance));
    auto handle = gameObject()->Handle();
    rankUI->FetchRank(f.eid, [this, handle] {
      if (handle.expired()) return;
      SetRank();
      SetRankTime();
    });
  } else {
    gameNameText->SetText("");
  }
  totalTimeText->SetText(Util::SecondToStringWithFormat(f.ridingTime, "h:m:s"));
  distanceText->SetText(Fixed(distance / 1000.0, 1));
  // Without distance or time there is no pace or speed to show.
  paceText->SetText(RowingFormat::Pace(f.ridingTime, distance));
  avgSpeedText->SetText(f.ridingTime > 0 && distance > 0 ? Fixed(f.avgSpeed, 1) : "--");
  strokeCountText->SetText(Fixed(f.strokes, 0));
  avgPowerText->SetText(Fixed(f.avgPower, 0));
  maxSpeedText->SetText(Fixed(f.maxSpeed, 1));
  bottomKcalText->SetText(Fixed(f.calorie, 1));
  strokeRateText->SetText(Fixed(f.avgStrokeRate, 0));
}

void UnlimitSceneResultUI::SetRank() {
  RowerRoomManager* rooms = RowerRoomManager::Instance();
  const bool ranked = rooms && rooms->myRank;
  rankObj->SetActive(ranked);
  UnFinishObj->SetActive(!ranked);
  if (ranked) rankText->SetText(std::to_string(rooms->myRank->rank));
}

void UnlimitSceneResultUI::SetRankTime() {
  RowerRoomManager* rooms = RowerRoomManager::Instance();
  if (rooms && rooms->myRank) totalTimeText->SetText(Util::SecondToStringWithFormat(rooms->myRank->score, "h:m:s"));
}

}  // namespace quorin
