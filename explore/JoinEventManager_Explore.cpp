// The launcher's rides on the free-ride and explore maps: a free ride and a relaxed ride on the
// chosen free-ride route, and an explore ride from the chosen starting point.
#include "engine/Log.h"
#include "engine/Scene.h"
#include "explore/ExploreFreeRideMgr.h"
#include "explore/FreeRideMan.h"
#include "net/session/NetworkController.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"
#include "workouts/launch/JoinEventManager.h"

namespace quorin {
namespace {

// Callbacks are optional; an empty one is skipped.
void Call(const JoinEventManager::Callback& f) {
  if (f) f();
}

// The chosen route when it can be entered (a session and at least one road), else null.
FreeRideItemPtr EnterableRoute(const char* what) {
  auto* gc = GameController::manager;
  FreeRideItemPtr route = FreeRideMan::Instance() ? FreeRideMan::Instance()->selectedInfo : nullptr;
  // The tests run left to right, so the roads are read only on a route that exists. Callers rely
  // on this when they take lines.front() without a check.
  if (!gc || !gc->logined || !NetworkController::manager || !route || route->lines.empty()) {
    engine::Log::Warning("[", what, "] the ride cannot be entered (no session or no route roads)");
    return nullptr;
  }
  return route;
}

}  // namespace

// Sends the room entry and returns at once. The ride state is written only when the entry is
// accepted; a refusal just logs and runs failed. The callback holds the route by shared pointer,
// so choosing another route during the wait does not change which one is started.
void JoinEventManager::EnterFreeRide(Callback success, Callback failed) {
  FreeRideItemPtr route = EnterableRoute("FreeRide");
  if (!route) return Call(failed);
  // A route that lists no directions is entered with true.
  const bool dir = route->directions.empty() ? true : route->directions.front();
  NetworkController::manager->SendEnterRoom(
      MatchType::FreeRide, route->mapId, route->lines.front(), dir, 0, static_cast<int>(route->sid), 0,
      [success, route] {
        // Looked up again because the answer arrives later, when the controller seen at the start
        // may be gone.
        if (auto* root = GameController::manager) {
          root->predefinedLines.assign(route->lines.begin(), route->lines.end());
          root->CurMatchType(MatchType::FreeRide);
          FreeRideRouteInfo info;
          info.name = route->Name();
          info.sid = static_cast<int>(route->sid);
          info.isSteeringFeel = route->isSteeringFeel;
          info.steeringFeel = route->steeringFeel.value_or("");
          // atoi yields 0 when the text does not begin with a number.
          info.lid = std::atoi(route->Lid().c_str());
          root->rideSelections.freeRide = info;
        }
        SceneFlow::rideMaps.freeRideMapId = route->mapId;
        // Asked for after the selections and the map id are written, so that nothing started by
        // the load finds the previous ride's values.
        engine::SceneManager::LoadSceneAsync(SceneFlow::kRideLoadingScene);
        Call(success);
      },
      [failed] {
        engine::Log::Warning("[FreeRide] the room entry was refused");
        Call(failed);
      });
}

// Differs from the free ride in what it writes: only the map id is set here, while the match type
// and the ride selections keep their values. The recover value goes out with the entry request.
void JoinEventManager::EnterRelax(int recover, Callback success, Callback failed) {
  FreeRideItemPtr route = EnterableRoute("Relax");
  if (!route) return Call(failed);
  const bool dir = route->directions.empty() ? true : route->directions.front();
  // The predefined roads stay as the caller set them.
  NetworkController::manager->SendEnterRoom(
      MatchType::Relax, route->mapId, route->lines.front(), dir, 0, static_cast<int>(route->sid), recover,
      [success, route] {
        SceneFlow::rideMaps.freeRideMapId = route->mapId;
        // Runs before the load is asked for, so whatever the caller sets up in success is in place
        // by then. The other two rides ask for the load first.
        Call(success);
        engine::SceneManager::LoadSceneAsync(SceneFlow::kRideLoadingScene);
      },
      [failed] {
        engine::Log::Warning("[Relax] the room entry was refused");
        Call(failed);
      });
}

void JoinEventManager::EnterExploreFreeRide(Callback success, int recover, Callback failed) {
  auto* gc = GameController::manager;
  auto* net = NetworkController::manager;
  auto* mgr = ExploreFreeRideMgr::Instance();
  const auto* point = mgr ? mgr->GetStartPointInfoBySid(mgr->CurSid()) : nullptr;
  // The order matters: a point that is not null proves that mgr is not null either, so Detail()
  // can be called last.
  if (!gc || !gc->logined || !net || !point || !mgr->Detail()) {
    engine::Log::Warning("[Explore] the ride cannot be entered (no session or no starting point)");
    return Call(failed);
  }
  // A copy, because the pointer leads into the manager's data and the answer may come after that
  // data has changed.
  const auto p = *point;
  gc->predefinedLines = {static_cast<int>(p.lid)};
  // The entry names the starting point (sid) on the explore map (its class id is the map's).
  net->SendEnterRoom(
      MatchType::ExploreFreeRide, ExploreFreeRideMgr::kMapId, static_cast<int>(p.lid), p.dir, 0,
      ExploreFreeRideMgr::kMapId, recover,
      [success, p] {
        auto* root = GameController::manager;
        auto* m = ExploreFreeRideMgr::Instance();
        if (root) {
          root->predefinedLines = {static_cast<int>(p.lid)};
          root->CurMatchType(MatchType::ExploreFreeRide);
          // The map detail may be gone by the time the answer comes. Then exploreMapDetail keeps
          // its former value, while the starting point below is still set.
          if (auto* d = m->Detail()) {
            ExploreMapDetail info;
            info.map = ExploreMapInfo{d->map.name, static_cast<int>(d->map.id)};
            info.isSteeringFeel = true;
            info.steeringFeel = d->steeringFeel.value_or("");
            root->rideSelections.exploreMapDetail = info;
          }
          root->rideSelections.explorePoint = ExplorePointInfo{static_cast<int>(p.sid)};
        }
        engine::SceneManager::LoadSceneAsync(SceneFlow::kRideLoadingScene);
        Call(success);
      },
      [failed] {
        engine::Log::Warning("[Explore] the room entry was refused");
        Call(failed);
      },
      static_cast<int>(p.sid));
}

}  // namespace quorin
