// The explore ride's stage panels, beside the live-data strip of the explore screen: the ready
// tip while a stage is armed ("距离<stage>赛段还有" and the metres), the challenge panel while it
// runs (limit, clock, metres left, progress), the success or failure panel with the server's
// rank and best time for 10 s, then the banner with the number of stages reached.
//
//   auto* screen = display->exploreGameUI->AddComponent<ExploreGameUI>();
//   ... the stage machine publishes ShowExploreType, the upload ShowLegResult ...
//   screen->usedTimeingText->text;     // "00:12.34"
//
// Main thread only.
#pragma once

#include <optional>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "explore/LegUpdateStatus.h"
#include "explore/StageMark.h"
#include "shell/MessageHub.h"

namespace quorin {

class FreerideLegRankUI;

// The banner with the number of stages reached: about 4 s of fills, fades and moves; a request
// while one plays only changes the text.
class LegTipAnim : public engine::Component {
 public:
  static constexpr double kDuration = 4.0;
  engine::ui::Image *block = nullptr, *score = nullptr, *textImage = nullptr;
  bool isCompleteEncourage = true;
  int plays = 0;

  void Build();
  void PlayEncourageAnim();
};

class ExploreGameUI : public engine::Component {
 public:
  static constexpr double kSlideTime = 0.3;
  static constexpr float kPanelWidth = 400;
  engine::GameObject* ReadyTipObj = nullptr;
  engine::ui::Text *readyNameText = nullptr, *readyDistanceText = nullptr;
  engine::GameObject *challengeingObj = nullptr, *challengeSuccessObj = nullptr, *challengeFailObj = nullptr;
  engine::ui::Text *targetTimeText = nullptr, *usedTimeingText = nullptr, *remainDistanceText = nullptr;
  engine::ui::Slider *startSlider = nullptr, *failSlider = nullptr;
  engine::ui::Text *ranksucceedText = nullptr, *usedTimeSucceedText = nullptr, *historyBestTimeText = nullptr;
  engine::GameObject* newRecordImage = nullptr;
  engine::ui::Button *rankSucceedButton = nullptr, *rankFailButton = nullptr;
  engine::ui::Text *rankFailText = nullptr, *bestTimeText = nullptr;
  engine::GameObject* legTipObj = nullptr;
  engine::ui::Text* legTipText = nullptr;
  LegTipAnim* legTipAnim = nullptr;
  // The sliding parts of the panels, and the stamps over them.
  engine::GameObject *challengeingPanelObj = nullptr, *challengeSuccessPanelObj = nullptr,
                     *challengeFailPanelObj = nullptr;
  engine::GameObject *succeedTip = nullptr, *succeedBg = nullptr, *succeedImage = nullptr, *line = nullptr;
  engine::GameObject *failTip = nullptr, *failBg = nullptr, *failImage = nullptr;
  // The stage rank panel of the ride.
  FreerideLegRankUI* freerideLegRankUI = nullptr;
  // The templates of the stage marks the stage machine lays in the world: the gates, the stage
  // icons, and the materials of the road's and the mini-map's guide lines.
  StageMarkLook start = kStartGateLook, end = kEndGateLook, mapIcon = kStageIconLook;
  StageLineMaterial lineMat = kGuideLineMaterial, minmapLineMat = kMiniMapLineMaterial;
  LegStatusType type = LegStatusType::None;
  std::shared_ptr<LegStatus> status;
  int resultsShown = 0;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // The stage rank panel on the current stage.
  void ShowRankUI();
  // Slides a panel in from the left (or out to it) over 0.3 s.
  void PlayShowAnim(engine::GameObject* panel, bool in);
  // The stamp: background (and line) from 1.5 to 1 in 0.4 s, the image from 1.4 to 1 after
  // 0.2 s, all hidden again 1 s later.
  void PlayResultAnim(engine::GameObject* tip, engine::GameObject* bg, engine::GameObject* image,
                      engine::GameObject* stampLine);

  // "第n名", or "未上榜" for -1.
  static std::string RankText(int64_t rank);
  // A time in ms as "mm:ss.cc" ("无成绩" / "--:--.--" for -1 as the caller says).
  static std::string Time(int64_t ms);

 private:
  void Build();
  void OnType(const ShowExploreType& m);
  void OnResult(const api::ShowLegResult& m);
  std::optional<SubscriptionToken> typeToken_, resultToken_;
  bool resultPageRaised_ = false;
};

}  // namespace quorin
