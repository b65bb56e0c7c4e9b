// Quick jumps: the join button of a friend riding now hands the friend's activity to the handler
// of its activity type, which opens it. The handlers are filled by the subsystems that own the
// activities (workouts, free rides, events, series, music races, date rides, explore rides,
// rower rooms); a handler nobody filled logs and does nothing.
//
//   QuickJumpManager::handleEvent.handle = [](int eid) { OpenEvent(eid); };   // by the events
//   GameController::manager->Get<QuickJumpManager>()->Jump(2, 0, "42", 1001, 0);
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "shell/ManagerSlots.h"

namespace quorin {

// The friend's workout or music class (matchType, friend's pid, workout id, machine mode).
struct HandleWorkoutJumpMan {
  static inline std::function<void(int matchType, int mid, int id, int mode)> handle;
  void Handle(int matchType, int mid, int id, int mode);
};
// The series `mid` and its event `id`.
struct HandleSeriesJumpMan {
  static inline std::function<void(int mid, int id)> handle;
  void Handle(int mid, int id);
};
// The rower room with that number.
struct HandleRowerRoomJumpMan {
  static inline std::function<void(int roomNumber)> handle;
  void Handle(int roomNumber);
};
// The music race with that id.
struct HandleMusicMatchJumpMan {
  static inline std::function<void(int id)> handle;
  void Handle(int id);
};
// The event with that id.
struct HandleEventJumpMan {
  static inline std::function<void(int eid)> handle;
  void HandleEvent(int eid);
};
// The free-ride route with that line id (the id text as the friend list gives it).
struct HandleFreerideJumpMan {
  static inline std::function<void(const std::string& lineId)> handle;
  void Handle(const std::string& lineId);
};
// The explore ride.
struct HandleExploreFreerideJumpMan {
  static inline std::function<void()> handle;
  void Handle();
};
// The date-riding room with that number.
struct HandleDateRidingJumpMan {
  static inline std::function<void(int roomNumber)> handle;
  void Handle(int roomNumber);
};

class QuickJumpManager : public RootManager {
 public:
  // The handlers, in the order they are made.
  HandleWorkoutJumpMan handleWorkoutJumpMan;
  HandleSeriesJumpMan handleSeriesJumpMan;
  HandleRowerRoomJumpMan handleRowerRoomJumpMan;
  HandleMusicMatchJumpMan handleMusicMatchJumpMan;
  HandleEventJumpMan handleMatchJumpMan;
  HandleFreerideJumpMan handleFreerideJumpMan;
  HandleExploreFreerideJumpMan handleExploreFreerideJumpMan;
  HandleDateRidingJumpMan handleDateRidingJumpMan;

  // Hands the friend's activity to the handler of jump `type` (0 workout, 1 free ride, 2 and 3
  // event, 4 series, 5 music race, 7 date ride, 10 explore ride, 11 rower room); other types do
  // nothing. `cid` is the activity id text, `mid` the friend's pid, `mode` the friend's machine.
  void Jump(int type, int matchType, const std::string& cid, int mid, int mode);
  // `cid` as a decimal int; a text that is not one is logged and gives 0.
  static int GetInt(const std::string& cid);
};

}  // namespace quorin
