// The facts of the running ride that the bikes read (mode, machine, the signed-in rider, the
// drafting switch, the driver's clocks, workout and music values) and the few calls they make
// back into the ride driver. The driver fills one context per ride and shares it with every
// bike (a bike keeps it alive); tests fill it by hand.
//
//   auto ctx = std::make_shared<RideContext>();
//   ctx->matchType = MatchType::FreeRide;
//   ctx->ownUserId = 1001;
//   MBike::Create(parent, net, ctx, 1001);
//
// Main thread only.
#pragma once

#include <cstdint>
#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <vector>

#include "shell/RideTypes.h"

namespace quorin {

class MBike;

// The local clock the bikes read (ms since 1970, UTC): the network layer's clock unless a test
// sets its own.
namespace RideClock {
namespace detail {
// Where the clock's reading stands when the clock is nothing but a read of it (see Set).
inline std::atomic<const std::atomic<int64_t>*> reading{nullptr};
int64_t Call();
}  // namespace detail
// Read some thousands of times a second in a crowd (every map marker a report moves): a clock
// that is a plain reading is read in place, without the call.
inline int64_t Now() {
  if (const std::atomic<int64_t>* r = detail::reading.load(std::memory_order_acquire)) return r->load();
  return detail::Call();
}
// nullptr: back to the network layer's clock. `reading`, when given, is what `clock` returns at
// every call for as long as it is set (the clock reads it and nothing else); Now() then reads it
// itself.
void Set(std::function<int64_t()> clock, const std::atomic<int64_t>* reading = nullptr);
}  // namespace RideClock

struct RideContext {
  MatchType matchType = MatchType::Relax;
  ConnectMode connectMode = ConnectMode::Bicycle;
  uint32_t ownUserId = 0;   // the signed-in rider
  int breakingWind = 0;     // 1: formation drafting, else the gap model
  bool spectator = false;   // the ride is watched, not ridden
  MBike* watchedBike = nullptr;  // spectator mode: the rider being watched

  // Clocks of the driver's last fixed step.
  int64_t bikeServerTimeStamp = 0;  // server ms
  int64_t bikeLocalTimestamp = 0;   // local ms

  // Mode details.
  bool musicFreeRideSection = false;      // a music section of a music free ride is running
  bool seriesEventIsFitLine = false;      // Competition on a real-world route line
  // A series race on a real-world route's line: its bikes move by the route's points, not by
  // the motion's dead reckoning (FixRouteControl::FitLineStep).
  bool RidesRoutePoints() const { return matchType == MatchType::Competition && seriesEventIsFitLine; }
  bool eventIsFitLine = false;            // Match on a real-world route line
  bool roomIsFitLine = false;             // DateRidingMatch on a real-world route line
  std::function<bool(uint32_t)> isRoomParticipant;       // DateRidingMatch / DateRidingWorkout
  std::function<bool(uint32_t)> isRowerRoomParticipant;  // RowerRoomMatch
  std::optional<float> rowerRaceDistance;  // rower-room race distance, m
  std::function<float()> realRouteSlope;   // real-route rides: slope % and elevation m
  std::function<float()> realRouteElevation;

  // Devices.
  bool steeringByHand = false;  // a steering spinning bike or a smart shifter changes lanes
  bool irakeS01 = false;        // the trainer is a Merach S01 spinning bike
  bool ergOn = false;
  int trainerModelId = 0;       // FE-C trainer model id (17: Sarnu)
  float trainerWheelSpeed = 0;

  // Workouts and classes.
  bool isCoach = false;                       // the signed-in rider coaches the team workout
  float targetPower = 0;                      // current target power of the workout, W
  std::optional<float> stepTargetCadence;     // current step's target cadence (music classes)
  int stepPosture = 0;                        // current step's posture (music classes)
  MBike* coachBike = nullptr;                 // the workout's virtual coach bike
  float disCoachDiff = 0;
  float distanceAfterCoach = 50;
  bool scoringPaused = false;
  std::vector<uint32_t> nearbyPositions;      // rider ids of the nearby list, in rank order
  bool hasNearbyList = false;
  int stableCount = 0;                        // own stable count (music modes)
  std::map<int, float> teamWorkoutParams;     // team workouts: rider count -> distance kept, m
  int nearbyPlayerCount = 0;                  // riders of the nearby list

  // Riding times.
  std::function<int64_t()> serverTime;        // server ms now (default: the last fixed step's)
  std::function<float()> ownRidingTime;       // the ride samples' riding time, s (own bike)
  std::optional<float> lastCoachTime;         // team workouts: the last coach sample time, s
  std::optional<int64_t> activityStartAt;     // the event's or room's start, s since 1970
  bool musicMatchStarted = false;
  std::optional<int64_t> musicMatchStartTime; // s since 1970
  int64_t ServerNow() const { return serverTime ? serverTime() : bikeServerTimeStamp; }

  // Calls into the driver.
  std::function<void(uint32_t id, bool force)> removePlayer;
  std::function<void(MBike* bike)> bikeDestroyed;  // a bike's object is going (any path)
  // Changes the ride's mode everywhere (driver, statistics, root); none: only this context.
  std::function<void(MatchType)> changeMatchType;

  std::mt19937 random{12345};

  // Drafting applies in this mode for this rider.
  bool DraftingActive(uint32_t bikeId) const;
  bool IsTeamWorkout() const {
    return matchType == MatchType::TeamWorkout || matchType == MatchType::DateRidingWorkout;
  }
  bool IsRealRoute() const;
  // Uniform float in [lo, hi].
  float RandomRange(float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(random);
  }
};

}  // namespace quorin
