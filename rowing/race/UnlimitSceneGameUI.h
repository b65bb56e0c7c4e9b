// The screen of a rower-room race ("GameUI/UnlimitRowerGameUI"): the warm-up page before the
// start (UnlimitWarmUI: the seated rowers in seat order, the race facts, the countdown to the
// start, the ten-second fly-over of the start through the course's demo camera from 15 s before
// the start, the final countdown), the data panel after it (UnlimitSceneDataUI: the followed
// rower's values, rank, the number of rowers and a toast at every 500 m), the start and closing
// badges and the race's end text.
//
//   auto* screen = UnlimitSceneGameUI::Build(go);   // the in-ride display makes it in every ride
//   screen->serverNow = [] { return BikeManager::manager->ServerNow(); };
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Tween.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "shell/MessageHub.h"

namespace quorin {

class UnlimitSceneRankUI;
class UnlimitSceneWatchUI;
class UnlimitSceneNearByUI;

class UnlimitWarmItem : public engine::Component {
 public:
  engine::ui::Text *rankText = nullptr, *nameText = nullptr;
  bool self = false;
  static UnlimitWarmItem* Create(engine::GameObject* parent);
};

class UnlimitWarmUI : public engine::Component {
 public:
  static constexpr float kRowHeight = 24;
  engine::ui::Text *topCountDownTimeText = nullptr, *middleCountDownText = nullptr;
  engine::GameObject *top = nullptr, *bottom = nullptr;
  engine::ui::Text *distanceText = nullptr, *timeText = nullptr, *peopleNumText = nullptr;
  engine::ui::RectTransform* bg = nullptr;
  engine::GameObject* content = nullptr;
  bool isInCountDown = false, isShowCamera = false;
  float reaminTime = 0;
  // The server clock in ms (the screen sets it).
  std::function<int64_t()> serverNow;
  // The fly-over's camera: taken onto the demo camera's mount (true) or given back (false).
  std::function<void(bool onMount)> moveCamera;

  static UnlimitWarmUI* Build(engine::GameObject* go);
  // The rows of the seated rowers in seat order (the first child of `content` stays).
  void BuildRows();
  void SetContent();
  std::vector<UnlimitWarmItem*> Rows() const;
  // The number the final countdown shows now (0: none).
  int CountDownNumber() const { return counter_; }
  bool CameraShowRunning() const { return showLeft_ > 0; }

  void Start() override;
  void Update() override;

 private:
  void EndCameraShow();
  float showLeft_ = 0;   // s of the fly-over left
  int counter_ = 0;
  float numberLeft_ = 0;  // s the current number still grows
};

class UnlimitSceneDataUI : public engine::Component {
 public:
  engine::ui::Text *powerText = nullptr, *speedText = nullptr, *heartRateText = nullptr, *strokeCountText = nullptr,
                   *strokeRateText = nullptr, *distanceText = nullptr, *kcalText = nullptr;
  engine::ui::Text *showNearByNumText = nullptr, *curRankText = nullptr, *curRankEndText = nullptr;
  float slider = 0;
  int distanceCount = 0, deltaDistance = 500;
  uint32_t prePlayer = 0;
  bool hasPrePlayer = false;
  std::function<void(const std::string& text)> toast;
  std::function<float()> raceDistance;  // 0: no race detail

  // The lane panel and its widen/narrow button (UnlimitSceneDataUILanes.cpp).
  UnlimitSceneNearByUI* nearByUI = nullptr;
  engine::ui::Button* showNearByButton = nullptr;
  engine::ui::Image* showNearImage = nullptr;
  std::vector<std::string> sps{"near_narrow", "near_wide"};
  engine::ui::RectTransform* nearByUIRect = nullptr;
  float oldWidth = 0, rate = 0;
  bool isBigNearByUI = false, isAniming = false;
  // The course mark template (hidden) and its copies, one each 500 m along the screen's width.
  engine::GameObject* icon = nullptr;
  std::vector<engine::GameObject*> sliderIcons;
  void InitSliderIcon();
  // Makes the lane panel and its button under the data panel.
  void BuildLanes();
  // The button is interactable exactly when more than 8 rowers are stored.
  void UpdateNearByButton();
  // Widens or narrows the lane panel (nothing with 8 rowers or fewer, or while it animates).
  void SetNeayByWidth();
  void PlayMoveAnim(bool showBig);
  void SaveWidth();
  void Start() override;
  void LateUpdate() override;

  static UnlimitSceneDataUI* Build(engine::GameObject* go);
  void SetNearNum();
  // The values of the followed boat; the 500 m toasts.
  void UpdateDataUI();
  void Update() override;
};

class UnlimitSceneGameUI : public engine::Component {
 public:
  UnlimitWarmUI* warmUI = nullptr;
  UnlimitSceneDataUI* dataUI = nullptr;
  engine::GameObject* statusUI = nullptr;
  engine::ui::Text* statusImage = nullptr;  // "start" or "close": the badge's picture
  engine::ui::Text* rowMatchStatusText = nullptr;
  engine::GameObject* icon = nullptr;
  std::function<int64_t()> serverNow;
  // The rank panel (hidden until the ride ends) and the watcher panel.
  UnlimitSceneRankUI* rankUI = nullptr;
  UnlimitSceneWatchUI* watchUI = nullptr;
  bool isEndTip = false;  // the end toast has been shown

  // The menu and camera buttons, the room's voice and the finish camera
  // (UnlimitSceneGameUIControls.cpp).
  engine::ui::Button *menuButton = nullptr, *cameraButton = nullptr;
  engine::ui::Text* cameraText = nullptr;
  engine::ui::Button *micBtn = nullptr, *speakerBtn = nullptr;
  engine::GameObject *micOpenGO = nullptr, *micCloseGO = nullptr, *speakerOpenGO = nullptr, *speakerCloseGO = nullptr;
  engine::GameObject* scrollAlert = nullptr;  // shown while the followed rower is in the last 50 m
  bool joinGVoice = false;
  engine::Vector3 endPosition{10, 2, 0};  // the finish camera's offset from the followed boat
  float deltaDistance = 50, deltaFov = 5, oldFov = 0;
  engine::Color tempColor{1, 1, 1, 0.5f};  // cameraText while the camera button is disabled
  // What the controls reach outside (installed by the app; unset ones do nothing).
  struct ControlHooks {
    std::function<bool()> isRowerRoomMode;
    std::function<void()> hideRideMenu;  // the ride's own menu and nearby panel
    std::function<void()> menuClick;     // the ride menu's menu button
    std::function<void()> cameraClick;   // the ride menu's camera button
  };
  ControlHooks controlHooks;

  // Makes the buttons, icons and notice of the controls under the screen.
  void BuildControls();
  // The camera button is interactable exactly when `status`.
  void SetCameraBtnStatus(bool status);
  // Joins the room's voice as speaker (the "Reconnect?" dialog when that fails).
  void ConnectGVoice();
  // After a join: waits for it, then enables the buttons and restores the rower's last choice.
  engine::Task<void> OpenMic();
  void OnMicClick();
  void OnSpeakerClick();
  void UpdateVoiceStatusIcon();
  void UpdateVoiceStatus();
  // The finish camera beside the followed boat over its last 50 m; back on the rig otherwise.
  void UpdateCamera();
  void Start() override;
  void LateUpdate() override;

  static UnlimitSceneGameUI* instance;
  static UnlimitSceneGameUI* Build(engine::GameObject* go);

  // Shows the rank panel.
  void ShowRankUI();
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void BuildRankPanels();
  bool RankShown() const;
  void ReconnectDialog();
  void CloseVoice();
  engine::Task<void> ResetCameraLater(engine::GameObject* camera);
  SubscriptionToken token_;
  bool offRig_ = false;
};

}  // namespace quorin
