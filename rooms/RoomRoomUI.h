// The room page (page RoomUI): the waiting room of an online room with its seats (padded to at
// least eight), watchers, the route or workout, the password for the room's riders, the owner's
// start, invite, leave, and the room's voice channel; the status poll keeps it current (every
// second, every 3 s above eight members, given up after 300 s without an answer) and hands
// over to the ride entry when the room starts. The password keypad (RoomPasswordUI) shares
// the page.
//
//   auto* page = RoomRoomUI::Build(canvas);
//   page->startBtn->Click();          // the owner starts once everybody seated is ready
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "rooms/RoomManager.h"
#include "shell/MessageHub.h"

namespace quorin {

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

class RoomSettingUI;

// The password keypad: four digits, oldest first.
class RoomPasswordUI : public engine::Component {
 public:
  engine::ui::Button* closeBtn = nullptr;
  std::vector<engine::ui::Button*> numButs;  // index i enters digit i
  engine::ui::Button* delBtn = nullptr;
  std::vector<engine::ui::Text*> showTexts;  // one display cell per digit
  engine::ui::Button* cleanBtn = nullptr;
  engine::ui::Button* joinBtn = nullptr;

  void InputNum(int digit);
  void DelNum();
  void CleanAll();
  void UpdateUI();
  // The entered digits as one text.
  std::string Digits() const;
  void Join();

 private:
  std::vector<int> digits_;
};

class RoomRoomUI : public engine::Component {
 public:
  static RoomRoomUI* Build(engine::GameObject* parent);
  static inline RoomRoomUI* instance = nullptr;
  // The page's messages; the full-screen toast by default.
  static inline std::function<void(const std::string&)> toast;

  engine::ui::Button* backBtn = nullptr;
  engine::ui::Text* roomNameText = nullptr;
  engine::ui::Button* settingBtn = nullptr;
  engine::ui::Text* passwordText = nullptr;
  engine::ui::Text* routeText = nullptr;  // the route or workout card
  engine::ui::Text* watchingNum = nullptr;
  engine::ui::Text* tipText = nullptr;
  // The line under the seats while nobody sits in the room (before the room is read, too).
  engine::ui::Text* noParticipantText = nullptr;
  engine::GameObject* noWatchPeople = nullptr;  // the no-watchers mark
  engine::GameObject* participantItemParent = nullptr;
  engine::GameObject* watchingItemParent = nullptr;
  engine::ui::Button* inviteBtn = nullptr;
  engine::ui::Button* startBtn = nullptr;
  engine::GameObject* waitingGO = nullptr;
  engine::ui::Button* micBtn = nullptr;
  engine::ui::Button* speakerBtn = nullptr;
  engine::GameObject* roomView = nullptr;
  RoomPasswordUI* passwordUI = nullptr;
  RoomSettingUI* roomSettingUI = nullptr;

  bool joinGVoice = false;
  int64_t startBtnTimestamp = -100;
  int64_t lastShowSecond = -1;
  // The members and settings of the last applied status answer (for the change toasts).
  struct PreRoomSetting {
    int64_t type = 0, id = 0;
    int32_t open = 0, watch = 0, limit = 0;
  };
  std::optional<PreRoomSetting> preRoomSetting;
  std::map<uint32_t, RoomPlayerInfo> preParticipantInfoDic, preWatchingInfoDic;

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  // Opens the settings panel (create or modify by the room store's show type).
  void ShowSettings();

  // Loads and draws the room, joins voice and starts polling (one show per whole second).
  void RoomPageShowInfo();
  void StartUpdateRoomStatus();
  void StopUpdateRoomStatus();
  bool Polling() const;
  void UpdateUI();
  void OnStartClick();
  // The leave confirmation by role (owner, watcher, seated member); YES asks the server.
  void OnBackClick();
  void RequestLeaveRoom();
  // Closes the room here (no request): back to the hall.
  void LeaveRoom();
  // The toasts of a status answer: settings changed, members leaving, joining, taking a seat;
  // the dialog when this rider is no longer in the room.
  void UpdateTip();
  void OnInviteClick();
  void OnMicClick();
  void OnSpeakerClick();
  // Hides the page: polling stops, voice is left (the room joined, not the cleared one).
  void HideRoom();
  // The seat rows: texts of the seats in order ("" empty, "-" disabled).
  std::vector<std::string> SeatTexts() const;
  std::vector<std::string> WatcherTexts() const;

 private:
  engine::Task<void> UpdateRoomStatus();
  engine::Task<void> OpenMic();
  engine::Task<void> LeaveTask();
  void ConnectGVoice();
  void JoinGVoice(bool retry);
  void ReconnectDialog();
  void QuitDialog();
  engine::Task<void> DelayedToast(std::string text);
  void OnShowRoom();
  void Toast(const std::string& text);
  RoomManager* rooms() const;

  engine::RoutineHandle poll_;
  std::vector<SubscriptionToken> subs_;
  std::vector<engine::GameObject*> seatRows_, watcherRows_;
  std::vector<engine::ui::Text*> seatTexts_, watcherTexts_;
  uint64_t pollGeneration_ = 0;
  bool built_ = false;
};

}  // namespace quorin
