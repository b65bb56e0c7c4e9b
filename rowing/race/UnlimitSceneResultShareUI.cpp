/*
 * Builds the share card and fills it by copying the texts already shown on the result page, so the
 * figures are not formatted a second time. resultUI has to be set before InitUI, and InitUI has to
 * run again after the page changes, because the copy is taken once and does not follow the page.
 */
#include "rowing/race/UnlimitSceneResultShareUI.h"

#include "engine/text/Texts.h"
#include "net/pictures/AvatarDownload.h"
#include "results/history/HistoryKit.h"
#include "rowing/race/UnlimitSceneResultUI.h"
#include "shell/GameController.h"

namespace quorin {

UnlimitSceneResultShareUI* UnlimitSceneResultShareUI::Build(engine::GameObject* go) {
  using HistoryKit::Label;
  auto* c = go->AddComponent<UnlimitSceneResultShareUI>();
  c->headImage = HistoryKit::Picture(go, "headImage", {-300, 330}, {80, 80});
  c->nameText = Label(go, "nameText", {-150, 340}, {240, 40});
  c->timeText = Label(go, "timeText", {-150, 300}, {240, 40});
  c->gameNameText = Label(go, "gameNameText", {0, 240}, {600, 50});
  c->rankObj = HistoryKit::Group(go, "rankObj", {250, 330});
  c->rankText = Label(c->rankObj, "rankText");
  // Sits on the same spot as rankObj, so the two marks are meant to be shown in turn; InitUI takes
  // over the page's choice.
  c->UnFinishObj = HistoryKit::Group(go, "UnFinishObj", {250, 330});
  Label(c->UnFinishObj, "unFinishText")->SetText(Tr("未完赛"));
  c->totalTimeText = Label(go, "totalTimeText", {-250, 120});
  c->distanceText = Label(go, "distanceText", {0, 120});
  c->paceText = Label(go, "paceText", {250, 120});
  c->avgSpeedText = Label(go, "avgSpeedText", {-250, 20});
  c->strokeCountText = Label(go, "strokeCountText", {0, 20});
  c->avgPowerText = Label(go, "avgPowerText", {250, 20});
  c->maxSpeedText = Label(go, "maxSpeedText", {-250, -80});
  c->bottomKcalText = Label(go, "bottomKcalText", {0, -80});
  c->strokeRateText = Label(go, "strokeRateText", {250, -80});
  return c;
}

void UnlimitSceneResultShareUI::InitUI(const std::string& matchTime) {
  if (!resultUI) return;
  const UnlimitSceneResultUI& r = *resultUI;
  const std::pair<engine::ui::Text*, const engine::ui::Text*> copies[] = {
      {gameNameText, r.gameNameText},       {rankText, r.rankText},
      {totalTimeText, r.totalTimeText},     {distanceText, r.distanceText},
      {paceText, r.paceText},               {avgSpeedText, r.avgSpeedText},
      {strokeCountText, r.strokeCountText}, {avgPowerText, r.avgPowerText},
      {maxSpeedText, r.maxSpeedText},       {bottomKcalText, r.bottomKcalText},
      {strokeRateText, r.strokeRateText},
  };
  // Each pair is target first, source second. A new figure needs a label on both classes and an
  // entry in this table.
  for (auto [to, from] : copies) to->SetText(from->text);
  // activeSelf reads the mark's own flag, so the choice is copied correctly even while a parent of
  // the page is hidden.
  rankObj->SetActive(r.rankObj->activeSelf());
  UnFinishObj->SetActive(r.UnFinishObj->activeSelf());
  timeText->SetText(matchTime);
  GameController* gc = GameController::manager;
  // Without a GameController the name is emptied and the picture is left as it was.
  nameText->SetText(gc ? gc->userInfo.nickname : "");
  if (gc) AvatarDownload::SetAvatarImage(ImageTarget::Of(headImage), gc->userInfo.avatar);
}

}  // namespace quorin
