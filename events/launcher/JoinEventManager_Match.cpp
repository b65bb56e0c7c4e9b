// The race entry of the ride launcher (the launcher itself is the workouts' one): the event of
// the store becomes the selected event, its lines the ride's route, then the loading scene.
#include "engine/Log.h"
#include "engine/Scene.h"
#include "events/store/EventManager.h"
#include "net/api/ApiCall.h"
#include "net/session/NetworkController.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"
#include "workouts/launch/JoinEventManager.h"

namespace quorin {

void JoinEventManager::EnterMatch(int eid, Callback callback, Callback failed) {
  auto fail = [failed](const char* why) {
    engine::Log::Warning("[Event] race entry: ", why);
    api::ApiCall::HideOverlay();
    if (failed) failed();
  };
  auto* gc = GameController::manager;
  auto* net = NetworkController::manager;
  EventManager* em = EventManager::Instance();
  if (!gc || !net || !em) return fail("no session");
  // Going back into a race the app left: the ride continues where it stopped (no placement).
  const bool restoring = em->selectedInfo && em->selectedInfo->eid == eid && em->selectedInfo->reConnect;
  em->AdoptRaceData();
  const EventInfo* found = em->GetEventInfoById(eid);
  if (!found || !found->IsMatchType() || found->lines.empty()) return fail("the event is not a race with a route");
  if (gc->inRequestEnterRoom) return fail("a room entry is still pending");
  // A restricted device: the session shows its own dialog and posts nothing.
  const bool restricted = net->isRestrictedDevice && net->isRestrictedDevice(MatchType::Match);
  EventInfo e = *found;
  e.reConnect = restoring;
  const bool dir = e.directions.empty() ? true : e.directions.front();
  net->SendEnterRoom(
      MatchType::Match, e.map_id, e.lines.front(), dir, e.rid, static_cast<int>(e.eid), restoring ? 1 : 0,
      [e, callback] {
        auto* root = GameController::manager;
        if (EventManager* store = EventManager::Instance()) store->selectedInfo = e;
        if (root) {
          // The driver repeats the event's directions ten times; the lines follow them.
          root->predefinedLines.clear();
          for (int r = 0; r < 10; ++r) root->predefinedLines.insert(root->predefinedLines.end(), e.lines.begin(), e.lines.end());
        }
        if (callback) callback();
        engine::SceneManager::LoadSceneAsync(SceneFlow::kRideLoadingScene);
      },
      [failed] {
        engine::Log::Warning("[Event] the race entry was refused");
        if (failed) failed();
      },
      0, false);
  if (restricted) fail("restricted device");
}

}  // namespace quorin
