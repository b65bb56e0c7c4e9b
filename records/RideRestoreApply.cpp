/*
 * Replays a restored ride into the running one in a fixed order: statistics first, then ride mode
 * or racing clock, then the bike, then the route guide. The bike's distance and times are read
 * back from the statistics, so these must be filled before it is placed.
 */
#include "records/RideRestoreApply.h"

#include <cstdint>

#include "engine/Log.h"
#include "ride/bike/BikeCollisionStatus.h"
#include "ride/bike/FixRouteControl.h"
#include "ride/bike/MBike.h"
#include "ride/bike/MBikeRouteGuider.h"
#include "ride/driver/BikeManager.h"
#include "shell/GameController.h"

namespace quorin::RideRestoreApply {

bool Apply(const RestoredRide& back, BikeManager& bm) {
  if (back.outcome != RestoredRide::Outcome::Restored) return false;
  RidingStatusData& stats = bm.statsData;
  // Samples and laps in the order the stream held them: a lap closes after the samples before
  // its end.
  size_t next = 0;
  const RestoredLap* open = nullptr;
  // Takes an offset from the file's start and loops, since one step may close a lap and open the
  // next. Closing is tried first: with laps 0-2000 and 2000-4000, offset 2000 ends the first and
  // then starts the second. A lap without an end stays open.
  auto lapsUpTo = [&](int64_t offsetMs) {
    for (;;) {
      if (open && open->closed && open->endMs <= offsetMs) {
        stats.RestoreEndLap(open->endMs, open->distance, open->elevationGain, open->ridingTime, open->drop,
                            open->calories, open->maxCadence, open->maxHeart, open->maxPower, open->maxSpeed);
        open = nullptr;
      } else if (!open && next < back.laps.size() && back.laps[next].startMs <= offsetMs) {
        open = &back.laps[next++];
        stats.StartLap(open->startMs);
      } else {
        return;
      }
    }
  };
  for (const RestoredSample& s : back.samples) {
    // Sample times are Unix ms but laps count from the file's start, hence the subtraction. Laps
    // move on before the sample is added, so a sample exactly at a lap's end falls after it.
    lapsUpTo(s.timeMs - back.fileStartMs);
    PowerData pd;
    pd.LeftRightBalance = s.leftRightBalance;
    pd.LeftTorqueEffectiveness = s.leftTorqueEffectiveness;
    pd.RightTorqueEffectiveness = s.rightTorqueEffectiveness;
    pd.LeftPedalSmoothness = s.leftPedalSmoothness;
    pd.RightPedalSmoothness = s.rightPedalSmoothness;
    stats.AddOne(s.power, s.speed, s.cadence, s.heart, s.distance, s.elevation, s.timeMs, s.keyPoint,
                 s.coachRidingTime, s.strokeRate, static_cast<int>(s.strokeCount), pd);
  }
  // Handles laps that start or end after the last sample.
  lapsUpTo(INT64_MAX);
  for (const RestoredEnergy& e : back.energy)
    stats.CalculatecEnergy(static_cast<int>(e.electricEnergy), static_cast<ElectricEnergyStatus>(e.electricEnergyStatus),
                           e.power);
  stats.ctx.lastRacingTime = back.lastRacingTime;

  // The racing clock goes on from the restored racing time (a free ride that had ended goes on
  // as a relaxed ride, which the record session already set).
  if (back.continueAsRelax) {
    // The mode is held in three places, which have to agree.
    bm.matchType = MatchType::Relax;
    bm.context.matchType = MatchType::Relax;
    stats.ctx.matchType = MatchType::Relax;
  } else if (back.racingTimeMs > 0) {
    bm.SetRacingModeStart(back.racingTimeMs);
  }

  MBike* me = bm.primaryBike;
  // Without a bike the statistics stay applied, so the result is still true.
  if (!me || !me->bikeController) return true;
  FixRouteControl* fc = me->bikeController;
  fc->direction = back.direction;
  // The bike keeps its lane on the side of its direction.
  if (BikeCollisionStatus* lanes = fc->bsControl) {
    float off = lanes->offset;
    // Forward goes with a positive offset, backward with a negative one: riding backward at 1.5
    // becomes -1.5. Zero is left alone.
    if ((back.direction && off < 0) || (!back.direction && off > 0)) {
      lanes->SetOffset(-off, false);
      fc->SetStartOffset(-off);
    }
  }
  fc->startDistance = back.roadDistance;
  if (auto* gc = GameController::manager) gc->startDistance = back.roadDistance;
  // Route id 0 means no restored road, and the bike is not moved.
  if (back.routeId != 0) fc->ResetPosition(true, static_cast<int>(back.routeId), true);
  // Both totals come from the statistics, whose riding time can differ from the one in `back`: 118
  // s against 119 s for the 120-second ride in the restore test.
  fc->accumulateDistance = stats.AccumulateDistance();
  fc->ridingTime = stats.ridingTime;
  float coach = stats.coachTimelst.empty() ? 0.f : static_cast<float>(stats.coachTimelst.back());
  me->SetPowerRidingTime(coach);
  me->SetCadenceRidingTime(coach);
  fc->powerAddTime = coach;
  bm.lastRidingTime = static_cast<int>(coach);

  // The route guide continues on the restored road.
  if (MBikeRouteGuider* guide = me->routeGuider.get()) {
    int idx = guide->AdjustIndexOfRestore(0, static_cast<int>(back.routeId));
    // Configures the guide from the first index through one past the restored road: index 2 gives
    // 0 to 3. A negative index configures nothing.
    for (int i = 0; idx >= 0 && i <= idx + 1; ++i) guide->ConfigRouteToIndex(i);
  }
  engine::Log::Info("[RECORD] restored ride applied: " + std::to_string(back.samples.size()) + " samples, " +
                    std::to_string(stats.AccumulateDistance()) + " m");
  return true;
}

}  // namespace quorin::RideRestoreApply
