/*
 * Chooses one command a second for the connected trainer or spinning bike and sends it in that
 * device's own command set. Read() takes a snapshot of ride, hub, mode and targets, and Step()
 * branches on it. SendsTarget() answers for the same snapshot whether a target power is being
 * held, which HoldsTarget() offers to callers without sending anything. Step() notes the holder's
 * UUID in targetHeldBy_, and LetGoOfTarget() uses that note to release the device. SendsTarget()
 * and the branches of Step() have to change together.
 */
#include "devices/control/SlopeTransMan.h"

#include <exception>
#include <utility>

#include "devices/bridge/BLEBridge.h"
#include "devices/control/TrainerCommands.h"
#include "devices/control/TrainerGrade.h"
#include "devices/control/TrainerRide.h"
#include "engine/Log.h"
#include "shell/GameController.h"

namespace quorin {
namespace {
// Cuts towards zero: a target of 180.7 W goes out as 180.
int Whole(float v) { return static_cast<int>(v); }
}  // namespace

void SlopeTransMan::SetGradeAndTargetPowerThreadOn() {
  // A second routine would double the command rate, so a call while one is running does nothing.
  if (gradeCoroutine.IsRunning()) return;
  if (GameController::manager) gradeCoroutine = GameController::manager->StartCoroutine(GradeRoutine());
  else if (BLEBridge::manager) gradeCoroutine = BLEBridge::manager->StartCoroutine(GradeRoutine());
}

void SlopeTransMan::Empty() {
  gradeCoroutine.Stop();
  gradeCoroutine = {};
}

engine::Task<void> SlopeTransMan::GradeRoutine() {
  for (;;) {
    // The wait comes first, so the first command leaves one second after the start.
    co_await engine::WaitSecondsRealtime(1.0);
    // An exception that left this loop would end the routine; caught here, it costs a single
    // second's command.
    try {
      Step();
    } catch (const std::exception& e) {
      engine::Log::Error("[TRAINER] control step failed: ", e.what());
    }
  }
}

namespace {

// What the trainer is steered by this second: the ride, the mode and ERG switch, the trainer
// (or spinning bike) slot, and the step's targets.
struct Situation {
  TrainerRide* ride = nullptr;
  BLEBridge* hub = nullptr;
  ConnectMode machine = ConnectMode::Bicycle;
  bool E = false;  // ERG on
  bool M = false;  // a music mode that sets the trainer's resistance
  bool W = false;  // a workout mode
  bool spinning = false, eco = false, hasTarget = false;
  float TP = 0, TC = 0, C = 0;
  std::shared_ptr<DeviceStatus> d;  // the trainer, connected and not the ecosystem's bike
};

// Without a ride or a hub the snapshot comes back early with default values, so callers test both
// pointers first. Without a root object the mode counts as Relax with ERG off, which leads to a
// simulated grade.
Situation Read() {
  Situation s;
  s.ride = TrainerRide::Current();
  s.hub = BLEBridge::manager;
  if (!s.ride || !s.hub) return s;
  GameController* root = GameController::manager;
  const MatchType mode = root ? root->CurMatchType() : MatchType::Relax;
  s.E = root && root->ErgOn();
  s.machine = s.hub->connectMode();
  s.spinning = s.machine == ConnectMode::SpinningBike;
  // A music free ride counts just while the ride says that its music part is on.
  s.M = mode == MatchType::MusicWorkout || mode == MatchType::MusicTeam || mode == MatchType::MusicMatch ||
        (mode == MatchType::MusicFreeRide && s.ride->DuringMusicFreeRide());
  s.W = mode == MatchType::Workout || mode == MatchType::TeamWorkout || mode == MatchType::DateRidingWorkout;
  s.TP = s.ride->TargetPower();
  s.TC = s.ride->TargetCadence();
  s.C = s.ride->Cadence();
  s.hasTarget = s.TP > 0.01f;
  s.eco = s.spinning && BLEBridge::hooks.ecology.isConnetedEcologyBike && BLEBridge::hooks.ecology.isConnetedEcologyBike();
  auto d = s.spinning ? s.hub->GetDeviceInfoByType(BLEType::SpinningBike) : s.hub->GetDeviceInfoByType(BLEType::Fec);
  // The pointer stays empty for a disconnected device and for the ecosystem's bike, which makes
  // Step() skip all the direct trainer commands.
  if (d && d->connectStatus == 1 && !s.eco) s.d = std::move(d);
  return s;
}

// Step() sends the step's target power to hold (the wording of each branch below).
bool SendsTarget(const Situation& s) {
  // The ERG switch plays no part for the ecosystem's bike. A missing target is not tested here
  // either; HoldsTarget() adds that test.
  if (s.eco) return s.W || s.M;
  if (!s.d) return false;
  if (s.d->supportWahoo) return !s.M && s.W && s.E && s.hasTarget;
  const bool targetRide = s.W || (s.M && s.spinning);
  if (s.d->isNetDevice) return targetRide && s.E && s.hasTarget;
  // In music modes on a bicycle, model 81 gets the plain target; other models get a resistance
  // that follows cadence, which holds nothing.
  if (s.M && s.machine == ConnectMode::Bicycle) return s.d->ModelId() == 81;
  return targetRide && s.E && s.hasTarget;
}

}  // namespace

// Works from a fresh snapshot and not from targetHeldBy_, so a change of mode shows before the
// next step.
bool SlopeTransMan::HoldsTarget() {
  const Situation s = Read();
  return s.ride && s.hub && s.hasTarget && SendsTarget(s);
}

void SlopeTransMan::LetGoOfTarget() {
  if (targetHeldBy_.empty()) return;
  // The note is cleared before anything is sent, so a second call sends nothing, even if the
  // device has gone.
  const std::string uuid = std::exchange(targetHeldBy_, std::string());
  BLEBridge* hub = BLEBridge::manager;
  auto d = hub ? hub->GetDeviceInfoByUUID(uuid) : nullptr;
  if (!d || d->connectStatus != 1) return;
  // The flat grade, as a workout's step without a target rides.
  if (d->supportWahoo) {
    TrainerCommands::WahooSetSimMode(uuid);
    d->wahooSimModeSended = true;
    // This command takes a fraction, so 0.01 is the same 1 % that the other two branches pass as
    // 1.
    TrainerCommands::WahooSetGrade(uuid, 0.01f);
  } else if (d->isNetDevice) {
    if (hooks.netSendSlope) hooks.netSendSlope(uuid, 1);
  } else {
    TrainerCommands::SendSlope(uuid, 1, 1);
  }
}

void SlopeTransMan::Step() {
  const Situation s = Read();
  if (!s.ride || !s.hub) return;
  TrainerRide* ride = s.ride;
  const bool E = s.E, M = s.M, W = s.W, hasTarget = s.hasTarget;
  const float TP = s.TP, TC = s.TC, C = s.C;

  if (const auto& d = s.d) {
    const std::string& uuid = d->UUID;
    if (d->supportWahoo) {
      // Simulation mode goes out once before a run of grades. The power branches clear the flag,
      // so the next grade after a target sends the mode again.
      auto simGrade = [&](float fraction) {
        if (!d->wahooSimModeSended) {
          TrainerCommands::WahooSetSimMode(uuid);
          d->wahooSimModeSended = true;
        }
        TrainerCommands::WahooSetGrade(uuid, fraction);
      };
      if (M) {
        d->wahooSimModeSended = false;
        TrainerCommands::WahooSetSameResistent(uuid, TP, TC, C);
      } else if (!W) {
        simGrade(TrainerGrade::GetCurrentSlope() / 100.0f);
      } else if (!E || !hasTarget) {
        // No target (none set, or a step without one) rides the flat grade like every other
        // trainer instead of an ERG target of 0 W.
        simGrade(0.01f);
      } else {
        d->wahooSimModeSended = false;
        TrainerCommands::WahooSetTargetPower(uuid, Whole(TP));
      }
      targetHeldBy_ = M || !W || !E || !hasTarget ? "" : uuid;
    } else if (d->isNetDevice) {
      // A music mode on a bicycle is no target ride for a network trainer: it gets the road grade.
      const bool targetRide = W || (M && s.spinning);
      if (!targetRide) {
        if (hooks.netSendSlope) hooks.netSendSlope(uuid, TrainerGrade::GetCurrentSlope());
      } else if (E && hasTarget) {
        if (hooks.netSendTargetPower) hooks.netSendTargetPower(uuid, Whole(TP), Whole(TC));
      } else if (hooks.netSendSlope) {
        hooks.netSendSlope(uuid, 1);
      }
      targetHeldBy_ = targetRide && E && hasTarget ? uuid : "";
    } else {
      const bool targetRide = W || (M && s.spinning);
      if (M && s.machine == ConnectMode::Bicycle && d->ModelId() == 81) {
        TrainerCommands::SendTargetPower(uuid, Whole(TP), Whole(TC));
      } else if (M && s.machine == ConnectMode::Bicycle) {
        TrainerCommands::SendSameResistent(uuid, TP, TC, C, d->wheelSpeed);
      } else if (targetRide && E && hasTarget) {
        TrainerCommands::SendTargetPower(uuid, Whole(TP), Whole(TC));
      } else if (targetRide) {
        TrainerCommands::SendSlope(uuid, 1, 1);
      } else {
        // Without a bike in the ride the wind factor is 1, no drafting.
        TrainerCommands::SendSlope(uuid, TrainerGrade::GetCurrentSlope(), ride->HasBike() ? ride->Drafting() : 1.0f);
      }
      targetHeldBy_ = SendsTarget(s) ? uuid : "";
    }
  }

  if (s.eco) {
    if (W || M) {
      if (hooks.ecologySendTargetPower) hooks.ecologySendTargetPower(Whole(TP), Whole(TC));
    } else if (hooks.ecologySendResistance) {
      // The ecosystem's bike gets the road's own slope and the speed, not the grade limited to a
      // point a second.
      hooks.ecologySendResistance(ride->RoadSlope(), ride->Speed());
    }
  }
}

}  // namespace quorin
