// RideRecorder: what the ride driver calls to record a ride. It starts the recording (or
// continues a saved ride), writes one position and one sample entry a second, laps, gear
// changes and the free-ride end, and at the finish the device list, the open lap, the
// activity end and the end marker. While it lives it answers the root's free-ride end hook and
// the device hub's device entries.
//
//   RideRecorder rec(stMan);
//   RestoredRide back = rec.Start(now, ctx);
//   rec.Second({.t = now, .power = 210, .speed = 8.2f, ...});   // once a second
//   rec.Finish(totals, openLap);
//
// Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "records/QuorinSTEncoder.h"
#include "records/QuorinSTManager.h"
#include "records/RideRestore.h"

namespace quorin {

class DeviceStatus;

// One second of the ride, in the ride's own units (m/s, metres, percent).
struct RideSecond {
  int64_t t = 0;  // Unix ms, local clock
  float power = 0, speed = 0, cadence = 0, heart = 0;  // cadence: stroke rate on the rower
  float distance = 0;   // accumulated, metres
  float elevation = 0;  // metres
  float slope = 0;      // percent
  float posx = 0, posz = 0;  // the bike's target position on the map
  uint32_t routeId = 0;
  bool direction = true;
  float roadDistance = 0;    // metres along the road
  int32_t coachRidingTime = 0;
  int32_t electricEnergy = 0;
  ElectricEnergyStatus electricEnergyStatus = ElectricEnergyStatus::NUll;
  const DeviceStatus* dualPower = nullptr;  // the power meter, if any
  const DeviceStatus* dualFec = nullptr;    // the trainer, if any
};

// Totals of one lap (a workout step).
struct LapTotals {
  int64_t t = 0;          // end of the lap, Unix ms
  int64_t lapTimeMs = 0;  // wall-clock duration
  float totalEle = 0, totalDrop = 0, distance = 0, ridingTime = 0, calories = 0;
  float maxPower = 0, maxSpeed = 0, maxCadence = 0, maxHeart = 0, avgPower = 0, avgCadence = 0, avgHeart = 0;
};

// Totals of the whole ride.
struct RideTotals {
  int64_t t = 0;  // end of the ride, Unix ms
  float totalEle = 0, distance = 0, ridingTime = 0, calories = 0;
  float maxPower = 0, maxSpeed = 0, maxCadence = 0, maxHeart = 0;
  float avgPower = 0, avgSpeed = 0, avgCadence = 0, avgHeart = 0;
  uint32_t totalStrokes = 0;
};

class RideRecorder {
 public:
  // The recorder of the running ride (the last one made), or nullptr.
  static inline RideRecorder* active = nullptr;

  explicit RideRecorder(QuorinSTManager& man);
  ~RideRecorder();
  RideRecorder(const RideRecorder&) = delete;
  RideRecorder& operator=(const RideRecorder&) = delete;

  // Empties the four mode result texts of the root and starts recording (see
  // QuorinSTManager::TryToRestoreRecordInGame).
  RestoredRide Start(int64_t now, const RideRestoreContext& ctx);
  // The record session the recorder writes through.
  QuorinSTManager& Session() { return man_; }
  // True while entries are written.
  bool Recording() const { return man_.duringRecording && man_.encoder; }
  // The second's position entry, then its sample.
  void Second(const RideSecond& s);
  void LapStart(int64_t t);
  void LapEnd(const LapTotals& lap);
  // The free-ride end entry for the route started at Start.
  void FreeRideEnd(int64_t t, bool finished);
  // Device list, the open lap if any, the activity end and the end marker; closes the file.
  // Returns whether the recording ended cleanly.
  bool Finish(const RideTotals& totals, const std::optional<LapTotals>& openLap);

 private:
  QuorinSTManager& man_;
  std::string lid_;
};

}  // namespace quorin
