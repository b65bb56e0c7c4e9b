// JoinEventManager: the ride launcher of structured workouts. A launch posts the room entry
// (type, map, line, direction, room, workout, class, recover, observer), and on success selects
// the workout, sets the predefined line and loads the loading scene.
//
//   auto* launcher = JoinEventManager::Instance();
//   launcher->JoinNormalWorkout(workout, 0, false, [] {}, [] { ShowRetry(); });
//
// The root owns one (`GameController.joinEventManager`). Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "shell/ManagerSlots.h"
#include "workouts/model/WorkoutRecords.h"

namespace quorin {

struct EventInfo;

class JoinEventManager : public RootManager {
 public:
  using Callback = std::function<void()>;

  // The root's instance (nullptr before the root built it).
  static JoinEventManager* Instance();

  // Enters a structured workout: at once when its steps are in TrainingMan.workoutDict, else
  // after fetching them. `failed` runs when the steps cannot be had or the entry is refused.
  void JoinNormalWorkout(const WorkoutPtr& workout, int roomId, bool isWorkoutInfoJoin, Callback callback,
                         Callback failed = {});
  // The room entry of a structured workout whose steps are loaded (mode Workout on map 6).
  // `failed` runs when the entry is refused, cannot be sent (an entry still pending) or fails.
  void EnterNormalWorkout(const NormalWorkoutPtr& workout, int roomId, Callback callback, Callback failed = {});
  // The room entry of an organised race of the event store (mode Match on the event's map and
  // first line); `failed` as above, also when the store does not hold the event. Built with the
  // events library.
  void EnterMatch(int eid, Callback callback, Callback failed = {});
  // Enters the selected organised event as race, group workout or music group workout
  // (`isObserverMode`: only watching); `sucCallback` waits until the home scene is left. Built
  // with the events library.
  void EnterEvent(const EventInfo& eventInfo, Callback sucCallback, Callback failCallback, bool isObserverMode);

  // --- music classes ---
  // Prepares a music class in mode `matchType`: shows the download page, fetches the steps
  // when they are not held, downloads the media and calls `downloadFinishCallback` once they
  // are ready (the caller then enters the class).
  void JoinMusicWorkout(const WorkoutPtr& workout, Callback fetchDataFinishCallback, Callback downloadFinishCallback,
                        MatchType matchType);
  // Downloads the media of the class held under the workout's id (3 attempts of 60 s).
  void StartToDownload(const WorkoutPtr& workout, Callback downloadCallback);
  // The room entry of a music class in mode `matchType` (7, 8 or 13). `callback` runs after the
  // entry (or when it fails); `sucessCallback` only on success.
  void EnterMusicWorkout(const MusicWorkoutPtr& workout, int recover, Callback callback, Callback sucessCallback,
                         MatchType matchType);
  // The room entry of a music race (mode MusicMatch on map 6, road 2, forwards, the class's
  // cid as race type): on success the class is selected, scored from zero on the default music
  // roads, `callback` runs and the ride loads; on failure `callback` runs.
  void EnterMusicMatch(const MusicWorkoutPtr& workout, Callback callback, Callback sucessCallback = {});
  // The roads of map 6 ridden by classes without their own: 14 ids repeated ten times.
  static std::vector<int> DefaultMusicLines();
  // Makes the class's scoring when a class is entered (the scoring installs it).
  static inline std::function<void(const MusicWorkoutPtr& workout, MatchType matchType)> configureScoring;
  // The roads a music race rides (none: DefaultMusicLines; a world without map 6's roads, such
  // as a local test world, names its own).
  static inline std::function<std::vector<int>()> musicMatchLines;
  // Shows the failure dialog of a download (default: the root's confirm dialog).
  static inline std::function<void()> showDownloadFailed;
  // The sponsor of an organised race: its record is asked for once the mode is set, and the ride
  // loads (`load`) after its loading picture has been fetched.
  static inline std::function<void()> requestAdSpace;
  static inline std::function<void(std::function<void()> load)> handleLoadingImage;
};

}  // namespace quorin
