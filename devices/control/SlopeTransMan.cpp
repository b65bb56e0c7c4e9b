#include "devices/control/SlopeTransMan.h"

#include <exception>

#include "devices/bridge/BLEBridge.h"
#include "devices/control/TrainerCommands.h"
#include "devices/control/TrainerGrade.h"
#include "devices/control/TrainerRide.h"
#include "engine/Log.h"
#include "shell/GameController.h"

namespace quorin {
namespace {
int Whole(float v) { return static_cast<int>(v); }
}  // namespace

void SlopeTransMan::SetGradeAndTargetPowerThreadOn() {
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
    co_await engine::WaitSecondsRealtime(1.0);
    try {
      Step();
    } catch (const std::exception& e) {
      engine::Log::Error("[TRAINER] control step failed: ", e.what());
    }
  }
}

void SlopeTransMan::Step() {
  TrainerRide* ride = TrainerRide::Current();
  BLEBridge* hub = BLEBridge::manager;
  if (!ride || !hub) return;
  GameController* root = GameController::manager;
  const MatchType mode = root ? root->CurMatchType() : MatchType::Relax;
  const bool E = root && root->ErgOn();
  const ConnectMode machine = hub->connectMode();
  const bool spinning = machine == ConnectMode::SpinningBike;

  auto d = spinning ? hub->GetDeviceInfoByType(BLEType::SpinningBike) : hub->GetDeviceInfoByType(BLEType::Fec);
  const bool M = mode == MatchType::MusicWorkout || mode == MatchType::MusicTeam || mode == MatchType::MusicMatch ||
                 (mode == MatchType::MusicFreeRide && ride->DuringMusicFreeRide());
  const bool W = mode == MatchType::Workout || mode == MatchType::TeamWorkout || mode == MatchType::DateRidingWorkout;
  const float TP = ride->TargetPower();
  const float TC = ride->TargetCadence();
  const float C = ride->Cadence();
  const bool hasTarget = TP > 0.01f;
  const bool eco = spinning && BLEBridge::hooks.ecology.isConnetedEcologyBike && BLEBridge::hooks.ecology.isConnetedEcologyBike();

  if (d && d->connectStatus == 1 && !eco) {
    const std::string& uuid = d->UUID;
    if (d->supportWahoo) {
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
    } else if (d->isNetDevice) {
      const bool targetRide = W || (M && spinning);
      if (!targetRide) {
        if (hooks.netSendSlope) hooks.netSendSlope(uuid, TrainerGrade::GetCurrentSlope());
      } else if (E && hasTarget) {
        if (hooks.netSendTargetPower) hooks.netSendTargetPower(uuid, Whole(TP), Whole(TC));
      } else if (hooks.netSendSlope) {
        hooks.netSendSlope(uuid, 1);
      }
    } else {
      const bool targetRide = W || (M && spinning);
      if (M && machine == ConnectMode::Bicycle && d->ModelId() == 81) {
        TrainerCommands::SendTargetPower(uuid, Whole(TP), Whole(TC));
      } else if (M && machine == ConnectMode::Bicycle) {
        TrainerCommands::SendSameResistent(uuid, TP, TC, C, d->wheelSpeed);
      } else if (targetRide && E && hasTarget) {
        TrainerCommands::SendTargetPower(uuid, Whole(TP), Whole(TC));
      } else if (targetRide) {
        TrainerCommands::SendSlope(uuid, 1, 1);
      } else {
        TrainerCommands::SendSlope(uuid, TrainerGrade::GetCurrentSlope(), ride->HasBike() ? ride->Drafting() : 1.0f);
      }
    }
  }

  if (eco) {
    if (W || M) {
      if (hooks.ecologySendTargetPower) hooks.ecologySendTargetPower(Whole(TP), Whole(TC));
    } else if (hooks.ecologySendResistance) {
      hooks.ecologySendResistance(ride->RoadSlope(), ride->Speed());
    }
  }
}

}  // namespace quorin
