// The launcher's free rowing: the room entry on the chosen course, and the entry from a page
// behind the busy overlay.
#include "engine/Log.h"
#include "engine/Scene.h"
#include "net/session/NetworkController.h"
#include "rowing/solo/FreeRowerMan.h"
#include "shell/GameController.h"
#include "shell/LoadingUI.h"
#include "shell/SceneFlow.h"
#include "workouts/launch/JoinEventManager.h"

namespace quorin {
namespace {

void Call(const JoinEventManager::Callback& f) {
  if (f) f();
}

}  // namespace

void JoinEventManager::EnterFreeRow(Callback success, Callback failed) {
  auto* gc = GameController::manager;
  auto* net = NetworkController::manager;
  FreeRowerMan* course = FreeRowerMan::Instance();
  if (!gc || !gc->logined || !net || !course) {
    engine::Log::Warning("[FreeRow] free rowing cannot be entered (no session or no course)");
    return Call(failed);
  }
  // The selection is copied once, so the course stored for resuming and the ids sent with the room
  // entry come from the same choice.
  const FreeRowInfo info = course->selectedInfo;
  // The course is what a resumed row goes back to.
  gc->rideSelections.freeRow = info;
  gc->CurMatchType(MatchType::FreeRow);
  // The reply runs later, so the lambdas hold their callbacks by value and look the controller up
  // again instead of keeping gc. On success the caller's callback runs before the loading scene is
  // requested, which lets JoinFreeRow take its overlay down first.
  net->SendEnterRoom(
      MatchType::FreeRow, static_cast<uint32_t>(info.mapId), 0, true, 0, info.id, 0,
      [success] {
        if (auto* root = GameController::manager) root->predefinedLines.clear();
        Call(success);
        engine::SceneManager::LoadSceneAsync(SceneFlow::kRideLoadingScene);
      },
      [failed] {
        engine::Log::Warning("[FreeRow] the room entry was refused");
        Call(failed);
      });
}

// The overlay is raised before EnterFreeRow because that call can fail at once, with no session or
// course, and run the failure callback before it returns. Both callbacks hide the overlay first
// and then tell the caller.
void JoinEventManager::JoinFreeRow(Callback success, Callback failed) {
  auto* gc = GameController::manager;
  if (gc && gc->loadingUI) gc->loadingUI->ShowWithText("");
  auto hide = [] {
    if (auto* root = GameController::manager; root && root->loadingUI) root->loadingUI->Hide();
  };
  EnterFreeRow(
      [hide, success] {
        hide();
        Call(success);
      },
      [hide, failed] {
        hide();
        Call(failed);
      });
}

}  // namespace quorin
