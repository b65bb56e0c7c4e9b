// The root state object: one per run, on the persistent scene object "GameController". It holds
// the session, the current ride mode, the settings record, the message hub and the managers,
// and hosts the routines that must outlive a page.
//
//   GameController::manager->CurMatchType(MatchType::FreeRide);
//   GameController::manager->tinyMsgHub.Publish(HomepageUIMessage{});
//   auto* stm = GameController::manager->Get<SlopeTransMan>();
//
// Main thread only.
#pragma once

#include <any>
#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/plugins/NativePlugin.h"
#include "shell/GameQualitySetting.h"
#include "shell/ManagerSlots.h"
#include "shell/MessageHub.h"
#include "shell/RideTypes.h"
#include "shell/SystemSettingsInfo.h"
#include "shell/UserInfo.h"

namespace quorin {

class LoadingUI;
class InfoConfirmAlert;
class LargeInfoConfirmAlert;
class MaxConfirmAlert;
class WarningAlert;
class InfoShowAlert;
class FinishAlert;

enum class GameServerType : int { China = 0, Global = 1 };

// A picture named by the server: name, address and content hash.
struct NetImageInfo {
  std::string imageName, url, hash;
};

// Where the start-up load pushes the stored volumes (the class music player, the sound
// manager and the voice chat install them).
struct SoundVolumeHooks {
  std::function<void(float)> musicVolume;   // class and background music, 0..1
  std::function<void(float)> gameSound;     // environment and game sounds, 0..1
  std::function<void(float)> commonSound;   // prompt sounds, 0..1
  std::function<void(int)> speakerLevel;    // voice-chat speaker, 0..100
};

// What the guide overlay needs to know about the in-ride display (when one exists).
struct RideDisplayPanels {
  bool trainingDataActive = false;
  bool pauseActive = false;
  bool qualityDialogShown = false;
};

// The server calls and pages the guest hand-over uses; the session and the account layer
// install them (each is skipped with a log line when absent).
struct GuestHooks {
  std::function<void()> requestUserProfile;  // the user profile, no callback
  std::function<void()> requestAvatars;      // the avatars, no callback
  // The user info; `done` runs when it has arrived.
  std::function<void(std::function<void()> done)> requestUserInfo;
  // The home-page message: `incomplete` when the profile is not complete, `done` otherwise.
  std::function<void(std::function<void()> incomplete, std::function<void()> done)> requestHomepageMsg;
  // Refreshes the player-creation page when it exists.
  std::function<void()> refreshCreatePlayer;
};

class GameController : public engine::Component {
 public:
  static GameController* manager;

  // --- session -------------------------------------------------------------------------------
  sync_messages::UserInfo userInfo;
  std::map<uint32_t, sync_messages::UserInfo> userInfos;
  std::string serverToken, refreshToken;
  bool logined = false;
  bool bGuestLogined = false;
  bool haveGuest = false;
  uint32_t guestUid = 0;
  std::string guestToken;
  GameServerType gameServerType = GameServerType::China;
  bool privacyAgreed = false;
  std::string version;
  int heightCount = 1;

  // --- ride mode and ride session ------------------------------------------------------------
  int enterEid = -1;
  bool inRequestEnterRoom = false;
  bool sceneLoaded = false;
  int64_t sceneLoadedCompleteTime = INT64_MAX;
  bool ridingEnd = false;
  bool roadWait = false;
  int breaking_wind = 0;
  float wind = 1;
  bool isGaoguang = true;
  int initAPM = -1;
  bool isShowNameTag = true;
  bool isMusicOn = true;
  bool isBlankDevice = true;
  bool isWatchingMode = false, isSeries = false, isCamp = false, isPowerLocked = false, aiRiding = false,
       connectedSpeedDev = false, bEnterFirstRidingClass = false, isEnterGuideTest = false,
       fileDownloading = false, disableInput = false, connectedVornaEco = false, freeRideTip197 = false,
       isHasFirstCourse = false, isLimitRecreate = false, isLockChangeBleConnectMode = false,
       autoConnectExperienceStoreDeviceCheck = false;
  std::string teamName;
  int isCreateTeam = 0;
  int recvTeamEnrollFromWeb = -1;
  std::string FreeRideResult, CompetitionResult, RowRoomMatchResult, MatchResult, FitRouteResult;
  std::vector<int> predefinedLines;
  float startDistance = 0, startOffset = 0;
  std::map<std::string, NetImageInfo> loadingImageDic;
  std::optional<SystemSettingsInfo> settingsInfo;
  std::vector<std::string> resolvingsList;
  std::map<std::string, bool> activeDotDic;
  int defineSkinColor = 3;
  bool isLiuHai = false;
  RideSelections rideSelections;
  std::array<std::string, 4> androidPermissions = {
      "android.permission.CAMERA", "android.permission.ACCESS_COARSE_LOCATION",
      "android.permission.ACCESS_FINE_LOCATION", "android.permission.RECORD_AUDIO"};
  int currentIndex = -1;
  // Music classes by id, as the spinning-class entry stores them.
  std::map<int, MusicWorkoutInfo> musicWorkoutDict;

  // --- global dialogs and overlays (children of the root's object) ---------------------------
  LoadingUI* loadingUI = nullptr;
  InfoConfirmAlert* infoConfirmAlert = nullptr;
  InfoConfirmAlert* longInfoConfirmAlert = nullptr;
  LargeInfoConfirmAlert* largeInfoConfirmAlert = nullptr;
  MaxConfirmAlert* maxConfirmAlert = nullptr;
  WarningAlert* fullScreenWarningAlert = nullptr;
  WarningAlert* topWarningAlert = nullptr;
  InfoShowAlert* infoShowAlert = nullptr;
  FinishAlert* finishAlert = nullptr;
  std::unique_ptr<GameQualitySetting> gameQualitySetting = std::make_unique<GameQualitySetting>();
  // Panels of the root's template (absent until their subsystems are built).
  engine::GameObject* guideUI = nullptr;
  engine::GameObject* topPanel = nullptr;
  engine::GameObject* loginInHomePagePanel = nullptr;
  engine::GameObject* tssDescriptionGo = nullptr;
  engine::GameObject* teamEnrollPanel = nullptr;
  engine::GameObject* matchTeamInfoPanel = nullptr;
  engine::GameObject* musicLoadingUI = nullptr;

  // --- managers ------------------------------------------------------------------------------
  MessageHub tinyMsgHub;

  // The installed manager of type T, or nullptr.
  // Main thread; the answer is kept until the managers are built anew.
  template <typename T>
  T* Get() const {
    struct Found {
      const GameController* root = nullptr;
      uint64_t generation = 0;
      T* manager = nullptr;
    };
    static Found found;
    if (managersGeneration_ != 0 && found.root == this && found.generation == managersGeneration_)
      return found.manager;
    T* t = nullptr;
    for (auto& [slot, m] : managers_)
      if ((t = dynamic_cast<T*>(m.get()))) break;
    found = {this, managersGeneration_, t};
    return t;
  }
  // Slot numbers of the managers built, in construction order.
  std::vector<int> BuiltSlots() const;

  // --- hooks the neighbours install ----------------------------------------------------------
  // Sends a data-collection event (page, event, body); the telemetry installs it.
  static inline std::function<void(const std::string&, const std::string&, const std::string&)> sendDataCollection;
  // Appends the free-ride end entry to the ride record when a free ride is left; the ride
  // installs it while its driver exists.
  static inline std::function<void()> writeFreeRideEnd;
  // Stores the ride record's manifest after a change of what it saves (a U-turn, a route left,
  // a device mark); the ride's recorder installs it while it exists.
  static inline std::function<void()> storeRideManifest;
  // Asks the server whether to open the diagnostics console (started, not awaited).
  static inline std::function<void()> setLogPanel;
  // Reads the clipboard for invitations when the app comes back after privacy consent; the
  // shell services install it.
  static inline std::function<void()> readClipboardInvites;
  // Runs one queued key command a frame (the key-command queue installs it).
  static inline std::function<void()> fetchInput;
  // The screen resolutions the device offers, in platform order (headless default: one).
  static inline std::vector<std::pair<int, int>> screenResolutions = {{1920, 1080}};
  static inline std::pair<int, int> currentResolution = {1920, 1080};
  static inline std::string appVersion = "1.0.0";
  static inline GuestHooks guestHooks;
  static inline SoundVolumeHooks soundVolumes;
  // The in-ride display's panels while it exists (the ride's display installs it).
  static inline std::function<std::optional<RideDisplayPanels>()> rideDisplay;
  // Downloads a music class as MusicWorkout and calls `done` when it is ready / enters it with
  // `after` run once it has started (the class subsystem installs both).
  static inline std::function<void(const MusicWorkoutInfo&, std::function<void()> done)> joinMusicWorkout;
  static inline std::function<void(const MusicWorkoutInfo&, std::function<void()> after)> enterMusicWorkout;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Current ride mode; leaving FreeRide writes the free-ride end entry first.
  MatchType CurMatchType() const { return curMatchType_; }
  void CurMatchType(MatchType type);
  void SetCurMatchTypeDirectly(MatchType type) { curMatchType_ = type; }
  bool RoadWait() const { return roadWait; }
  void RoadWait(bool on) { roadWait = on; }
  // The simplified bike model is chosen in the settings and the rider is not on a rower.
  bool IsUseSimplifiedBike() const;
  // The login-scene state, created on first call (the account layer names its type; asking
  // for another type is refused with nullptr).
  template <typename T>
  T* GetLoginData() {
    if (!loginData_.has_value()) loginData_ = std::make_shared<T>();
    auto* held = std::any_cast<std::shared_ptr<T>>(&loginData_);
    return held ? held->get() : nullptr;
  }
  bool ErgOn() const { return ergOn_; }
  // Stores the switch and publishes ErgMessage (every set).
  void ErgOn(bool on);
  bool BMinimalistState() const;
  bool CanDoGameRecord() const { return !BMinimalistState(); }
  // 1 for China, 2 for Global.
  int GetSeverType() const { return gameServerType == GameServerType::China ? 1 : 2; }

  // The current user when `uid` is its id, else another rider seen in the session.
  bool TryGetUser(uint32_t uid, sync_messages::UserInfo& out) const;
  bool IsUserExist(uint32_t uid) const;
  // Stores the signed-in rider and both tokens (wheel diameter clamped first).
  void UpdateUserInfo(const sync_messages::UserInfo& record, const std::string& token, const std::string& refresh);
  // Stores or replaces another rider's record (wheel diameter clamped first).
  void UpdateUser(const sync_messages::UserInfo& record);
  void RemoveAllUser() { userInfos.clear(); }
  // A wheel diameter outside 900..2600 becomes 2050.
  static void NormalizeWheelDiameter(sync_messages::UserInfo& record);
  // Copies a profile change into the current user; a changed FTP goes to the trainer through
  // `sendFtpToTrainer` when installed.
  void UpdateAttr(const sync_messages::UserAttrChange& change);
  static inline std::function<void(float ftp)> sendFtpToTrainer;

  // Closes the team enrolment panel, then the team info panel.
  void HideTeamPanels();
  // Shows or hides the training-stress description panel.
  void ChangeTssDescriptionStatus(bool show);
  // Whether a guest must not go on: true when the rider is the guest account, which then
  // sees the guest panel (opened under the top panel on first need).
  bool CheckShowGuestLogin();
  // After a guest became an account (by registration when `isRegist`): hides the guest panel,
  // fetches profile, avatars and user info, then goes on to the pages of a new or known rider.
  void RequestAfterGuestToAccount(bool isRegist);
  // Stores a spinning class and downloads it; once ready it is entered as MusicWorkout and the
  // music download panel is hidden.
  void EnterSpinWorkout(const MusicWorkoutInfo& musicWorkout);
  // The device check of spinning-bike challenge tasks: passes at once.
  static void CheckSpinningDevice(const std::function<void()>& success);
  // A failed block of a resumable object-storage upload: one record to the log server
  // ("qiniu"/"ResumableBlockPut", {"ResumableBlockPut": the error's arguments}).
  void HandleUploadError(const std::string& sender, const nlohmann::json& error);
  // Whether the guide overlay may show now.
  bool GuideShowCondition() const;

  // The platform's back key went down this frame.
  void OnBackKey();
  // The app went to the background / came back.
  void OnApplicationPause(bool paused);
  // The full-screen adapter's answer with the screen size text.
  void ScreenAdaptation(const std::string& size);
  // Builds resolvingsList and loads the settings record (creating fresh defaults), applies the
  // memory rule and the graphics level, and pushes the volumes to the players.
  void InitSettingsInfo();
  // Sends the app-start event once privacy consent is given.
  void OnApplicationStart();
  void CheckInitAPM();

  // Screen-resolution texts "<w>X<h>" that the settings list may offer.
  static std::vector<std::string> BuildResolutions(const std::vector<std::pair<int, int>>& offered);

 private:
  MatchType curMatchType_ = MatchType::Relax;
  bool ergOn_ = true;
  std::any loginData_;
  std::vector<std::pair<int, std::unique_ptr<RootManager>>> managers_;
  // The root generation in which managers_ was built; 0 before.
  uint64_t managersGeneration_ = 0;
  std::unique_ptr<engine::PluginObject> ajc_;
  bool isInstance_ = false;
};

}  // namespace quorin
