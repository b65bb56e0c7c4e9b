/*
 * Tears down the session state and then asks for the next scene, in two variants: an ordinary exit
 * that picks the scene from the session status, and a forced one that goes to the launcher. Both
 * work on the NetworkController and GameController singletons and skip the steps of whichever is
 * null.
 */
#include "net/session/SessionExit.h"

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/text/Texts.h"
#include "foundation/InfoConfirmAlert.h"
#include "net/session/NetworkController.h"
#include "net/session/SessionRide.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/SceneFlow.h"

namespace quorin::Util {

void ExitGame() {
  engine::Log::Info("exitGame");
  auto* net = NetworkController::manager;
  // Copied before LeaveRoom, which gets a pointer to the same field, so the branch below judges
  // the status from before leaving. No controller counts as 1 and leads to the launcher.
  int statusBefore = net ? net->status : 1;
  if (net) net->roomMan.LeaveRoom(&net->status);
  auto* gc = GameController::manager;
  if (gc && gc->isCamp) {
    SceneFlow::backAnchorInfo.emplace(MatchType::MusicWorkout);
    if (SceneFlow::campClassId) SceneFlow::backAnchorInfo->AddId(SceneFlow::campClassId());
  }
  if (statusBefore == 1) {
    if (net) net->DisConnect();
    engine::SceneManager::LoadSceneAsync(SceneFlow::kLauncherScene);
  } else {
    engine::SceneManager::LoadSceneAsync(SceneFlow::kExitLoadingScene);
  }
  if (gc) gc->enterEid = -1;
}

void KickOffByHttp() {
  auto* net = NetworkController::manager;
  if (net) {
    // Set ahead of DisConnect so that the flag already stands while the link closes.
    net->beKicked = true;
    net->DisConnect();
  }
  auto* gc = GameController::manager;
  if (gc) {
    gc->logined = false;
    gc->HideTeamPanels();
  }
  engine::SceneManager::LoadSceneAsync(SceneFlow::kLauncherScene);
  if (gc && gc->infoConfirmAlert) gc->infoConfirmAlert->ShowWithText("Tips", Tr("alreadyLogin"), {}, {}, "YES", "NO");
  if (auto* ride = SessionRide::Current()) ride->DestroyDisplay();
  if (NetworkController::rowerRoomPopup) NetworkController::rowerRoomPopup();
  if (NetworkController::closeWebPage) NetworkController::closeWebPage();
}

}  // namespace quorin::Util
