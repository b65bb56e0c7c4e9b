// The new-rider guide's demo workouts and spin classes: the built-in activity files
// ("Guide/Activity/China/...") read with the workout library's own parsers into records kept
// for guide rides, with the guide's course id 8888. The guide engine lives below the workouts,
// so it reaches these through the loaders this store registers by path.
//
//   GuideDemoWorkouts::RegisterFiles();      // the files as the app's text resources
//   GuideDemoWorkouts::RegisterLoaders();    // the guide's Init then fills the store
//   launcher->EnterNormalWorkout(GuideDemoWorkouts::Get().normalWorkoutInfo, 0, {});
//
// Main thread only.
#pragma once

#include <string>

#include "devices/DeviceTypes.h"
#include "workouts/model/WorkoutRecords.h"

namespace quorin {

class GuideDemoWorkouts {
 public:
  static constexpr int kDemoCid = 8888;

  NormalWorkoutPtr normalWorkoutInfo, ftpWorkoutInfo, ergWorkoutInfo;
  MusicWorkoutPtr musicWorkoutLiveInfo, musicWorkoutDeadInfo, musicWorkoutPostureInfo,
      musicWorkoutScoreInfo;

  // The process's store.
  static GuideDemoWorkouts& Get();
  // Sets the seven demo workout and class files as the app's text resources.
  static void RegisterFiles();
  // Registers this store's loaders with the guide engine (one per file it holds).
  static void RegisterLoaders();

  // Reads the file at `path` (one of the seven) from `text` into a new record; "" or the
  // fault, with the record held before kept.
  std::string Load(const std::string& path, const std::string& text);
  // The demo class for the connected spinning bike: the live-flywheel one on a live
  // flywheel, else the dead-flywheel one.
  MusicWorkoutPtr GetMusicWorkout() const;
  MusicWorkoutPtr MusicWorkoutFor(DeviceFlywheel flywheel) const;
};

}  // namespace quorin
