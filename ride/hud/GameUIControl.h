// GameUIControl: the root of the in-ride display, one per ride scene. It builds the display of
// every riding mode, shows each frame the one that fits the mode and the view (own bike or
// another rider), hands the mode's finish action to the record uploads once the ride ends by
// itself, and shows the result page. Other code reaches the display through `instance`.
//
//   auto* ui = rideRoot->AddComponent<GameUIControl>();
//   GameUIControl::uploads = &myUploads;       // the record upload manager
//   loop.RunFrames(1);                          // InitUI, then SwitchGameUI every frame
//   ui->ShowGameResult();
//
// Main thread only.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "shell/RideTypes.h"

namespace quorin {

// The record upload manager as the display uses it (the record upload flow implements it).
class IRideUploads {
 public:
  virtual ~IRideUploads() = default;
  // Resets the per-ride upload state (a new ride scene).
  virtual void Init() {}
  // Runs `finishAction` once per ride, in the frame the mode's end condition first holds, after
  // it has set the display's riding time, the result chart's length and the mode's result text.
  // Asked every frame: the action runs during the call or not at all, and is not kept (it may
  // refer to the caller's locals).
  virtual void CheckFinish(const std::function<void()>& finishAction) = 0;
  // Every frame: a speed sensor as the power source in the modes that rank rides makes the ride
  // not rankable.
  virtual void CheckValidate() {}
  virtual void UploadFreeRide(std::function<void()> done) = 0;
  virtual void UploadCommonRecord(std::function<void()> done) = 0;
  virtual void UploadCompetition(std::function<void()> done) = 0;
  virtual void UploadFitRoute(std::function<void()> done) = 0;
  // A riding record is held for the upload.
  virtual bool HasRidingRecord() const { return true; }
  // The ride's goal was reached (the finish check ran its action).
  virtual bool ActivityFinish() const { return false; }
  // Stores the ride's record manifest; false when it could not be written or there is none.
  virtual bool StoreManifest() { return false; }
};

class LimitUI;

// The result page as the display uses it (hidden until ShowGameResult). The app installs the
// real page through GameUIControl::makeResultPage; without it this plain page only counts shows.
class GameResultPage : public engine::Component {
 public:
  int chartMaxIndex = 0;  // the number of ride samples the chart shows
  int shows = 0;
  // Builds the page for the ride that ended (the page object was just made visible).
  virtual void Show() { ++shows; }
};

// One mode display, made from its resource template.
class ModeDisplay : public engine::Component {
 public:
  std::string resourcePath;
};

class GameRecording;
class MatchVideoUI;

class EcologyUI;

class GameUIControl : public engine::Component {
 public:
  static GameUIControl* instance;
  // The record upload manager (none: finish actions and uploads are skipped with a warning).
  static IRideUploads* uploads;

  // Display layers and parents (created by the component when the scene gives none).
  engine::GameObject* uiLayerParent = nullptr;
  engine::GameObject* level1 = nullptr;
  engine::GameObject* level3 = nullptr;
  engine::GameObject* layer0 = nullptr;
  EcologyUI* ecologyUI = nullptr;  // the health ecosystem's page (maker's phones)
  engine::GameObject* layer1 = nullptr;
  engine::GameObject* layer2 = nullptr;
  engine::GameObject* layer3 = nullptr;
  engine::GameObject* ridingSetting = nullptr;
  engine::GameObject* powerChart = nullptr;
  engine::GameObject* gameMapUI = nullptr;
  LimitUI* limitUI = nullptr;  // the fair-play notice (created hidden when the scene gives none)

  // Mode displays (InitUI).
  engine::GameObject *freeRideGameUI = nullptr, *exploreGameUI = nullptr, *freeRowGameUI = nullptr,
                     *unlimitSceneRowGameUI = nullptr, *rowerTrainingUI = nullptr, *eventMatchUI = nullptr,
                     *dateRidingUI = nullptr, *musicFreeRideUI = nullptr, *musicTeamUI = nullptr,
                     *musicMatchUI = nullptr, *musicTrainingUI = nullptr, *normalTrainingUI = nullptr,
                     *otherDataUI = nullptr, *teamWorkoutUI = nullptr, *dateridingWorkoutUI = nullptr,
                     *videoPlayerCtrlUI = nullptr, *observerMainUI = nullptr;
  GameResultPage* gameResultUI = nullptr;
  // Adds the result page component to its object (none: the plain page).
  static std::function<GameResultPage*(engine::GameObject*)> makeResultPage;

  float totalRidingTime = 0;  // seconds, shown on the result page
  int quiteDialogId = -1;
  bool showChart = true;
  bool isInit = false;
  bool isShowGameResult = false;
  bool reEnterMatchFinished = false;
  bool isSpeedTip = true;
  bool isP372Tip = false;
  bool isExitWithIn500 = false;  // quit a team ride under 500 m (the result's sharing panel)

  // What the display reads of the ride; defaults read the ride driver and the root state.
  std::function<MatchType()> matchType;        // GameController's CurMatchType
  std::function<bool()> ownView;               // the camera follows the own bike
  std::function<bool()> observer;              // the rider watches as a spectator
  std::function<bool()> duringMusicFreeRide;   // MusicFreeRide's music part
  std::function<bool()> musicFreeRideEntered;  // the music part was entered
  std::function<bool()> powerLimitCheat;       // the fair-play limit flagged the ride (default: the driver's)
  std::function<bool()> storeManifest;         // stores the record manifest
  std::function<bool()> campSessionComplete;   // the training camp's session is complete (class rides)
  std::function<void()> closeMusic;            // stops the class music (default: the quit flow's)
  // The info toast (text, second line, seconds, font size). Default: the root's InfoShowAlert.
  std::function<void(const std::string& text, const std::string& second, float seconds, int fontSize)> toast;

  // A workout's or class's end closes a new rider's task that the ride completes (installed by
  // the guide).
  static inline std::function<void()> guideFinish;
  // Run when a display starts (the guide sets up a guide ride's steps; installed by the app).
  static inline std::function<void()> displayStarted;
  // The finish highlight video of a race, added when the display starts (installed by the app).
  GameRecording* gameRecording = nullptr;
  static inline std::function<GameRecording*(GameUIControl&)> makeRecording;
  // The finish replay overlay of a race (it registers itself a frame after it starts).
  MatchVideoUI* matchVideoUI = nullptr;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // The pages the subsystems build on a template's object, by template path.
  static inline std::map<std::string, std::function<void(engine::GameObject*)>> templates;
  // The rider's own music player panel (hidden until opened; none before it is joined).
  engine::GameObject* musicPlayerUI = nullptr;
  // The finish of a room workout, once the upload's finish check confirmed it (the rooms
  // install it).
  static inline std::function<void()> roomWorkoutFinish;
  // The finish of a live group workout class, once the upload's finish check confirmed it (the
  // live classes install it).
  static inline std::function<void()> teamWorkoutFinish;
  // The finish of a rower-room race, once the upload's finish check confirmed it (the rowing
  // race installs it).
  static inline std::function<void()> rowerRoomFinish;
  // Makes a display object from the template at `path` under `parent` (uiLayerParent when none).
  engine::GameObject* CreateUI(const std::string& path, engine::GameObject* parent = nullptr);
  // Builds the mode displays; sets isInit.
  void InitUI();
  // Shows the display of the current mode and view (every frame).
  void SwitchGameUI();
  // Chooses the finish action of the mode and hands it to the uploads (every frame).
  void CheckGameFinish();
  // Display layers 0-2 and the settings menu on, the result page shown.
  void ShowGameResult();
  // Activates the root's object and sets layers 0-2 and the settings menu to `vis`.
  void SetOtherUIVisable(bool vis);
  // Whether the mode shows the power chart (a series leg on a real-route line does not).
  static bool IsShowPowerChart(MatchType t, bool seriesOnFitLine = false);

 private:
  MatchType Mode() const;
  void RouteCompleted();
  void WorkoutResult();
  // The series race's (or, with `fitRoute`, the real route's) result: sent first, then uploaded.
  void RaceResult(bool fitRoute);
  // A music or rowing class scored to its end: upload, then the finish banner (or the camp's
  // toast) and the result page, or leaving after a new rider's first class.
  void ClassResult();
  bool StoreManifest();
  // The mode displays' show/hide calls of SwitchGameUI for the mode `t`, the music part and the
  // own view.
  void SwitchPanels(MatchType t, bool music, bool own);
  // The mode displays, in SwitchPanels' order.
  using ModePanels = std::array<engine::GameObject*, 16>;
  ModePanels Panels() const;
  // What the last pass of SwitchPanels was made of, and the engine's count of active flags before
  // it when it changed no flag (0 otherwise): while the count stands there, a pass with the same
  // wishes over the same panels would find every one of them as asked again.
  uint64_t switchSettled_ = 0;
  MatchType switchedMode_{};
  bool switchedMusic_ = false, switchedOwn_ = false;
  ModePanels switchedPanels_{};
  // Logs the check and hands it to the guide's task check.
  void CheckGuideFinish();
  // `fn` run only while this display's object still stands: the uploads answer after network
  // round trips and delays, by which time the ride scene (and this display) may be gone.
  std::function<void()> WhileShown(std::function<void()> fn);
  // The finish check's own actions of the open modes and its call into the uploads, made once
  // (the check is asked every frame): the call runs `finishAction_` while `finishShown_` stands.
  std::function<void()> routeCompleted_ = [this] { RouteCompleted(); };
  std::function<void()> workoutResult_ = [this] { WorkoutResult(); };
  std::function<void()> classResult_ = [this] { ClassResult(); };
  std::function<void()> raceResult_ = [this] { RaceResult(false); };
  std::function<void()> fitRouteResult_ = [this] { RaceResult(true); };
  const std::function<void()>* finishAction_ = nullptr;
  std::weak_ptr<engine::GameObject> finishShown_;
  std::function<void()> finishCall_ = [this] {
    if (!finishShown_.lock()) return;
    std::function<void()> fn = *finishAction_;  // the hook may be replaced while it runs
    fn();
  };
};

}  // namespace quorin
