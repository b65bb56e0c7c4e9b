// What the in-ride restore of an unfinished ride hands back to the ride: the samples, laps and
// energy seconds read from the saved stream file, the totals, the rider's last place on the
// road network and the racing clock, and the saved manifest. Plain records: the ride driver
// copies them into its statistics, bike and clocks.
//
//   RideRestoreContext ctx{.matchType = MatchType::FreeRide, .freeRideLid = "12"};
//   RestoredRide back = stMan.TryToRestoreRecordInGame(now, ctx);
//   if (back.outcome == RestoredRide::Outcome::Restored) stats.Adopt(back.samples, back.laps);
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/QuorinSTEncoder.h"
#include "records/RideManifest.h"
#include "shell/RideTypes.h"

namespace quorin {

// The ride's state at the start of its recording, as the restore needs it.
struct RideRestoreContext {
  MatchType matchType = MatchType::Relax;
  ConnectMode connectMode = ConnectMode::Bicycle;
  std::string freeRideLid;     // line id of the chosen free-ride route
  // The bike now: its road and place (start values of the replay), slope and target position.
  uint32_t routeId = 0;
  bool direction = true;
  float roadDistance = 0;
  float slope = 0;
  float targetPosX = 0, targetPosZ = 0;
  // How the ride's map turns positions into latitude and longitude (set on the writer).
  MapProjection projection;
};

// One restored second of the ride statistics.
struct RestoredSample {
  int64_t timeMs = 0;  // Unix ms
  float power = 0, speed = 0, cadence = 0, heart = 0;
  float distance = 0;   // accumulated, metres
  float elevation = 0;  // metres
  bool keyPoint = false;
  int32_t coachRidingTime = 0;
  // Rowing: the stroke rate (the record's cadence on a rower) and the strokes counted so far.
  float strokeRate = 0;
  uint32_t strokeCount = 0;
  // Pedal balance block of the record.
  uint32_t leftRightBalance = 0, leftTorqueEffectiveness = 0, rightTorqueEffectiveness = 0,
           leftPedalSmoothness = 0, rightPedalSmoothness = 0;
};

// A lap of a structured workout: opened by a lap start, closed by a lap end.
struct RestoredLap {
  int64_t startMs = 0, endMs = 0;  // offsets from the file's start, ms
  bool closed = false;
  float distance = 0, elevationGain = 0, ridingTime = 0, drop = 0, calories = 0;
  float maxCadence = 0, maxHeart = 0, maxPower = 0, maxSpeed = 0;
};

// The rider's place on the road network at one position entry (for the explore progress).
struct RestoredPosition {
  int32_t offsetMs = 0;  // from the file's start
  uint32_t routeId = 0;
  bool direction = true;
  float roadDistance = 0;  // metres
};

// One position second's energy of an energy-generating trainer, with the power of that second.
struct RestoredEnergy {
  uint32_t electricEnergy = 0, electricEnergyStatus = 0;
  float power = 0;
};

struct RestoredRide {
  enum class Outcome {
    NewRecording,  // a new stream file was started
    NoRecord,      // the file could not be created: the ride goes on without a record
    Restored,      // the saved ride was read back and continues in its file
    RestoreFailed, // the saved ride could not be restored; it is kept and the rider was told
  };
  Outcome outcome = Outcome::NewRecording;
  std::string error;

  std::vector<RestoredSample> samples;  // file samples, then any filler seconds (key points)
  std::vector<RestoredLap> laps;
  std::vector<RestoredEnergy> energy;      // one per position entry
  std::vector<RestoredPosition> positions; // one per position entry

  // Totals of the restored samples.
  float accumulatedDistance = 0;   // metres
  float latestElevation = 0;       // metres
  float ridingTime = 0;            // seconds of samples with speed above 0
  uint32_t totalStrokes = 0;       // rowing strokes counted from the stroke rates
  int32_t lastCoachRidingTime = 0; // coach riding time of the last sample

  int64_t fileStartMs = 0;  // the stream's start (Unix ms); lap offsets count from it

  // Racing clock: ms of racing so far; start it at once when `startRacingClock`.
  int32_t racingTimeMs = 0;
  float lastRacingTime = 0;        // seconds
  bool startRacingClock = false;

  // The free ride had ended (route left or finished): the ride continues as Relax with the
  // saved result.
  bool continueAsRelax = false;
  std::string modeResult;          // saved result text of the mode

  // The rider's last place: put the bike back here.
  uint32_t routeId = 0;
  bool direction = true;
  float roadDistance = 0;

  bool hasActStart = false, hasChallengeStart = false, challengeEnd = false;
  RideManifest manifest;           // the saved manifest as read on the home page
};

}  // namespace quorin
