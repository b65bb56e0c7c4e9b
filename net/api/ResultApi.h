// The result submission of ranked rides: the builders of the race, route and stage result
// bodies, the sends per mode (event and date-riding races and series legs, rower rooms,
// activity-file routes, explore stages and sprint points) whose replies fill the finish page's
// data, the real-time copy of race results, and the re-upload dialogs of a failed send.
//
// A send takes a result text (sent byte for byte; its "eid" names the race) or "": then the
// mode's text stored on the root state object goes, or a body built now, which is stored there
// until the server accepts it. A result the server accepted is never sent again in this run: a second
// send of the same text succeeds at once, and the root state object's stored copy is emptied.
//
//   gc->CompetitionResult = net->GenerateMatchCompeitionResult();
//   net->SendMatchResult([] { ShowResult(); }, [=] { net->FailSendResult({}, false); }, gc->CompetitionResult, 0);
//   ResultApi::SendFitRouteResultOf(stored, [] { Done(); }, [] { Retry(); });   // without a session
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/UtilCallbacks.h"
#include "net/api/records/ResultRecords.h"
#include "shell/RideTypes.h"

namespace quorin {

class ResultApi {
 public:
  // Neighbours outside this library; the ride, its display, the explore trackers and the
  // record upload install them. Absent hooks do nothing (or what is said).
  struct Hooks {
    // Completes the race inputs with the ride's values (the stores' and the session's are in).
    std::function<void(api::RaceResultInputs&)> fillRaceInputs;
    // Completes the route inputs (the selected route, the stream file, the riding time).
    std::function<void(api::FitRouteResultInputs&)> fillFitRouteInputs;
    // The ride's start (server ms, 0 before the ride moved) and the racing time of its part
    // before a restore (s), for the riding-time fill-in. Default: unknown (no fill-in).
    std::function<int64_t()> rideStartMs;
    std::function<double()> restoredRacingTime;
    // The riding time was filled in while building a race body (the record upload keeps it).
    std::function<void(double seconds)> setRecordRidingTime;
    // The power-limit check marked the ride as cheating (default: no).
    std::function<bool()> isCheat;
    // The in-ride display's power-limit notice.
    std::function<void()> showLimitNotice;
    // After the ranks arrived: 1 the rider's own top-rank view, 0 the rank list.
    std::function<void(int showType)> showRanks;
    // Stops the rider's bike.
    std::function<void()> lockSpeed;
    // The stage / sprint-point tracker's current status (none: nothing ended) and its reset.
    std::function<std::shared_ptr<api::LegStatus>()> legStatus, sprintStatus;
    std::function<void()> refreshLeg, refreshSprint;
    // Leaves the ride normally (default: the session's exit).
    std::function<void()> leaveRide;
    // Deletes the ride's resume manifest.
    std::function<void()> clearManifest;
    // Shows the in-ride display's other panels again; ends the ride at once.
    std::function<void()> showOtherPanels;
    std::function<void()> forceQuit;
  };
  static inline Hooks resultHooks;
  // The finish page's message and route score (ranks and times go to EventApi::raceData).
  static inline api::FinishPageResult finishPage;

  // --- builders -------------------------------------------------------------------------------
  // The race result body of `in` (keys in their fixed order).
  static std::string GenerateMatchCompeitionResult(const api::RaceResultInputs& in);
  // The race result body of the current ride (RaceInputs of the current mode).
  std::string GenerateMatchCompeitionResult();
  // The race inputs of `mode` from the race stores and the session, completed by the hook.
  static api::RaceResultInputs RaceInputs(MatchType mode);
  // The body's riding time: the recorded one, or, for the races that allow it while it is still
  // 0, the time since the ride's start; without a known start it stays as recorded.
  static double FilledRidingTime(const api::RaceResultInputs& in);
  // The debug block of `in.debug`, with the other riders whose distance lies within 50 m of the
  // race distance; none when the ride could not collect it or a value cannot be written (logged).
  static std::optional<api::MatchResultDebugForBackend> CollectDebugInfoOfMatchFinish(const api::RaceResultInputs& in);
  // The activity-file route body of `in` / of the current ride.
  static std::string GenerateFitRouteResult(const api::FitRouteResultInputs& in);
  std::string GenerateFitRouteResult();
  // The stage / sprint-point body of `status`.
  static std::string GenerateLegResult(const api::LegStatus& status, bool connectedSpeedDev);

  // --- sends ----------------------------------------------------------------------------------
  // The race result of the current mode (Match, DateRidingMatch, Competition). `showType` 1
  // shows the rider's own top rank after the ranks arrived, 0 the rank list.
  void SendMatchResult(Util::NoneParamFunction succ, Util::NoneParamFunction fail, std::string result, int showType);
  static void SendMatchResultOf(MatchType mode, std::string result, int showType, Util::NoneParamFunction succ,
                                Util::NoneParamFunction fail);
  // The rower-room race result.
  void SendRowRoomMatchResult(Util::NoneParamFunction succ, Util::NoneParamFunction fail, std::string result);
  static void SendRowRoomMatchResultOf(std::string result, Util::NoneParamFunction succ, Util::NoneParamFunction fail);
  // The activity-file route result (`showType` is not used).
  void SendFitRouteResult(Util::NoneParamFunction succ, Util::NoneParamFunction fail, std::string result,
                          int showType);
  static void SendFitRouteResultOf(std::string result, Util::NoneParamFunction succ, Util::NoneParamFunction fail);
  // The result of the explore stage / sprint point that ended (the tracker's status). Code 421
  // (stage withdrawn) shows a warning and resets the tracker instead of failing.
  void SendLegResult(Util::NoneParamFunction succ, Util::NoneParamFunction fail);
  void SendSprintResult(Util::NoneParamFunction succ, Util::NoneParamFunction fail);

  // --- re-upload dialogs ----------------------------------------------------------------------
  // "REUPLOAD" sends the failed result again (`success` on acceptance, this dialog again on
  // failure); "Quit the game" leaves the ride and deletes the manifest when `isForceQuit`, else
  // ends the ride at once.
  void FailSendResult(Util::NoneParamFunction success, bool isForceQuit);
  void FailSendRowRoomResult(Util::NoneParamFunction success, bool isForceQuit);
  void FailSendFitRouteResult(Util::NoneParamFunction success, bool isForceQuit);
  void FailSendLegResult(Util::NoneParamFunction success, bool isForceQuit);
  void FailSendSprintResult(Util::NoneParamFunction success, bool isForceQuit);
  // As above, re-sending exactly `result` ("" builds the body anew) of `mode`.
  static void FailSendResultOf(MatchType mode, std::string result, Util::NoneParamFunction success, bool isForceQuit);
  static void FailSendRowRoomResultOf(std::string result, Util::NoneParamFunction success, bool isForceQuit);
  static void FailSendFitRouteResultOf(std::string result, Util::NoneParamFunction success, bool isForceQuit);

  // Whether the server accepted `body` on `path` in this run (any thread).
  static bool IsAccepted(const std::string& path, const std::string& body);
  // Notes an acceptance that came another way (the offline queue; any thread).
  static void MarkAccepted(const std::string& path, const std::string& body);
  // Forgets the acceptances and the sends on their way (tests, sign-out; main thread).
  static void ResetAccepted();
};

}  // namespace quorin
