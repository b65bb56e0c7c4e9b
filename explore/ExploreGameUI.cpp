#include "explore/ExploreGameUI.h"

#include <algorithm>
#include <cmath>

#include "engine/MainLoop.h"
#include "engine/ui/Tween.h"
#include "explore/ExploreFreeRideMgr.h"
#include "foundation/UtilText.h"
#include "results/history/HistoryKit.h"
#include "shell/GameController.h"

namespace quorin {

using namespace HistoryKit;

std::string ExploreGameUI::RankText(int64_t rank) {
  return rank == -1 ? "未上榜" : "第" + std::to_string(rank) + "名";
}

std::string ExploreGameUI::Time(int64_t ms) { return Util::SecondToStringWithFormat(ms / 1000.0, "m:s:c"); }

void ExploreGameUI::Awake() {
  Build();
  if (auto* gc = GameController::manager) {
    typeToken_ = gc->tinyMsgHub.Subscribe<ShowExploreType>([this](const ShowExploreType& m) { OnType(m); });
    resultToken_ = gc->tinyMsgHub.Subscribe<api::ShowLegResult>([this](const api::ShowLegResult& m) { OnResult(m); });
  }
}

void ExploreGameUI::Build() {
  engine::GameObject* go = gameObject();
  ReadyTipObj = Group(go, "ReadyTipObj", {0, 300}, {500, 60});
  readyNameText = Label(ReadyTipObj, "readyNameText", {-60, 0}, {380, 40});
  readyDistanceText = Label(ReadyTipObj, "readyDistanceText", {200, 0}, {100, 40});
  challengeingObj = Group(go, "challengeingObj", {-700, 200}, {400, 200});
  targetTimeText = Label(challengeingObj, "targetTimeText", {0, 60});
  usedTimeingText = Label(challengeingObj, "usedTimeingText", {0, 20});
  remainDistanceText = Label(challengeingObj, "remainDistanceText", {0, -20});
  startSlider = Group(challengeingObj, "startSlider", {0, -60}, {300, 16})->AddComponent<engine::ui::Slider>();
  challengeSuccessObj = Group(go, "challengeSuccessObj", {-700, 200}, {400, 240});
  ranksucceedText = Label(challengeSuccessObj, "ranksucceedText", {0, 80});
  usedTimeSucceedText = Label(challengeSuccessObj, "usedTimeSucceedText", {0, 40});
  historyBestTimeText = Label(challengeSuccessObj, "historyBestTimeText", {0, 0});
  newRecordImage = Group(challengeSuccessObj, "newRecordImage", {150, 80}, {40, 40});
  rankSucceedButton = Press(challengeSuccessObj, "rankSucceedButton", {0, -80}, {160, 50}, "RANK");
  challengeFailObj = Group(go, "challengeFailObj", {-700, 200}, {400, 240});
  rankFailText = Label(challengeFailObj, "rankFailText", {0, 80});
  bestTimeText = Label(challengeFailObj, "bestTimeText", {0, 40});
  failSlider = Group(challengeFailObj, "failSlider", {0, 0}, {300, 16})->AddComponent<engine::ui::Slider>();
  rankFailButton = Press(challengeFailObj, "rankFailButton", {0, -80}, {160, 50}, "RANK");
  legTipObj = Group(go, "legTipObj", {0, 380}, {400, 60});
  legTipText = Label(legTipObj, "legTipText", {0, 0}, {400, 40});
  for (auto* g : {ReadyTipObj, challengeingObj, challengeSuccessObj, challengeFailObj, legTipObj, newRecordImage})
    g->SetActive(false);
}

void ExploreGameUI::Start() { LegUpdateStatus::Instance()->PutMapIcon(); }

void ExploreGameUI::OnDestroy() {
  typeToken_.reset();
  resultToken_.reset();
}

void ExploreGameUI::OnType(const ShowExploreType& m) {
  type = m.type;
  status = m.legStatus;
  ReadyTipObj->SetActive(type == LegStatusType::LegReady);
  switch (type) {
    case LegStatusType::LegReady:
      readyNameText->SetText("距离" + (status ? status->name : std::string()) + "赛段还有");
      readyDistanceText->SetText(std::to_string(static_cast<int>(LegUpdateStatus::Instance()->DeltaStartDistance())));
      break;
    case LegStatusType::StartLegChallenge: {
      auto handle = gameObject()->Handle();
      engine::MainLoop::Post([this, handle] {
        if (!handle.expired() && type == LegStatusType::StartLegChallenge) challengeingObj->SetActive(true);
      });
      targetTimeText->SetText(Util::SecondToStringWithFormat(status ? status->target : 0, "m:s:c"));
      break;
    }
    case LegStatusType::FaillegChallenge:
    case LegStatusType::SuccedLegChallenge: challengeingObj->SetActive(false); break;
    default: break;
  }
}

void ExploreGameUI::Update() {
  auto* legs = LegUpdateStatus::Instance();
  if (type == LegStatusType::StartLegChallenge) {
    usedTimeingText->SetText(Time(legs->UsedTimer()));
    const float remain = legs->DeltaEndDistance();
    if (std::fabs(remain + 1) < 1e-4f) {
      remainDistanceText->SetText("--");
    } else {
      remainDistanceText->SetText(std::to_string(static_cast<int>(remain)) + " m");
      const float total = status ? status->legDistance : 0;
      const float share = total > 0 ? std::clamp((total - remain) / total, 0.f, 1.f) : 0.f;
      startSlider->SetValue(share);
      failSlider->SetValue(share);
    }
  } else if (type == LegStatusType::LegReady) {
    readyDistanceText->SetText(std::to_string(static_cast<int>(legs->DeltaStartDistance())));
  }
}

void ExploreGameUI::OnResult(const api::ShowLegResult& m) {
  ++resultsShown;
  challengeingObj->SetActive(false);
  auto* mgr = ExploreFreeRideMgr::Instance();
  engine::GameObject* panel;
  if (m.isSucceed) {
    mgr->SetExploreFreeRideEventStageStatus(m.eid);
    ranksucceedText->SetText(RankText(m.rank));
    usedTimeSucceedText->SetText(Time(m.usedTime));
    historyBestTimeText->SetText(m.bestScore == -1 ? "无成绩" : Time(m.bestScore));
    newRecordImage->SetActive(m.newRecord);
    rankSucceedButton->gameObject()->SetActive(m.rank != -1);
    panel = challengeSuccessObj;
  } else {
    rankFailText->SetText(RankText(m.rank));
    bestTimeText->SetText(m.bestScore == -1 ? "无成绩" : Time(m.bestScore));
    rankFailButton->gameObject()->SetActive(m.rank != -1);
    panel = challengeFailObj;
  }
  panel->SetActive(true);
  const size_t reached = mgr->GetSucceedLegDic().size();
  auto handle = gameObject()->Handle();
  engine::ui::Tween::DelayedCall(10.0, [this, handle, panel, reached] {
    if (handle.expired()) return;
    panel->SetActive(false);
    legTipText->SetText("已达标赛段 <size=16><color=#C0FF35>x" + std::to_string(reached) + "</color></size>");
    legTipObj->SetActive(true);
  });
}

}  // namespace quorin
