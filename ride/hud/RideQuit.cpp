#include "ride/hud/RideQuit.h"

#include "engine/Log.h"
#include "foundation/InfoConfirmAlert.h"
#include "net/session/SessionExit.h"
#include "records/QuorinSTManager.h"
#include "ride/bike/MBike.h"
#include "ride/bike/RideContext.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/LoadingUI.h"

namespace quorin::Util {
namespace {

using M = MatchType;

void Dialog(const std::string& title, const std::string& content, const std::string& yes, const std::string& no,
            NoneParamFunction onYes, NoneParamFunction onNo) {
  auto& h = QuitHooks();
  if (h.dialog) {
    h.dialog(title, content, yes, no, std::move(onYes), std::move(onNo));
    return;
  }
  auto* gc = GameController::manager;
  if (!gc || !gc->infoConfirmAlert) {
    engine::Log::Warning("[HUD] no confirm dialog for the quit request");
    return;
  }
  gc->infoConfirmAlert->ShowWithText(title, content, std::move(onYes), std::move(onNo), yes, no,
                                     ConfirmAlertType::Double, 20, 160);
}

void Exit() {
  if (QuitHooks().exitGame) {
    QuitHooks().exitGame();
  } else {
    ExitGame();
  }
}

// Closes the record, deletes its file and leaves the ride.
void DiscardAndLeave() {
  if (auto* bm = BikeManager::manager) bm->FinishFitWritting();
  if (QuitHooks().recordFile) {
    std::string f = QuitHooks().recordFile();
    if (!f.empty()) QuorinSTManager::ClearSTFile(f);
  }
  Exit();
}

M Mode() { return GameController::manager ? GameController::manager->CurMatchType() : M::Relax; }

ConnectMode Machine() {
  if (auto* bm = BikeManager::manager) return bm->connectMode;
  return ConnectMode::Bicycle;
}

float Ridden() {
  auto* bm = BikeManager::manager;
  return bm && bm->primaryBike ? bm->primaryBike->AccumulateDistance() : 0;
}

void LockSpeed() {
  if (auto* bm = BikeManager::manager; bm && bm->primaryBike) bm->primaryBike->LockSpeed();
}

void HideOverlay() {
  if (auto* gc = GameController::manager; gc && gc->loadingUI) gc->loadingUI->Hide();
}

}  // namespace

RideQuitHooks& QuitHooks() {
  static RideQuitHooks hooks;
  return hooks;
}

void ShowLongDisQuitAlert(NoneParamFunction success, NoneParamFunction fail) {
  Dialog(I18N::GetText(kQuitTitle), I18N::GetText(kQuitLongContent), "YES", "NO", std::move(success),
         [fail] {
           if (auto* u = GameUIControl::instance) u->isExitWithIn500 = false;
           if (fail) fail();
         });
}

void ShowShortDisQuitAlert(NoneParamFunction success, NoneParamFunction fail) {
  std::string content =
      Machine() == ConnectMode::Rower ? kQuitShortRowerContent : I18N::GetText(kQuitShortContent);
  Dialog(I18N::GetText(kQuitTitle), content, "YES", "NO",
         [success] {
           DiscardAndLeave();
           if (success) success();
         },
         [fail] {
           if (fail) fail();
         });
}

void ShowNRDisQuitAlert(NoneParamFunction success, NoneParamFunction fail) {
  Dialog(I18N::GetText(kQuitFirstClassTitle), I18N::GetText(kQuitFirstClassContent), I18N::GetText("CONFIRM QUIT"),
         I18N::GetText("KEEP RIDING"), std::move(success), [fail] {
           if (fail) fail();
         });
}

void QuitGame(NoneParamFunction confirmSuccess, NoneParamFunction confirmFail, NoneParamFunction cancelSuccess,
              NoneParamFunction cancelFail) {
  if (QuitHooks().spectator && QuitHooks().spectator()) {
    engine::Log::Info("ObserverMode ClearSTFile");
    DiscardAndLeave();
    return;
  }
  auto* gc = GameController::manager;
  if (gc && gc->bEnterFirstRidingClass) {
    ShowNRDisQuitAlert(std::move(confirmSuccess), std::move(confirmFail));
    return;
  }
  float d = Ridden();
  if (Machine() != ConnectMode::Rower) {
    if (d > 500) {
      ShowLongDisQuitAlert(std::move(confirmSuccess), std::move(confirmFail));
    } else if (Mode() == M::TeamWorkout || Mode() == M::DateRidingWorkout) {
      ShowLongDisQuitAlert(std::move(confirmSuccess), std::move(confirmFail));
      if (auto* u = GameUIControl::instance) u->isExitWithIn500 = true;
    } else {
      ShowShortDisQuitAlert(std::move(cancelSuccess), std::move(cancelFail));
    }
    return;
  }
  if (d > 100) {
    ShowLongDisQuitAlert(std::move(confirmSuccess), std::move(confirmFail));
  } else {
    ShowShortDisQuitAlert(std::move(cancelSuccess), std::move(cancelFail));
  }
}

void StartToQuitGame() {
  NoneParamFunction quit = [] { ForceQuitGame([] { LockSpeed(); }); };
  QuitGame(quit, {}, {}, {});
}

void ForceQuitGame(NoneParamFunction callback) {
  auto* gc = GameController::manager;
  if (gc) gc->ridingEnd = true;
  LockSpeed();
  M t = Mode();
  auto* ui = GameUIControl::instance;
  auto endStep = [callback] {
    HideOverlay();
    if (auto* u = GameUIControl::instance) u->ShowGameResult();
    if (callback) callback();
  };
  auto* bm = BikeManager::manager;
  if (ui && bm && bm->startRidingTime > 0) {
    int64_t now = QuitHooks().serverTime ? QuitHooks().serverTime() : RideClock::Now();
    ui->totalRidingTime = static_cast<float>(now - bm->startRidingTime) / 1000.0f;
    if (ui->gameResultUI) ui->gameResultUI->chartMaxIndex = static_cast<int>(bm->statsData.powerlst.size());
  }
  IRideUploads* up = GameUIControl::uploads;
  if (!up) {
    engine::Log::Warning("[HUD] no record upload manager: the ride ends without an upload");
    if (bm) bm->FinishFitWritting();
    endStep();
  } else if (t == M::Relax || t == M::FreeRide) {
    up->UploadFreeRide(endStep);
  } else if (t == M::Competition) {
    up->UploadCompetition(endStep);
  } else if (t == M::FitRoute) {
    up->UploadFitRoute(endStep);
  } else if (t == M::TeamWorkout || t == M::DateRidingWorkout) {
    if (bm) bm->FinishFitWritting();
    if (!up->HasRidingRecord()) {
      endStep();
    } else {
      up->UploadCommonRecord(endStep);
    }
  } else {
    if (t == M::Workout && bm) bm->FinishFitWritting();
    up->UploadCommonRecord(endStep);
  }
}

}  // namespace quorin::Util
