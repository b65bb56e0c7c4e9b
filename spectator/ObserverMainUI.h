// The spectator's screen over the ride view: it polls the live rider list every 3 s, keeps one
// rider as the watched rider (picks one when there is none, switches when another is chosen,
// moves on when the watched rider's states stop arriving or its bike never appears), has the
// camera follow that rider and shows its slope, speed (with gauge and colour band), cadence,
// heart rate and power; it reads the keys 1-6 for the camera views and carries the areas and
// buttons of the spectator view (top, right and bottom-left areas, the rider card, the
// wind-break button, the menu with graphics level, volume and exit).
//
//   auto* screen = ObserverMainUI::Build(displayRoot);   // the template "GameUI/ObserverMainUI"
//   loop.RunFor(3);                                       // first poll, first pick
//   screen->speedTxt->text;                               // the watched rider's km/h
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "shell/MessageHub.h"
#include "spectator/ObserverMessages.h"
#include "spectator/RaceDataProvider.h"

namespace quorin {

class BikeManager;
class ObserverCompareUserUI;
class ObserverGroupDetailUI;
class ObserverMainGroupUI;
class PlayerInfoCardUI;
class RaceInformationUI;

class ObserverMainUI : public engine::Component {
 public:
  static constexpr float kPollSeconds = 3;
  static constexpr float kBlindCheckSeconds = 5;
  static constexpr int64_t kSilenceMs = 3001;
  static constexpr float kSwitchCoolDownSeconds = 10;
  static constexpr int64_t kDetailPressSeconds = 4;

  // What the screen asks of its neighbours (each has a default on the app's own parts).
  struct Hooks {
    std::function<void()> poll;            // one live-data poll (default: the API's)
    std::function<int64_t()> serverNow;    // the server time estimate, ms
    std::function<int64_t()> localNowMs;   // the device clock, ms (button guards)
    std::function<void()> quitRide;        // the common leave path of a ride
    std::function<void(const std::string& button)> clickLog;  // page "OB"
  };
  static inline Hooks hooks;

  // The screen and its areas under `parent`.
  static ObserverMainUI* Build(engine::GameObject* parent);

  // --- template parts ---
  engine::ui::Image* matchIcon = nullptr;
  engine::GameObject *bottomLeftObj = nullptr, *nearByUIObj = nullptr;
  engine::ui::Button *menuBtn = nullptr, *changeCameraBtn = nullptr, *hideUIBtn = nullptr,
                     *matchDetailBtn = nullptr, *windBreakBtn = nullptr, *groupDetailBtn = nullptr,
                     *hideNameTagBtn = nullptr, *showNameTagBtn = nullptr, *topShowBtn = nullptr,
                     *topHideBtn = nullptr, *rightShowBtn = nullptr, *rightHideBtn = nullptr,
                     *closeMiniMapButton = nullptr, *closeWindBreakBtn = nullptr, *exitGameBtn = nullptr,
                     *minLevelBtn = nullptr, *middleLevelBtn = nullptr, *maxLevelBtn = nullptr,
                     *closeSettingBtn = nullptr;
  engine::ui::CanvasGroup* windBreakUI = nullptr;
  engine::ui::Image* wingbreakIcon = nullptr;
  engine::ui::Text *cameraText = nullptr, *speedTxt = nullptr, *slopeTxt = nullptr, *heartRateTxt = nullptr,
                   *powerTxt = nullptr, *candanceTxt = nullptr, *envirVolumeValue = nullptr;
  engine::ui::Image* speedImg = nullptr;
  engine::GameObject* groupUI = nullptr;  // the group bar
  ObserverMainGroupUI* observerMainGroupUI = nullptr;
  ObserverCompareUserUI* compareUserUI = nullptr;  // the comparison panel (observerCompareUserUI)
  RaceInformationUI* raceInformationUI = nullptr;  // the last race information panel opened (it destroys itself)
  ObserverGroupDetailUI* observerGroupDetailUI = nullptr;  // made on first use
  engine::GameObject *windBreakUIObj = nullptr, *menuObj = nullptr, *observerCompareUserUI = nullptr;
  std::vector<engine::GameObject*> rightObjs;
  engine::ui::Image* uiVisableImg = nullptr;
  std::vector<std::string> uiVisableSprites{"ShowAllOff", "ShowAllOn"};
  PlayerInfoCardUI* playerInfoCardUI = nullptr;
  engine::ui::Slider* soundSlider = nullptr;
  std::vector<engine::ui::Text*> quilityBtnTexts;

  // --- state ---
  bool allBtnStateShow = true;
  int32_t topBtnState = -1;
  int64_t startBtnTimestamp = 0;
  std::unique_ptr<RaceDataProvider::IMatchInfo> iMatchInfo;
  int32_t curUid = -1;
  std::string quitConfirmStr = "YES", quitCancelStr = "NO", quitTitleStr = "QUIT GAME";
  bool havIcon = false;
  std::unique_ptr<RaceDataProvider> dataProvider;
  std::string eventLogo;
  float timeDiff = 0;
  int32_t speed = 0;
  int32_t switchFailedCnt = 0;
  float switchFailedCDTime = 0;
  bool inSwitchFailedCD = false;
  int32_t curSearchIndex = 0;
  bool inSwitch = false;
  int switchesStarted = 0;  // switches begun (including those that found one running)
  int blindChecks = 0;      // blind checks run

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // The colour band of a speed in whole km/h (white outside 0..140).
  static engine::Color GetSpeedColor(int speedKmh);
  // The gauge fill of a speed in m/s.
  static float GaugeFill(float metresPerSecond);
  // Starts a switch to `targetObserverUid` (nothing while one runs); `callback` on success.
  void SwitchToTarget(std::function<void()> callback = {});
  // One blind check (a repeating timer calls it every 5 s from 10 s on).
  void BlindCheck();
  // The areas shown or hidden as the hide-all button does it.
  void ShowPanels();
  void HidePanels();
  // Group count of the held snapshot.
  static int GroupCount();
  // A click log of the spectator page "OB".
  static void ClickLog(const std::string& button);

 private:
  void OnObserverMsg(const ObserverUIMsg& m);
  void ShowValues();
  void ApplyGroupLayout(int groups);
  void ColourQualityButtons(int level);
  void OnQuality(int level);
  void Log(const std::string& button);
  void SaveSettings();
  std::vector<SubscriptionToken> tokens_;
  engine::RoutineHandle blink_;
  std::weak_ptr<engine::GameObject> groupDetailObj_;
  bool firstFrameDone_ = false;
};

}  // namespace quorin
