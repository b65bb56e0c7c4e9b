// The in-ride settings bar over the 3D view: open the menu (the training-data panel), settings,
// camera view, turn around, back to the own bike, skip to the next workout interval, the AI-coach
// switch, with the elapsed or remaining time beside them. The bar dims 3 s after it became
// bright and brightens on the next touch of the 3D view; three smart-shifter buttons press the
// turn-around, skip and camera buttons. A room ride held at a shop shows the shop's name in a
// badge under the bar.
//
//   auto* bar = RidingSetting::Build(display->ridingSetting);
//   bar->driver = bm;  bar->cameraSwitch = rig->cameraSwitch;
//   bar->cameraButton->Click();              // the next view, through the key queue
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "devices/zolo/ZoloMessages.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ride/hud/KeptComponent.h"
#include "shell/MessageHub.h"
#include "shell/RideTypes.h"

namespace quorin {

class BikeManager;
class CameraSwitch;
class InfoConfirmAlert;
class InputMan;

// The workout clock of the selected workout as the skip sees it: the step ends at `endTime` on
// the workout clock (riding time + `skipedTime`).
struct WorkoutSkipClock {
  int stepIndex = 0, stepCount = 0;
  float endTime = 0;        // the current step's end, seconds
  float skipedTime = 0;
  bool skipedTraining = false;
};

class RidingSetting : public engine::Component {
 public:
  enum class BtnName { MenuButton = 0, CameraButton = 1, BackToSelfButton = 2, TurnAroundButton = 3, PauseButton = 4,
                       TrainingSkipButton = 5, ShowGoalAlertBtn = 6 };
  static const char* NameOf(BtnName b);
  static constexpr float kDimAfter = 3;

  engine::ui::Button *menuButton = nullptr, *settingButton = nullptr, *cameraButton = nullptr,
                     *deviceButton = nullptr, *aiRidingBtn = nullptr, *turnAroundButton = nullptr,
                     *hideBtn = nullptr, *pauseBtn = nullptr, *backToSelfBtn = nullptr, *trainingSkipBtn = nullptr,
                     *showGoalAlertBtn = nullptr;
  // Other riders' name tags on the map of a real-route competition (shown only there).
  engine::ui::Button* competitionNameBtn = nullptr;
  // The name-tag button's sprites: [0] while the tags are off, [1] otherwise.
  std::vector<std::string> competitionNameBtnSprites{"RidingSetting/competition_name_off",
                                                     "RidingSetting/competition_name_on"};
  engine::ui::Image* topImage = nullptr;
  engine::ui::Text *cameraText = nullptr, *curTimeText = nullptr, *totalTimeText = nullptr;
  engine::ui::Text *totalTimeCaption = nullptr, *curTimeCaption = nullptr;  // what each clock counts
  engine::GameObject *spacingObj = nullptr, *timeObj = nullptr, *goalAlert = nullptr;
  // The shop-name badge of a store ride (a room ride whose room names its shop).
  engine::GameObject* tiyandianObj = nullptr;
  engine::ui::Text* tiyandianText = nullptr;

  bool isMusicWorkout = false;
  bool firstRevertDir = true;
  bool isOn = false;
  float bottomTimer = 0;
  bool isWeakUp = true;
  SubscriptionToken zoloButtonToken;

  BikeManager* driver = nullptr;       // none: the scene's ride driver
  CameraSwitch* cameraSwitch = nullptr;
  // What the bar does with its neighbours (each may be empty: that part does nothing).
  struct Hooks {
    std::function<MatchType()> mode;                  // none: the root's current mode
    std::function<void(int tab)> showTrainingData;    // the display's training-data panel, tab 0 or 1
    std::function<void()> showSettings;               // the display's settings page
    std::function<void()> pauseMusicClass;
    std::function<bool()> observer;                   // spectators never see the bar
    std::function<bool()> inGuide;                    // the new-rider guide runs
    std::function<bool()> onlyWatchesRoom;            // a room the rider watches without riding
    std::function<bool()> activityFinish;             // the ride's activity is finished
    std::function<bool()> hasEnteredMusicFreeRide;    // the music part of a music free ride began
    std::function<bool()> canRevertDirection;         // none: the junction rules on the own bike
    std::function<WorkoutSkipClock*()> workout;       // the selected workout's clock
    // The skip reaches the workout session (its skipped time and mark), after SkipTraining.
    std::function<void(const WorkoutSkipClock&)> workoutSkipped;
    std::function<float()> workoutDuration;           // the selected workout's length, seconds
    std::function<void()> storeSkipInManifest;        // the record's manifest notes the skip
    std::function<double()> lastRacingTime;           // restored racing time, seconds
    std::function<int64_t()> serverNowMs;
    std::function<std::optional<uint32_t>()> coachEventId;  // the AI coach's event or room id
    std::function<bool()> isCoach;                    // the rider coaches or narrates the class
    std::function<InputMan*()> input;                 // none: the root's input manager
    std::function<InfoConfirmAlert*()> confirm;       // none: the root's confirm dialog
    // Click log (page, button, key, value); none: the telemetry's riding-setting click.
    std::function<void(const std::string&, const std::string&)> logClick;
    // Touches of this frame that began over the 3D view (none: the platform's touches).
    std::function<bool()> touchBeganOnWorld;
    // The map camera of a real-route competition (none or 0: the ride's own cameras): the
    // camera button switches it and the label shows its index.
    std::function<int()> mapCameraIndex;
    std::function<void()> mapCameraSwitch;
    // The map's name-tag state of a real-route competition (0 none or no map, 1 shown, 2 hidden)
    // and its switch.
    std::function<int()> competitionNameStatus;
    std::function<void()> competitionNameToggle;
    // The room's shop name (none or empty: no shop).
    std::function<std::optional<std::string>()> shopName;
  } hooks;

  // Opens the display's training-data panel on a tab (0 data, 1 devices); the panel's install
  // sets it. Used when `hooks.showTrainingData` is empty.
  static std::function<void(int tab)> openTrainingDataPanel;

  // Makes the bar's widgets under `parent` and returns the bar.
  static RidingSetting* Build(engine::GameObject* parent);

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void OnClickMenuButton();
  void OnClickSettingButton();
  void OnClickCameraButton();
  void OnClickDeviceButton();
  void OnClickHideButton() { isOn = false; }
  void OnClickTurnAroundButton();
  void OnClickBackToSelf();
  void OnClickTrainingSkip();
  void OnClickAiRiding();
  void OnClickCompetitionName();
  // A smart-shifter button: 5 turns around, 2 skips, 0 switches the view.
  void CheckZoloButtonEvent(const std::optional<ServerSceneInfo>& scene, const ButtonEventData& e);
  void PressForShifter(int quorinId);

  // Skips to the end of the current step leaving `minRemain` s of it (the last step: to its end).
  static void SkipTraining(WorkoutSkipClock& w, float ridingTime, float minRemain);
  // Whether the skip button may be pressed now in `mode`.
  static bool IsTrainingSkipBtnEnable(MatchType mode, const WorkoutSkipClock* w, float cadenceRidingTime,
                                      bool musicPart);
  bool IsTrainingSkipBtnEnable() const;
  void SetTime();
  // out = Util::SecondToStringWithFormat(std::max(0.0, seconds), "h:m:s.c"), written in out's own
  // room (the ride clock changes every frame).
  static void SetRideClock(std::string& out, double seconds);
  // The dimming step of one frame of `dt` s.
  void SwitchBtnStatus(float dt);
  void SetTopStatus(bool bright);

 private:
  // Writes `text` under `figure`, aligned as the figure is.
  static void Caption(engine::ui::Text* caption, const engine::ui::Text* figure, const std::string& text);
  MatchType Mode() const;
  BikeManager* Driver() const;
  void Log(BtnName b) const;
  void TurnNow();
  // Shows the name-tag button in a real-route competition with the sprite of the tags' state.
  void ShowCompetitionNameState();
  bool started_ = false;
  // The camera label's figure and the text it was given (written again only when either moved).
  int shownCamera_ = 0;
  std::string shownCameraText_;
  // The name-tag button's picture as last looked up.
  KeptComponent<engine::ui::Image> competitionImage_;
};

}  // namespace quorin
