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

#include "shell/ManagerSlots.h"
#include "workouts/model/WorkoutRecords.h"

namespace quorin {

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
};

}  // namespace quorin
