// The step panel of a structured workout ride: every step as a detail row and as a short row
// (the rider switches between the two lists), the current step highlighted and counting down,
// the step counter, the intensity multiplier with its down and up buttons, the ERG switches
// offered before a hard step or after quick down-taps, and the coach tips. Every frame it moves
// the workout on: when the workout clock reaches the end of the current step it enters the next.
//
//   auto* panel = engine::GameObject::Create("WorkoutLeftUI", page)->AddComponent<WorkoutLeftUI>();
//   loop.RunFrames(60);              // rows built from TrainingMan's selected workout
//   panel->powerUpBtn->clickForZolo();
//
// Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "foundation/widgets/ButtonWidgets.h"
#include "shell/MessageHub.h"

namespace quorin {

class ScrollAlert;
class TrainingStepItem;
class TrainingShortStepItem;
class ToggleSwitchErg;
struct ZoloButtonEventMsg;

// Asks the step rows to clear their video icons (the video player sends it when a video ends).
struct ResetWorkoutVideoImage : HubMessage {};

class WorkoutLeftUI : public engine::Component {
 public:
  engine::ui::Text *curStepText = nullptr, *curMiniStepText = nullptr, *workoutRateText = nullptr,
                   *workoutMiniRateText = nullptr;
  engine::GameObject *detailParent = nullptr, *miniParent = nullptr, *detailGo = nullptr, *miniGo = nullptr;
  engine::ui::ScrollRect *detailScroll = nullptr, *miniScroll = nullptr;
  engine::ui::LayoutElement *detailLayout = nullptr, *detailLayoutMini = nullptr;
  engine::ui::Button *hideBtn = nullptr, *showBtn = nullptr;
  ContinuePressBtn *powerDownBtn = nullptr, *powerUpBtn = nullptr;
  // The ride's ERG switch in each list view and its toggle.
  ToggleSwitchErg *ergSwitch = nullptr, *miniErgSwitch = nullptr;
  engine::ui::Toggle *ergToggle = nullptr, *miniErgToggle = nullptr;
  // The panel of the ride being ridden (none outside a structured workout).
  static inline WorkoutLeftUI* instance = nullptr;
  float maxHeight = 172;
  float itemHeight = 32;
  int clickNum = 0;
  bool isFirstClick = true;
  double firstClickTime = 0;  // s of the loop clock
  std::vector<TrainingStepItem*> detailItemList;
  std::vector<TrainingShortStepItem*> miniItemList;
  int curTipIdx = -1;
  bool findPos = false;
  // The banner the tips scroll in (made under the panel when none is given).
  ScrollAlert* tipBanner = nullptr;
  // Whether the in-ride video player is playing (none: no player).
  static inline std::function<bool()> videoPlaying;
  // The live group workout's virtual coach (the event's in TeamWorkout): its riding time now
  // (nullopt while its bike is not there), and whether the rider is the coach. Unset: a late
  // joiner keeps the own riding time.
  struct Coach {
    std::function<std::optional<float>()> ridingTime;
    std::function<bool()> riderIsCoach;
  };
  static inline Coach coach;
  // Every click log the panel sent: (page, button).
  std::vector<std::pair<std::string, std::string>> clickLogs;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void CheckZoloButtonEvent(const ZoloButtonEventMsg& msg);
  // Shows the next tip when it has come due at workout clock t (at most one a call).
  void ShowTipOffset(float t);
  void RestoreIndex(float t);
  void SetItemHeight(TrainingStepItem* row);
  void ResetVideoImage();
  void QuickClickBtn();
  // The ERG switches are shown.
  bool ErgOffered() const;
  // A late joiner of a live group workout: the clock follows the coach, and the ride's samples
  // get one empty second for each coach second the rider missed. Returns the clock.
  float CatchUpWithCoach(float r);

 private:
  void Build();
  void ShowErgToggles();
  void ClickLog(const std::string& button);
  void SelectCurrent(bool on);
  float ScrollTarget() const;
  void StartFirstScroll();
  engine::RoutineHandle firstScroll_;
  std::optional<SubscriptionToken> zoloToken_, videoToken_;
  // The 0.5 s slide of both lists to the current step.
  float scrollFrom_ = 1, scrollTo_ = 1, scrollTime_ = -1;
  bool built_ = false;
};

}  // namespace quorin
