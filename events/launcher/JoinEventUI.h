// JoinEventUI: the join-now panel over a ride when the start reminder of an enrolled event fires:
// the event's name, a countdown to its start and one button that leaves the running ride (with
// the ride's own quit confirmation) and then enters the event through the ride launcher, or
// enters at once outside a ride.
//
//   auto* panel = JoinEventUI::Build(displayObject);
//   panel->SetContent(*EventManager::Instance()->remindEventInfo);
//   panel->joinButton->Click();
//
// Main thread only; lives with the in-ride display.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "events/store/EventInfo.h"

namespace quorin {

class JoinEventUI : public engine::Component {
 public:
  static JoinEventUI* instance;

  // Neighbours; absent ones use the session, the launcher, the root's widgets and the quit flow.
  struct Hooks {
    std::function<int64_t()> serverNow;
    std::function<bool()> rideRunning;     // a ride driver exists
    std::function<void()> quitRide;        // the mode's quit confirmation
    std::function<void(bool shown)> busy;  // the busy overlay
    std::function<void(const std::string& text)> toast;
    // Reads the event's detail (it becomes the selected event), then `done(ok)`.
    std::function<void(int eid, std::function<void(bool ok)> done)> fetchDetail;
    std::function<void(const EventInfo& e)> enter;  // the launcher's EnterEvent
    // Reads the race (or group-workout) list again, then `done` (nothing when it failed).
    std::function<void(bool race, std::function<void()> done)> refreshList;
  };
  static inline Hooks hooks;

  engine::GameObject* panel = nullptr;
  engine::ui::Button* joinButton = nullptr;
  engine::ui::Text *nameText = nullptr, *timeText = nullptr;
  std::optional<RemindEventInfo> info;

  static JoinEventUI* Build(engine::GameObject* parent);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  void SetContent(const RemindEventInfo& remind);
  void JoinBtnOnClick();
  bool IsEventExist();
  void UploadFit();
  void Join();

  // Enters `eventInfo` directly as a race: the room entry at once, then the loading scene.
  // False (and the log) when there is no session, or the event names no road.
  static bool JoinEvent(const EventInfo& eventInfo);

  // The countdown text for `remainingMs` to the start.
  static std::string CountdownText(int64_t remainingMs);

 private:
  bool RefreshCountdown();
  void Busy(bool shown);
  // Runs the join steps for the event `eid` once its list has been read again.
  static void JoinSteps(int eid);
};

}  // namespace quorin
