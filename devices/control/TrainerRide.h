// TrainerRide: what trainer control reads from the running ride and writes back to it. The ride
// driver implements it and registers itself while a ride scene runs; tests register a double.
//
//   class BikeManagerRide : public TrainerRide { ... };   // in the ride
//   TrainerRide::SetCurrent(&rideAdapter);                  // at ride set-up
//   TrainerRide::SetCurrent(nullptr);                       // when the ride scene ends
//
// Main thread only. Kept free of the ride's own types so that the ride can include it.
#pragma once

namespace quorin {

class LimitChecker;

class TrainerRide {
 public:
  virtual ~TrainerRide() = default;

  // The ride driver has finished its set-up (the ride is running).
  virtual bool SetUpDone() const { return true; }
  // The rider's own bike exists.
  virtual bool HasBike() const = 0;
  // The road slope under the rider's bike scaled for the trainer, in percent
  // (MBike.CurrentSlopeForCal: 0 in group workouts, climbs x0.7 in [0, 10], descents x0.35 in [-5, 0]).
  virtual float SlopeForCal() const = 0;
  // The road slope under the bike, unscaled, in percent.
  virtual float RoadSlope() const = 0;
  // The rider's bike: cadence (rpm), drafting factor (1 alone), speed (m/s), power (W).
  virtual float Cadence() const = 0;
  virtual float Drafting() const { return 1.0f; }
  virtual float Speed() const = 0;
  virtual float Power() const = 0;
  // Sets the power that drives the rider's bike (network trainers feed it directly).
  virtual void SetPower(float watts) = 0;
  // The current workout step's target power (W, -1 or 0 when none) and cadence (rpm).
  virtual float TargetPower() const { return 0; }
  virtual float TargetCadence() const { return 0; }
  // A music free ride is playing.
  virtual bool DuringMusicFreeRide() const { return false; }
  // The id of the road the rider's bike is on (-1 unknown).
  virtual int RoadId() const { return -1; }
  // The power to use after the ride's power limit (RidingStatusData.CheckPowerLimit): counts
  // one sample of the ride's limit checker where the mode is subject to it.
  virtual int CheckPowerLimit(int power) { return power; }
  // The ride's limit checker, or nullptr.
  virtual LimitChecker* Limits() { return nullptr; }

  // The ride registered now, or nullptr when no ride scene runs.
  static TrainerRide* Current() { return current_; }
  static void SetCurrent(TrainerRide* ride) { current_ = ride; }

 private:
  static inline TrainerRide* current_ = nullptr;
};

}  // namespace quorin
