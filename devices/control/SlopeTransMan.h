// SlopeTransMan: steers the rider's trainer once a second during a ride: a target power (ERG)
// in workouts, a resistance that follows the rider's cadence in music classes, a simulated
// grade everywhere else, each in the command set of the trainer's kind (Bluetooth FTMS or FE-C,
// trainer extension, network trainer, the health ecosystem's spinning bike).
//
//   ManagerSlots::Install(26, "slopeTransMan", [] { return std::make_unique<SlopeTransMan>(); });
//   GameController::manager->Get<SlopeTransMan>()->SetGradeAndTargetPowerThreadOn();  // bike made
//
// Main thread only; the routine runs on the root object (or the device hub without one).
#pragma once

#include <functional>
#include <string>

#include "engine/Task.h"
#include "shell/ManagerSlots.h"

namespace quorin {

class SlopeTransMan : public RootManager {
 public:
  // Network trainers and the ecosystem bike, installed by their owners; empty: not sent.
  struct Hooks {
    std::function<void(const std::string& uuid, float slope)> netSendSlope;
    std::function<void(const std::string& uuid, int power, int cadence)> netSendTargetPower;
    std::function<void(int power, int cadence)> ecologySendTargetPower;
    std::function<void(float slope, float speed)> ecologySendResistance;
  };
  static inline Hooks hooks;

  engine::RoutineHandle gradeCoroutine;

  ~SlopeTransMan() override { Empty(); }
  // Starts the once-a-second routine unless it runs already.
  void SetGradeAndTargetPowerThreadOn();
  // Forgets (and ends) the routine.
  void Empty();
  // One second's decision and command (the routine's body; does nothing outside a ride).
  void Step();
  // The trainer holds the ride's target power now (ERG in a workout step with a target, or a
  // class's target on the trainers that hold one): what the rider pushes does not change the
  // power it gives.
  static bool HoldsTarget();
  // The ride ends: a trainer this control left holding a target power is put on the flat
  // grade, so that it does not hold the workout's last target past its end (on the result
  // page, at home, into the next ride's first second).
  void LetGoOfTarget();

 private:
  engine::Task<void> GradeRoutine();
  std::string targetHeldBy_;  // the trainer last sent a target power ("" none)
};

}  // namespace quorin
