// Task jumps: where a task of the task centre is done. `Finish` checks that the rider's
// machine suits the task, then opens the target page (by page type) or asks the target for a
// part of it (by hub message): the workout library or one workout, an event list or one event,
// the explore map, a free-ride route, a series, a challenge, the music race page, the room
// halls, free rowing, the device page, the account settings, the avatar page or a QR code.
//
//   TaskFinish::Install();                    // slot 54, before the root is made
//   TaskFinish::Instance()->Finish(task.jump);
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "devices/DeviceTypes.h"
#include "shell/ManagerSlots.h"
#include "shell/MessageHub.h"
#include "shell/UIManager.h"

namespace quorin {

// Where a task is done (a task record's "jump").
struct JumpType {
  int32_t mode = 0;
  int32_t page = 0;
  std::string p1, p2, p3, p4;
  int32_t act = 0;
};

// Asks the task centre to show a QR code panel.
struct ShowWechatMessage : HubMessage {
  std::string title, content, codeImage;
};

class TaskFinish : public RootManager {
 public:
  static constexpr int kSlot = 54;

  // The neighbours a jump reaches (defaults: the page manager, the hub, the device bridge and
  // the root's dialogs; the targets with steps of their own are hooks of their owners).
  struct Hooks {
    std::function<bool()> isGuest;  // shows the login panel and answers true for a guest
    std::function<ConnectMode()> machine;
    std::function<DeviceFlywheel()> flywheel;
    std::function<void(UIPageType)> showPage;
    std::function<void(const std::string&)> toast;
    // Shows the unsuitable-machine dialog (default: the root's confirm dialog).
    std::function<void()> showTip;
    // Targets owned by other pages; unset ones are logged and skipped.
    std::function<void(int cid, int pid)> showWorkout;
    std::function<void()> jumpMusicWorkout;
    std::function<void(const std::string& kind)> eventList;
    std::function<void(int eid)> showEvent;
    std::function<void(int cid, int pid)> showSeries;
    std::function<void(int cid, int pid)> jumpChallenge;
    std::function<void()> musicMatch;
    std::function<void()> dateRidingHall;
    std::function<void()> freeRow;
    std::function<void()> rowerRoomHall;
  };
  static inline Hooks hooks;

  static void Install();
  static TaskFinish* Instance();

  void Finish(const JumpType& jump);
  // The decimal value of `text`; 0 (logged) for a text that is no whole number.
  static int32_t GetInt(const std::string& text);
  // Whether a task of `mode` may be done on `machine`.
  static bool ModeAccepts(int32_t mode, ConnectMode machine);
  void ShowTip();
  void ShowFreeride(const std::string& line);
  void ShowAvatar();
  void ShowDeviceUI();
  void ShowAccountSettingUI();
  void ShowWechat(const std::string& title, const std::string& content, const std::string& codeImage);

 private:
  void WorkoutJump(const JumpType& jump);
  void Show(UIPageType page);
  void Toast(const std::string& text);
  ConnectMode Machine() const;
};

}  // namespace quorin
