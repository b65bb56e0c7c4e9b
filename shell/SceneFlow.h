// The scene table and the way rides load and end: the build indices of the scenes, the map and
// scene lookups with the asset-path builders the ride subsystems use, the return target after a
// ride, the ride driver's "set-up finished" signal, and the scenes home (2) and ride loading (3).
//
//   SceneFlow::rideMaps.freeRideMapId = 9;
//   int scene = SceneFlow::GetTargetSence(SceneFlow::GetTargetMap(MatchType::FreeRide));   // 7
//   engine::SceneManager::LoadSceneAsync(SceneFlow::kRideLoadingScene);
//
// Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "shell/RideTypes.h"

namespace quorin {

// The ride driver of a ride scene: exists while a ride scene is up and reports when its set-up
// is finished. The ride's own driver derives from it (through the session's ride interface).
class RideDriver : public engine::Component {
 public:
  // The driver of the ride scene that is up, or nullptr.
  static RideDriver* Current();
  // Set by the ride once its set-up is finished; the loading scene waits for it.
  bool finishInit = false;
  void Awake() override;
  void OnDestroy() override;
};

// The map family of a scene, for the offsets of published map positions. and where the scene table sends it.
enum class TargetSceneMapType : int { DefaultMap = 0, JianDe = 1, ShangHai = 2, ZudAd = 3, None = 4 };

// The map ids the managers of each ride mode have selected (each manager sets its own).
struct RideMapSelection {
  uint32_t freeRideMapId = 6;       // free ride and music free ride
  uint32_t seriesMapId = 6;         // Competition when the leg is not a fit line
  uint32_t eventMapId = 6;          // Match, TeamWorkout, MusicTeam
  uint32_t musicWorkoutMapId = 6;   // MusicWorkout
  std::string musicWorkoutMapLabel; // "HY" switches the terrain label first
  uint32_t musicMatchMapId = 6;
  uint32_t roomMapId = 6;           // DateRidingMatch, DateRidingWorkout
  uint32_t rowerRoomMapId = 6;
  uint32_t fitRouteMapId = 6;
  uint32_t workoutMapId = 6;        // Workout (structured workouts ride the default world)
  uint32_t relaxMapId = 6;          // Relax (relaxed rides ride the default world)
  uint32_t exploreMapId = 9;        // ExploreFreeRide (the world the explore map is drawn on)
};

// Where the home page returns after a ride: a mode and a first-in-first-out queue of ids.
class BackAnchorInfo {
 public:
  explicit BackAnchorInfo(MatchType t) : type(t) {}
  MatchType type;
  std::deque<std::string> anchorDatas;
  void AddId(const std::string& id) { anchorDatas.push_back(id); }
  void AddIds(const std::vector<std::string>& ids) {
    for (auto& id : ids) AddId(id);
  }
  // The oldest id, removed; "" when the queue is empty.
  std::string GetId() {
    if (anchorDatas.empty()) return "";
    std::string id = anchorDatas.front();
    anchorDatas.pop_front();
    return id;
  }
};

class SceneFlow {
 public:
  static constexpr int kLauncherScene = 0, kLoginScene = 1, kHomeScene = 2, kRideLoadingScene = 3,
                       kOldRideScene = 4, kDefaultMapScene = 5, kExitLoadingScene = 6, kMap9Scene = 7,
                       kMap8Scene = 8, kRowingScene = 9, kRowerRoomScene = 10, kDownloadMapScene = 11;
  static constexpr const char* mapPrefixPath = "Assets/_AB/Maps/";
  static constexpr uint32_t defaultMapId = 6, newMapId = 9, competitonMapId = 8;
  static const std::map<uint32_t, std::string>& mapPrefixDict();
  static const std::map<uint32_t, int>& sceneDict();

  // --- what the managers and the session fill in -------------------------------------------
  static inline RideMapSelection rideMaps;
  // Labels of the downloadable maps 600..699 (the asset manager's map table).
  static inline std::map<uint32_t, std::string> downloadMapLabels;
  // The return target after a ride (null: none).
  static inline std::optional<BackAnchorInfo> backAnchorInfo;
  // The selected training-camp class id (the camp manager installs it); the return target.
  static inline std::function<std::string()> campClassId;
  // The real-time session's status (1 none, 3 synced, 4 in a room); the session installs it.
  static inline std::function<int()> sessionStatus;
  // Ends the real-time session after a loading failure; the session installs it.
  static inline std::function<void()> leaveSession;
  // The rider's machine (bicycle, spinning bike, rower); the device layer installs it.
  static inline std::function<ConnectMode()> connectMode;
  // Switches the terrain label (the asset manager installs it).
  static inline std::function<void(int index)> updateTerrainLabel;
  // Master volume in dB (-80 mutes); the sound manager installs it.
  static inline std::function<void(float db)> setMasterVolume;
  // The server time estimate in ms (the session installs it; the local clock until then).
  static inline std::function<int64_t()> serverTime;
  // Empties the in-memory picture cache when a ride starts loading (the picture layer).
  static inline std::function<void()> clearImageCache;
  // Shows the sponsor's loading picture of the ride in `picture` and marks it shown; false when
  // the ride has none (the loading screen then keeps its own).
  static inline std::function<bool(engine::ui::Image* picture)> showSponsorLoading;

  // --- loading time limits (seconds of game time); on expiry the rider goes home ------------
  static inline double sessionWaitLimit = 30, sceneLoadLimit = 60, setUpWaitLimit = 60;

  // --- lookups ------------------------------------------------------------------------------
  // The map id of a ride of this mode.
  static uint32_t GetTargetMap(MatchType matchType);
  // The build index of the ride scene of a map.
  static int GetTargetSence(uint32_t mapId);
  // The ride scene for the current mode and machine (rowers: 9, 10 for rower-room races).
  static int GetRideScene(MatchType matchType);
  // The asset label of a map ("" for the default map).
  static std::string GetMapPrefix(uint32_t mapId);
  static bool IsZudadMap(uint32_t mapId) { return mapId >= 600 && mapId <= 699; }
  static uint32_t GetDefaultMapId() { return defaultMapId; }
  // True without a selected series leg or when the leg is a fit line.
  static bool GetCompetionFit();
  // The map family of the active scene.
  static TargetSceneMapType GetCurrentSceneMapType();
  static TargetSceneMapType SceneMapTypeOf(int buildIndex);

  // --- asset paths --------------------------------------------------------------------------
  static std::string GetMiniMapCtrPath(const std::string& label);
  static std::string GetElevationInfoPath(const std::string& label, int lineId);
  static std::string GetMapsDataPath(const std::string& label, int lineId);
  static std::string GetSceneAssetsPath(const std::string& label, const std::string& assetName);
  static std::string GetRouteConfigPath();
  static std::string GetMimiMapRanderTexturePath();

  // Registers scenes 2 (home) and 3 (ride loading); scene 6 (exit loading) is registered by
  // its page, the ride display's GameLoadingUI.
  static void RegisterScenes();
  // Forgets the selections and hooks (tests).
  static void ResetForTests();
};

// The controller of the ride loading scene: picks the ride scene, waits for the session and
// the ride driver's set-up, shows progress, and sends the rider home when a step takes too long.
class UISceneLoadingCtrl : public engine::Component {
 public:
  float timer = 0;
  float minLoadingTime = 3;
  float progress = 0;       // bar, 0..100
  std::string loadProgress; // "42%"
  std::string className, curMatchTypeName, tipText;
  // The label the ride's name is shown in; the name is cut to 523 units of its width.
  engine::ui::Text* classNameText = nullptr;
  // The full-screen loading picture (shown only while it has a picture).
  engine::ui::Image* loadingPageImg = nullptr;
  int targetScene = -1;
  bool timedOut = false;
  std::weak_ptr<engine::GameObject> loadingAni;

  void OnEnable() override;
  void Start() override;
  void Update() override;

 private:
  engine::Task<void> LoadScene();
  static int GetTargetSence(uint32_t mapId);
  void SetProgress(float percent);
  void GiveUp(const char* what);
};

}  // namespace quorin
