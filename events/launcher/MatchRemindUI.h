// MatchRemindUI: an in-ride reminder of an event about to start: a centred pop-up with the
// reminder text, the event's name and a countdown, a join button and a "later" button that
// folds the pop-up into a small tip at the left edge (with its own join button). Joining
// leaves the ride and notes the event to enter afterwards (`GameController.enterEid`). The
// panel hides itself at the start.
//
//   auto* remind = MatchRemindUI::Build(displayObject);
//   remind->SetContent(info);       // "QRN_803" with the name; "QRN_804" + "m:s"
//   remind->afterBtn->Click();      // the left tip instead of the pop-up
//
// Main thread only; lives with the in-ride display.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "events/store/EventInfo.h"
#include "foundation/widgets/SlidingWidgets.h"

namespace quorin {

class MatchRemindUI : public engine::Component {
 public:
  // Neighbours; absent ones use the session's clock and the ride's quit flow.
  struct Hooks {
    std::function<int64_t()> serverNow;  // ms
    std::function<void()> quitRide;
  };
  static inline Hooks hooks;

  engine::GameObject* middleObj = nullptr;
  engine::ui::Text* remindText = nullptr;
  engine::ui::Button *joinBtn = nullptr, *afterBtn = nullptr;
  engine::GameObject* leftTipObj = nullptr;
  engine::ui::Text *eventNameText = nullptr, *timeText = nullptr;
  SlideText* eventNameSlide = nullptr;  // slides a name longer than its box
  engine::ui::Button* leftJoinBtn = nullptr;
  std::optional<RemindEventInfo> info;
  bool updateTime = false;

  static MatchRemindUI* Build(engine::GameObject* parent);
  void Awake() override;
  void Update() override;

  // Shows the pop-up for `remind` and starts its countdown.
  void SetContent(const RemindEventInfo& remind);
  // Leaves the ride and notes the reminded event for afterwards.
  void OnJoin();
  // The pop-up folds into the left tip.
  void OnAfter();

 private:
  void RefreshTime();
};

}  // namespace quorin
