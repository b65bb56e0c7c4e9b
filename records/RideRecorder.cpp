#include "records/RideRecorder.h"

#include <algorithm>
#include <fstream>

#include "devices/control/LimitChecker.h"
#include "engine/Log.h"
#include "records/DeviceHubAccess.h"
#include "records/QuorinSTDecoder.h"
#include "ride/bike/RideContext.h"
#include "shell/GameController.h"

namespace quorin {

namespace {
// The ride's clock, the one every entry of the stream is stamped with.
int64_t NowMs() { return QuorinSTManager::hooks.now ? QuorinSTManager::hooks.now() : RideClock::Now(); }

// Whether the stream file at `path` holds a free-ride start that no end followed (each entry
// reaches the file as it is written, so the file is the ride's own account of it).
bool FreeRideOpen(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  int open = 0;
  QuorinSTDecoder::Handlers h = QuorinSTDecoder::Handlers::IgnoreAll();
  h.csFunc = [&](const st::ChallengeStart&) {
    ++open;
    return false;
  };
  h.ceFunc = [&](const st::ChallengeEnd&) {
    open = std::max(0, open - 1);
    return false;
  };
  QuorinSTDecoder(in, h).Decode();
  return open > 0;
}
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
  // Only a started free ride ends: the other modes of the free-ride upload (relaxed and music
  // free rides, a free ride that ended already) have no start entry to close.
  if (!Recording() || !FreeRideOpen(man_.FullName())) return;
  man_.encoder->WriteFreeRideEnd(t, lid_, finished);
}

bool RideRecorder::Finish(const RideTotals& a, const std::optional<LapTotals>& openLap) {
  if (!Recording()) return false;
  // The closing entries went in already and wait for space on the disk: only they are retried.
  if (man_.EndWaiting()) return man_.EndEncoding();
  DeviceHubAccess::DumpDevices(*man_.encoder);
  if (openLap) LapEnd(*openLap);
  man_.encoder->WriteActEnd(a.totalEle, a.distance, a.ridingTime, a.calories, a.maxPower, a.maxSpeed, a.maxCadence,
                            a.maxHeart, a.avgPower, a.avgSpeed, a.avgCadence, a.avgHeart, a.t, a.totalStrokes);
  return man_.EndEncoding();
}

}  // namespace quorin
