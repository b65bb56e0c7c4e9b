// ActivityCtrlMan: the control of the current ride mode while a ride runs. In a race it holds
// the rider's bike still on the start road from 30 minutes before the start (server clock),
// releases it at the start, closes the race at its closing time, detects the finish at the race
// distance and reports the result (worked back to the moment the line was crossed); in a room
// race it also warns five minutes before the close. Group workouts are held and released the
// same way once a second.
//
//   ActivityCtrlMan::Instance()->Init(*BikeManager::manager, MatchType::Match);
//   if (ActivityCtrlMan::Instance()->matchStart) ...;
//
// The root owns one (`GameController.activityCtrlMan`); its routines run on the ride driver's
// object and end with the ride scene. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/Task.h"
#include "foundation/UtilCallbacks.h"
#include "shell/ManagerSlots.h"
#include "shell/MessageHub.h"
#include "shell/RideTypes.h"

namespace quorin {

class BikeManager;
class EventManager;
class MBike;

// Asks the pre-race panel to play the start sequence (a series race's start).
struct PlayStartGameVideoMessage : HubMessage {};

// What the control reads of the race record (an event, or a room of the room store).
struct RaceRecord {
  int64_t eid = 0;
  int64_t start_at = 0;  // Unix seconds
  bool reConnect = false;
  std::vector<bool> directions;
  float distance = 0, overDistance = 0, leastTime = 0;  // m, m, s
  uint32_t virtualCoachID = 0;
};

class ActivityCtrlMan : public RootManager {
 public:
  static constexpr int64_t kLockAheadMs = 1'799'999;  // lock once the start is this near

  // Neighbours outside this library; absent ones do nothing (or what is said).
  struct Hooks {
    // The room of a room race / room group workout (absent until the room store exists).
    std::function<std::optional<RaceRecord>()> roomRecord;
    std::function<bool()> isSelfParticipant;  // default: yes
    std::function<bool()> roomIsVirtualCoach;
    std::function<bool()> inObserverMode, isInGuide;
    // The race result text of the current ride (default: the session's builder).
    std::function<std::string()> generateMatchResult;
    // Keeps the race summary ("matchResultData", "curMatchResultIndex").
    std::function<void()> saveMatchDataToLocal;
    std::function<void()> storeManifest;
    // Sends the result (default: the session's SendMatchResult); `fail` runs the re-upload.
    std::function<void(Util::NoneParamFunction succ, Util::NoneParamFunction fail,
                       std::string result, int showType)>
        sendMatchResult;
    std::function<void(Util::NoneParamFunction succ)> failSendResult;
    // The first rank list of the race (default: GET "/api/v3/event/rank/<eid>").
    std::function<void(int64_t eid)> fetchInitialRanks;
    // The race closed: the rank panel (or the power-limit notice when the ride was capped).
    std::function<void()> openResultDetail;
    std::function<bool()> isCheat;
    std::function<void()> showLimitNotice;
    // Room races: the toast, the rank fetch at closing and the two ways out.
    std::function<void(const std::string& text)> toast;
    std::function<void(Util::NoneParamFunction done)> fetchRoomRanks;
    std::function<void()> forceQuit;
    std::function<void()> discardRideAndExit;
    // The device check of the in-ride display; whether the rider re-entered a finished race
    // (default: the display's flag).
    std::function<void()> checkBlankDevice;
    std::function<bool()> reEnterMatchFinished;
    // The music race has started (default: the music race store's start).
    std::function<bool()> musicMatchStarted;
    // A rower-room race (mode 15): makes, keeps and starts the rowing race control.
    std::function<void(BikeManager& driver)> rowRoomMatch;
  };
  static inline Hooks hooks;
  // The server clock in ms (default: the session's estimate).
  static inline std::function<int64_t()> serverNow;
  // The event store the race records come from (none: the root's).
  EventManager* events = nullptr;

  bool findTargetPlayer = false;
  bool matchStart = false;
  bool eventInitFinish = false;
  bool matchClose = false;
  bool matchFiveMinClose = false;
  bool matchComplete = false;
  float startDistance = 0;
  int64_t releasedAtMs = 0;  // server ms of the step that released the bike (0: not yet)
  float StartDistance() const { return startDistance; }
  void StartDistance(float d) { startDistance = d; }

  // The root's instance (nullptr before the root built it).
  static ActivityCtrlMan* Instance();

  // Starts the control of `mode` on the ride of `driver` (its own bike exists).
  void Init(BikeManager& driver, MatchType mode);
  // The ride of `driver` ends: the control lets go of it (its routines stop, its driver is no
  // longer read); what the race ended with (started, closed, finished) stays readable until
  // the next ride's Clear. Another driver's end changes nothing.
  void End(const BikeManager& driver);
  // A new ride scene: the control stands as before any ride, so that the new ride reads
  // nothing of the one before (its mode, start, close or finish) before its own Init.
  void Clear();

  // The four checks at the current server time (false without a race record or own bike).
  bool CheckMatchComplete() const;
  bool CheckMatchClose() const;
  bool CheckMatchHalfClose() const;
  bool CheckFiveMinutesToClose() const;
  // The server ms at which the own bike crossed the finish line.
  int64_t GetScoreTime() const;
  // The crossing worked back from `T` (server ms of the latest physics step) with `r` metres
  // left to the line (negative: past it), speed `v` and acceleration `a`.
  static int64_t ScoreTimeOf(int64_t T, float r, float v, float a);

  // One step of the race routines at server time `now`; false once the routine ends.
  bool MatchStep(int64_t now);
  bool RoomMatchStep(int64_t now);
  // One step of the group-workout routines.
  void GroupStep(int64_t now);
  // One step of the music race: held and cleared until the race starts, then counted from it.
  void MusicMatchStep();
  // A music class's leader: the first rider of the first nearby list, after up to 60 s for a
  // second rider to come (the rider alone follows themself); then FindPlayerWithID.
  engine::Task<void> FindMusicTrainingLeader();
  // Looks the coach (or leader) `id` up once a frame and, once found, moves the own bike to
  // it (group workouts take the coach's riding time first); sets findTargetPlayer.
  engine::Task<void> FindPlayerWithID(uint32_t id);
  // A series race's start: the bike held, the start sequence asked for once the scene is
  // loaded, released 10 s later; a resumed ride (3 s or more ridden) is left alone.
  engine::Task<void> CompetitionLock();

  // The race record of the current mode.
  std::optional<RaceRecord> Record() const;
  MatchType Mode() const { return mode_; }
  int Status() const { return status_; }
  // The status names the ride scene's logs and tests read.
  static constexpr int kWaiting = 0, kLocked = 1, kStarted = 2;

 private:
  engine::Task<void> Routine(double period, int kind);
  void Lock(const RaceRecord& rec, bool place);
  void FinishReport();
  bool CloseAt(int64_t now) const;
  bool FiveMinutesAt(int64_t now) const;
  int64_t Now() const;
  MBike* Bike() const;

  BikeManager* driver_ = nullptr;
  MatchType mode_ = MatchType::None;
  int status_ = kWaiting;
  int64_t startTimeStamp_ = 0;
  bool checkFinishBlankDeviceBeforeStart_ = false;
  int generation_ = 0;
  std::string pendingResult_;  // the result text while no root holds it  // a new Init ends the
                               // routines of the earlier ride
};

}  // namespace quorin
