// The workout and class links of a friend riding now (jump type 0 of the quick jumps): the
// rider's machine must match the link's, then the class detail and the workout's steps are
// fetched under one busy overlay and the workout is entered through the ride launcher (a music
// class goes on to the class entries).
//
//   WorkoutJumpHandler::Install();                         // fills HandleWorkoutJumpMan
//   quickJump->Jump(0, 1, "501", 88, 0);                   // workout 501 of class 88, bicycle
//
// Stateless; main thread only.
#pragma once

#include <functional>
#include <string>

#include "workouts/model/WorkoutRecords.h"

namespace quorin {

class WorkoutJumpHandler {
 public:
  using Action = std::function<void()>;

  // Fills the quick jumps' workout handler with Handle.
  static void Install();
  // The link: content kind (MatchType; 7 a music class), class id, workout id, machine mode
  // (0 bicycle, 1 spinning bike with a fixed flywheel, 2 with a free flywheel).
  static void Handle(int type, int cid, int pid, int mode);
  // The rider's machine in the links' coding.
  static int OwnMachineCode();
  // The toast for a link made for another machine ("" for an unknown mode).
  static std::string MachineToast(int linkMode);
  static void GetDetailData(int classId, bool isMusic, Action success, Action failure);
  static void GetStepData(int workoutId, const WorkoutPtr& workout, bool isMusic, Action success);
  static void Enter(const WorkoutPtr& workout, bool isMusic);
  static void EnterMusicWorkout(const WorkoutPtr& workout);
  static void EnterNormalWorkout(const WorkoutPtr& workout);

  // The keys of the failed look-ups' toasts (shown through Tr).
  static inline const std::string kNoClass = "该课程不存在";  // not shown: a key, see above
  static inline const std::string kBadDetail = "该课程详情异常";  // not shown: a key, see above
};

}  // namespace quorin
