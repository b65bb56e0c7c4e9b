// Leaving a ride: StartToQuitGame asks the rider with the dialog the mode and the ridden
// distance call for; ForceQuitGame ends the ride at once, uploads the mode's record and shows
// the result page. Rides under 500 m on a bike (100 m on a rower) keep no record: confirming
// deletes the record file and leaves the ride.
//
//   Util::StartToQuitGame();                              // the exit button
//   Util::ForceQuitGame([] { LockTheBike(); });          // a race control that is over
//
// Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "foundation/UtilCallbacks.h"
#include "shell/RideTypes.h"

namespace quorin {

// What the quit flow reads and does outside the display; defaults use the app's own parts.
struct RideQuitHooks {
  // Shows a two-button dialog (title, content, confirm, cancel texts already looked up).
  std::function<void(const std::string& title, const std::string& content, const std::string& confirm,
                     const std::string& cancel, Util::NoneParamFunction yes, Util::NoneParamFunction no)>
      dialog;
  // Leaves the ride (default: the session's ExitGame).
  std::function<void()> exitGame;
  // The record stream file of the ride ("" none).
  std::function<std::string()> recordFile;
  // The rider is a spectator / not a participant of the room race.
  std::function<bool()> spectator;
  // Server time now, ms (default: the ride driver's server clock).
  std::function<int64_t()> serverTime;
  // The rider takes part in the room race of the mode (DateRiding*, RowerRoomMatch); default yes.
  std::function<bool()> participant;
  // The music race is over (MusicMatch); default yes.
  std::function<bool()> musicMatchEnded;
  // The new-rider guide runs / finishes its ride task (guide step -3).
  std::function<bool()> inGuide;
  std::function<void()> finishGuideTask;
  // Class scoring: resumes it after a pause; whether the class was scored to its end.
  std::function<void()> resumeScoring;
  std::function<bool()> classFinished;
  // MusicFreeRide: the music part was entered / is running; builds its result.
  std::function<bool()> musicPartEntered;
  std::function<bool()> duringMusicPart;
  std::function<void()> buildMusicFreeRideResult;
  // Stops the native music player and the common sound source.
  std::function<void()> stopMusic;
  // Clears the per-ride marks (music part entered; the free-ride route's changed and turned
  // marks).
  std::function<void()> resetTags;
  // Asks for the race's ranking: `done(true)` with it, `done(false)` when it failed. Default:
  // the session's FetchEventRank.
  std::function<void(std::function<void(bool ok)> done)> fetchEventRank;
  // Fills the race rank result page from the fetched ranking (Match, DateRidingMatch).
  std::function<void()> showRankResult;
  // The rider declined to leave in the quit dialog (a pending continuation is dropped).
  std::function<void()> declined;
  // A race ridden to its line: the riding time at its finish, which the display keeps whatever
  // is ridden after it (none: the time up to the quit).
  std::function<std::optional<float>()> raceFinishTime;
};

namespace Util {

inline const std::string kQuitLongContent = "Are you sure you to quit the game";
inline const std::string kQuitShortContent =
    "Total ride distance less than 500m - unable to produce an effective riding record";
// not shown: the key of the rower's text, shown through Tr
inline const std::string kQuitShortRowerContent = "划船距离不足100米-无法产生有效的记录";
inline const std::string kQuitFirstClassContent = "you will not be able to evaluate If you exit halfway";
inline const std::string kQuitTitle = "QUIT GAME";
inline const std::string kQuitFirstClassTitle = "QUIT TRAINING";

RideQuitHooks& QuitHooks();

// The rider's quit request (exit buttons).
void StartToQuitGame();
// Chooses and shows the quit dialog; the first pair for the dialogs that keep the record, the
// second for the one that discards it.
void QuitGame(NoneParamFunction confirmSuccess, NoneParamFunction confirmFail, NoneParamFunction cancelSuccess,
              NoneParamFunction cancelFail);
void ShowLongDisQuitAlert(NoneParamFunction success, NoneParamFunction fail);
void ShowShortDisQuitAlert(NoneParamFunction success, NoneParamFunction fail);
void ShowNRDisQuitAlert(NoneParamFunction success, NoneParamFunction fail);
// Ends the ride now: speed locked, the mode's upload, then the result page (or leaving) and
// `callback`.
void ForceQuitGame(NoneParamFunction callback);
// The quit request of series races: the long dialog uploads the competition, the short one
// discards the record.
void QuitCompetition();
// Clears the per-ride marks (music part entered; the free-ride route's changed and turned marks).
void ResetTag();
// Stops the native music player and the common sound source.
void CloseMusic();

}  // namespace Util
}  // namespace quorin
