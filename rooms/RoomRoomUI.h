// The room page (page RoomUI): the waiting room of an online room, named after its owner, with
// its seats (padded to at least eight: each member's avatar and name with the owner and
// not-ready badges, free seats and seats the room does not open), its watchers, the route or
// workout card, the venue, the lock and, for the room's riders, the password; the owner's
// start and settings, invite, leave, and the room's voice channel. The status poll keeps it
// current (every second, every 3 s above eight members); after 300 s without an answer the
// member is told and leaves. When the room starts it hands over to the ride entry. The
// password keypad (RoomPasswordUI) shares the page.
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
class RoomRouteItem;
class RoomWorkoutItem;
class RoomParticipantItem;
class RoomWatchingItem;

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
  // Seconds without an applied status answer after which the member is told and leaves.
  static constexpr int64_t kStatusLimitSeconds = 300;

  engine::ui::Button* backBtn = nullptr;
  engine::ui::Text* roomNameText = nullptr;
  RoomSettingUI* roomSettingUI = nullptr;
  engine::ui::Button* settingBtn = nullptr;
  RoomRouteItem* curRoomRouteItem = nullptr;
  RoomWorkoutItem* curRoomWorkoutItem = nullptr;
  engine::GameObject* lockImage = nullptr;  // a password room
  engine::ui::Text* watchingNum = nullptr;
  engine::GameObject* eyeImage = nullptr;       // watching is closed
  engine::GameObject* noWatchPeople = nullptr;  // the no-watchers mark
  engine::ui::Text* passwordText = nullptr;
  engine::GameObject* tiyandianObj = nullptr;  // the venue badge
  engine::ui::Text* tiyandianText = nullptr;
  // The line under the seats while nobody sits in the room (before the room is read, too); with
  // no room at all it says where to find one.
  engine::ui::Text* noParticipantText = nullptr;
  engine::ui::Text* watchingTitle = nullptr;
  engine::GameObject *watchingItemParent = nullptr, *participantItemParent = nullptr;
  engine::ui::Button* inviteBtn = nullptr;
  engine::ui::Button* startBtn = nullptr;
  engine::GameObject* waitingGO = nullptr;
  engine::ui::Text* startHint = nullptr;  // under the owner's start while somebody is not ready
  engine::ui::Button* micBtn = nullptr;
  engine::GameObject *micOpenGO = nullptr, *micCloseGO = nullptr;
  engine::ui::Button* speakerBtn = nullptr;
  engine::GameObject *speakerOpenGO = nullptr, *speakerCloseGO = nullptr;
  engine::GameObject* roomView = nullptr;
  RoomPasswordUI* passwordUI = nullptr;

  bool joinGVoice = false;
  int64_t pageShowTimestamp = 0;
  int64_t startBtnTimestamp = 0;
  // The settings of the last applied status answer (for the change toasts).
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
  // Shows the route card (race and PK rooms) or the workout card (training rooms).
  void UpdateRoomMapInfo(const api::BasicRoomSettingInfo& settings);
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
  void UpdateVoiceStatusIcon();
  // Hides the page: polling stops, rows go, voice is left (the room joined, not the cleared one).
  void HideRoom();
  // Stops polling and forgets the room (the room store's data included).
  void RoomCleanData();
  const std::vector<RoomParticipantItem*>& Seats() const { return seats_; }
  const std::vector<RoomWatchingItem*>& Watchers() const { return watchers_; }

 private:
  engine::Task<void> ShowSequence();
  engine::Task<void> UpdateRoomStatus();
  engine::Task<void> OpenMic();
  engine::Task<void> LeaveTask();
  void ConnectGVoice();
  void JoinGVoice(bool retry);
  void ReconnectDialog();
  void QuitDialog();
  void ClearRows();
  engine::Task<void> DelayedToast(std::string text);
  void OnShowRoom();
  // Without a room (none joined, or it is gone) the page shows only where to find one: the
  // seats' line says so, and the room's controls and watchers column are hidden.
  void ShowPresence(bool inRoom);
  void Toast(const std::string& text);
  RoomManager* rooms() const;
  // The settings catalogue the show asked for (null before it answered).
  const RoomSettingParse* Catalogue() const;

  engine::RoutineHandle poll_;
  std::vector<SubscriptionToken> subs_;
  std::vector<RoomParticipantItem*> seats_;
  std::vector<RoomWatchingItem*> watchers_;
  uint64_t pollGeneration_ = 0;
  bool built_ = false;
};

}  // namespace quorin
