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
namespace api {
struct SeriesEventInfo;
}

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
  // Enters a series race leg as a competition ride on the leg's map (`isObserverMode`: only
  // watching), once the leg's number cards are read; on success the predefined lines become
  // `line` and `sucCallback` waits until the home scene is left. Built with the events library.
  void EnterCompetition(const api::SeriesEventInfo& info, int recover, Callback sucCallback, Callback failCallback,
                        std::vector<int64_t> line, bool isObserverMode);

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
  // --- rides on chosen routes ---
  // The room entry of a free ride (FreeRide) on FreeRideMan's chosen route: on success the
  // route's roads are predefined and the ride loads. `failed` runs when there is no session or
  // no road, or the entry is refused. Built with the explore library.
  void EnterFreeRide(Callback success, Callback failed = {});
  // The room entry of a relaxed ride (Relax) on the chosen route with `recover`; the predefined
  // roads stay as the caller set them. Built with the explore library.
  void EnterRelax(int recover, Callback success, Callback failed = {});
  // The room entry of an explore ride from ExploreFreeRideMgr's chosen starting point: the
  // point's road is predefined, the entry names the point (sid) and `recover`. Built with the
  // explore library.
  void EnterExploreFreeRide(Callback success, int recover = 0, Callback failed = {});
  // The room entry of free rowing (FreeRow) on FreeRowerMan's chosen course; no road is
  // predefined. Built with the rowing library.
  void EnterFreeRow(Callback success, Callback failed = {});
  // Free rowing from a page: the busy overlay until the entry has succeeded. Built with the
  // rowing library.
  void JoinFreeRow(Callback success = {}, Callback failed = {});
  // The room entry of a ride on the imported activity route (FitRoute): on success the route's
  // roads are predefined, the route is remembered for a resume and the ride loads.
  void EnterFitRoute(Callback success, Callback failed = {});

  // --- classes by id (built with the workout library) ---
  // Fetches class `id` and enters its first workout as a music class (`bFirstClass`: the
  // rider's first class, marked on the root). A spinning-bike rider without an ability score
  // gets the ability test warning instead; a failed fetch only hides the busy overlay.
  void EnterTargetClass(int id, bool bFirstClass);
  // Fetches class `id` and opens its detail on the workout page (the page goes when the fetch
  // fails).
  void OpenTargetClassDetailUI(int id);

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
