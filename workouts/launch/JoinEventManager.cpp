/*
 * Takes the rider from a chosen workout or fit route into a room and on to the ride loading scene.
 * JoinNormalWorkout makes sure the workout has its steps, fetching them if needed, and hands over
 * to EnterNormalWorkout; EnterFitRoute is a separate way in. Both entries send a room request and,
 * once it is accepted, store the ride's selections in the game root before the scene load starts.
 * Failures found here are logged or passed on through the failed callback, which may be empty.
 */
#include "workouts/launch/JoinEventManager.h"

#include "engine/Log.h"
#include "engine/Scene.h"
#include "net/http/RequestUrl.h"
#include "net/http/SmartHTTP.h"
#include "net/session/NetworkController.h"
#include "results/routes/FitRouteManager.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"
#include "workouts/model/TrainingMan.h"

namespace quorin {
namespace {
void Call(const JoinEventManager::Callback& f) {
  if (f) f();
}
}  // namespace

// Null while the game root does not exist.
JoinEventManager* JoinEventManager::Instance() {
  return GameController::manager ? GameController::manager->Get<JoinEventManager>() : nullptr;
}

void JoinEventManager::JoinNormalWorkout(const WorkoutPtr& workout, int roomId, bool isWorkoutInfoJoin,
                                         Callback callback, Callback failed) {
  TrainingMan* tm = TrainingMan::Instance();
  if (!tm || !workout) {
    engine::Log::Error("[Workout] launch without the workout library or a workout");
    Call(failed);
    return;
  }
  // Set before the steps are looked up, so it holds for both ways below and keeps its value if the
  // entry fails later.
  tm->isWorkoutInfoJoin = isWorkoutInfoJoin;
  tm->AdoptRaceData();  // the session may hold the steps already
  auto it = tm->workoutDict.find(workout->id);
  // A listed workout may still have no steps; only one with steps is entered at once, and the
  // others go through the fetch.
  if (it != tm->workoutDict.end() && !it->second->stepList.empty()) {
    EnterNormalWorkout(it->second, roomId, std::move(callback), std::move(failed));
    return;
  }
  // The steps first: the workout's own reply, stored under its id.
  auto* gc = GameController::manager;
  int id = workout->id;
  auto summary = std::dynamic_pointer_cast<NormalWorkout>(workout);
  auto started = SmartHTTP::GET(
      NetworkController::HttpReqUrl() + std::string(RequestUrl::getRidingWorkoutStepUrl) + std::to_string(id),
      gc ? gc->serverToken : "",
      [this, id, summary, roomId, callback, failed](const nlohmann::json& data) {
        // The reply comes later, so the library is looked up again instead of using the pointer
        // from the request.
        TrainingMan* t = TrainingMan::Instance();
        if (!t || t->ParseOneNormalWorkout(data, summary) != 0) {
          Call(failed);
          return;
        }
        // The parser files its result under the id, and the record is taken from there. This also
        // catches a reply that parses but brings no steps.
        auto w = t->workoutDict.find(id);
        if (w == t->workoutDict.end() || w->second->stepList.empty()) {
          engine::Log::Error("[Workout] workout ", id, " has no steps");
          Call(failed);
          return;
        }
        EnterNormalWorkout(w->second, roomId, callback, failed);
      },
      [failed](int64_t code) {
        engine::Log::Error("[Workout] the steps could not be fetched: ", code);
        Call(failed);
      });
  // No request is under way in this case, so the caller gets its answer here.
  if (!started) Call(failed);
}

void JoinEventManager::EnterNormalWorkout(const NormalWorkoutPtr& workout, int roomId, Callback callback,
                                          Callback failed) {
  auto* gc = GameController::manager;
  auto* net = NetworkController::manager;
  if (!gc || !net || !workout) {
    engine::Log::Error("[Workout] room entry without the session");
    Call(failed);
    return;
  }
  // An entry still pending (its 6 s guard) would drop this one without a word.
  if (gc->inRequestEnterRoom) {
    engine::Log::Warning("[Workout] a room entry is still pending; the workout was not entered");
    Call(failed);
    return;
  }
  // The handlers hold this shared pointer, which keeps the workout alive until the server answers.
  NormalWorkoutPtr w = workout;
  // A device restriction ends the entry at once with its own dialog and neither answer.
  const bool restricted = net->isRestrictedDevice && net->isRestrictedDevice(MatchType::Workout);
  net->SendEnterRoom(
      MatchType::Workout, 6, w->lid, w->direction, roomId, w->cid, 0,
      [w, callback] {
        // Selection, road and names are written first, then the caller's callback runs, and the
        // scene load comes last, so the callback already sees the new selection.
        if (TrainingMan* tm = TrainingMan::Instance()) tm->selectedNormalWorkout = w;
        if (auto* root = GameController::manager) {
          root->predefinedLines = {w->lid};
          // The ride's names (the result's title, the in-ride menu) read the workout from here.
          root->rideSelections.normalWorkout = NormalWorkoutInfo{w->name, w->cid, w->id};
        }
        Call(callback);
        engine::SceneManager::LoadSceneAsync(SceneFlow::kRideLoadingScene);
      },
      [failed] {
        engine::Log::Warning("[Workout] the room entry was refused");
        Call(failed);
      },
      w->id, false);
  // The restriction was read before sending; as neither handler runs in that case, this is the one
  // call of failed.
  if (restricted) Call(failed);
}

void JoinEventManager::EnterFitRoute(Callback success, Callback failed) {
  auto* gc = GameController::manager;
  auto* net = NetworkController::manager;
  auto* frm = FitRouteManager::Instance();
  // A copy, empty when there is no route manager, so the check on its lines below also works then.
  const FitRouteCommon common = frm ? frm->fitRouteCommon : FitRouteCommon{};
  if (!gc || !net || !frm || common.lines.empty() || !frm->selectFitRouteInfo) {
    engine::Log::Warning("[FitRoute] the ride cannot be entered (no session, no road or no route)");
    if (failed) failed();
    return;
  }
  // The first line gives the road and direction of the entry; front() needs the check for empty
  // lines above.
  const FitRouteLine first = common.lines.front();
  net->SendEnterRoom(
      MatchType::FitRoute, static_cast<uint32_t>(common.mapId), first.id, first.dir, 0, common.sid, 0,
      [success, common] {
        auto* root = GameController::manager;
        auto* m = FitRouteManager::Instance();
        // The lines and the route are read from the manager when the answer arrives, while
        // `common` is the copy taken when the request was sent.
        if (root && m) {
          root->predefinedLines = m->GetLines();
          root->rideSelections.fitRoute = m->selectFitRouteInfo;
          root->rideSelections.fitRouteCommon = common;
        }
        // Needs only the captured copy, so it is set even when the root or the route manager is
        // gone, and before the loading scene is requested.
        SceneFlow::rideMaps.fitRouteMapId = static_cast<uint32_t>(common.mapId);
        if (success) success();
        engine::SceneManager::LoadSceneAsync(SceneFlow::kRideLoadingScene);
      },
      [failed] {
        engine::Log::Warning("[FitRoute] the room entry was refused");
        if (failed) failed();
      });
}

}  // namespace quorin
