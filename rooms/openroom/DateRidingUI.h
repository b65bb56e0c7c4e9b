// The open-room page (page DateRidingUI): the keypad where the rider types a four-digit room
// number and opens or joins that room, and the room view with the route, the seated members and
// the watchers, the owner's start and route choice, invite, voice chat and leaving. The room
// view polls the room every second and hands over to the ride when the game starts. The
// invite panel (DateRidingInviteUI) shares the page; the route choice is DateRidingSettingUI.
//
//   auto* page = DateRidingUI::Build(canvas);
//   page->createUI->InputNum(0); ...; page->createUI->createRoomBtn->Click();
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "rooms/openroom/DateRidingManager.h"
#include "shell/MessageHub.h"

namespace quorin {

namespace engine::ui {
class Button;
class Image;
class Text;
}  // namespace engine::ui

class DateRidingSettingUI;

// The keypad: digits in typing order, at most four.
class DateRidingCreateUI : public engine::Component {
 public:
  std::vector<engine::ui::Button*> numButs;  // index i types digit i
  std::vector<engine::ui::Text*> showTexts;  // four boxes
  engine::ui::Button *delBtn = nullptr, *cleanBtn = nullptr, *createRoomBtn = nullptr, *joinRoomBtn = nullptr,
                     *closeBtn = nullptr;

  void OnEnable() override { CleanAll(); }
  void InputNum(int digit);
  void DelNum();
  void CleanAll();
  // The typed digits as text ("0420").
  std::string Number() const;
  void CreateRoom();
  void JoinRoom();

 private:
  void UpdateUI();
  bool CheckFour();
  std::vector<int> showNumStack_;
};

// One seat of the room view.
class DateRidingParticipantItem : public engine::Component {
 public:
  engine::GameObject *selfGO = nullptr, *otherGO = nullptr, *nobodyGO = nullptr, *houseownerGO = nullptr,
                     *participatingGO = nullptr;
  engine::ui::Text *selfName = nullptr, *otherName = nullptr;
  engine::ui::Image *selfAvatar = nullptr, *otherAvatar = nullptr;
  DateRidingMemberInfo memberInfo;

  void SetContent(const DateRidingMemberInfo& info);
  void CleanAll();
  // The name shown ("" for an empty seat).
  std::string ShownName() const;

 private:
  void Redraw();
};

// One watcher of the room view.
class DateRidingWatchingItem : public engine::Component {
 public:
  engine::GameObject *selfGO = nullptr, *otherGO = nullptr;
  engine::ui::Text *selfName = nullptr, *otherName = nullptr;
  engine::ui::Image *selfAvatar = nullptr, *otherAvatar = nullptr;
  DateRidingMemberInfo memberInfo;
  void SetContent(const DateRidingMemberInfo& info);
  std::string ShownName() const;
};

// The invite panel: the invitation's two texts, to the clipboard and the share sheet.
class DateRidingInviteUI : public engine::Component {
 public:
  engine::ui::Button* closeBtn = nullptr;
  engine::ui::Text *nameText = nullptr, *roomID = nullptr;
  void OnEnable() override;
};

class DateRidingRoomUI : public engine::Component {
 public:
  // The ride's record file while the view is shown over a ride ("" when none; the app installs it).
  static inline std::function<std::string()> runningRecordFile;

  engine::ui::Button *backBtn = nullptr, *inviteBtn = nullptr, *startBtn = nullptr, *settingBtn = nullptr,
                     *micBtn = nullptr, *speakerBtn = nullptr, *showInviteBtn = nullptr;
  engine::ui::Text *roomNameText = nullptr, *routeNameText = nullptr, *distanceText = nullptr, *climbText = nullptr,
                   *timeText = nullptr, *watchingNumText = nullptr;
  engine::GameObject *roadTag = nullptr, *waitingGO = nullptr, *participantParent = nullptr,
                     *watchingParent = nullptr, *micOpenImg = nullptr, *micCloseImg = nullptr,
                     *speakerOpenImg = nullptr, *speakerCloseImg = nullptr;
  std::vector<DateRidingParticipantItem*> participantItems;  // at least eight, more as needed
  DateRidingSettingUI* settingUI = nullptr;
  DateRidingInviteUI* inviteUI = nullptr;

  int32_t preRouteID = -1;
  std::map<uint32_t, DateRidingMemberInfo> preParticipantInfoDic, preWatchingInfoDic;
  bool joinGVoice = false;
  bool built = false;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void StartUpdateStatus();
  void StopUpdateStatus();
  bool Polling() const;
  // Draws the room from the manager.
  void UpdateView();
  // The toasts of a status refresh (route change, members leaving, joining, taking a seat).
  void UpdateTip();
  void OnStartClick();
  void OnInviteClick();
  void OnBackClick();
  // Leaves the room now (the back dialog's YES).
  void Leave();
  void OnMicClick();
  void OnSpeakerClick();
  void ConnectGVoice();
  void LeaveGVoice();
  std::vector<DateRidingWatchingItem*> WatcherRows() const;
  // Names on the seats in order ("" empty).
  std::vector<std::string> SeatNames() const;

 private:
  engine::Task<void> UpdateStatus(uint64_t generation);
  engine::Task<void> RestoreVoice(std::weak_ptr<engine::GameObject> host);
  engine::Task<void> DelayedToast(std::string text);
  void JoinVoiceRoom(bool retry);
  void ReconnectDialog();
  void UpdateVoiceImages();
  void Toast(const std::string& text);
  DateRidingParticipantItem* MakeSeat();

  engine::RoutineHandle poll_;
  uint64_t pollGeneration_ = 0;
  std::vector<SubscriptionToken> subs_;
  std::vector<engine::GameObject*> watcherRows_;
  std::string joinedVoiceRoom_;
};

class DateRidingUI : public engine::Component {
 public:
  static DateRidingUI* Build(engine::GameObject* parent);
  static inline DateRidingUI* instance = nullptr;
  // The page's messages; the full-screen toast by default.
  static inline std::function<void(const std::string&)> toast;

  DateRidingCreateUI* createUI = nullptr;
  DateRidingRoomUI* roomUI = nullptr;

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  std::vector<SubscriptionToken> subs_;
  bool built_ = false;
};

}  // namespace quorin
