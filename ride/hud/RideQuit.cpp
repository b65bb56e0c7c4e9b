/*
 * Takes a quit request from the dialog through to the result page or the exit. StartToQuitGame
 * builds the callbacks for the mode, QuitGame picks the dialog, and the rider's answer runs one of
 * them: confirming a long dialog leads to ForceQuitGame, confirming the short one to
 * DiscardAndLeave. ForceQuitGame settles the riding time, then starts the mode's upload and hands
 * it the closing step as its completion. The outside world is reached through the shared hooks
 * first, with the app's managers or a fixed answer standing in for many of the unset ones.
 */
#include "ride/hud/RideQuit.h"

#include <filesystem>

#include "engine/Log.h"
#include "foundation/InfoConfirmAlert.h"
#include "net/session/NetworkController.h"
#include "net/session/SessionExit.h"
#include "ride/bike/MBike.h"
#include "ride/bike/RideContext.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "shell/GameController.h"
#include "shell/LoadingUI.h"
#include "engine/text/Texts.h"

namespace quorin::Util {
namespace {

using M = MatchType;

// With neither a hook nor an alert to show it, the request is only logged: no callback runs, so
// the ride simply goes on.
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
  // The record is closed before its file is removed, so the writer is done with it by then.
  if (auto* bm = BikeManager::manager) bm->FinishFitWritting();
  if (QuitHooks().recordFile) {
    std::string f = QuitHooks().recordFile();
    std::error_code ec;
    // The error_code overloads do not throw, so a file that cannot be deleted costs a warning and
    // the ride is still left.
    if (!f.empty() && std::filesystem::exists(f, ec) && !std::filesystem::remove(f, ec) && ec)
      engine::Log::Warning("[HUD] cannot delete the record file ", f, ": ", ec.message());
  }
  Exit();
}

// Without a controller the mode reads as Relax, which in ForceQuitGame means the free-ride upload.
M Mode() { return GameController::manager ? GameController::manager->CurMatchType() : M::Relax; }

ConnectMode Machine() {
  if (auto* bm = BikeManager::manager) return bm->connectMode;
  return ConnectMode::Bicycle;
}

// With no bike the distance is 0, which falls under both record limits.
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

// An unset hook answers with the fallback, so each caller picks the default that suits its
// question.
bool Ask(const std::function<bool()>& f, bool fallback) { return f ? f() : fallback; }

bool InGuide() { return Ask(QuitHooks().inGuide, false); }
void FinishGuideTask() {
  if (QuitHooks().finishGuideTask) QuitHooks().finishGuideTask();
}
void ResumeScoring() {
  if (QuitHooks().resumeScoring) QuitHooks().resumeScoring();
}

bool IsMusicClass(M t) {
  return t == M::MusicWorkout || t == M::RowMusicWorkout || t == M::MusicTeam || t == M::MusicMatch;
}

int64_t ServerNow() {
  if (QuitHooks().serverTime) return QuitHooks().serverTime();
  if (auto* bm = BikeManager::manager) return bm->ServerNow();
  return RideClock::Now();
}

// The display's riding time by the clock (with the restored part of the ride) or by the ride
// samples, and the result chart's length.
void SetRidingTime(bool bySamples) {
  auto* ui = GameUIControl::instance;
  auto* bm = BikeManager::manager;
  if (!ui || !bm) return;
  if (bySamples) {
    ui->totalRidingTime = bm->statsData.GetTotalTime();
  } else if (bm->startRidingTime > 0) {
    // Milliseconds are subtracted as integers and narrowed to float only at the end, which keeps
    // the precision of large clock values. Start 1,000,000, now 1,090,500 and 30 s restored give
    // 90.5 + 30 = 120.5 s. A start time of 0 leaves the shown time as it was.
    ui->totalRidingTime = static_cast<float>(static_cast<double>(ServerNow() - bm->startRidingTime) / 1000.0 +
                                             bm->statsData.ctx.lastRacingTime);
  }
  if (ui->gameResultUI) ui->gameResultUI->chartMaxIndex = static_cast<int>(bm->statsData.TimeList().size());
}

// Leaves the ride for a rider who does not get the result page of the mode.
void ShowResultOrLeave(bool result) {
  if (result) {
    if (auto* u = GameUIControl::instance) u->ShowGameResult();
  } else {
    Exit();
  }
}

}  // namespace

// One set of hooks for the whole process, made on first use and handed out by reference, so an
// assignment through it is seen by the next call.
RideQuitHooks& QuitHooks() {
  static RideQuitHooks hooks;
  return hooks;
}

void ShowLongDisQuitAlert(NoneParamFunction success, NoneParamFunction fail) {
  Dialog(Tr(kQuitTitle), Tr(kQuitLongContent), Tr("YES"), Tr("NO"), std::move(success),
         [fail] {
           // Staying in the ride takes back the mark QuitGame sets for a short team or date ride,
           // before the caller hears of the refusal.
           if (auto* u = GameUIControl::instance) u->isExitWithIn500 = false;
           if (fail) fail();
         });
}

void ShowShortDisQuitAlert(NoneParamFunction success, NoneParamFunction fail) {
  std::string content =
      Tr(Machine() == ConnectMode::Rower ? kQuitShortRowerContent : kQuitShortContent);
  Dialog(Tr(kQuitTitle), content, Tr("YES"), Tr("NO"),
         [success] {
           // The caller's callback comes last, after the record is gone and the exit has been
           // asked for, so it must not count on the record file.
           ResumeScoring();
           DiscardAndLeave();
           if (success) success();
         },
         [fail] {
           if (fail) fail();
         });
}

void ShowNRDisQuitAlert(NoneParamFunction success, NoneParamFunction fail) {
  Dialog(Tr(kQuitFirstClassTitle), Tr(kQuitFirstClassContent), Tr("CONFIRM QUIT"),
         Tr("KEEP RIDING"), std::move(success), [fail] {
           if (fail) fail();
         });
}

void QuitGame(NoneParamFunction confirmSuccess, NoneParamFunction confirmFail, NoneParamFunction cancelSuccess,
              NoneParamFunction cancelFail) {
  // A spectator gets no dialog, and none of the four callbacks runs.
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
    // The limits are strict: a Relax ride of exactly 500 on a bike gets the short dialog, 500.5
    // the long one. TeamWorkout and DateRidingWorkout get the long dialog at any distance, but on
    // a rower only the limit of 100 counts.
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

void ResetTag() {
  if (QuitHooks().resetTags) QuitHooks().resetTags();
}

void CloseMusic() {
  if (QuitHooks().stopMusic) QuitHooks().stopMusic();
}

void StartToQuitGame() {
  M t = Mode();
  NoneParamFunction quit = [] { ForceQuitGame([] { LockSpeed(); }); };
  // Goes in as cancelSuccess, which runs when the rider confirms the short dialog, not when the
  // dialog is refused. That path never enters ForceQuitGame, so the marks and the guide task are
  // settled here.
  NoneParamFunction tidy = [] {
    ResetTag();
    if (InGuide()) FinishGuideTask();
  };
  NoneParamFunction declined = [] {
    if (QuitHooks().declined) QuitHooks().declined();
  };
  bool music = IsMusicClass(t) || (t == M::MusicFreeRide && Ask(QuitHooks().musicPartEntered, false));
  if (music) {
    // Scoring is resumed when the rider stays, whichever dialog was shown; the music is stopped
    // only when the rider leaves.
    QuitGame([quit] { quit(); CloseMusic(); }, [declined] { ResumeScoring(); declined(); },
             [tidy] { tidy(); CloseMusic(); }, [declined] { ResumeScoring(); declined(); });
    return;
  }
  if (t == M::Competition || t == M::Match || t == M::DateRidingMatch) {
    NoneParamFunction ranked = [t, quit] {
      if (InGuide()) {
        quit();
        return;
      }
      // The ranking never holds up the quit: a failed fetch in a Match skips the rank page and
      // still ends the ride. Competition fetches too, but does not fill that page. Mode and
      // callback are captured by value, as the answer may come after this function has returned.
      auto done = [t, quit](bool ok) {
        if (ok && (t == M::Match || t == M::DateRidingMatch) && QuitHooks().showRankResult) QuitHooks().showRankResult();
        quit();
      };
      if (QuitHooks().fetchEventRank) {
        QuitHooks().fetchEventRank(done);
      } else if (auto* net = NetworkController::manager) {
        net->FetchEventRank([done] { done(true); }, [done](int64_t) { done(false); });
      } else {
        done(false);
      }
    };
    QuitGame(ranked, declined, tidy, declined);
    return;
  }
  QuitGame(quit, declined, tidy, declined);
}

void ForceQuitGame(NoneParamFunction callback) {
  if (InGuide()) FinishGuideTask();
  auto* gc = GameController::manager;
  if (gc) gc->ridingEnd = true;
  LockSpeed();
  M t = Mode();
  // Runs as the upload's completion, or directly when there is nothing to upload. The mode is
  // captured from the moment of quitting, so a later change of mode cannot alter which page is
  // chosen.
  auto endStep = [callback, t] {
    HideOverlay();
    switch (t) {
      case M::MusicMatch: ShowResultOrLeave(Ask(QuitHooks().musicMatchEnded, true)); break;
      case M::DateRidingMatch:
      case M::DateRidingWorkout:
      case M::RowerRoomMatch: ShowResultOrLeave(Ask(QuitHooks().participant, true)); break;
      default: ShowResultOrLeave(true); break;
    }
    if (callback) callback();
  };
  auto* bm = BikeManager::manager;
  bool musicPart = t == M::MusicFreeRide && Ask(QuitHooks().musicPartEntered, false);
  bool classFinished = Ask(QuitHooks().classFinished, false);
  if (t == M::TeamWorkout || t == M::DateRidingWorkout || musicPart) {
    SetRidingTime(true);
  } else if (IsMusicClass(t)) {
    // A class scored to its end keeps the riding time already on display.
    if (!classFinished) SetRidingTime(true);
  } else {
    SetRidingTime(false);
    // Must follow SetRidingTime, whose clock value it replaces: a race finished at 600 s and quit
    // at 640 s shows 600.
    std::optional<float> finish = QuitHooks().raceFinishTime ? QuitHooks().raceFinishTime() : std::nullopt;
    if (auto* ui = GameUIControl::instance; ui && finish) ui->totalRidingTime = *finish;
  }
  IRideUploads* up = GameUIControl::uploads;
  if (!up) {
    engine::Log::Warning("[HUD] no record upload manager: the ride ends without an upload");
    if (bm) bm->FinishFitWritting();
    // Called directly, as no upload will call it back.
    endStep();
  } else if (t == M::Relax || t == M::FreeRide || (t == M::MusicFreeRide && !musicPart)) {
    up->UploadFreeRide(endStep);
  } else if (t == M::Competition) {
    up->UploadCompetition(endStep);
  } else if (t == M::FitRoute) {
    up->UploadFitRoute(endStep);
  } else if (t == M::TeamWorkout || t == M::DateRidingWorkout) {
    // The record is closed before asking whether there is one; without one the upload is skipped
    // and the result step runs at once.
    if (bm) bm->FinishFitWritting();
    if (!up->HasRidingRecord()) {
      endStep();
    } else {
      up->UploadCommonRecord(endStep);
    }
  } else if (IsMusicClass(t)) {
    ResumeScoring();
    bool firstClass = gc && gc->bEnterFirstRidingClass;
    // Both flags were read before the upload began, so the choice made here rests on the state at
    // the quit.
    up->UploadCommonRecord([endStep, callback, classFinished, firstClass] {
      // A new rider's first class that was scored to its end leaves through its own finish.
      if (classFinished && firstClass) {
        HideOverlay();
        if (callback) callback();
        return;
      }
      endStep();
    });
  } else if (musicPart) {
    // A music part still running has its scoring resumed and its result built before the upload
    // starts; one entered but already over goes straight to the upload.
    if (Ask(QuitHooks().duringMusicPart, false)) {
      ResumeScoring();
      if (QuitHooks().buildMusicFreeRideResult) QuitHooks().buildMusicFreeRideResult();
    }
    ResumeScoring();
    up->UploadCommonRecord(endStep);
  } else {
    if (t == M::Workout && bm) bm->FinishFitWritting();
    up->UploadCommonRecord(endStep);
  }
  // Clearing the marks comes last because the music-part mark decided the time and the upload
  // above. It does not wait for the upload's completion.
  ResetTag();
}

void QuitCompetition() {
  // The time is brought up to date before the dialog opens, so it changes even if the rider then
  // stays.
  SetRidingTime(false);
  float limit = Machine() == ConnectMode::Rower ? 100 : 500;
  if (Ridden() > limit) {
    ShowLongDisQuitAlert(
        [] {
          if (auto* gc = GameController::manager) gc->ridingEnd = true;
          if (auto* bm = BikeManager::manager) bm->FinishFitWritting();
          LockSpeed();
          IRideUploads* up = GameUIControl::uploads;
          auto done = [] {
            HideOverlay();
            if (auto* u = GameUIControl::instance) u->ShowGameResult();
            LockSpeed();
          };
          // Without an upload manager the closing step runs at once, so the rider still gets the
          // result page.
          if (up) up->UploadCompetition(done);
          else done();
        },
        {});
    return;
  }
  // Empty callbacks are fine here, since the short dialog tests each one before calling it.
  ShowShortDisQuitAlert({}, {});
}

}  // namespace quorin::Util
