#include "records/RideRecorder.h"

#include "devices/control/LimitChecker.h"
#include "engine/Log.h"
#include "records/DeviceHubAccess.h"
#include "ride/bike/RideContext.h"
#include "shell/GameController.h"

namespace quorin {

namespace {
// The ride's clock, the one every entry of the stream is stamped with.
int64_t NowMs() { return QuorinSTManager::hooks.now ? QuorinSTManager::hooks.now() : RideClock::Now(); }
}  // namespace

RideRecorder::RideRecorder(QuorinSTManager& man) : man_(man) {
  active = this;
  // The manifest follows every change of what it saves while this ride records.
  auto store = [this] {
    std::string err;
    if (Recording() && !man_.StoreManiFest(&err)) engine::Log::Warning("[RECORD] manifest not written: ", err);
  };
  GameController::storeRideManifest = store;
  LimitChecker::hooks.storeManifest = store;
  GameController::writeFreeRideEnd = [this] { FreeRideEnd(NowMs(), false); };
  DeviceHubAccess::HookRecord([this] { return Recording(); }, [this] { return Recording() ? man_.encoder.get() : nullptr; });
}

RideRecorder::~RideRecorder() {
  if (active == this) active = nullptr;
  GameController::storeRideManifest = nullptr;
  LimitChecker::hooks.storeManifest = nullptr;
  GameController::writeFreeRideEnd = nullptr;
  DeviceHubAccess::HookRecord(nullptr, nullptr);
  man_.EnSureFileClosed();
}

RestoredRide RideRecorder::Start(int64_t now, const RideRestoreContext& ctx) {
  if (auto* gc = GameController::manager) {
    gc->FreeRideResult.clear();
    gc->CompetitionResult.clear();
    gc->RowRoomMatchResult.clear();
    gc->MatchResult.clear();
  }
  lid_ = ctx.freeRideLid;
  return man_.TryToRestoreRecordInGame(now, ctx);
}

void RideRecorder::Second(const RideSecond& s) {
  if (!Recording()) return;
  auto& e = *man_.encoder;
  e.WriteQuorinInstantMsg(s.t, s.routeId, s.direction, s.roadDistance, s.coachRidingTime, s.electricEnergy,
                          s.electricEnergyStatus);
  e.WriteRecord(s.power, s.speed, s.cadence, s.heart, s.distance, s.elevation, s.slope, s.t, s.posx, s.posz,
                s.dualPower, s.dualFec);
}

void RideRecorder::LapStart(int64_t t) {
  if (Recording()) man_.encoder->WriteLapStart(t);
}

void RideRecorder::LapEnd(const LapTotals& l) {
  if (!Recording()) return;
  man_.encoder->WriteLapEnd(l.totalEle, l.totalDrop, l.lapTimeMs, l.distance, l.ridingTime, l.calories, l.maxPower,
                            l.maxSpeed, l.maxCadence, l.maxHeart, l.avgPower, l.avgCadence, l.avgHeart, l.t);
}

void RideRecorder::FreeRideEnd(int64_t t, bool finished) {
  if (Recording()) man_.encoder->WriteFreeRideEnd(t, lid_, finished);
}

bool RideRecorder::Finish(const RideTotals& a, const std::optional<LapTotals>& openLap) {
  if (!Recording()) return false;
  DeviceHubAccess::DumpDevices(*man_.encoder);
  if (openLap) LapEnd(*openLap);
  man_.encoder->WriteActEnd(a.totalEle, a.distance, a.ridingTime, a.calories, a.maxPower, a.maxSpeed, a.maxCadence,
                            a.maxHeart, a.avgPower, a.avgSpeed, a.avgCadence, a.avgHeart, a.t, a.totalStrokes);
  return man_.EndEncoding();
}

}  // namespace quorin
