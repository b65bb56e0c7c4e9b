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
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "explore/LegUpdateStatus.h"
#include "shell/MessageHub.h"

namespace quorin {

class ExploreGameUI : public engine::Component {
 public:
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
  LegStatusType type = LegStatusType::None;
  std::shared_ptr<LegStatus> status;
  int resultsShown = 0;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // "第n名", or "未上榜" for -1.
  static std::string RankText(int64_t rank);
  // A time in ms as "mm:ss.cc" ("无成绩" / "--:--.--" for -1 as the caller says).
  static std::string Time(int64_t ms);

 private:
  void Build();
  void OnType(const ShowExploreType& m);
  void OnResult(const api::ShowLegResult& m);
  std::optional<SubscriptionToken> typeToken_, resultToken_;
};

}  // namespace quorin
