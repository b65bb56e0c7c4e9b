// The rower room page (page RowerRoomUI, 36): the root `RowerRoomUI` holds the password keypad
// and the room view `RowerRoomRoomUI`. The room view shows max(8, limit) seats (members in
// server order, then empty seats up to `limit`, then seats not available), the watchers, the
// course and settings, the owner's controls (start, settings, bots, removing a bot), the
// password for seated members of a password room, invitations, voice, and leaving; it polls the
// room status once a second (giving up after 300 s without an answer), announces changes, and
// hands over to the race entry when the race starts.
//
//   auto* page = RowerRoomUI::Build(canvas);
//   page->rowerRoomRoomUI->startBtn->Click();
//
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "rooms/RoomSeatRows.h"
#include "rowing/rooms/RowerRoomManager.h"
#include "shell/MessageHub.h"

namespace quorin {

namespace engine::ui {
class Button;
class Image;
class Text;
}  // namespace engine::ui

class RowerRoomSettingUI;
class RowerRoomMachineUI;
class RowerRoomPasswordUI;

// One seat (the looks the online room's seats have, and a bot's remove button).
class RowerRoomParticipantItem : public RoomSeatLooks {
 public:
  engine::ui::Button* delMachine = nullptr;
  RowerRoomPlayerInfo _item;

  void BuildLooks();
  void SetContent(const RowerRoomPlayerInfo& info, int index);
  void UpdateUI();
};

// One watcher.
class RowerRoomWatchingItem : public RoomWatcherLooks {
 public:
  RowerRoomPlayerInfo memberInfo;

  void SetContent(const RowerRoomPlayerInfo& info);
  void UpdateUI();
};

class RowerRoomRoomUI : public engine::Component {
 public:
  // Widths in pixels the names of seats and watchers are cut to ("..." after the cut).
  static constexpr int kSeatNameWidth = 100, kWatcherNameWidth = 160;
  // The page's toasts (the full-screen toast by default).
  static inline std::function<void(const std::string&)> toast;

  engine::ui::Button* backBtn = nullptr;
  engine::ui::Text* roomNameText = nullptr;
  // The line under the seats while nobody sits in the room (before the room is read, too).
  engine::ui::Text* noParticipantText = nullptr;
  RowerRoomSettingUI* rowerRoomSettingUI = nullptr;
  RowerRoomMachineUI* rowerRoomMachineUI = nullptr;
  engine::ui::Text* typeText = nullptr;
  engine::ui::Button* settingBtn = nullptr;
  engine::ui::Text* routeName = nullptr;
  engine::GameObject* lockImage = nullptr;
  engine::ui::Text* routeDistance = nullptr;
  engine::ui::Image* routeImage = nullptr;  // the course picture, downloaded
  std::string routeImageUrl;                // the address of the course picture shown
  engine::ui::Text* watchingNum = nullptr;
  engine::GameObject* eyeImage = nullptr;
  engine::GameObject* noWatchPeople = nullptr;
  engine::ui::Text* passwordText = nullptr;
  engine::GameObject *watchingItemParent = nullptr, *participantItemParent = nullptr;
  engine::ui::Button* machineBtn = nullptr;
  engine::ui::Button* inviteBtn = nullptr;
  engine::ui::Button* startBtn = nullptr;
  engine::GameObject* waitingGO = nullptr;
  engine::ui::Button* micBtn = nullptr;
  engine::GameObject *micOpenGO = nullptr, *micCloseGO = nullptr;
  engine::ui::Button* speakerBtn = nullptr;
  engine::GameObject *speakerOpenGO = nullptr, *speakerCloseGO = nullptr;
  std::optional<RoomSettingInfo> preRoomSetting;
  std::map<uint32_t, RowerRoomPlayerInfo> preParticipantInfoDic, preWatchingInfoDic;
  bool joinGVoice = false;
  int64_t pageShowTimestamp = 0;
  int64_t startBtnTimestamp = 0;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void RoomPageShowInfo();
  void UpdateUI();
  void UpdateTip();
  void StartUpdateRoomStatus();
  void StopUpdateRoomStatus();
  bool Polling() const;
  void RequestLeaveRoom();
  void LeaveRoom();
  void RoomCleanData();
  void OnStartClick();
  void OnBackClick();
  void OnInviteClick();
  void ConnectGVoice();
  void JoinGVoiceSucc();
  void OnMicClick();
  void OnSpeakerClick();
  void UpdateVoiceStatusIcon();
  void UpdateVoiceStatus();
  // Opens the settings panel in the manager's show type.
  void ShowSettings();

  const std::vector<RowerRoomParticipantItem*>& Seats() const { return seats_; }
  const std::vector<RowerRoomWatchingItem*>& Watchers() const { return watchers_; }
  bool built = false;

 private:
  engine::Task<void> UpdateRoomStatus(uint64_t generation);
  engine::Task<void> OpenMic();
  engine::Task<void> ShowSequence();
  engine::Task<void> LeaveTask();
  void Toast(const std::string& text);
  void ReconnectDialog();

  engine::RoutineHandle poll_;
  uint64_t pollGeneration_ = 0;
  std::vector<RowerRoomParticipantItem*> seats_;
  std::vector<RowerRoomWatchingItem*> watchers_;
  std::vector<SubscriptionToken> subs_;
};

class RowerRoomUI : public engine::Component {
 public:
  static RowerRoomUI* Build(engine::GameObject* parent);
  static inline RowerRoomUI* instance = nullptr;

  RowerRoomPasswordUI* roomPasswordUI = nullptr;
  RowerRoomRoomUI* rowerRoomRoomUI = nullptr;

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  // The keypad or the room view, by the manager's show type (ShowRowerRoomRoomMsg).
  void OnShowRoom();

 private:
  bool built_ = false;
  std::vector<SubscriptionToken> subs_;
};

}  // namespace quorin
