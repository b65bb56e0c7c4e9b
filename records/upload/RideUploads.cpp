/*
 * Joins the running ride to the record upload held in man. The constructor hands man callbacks
 * that look up the controller, driver and display when they run, so a ride object that is absent
 * at that moment is skipped or replaced by a default. A finish check gathers the ride's values,
 * lets finishGoals add the goals, and passes both to man together with onFinish_, which leads back
 * to the caller's action. Several callbacks capture this, so the object must stay at its address
 * while man can call them.
 */
#include "records/upload/RideUploads.h"

#include <limits>
#include <utility>

#include "records/DeviceHubAccess.h"
#include "net/api/ResultApi.h"
#include "records/RideRecorder.h"
#include "engine/Log.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "shell/GameController.h"
#include "shell/RideModeUtil.h"
#include "shell/SceneFlow.h"

namespace quorin {

RideUploads::RideUploads() {
  // Reads finishAction_ at the moment it runs, so this one stored callable serves whichever
  // CheckFinish is in progress.
  onFinish_ = [this] {
    const std::function<void()>* action = finishAction_;
    // The display shows the time and the chart length the finish check fixed.
    if (auto* ui = GameUIControl::instance) {
      // A time or chart length of 0 counts as not fixed and leaves the display's own value in
      // place.
      if (man.totalRidingTime > 0) ui->totalRidingTime = static_cast<float>(man.totalRidingTime);
      if (ui->gameResultUI && man.chartMaxIndex > 0) ui->gameResultUI->chartMaxIndex = man.chartMaxIndex;
    }
    // Runs after the display values are set, so the action already sees the final time.
    if (action && *action) (*action)();
  };
  // Race bodies fill their riding time in from the ride's start.
  if (!ResultApi::resultHooks.rideStartMs)
    ResultApi::resultHooks.rideStartMs = [] { return BikeManager::manager ? BikeManager::manager->startRidingTime : 0; };
  // The hooks are shared by the whole program, so one that is already installed is kept. These two
  // capture nothing and stay valid after this object is gone.
  if (!ResultApi::resultHooks.restoredRacingTime)
    ResultApi::resultHooks.restoredRacingTime = [] {
      return BikeManager::manager ? static_cast<double>(BikeManager::manager->statsData.ctx.lastRacingTime) : 0.0;
    };
  man.summaryInputs = [this] {
    RidingRecord::Inputs in = RideSummaryInputs();
    if (in.lid.empty()) in.lid = freeRideLid;
    // freeRideLid may still hold a route id when another mode is ridden. With "12" left in it, a
    // Competition summary still gets an empty lid, while the three modes listed here keep "12".
    if (in.matchType != MatchType::FreeRide && in.matchType != MatchType::MusicFreeRide &&
        in.matchType != MatchType::Relax)
      in.lid.clear();
    return in;
  };
  // A route ridden to its end: the free-ride result text for the rank post after the summary.
  man.onBuildResult = [this](MatchType t) {
    auto* gc = GameController::manager;
    if (!gc) return;
    if (t == MatchType::Competition || t == MatchType::RowerRoomMatch) {
      std::string text = ResultApi::GenerateMatchCompeitionResult(ResultApi::RaceInputs(t));
      (t == MatchType::Competition ? gc->CompetitionResult : gc->RowRoomMatchResult) = text;
      return;
    }
    if (t == MatchType::FitRoute) {
      api::FitRouteResultInputs in;
      // Without this hook the inputs keep their defaults and the text is still built.
      if (ResultApi::resultHooks.fillFitRouteInputs) ResultApi::resultHooks.fillFitRouteInputs(in);
      gc->FitRouteResult = ResultApi::GenerateFitRouteResult(in);
      return;
    }
    if (t != MatchType::FreeRide && t != MatchType::MusicFreeRide) return;
    RideResultText::FreeRideInputs in = FreeRideResultInputs();
    // The mode the result is built for replaces the controller's current one, because
    // GenerateRidingResult decides on "lid" and "limit" by it.
    in.mode = t;
    gc->FreeRideResult = RideResultText::GenerateRidingResult(in);
  };
}

RidingRecord::Inputs RideUploads::RideSummaryInputs() {
  RidingRecord::Inputs in;
  auto* gc = GameController::manager;
  auto* bm = BikeManager::manager;
  // The controller's mode comes first, then the driver's, then Relax. It is settled early because
  // the map and the record type below are derived from it.
  in.matchType = gc ? gc->CurMatchType() : bm ? bm->matchType : MatchType::Relax;
  ConnectMode machine = bm ? bm->connectMode : static_cast<ConnectMode>(DeviceHubAccess::ConnectModeValue());
  in.rower = machine == ConnectMode::Rower;
  if (gc) {
    in.bEnterFirstRidingClass = gc->bEnterFirstRidingClass;
    in.FTP = gc->userInfo.FTP;
    in.startDistance = gc->startDistance;
  }
  in.map = SceneFlow::GetTargetMap(in.matchType);
  in.type = Util::GetGameType(machine == ConnectMode::SpinningBike, in.matchType);
  in.bleInfo = DeviceHubAccess::BleInfo(true);
  // Without a driver the ride statistics keep their defaults and completeSummary is not called.
  if (!bm) return in;
  RidingStatusData& s = bm->statsData;
  in.NP = bm->NP();
  in.cal = s.calorie;
  in.elevation = s.totalElevation;
  in.maxPower = s.maxPower;
  // A window the ride never filled gives -1: after 365 s at a steady 200 W the 5 s, 1 min and 5
  // min values are about 200 and the 20 min one is -1.
  in.avgPower5sec = s.GetAvgPowerByType(AvgPowerType::Sec5);
  in.avgPower1min = s.GetAvgPowerByType(AvgPowerType::Min1);
  in.avgPower5min = s.GetAvgPowerByType(AvgPowerType::Min5);
  in.avgPower20min = s.GetAvgPowerByType(AvgPowerType::Min20);
  in.avgPower = s.AvgPower(false);
  in.avgHeart = s.AvgHeartRate(false);
  in.totalElectricEnergy = s.TotalElectricEnergy();
  in.totalUnusedElectricEnergy = s.TotalUnusedElectricEnergy();
  PowerPhase ph = s.GetAvgPowerPhase();
  // The values go in by position, right side before left, each as start, end, start peak, end
  // peak; changing the order would mix up the angles.
  in.pedalAngles = {ph.rightStartAngle, ph.rightEndAngle, ph.rightStartPeakAngle, ph.rightEndPeakAngle,
                    ph.leftStartAngle,  ph.leftEndAngle,  ph.leftStartPeakAngle,  ph.leftEndPeakAngle};
  if (in.rower) {
    in.avgStroke = s.AvgStrokeRate();
    in.totalStroke = s.GetStrokeCount();
    in.maxSpeed = s.maxSpeed;
  }
  // The rider's FTP held by the driver is used only when there is no controller; a controller's
  // value stands even if it is 0.
  if (!gc && in.FTP <= 0) in.FTP = bm->user.FTP;
  if (MBike* me = bm->primaryBike) {
    // A first value: the display's time further down replaces it when above 0, in Competition even
    // when it is 0, and never in ExploreFreeRide.
    in.time = me->RidingTime();
    in.totalDistance = me->AccumulateDistance();
    in.weight = me->userInfo.weight > 0 ? me->userInfo.weight : me->Muser;
    in.height = static_cast<float>(me->userInfo.height);
  }
  // The ride's time is the one its result page shows: the time the display fixed at the
  // finish or the quit (a series race's at its finish), not the bike's whole moving seconds.
  // The explore result shows the moving time, which the bike's time is.
  if (auto* ui = GameUIControl::instance;
      ui && in.matchType != MatchType::ExploreFreeRide && (ui->totalRidingTime > 0 || in.matchType == MatchType::Competition))
    in.time = ui->totalRidingTime;
  // Called last, so it sees every value filled above and may overwrite any of them.
  if (completeSummary) completeSummary(in);
  return in;
}

RideResultText::FreeRideInputs RideUploads::FreeRideResultInputs() const {
  RideResultText::FreeRideInputs in;
  auto* gc = GameController::manager;
  auto* bm = BikeManager::manager;
  if (gc) {
    in.mode = gc->CurMatchType();
    in.connectedSpeedDev = gc->connectedSpeedDev;
  }
  in.lid = freeRideLid;
  // The route's time is the one the finish check fixed for the display.
  in.recordRidingTime = man.totalRidingTime;
  // With no riding record the URL is empty, and the result text still has its "fitUrl" member.
  in.fitUrl = man.ridingRecord ? man.ridingRecord->FitUrl() : "";
  in.recordValidate = man.recordValidate;
  in.bleInfo = DeviceHubAccess::BleInfo(false);
  if (bm) {
    if (bm->primaryBike) in.totalDistance = bm->primaryBike->AccumulateDistance();
    // Locks count only while the checker reports a cheat: 3 locks without one are passed on as 0,
    // and the text's limit then depends on the speed device alone.
    if (bm->limitChecker) in.powerLocks = bm->limitChecker->IsCheat() ? bm->limitChecker->LockTimes() : 0;
    in.NP = bm->statsData.NP;
    in.startRidingTime = bm->startRidingTime;
  }
  return in;
}

void RideUploads::Init() { man.Init(); }

RecordUploadMan::FinishInputs RideUploads::RideFinishInputs() {
  RecordUploadMan::FinishInputs in;
  // Until the mode's owner says otherwise no goal is known: nothing reaches it.
  constexpr float kNoGoal = std::numeric_limits<float>::infinity();
  in.goalDistance = in.workoutDuration = in.musicWorkoutDuration = kNoGoal;
  if (auto* gc = GameController::manager) in.type = gc->CurMatchType();
  auto* bm = BikeManager::manager;
  if (!bm) return in;
  if (!GameController::manager) in.type = bm->matchType;
  if (MBike* me = bm->primaryBike) {
    in.powerRidingTime = me->PowerRidingTime();
    in.cadenceRidingTime = static_cast<float>(me->CadenceRidingTime());
    in.strokeRateTime = static_cast<float>(me->StrokeRateTime());
    in.accumulateDistance = me->AccumulateDistance();
  }
  in.serverNowMs = bm->ServerNow();
  in.startRidingTime = bm->startRidingTime;
  in.lastRacingTime = bm->statsData.ctx.lastRacingTime;
  // The chart length is the number of time samples gathered so far.
  in.chartLength = static_cast<int>(bm->statsData.TimeList().size());
  return in;
}

void RideUploads::CheckFinish(const std::function<void()>& finishAction) {
  RecordUploadMan::FinishInputs in = RideFinishInputs();
  // A ride that has not started moving has no ride time to report yet.
  if (in.startRidingTime == 0) return;
  // Runs after the ride's values are in, so it can work from them and replace the infinite goals.
  if (finishGoals) finishGoals(in);
  // The action is run within the call, not copied.
  const std::function<void()>* outer = std::exchange(finishAction_, &finishAction);
  man.CheckFinish(onFinish_, in);
  // finishAction points at the caller's function and is valid only during this call. Putting the
  // previous pointer back clears it after an outermost check, and lets an outer check keep its own
  // action if a check is made from inside another.
  finishAction_ = outer;
}

bool RideUploads::StoreManifest() {
  // No active recorder means false without a log line; a failed write also returns false but logs
  // the reason.
  if (!RideRecorder::active) return false;
  std::string err;
  if (RideRecorder::active->Session().StoreManiFest(&err)) return true;
  engine::Log::Warning("[UPLOAD] manifest not written: ", err);
  return false;
}

void RideUploads::UploadFreeRide(std::function<void()> done) {
  // Counted before the call, so a done that runs inside it already sees the new number, and an
  // upload that fails later still counts as started.
  ++uploadsStarted;
  man.UploadFreeRide(std::move(done));
}

void RideUploads::UploadCommonRecord(std::function<void()> done) {
  ++uploadsStarted;
  man.UploadCommonRecord(std::move(done));
}

void RideUploads::UploadCompetition(std::function<void()> done) {
  ++uploadsStarted;
  man.UploadCompetition(std::move(done));
}

void RideUploads::UploadFitRoute(std::function<void()> done) {
  // The four upload kinds share this counter, so it gives their total and not which kind was
  // started.
  ++uploadsStarted;
  man.UploadFitRoute(std::move(done));
}

}  // namespace quorin
