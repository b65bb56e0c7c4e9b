/*
 * Keeps one table of hooks, each defaulting to a lookup in the running ride. The defaults find
 * their manager at every call rather than when the table is made, so they follow a ride that
 * starts or ends later and give a fallback while there is none. Get hands out the table itself, so
 * a caller can replace single hooks; Reset refills the same object, and references taken earlier
 * stay valid.
 */
#include "results/finish/ResultSources.h"

#include "devices/bridge/BLEBridge.h"
#include "net/session/NetworkController.h"
#include "records/upload/RideUploads.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "shell/GameController.h"

namespace quorin {

namespace {

ResultSources Defaults() {
  ResultSources s;
  s.stats = []() -> const RidingStatusData* {
    auto* bm = BikeManager::manager;
    return bm ? &bm->statsData : nullptr;
  };
  s.uploads = []() -> RecordUploadMan* {
    // The cast gives null for an empty pointer and for another kind of uploader alike, so both
    // read as no upload.
    auto* u = dynamic_cast<RideUploads*>(GameUIControl::uploads);
    return u ? &u->man : nullptr;
  };
  s.distance = [] {
    auto* bm = BikeManager::manager;
    return bm && bm->primaryBike ? bm->primaryBike->AccumulateDistance() : 0.0f;
  };
  s.totalRidingTime = [] { return GameUIControl::instance ? GameUIControl::instance->totalRidingTime : 0.0f; };
  s.np = [] { return BikeManager::manager ? BikeManager::manager->NP() : 0.0f; };
  s.matchType = [] { return GameController::manager ? GameController::manager->CurMatchType() : MatchType::FreeRide; };
  s.connectMode = [] { return BLEBridge::manager ? BLEBridge::manager->connectMode() : ConnectMode::Bicycle; };
  s.user = [] { return GameController::manager ? GameController::manager->userInfo : sync_messages::UserInfo{}; };
  // Either source is enough: the flag in the root state still answers when the bridge is gone.
  s.pedalAnalysis = [] {
    bool now = BLEBridge::manager && BLEBridge::manager->IsShowCyclingAnalysis();
    return now || (GameController::manager && GameController::manager->connectedVornaEco);
  };
  s.online = [] { return NetworkController::manager && NetworkController::manager->status != 1; };
  return s;
}

ResultSources& Slot() {
  static ResultSources s = Defaults();
  return s;
}

}  // namespace

ResultSources& ResultSources::Get() { return Slot(); }

void ResultSources::Reset() { Slot() = Defaults(); }

}  // namespace quorin
