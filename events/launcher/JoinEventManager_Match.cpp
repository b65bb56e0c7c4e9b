// The race entry of the ride launcher by event id (the launcher itself is the workouts' one):
// the event of the store becomes the selected event and is entered as a race.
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
  const bool restoring =
      em->selectedInfo && em->selectedInfo->eid == eid && em->selectedInfo->reConnect;
  em->AdoptRaceData(eid);
  const EventInfo* found = em->GetEventInfoById(eid);
  if (!found || !found->IsMatchType() || found->lines.empty())
    return fail("the event is not a race with a route");
  EventInfo e = *found;
  e.reConnect = restoring;
  em->selectedInfo = e;
  EnterEvent(e, std::move(callback), std::move(failed), false);
}

}  // namespace quorin
